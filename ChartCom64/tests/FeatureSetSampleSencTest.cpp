// The feature set of a pick and its governing values over the SENC the
// importer's tool builds from the harbour cell US5HA24M (DSPM SDAT 12,
// VDAT 16, DUNI 1, HUNI 1, PUNI 1): the collections of the cell register
// only when not drawn, the depth area and the light take the cell's datums,
// a buoy takes its system of marks from the picked M_NSYS, and a point
// feature's position line. The features are found by walking the loaded
// cell, so the test follows the cell's own content.
#include "pages/FeatureSet.h"
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/NodeArgument.h"
#include "senc/Senc.h"
#include "senc/SencIteratorLookup.h"

#include <dag/LatLonFormatterDB.h>
#include <pvc/DatumTexts.h>
#include <pvcui/BrgFormatter.h>
#include <pvcui/DateTimeFormatter.h>
#include <pvcui/DistanceFormatter.h>
#include <pvcui/LatLonFormatter.h>
#include <qvx/HtmlText.h>
#include <s57/model/Cell.h>
#include <s57/model/Feature.h>

#include <plat/Locale.h>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace feature_set_sample_test {

namespace fs = std::filesystem;
using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;

constexpr uint16_t kHarbour = 0x0105;
const s57::SCellIdentifier kCell(L"US5HA24M", kHarbour);
// The light of the landed page tests' listings.
const s57::SFoid kLight{550, 275512654, 4226};

s57::SFeatureInfo Record(const s57::SFoid& foid, int32_t drawn = 1)
{
  s57::SFeatureInfo info;
  info.identifier = {kCell, foid};
  info.drawnPrimitive = drawn;
  return info;
}

class HarbourFeatureSet : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    senc = new sencstatetest::CTestSenc("qv_feature_set_harbour");
    EXPECT_TRUE(senc_iterator_test::SencToolSucceeds(
        {"import", senc->Path().string(), (fs::path(QV_SHARED_DATA) / "s57" / "noaa_US5HA24M").string()}));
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
    positions = std::make_shared<dag::CLatLonFormatterDB>(
        std::vector<dag::CLatLonFormatterDB::Entry>{},
        std::vector<std::pair<dag::CLatLonFormatterDB::FormatterPtr, bool>>{},
        std::vector<dag::CLatLonFormatterDB::FormatterPtr>{}, dag::HorDatumList{}, std::vector<std::wstring>{});
    // Heights in metres to the tenth.
    const auto heights = pagestest::DistanceTable(false, {pvc::DistanceUnits::Metres});
    processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, heights, nullptr, positions, nullptr,
                                                                  nullptr, nullptr, nullptr, nullptr, nullptr);
    // A first pick loads the cell, so that its features can be walked.
    Pick({Record(kLight)});
    cell = s57::FindCellRecord(*Presentation().GetSencState(), kCell);
    ASSERT_NE(cell, nullptr);
  }
  void TearDown() override
  {
    processor.reset();
    opened->Close();
  }

  void Pick(const std::vector<s57::SFeatureInfo>& records)
  {
    processor->ShowFeaturesAtPoint(records, opened, 0, 0xFF000000u, 0, pvc::CDateTime::Now(),
                                   pvc::CGeoPoint(21.3, -157.9), false, false);
  }
  const CHtmlPresentation& Presentation() const { return processor->Presentation(); }

  // The cell's features (discrete, then slaves) that the test accepts.
  std::vector<const s57::CFeature*> Features(const std::function<bool(const s57::CFeature&)>& accept) const
  {
    std::vector<const s57::CFeature*> found;
    for (const auto* list : {&cell->GetDiscreteFeatures(), &cell->GetSlaveFeatures()})
      for (const s57::CFeature* feature : *list)
        if (feature != nullptr && accept(*feature)) found.push_back(feature);
    return found;
  }
  const s57::CFeature* First(const std::function<bool(const s57::CFeature&)>& accept) const
  {
    const auto found = Features(accept);
    return found.empty() ? nullptr : found.front();
  }
  static std::function<bool(const s57::CFeature&)> OfClass(uint32_t code)
  {
    return [code](const s57::CFeature& f) { return f.ObjectCode() == code; };
  }

  static sencstatetest::CTestSenc* senc;
  pagestest::CTestDataHome home;
  plat::locale::CScopedLocale english{plat::locale::EnglishUS()};
  std::shared_ptr<s57::CSenc> opened;
  std::shared_ptr<dag::CLatLonFormatterDB> positions;
  std::unique_ptr<CFeaturePropertiesHtmlProcessor> processor;
  const s57::CCell* cell = nullptr;
};

sencstatetest::CTestSenc* HarbourFeatureSet::senc = nullptr;

TEST_F(HarbourFeatureSet, TheCellsDatumDefaultsAreThoseOfItsParameterRecord)
{
  EXPECT_EQ(cell->GetSoundingDatum(), 12);
  EXPECT_EQ(cell->GetVerticalDatum(), 16);
  EXPECT_EQ(cell->GetDepthUnits(), 1);
  EXPECT_EQ(cell->GetHeightUnits(), 1);
  EXPECT_EQ(cell->GetPositionalAccuracyUnits(), 1);
}

TEST_F(HarbourFeatureSet, CollectionsRegisterOnlyWhenNotDrawnAndPageOnlyThemselves)
{
  const auto collections = Features([](const s57::CFeature& f) { return f.ObjectCode() == 400 || f.ObjectCode() == 401; });
  ASSERT_EQ(collections.size(), 8u) << "the C_AGGR and the seven C_ASSO";
  EXPECT_EQ(Features(OfClass(400)).size(), 1u);

  std::vector<s57::SFeatureInfo> records;
  for (const s57::CFeature* c : collections) records.push_back(Record(c->Foid(), 0));
  records.push_back(Record(kLight));
  Pick(records);
  const CHtmlPresentation& p = Presentation();
  ASSERT_EQ(p.GetCollections().size(), 8u);
  for (const auto& [key, expanded] : p.GetCollections()) EXPECT_FALSE(expanded);

  // Paging: the light has none; a collection shows "show all" until its
  // more-features command, then "show fewer"; the others stay as they were.
  const CHtmlPresentation::SFeatureNode& light = p.GetFeatures().back();
  EXPECT_EQ(p.FeatureSetPagingLink(light), L"");
  const CHtmlPresentation::SFeatureNode& first = p.GetFeatures()[0];
  const CHtmlPresentation::SFeatureNode& second = p.GetFeatures()[1];
  const std::wstring key = s57::NodeArgument(first, L"");
  EXPECT_EQ(p.FeatureSetPagingLink(first),
            L"&nbsp;&nbsp;&nbsp;<a href='clickevent:morefeatures:" + EscapeHtml(key) + L"'>show all</a>");
  processor->ProcessEvent(L"morefeatures:" + key);
  EXPECT_EQ(p.FeatureSetPagingLink(first),
            L"&nbsp;&nbsp;&nbsp;<a href='clickevent:fewerfeatures:" + EscapeHtml(key) + L"'>show fewer</a>");
  EXPECT_NE(p.FeatureSetPagingLink(second).find(L">show all<"), std::wstring::npos);
  int expandedCount = 0;
  for (const auto& [k, expanded] : p.GetCollections()) expandedCount += expanded ? 1 : 0;
  EXPECT_EQ(expandedCount, 1);
  processor->ProcessEvent(L"fewerfeatures:" + key);
  for (const auto& [k, expanded] : p.GetCollections()) EXPECT_FALSE(expanded);

  // The "..." link leads to the record's own page.
  EXPECT_EQ(s57::FeatureMoreLink(light),
            L"&nbsp;&nbsp;&nbsp;<a href='clickevent:feature:" + EscapeHtml(s57::NodeArgument(light, L"")) + L"'>...</a>");

  // Drawn collections are no pages of their own.
  for (s57::SFeatureInfo& r : records) r.drawnPrimitive = 1;
  Pick(records);
  EXPECT_TRUE(Presentation().GetCollections().empty());
}

TEST_F(HarbourFeatureSet, DepthsAndHeightsTakeTheCellsDatumsAndBuoysThePickedMarksSystem)
{
  const s57::CFeature* depthArea = First([](const s57::CFeature& f) { return f.ObjectCode() == 42 && !f.HasAttribute(185); });
  const s57::CFeature* light = First([](const s57::CFeature& f) { return f.ObjectCode() == 75 && !f.HasAttribute(185); });
  const s57::CFeature* buoy = First([](const s57::CFeature& f) {
    return f.ObjectCode() >= 14 && f.ObjectCode() <= 19 && !f.HasAttribute(109);
  });
  const s57::CFeature* marks = First([](const s57::CFeature& f) { return f.ObjectCode() == 306 && f.HasAttribute(109); });
  ASSERT_TRUE(depthArea && light && buoy && marks);
  int32_t marsys = 0;
  ASSERT_TRUE(marks->GetAttributeInt(109, marsys));
  EXPECT_EQ(marsys, 2);

  const CHtmlPresentation& p = Presentation();
  // Without the meta feature in the pick the buoy has no system of marks.
  EXPECT_EQ(p.MarksSystem(*buoy, kCell), L"");
  Pick({Record(depthArea->Foid()), Record(light->Foid()), Record(buoy->Foid()), Record(marks->Foid(), 0)});
  EXPECT_EQ(p.SoundingDatum(*depthArea, kCell), 12);
  EXPECT_EQ(CHtmlPresentation::SoundingDatumText(p.SoundingDatum(*depthArea, kCell)), L"Mean lower low water");
  EXPECT_EQ(p.VerticalDatum(*light, kCell), 16);
  EXPECT_EQ(CHtmlPresentation::VerticalDatumText(p.VerticalDatum(*light, kCell)), L"Mean high water");
  EXPECT_EQ(p.MarksSystem(*buoy, kCell), L"IALA B");
  EXPECT_EQ(p.HeightUnitOf(*light, kCell), pvc::DistanceUnits::Metres);
  EXPECT_EQ(p.DepthUnit(*depthArea, kCell), pvc::DistanceUnits::Metres);
  EXPECT_EQ(p.AccuracyUnit(*buoy, kCell, 401), pvc::DistanceUnits::Metres);
  // Another cell's key finds neither the meta feature nor the cell.
  const s57::SCellIdentifier other(L"US5HA99M", kHarbour);
  EXPECT_EQ(p.MarksSystem(*buoy, other), L"");
  EXPECT_EQ(p.SoundingDatum(*depthArea, other), 0);

  // The buoy is a navigational aid; as the hidden slave of a collection
  // record it counts only when invisible features are shown.
  const auto state = p.GetSencState().get();
  EXPECT_TRUE(s57::ContainsNavigationalAid(p.GetFeatures()[2], false, state, 0));
  EXPECT_FALSE(s57::ContainsNavigationalAid(p.GetFeatures()[0], false, state, 0));
  CHtmlPresentation::SFeatureNode parent = p.GetFeatures()[3];
  CHtmlPresentation::SFeatureNode hidden = p.GetFeatures()[2];
  hidden.invisibilityReason = 2;
  parent.slaves = {p.GetFeatures()[0], hidden};
  EXPECT_FALSE(s57::ContainsNavigationalAid(parent, false, state, 0));
  EXPECT_TRUE(s57::ContainsNavigationalAid(parent, true, state, 0));
  parent.slaves.push_back(p.GetFeatures()[1]);
  EXPECT_TRUE(s57::ContainsNavigationalAid(parent, false, state, 0)) << "the visible light";
}

TEST_F(HarbourFeatureSet, APointFeaturesPositionIsWrittenForWgs84WithItsSummary)
{
  const s57::CFeature* light = First(OfClass(75));
  const s57::CFeature* line = First([](const s57::CFeature& f) { return f.Geometry() == s57::FG_Line; });
  ASSERT_TRUE(light && line);
  Pick({Record(light->Foid()), Record(line->Foid())});
  const CHtmlPresentation& p = Presentation();
  const std::wstring text = p.PointPositionSummary(*light, kCell);

  const pvc::CGeoPoint point = pvc::CGeoPoint::FromPos(static_cast<const s57::CFeature_Point*>(light)->Position());
  std::wstring position;
  pvcui::FormatLatLon(point, position, *positions->CurrentFormatter());
  ASSERT_FALSE(position.empty());
  const std::wstring head = EscapeHtml(position) + L" " + GetTextTableEntry(1) + L" (";
  EXPECT_EQ(GetTextTableEntry(1), L"WGS84");
  ASSERT_EQ(text.compare(0, head.size(), head), 0) << plat::text::ToUtf8(text);
  EXPECT_EQ(text.back(), L')');
  // Its listed attributes: the first light of the cell is FIDN 1184230191
  // (ogrinfo -ro -q US5HA24M.000 LIGHTS -where "FIDN=1184230191": HEIGHT
  // 13.4, SIGSEQ 00.6+(05.4), VALNMR 7).
  EXPECT_EQ(light->Foid().fidn, 1184230191u);
  EXPECT_NE(text.find(L"'>Height</a> : 13.4 m"), std::wstring::npos) << plat::text::ToUtf8(text);
  // Its lines as the feature paragraphs join them: the value-only
  // exhibition condition first, the rhythm by the light's phases.
  EXPECT_EQ(text.substr(head.size(), text.size() - head.size() - 1), p.AttributeLines(*light, kCell));
  EXPECT_NE(text.find(L"'>Signal&nbsp;sequence</a> : fl 0.6s, oc 5.4s"), std::wstring::npos);
  EXPECT_EQ(p.PointPositionSummary(*line, kCell), L"");
}

}  // namespace feature_set_sample_test
