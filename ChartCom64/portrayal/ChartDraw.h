// The S-57 part of one chart drawing surface. It keeps what a draw depends
// on (the colour scheme, a copy of the display settings, the open SENC,
// the presentation libraries, the highlighted features, the option to show
// previous cells), hands it to its worker only when something changed,
// draws a view onto a device context, and tells which features are drawn
// in a pixel rectangle by portraying the view again into a second drawing
// list of its own.
//
// The class is abstract: the owner supplies the area interest that keeps
// the drawn cells pinned and makes the SENC's cell iterator for a query.
#pragma once

#include "portrayal/CellSelection.h"
#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/ChartDrawWorker.h"
#include "portrayal/DrawingList.h"
#include "portrayal/DrawnFeatureTree.h"

#include <plat/gdi/Types.h>

#include <bitset>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace geo {
class CGeoPix;
}
namespace plat::gdi {
class DeviceContext;
class Graphics;
} // namespace plat::gdi

namespace s57 {

class CCellQuery;
class CSenc;
class CSencAreaInterest;
class CSpatialIterator_Usages;

// A highlighted feature; the depth is set (not NaN) for one sounding of a
// sounding feature.
struct SHighlightedFeature {
  SFeatureIdentifier feature;
  double depth = std::numeric_limits<double>::quiet_NaN();
};

// By feature, then by depth with the unset depth first.
struct SHighlightedFeatureOrder {
  bool operator()(const SHighlightedFeature& a, const SHighlightedFeature& b) const {
    if (a.feature < b.feature)
      return true;
    if (b.feature < a.feature)
      return false;
    const bool aUnset = std::isnan(a.depth), bUnset = std::isnan(b.depth);
    if (aUnset || bUnset)
      return aUnset && !bUnset;
    return a.depth < b.depth;
  }
};
using HighlightedFeatureSet = std::set<SHighlightedFeature, SHighlightedFeatureOrder>;

// Equal when of one size and, pairwise in order, of equal features whose
// depths are both unset or less than 0.01 apart.
bool SameHighlights(const HighlightedFeatureSet& a, const HighlightedFeatureSet& b);

class CChartDraw {
public:
  // Takes both lists: the first is filled only by drawn-feature queries,
  // the second is the worker's. Reads the two zoom factors of the machine
  // settings.
  CChartDraw(std::unique_ptr<CDrawingList> queryList, std::unique_ptr<CDrawingList> workerList);
  // The same, each list a new one.
  CChartDraw();
  virtual ~CChartDraw();
  CChartDraw(const CChartDraw&) = delete;
  CChartDraw& operator=(const CChartDraw&) = delete;

  // Each setter answers whether the value changed; a change makes the next
  // PrepareDraw hand the state to the worker again.
  bool SetColourScheme(const SColourScheme& scheme);
  bool SetPalette(const SColourScheme& scheme) { return SetColourScheme(scheme); }
  bool SetDisplaySettings(const CChartDisplaySettings& settings);
  bool SetSenc(std::shared_ptr<CSenc> senc);
  // Given to both drawing lists and the worker, whose palette comes from
  // the base library. Without a library nothing is drawn or found.
  bool SetPresentationLibraries(const SPresentationLibraryPair& libraries);
  bool SetPresentationLibrary(const std::shared_ptr<const CPresentationLibrary>& library) {
    return SetPresentationLibraries({library, nullptr});
  }
  bool SetShowPreviousCells(bool show);
  bool SetHighlightedFeatures(const HighlightedFeatureSet& features);
  bool SetHighlights(const HighlightedFeatureSet& features) { return SetHighlightedFeatures(features); }
  // The worker is given the state again at the next PrepareDraw.
  void Invalidate() { m_changed = true; }

  // Before a draw: hands a changed state to the worker (the text groups of
  // the copy it gets as the resolution allows), then the offset the
  // client's view moved by since its last draw and the resolution, which
  // move the area patterns' phases.
  void PrepareDraw(const plat::gdi::PointF& origin, int32_t resolution);
  void Prepare(const plat::gdi::PointF& origin, int32_t resolution) { PrepareDraw(origin, resolution); }

  // Draws the view (the GeoPix over the pixel rectangle) onto the device
  // context within the clip. Nothing beyond the settings' largest scale to
  // draw or without a cell iterator.
  void Draw(plat::gdi::DeviceContext& dc, const plat::gdi::RectL& clip, const plat::gdi::RectL& pixels,
            const geo::CGeoPix& geoPix, bool primary);
  // The same onto a graphics object of the caller's.
  void Draw(plat::gdi::Graphics& graphics, const plat::gdi::RectL& clip, const plat::gdi::RectL& pixels,
            const geo::CGeoPix& geoPix, bool primary);

  // After a draw that drew: keeps the worker's largest compilation scale
  // and coverage-seen flag.
  void AfterDraw(bool drawn);
  void RecordDrawOutcome(bool drawn) { AfterDraw(drawn); }
  // Largest compilation scale over the view's scale when their quotient is
  // above 1.05.
  std::optional<double> OverscaleFactor(uint32_t viewScale) const;
  uint32_t LargestCompilationScale() const { return m_largestScale; }
  bool CoverageSeen() const { return m_coverageSeen; }
  bool OverlapDrawn() const { return CoverageSeen(); }

  CDrawingList& WorkerDrawingList() { return m_worker->GetDrawingList(); }
  CDrawingList& DrawingList() { return WorkerDrawingList(); }
  CChartDrawWorker& Worker() { return *m_worker; }
  CDrawingList& QueryList() { return *m_queryList; }

  // The features drawn in the pixel rectangle of the view, hidden ones with
  // the reason, as a tree (emptied first). Empty without a SENC or library
  // and for an empty rectangle.
  void QueryDrawnFeatures(std::vector<SDrawnFeature>& result, const plat::gdi::RectL& rect,
                          const geo::CGeoPix& geoPix, bool markAll, CSencAreaInterest* interest, bool primary);
  // The same as records.
  std::vector<SDrawnFeatureRecord> HitTest(const plat::gdi::RectL& rect, const geo::CGeoPix& geoPix, bool markAll,
                                           CSencAreaInterest* interest, bool primary);

  // The background colour of the scheme (COLORREF), from the worker's
  // palette; 0 without one.
  uint32_t BackgroundColour() const;

  const SColourScheme& ColourScheme() const { return m_scheme; }
  const CChartDisplaySettings& Settings() const { return m_settings; }
  const std::shared_ptr<CSenc>& Senc() const { return m_senc; }
  const HighlightedFeatureSet& HighlightedFeatures() const { return m_highlighted; }
  bool ShowPreviousCells() const { return m_showPreviousCells; }
  bool IsChanged() const { return m_changed; }
  const SChartSettings& ZoomFactors() const { return m_chartSettings; }

protected:
  // Called with each prepared cell query; nothing here.
  virtual void OnQuery(CCellQuery&) {}
  // The SENC's cell iterator for the query, or null.
  virtual std::unique_ptr<CSpatialIterator_Usages> CreateCellIterator(const CCellQuery& query) = 0;
  virtual CSencAreaInterest& AreaInterest() = 0;

private:
  template <class Target>
  void DrawOn(Target& target, const plat::gdi::RectL& clip, const plat::gdi::RectL& pixels,
              const geo::CGeoPix& geoPix, bool primary);
  // The settings with the text groups the resolution allows: at 96 dpi and
  // more the groups last given (0 off, 1 on), below it only 0 and 1.
  CChartDisplaySettings DrawSettings(int32_t resolution) const;
  void MakeQuery(CCellQuery& query, CSencAreaInterest* interest, const geo::CGeoPix& geoPix,
                 const plat::gdi::RectL& pixels, bool primary, const CChartDisplaySettings& settings) const;

  std::unique_ptr<CDrawingList> m_queryList;
  SColourScheme m_scheme;
  CChartDisplaySettings m_settings;
  // The settings of the last drawn-feature query, which its list points to.
  CChartDisplaySettings m_querySettings;
  std::bitset<128> m_savedTextGroups;
  SChartSettings m_chartSettings;
  std::shared_ptr<CSenc> m_senc;
  SPresentationLibraryPair m_libraries;
  HighlightedFeatureSet m_highlighted;
  bool m_showPreviousCells = false;
  bool m_changed = true;
  // The resolution the worker's state was prepared for (0: none yet).
  int32_t m_preparedResolution = 0;
  uint32_t m_largestScale = 0;
  bool m_coverageSeen = false;
  std::unique_ptr<CChartDrawWorker> m_worker;
};

} // namespace s57
