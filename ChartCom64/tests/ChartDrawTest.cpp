// The chart draw and its worker on made-up bands: which changes reach the
// worker and when, the text groups at 72 and 96 dpi, the overscale factor,
// the palette's rebuild tolerance, the no-data fill, the declutter
// buffering and the stop once a band covers the view; and the drawn-feature
// tree of a collect-mode pass with related features.
#include "portrayal/ChartDraw.h"
#include "portrayal/ChartDrawWorker.h"
#include "portrayal/DrawnFeatureTree.h"
#include "preslib/PresentationLibrary.h"
#include "senc/Senc.h"
#include "senc/SencIterator.h"

#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <qvx/ProgressMonitor.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/store/CellDirectory.h>

#include <gtest/gtest.h>

#include "DrawObjectTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace chart_draw_test {

using s57::CDrawingList;
using s57::CChartDraw;
using s57::CChartDrawWorker;

// Stands for a highlight that has no depth. NaN never equals itself, so a plain == on the depths
// would call two such highlights different, while the cases below expect them to be the same.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Bands of made-up cells, counting how often the walk asks for a band.
class CMadeBands : public s57::CSpatialIterator_Usages {
public:
  // The feature pointers are not owned. The test that made the features keeps them alive until the
  // draw is over.
  struct SCell {
    s57::CCellDirectoryEntry entry;
    std::vector<s57::CFeature*> features;
  };
  struct SBand {
    uint16_t productAndUsage = 0;
    bool flag = false;
    std::vector<SCell> cells;
  };
  // The bands are held by value, so one vector can feed several walks that each start at its first
  // band.
  explicit CMadeBands(std::vector<SBand> bands) : m_bands(std::move(bands)) {}

  // Counts the call before looking at the end, so the refusal at the end counts too: walking two
  // bands to the end gives 3. A successful call replaces the cell walk, which ends the life of the
  // one Cells() returned before.
  bool Next() override {
    ++m_asked;
    if (m_next >= m_bands.size())
      return false;
    m_cells = std::make_unique<CCells>(m_bands[m_next++]);
    return true;
  }
  // Next() has already moved on, so the current band is the one before m_next. Valid only after
  // Next() has returned true: with m_next at 0 the index would wrap round.
  uint16_t Current() const override { return m_bands[m_next - 1].productAndUsage; }
  bool BandFlag() const override { return m_bands[m_next - 1].flag; }
  // Returns the same walk for the whole band, so a second call does not start the cells again.
  // Before the first Next() there is nothing to refer to.
  s57::CSpatialIterator_Cells& Cells() override { return *m_cells; }
  size_t Asked() const { return m_asked; }

private:
  class CCells : public s57::CSpatialIterator_Cells {
  public:
    // Refers to a band inside m_bands, which stays valid because that vector is not changed once
    // the walk is built.
    explicit CCells(SBand& band) : m_band(band) {}
    bool Next() override {
      if (m_next >= m_band.cells.size())
        return false;
      m_features = std::make_unique<senc_iterator_test::CListFeatures>(m_band.cells[m_next++].features);
      return true;
    }
    const s57::CCellDirectoryEntry& Current() const override { return m_band.cells[m_next - 1].entry; }
    s57::CSpatialIterator_Features& Features() override { return *m_features; }

  private:
    SBand& m_band;
    size_t m_next = 0;
    std::unique_ptr<senc_iterator_test::CListFeatures> m_features;
  };

  std::vector<SBand> m_bands;
  size_t m_next = 0;
  size_t m_asked = 0;
  std::unique_ptr<CCells> m_cells;
};

// A chart draw whose cell iterator is made-up bands (none: no iterator).
class CTestChartDraw : public CChartDraw, public s57::CSencAreaInterest {
public:
  // Has to happen here and not in the bases. After this body the AreaInterest() override is out of
  // reach, and the CSencAreaInterest base is destroyed before CChartDraw, so the draw's own
  // destructor could no longer use it.
  ~CTestChartDraw() override { Unregister(); }
  std::vector<CMadeBands::SBand> bands;
  bool withIterator = true;
  size_t iterators = 0;

protected:
  // The query is ignored, so the same bands come back whatever is asked for. Only iterators really
  // handed out are counted; with withIterator set, a count of 0 therefore shows that the draw
  // returned before it wanted any cells.
  std::unique_ptr<s57::CSpatialIterator_Usages> CreateCellIterator(const s57::CCellQuery&) override {
    if (!withIterator)
      return nullptr;
    ++iterators;
    return std::make_unique<CMadeBands>(bands);
  }
  s57::CSencAreaInterest& AreaInterest() override { return *this; }
};

s57::CCellDirectoryEntry Cell(const wchar_t* name, uint16_t productAndUsage, uint32_t scale = 22000) {
  return sencstatetest::CTestSenc::Entry(name, productAndUsage, 1, -1, 1, -1, scale);
}

// The edition 4.0 library with object names, built once for the file.
std::shared_ptr<s57::CPresentationLibrary> Library() {
  // Shared by the tests that only read it. Tests that add symbology build a library of their own,
  // since a change here would carry over into whichever test runs next.
  static const std::shared_ptr<s57::CPresentationLibrary> library = [] {
    qvx::CProgressMonitor monitor;
    return std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");
  }();
  return library;
}

// Pixels that are not white, every third row and column.
int Marked(const plat::gdi::DeviceContext& dc) {
  // A 400 by 300 picture gives 134 by 100 samples, 13,400 in all, so the tests' limit of 100 marks
  // is below one percent of them.
  const auto picture = dc.Snapshot();
  int marked = 0;
  for (int y = 0; y < picture->Height(); y += 3)
    for (int x = 0; x < picture->Width(); x += 3) {
      // Starting at 0 means that a pixel GetPixel leaves unset counts as marked, not as white.
      plat::gdi::ARGB c = 0;
      picture->GetPixel(x, y, c);
      marked += c != 0xFFFFFFFFu;
    }
  return marked;
}

// --- Chart draw ---------------------------------------------------------------

TEST(ChartDraw, SettersReportChangesAndOnlyChangesReachTheWorker) {
  CTestChartDraw draw;
  // A colour scheme 1e-7 off is the same scheme; another palette is not.
  EXPECT_FALSE(draw.SetColourScheme({0, 1.0 + 1e-7, 1.0}));
  // The two neighbouring checks differ from the stored scheme only by 1e-7 in one factor, so the
  // palette number alone makes this a change.
  EXPECT_TRUE(draw.SetColourScheme({3, 1.0, 1.0}));
  EXPECT_FALSE(draw.SetColourScheme({3, 1.0, 1.0 - 1e-7}));

  s57::CChartDisplaySettings settings;
  settings.SafetyContourMetres = pvc::CDistance::Metres(10.0);
  EXPECT_TRUE(draw.SetDisplaySettings(settings));
  EXPECT_FALSE(draw.SetDisplaySettings(settings));
  auto senc = std::make_shared<s57::CSenc>();
  EXPECT_TRUE(draw.SetSenc(senc));
  EXPECT_FALSE(draw.SetSenc(senc));
  EXPECT_TRUE(draw.SetShowPreviousCells(true));
  EXPECT_FALSE(draw.SetShowPreviousCells(true));

  // Hands the collected state to the worker and clears the changed mark; until then the setters
  // have altered only the draw's own copy.
  draw.PrepareDraw({0, 0}, 96);
  EXPECT_FALSE(draw.IsChanged());
  EXPECT_EQ(draw.Worker().GetDisplaySettings().SafetyContourMetres.GetMetres(), 10.0);
  EXPECT_TRUE(draw.Worker().GetShowPreviousCells());
  EXPECT_EQ(draw.Worker().GetSenc(), senc);
  EXPECT_EQ(draw.Worker().GetColourScheme().palette, 3);

  // Equal settings given again change nothing, so the next prepare leaves
  // the worker's copy alone.
  s57::CChartDisplaySettings other;
  other.SafetyContourMetres = pvc::CDistance::Metres(20.0);
  // Writes to the worker behind the draw's back, as a marker. The 20 survives a prepare that hands
  // nothing on and gives way to 10 as soon as one does.
  draw.Worker().SetDisplaySettings(other);
  EXPECT_FALSE(draw.SetDisplaySettings(settings));
  draw.PrepareDraw({0, 0}, 96);
  EXPECT_EQ(draw.Worker().GetDisplaySettings().SafetyContourMetres.GetMetres(), 20.0);
  // Invalidate hands the state on again.
  draw.Invalidate();
  draw.PrepareDraw({0, 0}, 96);
  EXPECT_EQ(draw.Worker().GetDisplaySettings().SafetyContourMetres.GetMetres(), 10.0);
}

TEST(ChartDraw, NothingReachesTheWorkerWithoutSenc) {
  CTestChartDraw draw;
  s57::CChartDisplaySettings settings;
  settings.SafetyContourMetres = pvc::CDistance::Metres(10.0);
  draw.SetDisplaySettings(settings);
  draw.PrepareDraw({0, 0}, 96);
  // The change stays pending, so it is not lost while there is no SENC.
  EXPECT_TRUE(draw.IsChanged());
  // 30 is the worker's own starting value; the 10 set above has not arrived.
  EXPECT_EQ(draw.Worker().GetDisplaySettings().SafetyContourMetres.GetMetres(), 30.0);
  EXPECT_FALSE(draw.Worker().GetSenc());
}

TEST(ChartDraw, TextGroupsFollowTheResolution) {
  CTestChartDraw draw;
  s57::CChartDisplaySettings settings;
  settings.SetTextGroup(0, true);
  settings.SetTextGroup(1, false);
  settings.SetTextGroup(30, true);
  // Groups 0 and 1 are written straight into the set as well, on and off. That is the opposite of
  // what 96 dpi forces on them, so the two resolutions can be told apart by these bits.
  settings.TextGroups.set(0);
  settings.TextGroups.reset(1);
  draw.SetDisplaySettings(settings);
  draw.SetSenc(std::make_shared<s57::CSenc>());

  // Below 96 dpi groups 2 to 99 go off; 0 and 1 keep their state.
  draw.PrepareDraw({0, 0}, 72);
  const auto& at72 = draw.Worker().GetDisplaySettings().TextGroups;
  EXPECT_FALSE(at72.test(30));
  EXPECT_TRUE(at72.test(0));
  EXPECT_FALSE(at72.test(1));
  // At 96 the groups given come back, with 0 off and 1 on.
  draw.PrepareDraw({0, 0}, 96);
  // No setter was called between the two prepares: a new resolution alone is enough to renew the
  // worker's groups. Group 30 can return because the draw keeps the groups as given and does not
  // store the reduced set over them.
  const auto& at96 = draw.Worker().GetDisplaySettings().TextGroups;
  EXPECT_TRUE(at96.test(30));
  EXPECT_FALSE(at96.test(0));
  EXPECT_TRUE(at96.test(1));
  // The settings as given stay what the client compares with.
  EXPECT_FALSE(draw.SetDisplaySettings(settings));
}

TEST(ChartDraw, HighlightsCompareByFeatureAndDepth) {
  // The two identifiers differ only in the second number of the feature part, so the cell and the
  // other numbers cannot tell them apart.
  const s57::SFeatureIdentifier a{{L"US5HA24M", 0x0105}, {550, 1, 1}};
  const s57::SFeatureIdentifier b{{L"US5HA24M", 0x0105}, {550, 2, 1}};
  struct SCase {
    s57::HighlightedFeatureSet left, right;
    bool same;
  };
  // Depths match within a hundredth: 1.009 is 0.009 from 1.0 and the same, 1.011 is 0.011 away and
  // different. A missing depth matches another missing depth but no number.
  const SCase cases[] = {
      {{{a, kNaN}}, {{a, kNaN}}, true},
      {{{a, 1.0}}, {{a, 1.009}}, true},
      {{{a, 1.0}}, {{a, 1.011}}, false},
      {{{a, kNaN}}, {{a, 1.0}}, false},
      {{{a, kNaN}}, {{b, kNaN}}, false},
      {{{a, kNaN}}, {{a, kNaN}, {b, kNaN}}, false},
      {{}, {}, true},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(s57::SameHighlights(c.left, c.right), c.same);
    // A fresh draw for each case, so the setter's answer depends on this pair alone and must agree
    // with SameHighlights.
    CTestChartDraw draw;
    draw.SetHighlightedFeatures(c.left);
    EXPECT_EQ(draw.SetHighlightedFeatures(c.right), !c.same);
  }
  // A sounding highlighted at two depths is two entries; the worker gets
  // the feature once.
  CTestChartDraw draw;
  draw.SetSenc(std::make_shared<s57::CSenc>());
  // Three entries go in and two identifiers come out, because the worker's set holds no depths: a
  // at 3.0 and a at 4.5 fall together.
  draw.SetHighlightedFeatures({{a, 3.0}, {a, 4.5}, {b, kNaN}});
  EXPECT_EQ(draw.HighlightedFeatures().size(), 3u);
  draw.PrepareDraw({0, 0}, 96);
  EXPECT_EQ(draw.Worker().GetHighlightedFeatures(), (std::set<s57::SFeatureIdentifier>{a, b}));
}

TEST(ChartDraw, OverscaleFactorAboveOnePointZeroFive) {
  CTestChartDraw draw;
  const auto view = draw_object_test::View96(10000);
  struct SCase {
    uint32_t largest;
    std::optional<double> factor;
  };
  // The factor is the largest scale over the display scale. 10500 / 10000 is exactly 1.05 and
  // gives none, 9000 gives 0.9 and none, 10600 gives 1.06. The last case also sets the outcome
  // that the check after the loop relies on, so its place matters.
  for (const SCase& c : {SCase{10500, std::nullopt}, SCase{9000, std::nullopt}, SCase{10600, 1.06}}) {
    CDrawingList& list = draw.WorkerDrawingList();
    // Begins a pass and then enters the scale by hand, in place of a real draw that would record
    // it.
    list.BeginPass(false, false, false, view.get(), nullptr);
    list.Coverage().largestScale = c.largest;
    // Takes the outcome over from the worker's list. OverscaleFactor() answers from what was kept
    // here, not from the list itself.
    draw.AfterDraw(true);
    const auto factor = draw.OverscaleFactor(10000);
    // Must stop the test on a mismatch, as the comparison below reads c.factor without asking
    // whether it holds a value.
    ASSERT_EQ(factor.has_value(), c.factor.has_value()) << c.largest;
    if (factor) {
      EXPECT_DOUBLE_EQ(*factor, *c.factor);
    }
  }
  // A draw that drew nothing keeps the last outcome.
  draw.WorkerDrawingList().Coverage().largestScale = 20000;
  draw.AfterDraw(false);
  EXPECT_DOUBLE_EQ(draw.OverscaleFactor(10000).value_or(0), 1.06);
}

TEST(ChartDraw, EmptyRectangleOrNoSencFindsNothingAndLeavesTheQueryList) {
  CTestChartDraw draw;
  draw.SetPresentationLibrary(Library());
  const auto view = draw_object_test::View96();
  s57::CChartDisplaySettings settings;
  // Leaves a mark on the query list: a query that began its own pass would replace these flags,
  // and markAll at the end shows that none did.
  draw.QueryList().BeginPass(true, true, false, view.get(), &settings);
  // Starts with two stale entries, because an early return still has to clear the caller's vector.
  std::vector<s57::SDrawnFeature> result(2);
  // No SENC.
  draw.QueryDrawnFeatures(result, {10, 10, 20, 20}, *view, true, &draw, false);
  EXPECT_TRUE(result.empty());
  draw.SetSenc(std::make_shared<s57::CSenc>());
  result.resize(1);
  // The first rectangle has no width, the second has its bottom above its top, and the third is
  // well formed but begins at x 500, beyond the 400 pixels the tests draw on.
  for (const plat::gdi::RectL& empty : {plat::gdi::RectL{10, 10, 10, 20}, plat::gdi::RectL{10, 20, 30, 5},
                                        plat::gdi::RectL{500, 10, 600, 20}}) {
    draw.QueryDrawnFeatures(result, empty, *view, true, &draw, false);
    EXPECT_TRUE(result.empty());
  }
  EXPECT_EQ(draw.iterators, 0u);
  EXPECT_TRUE(draw.QueryList().Pass().markAll);
}

TEST(ChartDraw, DrawBeyondTheLargestScaleOrWithoutIteratorLeavesTheContext) {
  CTestChartDraw draw;
  draw.SetPresentationLibrary(Library());
  draw.SetSenc(std::make_shared<s57::CSenc>());
  s57::CChartDisplaySettings settings;
  // The limit is a scale denominator and includes its own value: a view at 10000 is refused, one
  // at 5000 is drawn.
  settings.LargestScaleToDraw = 5000;
  // The tests that expect the no-data fill turn this viewing group on first.
  settings.SetViewingGroup(11050, true);
  draw.SetDisplaySettings(settings);
  draw.PrepareDraw({0, 0}, 96);
  const auto view = draw_object_test::View96(10000);
  auto dc = plat::gdi::DeviceContext::CreateImage(400, 300);
  const plat::gdi::RectL all{0, 0, 400, 300};
  draw.Draw(*dc, all, all, *view, true);
  EXPECT_EQ(draw.iterators, 0u);
  // Also shows that a new image starts white, which the later counts depend on.
  EXPECT_EQ(Marked(*dc), 0);
  // At 1:5,000 the no-data fill is drawn.
  const auto near = draw_object_test::View96(5000);
  // There are no bands in this draw, so whatever is marked comes from the fill.
  draw.Draw(*dc, all, all, *near, true);
  EXPECT_EQ(draw.iterators, 1u);
  EXPECT_GT(Marked(*dc), 100);
  // A new image, since the first one already carries the fill. The scale now allows drawing, so
  // the missing iterator is the only thing that can keep it white.
  auto clean = plat::gdi::DeviceContext::CreateImage(400, 300);
  draw.withIterator = false;
  draw.Draw(*clean, all, all, *near, true);
  EXPECT_EQ(Marked(*clean), 0);
}

// --- Worker -------------------------------------------------------------------

TEST(ChartDrawWorker, PaletteRebuildsForChangesOfOneMillionthOrMore) {
  CChartDrawWorker worker(std::make_unique<CDrawingList>());
  // Without a library the palette stays empty.
  EXPECT_EQ(worker.GetPalette({0, 1.0, 1.0})->GetColourRefTable(), nullptr);
  worker.SetPresentationLibrary(Library());
  const s57::CChartPalette* palette = worker.GetPalette({0, 1.0, 1.0});
  ASSERT_NE(palette->GetIfValid(), nullptr);
  EXPECT_EQ(worker.PaletteBuilds(), 1u);
  // Half a millionth off keeps the palette already built; the two millionths asked for next are
  // over the limit and force a second build.
  worker.GetPalette({0, 1.0 + 0.5e-6, 1.0});
  EXPECT_EQ(worker.PaletteBuilds(), 1u);
  worker.GetPalette({0, 1.0 + 2e-6, 1.0});
  EXPECT_EQ(worker.PaletteBuilds(), 2u);

  // The two tables hold one colour each way round; NODTA (21) of the day
  // table is the library's.
  const s57::SPalette& day = Library()->GetColourTable(0);
  palette = worker.GetPalette({0, 1.0, 1.0});
  // The entries are copied out before GetPalette is called again, since that call may rebuild the
  // table behind the pointer.
  const uint32_t ref = palette->GetColourRefTable()[21];
  const uint32_t quad = palette->GetRgbQuadTable()[21];
  // This table has red in the lowest byte and the other has blue there. Red 1, green 2 and blue 3
  // make 0x030201 here and 0x010203 in the quad table. The casts widen each component before it is
  // shifted.
  EXPECT_EQ(ref, uint32_t(day.entries[21].red) | uint32_t(day.entries[21].green) << 8 |
                     uint32_t(day.entries[21].blue) << 16);
  EXPECT_EQ(quad, uint32_t(day.entries[21].red) << 16 | uint32_t(day.entries[21].green) << 8 |
                      uint32_t(day.entries[21].blue));
  // Night is darker.
  const uint32_t night = worker.GetPalette({4, 1.0, 1.0})->GetColourRefTable()[21];
  // The low byte of this table is red, so only the red parts of night and day are compared.
  EXPECT_LT(night & 0xFF, ref & 0xFF);
  // A palette type without a table leaves no colours, and nothing is drawn.
  EXPECT_EQ(worker.GetPalette({9, 1.0, 1.0})->GetRgbQuadTable(), nullptr);
}

class WorkerDraw : public testing::Test {
protected:
  // Level 0 is what lets the no-data fill appear. Tests that change the settings afterwards hand
  // them to the worker again before drawing.
  void SetUp() override {
    worker.SetPresentationLibrary(Library());
    settings.SetViewingGroup(11050, true);
    settings.ImprovementsLevel = 0;
    worker.SetDisplaySettings(settings);
  }
  // Draws over the whole image with a classifier from an unfilled query. The bands are used up by
  // the call, so a test that draws cells again needs a new CMadeBands.
  void Draw(const geo::CGeoPix& view, CMadeBands& bands) {
    const s57::CCellQuery query;
    const s57::CCellScaleClassifier classifier(query);
    const plat::gdi::RectL all{0, 0, 400, 300};
    worker.Draw(*dc, all, all, view, classifier, bands);
  }

  CChartDrawWorker worker{std::make_unique<CDrawingList>()};
  s57::CChartDisplaySettings settings;
  std::unique_ptr<plat::gdi::DeviceContext> dc = plat::gdi::DeviceContext::CreateImage(400, 300);
};

TEST_F(WorkerDraw, NoDataFillOnlyWithoutImprovements) {
  // With no bands, marks can only come from the fill. For the same reason this walk can be used
  // again for the second draw.
  CMadeBands none({});
  Draw(*draw_object_test::View96(), none);
  EXPECT_TRUE(worker.LastDrewNoDataPattern());
  EXPECT_EQ(worker.LastPatternResolution(), 96);
  EXPECT_GT(Marked(*dc), 100);

  settings.ImprovementsLevel = 1;
  worker.SetDisplaySettings(settings);
  // Replaces the marked image, because the count must start from white.
  dc = plat::gdi::DeviceContext::CreateImage(400, 300);
  Draw(*draw_object_test::View96(), none);
  EXPECT_FALSE(worker.LastDrewNoDataPattern());
  EXPECT_EQ(Marked(*dc), 0);
}

// A view whose pixels measure nothing on the ground.
class CNoPixelSizeView : public vc::CGeoPix_MercatorWGS84 {
public:
  pvc::CDistance PixelSizeMetres() const override { return pvc::CDistance(); }
};

TEST_F(WorkerDraw, PixelSizeZeroGivesTheNoDataPatternResolutionZero) {
  CNoPixelSizeView view;
  view.SetSize({400, 300});
  view.SetDisplayScale(10000, {-1, -1});
  view.SetPosition(pvc::CGeoPoint(0.0, 0.0), {-1, -1});
  CMadeBands none({});
  Draw(view, none);
  // A pixel size of zero offers nothing to work a resolution out from; the result has to be 0,
  // where the ordinary view gives 96.
  EXPECT_EQ(worker.LastPatternResolution(), 0);
}

TEST_F(WorkerDraw, DeclutterBuffersOnlyEncBands) {
  const auto view = draw_object_test::View96();
  auto coverage = senc_iterator_test::MakeCoverage(senc_iterator_test::Rect(1, -1, 1, -1), 7);
  const std::vector<s57::CFeature*> features{coverage.get()};
  settings.DeclutterOverlappingCells = true;
  worker.SetDisplaySettings(settings);
  // The band differs from the next one in its product and usage value, 0x0205 against 0x0105, and
  // that alone decides whether its cells are buffered.
  CMadeBands inland({{0x0205, false, {{Cell(L"IN000001", 0x0205), features}}}});
  Draw(*view, inland);
  EXPECT_EQ(worker.CellsBuffered(), 0u);
  CMadeBands enc({{0x0105, false, {{Cell(L"AA500001", 0x0105), features}, {Cell(L"AA500002", 0x0105), features}}}});
  Draw(*view, enc);
  // Both cells hold the same feature, so the 2 is a count of cells and not of different features.
  EXPECT_EQ(worker.CellsBuffered(), 2u);
  // The list is empty again after the draw.
  EXPECT_EQ(worker.GetDrawingList().LayerCount(), 0);
}

// A drawing list whose coverage procedure records the M_COVR area of the
// cell as drawn coverage, as the data coverage procedure does.
class CCoverageList : public CDrawingList {
protected:
  // Acts only on procedure 1 for an area feature. The geometry check has to come first, as the
  // cast to CFeature_Area is valid for areas alone. Without a current cell the piece is recorded
  // with scale 0.
  void RunProcedure(int32_t number, const s57::CFeature& feature, const s57::CSymbology&) override {
    if (number != 1 || feature.Geometry() != s57::FG_Area)
      return;
    const auto& area = static_cast<const s57::CFeature_Area&>(feature);
    AddCoveragePiece(*area.Rings(), Pass().cell ? Pass().cell->compilationScale : 0, true);
    AddAreaColourFill(feature, 21, 0);
  }
};

TEST(ChartDrawWorkerBands, FirstBandCoveringTheViewEndsTheWalk) {
  // A library whose coverage areas call the coverage procedure.
  qvx::CProgressMonitor monitor;
  // Not the shared library, because the symbology added below would then stay in it for the other
  // tests.
  auto library = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");
  const int32_t mcovr = int32_t(s57::CObjectClass::FromAcronym(L"M_COVR"));
  // The rule is added for both values of plain, so the coverage procedure is reached whichever of
  // the two the display settings select.
  for (const bool plain : {true, false})
    ASSERT_TRUE(library->AddSymbology(
        mcovr,
        s57::CPresentationLibrary::MakeSymbology(3, plain, 1, false, 0, 31040, {}, L"CS(DATCVR03)", library.get()),
        0, true));
  s57::CChartDisplaySettings settings;
  // The same group number is given to the symbology above; both have to agree for the coverage
  // area to be portrayed.
  settings.SetViewingGroup(31040, true);
  CChartDrawWorker worker(std::make_unique<CCoverageList>());
  worker.SetPresentationLibrary(library);
  worker.SetDisplaySettings(settings);
  // Reaches one degree to each side, while 400 pixels of 96 dpi at 1:10,000 are about 1.06 km,
  // roughly a hundredth of a degree. One cell is therefore enough to cover the view.
  auto coverage = senc_iterator_test::MakeCoverage(senc_iterator_test::Rect(1, -1, 1, -1), 7);
  const std::vector<s57::CFeature*> features{coverage.get()};
  const auto view = draw_object_test::View96();
  auto dc = plat::gdi::DeviceContext::CreateImage(400, 300);
  const s57::CCellQuery query;
  const s57::CCellScaleClassifier classifier(query);
  const plat::gdi::RectL all{0, 0, 400, 300};
  CMadeBands bands({{0x0105, false, {{Cell(L"AA500001", 0x0105), features}}},
                    {0x0104, false, {{Cell(L"AA400001", 0x0104), features}}}});
  worker.Draw(*dc, all, all, *view, classifier, bands);
  EXPECT_EQ(worker.BandsRead(), 1u);
  // One call only: the walk ends as soon as the first band covers the view, and the second is not
  // even asked for.
  EXPECT_EQ(bands.Asked(), 1u);

  // Without coverage every band is read.
  CChartDrawWorker plain(std::make_unique<CDrawingList>());
  plain.SetPresentationLibrary(library);
  CMadeBands both({{0x0105, false, {{Cell(L"AA500001", 0x0105), {}}}},
                   {0x0104, false, {{Cell(L"AA400001", 0x0104), {}}}}});
  plain.Draw(*dc, all, all, *view, classifier, both);
  EXPECT_EQ(plain.BandsRead(), 2u);
  // Two calls that return a band and a third that finds the end.
  EXPECT_EQ(both.Asked(), 3u);
}

// --- Drawn-feature tree -------------------------------------------------------

TEST(DrawnFeatureTree, RelatedFeaturesWithAndWithoutRecords) {
  const auto view = draw_object_test::View96();
  const pvc::CGeoPos centre = draw_object_test::At(*view, 200, 150);
  // A green can buoy.
  auto master = senc_iterator_test::MakePoint(uint16_t(s57::CObjectClass::FromAcronym(L"BOYLAT")), centre, 1,
                                              {{4, "2"}, {75, "4"}});
  // SCAMIN 1000 hides the light at 1:10,000.
  auto light = senc_iterator_test::MakePoint(uint16_t(s57::CObjectClass::FromAcronym(L"LIGHTS")), centre, 2,
                                             {{133, "1000"}});
  // Set before AddFeature, so that the light is portrayed along with its master and gets a record
  // of its own, even though it is not drawn.
  master->SetSlaves({light.get()});

  const s57::CCellDirectoryEntry cell = Cell(L"AA500001", 0x0105);
  s57::CChartDisplaySettings settings;
  CDrawingList list;
  list.SetPresentationLibraries({Library(), nullptr});
  list.BeginPass(true, true, true, view.get(), &settings);
  // The nodes carry this very pointer, as the checks on cell show, so the entry has to outlive the
  // list and the tree.
  list.BeginCell(&cell, false);
  list.AddFeature(*master);
  list.FinishBand(0x0105, 0, view->ViewportRect(), true);
  // Five pixels square around the buoy at 200, 150. The light lies at the same point but was not
  // drawn, so only one feature is hit.
  s57::SDrawnObjects hits = s57::CollectDrawnObjects(list, {198, 148, 203, 153});
  ASSERT_EQ(hits.features.size(), 1u);
  EXPECT_EQ(s57::CurrentTopFeature(hits), master.get());

  std::vector<s57::SDrawnFeature> tree;
  s57::BuildDrawnFeature(tree, *master, hits, nullptr);
  ASSERT_EQ(tree.size(), 1u);
  const s57::SDrawnFeature& buoy = tree[0];
  EXPECT_EQ(buoy.state, CDrawingList::kDrawn);
  EXPECT_EQ(buoy.hitKind, s57::kHitPoint);
  EXPECT_EQ(buoy.cell, &cell);
  EXPECT_LT(buoy.pointPriority, 10);
  ASSERT_EQ(buoy.related.size(), 1u);
  EXPECT_EQ(buoy.related[0].state, CDrawingList::kBelowScamin);
  // 255 marks a node that drew no point symbol; the record made from it below turns this into -1.
  EXPECT_EQ(buoy.related[0].pointPriority, 255);
  EXPECT_EQ(buoy.related[0].cell, &cell);

  const s57::SDrawnFeatureRecord record = s57::SFeatureInfo::FromHit(buoy);
  EXPECT_EQ(record.identifier.cell, cell.identifier);
  EXPECT_EQ(record.identifier.foid.fidn, 1u);
  // The reason follows the state: 0 for a drawn feature, 2 for one hidden by SCAMIN, and 3, in the
  // next test, for one without a record.
  EXPECT_EQ(record.invisibilityReason, 0);
  EXPECT_EQ(record.drawnPrimitive, 1);
  ASSERT_EQ(record.slaves.size(), 1u);
  EXPECT_EQ(record.slaves[0].invisibilityReason, 2);
  EXPECT_EQ(record.slaves[0].pointPriority, -1);
  EXPECT_EQ(record.slaves[0].areaPriority, -1);

  // Outside the symbol nothing is hit.
  EXPECT_TRUE(s57::CollectDrawnObjects(list, {300, 20, 303, 23}).features.empty());
}

TEST(DrawnFeatureTree, NodesWithoutRecordsTakeTheirParentsCell) {
  const auto view = draw_object_test::View96();
  const pvc::CGeoPos centre = draw_object_test::At(*view, 200, 150);
  auto parent = senc_iterator_test::MakePoint(uint16_t(s57::CObjectClass::FromAcronym(L"BOYLAT")), centre, 1);
  auto child = senc_iterator_test::MakePoint(uint16_t(s57::CObjectClass::FromAcronym(L"LIGHTS")), centre, 2);
  const s57::CCellDirectoryEntry cell = Cell(L"AA500001", 0x0105);
  CDrawingList list;
  list.SetPresentationLibraries({Library(), nullptr});
  s57::CChartDisplaySettings settings;
  list.BeginPass(true, false, true, view.get(), &settings);
  list.BeginCell(&cell, false);
  // Only the parent is portrayed: the child joins it afterwards and has no
  // record.
  list.PortrayFeature(*parent);
  // Joined only after the portrayal; done earlier, the child could have received a record and the
  // fallback would not be tested.
  parent->SetSlaves({child.get()});
  s57::SDrawnObjects hits;
  hits.list = &list;
  // The hit is put in by hand with no objects, since no band was finished that could be searched.
  hits.features.push_back({parent.get(), {}});
  const CDrawingList::SKeyedFeature* record = list.FindKeyedFeature(parent.get());
  ASSERT_NE(record, nullptr);
  std::vector<s57::SDrawnFeature> tree;
  s57::BuildDrawnFeature(tree, *parent, hits, nullptr);
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(list.FindKeyedFeature(child.get()), nullptr);
  EXPECT_EQ(tree[0].cell, &cell);
  ASSERT_EQ(tree[0].related.size(), 1u);
  EXPECT_EQ(tree[0].related[0].state, CDrawingList::kNoLookup);
  // The child has no record to name a cell, so it takes the one found for its parent.
  EXPECT_EQ(tree[0].related[0].cell, &cell);
  EXPECT_EQ(tree[0].related[0].pointPriority, 255);

  // A feature without a record and no default cell: a record with an empty
  // cell name and usage 0.
  s57::SDrawnObjects none;
  none.list = &list;
  auto lone = senc_iterator_test::MakePoint(uint16_t(s57::CObjectClass::FromAcronym(L"BOYLAT")), centre, 9);
  std::vector<s57::SDrawnFeature> single;
  s57::BuildDrawnFeature(single, *lone, none, nullptr);
  ASSERT_EQ(single.size(), 1u);
  const s57::SDrawnFeatureRecord r = s57::SFeatureInfo::FromHit(single[0]);
  EXPECT_TRUE(r.identifier.cell.name.empty());
  EXPECT_EQ(r.identifier.cell.productAndUsage, 0u);
  EXPECT_EQ(r.identifier.foid.fidn, 9u);
  EXPECT_EQ(r.invisibilityReason, 3);
  EXPECT_EQ(r.pointPriority, -1);

  // Copies are deep; a move empties the source's related nodes.
  s57::SDrawnFeature copy = tree[0];
  EXPECT_EQ(copy.related.size(), tree[0].related.size());
  s57::SDrawnFeature moved = std::move(copy);
  // Reads the source after the move on purpose: its related nodes must have gone over to the new
  // owner, not been copied.
  EXPECT_TRUE(copy.related.empty());
  EXPECT_EQ(moved.related.size(), tree[0].related.size());
}


TEST(DrawnFeatureTree, HitKindIsTheSmallestOfTheObjectsHit) {
  // A built-up area filled and outlined.
  qvx::CProgressMonitor monitor;
  auto library = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");
  const int32_t buaare = int32_t(s57::CObjectClass::FromAcronym(L"BUAARE"));
  for (const bool plain : {true, false})
    ASSERT_TRUE(library->AddSymbology(
        buaare,
        s57::CPresentationLibrary::MakeSymbology(3, plain, 3, false, 0, 22240, {}, L"AC(CHBRN);LS(SOLD,2,CHBLK)",
                                                 library.get()),
        0, true));
  const auto view = draw_object_test::View96();
  // Reaches 0.002 degrees to each side, about 223 m or 84 pixels at 1:10,000, so both the inside
  // and the outline lie within the view.
  auto area =
      senc_iterator_test::MakeArea(uint16_t(buaare), {}, senc_iterator_test::Rect(0.002, -0.002, 0.002, -0.002), 5);
  s57::CChartDisplaySettings settings;
  settings.SetViewingGroup(22240, true);
  const s57::CCellDirectoryEntry cell = Cell(L"AA500001", 0x0105);
  CDrawingList list;
  list.SetPresentationLibraries({library, nullptr});
  list.BeginPass(true, false, true, view.get(), &settings);
  list.BeginCell(&cell, false);
  list.AddFeature(*area);
  list.FinishBand(0x0105, 0, view->ViewportRect(), true);

  plat::gdi::PointF edge;
  view->PointPos(edge, pvc::CGeoPos(0, senc_iterator_test::Deg(-0.002)));
  // The outline's pixel comes from the view's own projection, so the narrow rectangle below really
  // lies on it.
  const int ex = int(std::lround(edge.X));
  struct SCase {
    plat::gdi::RectL rect;
    int32_t kind;
  };
  // Inside only the fill is hit; on the outline line and fill, and the line
  // counts.
  for (const SCase& c :
       {SCase{{199, 149, 202, 152}, s57::kHitFill}, SCase{{ex - 1, 149, ex + 2, 152}, s57::kHitLine}}) {
    const s57::SDrawnObjects hits = s57::CollectDrawnObjects(list, c.rect);
    ASSERT_EQ(hits.features.size(), 1u) << c.rect.left;
    // On the outline two drawn objects are hit, yet they are reduced to a single entry that keeps
    // the smaller kind, so the line wins over the fill.
    ASSERT_EQ(hits.features[0].hits.size(), 1u);
    EXPECT_EQ(hits.features[0].hits[0].kind, c.kind) << c.rect.left;
    std::vector<s57::SDrawnFeature> tree;
    s57::BuildDrawnFeature(tree, *area, hits, nullptr);
    EXPECT_EQ(tree.at(0).hitKind, c.kind);
    // The priority is the 3 given to the symbology, and it is the same whether the line or the
    // fill was hit.
    EXPECT_EQ(tree.at(0).areaPriority, 3);
  }
}

} // namespace chart_draw_test
