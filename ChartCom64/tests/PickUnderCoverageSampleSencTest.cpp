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

} // namespace pick_under_coverage_test
