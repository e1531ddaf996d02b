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
#include "senc/SencIteratorLookup.h"

#include <pvc/DateTime.h>
#include <pvc/Distance.h>
#include <plat/gdi/Types.h>
#include <s57/store/CellIdentifier.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace geo {
class CGeoPix;
}
namespace plat::gdi {
class Graphics;
}

namespace s57 {

class CCellDirectoryEntry;
class CChartDisplaySettings;
class CFeature;
class CIconSymbol;
class CPresentationLibrary;
class CSymbol;
class CVector_Areas;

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
};

class CDrawingList {
public:
  static constexpr size_t kLayerEntryCount = 140;
  static constexpr size_t kPriorityCount = 10;
  static constexpr size_t kRefillChain = 1000;
  static constexpr int32_t kNoColour = 20; // "TRNSP"

  class CDrawObjectBase {};

  class CPixelArea : public CDrawObjectBase {
  public:
    CPixelArea* next = nullptr;
    CPixelPolygons polygons;
    float labelX = 1073741824.0f, labelY = 1073741824.0f;
    std::vector<float> labelData;
  };

  class CFillObject : public CDrawObjectBase {
  public:
    CFillObject* next = nullptr;
    int32_t kind = 0; // 0 colour fill, 1 pattern fill
    const CSymbol* pattern = nullptr;
    int32_t transparency = 0;
    int32_t scale = 100;
    int32_t colour = -1;
    int32_t originX = 0, originY = 0;
    int32_t centreX = 0, centreY = 0;
    CPixelArea* pixelArea = nullptr;
  };

  // Also the edge line object.
  class CLineObject : public CDrawObjectBase {
  public:
    uint8_t complex = 0;
    float penWidth1 = 1.0f, penWidth2 = 1.0f;
    uint8_t dash = 100, gap = 0;
    const CSymbol* lineStyle = nullptr;
    int32_t colour1 = -1;
    int32_t colour2 = kNoColour;
    int32_t scale = 100;
    std::vector<plat::gdi::PointF> points;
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
    const CSymbol* symbol = nullptr;
    float rotation = 0.0f;
    int32_t scale = 100;
    const CIconSymbol* icon = nullptr;
    float x = 0.0f, y = 0.0f;
  };

  class CNumberObject : public CDrawObjectBase {
  public:
    CNumberObject* next = nullptr;
    std::vector<uint8_t> layout;
    int32_t fontSize = 10;
    int32_t colour = -1;
    float x = 0.0f, y = 0.0f;
    const void* fonts = nullptr;
  };

  class CTextObject : public CDrawObjectBase {
  public:
    CTextObject* next = nullptr;
    std::wstring text;
    int32_t colour = -1;
    float x = 0.0f, y = 0.0f;
    const void* fonts = nullptr;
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

  struct SLayerEntry {
    CListSet lists;
    uint16_t productAndUsage = 0;
    uint8_t priority = 0;
    uint8_t bandFlag = 0;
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
  // Adds a held overlay feature again at the end of an ENC band. The
  // portrayal of features overrides it; the base asks only whether the
  // overlay shows it now.
  virtual void AddHeldFeature(CFeature& feature) { ShowOverlayFeature(&feature); }
  // The mark objects of a feature in collect mode, staged for the second
  // commit pass; the base stages none.
  virtual void StageFeatureMarks(const CFeature&) {}
  // Draws the objects of one entry's lists in order (edge lines already
  // turned to their wanted direction); the base draws nothing.
  virtual void RenderListSet(CLayerSurface&, CListSet&) {}
  // Fills the box with the overscale pattern within the surface's clip;
  // the base fills nothing.
  virtual void FillOverscalePattern(CLayerSurface&, const plat::gdi::RectF&) {}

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
  std::unordered_multimap<const void*, CLineObject*> m_edgeToLine;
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
};

} // namespace s57
