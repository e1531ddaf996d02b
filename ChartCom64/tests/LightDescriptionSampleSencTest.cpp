// The descriptions the feature pages give the lights and fog signals of the
// sample cells, installed into a SENC by the importer's tool and read
// through the SDK's SENC; every one of them draws as a diagram. Features of
// other classes are refused; a light without COLOUR is magenta.
#include "SampleSencCellTestSupport.h"
#include "pages/HtmlPresentation.h"
#include "portrayal/LightDescriptionText.h"
#include "portrayal/LightHelpers.h"
#include "portrayal/LightPolicy.h"
#include "portrayal/LightTimeLineDiagram.h"
#include "senc/Senc.h"
#include "senc/SencIterator.h"

#include <env/Exception.h>
#include <gdix/DibSectionBitmap.h>
#include <s57/model/Feature.h>

#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>

#include <gtest/gtest.h>

#include "SencIteratorTestSupport.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace light_description_sample_test {

constexpr uint32_t kLights = 75;
constexpr uint32_t kFogSignal = 58;

class LightSamples : public testing::Test {
protected:
  static void SetUpTestSuite() {
    senc = sample_senc_test::NewSampleSenc("qv_light_descriptions", true);
  }
  static void TearDownTestSuite() {
    delete senc;
    senc = nullptr;
  }

  // Per cell, the descriptions of its lights and fog signals; every other
  // feature must be refused with the description's error.
  static std::map<std::wstring, std::set<std::wstring>> Descriptions() {
    s57::CSenc sdk;
    sdk.Open(senc->Folder(), false);
    s57::CCellQuery query;
    for (uint16_t band : s57::SencBandList()) query.bands.push_back({band, 0});
    std::map<std::wstring, std::set<std::wstring>> texts;
    s57::CSencSpatialIterator it(sdk.GetState(), query);
    int refused = 0;
    while (it.Next())
      for (s57::CSpatialIterator_Cells& c = it.Cells(); c.Next();)
        for (s57::CSpatialIterator_Features& f = c.Features(); f.Next();) {
          // Lights are mostly slaves of their beacons and buoys.
          std::vector<const s57::CFeature*> features{f.Current()};
          for (size_t i = 0; i < f.Current()->SlaveCount(); ++i)
            if (f.Current()->Slave(i) != nullptr) features.push_back(f.Current()->Slave(i));
          for (const s57::CFeature* one : features) {
          const s57::CFeature& feature = *one;
          if (feature.ObjectCode() == kLights || feature.ObjectCode() == kFogSignal) {
            texts[c.Current().identifier.name].insert(s57::DescribeLight(feature));
          } else if (refused < 50) {
            ++refused;
            try {
              s57::DescribeLight(feature);
              ADD_FAILURE() << "class " << feature.ObjectCode() << " described";
            } catch (const env::CExceptionUser& e) {
              EXPECT_EQ(e.GetProblem(), L"This is not a light or a fog signal");
              EXPECT_EQ(e.GetSourceFile(), L"LightHelpers");
              EXPECT_EQ(e.GetDetail(),
                        L"feature.ObjectClass().Code() (" + std::to_wstring(feature.ObjectCode()) + L")");
            }
          }
          }
        }
    EXPECT_EQ(refused, 50);
    return texts;
  }

  static sencstatetest::CTestSenc* senc;
};

sencstatetest::CTestSenc* LightSamples::senc = nullptr;

TEST_F(LightSamples, DescriptionsOfTheSampleLights) {
  const auto texts = Descriptions();
  ASSERT_TRUE(texts.count(L"US5HA24M"));
  EXPECT_TRUE(texts.at(L"US5HA24M").count(L"Fl R 4.0s"));
  EXPECT_TRUE(texts.at(L"US5HA24M").count(L"Mo(A) W 8.0s"));
  ASSERT_TRUE(texts.count(L"US4MD81M"));
  // The light whose SIGGRP is "()" has no group.
  EXPECT_TRUE(texts.at(L"US4MD81M").count(L"Fl R"));
  EXPECT_TRUE(texts.at(L"US4MD81M").count(L"Horn 20.0s"));
  EXPECT_TRUE(texts.at(L"US4MD81M").count(L"Horn 15.0s"));
  bool bell = false;
  for (const auto& [cell, set] : texts) bell = bell || set.count(L"Bell");
  EXPECT_TRUE(bell);

  // Every description reads back into lights and draws.
  const s57::CLightPolicy policy;
  CDibSectionBitmap bitmap;
  for (const auto& [cell, set] : texts)
    for (const std::wstring& text : set) {
      s57::CLightTimeLineDiagram diagram(500, false, false, -1);
      diagram.SetText(text);
      EXPECT_FALSE(diagram.Elements().empty()) << plat::text::ToUtf8(text);
      ASSERT_TRUE(policy.DrawDiagram(bitmap, text + L" @ ", 0x00FFFFFF));
      ASSERT_NE(bitmap.GetBitmap(), nullptr) << plat::text::ToUtf8(text);
      EXPECT_EQ(bitmap.GetBitmap()->Width(), 500);
    }
}

// A feature made here from its class and attributes.
std::unique_ptr<s57::CFeature> MadeFeature(uint32_t objectCode, const s57::AttributePairs& pairs) {
  s57::SFeatureRecordFields fields;
  fields.objectCode = objectCode;
  s57::CAttributeBlock block;
  block.Assign(pairs);
  s57::SFeatureBuildContext context;
  context.fields = &fields;
  context.attributes = &block;
  return std::make_unique<s57::CFeature_NoGeo>(context);
}

TEST(LightDescriptions, PolicyDescriptions) {
  const s57::CLightPolicy policy;
  const s57::CHtmlPresentation::CLightPolicy& pages = policy;
  // LITCHR 107, SIGGRP 141, SIGPER 142, COLOUR 75, CATFOG 27.
  const auto magenta = MadeFeature(kLights, {{107, L"2"}, {141, L"(1)"}, {142, L"4"}});
  const auto pairs = pages.Descriptions(*magenta);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].second, L"");
  // Magenta has no letters of its own.
  EXPECT_EQ(pairs[0].first, s57::LightDescription({}, 2, L"(1)", s57::CAttributeValueList(L"12"), 4.0 / 86400, 0, 0,
                                                  {}, 12, 12));
  // The diagram reads the text back as a flashing light of 4 s.
  s57::CLightTimeLineDiagram diagram(500, false, false, -1);
  diagram.SetText(pairs[0].first);
  ASSERT_EQ(diagram.Elements().size(), 1u) << plat::text::ToUtf8(pairs[0].first);
  EXPECT_TRUE(diagram.Elements()[0].light.IsStatusAcceptable()) << plat::text::ToUtf8(pairs[0].first);
  EXPECT_EQ(diagram.Elements()[0].light.type, s57::CLightCharacteristic::kFlashing);
  EXPECT_DOUBLE_EQ(diagram.Elements()[0].light.period, 4.0);
  EXPECT_EQ(pages.GetDescription(*magenta), pairs);
  EXPECT_EQ(pages.Describe(*magenta), pairs);

  const auto fog = MadeFeature(kFogSignal, {{27, L"7"}});
  EXPECT_EQ(policy.Descriptions(*fog)[0].first, L"Bell");

  const auto buoy = MadeFeature(17, {{75, L"3"}});
  EXPECT_THROW(pages.Descriptions(*buoy), env::CExceptionUser);
}

TEST(LightDescriptions, Texts) {
  using s57::CAttributeValueList;
  const CAttributeValueList none;
  struct Case {
    const wchar_t* catlit;
    int32_t litchr;
    const wchar_t* siggrp;
    const wchar_t* colour;
    double seconds;
    double height;
    double range;
    const wchar_t* status;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"", 14, L"(2)(1)", L"", 0, 0, 0, L"", L"Fl(2)+LFl"},
      {L"", 2, L"(1)", L"", 0, 0, 0, L"", L"Fl"},
      {L"", 2, L"(2)", L"1,3", 10, 0, 0, L"", L"Fl(2) WR 10.0s"},
      {L"", 12, L"(A)", L"1", 8, 12, 18520, L"2,17", L"Mo(A) W 8.0s 12.0m 10.0M (occas) (U)"},
      {L"4,1", 7, L"()", L"4", 6, 0, 0, L"", L"Dir Iso G 6.0s"},
      {L"7", 1, L"", L"5", 0, 0, 0, L"", L"Fog Det Lt F Bu"},
      // An unknown character is shown by its number, never dropped.
      {L"", 99, L"", L"", 0, 0, 0, L"", L"[99]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s57::LightDescription(CAttributeValueList(c.catlit), c.litchr, c.siggrp, CAttributeValueList(c.colour),
                                    c.seconds / 86400, c.height, c.range, CAttributeValueList(c.status), 12, 12),
              c.expected)
        << plat::text::ToUtf8(c.expected);
  // Feet round to whole feet; a range in kilometres.
  EXPECT_EQ(s57::LightDescription(none, 2, L"", CAttributeValueList(L"1"), 0, 10, 5000, none, 7, 0),
            L"Fl W 33.0ft 5.0km");
  EXPECT_EQ(s57::FogSignalDescription(7, L"(2)", 15.0 / 86400, 0, 0, none, 12, 12), L"Bell (2) 15.0s");
  EXPECT_EQ(s57::FogSignalDescription(10, L"(1)", 20.0 / 86400, 0, 0, none, 12, 12), L"Horn 20.0s");
}

}  // namespace light_description_sample_test
