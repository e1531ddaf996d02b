// Depth, caution and restricted area paragraphs of the harbour cell
// US5HA24M (DSPM DUNI 1, SDAT 12), installed by the importer's tool and read
// through the SDK's SENC, with the values GDAL reads from the same file:
//   ogrinfo -ro -q US5HA24M.000 DEPARE: FIDN 275505990 DRVAL1 -3.1 DRVAL2 0,
//     FIDN 275505762 DRVAL1 0 DRVAL2 5.4 (FIDS 4226);
//   ogrinfo -ro -q -dialect SQLite -sql "select ST_Length(ST_Intersection(
//     a.geometry,b.geometry)) from DEPARE a, DEPARE b where a.FIDN=275505990
//     and b.FIDN=275505762" US5HA24M.000: 0.0042067 (a common edge);
//   ogrinfo -ro -q US5HA24M.000 CTNARE: FIDN 708349630 FIDS 1, INFORM
//     Submerged submarine operating area, TXTDSC US5HA24D.TXT (one of five);
//   ogrinfo -ro -q US5HA24M.000 RESARE: FIDN 275512599, CATREA (1:4), OBJNAM
//     Hawaiian Islands Humpback Whale National Marine Sanctuary, INFORM.
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/NodeArgument.h"
#include "pages/PageText.h"
#include "senc/Senc.h"

#include <pvcui/DistanceFormatter.h>
#include <s57/model/Feature.h>

#include <plat/Locale.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace depth_caution_sample_test {

namespace fs = std::filesystem;
using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;
using Node = CHtmlPresentation::SFeatureNode;

constexpr uint16_t kHarbour = 0x0105;
constexpr uint32_t kDriesTo3 = 275505990;
constexpr uint32_t kDepthTo5 = 275505762;
constexpr uint32_t kSubmarineArea = 708349630;
constexpr uint32_t kSanctuary = 275512599;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

class HarbourDepths : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    senc = new sencstatetest::CTestSenc("qv_depth_caution_samples");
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
    heights = pagestest::DistanceTable(false, {pvc::DistanceUnits::Metres, pvc::DistanceUnits::Feet});
    processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, heights, heights, nullptr, nullptr, nullptr,
                                                                  nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override
  {
    processor.reset();
    opened->Close();
  }

  // The features picked, each drawn as the primitive.
  std::vector<const Node*> Pick(const std::vector<std::pair<uint32_t, uint16_t>>& features, int32_t primitive)
  {
    std::vector<s57::SFeatureInfo> records;
    for (const auto& [fidn, fids] : features) {
      s57::SFeatureInfo record;
      record.identifier = {s57::SCellIdentifier(L"US5HA24M", kHarbour), s57::SFoid{550, fidn, fids}};
      record.drawnPrimitive = primitive;
      records.push_back(record);
    }
    processor->ShowFeaturesAtPoint(records, opened, 0, 0, 0, pvc::CDateTime::Now(),
                                   pvc::CGeoPoint(20.87, -156.68), false, false);
    std::vector<const Node*> nodes;
    for (const Node& node : P().GetFeatures()) nodes.push_back(&node);
    return nodes;
  }
  CHtmlPresentation& P() { return processor->Presentation(); }
  const s57::CFeature& F(const Node& record)
  {
    const s57::CFeature* feature = P().FindRecordFeature(record);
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

sencstatetest::CTestSenc* HarbourDepths::senc = nullptr;

TEST_F(HarbourDepths, DepthAreasAndTheirCommonEdge)
{
  const struct {
    uint32_t fidn;
    const wchar_t* text;
  } rows[] = {
      {kDriesTo3, L"Dries between 0 m and 3.1 m   ...\n(relative to Mean lower low water)"},
      {kDepthTo5, L"Depth between 0 m and 5.4 m   ...\n(relative to Mean lower low water)"},
  };
  for (const auto& row : rows) {
    const Node& record = *Pick({{row.fidn, 4226}}, 3).front();
    ASSERT_EQ(F(record).ObjectCode(), 42u);
    const std::wstring text = P().DepthAreaParagraph(F(record), record, true);
    // QUASOU is not given: the quality line is empty.
    EXPECT_EQ(s57::HtmlToPlainText(text), row.text) << Narrow(text);
  }

  // Picked as lines on their common edge: the depth they share.
  const auto depths = Pick({{kDriesTo3, 4226}, {kDepthTo5, 4226}}, 2);
  const std::wstring section = P().DepthSection(depths);
  EXPECT_EQ(section.rfind(L"<div class=\"Large\"><a href='clickevent:objclass:42,1'><b>Depth</b></a> "
                          L"<a href='clickevent:attr:174,1'>0&nbsp;m</a>",
                          0),
            0u)
      << Narrow(section);
  EXPECT_EQ(s57::HtmlToPlainText(section), L"Depth 0 m   ...     ...\n(relative to Mean lower low water)");
}

TEST_F(HarbourDepths, TheSubmarineAreaAndTheSanctuaryLinkToTheirPages)
{
  const Node& caution = *Pick({{kSubmarineArea, 1}}, 3).front();
  ASSERT_EQ(F(caution).ObjectCode(), 27u);
  const std::wstring summary = P().CautionAreaParagraph(F(caution), caution, true);
  EXPECT_EQ(summary.rfind(L"Submerged submarine operating area&nbsp;<a href='clickevent:ctnare:" +
                              s57::NodeArgument(caution, L"") + L"'>more</a>",
                          0),
            0u)
      << Narrow(summary);

  const Node& sanctuary = *Pick({{kSanctuary, 4226}}, 3).front();
  ASSERT_EQ(F(sanctuary).ObjectCode(), 112u);
  const std::wstring text = P().RestrictedAreaParagraph(F(sanctuary), sanctuary, true);
  // The category stands first, as its value linked to CATREA; one link to
  // the area's page (its name and INFORM are shown there).
  EXPECT_EQ(text.rfind(L"<a href='clickevent:attr:56,1'>", 0), 0u) << Narrow(text);
  EXPECT_EQ(s57::HtmlToPlainText(text), L"nature reserve  more   ...") << Narrow(text);
  EXPECT_NE(text.find(L"<a href='clickevent:resare:" + s57::NodeArgument(sanctuary, L"") + L"'>more</a>"),
            std::wstring::npos);
}

}  // namespace depth_caution_sample_test
