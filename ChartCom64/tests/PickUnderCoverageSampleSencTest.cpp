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

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pick_under_coverage_test {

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

} // namespace pick_under_coverage_test
