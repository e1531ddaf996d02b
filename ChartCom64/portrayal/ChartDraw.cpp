/*
 * Holds the state of one chart surface and runs two separate passes over the SENC's cells: the
 * draw, which the worker carries out, and the drawn-feature query, which fills a list of its own
 * and so leaves the worker's list and draw results alone. The setters only store a value and mark
 * the state as changed. PrepareDraw hands that state to the worker, so it has to run before Draw,
 * and AfterDraw then fetches the outcome that OverscaleFactor works from. Both passes build a cell
 * query, pass it to OnQuery, and read the iterator made from it band by band, cell by cell.
 */
#include "portrayal/ChartDraw.h"

#include "senc/CellQuery.h"
#include "senc/Senc.h"
#include "senc/SencIterator.h"

#include <geo/GeoPix.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <s57/model/Feature.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencState.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace s57 {

namespace {

// Colour schemes whose factors are closer than this are the same.
constexpr double kChartDrawSchemeTolerance = 1e-6;
// Highlighted sounding depths closer than this are the same.
constexpr double kChartDrawDepthTolerance = 0.01;
// Below this resolution only text groups 0 and 1 are drawn.
constexpr int32_t kChartDrawTextResolution = 96;
// An overscale indication needs the data this much more detailed.
constexpr double kChartDrawOverscaleRatio = 1.05;
constexpr uint8_t kChartDrawEncProduct = 1;
// How far beyond a queried rectangle features are read, in pixels: more
// than half the largest symbol or text reaches from its position.
constexpr int32_t kChartDrawHitMargin = 64;

// Rectangles that do not meet give left above right or top above bottom: sides 0 to 10 and 20 to
// 30 give left 20 and right 10. Nothing is normalised here, so callers test the result with
// IsEmpty.
plat::gdi::RectL ChartDrawIntersect(const plat::gdi::RectL& a, const plat::gdi::RectL& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// A side of the caller's rectangle moved outwards by the margin, held to
// the range of int: the rectangle may be any.
int32_t ChartDrawWidened(int32_t side, int32_t by) {
  // The sum is formed in 64 bits, because adding 64 to a side near the largest int would overflow
  // before the clamp could act.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t(side) + by, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

} // namespace

bool SameHighlights(const HighlightedFeatureSet& a, const HighlightedFeatureSet& b) {
  if (a.size() != b.size())
    return false;
  // Both sets use the same ordering, so equal sets line up element by element. The sizes are equal
  // by now, which is why only one iterator is tested against its end.
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (!(i->feature == j->feature))
      return false;
    // A NaN depth compares false with everything, itself included, so two unset depths have to be
    // matched here and not by the difference below.
    const bool iUnset = std::isnan(i->depth), jUnset = std::isnan(j->depth);
    if (iUnset != jUnset)
      return false;
    // Depths 10.000 and 10.005 count as the same, 10.00 and 10.02 do not.
    if (!iUnset && !(std::fabs(i->depth - j->depth) < kChartDrawDepthTolerance))
      return false;
  }
  return true;
}

// m_settings is declared before m_savedTextGroups and so is already constructed when its text
// groups are copied. The saved groups therefore match the default settings from the start.
CChartDraw::CChartDraw(std::unique_ptr<CDrawingList> queryList, std::unique_ptr<CDrawingList> workerList)
    : m_queryList(std::move(queryList)), m_savedTextGroups(m_settings.TextGroups),
      m_chartSettings(ReadChartSettings()),
      m_worker(std::make_unique<CChartDrawWorker>(std::move(workerList))) {}

CChartDraw::CChartDraw() : CChartDraw(std::make_unique<CDrawingList>(), std::make_unique<CDrawingList>()) {}

CChartDraw::~CChartDraw() {
  // The query list points to m_querySettings, which is declared after it and would be destroyed
  // before it. Resetting both owners here ends the lists while all other members still exist.
  m_worker.reset();
  m_queryList.reset();
}

bool CChartDraw::SetColourScheme(const SColourScheme& scheme) {
  // The comparison is with the scheme last accepted, not the one last offered, so small steps add
  // up: with steps of 4e-7 the third, 1.2e-6 away, is taken.
  if (scheme.SameAs(m_scheme, kChartDrawSchemeTolerance))
    return false;
  m_scheme = scheme;
  m_changed = true;
  return true;
}

bool CChartDraw::SetDisplaySettings(const CChartDisplaySettings& settings) {
  if (settings == m_settings)
    return false;
  m_settings = settings;
  // DrawSettings restores the text groups from this copy, so it has to follow each accepted change
  // of the settings.
  m_savedTextGroups = settings.TextGroups;
  m_changed = true;
  return true;
}

bool CChartDraw::SetSenc(std::shared_ptr<CSenc> senc) {
  // Only the pointers are compared. For the same SENC object changed in place, Invalidate is what
  // makes the next PrepareDraw hand over the state.
  if (senc == m_senc)
    return false;
  m_senc = std::move(senc);
  m_changed = true;
  return true;
}

bool CChartDraw::SetPresentationLibraries(const SPresentationLibraryPair& libraries) {
  if (libraries.base == m_libraries.base && libraries.second == m_libraries.second)
    return false;
  m_libraries = libraries;
  // The libraries go to both lists at once and do not wait for PrepareDraw. A new base library
  // drops the worker's palette, so BackgroundColour gives 0 until the palette is built again.
  if (m_queryList)
    m_queryList->SetPresentationLibraries(libraries);
  m_worker->SetPresentationLibraries(libraries);
  m_changed = true;
  return true;
}

bool CChartDraw::SetShowPreviousCells(bool show) {
  if (show == m_showPreviousCells)
    return false;
  m_showPreviousCells = show;
  m_changed = true;
  return true;
}

bool CChartDraw::SetHighlightedFeatures(const HighlightedFeatureSet& features) {
  if (SameHighlights(features, m_highlighted))
    return false;
  m_highlighted = features;
  m_changed = true;
  return true;
}

void CChartDraw::PrepareDraw(const plat::gdi::PointF& origin, int32_t resolution) {
  // The text groups depend on the resolution, so a new one gives the worker
  // its settings again.
  if (resolution != m_preparedResolution)
    m_changed = true;
  // Without a SENC nothing is handed over and the mark stays set, so the state goes to the worker
  // in the first PrepareDraw after a SENC is given.
  if (m_changed && m_senc) {
    m_worker->SetSenc(m_senc, resolution);
    m_worker->GetPalette(m_scheme);
    m_worker->SetDisplaySettings(DrawSettings(resolution));
    m_worker->SetShowPreviousCells(m_showPreviousCells);
    // The worker marks whole features, so the depths are dropped here, and several highlighted
    // soundings of one feature become a single identifier.
    std::set<SFeatureIdentifier> features;
    for (const SHighlightedFeature& h : m_highlighted)
      features.insert(h.feature);
    m_worker->SetHighlightedFeatures(features);
    m_worker->SetListRectangle({0, 0, 0, 0});
    m_preparedResolution = resolution;
    m_changed = false;
  }
  // Runs on every call, changed state or not, because the view can move between draws while all
  // the settings stay the same.
  if (m_worker->GetSenc())
    m_worker->ShiftPatterns(origin, resolution);
}

void CChartDraw::MakeQuery(CCellQuery& query, CSencAreaInterest* interest, const geo::CGeoPix& geoPix,
                           const plat::gdi::RectL& pixels, bool primary,
                           const CChartDisplaySettings& settings) const {
  SetUpQuery(query, interest, geoPix.ExtentFromRect(pixels, plat::gdi::RectL{}), geoPix.DisplayScale(), primary,
             m_showPreviousCells, settings, m_chartSettings);
}

// The shared body of both Draw overloads; the type of the target only selects the worker's
// overload.
template <class Target>
void CChartDraw::DrawOn(Target& target, const plat::gdi::RectL& clip, const plat::gdi::RectL& pixels,
                        const geo::CGeoPix& geoPix, bool primary) {
  CSencAreaInterest& interest = AreaInterest();
  if (m_senc)
    interest.Register(*m_senc);
  // This limit is read from the surface's own settings and so applies as soon as it is set, while
  // the portrayal below uses the worker's copy from the last PrepareDraw. The SENC is registered
  // with the interest even when the limit ends the draw here.
  if (geoPix.DisplayScale() > m_settings.LargestScaleToDraw)
    return;
  const CChartDisplaySettings& settings = m_worker->GetDisplaySettings();
  CCellQuery query;
  MakeQuery(query, &interest, geoPix, pixels, primary, settings);
  // The hook comes before the iterator and the classifier are made, so what an override changes in
  // the query reaches both.
  OnQuery(query);
  std::unique_ptr<CSpatialIterator_Usages> bands = CreateCellIterator(query);
  if (!bands)
    return;
  const CCellScaleClassifier classifier(query);
  m_worker->Draw(target, clip, pixels, geoPix, classifier, *bands);
  bands.reset();
}

void CChartDraw::Draw(plat::gdi::DeviceContext& dc, const plat::gdi::RectL& clip, const plat::gdi::RectL& pixels,
                      const geo::CGeoPix& geoPix, bool primary) {
  DrawOn(dc, clip, pixels, geoPix, primary);
}

void CChartDraw::Draw(plat::gdi::Graphics& graphics, const plat::gdi::RectL& clip, const plat::gdi::RectL& pixels,
                      const geo::CGeoPix& geoPix, bool primary) {
  DrawOn(graphics, clip, pixels, geoPix, primary);
}

void CChartDraw::AfterDraw(bool drawn) {
  // A draw that did not take place leaves the values of the last one that did.
  if (!drawn)
    return;
  m_largestScale = m_worker->GetOverscaleScale();
  m_coverageSeen = m_worker->GetOverlapFlag();
}

std::optional<double> CChartDraw::OverscaleFactor(uint32_t viewScale) const {
  if (m_largestScale == 0 || viewScale == 0)
    return std::nullopt;
  // Data at 50000 in a view at 40000 gives 1.25, which is returned. Data at 42000 gives 1.05,
  // which is not above the limit, so there is no factor.
  const double ratio = double(m_largestScale) / double(viewScale);
  if (ratio <= kChartDrawOverscaleRatio)
    return std::nullopt;
  return ratio;
}

uint32_t CChartDraw::BackgroundColour() const {
  // NODTA, the colour of no data, lies behind the chart.
  constexpr size_t kBackgroundEntry = 21;
  const uint32_t* table = m_worker->Palette().GetColourRefTable();
  return table ? table[kBackgroundEntry] : 0u;
}

CChartDisplaySettings CChartDraw::DrawSettings(int32_t resolution) const {
  // Works on a copy, so the groups switched off at 72 dpi are still in the stored settings and
  // come back when the resolution reaches 96.
  CChartDisplaySettings settings = m_settings;
  if (resolution >= kChartDrawTextResolution)
    settings.SetTextGroups(m_savedTextGroups);
  else
    settings.SetTextGroupRange(2, CChartDisplaySettings::kTextGroupCount, false);
  return settings;
}

void CChartDraw::QueryDrawnFeatures(std::vector<SDrawnFeature>& result, const plat::gdi::RectL& rect,
                                    const geo::CGeoPix& geoPix, bool markAll, CSencAreaInterest* interest,
                                    bool primary) {
  result.clear();
  if (!m_queryList || !m_senc || !m_libraries.base || rect.IsEmpty())
    return;
  const plat::gdi::RectL view = geoPix.ViewportRect();
  // A rectangle wholly outside the view finds nothing, even if the margin added below would reach
  // into the view.
  if (ChartDrawIntersect(rect, view).IsEmpty())
    return;
  // Features a little outside the rectangle draw symbols and texts into it:
  // the cells are read over the rectangle widened by the margin.
  const plat::gdi::RectL within = ChartDrawIntersect(
      {ChartDrawWidened(rect.left, -kChartDrawHitMargin), ChartDrawWidened(rect.top, -kChartDrawHitMargin),
       ChartDrawWidened(rect.right, kChartDrawHitMargin), ChartDrawWidened(rect.bottom, kChartDrawHitMargin)},
      view);
  // The settings as the last draw used them.
  m_querySettings = DrawSettings(m_preparedResolution ? m_preparedResolution : kChartDrawTextResolution);
  CCellQuery query;
  MakeQuery(query, interest, geoPix, within, primary, m_querySettings);
  OnQuery(query);
  std::unique_ptr<CSpatialIterator_Usages> bands = CreateCellIterator(query);
  if (!bands)
    return;
  CDrawingList& list = *m_queryList;
  // The list is given the address of m_querySettings, which is why these settings are a member and
  // not a local. They must not change while the pass runs.
  list.BeginPass(true, markAll, true, &geoPix, &m_querySettings);
  const CCellScaleClassifier classifier(query);
  const bool declutter = m_querySettings.DeclutterOverlappingCells;
  std::vector<CFeature*> collected;
  while (bands->Next()) {
    const uint16_t band = bands->Current();
    const uint8_t flag = uint8_t(bands->BandFlag() ? 1 : 0);
    list.BeginCell(nullptr, false);
    for (CSpatialIterator_Cells& cells = bands->Cells(); cells.Next();) {
      const CCellDirectoryEntry& cell = cells.Current();
      list.BeginCell(&cell, classifier.RateCell(&cell) == 1);
      // The features of the whole cell are gathered first, because the coverage test needs them
      // together before the first of them enters the list.
      collected.clear();
      for (CSpatialIterator_Features& features = cells.Features(); features.Next();)
        if (CFeature* feature = features.Current())
          collected.push_back(feature);
      // The high byte of the band is the product: 0x0105 gives 1 and is tested, 0x0205 is not.
      // When the test succeeds, what the band has gathered so far is finished before this cell's
      // features are added.
      if (declutter && uint8_t(band >> 8) == kChartDrawEncProduct && list.RegisterCoverageAreas(collected))
        list.FinishBand(band, flag, view, false);
      for (const CFeature* feature : collected)
        list.AddFeature(*feature);
    }
    // Here the queried rectangle is passed, not the whole view as above, and a true result ends
    // the reading of further bands.
    if (list.FinishBand(band, flag, rect, true))
      break;
  }
  list.ReleaseFreeLists();
  // One pixel more on each side lets a very small rectangle catch thin objects: 100 to 101 becomes
  // 99 to 102.
  SDrawnObjects hits =
      CollectDrawnObjects(list, plat::gdi::RectL{ChartDrawWidened(rect.left, -1), ChartDrawWidened(rect.top, -1),
                                                 ChartDrawWidened(rect.right, 1), ChartDrawWidened(rect.bottom, 1)});
  // The position is kept in hits itself, which BuildDrawnFeature receives along with the master
  // feature. Entries without a master add nothing to the result.
  for (hits.current = 0; hits.current < hits.features.size(); ++hits.current)
    if (const CFeature* master = hits.features[hits.current].master)
      BuildDrawnFeature(result, *master, hits, nullptr);
  // The cells stay pinned by the interest; the drawn objects go back.
  list.Clear();
  // The iterator is kept until the tree is built and the list cleared, as both work with features
  // it handed out.
  bands.reset();
}

std::vector<SDrawnFeatureRecord> CChartDraw::HitTest(const plat::gdi::RectL& rect, const geo::CGeoPix& geoPix,
                                                     bool markAll, CSencAreaInterest* interest, bool primary) {
  std::vector<SDrawnFeature> tree;
  QueryDrawnFeatures(tree, rect, geoPix, markAll, interest, primary);
  std::vector<SDrawnFeatureRecord> records;
  records.reserve(tree.size());
  // Each root of the tree gives one record, in the order of the tree.
  for (const SDrawnFeature& node : tree)
    records.push_back(SFeatureInfo::FromHit(node));
  return records;
}

} // namespace s57
