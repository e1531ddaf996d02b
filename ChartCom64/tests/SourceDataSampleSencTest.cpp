// The source data of lit beacons and their lights near 38.93 N 76.46 W in
// the bay cell US4MD81M with its three updates, installed by the importer's
// tool and read through the SDK's SENC, with the values GDAL reads from the
// same files (updates applied):
//   ogrinfo -ro -q US4MD81M.000 BCNLAT: FIDN 32275157 (AGEN 550, FIDS 50)
//     Fishing Creek - Oyster Creek Light 6, SORDAT 20241105, SORIND
//     US,US,reprt,5thCGD,LNM 45/24; FIDN 32275037 Fishing Creek Light 3,
//     SORDAT 20041123, SORIND US,US,reprt,5thCGD,LNM 47/04;
//   ogrinfo -ro -q US4MD81M.000 LIGHTS: FIDN 32275159 SORDAT 20241105, SORIND
//     US,US,reprt,5thCGD,LNM 45/24; FIDN 32275038 SORDAT 20161220, SORIND
//     US,US,reprt,5thCGD,LNM 51/16.
// The two feature sections with the source data switch on, their source
// data section, and the page rendered by headless Chromium to be looked at.
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/PageText.h"
#include "pages/SourceData.h"
#include "senc/Senc.h"

#include <s57/catalogue/Catalogue.h>
#include <s57/model/Feature.h>

#include <plat/Locale.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace source_data_sample_test {

namespace fs = std::filesystem;
using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;
using Node = CHtmlPresentation::SFeatureNode;

constexpr uint16_t kBay = 0x0104;
constexpr uint32_t kOysterCreekBeacon = 32275157;
constexpr uint32_t kOysterCreekLight = 32275159;
constexpr uint32_t kFishingCreekBeacon = 32275037;
constexpr uint32_t kFishingCreekLight = 32275038;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }
std::wstring DateText(const wchar_t* stored)
{
  std::wstring text;
  s57::CAttribute::FormatValue(s57::AttributeCode(147), stored, text);
  return text;
}

TEST(BaySourceData, TheCommonSourceOnceTheOthersLettered)
{
  plat::locale::CScopedLocale english{plat::locale::EnglishUS()};
  pagestest::CTestDataHome home;
  sencstatetest::CTestSenc senc("qv_source_data_samples");
  const std::string folder = plat::text::ToUtf8(senc.Folder().AsString());
  const fs::path data = fs::path(QV_SHARED_DATA) / "s57" / "noaa_US4MD81M" / "US4MD81M";
  for (const char* file : {"US4MD81M.000", "US4MD81M.001", "US4MD81M.002", "US4MD81M.003"})
    ASSERT_TRUE(senc_iterator_test::SencToolSucceeds({"cellfile", folder, (data / file).string()})) << file;
  const auto opened = std::make_shared<s57::CSenc>();
  opened->Open(senc.Folder(), false);
  const auto heights = pagestest::DistanceTable(false, {pvc::DistanceUnits::Metres});
  auto processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, heights, heights, nullptr, nullptr,
                                                                     nullptr, nullptr, nullptr, nullptr, nullptr);
  std::vector<s57::SFeatureInfo> records;
  for (const uint32_t fidn : {kOysterCreekBeacon, kOysterCreekLight, kFishingCreekBeacon, kFishingCreekLight}) {
    s57::SFeatureInfo record;
    record.identifier = {s57::SCellIdentifier(L"US4MD81M", kBay), s57::SFoid{550, fidn, 50}};
    record.drawnPrimitive = 1;
    records.push_back(record);
  }
  processor->ShowFeaturesAtPoint(records, opened, 0, 0, 0, pvc::CDateTime::Now(), pvc::CGeoPoint(38.93, -76.46),
                                 false, false);
  CHtmlPresentation& p = processor->Presentation();
  p.SetDisplaySwitches(false, false, true);
  const std::vector<Node>& nodes = p.GetFeatures();
  ASSERT_EQ(nodes.size(), 4u);
  for (const Node& node : nodes) ASSERT_NE(p.FindRecordFeature(node), nullptr) << node.identifier.foid.fidn;

  std::wstring first = p.FeatureListSection({&nodes[0], &nodes[1]});
  std::wstring second = p.FeatureListSection({&nodes[2], &nodes[3]});
  EXPECT_NE(first.find(L"<QuarvaneSource k=\"" + DateText(L"20241105") + L",US,US,reprt,5thCGD,LNM 45/24\">"),
            std::wstring::npos)
      << Narrow(first);
  std::wstring section;
  s57::SourceDataSection(section, first, second);

  // The Oyster Creek pair shares its source: printed once, its blocks gone.
  EXPECT_EQ(first.find(L"QuarvaneSource"), std::wstring::npos) << Narrow(first);
  EXPECT_EQ(first.find(L"Source Data"), std::wstring::npos) << Narrow(first);
  EXPECT_NE(first.find(L"Oyster Creek Light 6"), std::wstring::npos);
  // The Fishing Creek beacon and its light each have their own.
  const size_t a = second.find(L"<br />Source Data (A)"), b = second.find(L"<br />Source Data (B)");
  EXPECT_TRUE(a != std::wstring::npos && b != std::wstring::npos && a < b) << Narrow(second);
  EXPECT_EQ(second.find(L"QuarvaneSource"), std::wstring::npos);
  const auto source = [](const wchar_t* date) {
    return L"Date   " + DateText(date) +
           L"\nCountry   USA\nAuthority   Office of Coast Survey\nSource   reprt\nID   5thCGD";
  };
  EXPECT_EQ(s57::HtmlToPlainText(section), L"Source Data (except where marked)   hide" + source(L"20241105") +
                                               L"Source Data (A)" + source(L"20041123") + L"Source Data (B)" +
                                               source(L"20161220"))
      << Narrow(section);

  // The sections as the front page shows them, in a browser.
  if (!pagestest::ProgramOnPath("chromium")) {
    processor.reset();
    opened->Close();
    GTEST_SKIP() << "chromium is not on PATH: the page was not rendered";
  }
  const fs::path pictures = fs::path(QV_BINARY_DIR) / "test-pictures" / "chartcom";
  fs::create_directories(pictures);
  const fs::path page = pictures / "source-data.htm";
  std::ofstream(page, std::ios::binary) << Narrow(p.FramePage(first + second + section, false));
  const fs::path png = pictures / "source-data.png";
  EXPECT_EQ(pagestest::RenderPageWithBrowser(page, png, 900, 900), "");
  EXPECT_GT(pagestest::PictureColours(png).size(), 1u) << "a page of one colour: " << png;
  processor.reset();
  opened->Close();
}

}  // namespace source_data_sample_test
