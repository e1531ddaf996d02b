// The builders of the drawing list: what the instruction loop and the
// conditional procedures call to stage draw objects for a feature, the
// conversion of area vectors and shared edges to pixels once per band, the
// arbitration of shared edges by display priority, the label point of
// areas, and the coverage builders.
#include "portrayal/DrawingList.h"

#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/DrawObjectGeometry.h"
#include "preslib/PatternPhases.h"
#include "preslib/PresentationLibrary.h"

#include <geo/GeoPix.h>
#include <plat/gdi/GraphicsPath.h>
#include <plat/gdi/Region.h>
#include <s57/store/CellDirectory.h>
#include <s57/model/Feature.h>
#include <s57/model/FeatureGeometry.h>
#include <s57/model/Vector_Areas.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Sounding.h>
#include <vc/GeoPix_Edge_Line.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace s57 {

namespace {

constexpr uint32_t kBuilderClassMcovr = 302;
constexpr uint16_t kBuilderAttributeCatcov = 18;
constexpr int32_t kBuilderColourSndg1 = 47;
constexpr int32_t kBuilderColourSndg2 = 48;
// One point (0.351 mm) in inches.
constexpr double kBuilderPointInches = 0.013818897637795275;
constexpr double kBuilderNumberSizePerResolution = 0.13818897637795274;

// The "midpnt" text of a line: latitude and longitude in 1e-7 degree.
bool BuilderMidPoint(const CFeature& feature, pvc::CGeoPos& position) {
  std::wstring text;
  if (!feature.FindAttribute(kAttrMidPoint, text))
    return false;
  long lat = 0, lon = 0;
  if (std::swscanf(text.c_str(), L"%ld,%ld", &lat, &lon) != 2)
    return false;
  position = pvc::CGeoPos(int32_t(lat), int32_t(lon));
  return true;
}

void BuilderResetPixelArea(CDrawingList::CPixelArea& area) {
  area.polygons.Clear();
  area.labelX = area.labelY = CDrawingList::CPixelArea::kLabelUnset;
  area.size = 0.0;
  area.testedOffsets.clear();
}

int32_t BuilderWholePenWidth(int32_t width, int32_t resolution) {
  return std::clamp(int32_t(LineWidthPixels(width, resolution)), 1, 100);
}

} // namespace

bool CDrawingList::CurrentViewingGroupShown() const {
  const CChartDisplaySettings* settings = m_pass.settings;
  const int32_t group = m_pass.viewingGroup;
  if (!settings || group == 1)
    return true;
  return group >= 0 && group < CChartDisplaySettings::kViewingGroupCount && settings->ViewingGroups.test(size_t(group));
}

// --- Fills --------------------------------------------------------------

CDrawingList::CPixelArea* CDrawingList::PixelAreaFor(const CVector_Areas& areas) {
  const auto found = m_pixelAreaMap.find(&areas);
  if (found != m_pixelAreaMap.end())
    return found->second && !found->second->polygons.m_points.empty() ? found->second : nullptr;
  CPixelArea* area = TakePixelArea();
  BuilderResetPixelArea(*area);
  m_pixelAreasInUse.Append(area);
  m_pixelAreaMap[&areas] = area;
  if (!m_pass.view)
    return nullptr;
  ++m_areaConversions;
  return BuildPixelArea(*area, *m_pass.view, areas) ? area : nullptr;
}

void CDrawingList::AddAreaColourFill(const CFeature& feature, int32_t colour, int32_t transparency) {
  if (!CurrentViewingGroupShown() || colour == kNoColour || feature.Geometry() != FG_Area)
    return;
  if (CPixelArea* area = PixelAreaFor(*static_cast<const CFeature_Area&>(feature).Rings()))
    StageColourFill(*area, colour, transparency);
}

void CDrawingList::StageColourFill(CPixelArea& area, int32_t colour, int32_t transparency) {
  CFillObject* fill = TakeFill();
  fill->kind = 0;
  fill->pattern = nullptr;
  fill->pixelArea = &area;
  fill->colour = colour;
  fill->transparency = transparency;
  m_staging.fills.Append(fill);
}

void CDrawingList::AddAreaPatternFill(const CFeature& feature, SymbolArea code) {
  if (!CurrentViewingGroupShown() || feature.Geometry() != FG_Area)
    return;
  CPixelArea* area = PixelAreaFor(*static_cast<const CFeature_Area&>(feature).Rings());
  if (!area)
    return;
  CFillObject* fill = TakeFill();
  fill->kind = 1;
  const auto& library = PresentationLibrary();
  fill->pattern = library ? FindPattern(code, library->AreaSymbols()) : nullptr;
  fill->pixelArea = area;
  const size_t n = size_t(code);
  const bool known = int32_t(code) >= 0 && n < m_patternOrigins.size();
  fill->originX = known ? plat::gdi::RoundHalfAway(m_patternOrigins[n].X) : 0;
  fill->originY = known ? plat::gdi::RoundHalfAway(m_patternOrigins[n].Y) : 0;
  fill->centreX = m_pass.centreX;
  fill->centreY = m_pass.centreY;
  fill->scale = m_pass.symbolResolution;
  m_staging.fills.Append(fill);
}

void CDrawingList::AddRectangleFill(const plat::gdi::RectL& rect, int32_t colour, int32_t transparency) {
  if (!CurrentViewingGroupShown() || colour == kNoColour)
    return;
  CPixelArea* area = TakePixelArea();
  BuilderResetPixelArea(*area);
  if (rect.IsEmpty()) {
    m_freePixelAreas.PushFront(area);
    return;
  }
  area->polygons.AddRect(rect.left, rect.top, rect.right, rect.bottom);
  m_pixelAreasInUse.Append(area);
  StageColourFill(*area, colour, transparency);
}

// --- Edge lines -----------------------------------------------------------

CDrawingList::CLineObject* CDrawingList::EdgeLineFor(const CVector_Edge& edge) {
  const int32_t priority = std::clamp(m_currentPriority, 0, 255);
  const auto found = m_edgeToLine.find(&edge);
  if (found != m_edgeToLine.end() && !found->second.empty()) {
    std::vector<CLineObject*>& lines = found->second;
    CLineObject* first = lines.front();
    if (priority < first->priority)
      return nullptr;
    if (priority > first->priority) {
      for (size_t i = 1; i < lines.size(); ++i) {
        lines[i]->complex = 0;
        lines[i]->colour1 = kNoColour;
      }
      return first;
    }
    for (size_t i = 1; i < lines.size(); ++i)
      if (!lines[i]->complex && lines[i]->colour1 == kNoColour)
        return lines[i];
    CLineObject* copy = TakeEdgeLine();
    copy->wantedDirection = first->wantedDirection;
    copy->currentDirection = first->currentDirection;
    copy->points = first->points;
    copy->runs = first->runs;
    copy->stylePoints = first->stylePoints;
    lines.push_back(copy);
    m_staging.edgeLines.Append(copy);
    return copy;
  }
  if (!m_pass.view)
    return nullptr;
  CLineObject* line = TakeEdgeLine();
  line->wantedDirection = line->currentDirection = 1;
  geo::CPixelPolyLines pixels;
  vc::CGeoPix_Edge_Line adapter(edge, true);
  ++m_edgeConversions;
  m_pass.view->ProjectVectorChartLine(pixels, adapter);
  line->points = std::move(pixels.m_points);
  line->runs = std::move(pixels.m_counts);
  line->stylePoints.clear();
  if (line->points.empty()) {
    m_freeEdgeLines.PushFront(line);
    return nullptr;
  }
  m_edgeToLine[&edge].push_back(line);
  m_staging.edgeLines.Append(line);
  return line;
}

CDrawingList::CLineObject* CDrawingList::EdgeLineToStyle(const CVector_Edge& edge, uint8_t direction) {
  CLineObject* line = EdgeLineFor(edge);
  if (line) {
    line->priority = uint8_t(std::clamp(m_currentPriority, 0, 255));
    line->wantedDirection = direction;
  }
  return line;
}

void CDrawingList::AddEdgeLine(const CVector_Edge& edge, int32_t style, int32_t width, int32_t colour,
                               uint8_t direction) {
  if (colour == kNoColour || !CurrentViewingGroupShown())
    return;
  CLineObject* line = EdgeLineToStyle(edge, direction);
  if (!line)
    return;
  SetPen(*line, style, width, colour, m_pass.symbolResolution);
}

void CDrawingList::AddEdgeComplexLine(const CVector_Edge& edge, SymbolLine code, uint8_t direction) {
  if (!CurrentViewingGroupShown())
    return;
  CLineObject* line = EdgeLineToStyle(edge, direction);
  if (!line)
    return;
  const auto& library = PresentationLibrary();
  line->lineStyle = library ? FindLineStyle(code, library->LineSymbols()) : nullptr;
  line->complex = 1;
  line->scale = m_pass.symbolResolution;
}

void CDrawingList::AddEdgeDoubleLine(const CVector_Edge& edge, int32_t width1, int32_t colour1, int32_t width2,
                                     int32_t colour2, uint8_t direction) {
  if (colour1 == kNoColour || !CurrentViewingGroupShown())
    return;
  CLineObject* line = EdgeLineToStyle(edge, direction);
  if (!line)
    return;
  line->complex = 0;
  line->lineStyle = nullptr;
  const int32_t narrow = BuilderWholePenWidth(width2, m_pass.symbolResolution);
  line->penWidth2 = float(narrow);
  line->penWidth1 = float(std::max(BuilderWholePenWidth(width1, m_pass.symbolResolution), narrow + 2));
  line->dash = 100;
  line->gap = 0;
  line->colour1 = colour1;
  line->colour2 = colour2;
}

template <class Add> void CDrawingList::ForFeatureEdges(const CFeature& feature, bool withDataLimit, Add add) {
  if (!m_pass.view)
    return;
  const pvc::CGeoRect extent = m_pass.view->Extent();
  if (feature.Geometry() == FG_Line) {
    CFeature_Line::CEdgeIterator it(static_cast<const CFeature_Line&>(feature), true, extent);
    while (it.Next())
      if (it.Mask() != 1 && it.Get())
        add(*it.Get(), uint8_t(it.IsForward() ? 1 : 0));
  } else if (feature.Geometry() == FG_Area) {
    CFeature_Area::CEdgeIterator it(static_cast<const CFeature_Area&>(feature), true, extent);
    while (it.Next())
      if (it.Mask() != 1 && (withDataLimit || it.Usage() != 3) && it.Get())
        add(*it.Get(), uint8_t(it.IsForward() ? 1 : 0));
  }
}

void CDrawingList::AddFeatureLines(const CFeature& feature, int32_t style, int32_t width, int32_t colour) {
  if (colour == kNoColour || !CurrentViewingGroupShown())
    return;
  ForFeatureEdges(feature, false, [&](const CVector_Edge& edge, uint8_t direction) {
    AddEdgeLine(edge, style, width, colour, direction);
  });
}

void CDrawingList::AddFeatureComplexLines(const CFeature& feature, SymbolLine code) {
  if (!CurrentViewingGroupShown())
    return;
  ForFeatureEdges(feature, false,
                  [&](const CVector_Edge& edge, uint8_t direction) { AddEdgeComplexLine(edge, code, direction); });
}

// --- Free lines -----------------------------------------------------------

void CDrawingList::AddPolyline(const std::vector<plat::gdi::PointF>& points, int32_t style, int32_t width,
                               int32_t colour) {
  if (!CurrentViewingGroupShown())
    return;
  CLineObject* line = TakeLine();
  if (!SetRunsFromPolyline(*line, points.data(), points.size())) {
    m_freeLines.PushFront(line);
    return;
  }
  SetPen(*line, style, width, colour, m_pass.symbolResolution);
  m_staging.lines.Append(line);
}

void CDrawingList::AddLightGeometry(const pvc::CGeoPos& centre, double bearing1, double bearing2, double radius,
                                    bool screen, int32_t style, int32_t width, int32_t colour) {
  if (!CurrentViewingGroupShown() || !m_pass.view)
    return;
  CLineObject* line = TakeLine();
  const bool made = screen ? SetArcScreen(*line, *m_pass.view, centre, bearing1, bearing2, radius, m_pass.symbolResolution)
                           : SetArcGround(*line, *m_pass.view, centre, bearing1, bearing2, radius);
  if (!made) {
    m_freeLines.PushFront(line);
    return;
  }
  SetPen(*line, style, width, colour, m_pass.symbolResolution);
  m_staging.lines.Append(line);
}

void CDrawingList::AddLightGeometry2(const pvc::CGeoPos& position, double bearing, double length, bool screen,
                                     int32_t style, int32_t width, int32_t colour) {
  if (!CurrentViewingGroupShown() || !m_pass.view)
    return;
  CLineObject* line = TakeLine();
  const bool made = screen ? SetLegScreen(*line, *m_pass.view, position, bearing, length, m_pass.symbolResolution)
                           : SetLegGround(*line, *m_pass.view, position, bearing, length);
  if (!made) {
    m_freeLines.PushFront(line);
    return;
  }
  SetPen(*line, style, width, colour, m_pass.symbolResolution);
  m_staging.lines.Append(line);
}

void CDrawingList::AddAreaOutlineComplexLine(const CFeature& feature, SymbolLine code) {
  if (!CurrentViewingGroupShown() || feature.Geometry() != FG_Area || !m_pass.view)
    return;
  bool styled = false;
  ForFeatureEdges(feature, true, [&](const CVector_Edge& edge, uint8_t direction) {
    AddEdgeComplexLine(edge, code, direction);
    styled = true;
  });
  // The outline of the projected faces stands in only for an area whose
  // boundary has no stored edge in the view: along stored edges it would
  // repeat the style over the edge lines just made.
  if (styled)
    return;
  const auto& library = PresentationLibrary();
  const CPresLibSymbol* style = library ? FindLineStyle(code, library->LineSymbols()) : nullptr;
  for (const CVector_Area* face : static_cast<const CFeature_Area&>(feature).Rings()->Faces()) {
    if (!face)
      continue;
    CPixelPolygons polygons;
    geo::CPixelPolyLines outline;
    vc::CGeoPix_Face_Area adapter(*face);
    m_pass.view->ProjectVectorChartAreaWithEdges(polygons, outline, adapter);
    size_t first = 0;
    for (const int32_t n : outline.m_counts) {
      if (n < 2 || first + size_t(n) > outline.m_points.size()) {
        first += size_t(std::max(n, 0));
        continue;
      }
      CLineObject* line = TakeLine();
      if (!SetRunsFromPolyline(*line, outline.m_points.data() + first, size_t(n))) {
        m_freeLines.PushFront(line);
        return;
      }
      first += size_t(n);
      line->complex = 1;
      line->lineStyle = style;
      line->scale = m_pass.symbolResolution;
      m_staging.lines.Append(line);
    }
  }
}

// --- Symbols --------------------------------------------------------------

CDrawingList::CSymbolObject* CDrawingList::StageSymbol(const plat::gdi::PointF& at, SymbolPoint code, float rotation,
                                                       int32_t scale, bool sounding) {
  CSymbolObject* symbol = TakeSymbol();
  const auto& library = PresentationLibrary();
  symbol->symbol = library ? FindSymbol(code, library->PointSymbols()) : nullptr;
  symbol->icon = nullptr;
  symbol->rotation = rotation;
  symbol->scale = scale;
  symbol->x = at.X;
  symbol->y = at.Y;
  (sounding ? m_staging.soundingSymbols : m_staging.symbols).Append(symbol);
  return symbol;
}

bool CDrawingList::FeatureLabelPosition(const CFeature& feature, plat::gdi::PointF& at, double* areaSize) {
  const geo::CGeoPix* view = m_pass.view;
  if (!view)
    return false;
  switch (feature.Geometry()) {
  case FG_Point:
    return view->PointPos(at, static_cast<const CFeature_Point&>(feature).Position());
  case FG_Line: {
    pvc::CGeoPos mid;
    return BuilderMidPoint(feature, mid) && view->PointPos(at, mid);
  }
  case FG_Area: {
    double size = 0.0;
    AreaLabelPoint(feature, at, size);
    if (areaSize)
      *areaSize = size;
    // A label point that could not be found is x = 2^30.
    return at.X != CPixelArea::kLabelUnset;
  }
  case FG_Sounding: {
    const pvc::CGeoRect& r = static_cast<const CFeature_Sounding&>(feature).Soundings()->BoundingRect();
    if (r.IsEmpty() && static_cast<const CFeature_Sounding&>(feature).Soundings()->Soundings().empty())
      return false;
    const pvc::CGeoPos centre(int32_t((int64_t(r.latN) + r.latS) / 2), int32_t((int64_t(r.lonE) + r.lonW) / 2));
    return view->PointPos(at, centre);
  }
  default:
    return false;
  }
}

void CDrawingList::AddSymbol(const CFeature& feature, SymbolPoint code, double rotation, bool northRelative,
                             double scale) {
  if (!CurrentViewingGroupShown())
    return;
  plat::gdi::PointF at;
  if (feature.Geometry() == FG_Area) {
    // Areas place their symbols at the label point wherever it falls.
    double size = 0.0;
    AreaLabelPoint(feature, at, size);
    if (at.X == CPixelArea::kLabelUnset)
      return;
  } else if (!FeatureLabelPosition(feature, at, nullptr)) {
    return;
  }
  double r = rotation;
  if (northRelative && m_pass.view)
    r -= m_pass.view->DirectionOfUp().Degrees();
  const bool improved = m_pass.settings && m_pass.settings->ImprovementsLevel != 0;
  const double factor = improved ? SymbolReductionFactor(code) : 1.0;
  StageSymbol(at, code, float(r), int32_t(m_pass.cellSymbolResolution * scale * factor), false);
}

void CDrawingList::AddSymbolAt(const pvc::CGeoPos& position, SymbolPoint code) {
  if (!CurrentViewingGroupShown() || !m_pass.view)
    return;
  plat::gdi::PointF at;
  m_pass.view->PointPos(at, position);
  const bool improved = m_pass.settings && m_pass.settings->ImprovementsLevel != 0;
  const double factor = improved ? SymbolReductionFactor(code) : 1.0;
  StageSymbol(at, code, 0.0f, int32_t(m_pass.cellSymbolResolution * factor), false);
}

void CDrawingList::AddPlacedSymbol(const pvc::CGeoPos& position, SymbolPoint code, double rotation, bool trueBearing,
                                   double scale) {
  if (!CurrentViewingGroupShown() || !m_pass.view)
    return;
  const bool improved = m_pass.settings && m_pass.settings->ImprovementsLevel != 0;
  const double factor = improved ? SymbolReductionFactor(code) : 1.0;
  CSymbolObject* symbol =
      StageSymbol({}, code, 0.0f, int32_t(m_pass.cellSymbolResolution * scale * factor), false);
  PlaceSymbol(*symbol, *m_pass.view, position, rotation, trueBearing);
}

void CDrawingList::AddSoundingSymbols(const pvc::CGeoPos& position, const std::vector<SymbolPoint>& codes,
                                      double depth) {
  if (!CurrentViewingGroupShown() || !m_pass.view)
    return;
  plat::gdi::PointF at;
  m_pass.view->PointPos(at, position);
  for (const SymbolPoint code : codes) {
    CSymbolObject* symbol = StageSymbol(at, code, 0.0f, m_pass.cellSymbolResolution, true);
    if (m_pass.collectMode)
      m_objectDepths[symbol] = pvc::CDistance::Metres(depth);
  }
}

void CDrawingList::AddSoundingSymbolsAtAreaLabel(const CFeature& area, const std::vector<SymbolPoint>& codes,
                                                 double depth) {
  if (!CurrentViewingGroupShown())
    return;
  plat::gdi::PointF at;
  double size = 0.0;
  AreaLabelPoint(area, at, size);
  if (at.X == CPixelArea::kLabelUnset)
    return;
  for (const SymbolPoint code : codes) {
    CSymbolObject* symbol = StageSymbol(at, code, 0.0f, m_pass.cellSymbolResolution, false);
    if (m_pass.collectMode)
      m_objectDepths[symbol] = pvc::CDistance::Metres(depth);
  }
}

// --- Numbers and texts ----------------------------------------------------

void CDrawingList::StageNumber(const plat::gdi::PointF& at, const SNumberLayout& layout, double depth) {
  CNumberObject* number = TakeNumber();
  number->fonts = &m_fonts;
  number->x = at.X;
  number->y = at.Y;
  number->layout = layout;
  number->fontSize =
      std::clamp(plat::gdi::RoundHalfAway(m_pass.cellNumberResolution * kBuilderNumberSizePerResolution), 1, 255);
  number->colour = (layout.style & 0xFF) == 0 ? kBuilderColourSndg2 : kBuilderColourSndg1;
  m_staging.numbers.Append(number);
  if (m_pass.collectMode)
    m_objectDepths[number] = pvc::CDistance::Metres(depth);
}

void CDrawingList::AddNumber(const pvc::CGeoPos& position, const SNumberLayout& layout, double depth) {
  if (!CurrentViewingGroupShown() || !m_pass.view)
    return;
  plat::gdi::PointF at;
  m_pass.view->PointPos(at, position);
  StageNumber(at, layout, depth);
}

void CDrawingList::AddNumberAtAreaLabel(const CFeature& area, const SNumberLayout& layout, double depth) {
  if (!CurrentViewingGroupShown())
    return;
  plat::gdi::PointF at;
  double size = 0.0;
  AreaLabelPoint(area, at, size);
  if (at.X == CPixelArea::kLabelUnset)
    return;
  StageNumber(at, layout, depth);
}

void CDrawingList::SetFontSizeValue(double value) {
  m_fontSizeValue = std::clamp(std::isfinite(value) ? value : 1.0, 0.5, 2.0);
}

void CDrawingList::SetTextObject(CTextObject& object, const std::wstring& text, const STextParameters& parameters,
                                 int32_t colour, int32_t textResolution) const {
  object.text = text;
  object.horizontal = parameters.horizontal;
  object.vertical = parameters.vertical;
  object.colour = colour;
  const std::wstring& spec = parameters.characterSpecification;
  int body = 8, weight = 5;
  if (spec.size() == 5) {
    weight = spec[1] - L'0';
    body = (spec[3] >= L'0' && spec[3] <= L'9' && spec[4] >= L'0' && spec[4] <= L'9')
               ? (spec[3] - L'0') * 10 + (spec[4] - L'0')
               : 0;
  }
  object.bold = weight == 6 ? 1 : 0;
  const double height = std::floor(body * double(textResolution) * FontSizeValue() * kBuilderPointInches + 0.5);
  object.fontSize = int32_t(std::clamp(height, 4.0, 255.0));
  object.offsetX = float(parameters.xOffset * body);
  object.offsetY = float(parameters.yOffset * (object.fontSize + 2));
}

void CDrawingList::StageText(const plat::gdi::PointF& at, const std::wstring& text, const STextParameters& parameters,
                             int32_t colour, int32_t resolution) {
  CTextObject* object = TakeText();
  object->fonts = &m_fonts;
  object->x = at.X;
  object->y = at.Y;
  object->halo = 1;
  SetTextObject(*object, text, parameters, colour, resolution);
  m_staging.texts.Append(object);
}

void CDrawingList::AddText(const CFeature& feature, const std::wstring& text, const STextParameters& parameters,
                           int32_t textGroup, int32_t colour) {
  if (!CurrentViewingGroupShown() || (textGroup >= 20 && !m_pass.smallTextsShown) || colour == -1 || text.empty())
    return;
  const CChartDisplaySettings* settings = m_pass.settings;
  if (settings && (textGroup < 0 || size_t(textGroup) >= settings->TextGroups.size() ||
                   !settings->TextGroups.test(size_t(textGroup))))
    return;
  plat::gdi::PointF at;
  int32_t resolution = m_pass.cellTextResolution;
  const S57FeatureGeometry geometry = feature.Geometry();
  if (geometry == FG_Point || geometry == FG_Line || geometry == FG_Area) {
    double size = 0.0;
    if (!FeatureLabelPosition(feature, at, &size))
      return;
    if (geometry == FG_Area && settings && settings->ImprovementsLevel != 0) {
      const double fit = std::sqrt(size) / (FontSizeValue() * kBuilderPointInches * m_pass.textResolution * double(text.size()));
      resolution = int32_t(std::max(0.1, std::min(1.0, fit)) * m_pass.textResolution);
    }
  } else {
    // The text of a sounding feature goes to its one sounding.
    if (geometry != FG_Sounding || !m_pass.view)
      return;
    const auto& soundings = static_cast<const CFeature_Sounding&>(feature).Soundings()->Soundings();
    if (soundings.size() != 1 || !m_pass.view->PointPos(at, soundings.front().position))
      return;
  }
  StageText(at, text, parameters, colour, resolution);
}

void CDrawingList::AddTextAt(const pvc::CGeoPos& position, const std::wstring& text, const STextParameters& parameters,
                             int32_t textGroup, int32_t colour) {
  if (!CurrentViewingGroupShown() || (textGroup >= 20 && !m_pass.smallTextsShown) || colour == -1 || text.empty() ||
      !m_pass.view)
    return;
  plat::gdi::PointF at;
  m_pass.view->PointPos(at, position);
  StageText(at, text, parameters, colour, m_pass.cellTextResolution);
}

// --- Pattern origins --------------------------------------------------------

void CDrawingList::SetPatternOrigins(const plat::gdi::PointF& offset, int32_t resolution) {
  const auto& library = PresentationLibrary();
  if (!library)
    return;
  // Each pattern's phase moves by the offset, kept within its tile.
  ShiftPatternPhases(m_patternOrigins, offset, float(resolution), library->AreaSymbols());
}

// --- Label points -----------------------------------------------------------

bool CDrawingList::AreaLabelPoint(const CFeature& feature, plat::gdi::PointF& point, double& size, float dx,
                                  float dy) {
  point = {CPixelArea::kLabelUnset, CPixelArea::kLabelUnset};
  size = 0.0;
  if (feature.Geometry() != FG_Area || !m_pass.view)
    return false;
  CPixelArea* area = PixelAreaFor(*static_cast<const CFeature_Area&>(feature).Rings());
  if (!area)
    return false;
  if (area->labelX == CPixelArea::kLabelUnset && area->labelY == CPixelArea::kLabelUnset) {
    if (!ComputeLabelPoint(*area, m_pass.view->ViewportRect())) {
      area->labelX = CPixelArea::kLabelUnset;
      area->labelY = 0.0f;
      return false;
    }
  } else if (area->labelX == CPixelArea::kLabelUnset) {
    return false;
  }
  point = {area->labelX, area->labelY};
  size = area->size;
  if (dx == 0.0f && dy == 0.0f)
    return true;
  for (const CPixelArea::STestedOffset& tested : area->testedOffsets)
    if (tested.dx == dx && tested.dy == dy)
      return tested.inside != 0;
  const plat::gdi::PointF moved{point.X + dx, point.Y + dy};
  bool inside = false;
  size_t first = 0;
  for (const int32_t n : area->polygons.m_counts) {
    if (n < 0 || first + size_t(n) > area->polygons.m_points.size())
      break;
    if (PointInRing(area->polygons.m_points.data() + first, size_t(n), moved)) {
      inside = true;
      break;
    }
    first += size_t(n);
  }
  area->testedOffsets.push_back({dx, dy, uint8_t(inside ? 1 : 0)});
  return inside;
}

// --- Coverage -----------------------------------------------------------

bool CDrawingList::AddCoverageArea(const CFeature_Area& area) {
  CPixelArea* pixels = PixelAreaFor(*area.Rings());
  if (!pixels)
    return false;
  plat::gdi::GraphicsPath path;
  pixels->polygons.AddToPath(path);
  auto region = std::make_shared<plat::gdi::Region>(path);
  region->Intersect(m_coverage.drawnCoverage.ToRegion());
  if (CCoverageState::IsRegionNegligible(*region))
    return false;
  m_coverage.overlapRegions.push_back(std::move(region));
  return true;
}

bool CDrawingList::RegisterCoverageAreas(const std::vector<CFeature*>& features) {
  bool any = false;
  for (const CFeature* feature : features) {
    if (!feature || feature->ObjectCode() != kBuilderClassMcovr || feature->Geometry() != FG_Area)
      continue;
    int32_t category = 0;
    if (!feature->GetAttributeInt(kBuilderAttributeCatcov, category) || category != 1)
      continue;
    if (AddCoverageArea(static_cast<const CFeature_Area&>(*feature)))
      any = true;
  }
  if (any)
    m_coverage.coverageSeen = true;
  return any;
}

void CDrawingList::AddCoveragePiece(const CVector_Areas& areas, uint32_t compilationScale, bool current) {
  if (m_pass.cell && !ProductGivesCoverage(m_pass.cell->identifier.productAndUsage))
    return;
  CPixelArea* pixels = PixelAreaFor(areas);
  if (!pixels)
    return;
  AddCoveragePixels(pixels->polygons, compilationScale, current);
}

void CDrawingList::AddMoreDetailedDataArea(const CVector_Areas& areas) {
  if (m_pass.cell && !ProductGivesCoverage(m_pass.cell->identifier.productAndUsage))
    return;
  if (!m_pass.settings || !m_pass.settings->MoreDetailedDataAvailable)
    return;
  CPixelArea* pixels = PixelAreaFor(areas);
  if (pixels)
    m_coverage.moreDetailedData.AddPolygons(pixels->polygons);
}

} // namespace s57
