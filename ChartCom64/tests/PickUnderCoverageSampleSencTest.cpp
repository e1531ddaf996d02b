// The features a pick lists where cells of two scales overlap: ECDIS Chart
// 1's AA5C1NOO (1:14,000) lies inside AA4C1XMS (1:60,000). The larger-scale
// cell is drawn last, and its opaque depth area paints over everything of
// the smaller-scale cell inside its panel; the pick lists there only what
// can be seen, and outside the panel the smaller-scale cell's features.
#include "portrayal/SencChartDraw.h"
#include "preslib/PresentationLibrary.h"
#include "senc/Senc.h"

#include <plat/Text.h>
#include <plat/gdi/DeviceContext.h>
#include <qvx/ProgressMonitor.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/model/Feature.h>
#include <s57/store/CellDirectory.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <gtest/gtest.h>

#include "SampleSencCellTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pick_under_coverage_test {

namespace fs = std::filesystem;

TEST(PickUnderCoverage, FeaturesPaintedOverByALargerScaleCellAreNotListed) {
  std::unique_ptr<sencstatetest::CTestSenc> senc(sample_senc_test::NewSampleSenc("qv_pick_under_coverage", false));
  auto opened = std::make_shared<s57::CSenc>();
  opened->Open(senc->Folder(), false);
  std::shared_ptr<const s57::CCellDirectoryEntry> panel;
  for (const auto& [id, slot] : opened->GetState()->GetSlots())
    if (id.name == L"AA5C1NOO")
      panel = opened->FindCellEntry(id);
  ASSERT_NE(panel, nullptr);
  qvx::CProgressMonitor monitor;
  auto library = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");

  // AA5C1NOO at its compilation scale, every group on, as s57draw draws it.
  const pvc::CGeoRect& r = panel->extent;
  vc::CGeoPix_MercatorWGS84 view;
  view.SetSize({988, 991});
  view.SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96));
  view.SetDisplayScale(panel->compilationScale, {-1, -1});
  view.SetPosition(pvc::CGeoPoint((double(r.latN) + r.latS) * 0.5e-7, (double(r.lonE) + r.lonW) * 0.5e-7), {-1, -1});
  s57::CChartDisplaySettings settings;
  settings.SetViewingGroupRange(0, s57::CChartDisplaySettings::kViewingGroupCount, true);
  settings.SetTextGroupRange(0, s57::CChartDisplaySettings::kTextGroupCount, true);
  s57::CSencChartDraw draw;
  draw.SetSenc(opened);
  draw.SetPresentationLibrary(library);
  draw.SetDisplaySettings(settings);
  draw.PrepareDraw({0, 0}, 96);
  auto dc = plat::gdi::DeviceContext::CreateImage(988, 991);
  const plat::gdi::RectL all{0, 0, 988, 991};
  draw.Draw(*dc, all, all, view, true);

  auto cellsAt = [&](int x, int y) {
    std::vector<s57::SDrawnFeature> tree;
    draw.QueryDrawnFeatures(tree, {x, y, x + 1, y + 1}, view, true, &draw, false);
    std::multiset<std::string> cells;
    for (const s57::SDrawnFeature& node : tree)
      cells.insert(node.cell ? plat::text::ToUtf8(node.cell->identifier.name) : "-");
    return cells;
  };
  // The panel's middle (AA5C1NOO's depth area and restricted area) and its
  // frame's corner, outside the panel (AA4C1XMS's depth area).
  const auto inside = cellsAt(494, 495);
  EXPECT_EQ(inside.count("AA4C1XMS"), 0u) << "painted over by AA5C1NOO's depth area";
  EXPECT_GE(inside.count("AA5C1NOO"), 2u);
  const auto outside = cellsAt(5, 5);
  EXPECT_EQ(outside.count("AA5C1NOO"), 0u);
  EXPECT_GE(outside.count("AA4C1XMS"), 1u);
}

// AA4C1XMS (1:60,000) with the Chart 1 panels (1:14,000) over it, which
// have no coverage areas: their extents hide what lies under them. Between
// two panels (x 297 to 307) lay the right-hand ends of the texts of
// AA4C1XMS's light vessel, which stands inside a panel, and the pick there
// listed the vessel.
TEST(PickUnderCoverage, NothingOfASmallerScaleCellShowsFromUnderThePanels) {
  std::unique_ptr<sencstatetest::CTestSenc> senc(sample_senc_test::NewSampleSenc("qv_hidden_under_panels", false));
  auto opened = std::make_shared<s57::CSenc>();
  opened->Open(senc->Folder(), false);
  std::shared_ptr<const s57::CCellDirectoryEntry> chart;
  for (const auto& [id, slot] : opened->GetState()->GetSlots())
    if (id.name == L"AA4C1XMS")
      chart = opened->FindCellEntry(id);
  ASSERT_NE(chart, nullptr);
  qvx::CProgressMonitor monitor;
  auto library = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");
  // AA4C1XMS at its compilation scale, every group on, as s57draw draws it.
  const pvc::CGeoRect& r = chart->extent;
  constexpr int kWidth = 1040, kHeight = 1041;
  vc::CGeoPix_MercatorWGS84 view;
  view.SetSize({kWidth, kHeight});
  view.SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96));
  view.SetDisplayScale(chart->compilationScale, {-1, -1});
  view.SetPosition(pvc::CGeoPoint((double(r.latN) + r.latS) * 0.5e-7, (double(r.lonE) + r.lonW) * 0.5e-7), {-1, -1});
  for (const bool declutter : {false, true}) {
    SCOPED_TRACE(declutter ? "overlapping cells decluttered" : "overlapping cells drawn together");
    s57::CChartDisplaySettings settings;
    settings.SetViewingGroupRange(0, s57::CChartDisplaySettings::kViewingGroupCount, true);
    settings.SetTextGroupRange(0, s57::CChartDisplaySettings::kTextGroupCount, true);
    settings.DeclutterOverlappingCells = declutter;
    s57::CSencChartDraw draw;
    draw.SetSenc(opened);
    draw.SetPresentationLibrary(library);
    draw.SetDisplaySettings(settings);
    draw.PrepareDraw({0, 0}, 96);
    auto dc = plat::gdi::DeviceContext::CreateImage(kWidth, kHeight);
    const plat::gdi::RectL all{0, 0, kWidth, kHeight};
    draw.Draw(*dc, all, all, view, true);
    const auto picture = dc->Snapshot();
    const auto colourAt = [&](int x, int y) {
      plat::gdi::ARGB c = 0;
      picture->GetPixel(x, y, c);
      return c;
    };
    // The gap shows AA4C1XMS's depth area alone, in one colour.
    const plat::gdi::ARGB sea = colourAt(297, 650);
    int others = 0;
    for (int y = 650; y < 720; ++y)
      for (int x = 297; x < 308; ++x)
        others += colourAt(x, y) != sea;
    EXPECT_EQ(others, 0) << "pixels of texts in the gap";
    // Its own texts where no panel lies are drawn: the title above the
    // panels has dark pixels.
    int dark = 0;
    for (int y = 68; y < 86; ++y)
      for (int x = 70; x < 220; ++x)
        dark += (colourAt(x, y) & 0xFFu) < 0x40u;
    EXPECT_GT(dark, 50) << "the title of AA4C1XMS";

    std::vector<s57::SDrawnFeature> tree;
    draw.QueryDrawnFeatures(tree, {302, 666, 303, 667}, view, true, &draw, false);
    std::set<std::string> found;
    for (const s57::SDrawnFeature& node : tree)
      if (node.feature && node.cell)
        found.insert(plat::text::ToUtf8(node.cell->identifier.name) + " " +
                     plat::text::ToUtf8(s57::CObjectClass::GetAcronym(s57::ObjectCode(node.feature->ObjectCode()))));
    EXPECT_EQ(found, (std::set<std::string>{"AA4C1XMS DEPARE"}));
  }
}

// ECDIS Chart 1 in full and its 1:14,000 panels alone (a SENC of theirs),
// drawn in one view, every group on. AA4C1XMS (1:60,000) lies under the
// panels, which have no coverage areas: their extents hide it.
class CPanelsAlone {
public:
  CPanelsAlone()
      : m_full(sample_senc_test::NewSampleSenc("qv_panels_alone", false)), m_library(NewLibrary()) {
    const fs::path panels = m_full->Root() / "panels";
    EXPECT_TRUE(senc_iterator_test::SencToolSucceeds({"create", panels.string()}));
    const fs::path data = fs::path(QV_SHARED_DATA) / "s57" / "ecdis_chart1" / "ENC_ROOT";
    for (const auto& file : fs::directory_iterator(data))
      if (file.path().filename().string().rfind("AA5", 0) == 0) {
        EXPECT_TRUE(senc_iterator_test::SencToolSucceeds({"cellfile", panels.string(), file.path().string()}))
            << file.path();
      }
    m_fullSenc->Open(m_full->Folder(), false);
    m_panelSenc->Open(file::CFolderName(panels.wstring() + L"/"), false);
    for (const auto& [id, slot] : m_fullSenc->GetState()->GetSlots())
      if (const auto entry = m_fullSenc->FindCellEntry(id))
        m_entries[plat::text::ToUtf8(id.name)] = entry;
    for (const auto& [name, entry] : m_entries)
      if (name.rfind("AA5", 0) == 0)
        m_panels.push_back(entry->extent);
  }

  const s57::CCellDirectoryEntry& Entry(const std::string& name) const { return *m_entries.at(name); }
  size_t PanelCount() const { return m_panels.size(); }

  // Whether the pixels of the box (right and bottom exclusive) and one
  // pixel round it lie within one panel.
  bool UnderAPanel(const geo::CGeoPix& view, int l, int t, int r, int b) const {
    pvc::CGeoPos nw, se;
    view.PixelToGeoPos(nw, plat::gdi::PointF{float(l - 1), float(t - 1)});
    view.PixelToGeoPos(se, plat::gdi::PointF{float(r + 1), float(b + 1)});
    return std::any_of(m_panels.begin(), m_panels.end(), [&](const pvc::CGeoRect& e) {
      return nw.lat < e.latN && se.lat > e.latS && nw.lon > e.lonW && se.lon < e.lonE;
    });
  }

  // A chart draw over the full SENC or the panels' one, having drawn the
  // view in the palette.
  struct SDrawn {
    std::unique_ptr<s57::CSencChartDraw> draw = std::make_unique<s57::CSencChartDraw>();
    std::unique_ptr<plat::gdi::Bitmap> picture;
  };
  SDrawn Draw(bool full, const geo::CGeoPix& view, int palette = 0) const {
    SDrawn drawn;
    s57::CChartDisplaySettings settings;
    settings.SetViewingGroupRange(0, s57::CChartDisplaySettings::kViewingGroupCount, true);
    settings.SetTextGroupRange(0, s57::CChartDisplaySettings::kTextGroupCount, true);
    drawn.draw->SetSenc(full ? m_fullSenc : m_panelSenc);
    drawn.draw->SetPresentationLibrary(m_library);
    drawn.draw->SetDisplaySettings(settings);
    drawn.draw->SetColourScheme({palette, 1.0, 1.0});
    drawn.draw->PrepareDraw({0, 0}, 96);
    const plat::gdi::Size size = view.GetSize();
    auto dc = plat::gdi::DeviceContext::CreateImage(size.Width, size.Height);
    const plat::gdi::RectL all{0, 0, size.Width, size.Height};
    drawn.draw->Draw(*dc, all, all, view, true);
    drawn.picture = dc->Snapshot();
    return drawn;
  }

  // The cells and classes a pick of the box lists, as "CELL CLASS".
  static std::set<std::string> Picked(s57::CSencChartDraw& draw, const geo::CGeoPix& view, const plat::gdi::RectL& box) {
    std::vector<s57::SDrawnFeature> tree;
    draw.QueryDrawnFeatures(tree, box, view, true, &draw, false);
    std::set<std::string> found;
    for (const s57::SDrawnFeature& node : tree)
      if (node.feature && node.cell)
        found.insert(plat::text::ToUtf8(node.cell->identifier.name) + " " +
                     plat::text::ToUtf8(s57::CObjectClass::GetAcronym(s57::ObjectCode(node.feature->ObjectCode()))));
    return found;
  }

private:
  static std::shared_ptr<s57::CPresentationLibrary> NewLibrary() {
    qvx::CProgressMonitor monitor;
    return std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");
  }
  std::unique_ptr<sencstatetest::CTestSenc> m_full;
  std::shared_ptr<s57::CPresentationLibrary> m_library;
  std::shared_ptr<s57::CSenc> m_fullSenc = std::make_shared<s57::CSenc>();
  std::shared_ptr<s57::CSenc> m_panelSenc = std::make_shared<s57::CSenc>();
  std::map<std::string, std::shared_ptr<const s57::CCellDirectoryEntry>> m_entries;
  std::vector<pvc::CGeoRect> m_panels;
};

std::unique_ptr<vc::CGeoPix_MercatorWGS84> ViewAt(double lat, double lon, uint32_t scale, int width, int height) {
  auto view = std::make_unique<vc::CGeoPix_MercatorWGS84>();
  view->SetSize({width, height});
  view->SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96));
  view->SetDisplayScale(scale, {-1, -1});
  view->SetPosition(pvc::CGeoPoint(lat, lon), {-1, -1});
  return view;
}

std::pair<double, double> CentreOf(const s57::CCellDirectoryEntry& e) {
  return {(double(e.extent.latN) + e.extent.latS) * 0.5e-7, (double(e.extent.lonE) + e.extent.lonW) * 0.5e-7};
}

// Under the panels the full chart shows what the panels alone show, pixel
// for pixel, wherever the view's edges cut them: nothing of AA4C1XMS, not
// its texts reaching in from a light vessel, nor its fills, lines and
// soundings where the panels draw nothing. Between the panels AA4C1XMS is
// drawn.
TEST(PickUnderCoverage, UnderThePanelsTheChartShowsThePanelsAloneWhereverTheViewCutsThem) {
  const CPanelsAlone chart;
  ASSERT_EQ(chart.PanelCount(), 13u);
  const auto [wooLat, wooLon] = CentreOf(chart.Entry("AA5C1WOO"));
  struct Row {
    const char* why;
    double lat, lon;
    uint32_t scale;
    int width, height, palette;
  };
  const Row rows[] = {
      {"panels cut by the top and bottom edges", 15.0464, -5.0992, 60000, 600, 100, 0},
      {"a panel cut by the left and right edges", wooLat, wooLon, 60000, 100, 600, 0},
      {"1:30,000 over 1920 x 1080, every edge cutting panels", 15.0164, -5.0992, 30000, 1920, 1080, 0},
      {"the same at NIGHT", 15.0164, -5.0992, 30000, 1920, 1080, 4},
      {"AA5C1WOO at 1:60,000", wooLat, wooLon, 60000, 242, 243, 0},
      {"AA5C1WOO at 1:40,000", wooLat, wooLon, 40000, 356, 356, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    const auto view = ViewAt(r.lat, r.lon, r.scale, r.width, r.height);
    const auto full = chart.Draw(true, *view, r.palette);
    const auto alone = chart.Draw(false, *view, r.palette);
    ASSERT_TRUE(full.picture && alone.picture);
    int under = 0, differing = 0, shownBeside = 0;
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        plat::gdi::ARGB a = 0, b = 0;
        full.picture->GetPixel(x, y, a);
        alone.picture->GetPixel(x, y, b);
        if (chart.UnderAPanel(*view, x, y, x + 1, y + 1)) {
          ++under;
          differing += a != b;
        } else {
          shownBeside += a != b;
        }
      }
    EXPECT_GT(under, r.width * r.height / 20) << "the view lies over panels";
    EXPECT_EQ(differing, 0) << "pixels of AA4C1XMS under the panels";
    EXPECT_GT(shownBeside, 0) << "AA4C1XMS drawn beside the panels";
  }
}

// A pick answers what the picture shows: over a grid of 1:60,000 views
// whose edges cut the panels (each edge of the view cutting some), at
// radius 0 and 3, a box under a panel lists what the panels alone list
// there and nothing of AA4C1XMS; beside the panels AA4C1XMS is found.
TEST(PickUnderCoverage, APickUnderThePanelsFindsOnlyWhatThePanelsDraw) {
  const CPanelsAlone chart;
  const auto [wooLat, wooLon] = CentreOf(chart.Entry("AA5C1WOO"));
  struct Row {
    double lat, lon;
    int width, height;
  };
  const Row rows[] = {{15.0464, -5.0992, 600, 400}, {15.0464, -5.0992, 600, 100}, {wooLat, wooLon, 100, 600}};
  int under = 0, besideWithChart = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.width) + " x " + std::to_string(r.height));
    const auto view = ViewAt(r.lat, r.lon, 60000, r.width, r.height);
    auto full = chart.Draw(true, *view);
    auto alone = chart.Draw(false, *view);
    for (const int radius : {0, 3})
      for (int y = 5; y < r.height; y += 19)
        for (int x = 5; x < r.width; x += 23) {
          const plat::gdi::RectL box{x - radius, y - radius, x + radius + 1, y + radius + 1};
          const auto found = CPanelsAlone::Picked(*full.draw, *view, box);
          const bool chartFound = std::any_of(found.begin(), found.end(),
                                              [](const std::string& f) { return f.rfind("AA4C1XMS", 0) == 0; });
          if (!chart.UnderAPanel(*view, box.left, box.top, box.right, box.bottom)) {
            besideWithChart += chartFound;
            continue;
          }
          ++under;
          EXPECT_EQ(found, CPanelsAlone::Picked(*alone.draw, *view, box)) << x << "," << y << " radius " << radius;
        }
  }
  EXPECT_GT(under, 200);
  EXPECT_GT(besideWithChart, 40);
}

} // namespace pick_under_coverage_test
