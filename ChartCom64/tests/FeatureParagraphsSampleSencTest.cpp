// Feature paragraphs of the harbour cell US5HA24M, installed by the
// importer's tool and read through the SDK's SENC, with the values GDAL
// reads from the same file:
//   ogrinfo -ro -q US5HA24M.000 LNDELV: FIDN 275506043, ELEVAT 305.4,
//     OBJNAM Puu Hipa, a point;
//   ogrinfo -ro -q US5HA24M.000 BOYLAT: FIDN 275512721, OBJNAM Lahaina Boat
//     Basin Lighted Buoy 6;
//   ogrinfo -ro -q US5HA24M.000 DSID: DSPM_VDAT 16, DSPM_HUNI 1.
// The spot height in metres and in feet, the buoy's bold name, and the
// buoy's group buttons in the edition 4.0 library.
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/PageText.h"
#include "preslib/PresentationLibraries.h"
#include "senc/Senc.h"

#include <pvcui/DistanceFormatter.h>
#include <s57/model/Feature.h>

#include <plat/Locale.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include "PaletteTestSupport.h"
#include "PagesTestSupport.h"
#include "PresLibLookupTextSupport.h"
#include "SencIteratorTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace feature_paragraphs_sample_test {

namespace fs = std::filesystem;
using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;

constexpr uint16_t kHarbour = 0x0105;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

class HarbourParagraphs : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    senc = new sencstatetest::CTestSenc("qv_feature_paragraphs_samples");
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

  // The record of the feature picked alone, with a processor writing
  // heights by the table.
  const CHtmlPresentation::SFeatureNode& Pick(uint32_t fidn, bool echo,
                                              std::shared_ptr<const s57::CPresentationLibraries> libraries = nullptr)
  {
    heights = pagestest::DistanceTable(echo, {pvc::DistanceUnits::Metres, pvc::DistanceUnits::Feet});
    processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, heights, heights, nullptr, nullptr,
                                                                  std::move(libraries), nullptr, nullptr, nullptr,
                                                                  nullptr);
    s57::SFeatureInfo record;
    record.identifier = {s57::SCellIdentifier(L"US5HA24M", kHarbour), s57::SFoid{550, fidn, 4226}};
    record.drawnPrimitive = 1;
    processor->ShowFeaturesAtPoint({record}, opened, 0, 0xFF00FF00u, 0, pvc::CDateTime::Now(),
                                   pvc::CGeoPoint(20.87, -156.68), false, false);
    return processor->Presentation().GetFeatures().front();
  }
  const s57::CFeature& F(const CHtmlPresentation::SFeatureNode& record)
  {
    const s57::CFeature* feature = processor->Presentation().FindRecordFeature(record);
    if (feature == nullptr) throw std::runtime_error("the picked feature is not in the SENC");
    return *feature;
  }

  static sencstatetest::CTestSenc* senc;
  pagestest::CTestDataHome home;
  plat::locale::CScopedLocale english{plat::locale::EnglishUS()};
  std::shared_ptr<s57::CSenc> opened;
  std::shared_ptr<pvcui::CDistanceFormatterDB> heights;
  std::unique_ptr<CFeaturePropertiesHtmlProcessor> processor;
};

sencstatetest::CTestSenc* HarbourParagraphs::senc = nullptr;

TEST_F(HarbourParagraphs, TheSpotHeightInMetresAndInFeet)
{
  constexpr uint32_t kPuuHipa = 275506043;
  for (const bool echo : {false, true}) {
    const CHtmlPresentation::SFeatureNode& record = Pick(kPuuHipa, echo);
    const s57::CFeature& feature = F(record);
    ASSERT_EQ(feature.ObjectCode(), 72u);
    CHtmlPresentation& p = processor->Presentation();
    const std::wstring metres = s57::HtmlToPlainText(p.LandElevationParagraph(feature, record, false));
    // The "..." link to the feature's page follows the height.
    EXPECT_EQ(metres, echo ? L"Spot height [305.400000]   ...\n(height relative to Mean high water)"
                           : L"Spot height 305.4 m   ...\n(height relative to Mean high water)")
        << Narrow(metres);
    // In feet: 1002 ft, which are 305.41 m.
    heights->SelectedUnit = pvc::DistanceUnits::Feet;
    const std::wstring feet = s57::HtmlToPlainText(p.LandElevationParagraph(feature, record, false));
    EXPECT_EQ(feet, echo ? L"Spot height [305.409600]   ...\n(height relative to Mean high water)"
                         : L"Spot height 1,002 ft   ...\n(height relative to Mean high water)")
        << Narrow(feet);
  }
}

TEST_F(HarbourParagraphs, TheBuoysNameAndItsGroups)
{
  constexpr uint32_t kBuoy6 = 275512721;
  palette_test_support::UseTestMachineRegistry();
  s57test::SLookupMonitor monitor;
  const fs::path file = fs::path(QV_SHARED_DATA) / "s52" / "PresLib_e4.0.0.dai";
  const auto libraries =
      std::make_shared<s57::CPresentationLibraries>(8, monitor.monitor, 0, plat::text::FromUtf8(file.string()));
  const CHtmlPresentation::SFeatureNode& record = Pick(kBuoy6, false, libraries);
  CHtmlPresentation& p = processor->Presentation();
  const std::wstring title = p.FeatureTitle(F(record), 1, 0);
  EXPECT_EQ(title, L"<b><a href='clickevent:objclass:17,1'>Buoy,&nbsp;lateral</a></b>"
                   L"<b><QuarvaneName>: Lahaina Boat Basin Lighted Buoy 6</QuarvaneName></b>");
  const std::wstring paragraph = p.FeatureParagraph(F(record), record, true);
  EXPECT_EQ(paragraph.rfind(title, 0), 0u) << Narrow(paragraph);
  EXPECT_NE(paragraph.find(L"showviewinggroup:27010'"), std::wstring::npos) << Narrow(paragraph);
  EXPECT_NE(paragraph.find(L"showtextgroup:21'"), std::wstring::npos);
  EXPECT_NE(paragraph.find(L"PressButton(this,"), std::wstring::npos);
}

}  // namespace feature_paragraphs_sample_test
