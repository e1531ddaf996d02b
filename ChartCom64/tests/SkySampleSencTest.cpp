// The sky summary, the system of marks and the astro page of the harbour
// cell US5HA24M (the demo's SENC), installed by the importer's tool and read
// through the SDK's SENC, with the values GDAL reads from the same file:
//   ogrinfo -ro -q US5HA24M.000 MAGVAR: FIDN 202706244 (FIDS 17978), VALMAG
//     9, RYRMGV 2015, VALACM -3;
//   ogrinfo -ro -q US5HA24M.000 M_NSYS: FIDN 275505523 (FIDS 4226), MARSYS 2.
// The astro page is written as a file with its moon picture and rendered
// by headless Chromium into a picture to be looked at.
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/PageText.h"
#include "senc/Senc.h"

#include <pvcui/DateTimeFormatter.h>

#include <plat/Locale.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace sky_sample_test {

namespace fs = std::filesystem;
using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

fs::path PictureFolder()
{
  const fs::path folder = fs::path(testing::TempDir()) / "qv_sky_pictures";
  fs::create_directories(folder);
  return folder;
}

class HarbourSky : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    senc = new sencstatetest::CTestSenc("qv_sky_samples");
    const fs::path data = fs::path(QV_SHARED_DATA) / "s57" / "noaa_US5HA24M" / "US5HA24M" / "US5HA24M.000";
    EXPECT_TRUE(senc_iterator_test::SencToolSucceeds(
        {"cellfile", plat::text::ToUtf8(senc->Folder().AsString()), data.string()}));
  }
  static void TearDownTestSuite()
  {
    delete senc;
    senc = nullptr;
  }
  void SetUp() override
  {
    opened = std::make_shared<s57::CSenc>();
    opened->Open(senc->Folder(), false);
  }
  void TearDown() override
  {
    processor.reset();
    opened->Close();
  }

  std::vector<const CHtmlPresentation::SFeatureNode*> Pick(const std::vector<s57::SFoid>& foids,
                                                           const pvc::CDateTime& when = pvc::CDateTime(),
                                                           const pvc::CTimeZone& zone = pvc::CTimeZone::Utc(),
                                                           const pvc::CGeoPoint* at = nullptr)
  {
    processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(
        std::make_shared<pvcui::CDateTimeFormatterDB>(zone), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr);
    std::vector<s57::SFeatureInfo> records;
    for (const s57::SFoid& foid : foids) {
      s57::SFeatureInfo info;
      info.identifier = {harbour, foid};
      info.drawnPrimitive = 3;
      records.push_back(info);
    }
    processor->ShowFeaturesAtPoint(records, opened, 0, 0, 0, when, at != nullptr ? *at : where, false, false);
    std::vector<const CHtmlPresentation::SFeatureNode*> group;
    for (const auto& record : P().GetFeatures()) group.push_back(&record);
    return group;
  }
  CHtmlPresentation& P() { return processor->Presentation(); }

  static sencstatetest::CTestSenc* senc;
  const s57::SCellIdentifier harbour{L"US5HA24M", 0x0105};
  const s57::SFoid magvar{550, 202706244, 17978};
  const s57::SFoid marks{550, 275505523, 4226};
  // Inside the cell, off Lahaina.
  const pvc::CGeoPoint where{20.87, -156.68};
  pagestest::CTestDataHome home;
  plat::locale::CScopedLocale english{plat::locale::EnglishUS()};
  std::shared_ptr<s57::CSenc> opened;
  std::unique_ptr<CFeaturePropertiesHtmlProcessor> processor;
};

sencstatetest::CTestSenc* HarbourSky::senc = nullptr;

TEST_F(HarbourSky, TheChartsVariationAndSystemOfMarks)
{
  const auto group = Pick({magvar});
  const std::wstring variation = P().AstroSummarySection(group);
  EXPECT_EQ(variation.substr(0, variation.find(L"&nbsp;&nbsp;&nbsp;<a")),
            L"<a href='clickevent:objclass:81,1'>Magnetic&nbsp;variation</a>:  "
            L"<a href='clickevent:attr:176,1'>9\u00B0&nbsp;00&#39;&nbsp;E</a>"
            L" in <a href='clickevent:attr:130,1'>2015</a>"
            L", changing by <a href='clickevent:attr:173,1'>03&#39;&nbsp;W</a> annually")
      << Narrow(variation);
  // No pick time: the chart's text and "<br />" alone.
  EXPECT_EQ(variation.substr(variation.size() - 10), L"</a><br />") << Narrow(variation);

  // Pick makes a new processor: call it before asking its presentation.
  const auto marksGroup = Pick({marks});
  const std::wstring system = P().NavigationalSystemSection(marksGroup);
  EXPECT_EQ(system.rfind(L"<a href='clickevent:objclass:306,1'>Navigational&nbsp;system&nbsp;of&nbsp;marks</a>"
                         L":&nbsp;&nbsp;&nbsp;<b>IALA B</b>",
                         0),
            0u)
      << Narrow(system);
  EXPECT_EQ(s57::HtmlToPlainText(system), L"Navigational system of marks:   IALA B   ...");
}

TEST_F(HarbourSky, TheAstroPageInWinterAndSummer)
{
  const pvc::CTimeZone europe(plat::tz::CentralEurope());
  const struct {
    pvc::CDateTime when;
    const char* name;
  } picks[] = {{pvc::CDateTime::FromUtcFields(2026, 1, 10, 3), "winter"},
               {pvc::CDateTime::FromUtcFields(2026, 7, 10, 3), "summer"}};
  for (const auto& pick : picks) {
    Pick({magvar, marks}, pick.when, europe);
    ASSERT_EQ(processor->ProcessEvent(L"astro"), mfcx::SHA_MightBeUrl);
    const std::wstring page = processor->GetPage(L"astro")->GetText();
    const bool summer = std::string(pick.name) == "summer";
    const std::wstring zone = summer ? europe.DaylightName : europe.StandardName;
    const std::regex heading("<h1>At [^<]+ \\(" + Narrow(zone) + "\\)</h1><p>There (is|will be) a full moon[^<]*</p>"
                             "<p>The moon is wa[^<]+ of the face is illuminated</p>"
                             "<h1>At the same time at [^<]+</h1><p>The moon is at azimuth [^<]+</p>"
                             "<img src='file://[^']+\\.jpg'><br /><p>The sun is at azimuth [^<]+</p>"
                             "<h2>For today and the next six days</h2><div class=\"Border\"><table>");
    EXPECT_TRUE(std::regex_search(Narrow(page), heading)) << Narrow(page);
    size_t days = 0;
    for (size_t at = page.find(L"rowspan="); at != std::wstring::npos; at = page.find(L"rowspan=", at + 1)) ++days;
    EXPECT_EQ(days, 7u);
    // The page's moon picture is a JPEG of the presentation.
    bool jpeg = false;
    for (const auto& [key, path] : P().GetTemporaryFiles())
      if (fs::path(Narrow(path)).extension() == ".jpg" && fs::file_size(Narrow(path)) > 0) jpeg = true;
    EXPECT_TRUE(jpeg);

    const fs::path file = PictureFolder() / (std::string("astro_") + pick.name + ".htm");
    std::ofstream(file) << Narrow(page);
    if (!pagestest::ProgramOnPath("chromium")) continue;
    const fs::path png = PictureFolder() / (std::string("astro_") + pick.name + ".png");
    const std::string why = pagestest::RenderPageWithBrowser(file, png, 900, 1600);
    EXPECT_EQ(why, "");
    EXPECT_GT(pagestest::PictureColours(png).size(), 3u);
  }
}

// Tromso in the week from 19 December 2024 (UTC): the moon sets every day
// and rises on six of them (PyMeeus, as Libraries/tests/pvc's rows of that
// year: on the 19th it sets at 12:26 and rises at 16:49); no rise is listed
// beside a set.
TEST_F(HarbourSky, TheAstroPageNorthOfTheArcticCircle)
{
  const pvc::CGeoPoint tromso(69.65, 18.96);
  Pick({magvar}, pvc::CDateTime::FromUtcFields(2024, 12, 19), pvc::CTimeZone::Utc(), &tromso);
  ASSERT_EQ(processor->ProcessEvent(L"astro"), mfcx::SHA_MightBeUrl);
  const std::string page = Narrow(processor->GetPage(L"astro")->GetText());
  EXPECT_NE(page.find("<th>Time (UTC)</th>"), std::string::npos) << page;
  const auto count = [&page](const std::string& text) {
    size_t n = 0;
    for (size_t at = page.find(text); at != std::string::npos; at = page.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<td>Moon Rise</td>"), 6u) << page;
  EXPECT_EQ(count("<td>Moon Set</td>"), 7u) << page;
  EXPECT_TRUE(std::regex_search(page, std::regex("<td>12:2[5-8] PM</td><td>Moon Set</td><td>[^<]*</td><td></td></tr>"
                                                 "(<tr><td>[^<]*</td><td>(?!Moon)[^<]*</td><td>[^<]*</td><td>[^<]*</td>"
                                                 "</tr>)*<tr><td>4:(4[89]|50) PM</td><td>Moon Rise</td>")))
      << page;

  const fs::path file = PictureFolder() / "astro_tromso.htm";
  std::ofstream(file) << page;
  if (!pagestest::ProgramOnPath("chromium")) return;
  const fs::path png = PictureFolder() / "astro_tromso.png";
  EXPECT_EQ(pagestest::RenderPageWithBrowser(file, png, 900, 1600), "");
}

}  // namespace sky_sample_test
