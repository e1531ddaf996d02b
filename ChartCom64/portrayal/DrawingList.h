// The drawing list: everything one drawing pass of S-57 cells makes before
// it reaches the screen. The portrayal of a feature stages its draw objects,
// commits them into ten priority buckets (display priorities 0 to 9), and at
// the end of each usage band the buckets become layer entries, priority 9
// first. Drawing walks the entries backwards, so the first band processed
// lies on top and within a band priority 0 is drawn first.
//
// Draw objects are never allocated or freed one at a time during a pass:
// each kind is recycled through a process-wide pool, refilled into the
// list's local free list in chains of 1000 and handed back whole.
//
// One thread at a time uses a drawing list; only the pools and the count of
// drawing lists are shared, each behind its own lock.
#pragma once

#include "portrayal/CoverageState.h"
#include "portrayal/TextFontCache.h"
#include "preslib/Symbology.h"
#include "preslib/SymbolEnums.h"
#include "senc/SencIteratorLookup.h"

#include <pvc/DateTime.h>
#include <pvc/Distance.h>
#include <pvc/GeoPos.h>
#include <plat/gdi/Types.h>
#include <s57/store/CellIdentifier.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

class CDrawSurface;
namespace geo {
class CGeoPix;
}
namespace plat::gdi {
class Bitmap;
class Graphics;
class Region;
}

namespace s57 {

class CCellDirectoryEntry;
class CChartDisplaySettings;
class CFeature;
class CFeature_Area;
class CIconSymbol;
class CPresentationLibrary;
class CPresLibSymbol;
class CVector_Areas;
class CVector_Edge;

// The presentation libraries a list draws with: the base library, and the
// second library for cells of the AML products when there is one.
struct SPresentationLibraryPair {
  std::shared_ptr<const CPresentationLibrary> base;
  std::shared_ptr<const CPresentationLibrary> second;
};

// What drawing the layers needs of the drawing surface.
class CLayerSurface {
public:
  virtual ~CLayerSurface() = default;
  virtual plat::gdi::Graphics& Graphics() = 0;
  // The colour of a colour number of the pass's palette at the alpha.
  virtual plat::gdi::ARGB Colour(int32_t colourNumber, uint8_t alpha) const = 0;
  // The S-52 surface presentation-library symbols draw themselves on; null
  // where the surface has none (its symbols are then not drawn).
  virtual CDrawSurface* SymbolSurface() { return nullptr; }
};

class CDrawingList {
public:
  static constexpr size_t kLayerEntryCount = 140;
  static constexpr size_t kPriorityCount = 10;
  static constexpr size_t kRefillChain = 1000;
  static constexpr int32_t kNoColour = 20; // "TRNSP"

  class CDrawObjectBase {};

  // The pixel form of an area vector: its rings after projection and
  // clipping, and its label point once asked for (x = kLabelUnset with y 0:
  // asked, none found).
  class CPixelArea : public CDrawObjectBase {
  public:
    static constexpr float kLabelUnset = 1073741824.0f; // 2^30
    struct STestedOffset {
      float dx = 0.0f, dy = 0.0f;
      uint8_t inside = 0;
    };
    CPixelArea* next = nullptr;
    CPixelPolygons polygons;
    float labelX = kLabelUnset, labelY = kLabelUnset;
    // The area of the ring that holds the label point, square pixels.
    double size = 0.0;
    std::vector<STestedOffset> testedOffsets;
  };

  class CFillObject : public CDrawObjectBase {
  public:
    CFillObject* next = nullptr;
    int32_t kind = 0; // 0 colour fill, 1 pattern fill
    const CPresLibSymbol* pattern = nullptr;
    int32_t transparency = 0;
    int32_t scale = 100;
    int32_t colour = -1;
    int32_t originX = 0, originY = 0;
    int32_t centreX = 0, centreY = 0;
    CPixelArea* pixelArea = nullptr;
  };

  // Also the edge line object. Its points are runs of at least two points
  // each (runs holds their lengths), drawn as separate polylines.
  class CLineObject : public CDrawObjectBase {
  public:
    uint8_t complex = 0;
    float penWidth1 = 1.0f, penWidth2 = 1.0f;
    uint8_t dash = 100, gap = 0;
    const CPresLibSymbol* lineStyle = nullptr;
    int32_t colour1 = -1;
    int32_t colour2 = kNoColour;
    int32_t scale = 100;
    std::vector<plat::gdi::PointF> points;
    std::vector<int32_t> runs;
    std::vector<plat::gdi::PointF> stylePoints;
    CLineObject* next = nullptr;
    uint8_t priority = 0;
    uint8_t wantedDirection = 0;
    uint8_t currentDirection = 0;
  };

  // Also the sounding symbol object.
  class CSymbolObject : public CDrawObjectBase {
  public:
    CSymbolObject* next = nullptr;
    const CPresLibSymbol* symbol = nullptr;
    float rotation = 0.0f;
    int32_t scale = 100;
    const CIconSymbol* icon = nullptr;
    float x = 0.0f, y = 0.0f;
  };

  // How a sounding's figures are drawn: style 2 outlined, otherwise
  // plain; the variant figures, the underline bracket, the circle and the
  // lowered last digit (fraction) by their flags.
  struct SNumberLayout {
    int32_t style = 0;
    uint8_t variant = 0, bracket = 0, circle = 0, fraction = 0;
    std::wstring digits;
  };

  class CNumberObject : public CDrawObjectBase {
  public:
    CNumberObject* next = nullptr;
    SNumberLayout layout;
    int32_t fontSize = 10;
    int32_t colour = -1;
    float x = 0.0f, y = 0.0f;
    CTextFontCache* fonts = nullptr;
  };

  // Justification: horizontal 1 centre, 2 right, otherwise left; vertical
  // 1 bottom, 2 centre, otherwise top. The offset is added to the position.
  class CTextObject : public CDrawObjectBase {
  public:
    CTextObject* next = nullptr;
    std::wstring text;
    int32_t fontSize = 10;
    uint8_t bold = 0;
    uint8_t halo = 1;
    int32_t colour = -1;
    int32_t horizontal = 3, vertical = 1;
    float offsetX = 0.0f, offsetY = 0.0f;
    float x = 0.0f, y = 0.0f;
    CTextFontCache* fonts = nullptr;
  };

  // The parameters of a TX or TE instruction a text object is made from.
  struct STextParameters {
    int32_t horizontal = 0, vertical = 0, spacing = 0;
    std::wstring characterSpecification;
    int32_t xOffset = 0, yOffset = 0;
  };

  // A singly linked chain held as (head, tail).
  template <class T> struct TList {
    T* head = nullptr;
    T* tail = nullptr;
    bool empty() const { return head == nullptr; }
    void Append(T* object) {
      object->next = nullptr;
      (tail ? tail->next : head) = object;
      tail = object;
    }
    void PushFront(T* object) {
      object->next = head;
      head = object;
      if (!tail)
        tail = object;
    }
    T* PopFront() {
      T* object = head;
      head = object->next;
      if (!head)
        tail = nullptr;
      return object;
    }
    void AppendChain(TList& other) {
      if (other.empty())
        return;
      (tail ? tail->next : head) = other.head;
      tail = other.tail;
      other = TList();
    }
    size_t size() const {
      size_t n = 0;
      for (const T* o = head; o; o = o->next)
        ++n;
      return n;
    }
  };

  // The seven lists in drawing order.
  enum EList { kFills, kEdgeLines, kLines, kSymbols, kSoundingSymbols, kNumbers, kTexts, kListCount };
  struct CListSet {
    TList<CFillObject> fills;
    TList<CLineObject> edgeLines;
    TList<CLineObject> lines;
    TList<CSymbolObject> symbols;
    TList<CSymbolObject> soundingSymbols;
    TList<CNumberObject> numbers;
    TList<CTextObject> texts;
  };

  // hidden: the better coverage over the entry's cells (null: none);
  // nothing the entry draws shows there, nor does a pick find it there.
  struct SLayerEntry {
    CListSet lists;
    uint16_t productAndUsage = 0;
    uint8_t priority = 0;
    uint8_t bandFlag = 0;
    std::shared_ptr<const plat::gdi::Region> hidden;
  };

  // The pools, one per kind; edge lines and lines are pooled apart.
  enum EPool { kPoolPixelAreas, kPoolFills, kPoolEdgeLines, kPoolLines, kPoolNumbers, kPoolSymbols, kPoolTexts, kPoolCount };

  struct SDrawObjectInfo {
    const CFeature* master = nullptr;
    const CFeature* feature = nullptr;
  };

  // Keyed-feature states.
  static constexpr int32_t kDrawn = 0, kGroupOff = 1, kBelowScamin = 2, kNoLookup = 3, kMarksOnly = 4;
  struct SKeyedFeature {
    uint8_t areaPriority = 255;
    uint8_t linePriority = 255;
    uint8_t pointPriority = 255;
    int32_t state = kMarksOnly;
    const CCellDirectoryEntry* cell = nullptr;
  };

  // A client's hook around the drawing of one layer entry. The base draws
  // the entry it points at; the queries are about that entry.
  class CDrawCallback {
  public:
    virtual ~CDrawCallback() = default;
    virtual void DrawLayer(CLayerSurface& surface);

    uint16_t ProductAndUsage() const { return m_layer->productAndUsage; }
    uint8_t DisplayPriority() const { return m_layer->priority; }
    uint8_t BandFlag() const { return m_layer->bandFlag; }
    bool IsLayerEmpty() const { return IsListSetEmpty(m_layer->lists); }

  private:
    friend class CDrawingList;
    SLayerEntry* m_layer = nullptr;
    CDrawingList* m_list = nullptr;
  };

  CDrawingList();
  virtual ~CDrawingList();
  CDrawingList(const CDrawingList&) = delete;
  CDrawingList& operator=(const CDrawingList&) = delete;

  // Pools and buckets.
  CPixelArea* TakePixelArea();
  CFillObject* TakeFill();
  CLineObject* TakeEdgeLine();
  CLineObject* TakeLine();
  CNumberObject* TakeNumber();
  CSymbolObject* TakeSymbol();
  CTextObject* TakeText();
  void ReleaseListSet(CListSet& set);
  static bool IsListSetEmpty(const CListSet& set);
  static void AppendListSet(CListSet& target, CListSet& source);
  void ReleaseFreeLists();
  // Moves the staged objects of the feature into the buckets: fills, lines
  // and symbols to the bucket of the target priority, sounding symbols,
  // numbers and texts never below priority 8, edge lines to the band's edge
  // line list. The last argument is not used.
  void CommitFeature(const CFeature* feature, int32_t targetPriority, uint8_t unused = 0);
  // A dashed edge styled alike by the two areas it divides is kept once.
  void MergeSharedDashedEdges();
  void Clear();

  // Pass state.
  void BeginPass(bool collectMode, bool markAll, bool measureTexts, const geo::CGeoPix* view,
                 const CChartDisplaySettings* settings);
  void BeginCell(const CCellDirectoryEntry* cell, bool coverageOnly);
  const std::shared_ptr<const CPresentationLibrary>& PresentationLibrary() const;
  const std::shared_ptr<const CPresentationLibrary>& GetPresentationLibrary() const { return m_libraries.base; }
  void SetPresentationLibraries(const SPresentationLibraryPair& libraries) { m_libraries = libraries; }
  void SetSelectedFeatures(const std::set<SFeatureIdentifier>& features);
  const std::set<SFeatureIdentifier>& SelectedFeatures() const { return m_selected; }
  void SetLayerCallback(uint16_t productAndUsage, uint8_t priority, CDrawCallback* callback);
  CDrawCallback* FindLayerCallback(uint16_t productAndUsage, uint8_t priority) const;
  // Kept for the text placement; empty (all 0) by default.
  void SetRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) { m_rectangle = {left, top, right, bottom}; }
  const std::array<int32_t, 4>& Rectangle() const { return m_rectangle; }
  bool GetNoCoverageFlag() const { return m_noCoverage; }
  void RaiseNoCoverageFlag() { m_noCoverage = true; }

  // Bands and drawing.
  bool FinishBand(uint16_t productAndUsage, uint8_t bandFlag, const plat::gdi::RectL& view, bool final);
  void DrawLayers(CLayerSurface& surface);

  // Coverage.
  void ResetCoverage() { m_coverage.Reset(); }
  void ClosePiece() { m_coverage.ClosePiece(); }
  void NoteDisplayedCell(const CCellDirectoryEntry* cell);
  void ResetDrawnCoverage() { m_coverage.drawnCoverage.Clear(); }
  bool CoverageSeen() const { return m_coverage.coverageSeen; }
  uint32_t OverscaleReferenceScale() const;
  bool ShowOverlayFeature(CFeature* feature);
  void DrawOverscaleIndication(CLayerSurface& surface);
  static bool IsRegionNegligible(const plat::gdi::Region& region) { return CCoverageState::IsRegionNegligible(region); }
  // Coverage in pixels as the coverage builders hand it in: with current
  // set, the current cell's coverage under its compilation scale; otherwise
  // another compilation scale's area, cut out of the current piece. Nothing
  // unless the current cell's product gives coverage.
  void AddCoveragePixels(const CPixelPolygons& polygons, uint32_t compilationScale, bool current);
  CCoverageState& Coverage() { return m_coverage; }
  const CCoverageState& Coverage() const { return m_coverage; }
  // Whether the coverage of a cell of a larger scale, from a band ended
  // before, hides the pixel or some pixel of the box (right and bottom
  // exclusive). A point feature hidden so is not portrayed, a symbol
  // placed at a hidden pixel is not drawn, and a text whose box is hidden
  // even in part is not drawn at all.
  bool IsHiddenAt(const plat::gdi::PointF& pixel) const;
  bool IsHiddenBox(const plat::gdi::RectL& box) const;

  // Builders (DrawingListBuilders.cpp). Each takes its objects from the
  // pools, fills them and stages them for the feature's commit; none fails:
  // what cannot be placed or converted adds nothing. Every builder does
  // nothing while the current viewing group is off, and those given a
  // colour nothing for colour 20 ("TRNSP"). Geographic positions are placed
  // by the view; builders that take the position from a feature add
  // nothing when it falls outside the view, those given a position place
  // the object wherever it falls.
  void AddAreaColourFill(const CFeature& feature, int32_t colour, int32_t transparency);
  void AddAreaPatternFill(const CFeature& feature, SymbolArea code);
  void AddRectangleFill(const plat::gdi::RectL& rect, int32_t colour, int32_t transparency);
  // The pixel area of an area vector, converted once per band; null when
  // it has no point in the view's clip.
  CPixelArea* PixelAreaFor(const CVector_Areas& areas);

  // Lines on the edges of line and area features: a shared edge carries one
  // edge line object, styled by the feature of highest display priority
  // (features of equal priority each get their own object). Directions: 1
  // the edge's own order, 0 reversed.
  void AddFeatureLines(const CFeature& feature, int32_t style, int32_t width, int32_t colour);
  void AddFeatureComplexLines(const CFeature& feature, SymbolLine code);
  void AddEdgeLine(const CVector_Edge& edge, int32_t style, int32_t width, int32_t colour, uint8_t direction);
  void AddEdgeComplexLine(const CVector_Edge& edge, SymbolLine code, uint8_t direction);
  void AddEdgeDoubleLine(const CVector_Edge& edge, int32_t width1, int32_t colour1, int32_t width2, int32_t colour2,
                         uint8_t direction);
  // The edge line object the current priority may style, or null.
  CLineObject* EdgeLineFor(const CVector_Edge& edge);

  // Free lines: pixel polylines, light sector arcs and legs, area outlines.
  void AddPolyline(const std::vector<plat::gdi::PointF>& points, int32_t style, int32_t width, int32_t colour);
  // An arc from bearing1 to bearing2 (degrees, clockwise through the
  // sweep) of the radius in metres: on the ground, or with screen set on
  // the screen at the symbol resolution.
  void AddLightGeometry(const pvc::CGeoPos& centre, double bearing1, double bearing2, double radius, bool screen,
                        int32_t style, int32_t width, int32_t colour);
  // A leg from the position along the bearing of the length in metres, on
  // the ground or on the screen.
  void AddLightGeometry2(const pvc::CGeoPos& position, double bearing, double length, bool screen, int32_t style,
                         int32_t width, int32_t colour);
  void AddAreaOutlineComplexLine(const CFeature& feature, SymbolLine code);

  // Symbols.
  void AddSymbol(const CFeature& feature, SymbolPoint code, double rotation, bool northRelative, double scale);
  void AddSymbol(const CFeature& feature, SymbolPoint code) { AddSymbol(feature, code, 0.0, false, 1.0); }
  void AddSymbolAt(const pvc::CGeoPos& position, SymbolPoint code);
  // Rotation as a true bearing when trueBearing is set (turned to the
  // screen at the position), otherwise on the screen.
  void AddPlacedSymbol(const pvc::CGeoPos& position, SymbolPoint code, double rotation, bool trueBearing, double scale);
  void AddSoundingSymbols(const pvc::CGeoPos& position, const std::vector<SymbolPoint>& codes, double depth);
  void AddSoundingSymbolsAtAreaLabel(const CFeature& area, const std::vector<SymbolPoint>& codes, double depth);

  // Numbers and texts.
  void AddNumber(const pvc::CGeoPos& position, const SNumberLayout& layout, double depth);
  void AddNumberAtAreaLabel(const CFeature& area, const SNumberLayout& layout, double depth);
  void AddText(const CFeature& feature, const std::wstring& text, const STextParameters& parameters, int32_t textGroup,
               int32_t colour);
  void AddTextAt(const pvc::CGeoPos& position, const std::wstring& text, const STextParameters& parameters,
                 int32_t textGroup, int32_t colour);
  // Fills a text object: pixel height from the character specification's
  // body size at the resolution and the font size value, bold for weight 6,
  // offsets in body sizes and in line heights.
  void SetTextObject(CTextObject& object, const std::wstring& text, const STextParameters& parameters, int32_t colour,
                     int32_t textResolution) const;
  // The machine's "Font size" value (0.5 to 2; 1 by default) that scales
  // text heights.
  void SetFontSizeValue(double value);
  double FontSizeValue() const { return std::isnan(m_fontSizeValue) ? MachineFontSize() : m_fontSizeValue; }

  // Feature portrayal (FeaturePortrayal.cpp). AddFeature portrays a
  // feature with its related features and then draws the boxes of the
  // highlighted features; PortrayFeature is the per-feature pass, also run
  // for related features and for a highlighted point.
  void AddFeature(const CFeature& feature);
  void PortrayFeature(const CFeature& feature);
  // Runs the entry's instructions through the gates; true when the
  // feature's objects were committed.
  bool EvaluateInstructions(const CFeature& feature, const CSymbology& symbology);
  // 0 not date dependent, 1 date dependent and valid at the display date
  // (or dates ignored), 2 not valid at the display date.
  int32_t DateValidity(const CFeature& feature) const;
  // Collect mode: the keyed record of an undrawn feature (states 1 to 3);
  // an existing record is kept.
  void RecordNotDrawn(const CFeature& feature, int32_t reason);
  // Collect mode: the marks that make an undrawn feature findable.
  void AddKeyedMarks(const CFeature& feature);

  // Instruction handlers.
  void RunAreaColour(const CFeature& feature, const CSymbology::CDrawInfoAC& instruction);
  void RunAreaPattern(const CFeature& feature, const CSymbology::CDrawInfoAP& instruction);
  void RunComplexLine(const CFeature& feature, const CSymbology::CDrawInfoLC& instruction);
  void RunLineStyle(const CFeature& feature, const CSymbology::CDrawInfoLS& instruction);
  void RunSymbol(const CFeature& feature, const CSymbology::CDrawInfoSY& instruction);
  void RunSelectionLine(const CFeature& feature, const CSymbology::CDrawInfoSL& instruction);
  void RunWaterColour(const CFeature& feature, const CSymbology::CDrawInfoWC& instruction);
  void RunConditionalProcedure(const CFeature& feature, const CSymbology::CDrawInfoCS& instruction,
                               const CSymbology& symbology);
  // Runs one instruction of the entry through its handler (a CS with the
  // entry).
  void RunInstruction(const CFeature& feature, const CSymbology::CDrawInfo& instruction, const CSymbology& symbology);
  // The symbologies that mark a selected line (geometry 2), area (3) or
  // sounding (4); made once per process against the first library asked
  // with, then shared by every list and library; null for other geometries.
  static const CSymbology* BuiltInSymbology(int32_t geometry, const CPresentationLibrary* library);
  // The fallback of the symbol instruction procedure; true when it staged
  // objects.
  bool SymbolInstructionFallback(const CFeature& feature);

  // Tests and probes for the conditional procedures.
  bool IsViewingGroupOn(int32_t group) const;
  bool IsTextGroupOn(int32_t group) const;
  double SectorRadiusFactor() const;
  static bool HasExtendedArcRadius(const CFeature& feature);
  static int32_t UnsectoredLightRange(const CFeature& feature);
  static bool IsFloatingStructureAtPoint(const CFeature& feature);
  static bool HasMultipleUnsectoredLights(const CFeature& feature);
  // The "midpnt" attribute of a line feature or an edge: true when present;
  // the pair is set when its text holds a comma (a half that is not a whole
  // number gives 0).
  static bool LabelPointOfLine(const CFeature& feature, std::pair<int32_t, int32_t>& point);
  static bool LabelPointOfLine(const CVector_Edge& edge, std::pair<int32_t, int32_t>& point);
  static bool LabelPointOfLine(const CAttributeBlock& attributes, std::pair<int32_t, int32_t>& point);
  // The positions of the lights portrayed in this pass, each once, in the
  // order met (LightProcedures.cpp); true when the position is new.
  bool NoteLightPosition(const pvc::CGeoPos& position);
  const std::vector<std::pair<int32_t, int32_t>>& LightPositions() const { return m_lightPositions; }

  // Text instructions (TextInstructions.cpp).
  void RunText(const CFeature& feature, const CSymbology::CDrawInfoTX& instruction);
  void RunTextFormat(const CFeature& feature, const CSymbology::CDrawInfoTE& instruction);
  // The text of a TX: the bound attribute's value as text, else the literal.
  static bool AttributeText(const CSymbology::CDrawInfoTX& instruction, const CFeature& feature, std::wstring& text);
  // The expanded format of a TE in the settings' units; false when empty or
  // when an attribute it consumes is missing.
  bool FormatText(std::wstring& text, const CSymbology::CDrawInfoTE& instruction, const CFeature& feature) const;
  // The union of the pixel boxes of the staged texts; empty without texts.
  plat::gdi::RectL StagedTextBox();
  // The machine's "Font size" setting, limited to 0.5 to 2 (read and
  // written back now), and the value read once for the process.
  static double ReadMachineFontSize();
  static double MachineFontSize();

  // Moves the pattern phases by the offset through the current library's
  // patterns (one phase per pattern number).
  void SetPatternOrigins(const plat::gdi::PointF& offset, int32_t resolution);
  std::vector<plat::gdi::PointF>& PatternOrigins() { return m_patternOrigins; }

  // Coverage builders.
  bool RegisterCoverageAreas(const std::vector<CFeature*>& features);
  bool TestCoverageOverlap(const std::vector<CFeature*>& features) { return RegisterCoverageAreas(features); }
  bool AddCoverageArea(const CFeature_Area& area);
  void AddCoveragePiece(const CVector_Areas& areas, uint32_t compilationScale, bool current);
  void AddMoreDetailedDataArea(const CVector_Areas& areas);

  // The label point of an area feature and the size of the ring holding
  // it; true when the point moved by the offset lies inside the area.
  bool AreaLabelPoint(const CFeature& feature, plat::gdi::PointF& point, double& size, float dx = 0.0f,
                      float dy = 0.0f);

  // Conversions of area vectors and edges to pixels since the list was
  // made, for the tests' counts.
  size_t AreaConversions() const { return m_areaConversions; }
  size_t EdgeConversions() const { return m_edgeConversions; }
  CTextFontCache& Fonts() { return m_fonts; }
  void SetCurrentViewingGroup(int32_t group) { m_pass.viewingGroup = group; }
  // The display state a conditional procedure sets: the over-radar flag and
  // the SCAMIN (-1: visible at every scale).
  void SetCurrentRadar(int32_t radar) { m_pass.radar = radar; }
  void SetCurrentScamin(int32_t scamin) { m_pass.scamin = scamin; }
  bool CurrentViewingGroupShown() const;
  const std::unordered_map<const CDrawObjectBase*, pvc::CDistance>& ObjectDepths() const { return m_objectDepths; }

  // Read access for the portrayal and its tests.
  int32_t LayerCount() const { return m_layerCount; }
  SLayerEntry& LayerEntry(size_t i) { return m_layers.at(i); }
  CListSet& Bucket(size_t priority) { return m_buckets.at(priority); }
  CListSet& Staging() { return m_staging; }
  TList<CLineObject>& EdgeLineList() { return m_edgeLineList; }
  // A pixel area taken for a fill joins this list, which Clear gives back.
  TList<CPixelArea>& PixelAreasInUse() { return m_pixelAreasInUse; }
  const SKeyedFeature* FindKeyedFeature(const CFeature* feature) const;
  const std::unordered_map<const CDrawObjectBase*, SDrawObjectInfo>& DrawObjectInfo() const { return m_objectInfo; }
  const plat::gdi::RectL& UnionRect() const { return m_unionRect; }
  void SetMasterFeature(const CFeature* feature) { m_master = feature; }
  void SetCurrentPriority(int32_t priority) { m_currentPriority = priority; }

  struct SPassState {
    bool collectMode = false, markAll = false, measureTexts = false;
    const geo::CGeoPix* view = nullptr;
    const CChartDisplaySettings* settings = nullptr;
    bool informationSymbols = false;
    pvc::CDateTime displayDate;
    uint32_t scale = 0;
    bool useClassScamin = false;
    int32_t symbolResolution = 100, textResolution = 100;
    int32_t cellSymbolResolution = 100, cellTextResolution = 100, cellNumberResolution = 100;
    bool symbolsShown = true, smallTextsShown = true;
    double cellChartInch = 0.0;
    int32_t radar = 0, scamin = -1, viewingGroup = 10000;
    const CCellDirectoryEntry* cell = nullptr;
    bool coverageOnly = false, secondLibrary = false;
    int32_t centreX = 0, centreY = 0;
  };
  const SPassState& Pass() const { return m_pass; }
  int32_t CurrentPriority() const { return m_currentPriority; }

  // Noon UTC of the date the pass tests date-dependent features against:
  // the settings' date in the set-date mode, otherwise now.
  static pvc::CDateTime DisplayDateFor(const CChartDisplaySettings& settings, const pvc::CDateTime& now);
  // Whether a product's cells give coverage (every product the SDK knows
  // does; an unknown one counts as giving it).
  static bool ProductGivesCoverage(uint16_t productAndUsage);

  // Process-wide pool figures, for the SDK's diagnostics and its tests.
  static size_t PoolSize(EPool pool);
  static size_t PoolLocksTaken();
  static size_t LiveDrawingLists();

protected:
  // Portrays a held overlay feature again at the end of an ENC band, when
  // its overlay procedure asks whether the band shows it.
  virtual void AddHeldFeature(CFeature& feature) { AddFeature(feature); }
  // Staged for the second commit pass of collect mode.
  // The mark objects of a feature in collect mode (AddKeyedMarks).
  virtual void StageFeatureMarks(const CFeature& feature) { AddKeyedMarks(feature); }
  // Runs conditional procedure 0 to 22 for the feature (14 also with the
  // symbology) through the procedure table (ConditionalProcedures.h);
  // procedures not yet part of the portrayal add nothing.
  virtual void RunProcedure(int32_t number, const CFeature& feature, const CSymbology& symbology);
  // The mariners' procedures (numbers 0, 4, 7, 8, 17, 18 and those above
  // 23), as the feature and the number minus 23; the list does nothing.
  virtual void MarinersProcedure(const CFeature&, int32_t) {}
  // Draws the objects of one entry's lists in order (edge lines already
  // turned to their wanted direction): fills, edge lines, lines, symbols,
  // sounding symbols, numbers, texts.
  virtual void RenderListSet(CLayerSurface& surface, CListSet& set);
  // Where the line styles and patterns of the presentation library draw
  // themselves: a complex line along its runs at its scale, a pattern fill
  // over its pixel area. Until the library's line styles and patterns can
  // draw themselves, a complex line is drawn as a solid line in its style's
  // last pen colour and width and a pattern fill draws nothing.
  virtual void DrawComplexLine(CLayerSurface& surface, const CLineObject& line);
  virtual void DrawPatternFill(CLayerSurface& surface, const CFillObject& fill);
  // Fills the box with the overscale pattern (OVERSC01 of the current
  // library, at the pass's symbol resolution and pattern phase) within the
  // surface's clip; nothing on a surface that cannot draw symbols.
  virtual void FillOverscalePattern(CLayerSurface& surface, const plat::gdi::RectF& box);

public:
  // Draws one layer entry.
  void DrawLayerEntry(CLayerSurface& surface, SLayerEntry& entry);

private:
  struct SCallbackKey {
    uint16_t key;
    uint16_t productAndUsage;
    uint8_t priority;
    friend bool operator<(const SCallbackKey& a, const SCallbackKey& b) {
      return std::tie(a.key, a.productAndUsage, a.priority) < std::tie(b.key, b.productAndUsage, b.priority);
    }
  };

  void CommitPass(const CFeature* feature, int32_t bucket, int32_t pointBucket, int pass);
  void NoteCommitted(const CDrawObjectBase* object, const plat::gdi::RectL* rect, const CFeature* feature,
                     uint8_t SKeyedFeature::*priority, int pass);
  void SettleEdgeLines();
  bool CoverageTest(const plat::gdi::RectL& view, uint32_t& largest) const;
  void MakeOverscaleRegions(uint32_t noted);
  // The hiding coverage: the cell left notes its coverage for the end of
  // the band, the end of a band makes its cells' coverage hide, and a cell
  // begun takes the hiding region of the larger scales.
  void NoteCellCoverage();
  void EndBandCoverage();
  void MakeHidingRegion(const CCellDirectoryEntry* cell, bool coverageOnly);
  // The cell left joins its hiding region to the band part's.
  void NotePartHiding();
  // Drawing a run of layer entries of one hidden region: what lies under
  // the region is kept before the run and put back after it (on a surface
  // whose pixels cannot be read, the run is clipped instead).
  struct SHiddenRun {
    std::shared_ptr<const plat::gdi::Region> region;
    std::unique_ptr<plat::gdi::Bitmap> under;
    uint32_t clipState = 0;
  };
  static void BeginHiddenRun(CLayerSurface& surface, const std::shared_ptr<const plat::gdi::Region>& region,
                             SHiddenRun& run);
  static void EndHiddenRun(CLayerSurface& surface, SHiddenRun& run);
  // The staged texts whose box better coverage hides in part and the
  // staged symbols placed under it go back to the free lists.
  void DropHiddenTexts();

  std::array<SLayerEntry, kLayerEntryCount> m_layers{};
  int32_t m_layerCount = 0;
  std::array<CListSet, kPriorityCount> m_buckets{};
  TList<CPixelArea> m_freePixelAreas;
  TList<CFillObject> m_freeFills;
  TList<CLineObject> m_freeEdgeLines;
  TList<CLineObject> m_freeLines;
  TList<CNumberObject> m_freeNumbers;
  TList<CSymbolObject> m_freeSymbols;
  TList<CTextObject> m_freeTexts;
  // The edge line objects of each edge in the order they were made.
  std::unordered_map<const void*, std::vector<CLineObject*>> m_edgeToLine;
  TList<CLineObject> m_edgeLineList;
  std::unordered_map<const CVector_Areas*, CPixelArea*> m_pixelAreaMap;
  TList<CPixelArea> m_pixelAreasInUse;
  CListSet m_staging;
  SPassState m_pass;
  int32_t m_currentPriority = 0;
  std::unordered_map<const CDrawObjectBase*, SDrawObjectInfo> m_objectInfo;
  std::unordered_map<const CDrawObjectBase*, pvc::CDistance> m_objectDepths;
  std::unordered_map<const CFeature*, SKeyedFeature> m_keyed;
  plat::gdi::RectL m_unionRect;
  const CFeature* m_master = nullptr;
  std::set<SFeatureIdentifier> m_selected;
  struct SHighlight {
    int32_t mode = 0;
    std::map<std::pair<int32_t, int32_t>, plat::gdi::RectL> rects;
    int32_t transparency = 0;
    int32_t colour = kNoColour;
    int32_t width = 1;
  } m_highlight;
  CCoverageState m_coverage;
  std::vector<std::pair<int32_t, int32_t>> m_lightPositions;
  std::map<SCallbackKey, CDrawCallback*> m_callbacks;
  SPresentationLibraryPair m_libraries;
  std::array<int32_t, 4> m_rectangle{};
  bool m_noCoverage = false;
  CTextFontCache m_fonts;
  std::vector<plat::gdi::PointF> m_patternOrigins;
  // NaN until set: the machine's value on first use.
  double m_fontSizeValue = std::numeric_limits<double>::quiet_NaN();
  int m_relatedDepth = 0;
  size_t m_areaConversions = 0;
  size_t m_edgeConversions = 0;

  // The edge line object for the edge at the current priority, turned to
  // the direction; null when a higher priority keeps the edge.
  CLineObject* EdgeLineToStyle(const CVector_Edge& edge, uint8_t direction);
  void StageColourFill(CPixelArea& area, int32_t colour, int32_t transparency);
  CSymbolObject* StageSymbol(const plat::gdi::PointF& at, SymbolPoint code, float rotation, int32_t scale,
                             bool sounding);
  // Where a feature's symbol or text goes: a point's position, a line's
  // mid point, an area's label point, the middle of a sounding set.
  bool FeatureLabelPosition(const CFeature& feature, plat::gdi::PointF& at, double* areaSize);
  void StageText(const plat::gdi::PointF& at, const std::wstring& text, const STextParameters& parameters,
                 int32_t colour, int32_t resolution);
  void StageNumber(const plat::gdi::PointF& at, const SNumberLayout& layout, double depth);
  void HighlightBoxes(const CFeature& feature);
  void SelectedSoundingBoxes(const CFeature& feature);
  int32_t FeatureScamin(const CFeature& feature) const;
  void AddInformationSymbols(const CFeature& feature);
  void UniteStagedPointBoxes(const CFeature& feature);
  template <class Add> void ForFeatureEdges(const CFeature& feature, bool keepDataLimit, Add add);
};

} // namespace s57
