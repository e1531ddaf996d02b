// The pass state, the end of a band, the drawing of the layer entries and
// the coverage operations of the drawing list.
#include "portrayal/DrawingList.h"

#include "portrayal/ChartDisplaySettings.h"

#include <geo/GeoArea_Cylindrical.h>
#include <geo/GeoPix.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/GraphicsPath.h>
#include <pvc/TimeZone.h>
#include <s57/store/CellDirectory.h>
#include <s57/model/Feature.h>
#include <s57/catalogue/ProductAndUsage.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace s57 {

namespace {

constexpr uint16_t kAttributeEncaff = 22284;
constexpr int32_t kGroupInformationSymbols = 31030;
constexpr int32_t kGroupOverscale = 21030;
constexpr int32_t kGroupOverlayListed = 50001;
constexpr int32_t kGroupOverlayUsage = 50002;
constexpr int32_t kColourOverlap = 41;       // "DNGHL"
constexpr int32_t kColourMoreDetailed = 30;  // "CHYLW"

// Missing settings or a number outside the table count as not shown. A true answer thus proves
// that settings is not null, which MakeOverscaleRegions relies on.
bool ViewingGroupShown(const CChartDisplaySettings* settings, int32_t group) {
  return settings && group >= 0 && group < CChartDisplaySettings::kViewingGroupCount &&
         settings->ViewingGroups.test(size_t(group));
}

// The product is the high byte and the usage the low one: 0x0105 is product 1, usage 5.
uint8_t ProductOfValue(uint16_t productAndUsage) {
  return uint8_t(productAndUsage >> 8);
}

// Points and counts have to grow together, since the counts tell where one polygon ends and the
// next begins in the shared point array.
void AppendPolygons(CPixelPolygons& to, const CPixelPolygons& from) {
  to.m_points.insert(to.m_points.end(), from.m_points.begin(), from.m_points.end());
  to.m_counts.insert(to.m_counts.end(), from.m_counts.begin(), from.m_counts.end());
}

// A cell's extent on the view as pixel polygons: the rectangle of its
// corners, clipped to the view grown by its clip margin, so that a cell
// reaching past an edge of the view covers what it covers within it; false
// when it lies off the view.
bool ExtentPixels(const geo::CGeoPix& view, const pvc::CGeoRect& extent, CPixelPolygons& out) {
  // An extent whose east lies below its west or north below its south is refused. The output is
  // added to on success alone.
  if (extent.lonE < extent.lonW || extent.latN < extent.latS)
    return false;
  // Extents are whole numbers of 1e-7 degree: 515000000 is 51.5 degrees.
  const double n = extent.latN * 1e-7, s = extent.latS * 1e-7, e = extent.lonE * 1e-7, w = extent.lonW * 1e-7;
  const geo::CGeoArea_Cylindrical area({pvc::CGeoPoint(n, w), pvc::CGeoPoint(n, e), pvc::CGeoPoint(s, e),
                                        pvc::CGeoPoint(s, w)});
  CPixelPolygons polygons;
  if (!view.AreaCylindrical(polygons, area) || polygons.m_points.empty())
    return false;
  const plat::gdi::Rect b = polygons.BoundingRect();
  const plat::gdi::RectL v = view.ViewportRect();
  // Right and bottom edges are exclusive, so a cell that merely touches the view is off it. The
  // sums are made in 64 bits because position plus width can pass the 32-bit range.
  if (b.X >= v.right || b.Y >= v.bottom || int64_t(b.X) + b.Width <= v.left || int64_t(b.Y) + b.Height <= v.top)
    return false;
  AppendPolygons(out, polygons);
  return true;
}

// Writes the device pixels of the picture kept back where the region (in
// world units) lies within the clip; false when the surface cannot take
// them so (a world transform other than a whole-pixel shift, a clip of
// other than whole-pixel rectangles, a surface of no pixels).
bool WriteBackRows(plat::gdi::Graphics& g, const plat::gdi::Region& region, const plat::gdi::Bitmap& under) {
  // A false return may come after some rows have been written. That does no harm: the caller then
  // draws the whole region again from the same picture.
  const plat::gdi::Matrix world = g.GetTransform();
  const double* m = world.Elements();
  if (m[0] != 1.0 || m[1] != 0.0 || m[2] != 0.0 || m[3] != 1.0 || m[4] != std::round(m[4]) ||
      m[5] != std::round(m[5]) || std::abs(m[4]) > 1e9 || std::abs(m[5]) > 1e9)
    return false;
  const int64_t dx = int64_t(m[4]), dy = int64_t(m[5]);
  plat::gdi::Region within(region);
  within.Intersect(g.GetClipBounds());
  for (const plat::gdi::Rect& r : within.GetRegionScans()) {
    bool inside = true;
    // Region scans are in world units and the kept picture in device pixels, so the whole-pixel
    // shift is added. With dx = 10, world column 5 is read from picture column 15. A row reaching
    // outside the picture is not copied and makes the function fail.
    const auto write = [&](int row, int first, int count, uint32_t* out) {
      const int64_t x = r.X + dx + first, y = r.Y + dy + row;
      if (x < 0 || y < 0 || x + count > under.Width() || y >= under.Height()) {
        inside = false;
        return;
      }
      std::memcpy(out, under.Row(int(y)) + size_t(x) * 4, size_t(count) * 4);
      // The rows are handed over as opaque, whatever alpha the kept picture holds.
      for (int i = 0; i < count; ++i)
        out[i] |= 0xFF000000u;
    };
    if (g.WriteOpaqueRows(r.X, r.Y, r.Width, r.Height, write) != plat::gdi::Status::Ok || !inside)
      return false;
  }
  return true;
}

} // namespace

// Both pointers are set by DrawLayers just for the time of the call; at other times this draws
// nothing.
void CDrawingList::CDrawCallback::DrawLayer(CLayerSurface& surface) {
  if (m_layer && m_list)
    m_list->DrawLayerEntry(surface, *m_layer);
}

// Reduces the moment to noon UTC of its day, so the time of day has no influence on date tests:
// 23:40 and 00:10 UTC of one day give the same value.
pvc::CDateTime CDrawingList::DisplayDateFor(const CChartDisplaySettings& settings, const pvc::CDateTime& now) {
  const pvc::CDateTime when = settings.DateMode == CChartDisplaySettings::kUseSetDate ? settings.Date : now;
  int year = 0, month = 0, day = 0;
  when.SplitDate(year, month, day, pvc::CTimeZone::Utc(), pvc::DaylightModes::Daylight);
  return pvc::CDateTime::FromUtcFields(year, month, day, 12);
}

bool CDrawingList::ProductGivesCoverage(uint16_t) {
  return true;
}

// Resets the state of the last pass and derives the new one. View and settings are kept as
// pointers and read until the layers are drawn, so they must outlive the pass.
void CDrawingList::BeginPass(bool collectMode, bool markAll, bool measureTexts, const geo::CGeoPix* view,
                             const CChartDisplaySettings* settings) {
  Clear();
  SPassState pass;
  pass.collectMode = collectMode;
  pass.markAll = markAll;
  pass.measureTexts = measureTexts;
  pass.view = view;
  pass.settings = settings;
  pass.informationSymbols = ViewingGroupShown(settings, kGroupInformationSymbols);
  pass.displayDate = settings ? DisplayDateFor(*settings, pvc::CDateTime::Now()) : pvc::CDateTime();
  pass.scale = view ? view->DisplayScale() : 0;
  pass.useClassScamin = settings && !settings->Scamin.empty();
  m_currentPriority = 0;
  m_unionRect = {};
  m_highlight = SHighlight();
  m_objectInfo.rehash(117);
  m_objectDepths.rehash(117);
  m_keyed.rehash(117);
  m_noCoverage = false;
  m_coverage.Reset();
  m_lightPositions.clear();
  const double pixel = view ? view->PixelSizeMetres().GetMetres() : 0.0;
  const double symbolFactor = settings ? settings->SymbolSizeFactor : 1.0;
  const double fontFactor = settings ? settings->FontScaleFactor : 1.0;
  // Pixels per inch times the symbol factor, cut to a whole number: a pixel of 0.00025 m gives
  // 101, with a factor of 1.5 it gives 152. Without a view the resolution is 0.
  pass.symbolResolution = pixel > 0.0 ? int32_t(symbolFactor * 0.0254 / pixel) : 0;
  pass.textResolution = int32_t(double(pass.symbolResolution) * fontFactor);
  pass.cellSymbolResolution = pass.symbolResolution;
  pass.cellTextResolution = pass.cellNumberResolution = pass.textResolution;
  if (view) {
    const plat::gdi::Size size = view->GetSize();
    pass.centreX = (size.Width + 1) / 2;
    pass.centreY = (size.Height + 1) / 2;
  }
  m_pass = pass;
}

// Closes the books on the cell before and opens this one. The three notes must come first: they
// read the previous cell's coverage and hiding depth, which MakeHidingRegion replaces further
// down.
void CDrawingList::BeginCell(const CCellDirectoryEntry* cell, bool coverageOnly) {
  NoteCellCoverage();
  NotePartHiding();
  m_coverage.ClosePiece();
  m_pass.cell = cell;
  m_pass.coverageOnly = coverageOnly;
  m_pass.cellSymbolResolution = m_pass.symbolResolution;
  m_pass.cellTextResolution = m_pass.cellNumberResolution = m_pass.textResolution;
  m_pass.symbolsShown = m_pass.smallTextsShown = true;
  m_pass.cellChartInch = 0.0;
  m_pass.secondLibrary = false;
  if (cell) {
    m_pass.secondLibrary = IsAmlProduct(cell->identifier.Product());
    if (m_pass.settings && m_pass.settings->ImprovementsLevel != 0) {
      const uint32_t s = cell->compilationScale;
      double e = 0.9;
      if (s != 0 && s != 1)
        e = m_pass.scale ? std::clamp(double(s) / double(m_pass.scale), 0.1, 1.0) : 1.0;
      m_pass.cellSymbolResolution = int32_t(m_pass.cellSymbolResolution * e);
      m_pass.cellTextResolution = int32_t(m_pass.cellTextResolution * e);
      m_pass.cellNumberResolution = int32_t(m_pass.cellNumberResolution * e);
      m_pass.symbolsShown = m_pass.smallTextsShown = e > 0.25;
      m_pass.cellChartInch = double(s) * 0.0254;
    }
  }
  MakeHidingRegion(cell, coverageOnly);
  m_coverage.cellOpen = cell != nullptr;
  if (!coverageOnly)
    NoteDisplayedCell(cell);
}

// Files the pixels gathered for the cell under its compilation scale. The cell pointer is taken
// out at once, so a second call adds nothing. The result goes to the band's own map, which keeps
// the cells of a band from hiding one another.
void CDrawingList::NoteCellCoverage() {
  const CCellDirectoryEntry* cell = m_coverage.coverageCell;
  m_coverage.coverageCell = nullptr;
  CPixelPolygons own = std::move(m_coverage.cellCoverage);
  m_coverage.cellCoverage.Clear();
  if (!cell || !m_pass.view)
    return;
  // A cell without coverage areas covers its extent.
  if (own.m_points.empty() && !ExtentPixels(*m_pass.view, cell->extent, own))
    return;
  AppendPolygons(m_coverage.bandCoverage[cell->compilationScale], own);
}

// Entries mix the objects of several cells but carry one hidden region, so the cell with the
// fewest better scales above it decides. If one cell of the part is hidden by nothing, depth 0
// wins and the whole part is drawn unhidden.
void CDrawingList::NotePartHiding() {
  if (!m_coverage.cellOpen)
    return;
  m_coverage.cellOpen = false;
  if (m_coverage.hidingDepth < m_coverage.partDepth) {
    m_coverage.partDepth = m_coverage.hidingDepth;
    m_coverage.partHiding = m_coverage.hidingDepth ? m_coverage.hiding : nullptr;
  }
}

// From here on the band's coverage can hide the cells that follow. It is called after the last
// cell of the band has been noted.
void CDrawingList::EndBandCoverage() {
  for (const auto& [scale, polygons] : m_coverage.bandCoverage)
    AppendPolygons(m_coverage.betterCoverage[scale], polygons);
  m_coverage.bandCoverage.clear();
}

void CDrawingList::MakeHidingRegion(const CCellDirectoryEntry* cell, bool coverageOnly) {
  m_coverage.hiding.reset();
  m_coverage.hidingBounds = {};
  m_coverage.hidingDepth = 0;
  // Chart cells hide one another (an overlay's cells hide nothing and are
  // hidden by nothing); a cell drawn for its coverage alone shows none of
  // its features, and so hides nothing; a cell of unknown scale neither
  // hides nor is hidden.
  const bool scaled = cell && cell->identifier.Product() == PD_ENC && cell->compilationScale != 0 && m_pass.view;
  m_coverage.coverageCell =
      scaled && !coverageOnly && ProductGivesCoverage(cell->identifier.productAndUsage) ? cell : nullptr;
  if (!scaled || m_coverage.betterCoverage.empty())
    return;
  CPixelPolygons under;
  size_t depth = 0;
  for (const auto& [scale, polygons] : m_coverage.betterCoverage) {
    // The map must run from small to large scale numbers for this break to hold. With coverage at
    // 10000, 25000 and 50000, a 1:45000 cell lies under the first two, so depth is 2; equal scales
    // do not hide one another.
    if (scale >= cell->compilationScale)
      break;
    AppendPolygons(under, polygons);
    ++depth;
  }
  if (under.m_points.empty())
    return;
  m_coverage.hidingDepth = depth;
  // Even-odd filling would open a hole wherever the polygons of two cells overlap.
  plat::gdi::GraphicsPath path(plat::gdi::FillMode::Winding);
  under.AddToPath(path);
  m_coverage.hiding = std::make_shared<plat::gdi::Region>(path);
  const plat::gdi::Rect r = under.BoundingRect();
  m_coverage.hidingBounds = plat::gdi::RectF{float(r.X), float(r.Y), float(r.Width), float(r.Height)};
}

bool CDrawingList::IsHiddenAt(const plat::gdi::PointF& pixel) const {
  const plat::gdi::RectF& b = m_coverage.hidingBounds;
  // The bounds spare the costlier region test for points outside. Written as a negated condition,
  // the test also turns away NaN coordinates.
  if (!m_coverage.hiding || !(pixel.X >= b.X && pixel.Y >= b.Y && pixel.X < b.GetRight() && pixel.Y < b.GetBottom()))
    return false;
  return m_coverage.hiding->IsVisible(pixel);
}

bool CDrawingList::IsHiddenBox(const plat::gdi::RectL& box) const {
  const plat::gdi::RectF& b = m_coverage.hidingBounds;
  if (!m_coverage.hiding || box.IsEmpty() || float(box.right) <= b.X || float(box.bottom) <= b.Y ||
      float(box.left) >= b.GetRight() || float(box.top) >= b.GetBottom())
    return false;
  // Width and height are taken in 64 bits, as the difference of two 32-bit edges may not fit in
  // 32.
  return m_coverage.hiding->IsVisible(plat::gdi::RectF{float(box.left), float(box.top),
                                                       float(int64_t(box.right) - box.left),
                                                       float(int64_t(box.bottom) - box.top)});
}

const std::shared_ptr<const CPresentationLibrary>& CDrawingList::PresentationLibrary() const {
  // A cell that asks for the second library gets the base one when no second is loaded.
  return m_pass.secondLibrary && m_libraries.second ? m_libraries.second : m_libraries.base;
}

void CDrawingList::SetSelectedFeatures(const std::set<SFeatureIdentifier>& features) {
  m_selected = features;
}

// Replaces an earlier callback of the same key; a null pointer counts as none. The list does not
// own the callback, which must live until the layers are drawn. Set it before FinishBand, which
// keeps an entry without objects when a callback wants it.
void CDrawingList::SetLayerCallback(uint16_t productAndUsage, uint8_t priority, CDrawCallback* callback) {
  const SCallbackKey key{ProductAndUsageKey(SProductAndUsage::FromValue(productAndUsage)), productAndUsage, priority};
  m_callbacks[key] = callback;
}

CDrawingList::CDrawCallback* CDrawingList::FindLayerCallback(uint16_t productAndUsage, uint8_t priority) const {
  const SCallbackKey key{ProductAndUsageKey(SProductAndUsage::FromValue(productAndUsage)), productAndUsage, priority};
  const auto it = m_callbacks.find(key);
  return it == m_callbacks.end() ? nullptr : it->second;
}

void CDrawingList::NoteDisplayedCell(const CCellDirectoryEntry* cell) {
  if (!cell) {
    m_coverage.overlayUsage = 0;
    return;
  }
  if (cell->identifier.Product() != PD_ENC)
    return;
  const uint8_t usage = cell->identifier.Usage();
  // The names belong to one usage: after cells of usage 5, the first cell of usage 4 empties the
  // list.
  if (m_coverage.overlayUsage == 0 || m_coverage.overlayUsage != usage) {
    m_coverage.displayedCellNames.clear();
    m_coverage.overlayUsage = usage;
  }
  m_coverage.displayedCellNames.push_back(cell->identifier.name);
}

// Gives the largest scale number noted when the view is at a larger scale than that: 50000 for a
// view of 1:20000, but 0 for a view of 1:60000.
uint32_t CDrawingList::OverscaleReferenceScale() const {
  return m_pass.scale < m_coverage.largestScale ? m_coverage.largestScale : 0;
}

// Answers in two stages. While cells are being added, the feature is put aside and not shown;
// FinishBand then offers the held features again, when the names and the usage of the band are
// known. One that is shown leaves the held list, the others wait for a later band.
bool CDrawingList::ShowOverlayFeature(CFeature* feature) {
  if (!m_coverage.addingHeld) {
    m_coverage.heldOverlayFeatures.push_back(feature);
    return false;
  }
  std::wstring text;
  feature->FindAttribute(kAttributeEncaff, text);
  bool answer = false;
  bool decided = false;
  // An empty list of cells and a list naming a displayed cell are both settled by the first
  // viewing group; the usage group is asked for the rest.
  if (text.empty())
    decided = true;
  for (const std::wstring& name : m_coverage.displayedCellNames)
    if (!decided && !name.empty() && text.find(name) != std::wstring::npos)
      decided = true;
  if (decided) {
    answer = ViewingGroupShown(m_pass.settings, kGroupOverlayListed);
  } else {
    int run = 0;
    for (const wchar_t c : text) {
      const bool letter = c >= L'A' && c <= L'Z';
      const bool digit = c >= L'0' && c <= L'9';
      if (!letter && !digit) {
        run = 0;
        continue;
      }
      // Looks for the usage figure in third place of a run of capitals and digits, where a cell
      // name has it: in "XX512345" that is 5. Any other character, a small letter too, starts a
      // new run.
      if (++run == 3 && digit && uint8_t(c - L'0') == m_coverage.overlayUsage) {
        answer = ViewingGroupShown(m_pass.settings, kGroupOverlayUsage);
        break;
      }
    }
  }
  if (answer)
    std::erase(m_coverage.heldOverlayFeatures, feature);
  return answer;
}

// Current coverage feeds the hiding, the open piece and the drawn region. Other coverage goes into
// records keyed by band number and scale, from which the overscale areas and the test for a
// covered view are made.
void CDrawingList::AddCoveragePixels(const CPixelPolygons& polygons, uint32_t compilationScale, bool current) {
  if (m_pass.cell && !ProductGivesCoverage(m_pass.cell->identifier.productAndUsage))
    return;
  if (current) {
    AppendPolygons(m_coverage.cellCoverage, polygons);
    m_coverage.currentScale = int32_t(compilationScale);
    m_coverage.currentPiece.m_points.insert(m_coverage.currentPiece.m_points.end(), polygons.m_points.begin(),
                                            polygons.m_points.end());
    m_coverage.currentPiece.m_counts.insert(m_coverage.currentPiece.m_counts.end(), polygons.m_counts.begin(),
                                            polygons.m_counts.end());
    m_coverage.drawnCoverage.AddPolygons(polygons);
    return;
  }
  m_coverage.records[CCoverageState::RecordKey(m_coverage.bandNumber, compilationScale)].AddPolygons(polygons);
  m_coverage.otherCoverage.m_points.insert(m_coverage.otherCoverage.m_points.end(), polygons.m_points.begin(),
                                           polygons.m_points.end());
  m_coverage.otherCoverage.m_counts.insert(m_coverage.otherCoverage.m_counts.end(), polygons.m_counts.begin(),
                                           polygons.m_counts.end());
}

namespace {

bool SamePlainPen(const CDrawingList::CLineObject& a, const CDrawingList::CLineObject& b) {
  return !a.complex && !b.complex && a.colour1 == b.colour1 && a.colour2 == b.colour2 && a.penWidth1 == b.penWidth1 &&
         a.penWidth2 == b.penWidth2 && a.dash == b.dash && a.gap == b.gap;
}

} // namespace

void CDrawingList::MergeSharedDashedEdges() {
  // Two areas run along their shared edge in opposite directions: each
  // drawing its own dashes, the dashes of one would fill the gaps of the
  // other and the edge would read as a solid line. Drawn once, in the
  // edge's own direction, the edge keeps its dash phase whichever area
  // came first.
  for (auto& [edge, lines] : m_edgeToLine) {
    if (lines.size() < 2)
      continue;
    // Each dashed line is compared with those before it, so of three with the same pen the first
    // stays and two are dropped. Lines whose pens differ are both drawn.
    for (size_t i = 1; i < lines.size(); ++i) {
      CLineObject* later = lines[i];
      if (later->complex || later->colour1 == kNoColour || later->gap == 0)
        continue;
      for (size_t j = 0; j < i; ++j) {
        CLineObject* kept = lines[j];
        if (kept->colour1 == kNoColour || !SamePlainPen(*kept, *later))
          continue;
        // Having no colour marks the line as dropped; SettleEdgeLines takes it out of drawing and
        // puts it in the free list.
        later->colour1 = kNoColour;
        kept->wantedDirection = 1;
        break;
      }
    }
  }
}

void CDrawingList::SettleEdgeLines() {
  MergeSharedDashedEdges();
  while (!m_edgeLineList.empty()) {
    CLineObject* o = m_edgeLineList.PopFront();
    if (!o->complex && o->colour1 == kNoColour) {
      m_freeEdgeLines.PushFront(o);
      continue;
    }
    // Priorities beyond the table share the last bucket.
    m_buckets[std::min<size_t>(o->priority, kPriorityCount - 1)].edgeLines.Append(o);
    if (!m_pass.collectMode)
      continue;
    const auto info = m_objectInfo.find(o);
    if (info == m_objectInfo.end())
      continue;
    const auto keyed = m_keyed.find(info->second.feature);
    if (keyed == m_keyed.end())
      continue;
    SKeyedFeature& k = keyed->second;
    // In collect mode, a feature so far known by its marks alone now counts as drawn, with the
    // priority of its edge line.
    if (k.state == kMarksOnly || (k.state == kDrawn && k.linePriority != o->priority)) {
      k.linePriority = o->priority;
      k.state = kDrawn;
    }
  }
}

// Adds up the records in key order and stops as soon as they cover the view, so largest takes in
// the records up to that point and not those after it.
bool CDrawingList::CoverageTest(const plat::gdi::RectL& view, uint32_t& largest) const {
  CPixelRegionSet work;
  for (const auto& [key, set] : m_coverage.records) {
    work.AddSet(set);
    largest = std::max(largest, key.second);
    if (work.CoversRect(view.left, view.top, view.right, view.bottom))
      return true;
  }
  return false;
}

void CDrawingList::MakeOverscaleRegions(uint32_t noted) {
  m_coverage.newRecords = false;
  m_coverage.largestScale = std::max(m_coverage.largestScale, noted);
  const CCellDirectoryEntry* cell = m_pass.cell;
  const uint8_t product = cell ? cell->identifier.Product() : 0;
  const bool scaled = !cell || product == 1 || product == 10 || product == 20 || product == 200;
  if (!scaled || !ViewingGroupShown(m_pass.settings, kGroupOverscale))
    return;
  // Splits the records at twice the view's scale number, in 64 bits against overflow. At a view of
  // 1:10000, a record of 15000 is detailed enough and goes to the first set, while one of 20000 is
  // left for the second.
  const uint64_t twice = uint64_t(m_pass.scale) * 2;
  int32_t last = -1;
  for (const auto& [key, set] : m_coverage.records)
    if (key.second < twice) {
      m_coverage.firstOverscale.AddSet(set);
      last = std::max(last, key.first);
    }
  // With the indicator set, a coarse record is taken out of the first set if its band number lies
  // before that of the last detailed one.
  const bool limit = m_pass.settings->OverscaleIndicator;
  for (const auto& [key, set] : m_coverage.records)
    if (key.second >= twice && (!limit || key.first < last))
      m_coverage.secondOverscale.AddSet(set);
  m_coverage.wholeViewOverscaled = m_coverage.firstOverscale.IsEmpty() && m_coverage.records.size() > 1;
}

bool CDrawingList::FinishBand(uint16_t productAndUsage, uint8_t bandFlag, const plat::gdi::RectL& view, bool final) {
  if (ProductOfValue(productAndUsage) == PD_ENC) {
    // A copy is walked, because ShowOverlayFeature erases shown features from the held list during
    // the loop.
    const std::vector<CFeature*> held = m_coverage.heldOverlayFeatures;
    m_coverage.addingHeld = true;
    m_coverage.overlayUsage = uint8_t(productAndUsage & 0xFF);
    for (CFeature* feature : held)
      AddHeldFeature(*feature);
    m_coverage.addingHeld = false;
  }
  m_coverage.ClosePiece();
  // The band's cells hide what lies under them in the bands after it; a
  // band ended early (overlapping cells kept apart) goes on with its cell.
  if (final) {
    NoteCellCoverage();
    NotePartHiding();
  }
  EndBandCoverage();
  std::shared_ptr<const plat::gdi::Region> hidden;
  if (m_coverage.partDepth != SIZE_MAX)
    hidden = m_coverage.partHiding;
  m_coverage.partDepth = SIZE_MAX;
  m_coverage.partHiding.reset();
  // Has to run before the buckets are emptied into the layer entries below, and while m_edgeToLine
  // still holds the lines.
  SettleEdgeLines();

  bool kept = false;
  // Entries are laid down from the highest priority to the lowest; DrawLayers walks them
  // backwards, so low priorities and later bands are painted first.
  for (int n = int(kPriorityCount) - 1; n >= 0; --n) {
    // With the table full, further buckets are appended to the last entry rather than lost.
    if (m_layerCount >= int32_t(kLayerEntryCount))
      m_layerCount = int32_t(kLayerEntryCount) - 1;
    SLayerEntry& entry = m_layers[size_t(m_layerCount)];
    AppendListSet(entry.lists, m_buckets[size_t(n)]);
    entry.productAndUsage = productAndUsage;
    entry.priority = uint8_t(n);
    entry.bandFlag = bandFlag;
    entry.hidden = hidden;
    // An empty entry without a callback is not counted, and its place is filled by the next
    // priority.
    if (!IsListSetEmpty(entry.lists) || FindLayerCallback(productAndUsage, uint8_t(n))) {
      ++m_layerCount;
      kept = true;
    }
  }
  m_edgeToLine.clear();
  m_edgeToLine.rehash(8);
  m_pixelAreaMap = {};

  bool covered = false;
  uint32_t largest = 0;
  if (final && kept && ProductGivesCoverage(productAndUsage))
    covered = CoverageTest(view, largest);
  if (m_coverage.newRecords && !m_coverage.records.empty())
    MakeOverscaleRegions(largest);

  // True tells the caller that the records fill the view. The features still held are given up
  // then.
  if (covered) {
    m_coverage.heldOverlayFeatures.clear();
    ResetDrawnCoverage();
    m_coverage.bandNumber = 0;
    return true;
  }
  if (final) {
    ResetDrawnCoverage();
    m_coverage.bandNumber = 0;
  } else {
    // A band that goes on gets a new number, which keeps the records of its parts under separate
    // keys.
    ++m_coverage.bandNumber;
  }
  return false;
}

void CDrawingList::DrawLayerEntry(CLayerSurface& surface, SLayerEntry& entry) {
  for (CLineObject* o = entry.lists.edgeLines.head; o; o = o->next)
    if (o->wantedDirection != o->currentDirection) {
      std::reverse(o->points.begin(), o->points.end());
      std::reverse(o->stylePoints.begin(), o->stylePoints.end());
      std::reverse(o->runs.begin(), o->runs.end());
      o->currentDirection = o->wantedDirection;
    }
  RenderListSet(surface, entry.lists);
}

void CDrawingList::BeginHiddenRun(CLayerSurface& surface, const std::shared_ptr<const plat::gdi::Region>& region,
                                  SHiddenRun& run) {
  run.region = region;
  if (!region)
    return;
  plat::gdi::Graphics& g = surface.Graphics();
  // A kept picture is preferred to a clip: the entries are drawn in full and EndHiddenRun puts the
  // old pixels back. Without one, the region is cut out of the clip and the saved state must be
  // restored.
  run.under = g.GetDeviceContext().Snapshot();
  if (run.under)
    return;
  run.clipState = g.Save();
  g.SetClip(*region, plat::gdi::CombineMode::Exclude);
}

void CDrawingList::EndHiddenRun(CLayerSurface& surface, SHiddenRun& run) {
  if (!run.region)
    return;
  plat::gdi::Graphics& g = surface.Graphics();
  if (!run.under) {
    g.Restore(run.clipState);
    run = SHiddenRun();
    return;
  }
  // The pixels kept go back 1:1 on the device within the region (which is
  // in world units): written straight into the surface, row by row of the
  // region's scans, where it takes them so, else drawn within the region.
  if (!WriteBackRows(g, *run.region, *run.under)) {
    const plat::gdi::GraphicsState state = g.Save();
    // The transform is reset below, so the region is first taken from world units to device
    // pixels.
    plat::gdi::Region device(*run.region);
    const plat::gdi::Matrix world = g.GetTransform();
    if (!world.IsIdentity())
      device.Transform(world);
    g.ResetTransform();
    g.SetPageUnit(plat::gdi::Unit::Pixel);
    g.SetClip(device, plat::gdi::CombineMode::Intersect);
    // Copying replaces what was drawn, where blending would let it show through.
    g.SetCompositingMode(plat::gdi::CompositingMode::SourceCopy);
    g.SetInterpolationMode(plat::gdi::InterpolationMode::NearestNeighbor);
    g.DrawImage(*run.under, 0, 0, run.under->Width(), run.under->Height());
    g.Restore(state);
  }
  run = SHiddenRun();
}

void CDrawingList::DrawLayers(CLayerSurface& surface) {
  int32_t boundary = -1;
  // Finds the end of the leading entries of priority 4 and above. With priorities 9, 6, 3, 1, 8, 2
  // the boundary is 1: entries 2, 8, 1, 3 are painted, then the overscale pattern, then 6 and 9.
  for (int32_t i = 0; i < m_layerCount && m_layers[size_t(i)].priority >= 4; ++i)
    boundary = i;
  // Everything a cell draws under the coverage of a better one is hidden:
  // each run of entries under one hidden region gives back what lay there.
  SHiddenRun run;
  for (int32_t j = m_layerCount - 1; j >= 0; --j) {
    if (j == boundary) {
      // The run is closed first; otherwise putting back its pixels later would wipe the pattern
      // inside the region.
      EndHiddenRun(surface, run);
      DrawOverscaleIndication(surface);
    }
    SLayerEntry& entry = m_layers[size_t(j)];
    if (entry.hidden != run.region) {
      EndHiddenRun(surface, run);
      BeginHiddenRun(surface, entry.hidden, run);
    }
    if (CDrawCallback* callback = FindLayerCallback(entry.productAndUsage, entry.priority)) {
      callback->m_layer = &entry;
      callback->m_list = this;
      callback->DrawLayer(surface);
      callback->m_layer = nullptr;
      callback->m_list = nullptr;
    } else {
      DrawLayerEntry(surface, entry);
    }
  }
  EndHiddenRun(surface, run);
  // No leading entry had priority 4 or more, so the loop did not draw the pattern and it goes on
  // top.
  if (boundary == -1 && m_layerCount > 0)
    DrawOverscaleIndication(surface);
  if (m_pass.settings && m_pass.settings->ShowOverlappingCellAreas) {
    const plat::gdi::SolidBrush brush(surface.Colour(kColourOverlap, 128));
    for (const auto& region : m_coverage.overlapRegions)
      if (region)
        surface.Graphics().FillRegion(brush, *region);
  }
  if (!m_coverage.moreDetailedData.IsEmpty()) {
    plat::gdi::Graphics& g = surface.Graphics();
    const plat::gdi::SmoothingMode smoothing = g.GetSmoothingMode();
    g.SetSmoothingMode(plat::gdi::SmoothingMode::None);
    g.FillRegion(plat::gdi::SolidBrush(surface.Colour(kColourMoreDetailed, 64)), m_coverage.moreDetailedData.ToRegion());
    g.SetSmoothingMode(smoothing);
  }
}

void CDrawingList::DrawOverscaleIndication(CLayerSurface& surface) {
  if (m_coverage.firstOverscale.IsEmpty() && !m_coverage.wholeViewOverscaled)
    return;
  // Every record within twice the view's scale lies in A and nothing is
  // taken out of A: the coverage less A is empty, with nothing to draw
  // (and nothing to rasterise).
  const uint64_t twice = uint64_t(m_pass.scale) * 2;
  if (!m_coverage.wholeViewOverscaled && m_coverage.secondOverscale.IsEmpty() &&
      std::all_of(m_coverage.records.begin(), m_coverage.records.end(),
                  [twice](const auto& record) { return record.first.second < twice; }))
    return;
  plat::gdi::Graphics& g = surface.Graphics();
  const plat::gdi::GraphicsState state = g.Save();
  plat::gdi::Region a = m_coverage.firstOverscale.ToRegion();
  a.Exclude(m_coverage.secondOverscale.ToRegion());
  plat::gdi::Region c;
  // A new region is unbounded, so it must be emptied before the records are added.
  c.MakeEmpty();
  plat::gdi::RectF box;
  constexpr float kThin = 1.0f / 8388608.0f; // 2^-23 pixel
  for (const auto& [key, set] : m_coverage.records) {
    set.AddToRegion(c);
    // A box without extent is replaced, not united, so that its position at the origin does not
    // stretch the result.
    if (box.Width < kThin || box.Height < kThin)
      box = set.GetBounds();
    else
      box = UnionRectF(box, set.GetBounds()).first;
  }
  // The clip less A, within C, in one step.
  c.Exclude(a);
  g.SetClip(c, plat::gdi::CombineMode::Intersect);
  const float x0 = std::round(box.X), y0 = std::round(box.Y);
  const float x1 = std::round(box.GetRight()), y1 = std::round(box.GetBottom());
  // The box spans the records' bounds; the clip set above confines the pattern to coverage that is
  // not detailed enough.
  FillOverscalePattern(surface, plat::gdi::RectF{x0, y0, x1 - x0, y1 - y0});
  g.Restore(state);
}

} // namespace s57
