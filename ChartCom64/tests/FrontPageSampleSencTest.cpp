// The front page over the demo's SENC (US5HA24M installed from its exchange
// set, US4MD81M from its base and update files, and the ECDIS Chart 1 set,
// each by the importer's own tool): picks made through the chart draw at a
// lit buoy, on a depth contour between depth areas, in the harbour's
// restricted and caution areas and in a restricted area of US4MD81M, each
// page written with the pages it links to as HTML files, parsed as a
// browser parses them and rendered by headless Chromium (QV_PICTURE_DIR,
// else the tests' temporary folder); the cell table's row of US5HA24M; and
// a lateral buoy of AA5C1QO2 with its topmark and light, taken from the
// cell's master-slave pointers, read as one block.
//
// Values from GDAL:
//   ogrinfo -ro -q -sql "select * from DSID" US5HA24M.000
//     DSID_INTU 5, DSID_EDTN 8, DSID_UPDN 0, DSID_ISDT 20170829
//   ogrinfo -ro -q -dialect sqlite -sql "select FIDN, ST_AsText(ST_PointOnSurface(geometry)) from CTNARE
//       where FIDN=708349630" US5HA24M.000
//     POINT(-156.707721 20.874571)  (inside the whale sanctuary RESARE too)
//   ogrinfo -ro -q -dialect sqlite -sql "select FIDN, ST_AsText(ST_PointOnSurface(geometry)) from RESARE
//       where FIDN=32648041" US4MD81M.000
//     POINT(-76.508356 38.657094)
//   ogrinfo -ro -q -oo RETURN_LINKS=ON AA5C1QO2.000 BOYLAT
//     BOYLAT 1810/-1319046186/1085 with two LNAM_REFS
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "portrayal/LightPolicy.h"
#include "portrayal/SencChartDraw.h"
#include "preslib/PresentationLibrary.h"
#include "senc/Senc.h"
#include "senc/SencIterator.h"

#include <dag/GridList.h>
#include <dag/HorizontalDatumSevenTerm.h>
#include <dag/LatLonFormatterDB.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <plat/gdi/DeviceContext.h>
#include <pvcui/DateTimeFormatter.h>
#include <pvcui/LatLonFormatterDB.h>
#include <qvx/HtmlText.h>
#include <qvx/ProgressMonitor.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/model/Feature.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace front_page_sample_test {

namespace fs = std::filesystem;
using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;

constexpr uint16_t kHarbour = 0x0105;
constexpr uint16_t kApproach = 0x0104;
constexpr uint16_t kBoylat = 17, kLights = 75, kTopmar = 144, kDepcnt = 43, kResare = 112, kCtnare = 27;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

fs::path PictureFolder()
{
  const char* env = std::getenv("QV_PICTURE_DIR");
  const fs::path folder = (env != nullptr && *env != 0 ? fs::path(env) : fs::path(testing::TempDir())) /
                          "qv_front_page_samples";
  fs::create_directories(folder);
  return folder;
}

// Every class of the records, slaves included.
void CollectClasses(const CHtmlPresentation& p, const std::vector<CHtmlPresentation::SFeatureNode>& records,
                    std::multimap<uint32_t, const CHtmlPresentation::SFeatureNode*>& out)
{
  for (const CHtmlPresentation::SFeatureNode& record : records) {
    if (const s57::CFeature* f = p.FindRecordFeature(record)) out.emplace(f->ObjectCode(), &record);
    CollectClasses(p, record.slaves, out);
  }
}

class FrontPageSamples : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    senc = new sencstatetest::CTestSenc("qv_front_page_samples");
    const std::string folder = Narrow(senc->Folder().AsString());
    const fs::path data = fs::path(QV_SHARED_DATA) / "s57";
    EXPECT_TRUE(senc_iterator_test::SencToolSucceeds({"import", folder, (data / "noaa_US5HA24M").string()}));
    EXPECT_TRUE(senc_iterator_test::SencToolSucceeds({"import", folder, (data / "ecdis_chart1").string()}));
    for (const char* file : {"US4MD81M.000", "US4MD81M.001", "US4MD81M.002", "US4MD81M.003"})
      EXPECT_TRUE(senc_iterator_test::SencToolSucceeds(
          {"cellfile", folder, (data / "noaa_US4MD81M" / "US4MD81M" / file).string()}))
          << file;
    qvx::CProgressMonitor monitor;
    library = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");
  }
  static void TearDownTestSuite()
  {
    delete senc;
    senc = nullptr;
    library.reset();
  }

  void SetUp() override
  {
    opened = std::make_shared<s57::CSenc>();
    opened->Open(senc->Folder(), false);
    draw = std::make_unique<s57::CSencChartDraw>();
    draw->SetSenc(opened);
    draw->SetPresentationLibrary(library);
    // Positions as the SDK's library object sets them up.
    auto positions = std::make_shared<dag::CLatLonFormatterDB>(
        pvcui::MakeGeodeticFormatters(false, false), dag::GetNationalGrids(), dag::GetUtmGrids(),
        dag::GetBuiltInDatums(), dag::GetLowPriorityDatumCodes());
    positions->SetCurrentFormatIndex(6);
    positions->SetUseNationalGrid(false);
    positions->SetUseUniversalGrid(false);
    processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, nullptr, nullptr, positions, nullptr,
                                                                  nullptr, std::make_shared<s57::CLightPolicy>(),
                                                                  nullptr, nullptr, nullptr);
  }
  void TearDown() override
  {
    processor.reset();
    draw.reset();
    opened->Close();
  }

  // Draws the view centred on the position and picks the pixel of the
  // position (widened by the radius), as a client's click does.
  void PickAt(double lat, double lon, uint32_t scale, int radius = 0)
  {
    view.SetSize({1024, 768});
    view.SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96));
    view.SetDisplayScale(scale, {-1, -1});
    view.SetPosition(pvc::CGeoPoint(lat, lon), {-1, -1});
    draw->PrepareDraw({0, 0}, 96);
    auto dc = plat::gdi::DeviceContext::CreateImage(1024, 768);
    const plat::gdi::RectL all{0, 0, 1024, 768};
    draw->Draw(*dc, all, all, view, true);
    plat::gdi::PointF at;
    view.PointPos(at, pvc::CGeoPos(static_cast<int32_t>(lat * 1e7), static_cast<int32_t>(lon * 1e7)));
    const int x = static_cast<int>(at.X);
    const int y = static_cast<int>(at.Y);
    std::vector<s57::SDrawnFeature> tree;
    draw->QueryDrawnFeatures(tree, {x - radius, y - radius, x + radius + 1, y + radius + 1}, view, true, draw.get(),
                             false);
    std::vector<s57::SFeatureInfo> records;
    for (const s57::SDrawnFeature& node : tree) records.push_back(s57::SFeatureInfo::FromHit(node));
    draw->AfterDraw(true);
    processor->ShowFeaturesAtPoint(records, opened, 0, 0xFF000000u, 0,
                                   pvc::CDateTime::FromUtcFields(2026, 6, 21, 12, 0, 0), pvc::CGeoPoint(lat, lon),
                                   false, false);
  }
  CHtmlPresentation& P() { return processor->Presentation(); }
  std::multimap<uint32_t, const CHtmlPresentation::SFeatureNode*> Classes()
  {
    std::multimap<uint32_t, const CHtmlPresentation::SFeatureNode*> classes;
    CollectClasses(P(), P().GetFeatures(), classes);
    return classes;
  }

  // Writes the front page and every page its links lead to as files of the
  // folder (the links rewritten to the files), parses each as a browser
  // does and renders the front page; the front page's text.
  std::wstring WritePages(const std::string& name)
  {
    const fs::path folder = PictureFolder() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::wstring front = processor->GetPage(L"home")->GetText();
    const std::wregex link(L"href='clickevent:([^']*)'");
    std::map<std::wstring, std::wstring> files;
    for (std::wsregex_iterator it(front.begin(), front.end(), link), end; it != end; ++it) {
      const std::wstring command = (*it)[1].str();
      if (files.count(command) != 0) continue;
      std::wstring page;
      try {
        const auto built = processor->GetPage(command);
        page = built ? built->GetText() : std::wstring();
      } catch (const env::CExceptionBase&) {
        continue;  // a page kind of its own issue, not built yet
      }
      if (page.empty()) continue;
      const std::wstring file = L"page" + std::to_wstring(files.size() + 1) + L".html";
      files[command] = file;
      WriteAndParse(folder / Narrow(file), page);
    }
    std::wstring linked = front;
    for (const auto& [command, file] : files)
      for (size_t at = linked.find(L"clickevent:" + command + L"'"); at != std::wstring::npos;
           at = linked.find(L"clickevent:" + command + L"'", at))
        linked.replace(at, 11 + command.size(), file);
    const fs::path page = folder / "front.html";
    WriteAndParse(page, linked);
    if (pagestest::ProgramOnPath("chromium")) {
      const std::string why = pagestest::RenderPageWithBrowser(page, folder / "front.png", 1000, 1600);
      EXPECT_EQ(why, "") << name;
    }
    return front;
  }
  static void WriteAndParse(const fs::path& file, const std::wstring& page)
  {
    std::ofstream(file, std::ios::binary) << Narrow(page);
    const pagestest::SParsedPage parsed = pagestest::ParsePage(page);
    EXPECT_EQ(parsed.Count("html"), 1) << file;
    EXPECT_EQ(parsed.Count("body"), 1) << file;
  }

  static sencstatetest::CTestSenc* senc;
  static std::shared_ptr<s57::CPresentationLibrary> library;
  std::shared_ptr<s57::CSenc> opened;
  std::unique_ptr<s57::CSencChartDraw> draw;
  std::unique_ptr<CFeaturePropertiesHtmlProcessor> processor;
  vc::CGeoPix_MercatorWGS84 view;
};

sencstatetest::CTestSenc* FrontPageSamples::senc = nullptr;
std::shared_ptr<s57::CPresentationLibrary> FrontPageSamples::library;

TEST_F(FrontPageSamples, LitBuoyOfTheHarbour)
{
  // The lateral buoy of the chart draw's tests, found after a first draw
  // has loaded the cell.
  PickAt(20.8802, -156.6813, 15000);
  const s57::SFeatureIdentifier buoyId{{L"US5HA24M", kHarbour}, {550, 275512717, 4226}};
  const s57::CFeature* buoy = s57::FindFeature(*opened->GetState(), buoyId);
  ASSERT_NE(buoy, nullptr);
  const pvc::CGeoPos at = static_cast<const s57::CFeature_Point&>(*buoy).Position();
  PickAt(at.lat * 1e-7, at.lon * 1e-7, 15000);
  const auto classes = Classes();
  ASSERT_EQ(classes.count(kBoylat), 1u);
  ASSERT_GE(classes.count(kLights), 1u);

  const std::wstring front = WritePages("harbour_buoy");
  const CHtmlPresentation::SFrontPageSections sections = P().FrontPageSections(false, false, false);
  // The buoy's light in the block below it (the range of beacons nearby
  // comes first).
  const size_t buoyAt = sections.second.find(L"clickevent:objclass:17,1");
  const size_t quoteAt = sections.second.find(L"<blockquote>", buoyAt);
  const size_t lightAt = sections.second.find(L"clickevent:objclass:75,1", buoyAt);
  ASSERT_NE(buoyAt, std::wstring::npos) << Narrow(sections.second);
  EXPECT_LT(buoyAt, quoteAt);
  EXPECT_LT(quoteAt, lightAt);

  // The harbour cell's row: purpose of product 1, usage 5, the scale, the
  // issue date, the edition 8 update 0.
  pvcui::CDateTimeFormatterDB dates;
  const std::wstring row =
      L"<tr><td>" + EscapeHtml(s57::DescribeProductAndUsage(s57::SProductAndUsage(1, 5))) +
      L"</td><td>US5HA24M</td><td>1:15,000</td><td>" +
      s57::DateCellText(pvc::CDateTime::FromUtcFields(2017, 8, 29), dates, true) + L"</td><td>";
  const size_t rowAt = front.find(row);
  ASSERT_NE(rowAt, std::wstring::npos) << Narrow(front);
  EXPECT_NE(front.find(L"<td>8.000</td></tr>", rowAt), std::wstring::npos);
}

TEST_F(FrontPageSamples, DepthContourBetweenDepthAreas)
{
  PickAt(20.8802, -156.6813, 15000);
  // The middle of a contour's first leg inside the view.
  const s57::SCellIdentifier cell{L"US5HA24M", kHarbour};
  double lat = 0, lon = 0;
  s57::CSencFeatureIterator features(opened->GetState(), cell, s57::CellVersion_Current);
  while (lat == 0 && features.Next()) {
    const s57::CFeature* f = features.Current();
    if (f == nullptr || f->ObjectCode() != kDepcnt || f->Geometry() != s57::FG_Line) continue;
    s57::CFeature_Line::CPointIterator points(static_cast<const s57::CFeature_Line&>(*f), true,
                                              senc_iterator_test::Rect(20.90, 20.86, -156.66, -156.70));
    if (!points.Next()) continue;
    const pvc::CGeoPos first = points.Current();
    if (!points.Next()) continue;
    const pvc::CGeoPos second = points.Current();
    lat = (double(first.lat) + second.lat) * 0.5e-7;
    lon = (double(first.lon) + second.lon) * 0.5e-7;
  }
  ASSERT_NE(lat, 0.0);
  PickAt(lat, lon, 15000, 1);
  const auto classes = Classes();
  EXPECT_GE(classes.count(kDepcnt), 1u);
  const std::wstring front = WritePages("harbour_depth_contour");
  const CHtmlPresentation::SFrontPageSections sections = P().FrontPageSections(false, false, false);
  EXPECT_EQ(sections.first.find(L"No depth information"), std::wstring::npos) << Narrow(sections.first);
  EXPECT_NE(sections.first.find(L"Depth"), std::wstring::npos);
}

TEST_F(FrontPageSamples, RestrictedAndCautionAreasOfTheHarbour)
{
  PickAt(20.874571, -156.707721, 15000);
  const auto classes = Classes();
  ASSERT_GE(classes.count(kResare), 1u);
  ASSERT_GE(classes.count(kCtnare), 1u);
  const std::wstring front = WritePages("harbour_areas");
  EXPECT_NE(front.find(L"Restricted&nbsp;Areas"), std::wstring::npos);
  EXPECT_NE(front.find(L"Caution&nbsp;Areas"), std::wstring::npos);
  EXPECT_NE(front.find(L"clickevent:resare:"), std::wstring::npos) << "the sanctuary has more to show";
  EXPECT_NE(front.find(L"Submerged submarine operating area"), std::wstring::npos);
}

TEST_F(FrontPageSamples, RestrictedAreaOfTheBay)
{
  PickAt(38.657094, -76.508356, 80000);
  const auto classes = Classes();
  ASSERT_GE(classes.count(kResare), 1u);
  const std::wstring front = WritePages("bay_restricted_area");
  EXPECT_NE(front.find(L"Restricted&nbsp;Areas"), std::wstring::npos);
  EXPECT_NE(front.find(L"<td>US4MD81M</td>"), std::wstring::npos);
  // US4MD81M is an approach cell: its row names usage 4.
  EXPECT_NE(front.find(EscapeHtml(s57::DescribeProductAndUsage(s57::SProductAndUsage::FromValue(kApproach)))),
            std::wstring::npos);
}

TEST_F(FrontPageSamples, NoDischargeZoneOfTheBayNamesItsRestrictions)
{
  // RESTRN 16 and 24 of US4MD81M are values of the catalogue's 3.1
  // supplements; the line names them instead of a placeholder.
  PickAt(38.8773957, -76.5228865, 20000);
  ASSERT_GE(Classes().count(kResare), 1u);
  const std::wstring front = WritePages("bay_no_discharge_zone");
  const size_t areas = front.find(L"Restricted&nbsp;Areas");
  ASSERT_NE(areas, std::wstring::npos);
  EXPECT_NE(front.find(L"discharging&nbsp;prohibited", areas), std::wstring::npos) << Narrow(front);
  EXPECT_EQ(front.find(L"Not found"), std::wstring::npos);
  EXPECT_EQ(front.find(L"unknown value"), std::wstring::npos);
  // The twilight's time names its zone: a dawn must not read as an afternoon.
  EXPECT_TRUE(std::regex_search(front, std::wregex(L"Nautical Sun (Rise|Set) at [0-9:]+ [AP]M \\(UTC\\) (today|tomorrow)")))
      << Narrow(front);
}

TEST_F(FrontPageSamples, BuoyWithTopmarkAndLightReadsAsOneBlock)
{
  const s57::SCellIdentifier cell{L"AA5C1QO2", kHarbour};
  const std::shared_ptr<s57::CSencState> state = opened->GetState();
  s57::CSencState::CCellSlot* slot = state->FindSlot(cell);
  ASSERT_NE(slot, nullptr);
  slot->Pin(*state, 0);
  ASSERT_NE(slot->GetCell(*state, 0), nullptr);
  // The first lateral buoy whose slaves are a topmark and a light.
  const s57::CFeature* buoy = nullptr;
  s57::CSencFeatureIterator features(state, cell, s57::CellVersion_Current);
  while (buoy == nullptr && features.Next()) {
    const s57::CFeature* f = features.Current();
    if (f == nullptr || f->ObjectCode() != kBoylat || f->SlaveCount() != 2) continue;
    std::multiset<uint32_t> slaves{f->Slave(0)->ObjectCode(), f->Slave(1)->ObjectCode()};
    if (slaves == std::multiset<uint32_t>{kLights, kTopmar}) buoy = f;
  }
  ASSERT_NE(buoy, nullptr);
  const auto record = [&](const s57::CFeature& f) {
    s57::SFeatureInfo info;
    info.identifier = {cell, f.Foid()};
    info.drawnPrimitive = 1;
    info.pointPriority = 8;
    return info;
  };
  s57::SFeatureInfo top = record(*buoy);
  top.slaves = {record(*buoy->Slave(0)), record(*buoy->Slave(1))};
  processor->ShowFeaturesAtPoint({top}, opened, 0, 0xFF000000u, 0, pvc::CDateTime(), pvc::CGeoPoint(), false, false);
  slot->Unpin(*state, 0);

  const CHtmlPresentation::SFeatureNode& node = P().GetFeatures().at(0);
  const std::wstring own = P().DescribeFeatureTree(node, 0, true, true, false);
  const std::wstring light = P().DescribeFeatureTree(node.slaves[buoy->Slave(0)->ObjectCode() == kLights ? 0 : 1], 1,
                                                     false, true, false);
  const size_t quote = own.find(L"<blockquote>");
  ASSERT_NE(quote, std::wstring::npos) << Narrow(own);
  EXPECT_EQ(own.rfind(L"<blockquote>"), quote) << "one block for both";
  EXPECT_EQ(own.find(L"<b><a href='clickevent:objclass:17,"), 0u) << "the buoy's paragraph first";
  EXPECT_LT(own.find(L"clickevent:objclass:144,"), own.find(L"</blockquote>"));
  EXPECT_GT(own.find(L"clickevent:objclass:144,"), quote);
  EXPECT_GT(own.find(L"clickevent:objclass:75,"), quote);
  EXPECT_TRUE(own.size() > 13 && own.compare(own.size() - 13, 13, L"</blockquote>") == 0);
  // The light's position is the buoy's: it is not repeated in the block.
  const std::wstring position = P().PointPosition(*buoy);
  ASSERT_FALSE(position.empty());
  EXPECT_NE(light.find(position), std::wstring::npos) << "the light says where it is when alone";
  EXPECT_EQ(own.find(position, quote), std::wstring::npos) << Narrow(own);

  const fs::path folder = PictureFolder() / "chart1_buoy";
  fs::create_directories(folder);
  const fs::path page = folder / "buoy.html";
  std::ofstream(page, std::ios::binary) << Narrow(P().FramePage(own, false));
  if (pagestest::ProgramOnPath("chromium")) {
    EXPECT_EQ(pagestest::RenderPageWithBrowser(page, folder / "buoy.png", 800, 600), "");
  }
}

}  // namespace front_page_sample_test
