// The coverage state of a drawing list: the information overlay held until
// the ENC cells of its band are known, the closing of coverage pieces, the
// overscale regions and their indication, negligible overlaps and the
// overscale reference scale.
#include "portrayal/DrawingList.h"

#include "portrayal/ChartDisplaySettings.h"

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/GraphicsPath.h>
#include <s57/store/CellDirectory.h>
#include <s57/model/Feature.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace coverage_state_test {

using s57::CChartDisplaySettings;
using s57::CDrawingList;

// The overlay features in these tests carry the names of their affected cells as text under this
// attribute code.
constexpr uint16_t kEncaff = 22284;
// Matches the 100 by 100 pixel view made by View() and the bitmap of CBitmapSurface; the three
// sizes have to change together, because the drawing tests read pixels by view coordinates.
const plat::gdi::RectL kView{0, 0, 100, 100};
using GraphicsPathForTest = plat::gdi::GraphicsPath;

// Sets no extent, so a test that depends on where a cell lies has to fill it in, as CellOver does
// further down.
s57::CCellDirectoryEntry Cell(const wchar_t* name, uint16_t productAndUsage, uint32_t scale) {
  s57::CCellDirectoryEntry e;
  e.identifier = s57::SCellIdentifier(name, productAndUsage);
  e.compilationScale = scale;
  return e;
}

// Takes edges, not a size: Box(50, 0, 100, 100) is the right half of the view. The RectF values in
// this file are x, y, width and height, so numbers cannot be moved from one to the other
// unchanged.
CPixelPolygons Box(int32_t l, int32_t t, int32_t r, int32_t b) {
  CPixelPolygons p;
  p.AddRect(l, t, r, b);
  return p;
}

// The scale is set about the centre pixel (50, 50). With pixels of 0.28 mm, a display scale of
// 1:50,000 makes one pixel 14 m. The lists are handed a plain pointer to the result, so the caller
// keeps it alive while the list is in use.
std::unique_ptr<vc::CGeoPix_MercatorWGS84> View(uint32_t scale) {
  auto view = std::make_unique<vc::CGeoPix_MercatorWGS84>();
  view->SetSize(plat::gdi::Size{100, 100});
  view->SetPixelSizeMetres(pvc::CDistance::Metres(0.00028));
  view->SetDisplayScale(scale, plat::gdi::Point{50, 50});
  return view;
}

// Records which held overlay features the overlay shows when they are added
// again.
class COverlayList : public CDrawingList {
public:
  std::vector<s57::CFeature*> shown;

protected:
  // Asks the same question a second time, now that the cells of the band are known. A feature
  // refused again is not recorded here and stays in the held list for a later band.
  void AddHeldFeature(s57::CFeature& feature) override {
    if (ShowOverlayFeature(&feature))
      shown.push_back(&feature);
  }
};

// Each row runs one feature through a single band holding the cell GB4X0000 of usage 4. The row's
// listed flag sets group 50001, which governs features naming a displayed cell; its usage flag
// sets group 50002, which governs features matched by usage alone.
TEST(CoverageState, OverlayFeaturesNamingCellsOrTheirUsage) {
  struct Row { const wchar_t* encaff; bool listed, usage, shown; const char* why; };
  // GB4X9999 is not on display, but its third character 4 equals the usage of the band, so group
  // 50002 decides. GB3X9999 gives 3, which matches neither way and stays hidden with both groups
  // on.
  const Row rows[] = {
      {L"GB4X0000", true, false, true, "names a displayed cell"},
      {L"GB4X0000", false, true, false, "names a displayed cell, group 50001 off"},
      {L"GB4X9999", false, true, true, "third character is the usage"},
      {L"GB4X9999", true, false, false, "third character is the usage, group 50002 off"},
      {L"GB3X9999", true, true, false, "another usage"},
      {L"", true, false, true, "no affected cells"},
      {L"X-GB4X9999", false, true, true, "a run restarts after a dash"},
  };
  for (const Row& r : rows) {
    CChartDisplaySettings settings;
    settings.SetViewingGroup(50001, r.listed);
    settings.SetViewingGroup(50002, r.usage);
    COverlayList list;
    list.BeginPass(false, false, false, nullptr, &settings);
    const s57::CCellDirectoryEntry cell = Cell(L"GB4X0000", 0x104, 22000);
    // A null cell starts a new band and clears what was noted of the one before; the real cell
    // follows it.
    list.BeginCell(nullptr, false);
    list.BeginCell(&cell, false);
    s57::CFeature_NoGeo feature;
    // For the empty row the attribute is left off altogether, so the row covers a feature without
    // the attribute, not one with an empty value.
    if (*r.encaff)
      feature.AppendAttributes({{kEncaff, r.encaff}});
    // The first answer is no in every row, even those shown later, because the band may still gain
    // cells that the feature names. The call also puts the feature into the held list.
    EXPECT_FALSE(list.ShowOverlayFeature(&feature)) << "held first";
    EXPECT_EQ(list.Coverage().heldOverlayFeatures.size(), 1u);
    // Finishing the band is what sends the held features back through AddHeldFeature, so the
    // results below can be read only after it.
    list.FinishBand(0x104, 0, kView, true);
    EXPECT_EQ(list.shown.size(), r.shown ? 1u : 0u) << r.why;
    EXPECT_EQ(list.Coverage().heldOverlayFeatures.size(), r.shown ? 0u : 1u) << r.why;
    // The flag marks the time in which held features are being added again, and has to be down
    // once FinishBand returns.
    EXPECT_FALSE(list.Coverage().addingHeld);
  }
}

// With group 50001 off, a match by name cannot show the feature, so the result rests on usage
// alone. The feature asks for 4: the band of usage 3 leaves it held, and the band of usage 4 shows
// it.
TEST(CoverageState, AHeldFeatureIsTriedAgainAtTheNextEncBand) {
  CChartDisplaySettings settings;
  settings.SetViewingGroup(50001, false);
  settings.SetViewingGroup(50002, true);
  COverlayList list;
  list.BeginPass(false, false, false, nullptr, &settings);
  s57::CFeature_NoGeo feature;
  feature.AppendAttributes({{kEncaff, L"GB4X9999"}});

  const s57::CCellDirectoryEntry usage3 = Cell(L"GB3X0000", 0x103, 90000);
  list.BeginCell(nullptr, false);
  list.BeginCell(&usage3, false);
  list.ShowOverlayFeature(&feature);
  list.FinishBand(0x103, 0, kView, true);
  EXPECT_TRUE(list.shown.empty());
  // A band of another product does not retry it.
  list.BeginCell(nullptr, false);
  list.FinishBand(0x1401, 0, kView, true);
  EXPECT_TRUE(list.shown.empty());
  const s57::CCellDirectoryEntry usage4 = Cell(L"GB4X0000", 0x104, 22000);
  list.BeginCell(nullptr, false);
  list.BeginCell(&usage4, false);
  list.FinishBand(0x104, 0, kView, true);
  // Comparing the whole vector also proves that the feature was added once and not once for each
  // band it waited through.
  EXPECT_EQ(list.shown, (std::vector<s57::CFeature*>{&feature}));
  EXPECT_TRUE(list.Coverage().heldOverlayFeatures.empty());
}

// The low byte of the product and usage value is the usage, so 0x104 gives 4 and 0x105 gives 5.
// Names gather while the usage stays the same; a cell of another usage replaces them. The cell of
// product 0x34 neither adds its name nor clears the others.
TEST(CoverageState, DisplayedCellNamesFollowTheUsageOfEncCells) {
  CDrawingList list;
  list.BeginPass(false, false, false, nullptr, nullptr);
  const s57::CCellDirectoryEntry a = Cell(L"GB4A", 0x104, 1), b = Cell(L"GB4B", 0x104, 1), c = Cell(L"GB5C", 0x105, 1),
                                 aml = Cell(L"AML1", 0x3401, 1);
  list.BeginCell(&a, false);
  list.BeginCell(&b, false);
  list.BeginCell(&aml, false);
  list.BeginCell(&c, true); // coverage only: not noted
  EXPECT_EQ(list.Coverage().displayedCellNames, (std::vector<std::wstring>{L"GB4A", L"GB4B"}));
  EXPECT_EQ(list.Coverage().overlayUsage, 4);
  // The same cell, now begun for display, switches the usage from 4 to 5, which drops GB4A and
  // GB4B before GB5C is noted.
  list.BeginCell(&c, false);
  EXPECT_EQ(list.Coverage().displayedCellNames, (std::vector<std::wstring>{L"GB5C"}));
  list.BeginCell(nullptr, false);
  EXPECT_EQ(list.Coverage().overlayUsage, 0);
}

// Drives the state directly, without a list, so scale, band number and pieces are set by hand in
// the order ClosePiece needs: all of them before the call.
TEST(CoverageState, PiecesCloseIntoRecordsLessTheirOtherCoverage) {
  s57::CCoverageState state;
  state.currentPiece = Box(0, 0, 10, 10);
  state.ClosePiece();
  EXPECT_TRUE(state.records.empty()) << "a piece of scale 0 is dropped";
  EXPECT_TRUE(state.currentPiece.m_points.empty());

  state.currentScale = 22000;
  state.bandNumber = 2;
  state.currentPiece = Box(0, 0, 100, 100);
  state.otherCoverage = Box(0, 0, 50, 100);
  state.ClosePiece();
  ASSERT_EQ(state.records.size(), 1u);
  const s57::CPixelRegionSet& record = state.records.begin()->second;
  // Records are keyed by band number and then compilation scale, so pieces from different bands
  // stay apart even at the same scale.
  EXPECT_EQ(state.records.begin()->first, (s57::CCoverageState::RecordKey{2, 22000}));
  // The piece spans x 0 to 100 and the other coverage takes away 0 to 50, which leaves 50 to 100.
  // The next check starts at 40 and fails on the ten columns removed.
  EXPECT_TRUE(record.CoversRect(50, 0, 100, 100));
  EXPECT_FALSE(record.CoversRect(40, 0, 100, 100));
  // Closing resets the scale as well as the pixels, so a following piece that sets no scale is
  // dropped like the first one here instead of inheriting 22000.
  EXPECT_EQ(state.currentScale, 0);
  EXPECT_TRUE(state.otherCoverage.m_points.empty());
}

TEST(CoverageState, SliversOfTwoPixelsAreNegligible) {
  plat::gdi::Region slivers(plat::gdi::RectF{0, 0, 2, 50});
  // This strip is 60 wide and 2 high, the other 2 wide and 50 high: being thin in either direction
  // is enough, however long the strip.
  slivers.Union(plat::gdi::RectF{10, 10, 60, 2});
  EXPECT_TRUE(CDrawingList::IsRegionNegligible(slivers));
  plat::gdi::Region block(plat::gdi::RectF{0, 0, 2, 50});
  // One 3 by 3 block makes the whole region count, although the strip beside it would be
  // negligible by itself.
  block.Union(plat::gdi::RectF{20, 20, 3, 3});
  EXPECT_FALSE(CDrawingList::IsRegionNegligible(block));
  // A large triangle scans as rows one pixel high, yet is no sliver.
  GraphicsPathForTest triangle;
  const plat::gdi::PointF corners[] = {{0, 0}, {60, 0}, {0, 60}};
  triangle.AddPolygon(corners, 3);
  EXPECT_FALSE(CDrawingList::IsRegionNegligible(plat::gdi::Region(triangle)));
  // A staircase of 2-pixel steps, one row each, stays negligible.
  plat::gdi::Region stairs;
  stairs.MakeEmpty();
  // Step i covers x from 2i to 2i + 2 in row i, so the ten steps together span 20 by 10 pixels. A
  // test of the bounding box alone would wrongly take them for a block.
  for (int i = 0; i < 10; ++i)
    stairs.Union(plat::gdi::RectF{float(2 * i), float(i), 2, 1});
  EXPECT_TRUE(CDrawingList::IsRegionNegligible(stairs));
  plat::gdi::Region nothing;
  nothing.MakeEmpty();
  EXPECT_TRUE(CDrawingList::IsRegionNegligible(nothing));
}

// The scales are denominators, so the largest is the least detailed. Data at 22000 is overscaled
// in a view of 10000 and gives 22000; in a view of 30000, or of exactly 22000, the answer is 0.
TEST(CoverageState, OverscaleReferenceScaleIsTheLargestScaleAboveTheView) {
  CDrawingList list;
  for (const auto& [viewScale, expected] : {std::pair{10000u, 22000u}, std::pair{30000u, 0u}, std::pair{22000u, 0u}}) {
    const auto view = View(viewScale);
    list.BeginPass(false, false, false, view.get(), nullptr);
    // The list is reused for each view, so from the second round on this also proves that
    // BeginPass resets the 22000 left by the round before. The value has to be set after BeginPass
    // for the same reason.
    EXPECT_EQ(list.Coverage().largestScale, 1u);
    list.Coverage().largestScale = 22000;
    EXPECT_EQ(list.OverscaleReferenceScale(), expected) << viewScale;
  }
}

// Fills the overscale box with a solid colour, so the picture shows where
// the pattern would be.
class CPatternList : public CDrawingList {
protected:
  void FillOverscalePattern(s57::CLayerSurface& surface, const plat::gdi::RectF& box) override {
    surface.Graphics().FillRectangle(plat::gdi::SolidBrush(0xFF000000), box);
  }
};

class CBitmapSurface : public s57::CLayerSurface {
public:
  CBitmapSurface() : bitmap(100, 100, plat::gdi::PixelFormat::Argb32), graphics(bitmap) { graphics.Clear(0xFFFFFFFF); }
  plat::gdi::Graphics& Graphics() override { return graphics; }
  // Puts the alpha in the top byte above the colour: colour 0 at alpha 255 becomes 0xFF000000, the
  // opaque black the pixel checks look for.
  plat::gdi::ARGB Colour(int32_t colour, uint8_t alpha) const override {
    return plat::gdi::ARGB(alpha) << 24 | plat::gdi::ARGB(colour);
  }
  // Flushes first, since drawing may still be pending when the bitmap is read. A pixel that cannot
  // be read counts as not black.
  bool Black(int x, int y) {
    graphics.Flush();
    plat::gdi::ARGB c = 0;
    return bitmap.GetPixel(x, y, c) == plat::gdi::Status::Ok && c == 0xFF000000;
  }
  // Must stay declared before the graphics: members are built in order of declaration and
  // destroyed in reverse, and the graphics draws on this bitmap throughout its life.
  plat::gdi::Bitmap bitmap;
  plat::gdi::Graphics graphics;
};

// One band of two cells at the view scale 1:50,000: the left half at the
// first cell's scale, the right half at the second's.
void DrawTwoCells(CPatternList& list, const CChartDisplaySettings& settings, const geo::CGeoPix& view, uint32_t left,
                  uint32_t right, CBitmapSurface& surface) {
  list.BeginPass(false, false, false, &view, &settings);
  const s57::CCellDirectoryEntry a = Cell(L"GB4A", 0x104, left), b = Cell(L"GB4B", 0x104, right);
  list.BeginCell(nullptr, false);
  list.BeginCell(&a, false);
  list.AddCoveragePixels(Box(0, 0, 50, 100), left, true);
  list.Staging().fills.Append(list.TakeFill());
  list.CommitFeature(nullptr, 3);
  list.BeginCell(&b, false);
  // Starts at pixel 50, where the first cell's box ends, so the two cells meet without
  // overlapping.
  list.AddCoveragePixels(Box(50, 0, 100, 100), right, true);
  EXPECT_TRUE(list.FinishBand(0x104, 0, kView, true));
  list.DrawLayers(surface);
}

TEST(CoverageState, TheOverscalePatternCoversTheOverscaledCoverageOnly) {
  CChartDisplaySettings settings;
  settings.SetViewingGroup(21030, true);
  // Overlap marking would also darken pixels, so it is switched off to leave the pattern as the
  // thing being measured.
  settings.ShowOverlappingCellAreas = false;
  const auto view = View(50000);
  {
    // Both halves compiled at larger scales than twice the view's: all
    // coverage in the first region, nothing drawn.
    CPatternList list;
    CBitmapSurface surface;
    DrawTwoCells(list, settings, *view, 22000, 12000, surface);
    EXPECT_FALSE(list.Coverage().firstOverscale.IsEmpty());
    EXPECT_TRUE(list.Coverage().secondOverscale.IsEmpty());
    for (const auto& [x, y] : {std::pair{10, 10}, std::pair{90, 90}, std::pair{50, 50}})
      EXPECT_FALSE(surface.Black(x, y)) << x << "," << y;
  }
  {
    // The right half compiled at a small scale: overscaled there.
    CPatternList list;
    CBitmapSurface surface;
    // At 1:50,000 the right half's 1:200,000 data is shown at four times its compilation scale,
    // while the left half's 1:22,000 data is not enlarged. The left half therefore stays clear,
    // and the view does not count as overscaled as a whole.
    DrawTwoCells(list, settings, *view, 22000, 200000, surface);
    EXPECT_FALSE(surface.Black(10, 10));
    EXPECT_TRUE(surface.Black(90, 90));
    EXPECT_TRUE(surface.Black(60, 10));
    EXPECT_EQ(list.Coverage().largestScale, 200000u);
    EXPECT_FALSE(list.Coverage().wholeViewOverscaled);
  }
  {
    // Group 21030 off: no overscale regions.
    CChartDisplaySettings off = settings;
    // Works on a copy, so the shared settings keep the group on.
    off.SetViewingGroup(21030, false);
    CPatternList list;
    CBitmapSurface surface;
    DrawTwoCells(list, off, *view, 22000, 200000, surface);
    EXPECT_TRUE(list.Coverage().firstOverscale.IsEmpty());
    EXPECT_FALSE(surface.Black(90, 90));
  }
}

// The regions are placed straight into the coverage state, after the band is finished, so the test
// needs no real cells that overlap.
TEST(CoverageState, OverlapsAndMoreDetailedDataAreFilledOverTheLayers) {
  CChartDisplaySettings settings;
  CPatternList list;
  list.BeginPass(false, false, false, nullptr, &settings);
  list.Staging().fills.Append(list.TakeFill());
  list.CommitFeature(nullptr, 3);
  list.FinishBand(0x104, 0, kView, true);
  list.Coverage().overlapRegions.push_back(std::make_shared<plat::gdi::Region>(plat::gdi::RectF{0, 0, 10, 10}));
  list.Coverage().moreDetailedData.AddPolygons(Box(50, 50, 60, 60));
  const auto white = [](CBitmapSurface& s, int x, int y) {
    s.graphics.Flush();
    plat::gdi::ARGB c = 0;
    return s.bitmap.GetPixel(x, y, c) == plat::gdi::Status::Ok && c == 0xFFFFFFFF;
  };
  {
    CBitmapSurface surface;
    list.DrawLayers(surface);
    EXPECT_FALSE(white(surface, 5, 5));
    EXPECT_FALSE(white(surface, 55, 55));
    EXPECT_TRUE(white(surface, 30, 30));
  }
  // Changed without a new BeginPass, yet the next DrawLayers follows it: the list reads the
  // settings object while drawing, so that object has to outlive the list's use. The more detailed
  // data is not governed by this switch and stays marked.
  settings.ShowOverlappingCellAreas = false;
  CBitmapSurface surface;
  list.DrawLayers(surface);
  EXPECT_TRUE(white(surface, 5, 5));
  EXPECT_FALSE(white(surface, 55, 55));
}


namespace hiding {

// A cell whose extent is the pixel box (left, top, right, bottom) of the
// view.
s57::CCellDirectoryEntry CellOver(const vc::CGeoPix_MercatorWGS84& view, uint16_t productAndUsage, uint32_t scale,
                                  float left, float top, float right, float bottom) {
  // Two opposite corners are enough because the extent is bounded by latitudes and longitudes,
  // which run parallel to the pixel axes in this Mercator view. Both corners must convert, or the
  // test reports a failure.
  s57::CCellDirectoryEntry e = Cell(L"XX5HIDE0", productAndUsage, scale);
  pvc::CGeoPos northWest, southEast;
  EXPECT_TRUE(view.PixelToGeoPos(northWest, plat::gdi::PointF{left, top}));
  EXPECT_TRUE(view.PixelToGeoPos(southEast, plat::gdi::PointF{right, bottom}));
  e.extent.latN = northWest.lat;
  e.extent.lonW = northWest.lon;
  e.extent.latS = southEast.lat;
  e.extent.lonE = southEast.lon;
  return e;
}

} // namespace hiding

TEST(CoverageState, ACellOfALargerScaleHidesWhatLiesUnderItInTheBandsAfter) {
  const auto view = View(60000);
  view->SetPosition(pvc::CGeoPoint(15.0, -5.0), plat::gdi::Point{50, 50});
  // The better cell covers pixels 20 to 60 each way: by its extent, or by
  // its coverage area (pixels 20 to 40) where it has one.
  struct Row {
    const char* why;
    uint16_t betterProduct;
    uint32_t betterScale, worseScale;
    bool betterCoverageOnly, sameBand, coverageArea;
    bool hidden;
  };
  // Hiding needs a smaller denominator than the current cell's, a cell begun for display, and an
  // earlier, finished band. Each row expecting false breaks one of these conditions, and the last
  // uses another product.
  const Row rows[] = {
      {"a 1:14,000 cell over a 1:60,000 one", 0x105, 14000, 60000, false, false, false, true},
      {"its coverage area, not its extent", 0x105, 14000, 60000, false, false, true, true},
      {"a cell of the same scale", 0x105, 60000, 60000, false, false, false, false},
      {"a cell of a smaller scale", 0x105, 90000, 60000, false, false, false, false},
      {"a cell drawn for its coverage alone", 0x105, 14000, 60000, true, false, false, false},
      {"a cell of the band being read", 0x105, 14000, 60000, false, true, false, false},
      {"an overlay's cell", 0x0A05, 14000, 60000, false, false, false, false},
  };
  for (const Row& r : rows) {
    CChartDisplaySettings settings;
    CDrawingList list;
    list.BeginPass(false, false, false, view.get(), &settings);
    const s57::CCellDirectoryEntry better = hiding::CellOver(*view, r.betterProduct, r.betterScale, 20, 20, 60, 60);
    const s57::CCellDirectoryEntry worse = hiding::CellOver(*view, 0x104, r.worseScale, 1, 1, 99, 99);
    list.BeginCell(nullptr, false);
    list.BeginCell(&better, r.betterCoverageOnly);
    if (r.coverageArea)
      list.AddCoveragePixels(Box(20, 20, 40, 40), r.betterScale, true);
    // Without this step both cells belong to one band, and the better cell then hides nothing.
    if (!r.sameBand) {
      list.FinishBand(r.betterProduct, 0, kView, true);
      list.BeginCell(nullptr, false);
    }
    list.BeginCell(&worse, false);
    // The three probes are pixel centres: 30.5 lies in both the extent and the coverage area, 80.5
    // in neither, and 50.5 in the extent alone. The last one shows that a coverage area replaces
    // the extent instead of adding to it.
    EXPECT_EQ(list.IsHiddenAt({30.5f, 30.5f}), r.hidden) << r.why;
    EXPECT_FALSE(list.IsHiddenAt({80.5f, 80.5f})) << r.why << ": outside the better cell";
    EXPECT_EQ(list.IsHiddenAt({50.5f, 50.5f}), r.hidden && !r.coverageArea) << r.why;
    // A box is hidden when any of it is.
    const int32_t edge = r.coverageArea ? 40 : 60;
    // With an edge at 60 the box runs from 58 to 80 and overlaps the better cell by two pixels
    // each way; the box after it starts one pixel past the edge.
    EXPECT_EQ(list.IsHiddenBox({edge - 2, edge - 2, edge + 20, edge + 20}), r.hidden) << r.why << ": in part";
    EXPECT_FALSE(list.IsHiddenBox({edge + 1, 0, 100, 100})) << r.why << ": beside it";
    EXPECT_FALSE(list.IsHiddenBox({}));
    // The better cell itself is hidden by nothing.
    list.BeginCell(&better, false);
    // The answer depends on the cell begun last: measured against its own scale, the better cell
    // finds nothing more detailed above it.
    EXPECT_FALSE(list.IsHiddenAt({30.5f, 30.5f})) << r.why;
  }
}

// A 1:14,000 cell over a 1:60,000 one, reaching past one edge of the view
// (or two: its corner lies off the view) and so cut by it: its extent,
// projected whole, hides what lies under it up to the edge, and the 1:60,000
// cell's fill drawn over the whole view shows nowhere under it.
TEST(CoverageState, ABetterCellCutByTheViewsEdgeHidesWhatLiesUnderIt) {
  const auto view = View(60000);
  view->SetPosition(pvc::CGeoPoint(15.0, -5.0), plat::gdi::Point{50, 50});
  const auto cellOver = [&](uint16_t productAndUsage, uint32_t scale, float l, float t, float r, float b) {
    s57::CCellDirectoryEntry e = Cell(L"XX5HIDE0", productAndUsage, scale);
    pvc::CGeoPos northWest, southEast;
    view->PixelToGeoPos(northWest, plat::gdi::PointF{l, t});
    view->PixelToGeoPos(southEast, plat::gdi::PointF{r, b});
    // The rectangle is given its sides in the order north, south, east, west, so east comes before
    // west here.
    e.extent = pvc::CGeoRect(northWest.lat, southEast.lat, southEast.lon, northWest.lon);
    return e;
  };
  struct Row {
    const char* why;
    float l, t, r, b;
  };
  const Row rows[] = {
      {"cut by the left edge", -200, 20, 60, 60},  {"cut by the top edge", 20, -200, 60, 60},
      {"cut by the right edge", 20, 20, 300, 60},  {"cut by the bottom edge", 20, 20, 60, 300},
      {"its corner off the view", -200, -200, 60, 60}, {"over the whole view", -200, -200, 300, 300},
  };
  CChartDisplaySettings settings;
  // Turns on every viewing group, so that a missing fill can come from hiding and not from a group
  // being off.
  settings.SetViewingGroupRange(0, CChartDisplaySettings::kViewingGroupCount, true);
  // Also drawn twice as large (the world transform scales by 2), where the
  // pixels kept cannot be written back row by row.
  for (const float zoom : {1.0f, 2.0f}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(zoom);
      CDrawingList list;
      list.BeginPass(false, false, false, view.get(), &settings);
      const s57::CCellDirectoryEntry better = cellOver(0x105, 14000, r.l, r.t, r.r, r.b);
      const s57::CCellDirectoryEntry worse = cellOver(0x104, 60000, -200, -200, 300, 300);
      list.BeginCell(nullptr, false);
      list.BeginCell(&better, false);
      list.FinishBand(0x105, 0, kView, true);
      list.BeginCell(nullptr, false);
      list.BeginCell(&worse, false);
      // Fills the whole view in colour 0, which reaches the surface as opaque black; a pixel that
      // is not black is therefore one where the fill was held back.
      list.AddRectangleFill({0, 0, 100, 100}, 0, 0);
      list.CommitFeature(nullptr, 3);
      list.FinishBand(0x104, 0, kView, true);
      CBitmapSurface surface;
      // Scales the surface and not the view, so the list still reasons in view pixels. At zoom 2
      // the bitmap shows the top left 50 by 50 pixels of the view.
      surface.graphics.ScaleTransform(zoom, zoom);
      list.DrawLayers(surface);
      // Whether the centre of the view's pixel, or the surface's, lies under
      // the better cell.
      const auto under = [&](float x, float y) { return x > r.l && x < r.r && y > r.t && y < r.b; };
      surface.graphics.Flush();
      int wrong = 0;
      for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
          plat::gdi::ARGB c = 0;
          surface.bitmap.GetPixel(x, y, c);
          // Checks hiding in view pixels and drawing in surface pixels, where black is wrong under
          // the better cell and required elsewhere. For the left edge row at zoom 2, bitmap pixel
          // (70, 30) shows view point (35.25, 15.25), above the cell's top at 20, so it must be
          // black. Sample points never fall on a whole-number edge, which is why strict
          // comparisons are enough.
          wrong += list.IsHiddenAt({x + 0.5f, y + 0.5f}) != under(x + 0.5f, y + 0.5f) ||
                   (c == 0xFF000000) == under((x + 0.5f) / zoom, (y + 0.5f) / zoom);
        }
      // Counting first gives one failure for a row instead of up to 10,000, one for each pixel.
      EXPECT_EQ(wrong, 0) << r.why;
    }
  }
}

} // namespace coverage_state_test
