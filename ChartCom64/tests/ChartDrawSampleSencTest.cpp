// The chart draw on US5HA24M as the importer's tool installs it into a SENC
// and the SDK reads it back, with the edition 4.0 library: the harbour at
// 1:15,000 on 1920 x 1080 pixels shows land, the no-data fill and the
// buoys' colours; the features drawn at a lateral buoy's pixel are that
// buoy, drawn at point priority 8, with its light below it; an empty sea
// pixel gives only the area features there.
#include "portrayal/SencChartDraw.h"
#include "preslib/PresentationLibrary.h"
#include "senc/Senc.h"
#include "senc/SencIterator.h"
#include "senc/SencIteratorLookup.h"

#include <plat/Text.h>
#include <plat/gdi/DeviceContext.h>
#include <qvx/ProgressMonitor.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/model/Feature.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <gtest/gtest.h>

#include "SencIteratorTestSupport.h"

#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace chart_draw_sample_test {

using s57::CSencChartDraw;

class ChartDrawSenc : public testing::Test {
protected:
  static void SetUpTestSuite() {
    senc = new sencstatetest::CTestSenc("qv_chartdraw_samples");
    const std::filesystem::path data = std::filesystem::path(QV_SHARED_DATA) / "s57";
    EXPECT_TRUE(senc_iterator_test::SencToolSucceeds({"cellfile", plat::text::ToUtf8(senc->Folder().AsString()),
                                                      (data / "noaa_US5HA24M/US5HA24M/US5HA24M.000").string()}));
    qvx::CProgressMonitor monitor;
    library = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");
  }
  static void TearDownTestSuite() {
    delete senc;
    senc = nullptr;
    library.reset();
  }

  void SetUp() override {
    opened = std::make_shared<s57::CSenc>();
    opened->Open(senc->Folder(), false);
    draw = std::make_unique<CSencChartDraw>();
    draw->SetSenc(opened);
    draw->SetPresentationLibrary(library);
    view.SetSize({1920, 1080});
    view.SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96));
    view.SetDisplayScale(15000, {-1, -1});
    // The middle of the harbour cell.
    view.SetPosition(pvc::CGeoPoint(20.8802, -156.6813), {-1, -1});
  }
  void TearDown() override {
    draw.reset();
    opened.reset();
  }

  std::vector<s57::SDrawnFeature> FeaturesAt(int x, int y) {
    std::vector<s57::SDrawnFeature> result;
    draw->QueryDrawnFeatures(result, {x, y, x + 1, y + 1}, view, true, draw.get(), false);
    return result;
  }

  static sencstatetest::CTestSenc* senc;
  static std::shared_ptr<s57::CPresentationLibrary> library;
  std::shared_ptr<s57::CSenc> opened;
  std::unique_ptr<CSencChartDraw> draw;
  vc::CGeoPix_MercatorWGS84 view;
};

sencstatetest::CTestSenc* ChartDrawSenc::senc = nullptr;
std::shared_ptr<s57::CPresentationLibrary> ChartDrawSenc::library;

TEST_F(ChartDrawSenc, HarbourShowsLandNoDataAndBuoys) {
  draw->PrepareDraw({0, 0}, 96);
  auto dc = plat::gdi::DeviceContext::CreateImage(1920, 1080);
  const plat::gdi::RectL all{0, 0, 1920, 1080};
  draw->Draw(*dc, all, all, view, true);
  draw->AfterDraw(true);
  EXPECT_FALSE(draw->OverscaleFactor(15000));
  const uint32_t* colours = draw->Worker().Palette().GetRgbQuadTable();
  ASSERT_NE(colours, nullptr);
  // Colour numbers of land, the no-data pattern's grey and the lateral
  // buoys' green and red.
  const std::map<int, const char*> wanted{{44, "LANDA"}, {26, "CHGRD"}, {29, "CHGRN"}, {28, "CHRED"}};
  std::map<int, int> counts;
  const auto picture = dc->Snapshot();
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1920; ++x) {
      plat::gdi::ARGB c = 0;
      picture->GetPixel(x, y, c);
      for (const auto& [number, name] : wanted)
        counts[number] += (c & 0xFFFFFFu) == colours[number];
    }
  EXPECT_GT(counts[44], 1920 * 1080 / 4) << "LANDA";
  EXPECT_GT(counts[26], 2000) << "CHGRD";
  EXPECT_GT(counts[29], 50) << "CHGRN";
  EXPECT_GT(counts[28], 50) << "CHRED";
  // The drawing list is empty again.
  EXPECT_EQ(draw->WorkerDrawingList().LayerCount(), 0);
}

TEST_F(ChartDrawSenc, FeaturesAtABuoyAndAtEmptySea) {
  const s57::SCellIdentifier cell{L"US5HA24M", 0x0105};
  const s57::SFeatureIdentifier buoyId{cell, {550, 275512717, 4226}};
  draw->PrepareDraw({0, 0}, 96);
  // Load the cell by drawing it once, then find the buoy's pixel.
  auto dc = plat::gdi::DeviceContext::CreateImage(1920, 1080);
  const plat::gdi::RectL all{0, 0, 1920, 1080};
  draw->Draw(*dc, all, all, view, true);
  const s57::CFeature* buoy = s57::FindFeature(*opened->GetState(), buoyId);
  ASSERT_NE(buoy, nullptr);
  ASSERT_EQ(buoy->Geometry(), s57::FG_Point);
  plat::gdi::PointF at;
  view.PointPos(at, static_cast<const s57::CFeature_Point&>(*buoy).Position());

  const auto result = FeaturesAt(int(at.X), int(at.Y));
  const s57::SDrawnFeature* node = nullptr;
  for (const s57::SDrawnFeature& n : result)
    if (n.feature == buoy)
      node = &n;
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->state, s57::CDrawingList::kDrawn);
  EXPECT_EQ(node->pointPriority, 8);
  EXPECT_EQ(node->hitKind, s57::kHitPoint);
  ASSERT_NE(node->cell, nullptr);
  EXPECT_EQ(node->cell->identifier, cell);
  const uint32_t lights = s57::CObjectClass::FromAcronym(L"LIGHTS");
  // The buoy's light is drawn by the light procedure, so the query gives
  // it visible beside its buoy, and as a record too.
  ASSERT_FALSE(node->related.empty());
  const s57::SDrawnFeature& light = node->related[0];
  EXPECT_EQ(light.feature->ObjectCode(), lights);
  EXPECT_EQ(light.state, s57::CDrawingList::kDrawn);
  EXPECT_EQ(s57::SFeatureInfo::FromHit(light).invisibilityReason, s57::SFeatureInfo::Visible);
  const s57::SDrawnFeatureRecord record = s57::SFeatureInfo::FromHit(*node);
  EXPECT_EQ(record.identifier, buoyId);
  EXPECT_EQ(record.pointPriority, 8);
  EXPECT_EQ(record.linePriority, -1);

  // At an empty sea pixel west of the harbour only areas are there, the
  // depth area among them.
  const auto sea = FeaturesAt(200, 900);
  ASSERT_FALSE(sea.empty());
  bool depthArea = false;
  for (const s57::SDrawnFeature& n : sea) {
    ASSERT_NE(n.feature, nullptr);
    EXPECT_EQ(n.feature->Geometry(), s57::FG_Area)
        << plat::text::ToUtf8(s57::CObjectClass::GetAcronym(s57::ObjectCode(n.feature->ObjectCode())));
    depthArea |= n.feature->ObjectCode() == s57::CObjectClass::FromAcronym(L"DEPARE");
  }
  EXPECT_TRUE(depthArea);
}

// A caller's rectangle may be any rectangle of ints: at their ends, the
// widening for the query's margin neither overflows nor loses the view.
TEST_F(ChartDrawSenc, RectanglesAtTheEndsOfIntQueryWithoutOverflow) {
  draw->PrepareDraw({0, 0}, 96);
  auto dc = plat::gdi::DeviceContext::CreateImage(1920, 1080);
  const plat::gdi::RectL all{0, 0, 1920, 1080};
  draw->Draw(*dc, all, all, view, true);
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  struct SCase {
    plat::gdi::RectL rect;
    bool finds;
  };
  for (const SCase& c : {SCase{{kMin, kMin, kMax, kMax}, true}, SCase{{kMin, kMin, 1920, 1080}, true},
                         SCase{{0, 0, kMax, kMax}, true}, SCase{{kMin, kMin, kMin + 1, kMin + 1}, false},
                         SCase{{kMax - 1, kMax - 1, kMax, kMax}, false}}) {
    std::vector<s57::SDrawnFeature> result;
    draw->QueryDrawnFeatures(result, c.rect, view, true, draw.get(), false);
    EXPECT_EQ(!result.empty(), c.finds) << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
                                        << c.rect.bottom;
  }
}

} // namespace chart_draw_sample_test
