// The feature set helpers over made-up features and a made-up SENC: the
// attribute code of an attribute link, the sort rank of the classes, the
// order of lights at one point, the meta class test; governing values that
// a meta feature overrides and the texts of unknown datums; accuracy units;
// height values; the phase words of the light characters; security
// markings with the cell's and the meta feature's values; the formatter
// access and the edition text.
#include "pages/FeatureSet.h"
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/FormatterAccess.h"
#include "senc/Senc.h"

#include <pvcui/BrgFormatter.h>
#include <pvcui/DateTimeFormatter.h>
#include <pvcui/DistanceFormatter.h>
#include <qvx/HtmlText.h>
#include <s57/model/Cell.h>
#include <s57/model/Feature.h>
#include <s57/model/FeatureGeometry.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace feature_set_test {

using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;
using senc_iterator_test::Deg;
using senc_iterator_test::MakePoint;

constexpr uint16_t kEncHarbour = 0x0105;
constexpr uint16_t kLights = 75;
// The attribute that orders lights sharing one point. The made-up lights below carry it as "2",
// "1" and "0", and one light goes without it.
constexpr uint16_t kRank = s57::kAttrUnsectoredRank;

TEST(FeatureSetLinks, AttributeLinkCodes)
{
  // The code may be hex or decimal: 0x1A gives 26, and leading zeros do not mean octal, so 0012
  // gives 12. A malformed number such as 12a still counts as a link but yields 0. The closing
  // quote and the ",1" part are required, and a link to an object class is no match.
  const struct {
    const wchar_t* html;
    bool found;
    int code;
  } rows[] = {
      {L"x <a href='clickevent:attr:0x1A,1'>Colour</a>", true, 26},
      {L"<a href='clickevent:attr:0012,1'>Colour</a>", true, 12},
      {L"<a href='clickevent:attr:12a,1'>Colour</a>", true, 0},
      {L"<a href='clickevent:attr:0,1'>x</a>", true, 0},
      {L"<a href='clickevent:attr:75,1>Colour</a>", false, 0},
      {L"<a href='clickevent:attr:75'>Colour</a>", false, 0},
      {L"<a href='clickevent:objclass:75,1'>Lights</a>", false, 0},
      // The first link counts.
      {L"<a href='clickevent:attr:75,1'>a</a><a href='clickevent:attr:76,1'>b</a>", true, 75},
  };
  for (const auto& row : rows) {
    // The start value of -1 is none of the expected codes, so a link reported as found without its
    // code being written fails. After a miss the value of code is left unchecked.
    int code = -1;
    EXPECT_EQ(s57::ParseAttributeLink(row.html, code), row.found) << plat::text::ToUtf8(row.html);
    if (row.found) {
      EXPECT_EQ(code, row.code) << plat::text::ToUtf8(row.html);
    }
  }
}

TEST(FeatureSetClasses, PrioritiesAndMetaClasses)
{
  // The two priorities differ so that the result shows which one is the base: every row expects 4
  // plus the bonus, although the features are points. Class 42 thus gives 4 + 1200 = 1204, and a
  // light stays at 4.
  CHtmlPresentation::SFeatureNode record;
  record.pointPriority = 2;
  record.areaPriority = 4;
  // The twelve ranked classes take the distinct steps 100 to 1200, so no two of them tie on the
  // same record. Classes 75 and 17 stand for those without a bonus.
  const struct {
    uint16_t objl;
    int bonus;
  } rows[] = {{30, 600},  {42, 1200}, {43, 500},  {46, 1000}, {57, 100},   {65, 200},
              {71, 900},  {72, 700},  {95, 300},  {122, 400}, {129, 800},  {154, 1100},
              {75, 0},    {17, 0}};
  for (const auto& row : rows) {
    const auto feature = MakePoint(row.objl, pvc::CGeoPos(Deg(50), Deg(1)), 1);
    EXPECT_EQ(s57::FeatureClassPriority(record, feature.get()), 4 + row.bonus) << row.objl;
  }
  // A record whose feature could not be found still gets a rank, the bare base, so callers may
  // pass null.
  EXPECT_EQ(s57::FeatureClassPriority(record, nullptr), 4);

  EXPECT_TRUE(s57::IsMetaOrInternalWatersClass(21485)) << "m_clas";
  EXPECT_TRUE(s57::IsMetaOrInternalWatersClass(20533)) << "intwtr";
  EXPECT_TRUE(s57::IsMetaOrInternalWatersClass(306)) << "M_NSYS";
  EXPECT_FALSE(s57::IsMetaOrInternalWatersClass(75));
  EXPECT_FALSE(s57::IsMetaOrInternalWatersClass(60000)) << "no class";
}

TEST(FeatureSetAttributes, KindsPhasesHeightsAndTexts)
{
  EXPECT_TRUE(s57::IsCategoryAttribute(13)) << "CATBOY";
  EXPECT_FALSE(s57::IsCategoryAttribute(75));
  for (const uint16_t code : {1, 109, 401, 20663, 22489, 189}) EXPECT_TRUE(s57::IsAdministrativeAttribute(code)) << code;
  EXPECT_FALSE(s57::IsAdministrativeAttribute(75));

  // The words name the first and the second phase of a light's period, as in "fl 0.6s, oc 5.4s"
  // for a sequence of 00.6+(05.4). Character 8 swaps the usual pair, 25 and 27 end in "ec", and
  // characters without such a pair give two empty words.
  const struct {
    const char* litchr;
    const wchar_t* first;
    const wchar_t* second;
  } phases[] = {{"2", L"fl", L"oc"},  {"7", L"fl", L"oc"},  {"8", L"oc", L"fl"}, {"9", L"fl", L"oc"},
                {"14", L"fl", L"oc"}, {"25", L"fl", L"ec"}, {"27", L"fl", L"ec"}, {"29", L"fl", L"oc"},
                {"1", L"", L""},      {"15", L"", L""},     {"28", L"", L""}};
  for (const auto& row : phases) {
    // Attribute 107 holds the light character and is passed as text, the way the feature stores
    // it.
    const auto light = MakePoint(kLights, pvc::CGeoPos(Deg(50), Deg(1)), 1, {{107, row.litchr}});
    const auto words = s57::LightPhaseCodes(*light);
    EXPECT_EQ(words.first, row.first) << row.litchr;
    EXPECT_EQ(words.second, row.second) << row.litchr;
  }
  // A light with no character at all gives empty words as well and is no error.
  EXPECT_EQ(s57::LightPhaseCodes(*MakePoint(kLights, pvc::CGeoPos(Deg(50), Deg(1)), 1)).first, L"");

  // An empty HEIGHT does not count, a later VERCSA does.
  EXPECT_TRUE(s57::HasHeightValue(*MakePoint(kLights, pvc::CGeoPos(Deg(50), Deg(1)), 1, {{95, ""}, {184, "4"}})));
  // The counterpart of the line above: with the later attribute gone, an empty 95 alone is no
  // height, so the presence of an attribute is not enough.
  EXPECT_FALSE(s57::HasHeightValue(*MakePoint(kLights, pvc::CGeoPos(Deg(50), Deg(1)), 1, {{95, ""}})));
  EXPECT_TRUE(s57::HasHeightValue(*MakePoint(kLights, pvc::CGeoPos(Deg(50), Deg(1)), 1, {{90, "12"}})));

  // The datum texts (the attribute texts are tested with the attribute
  // lines).
  EXPECT_EQ(CHtmlPresentation::VerticalDatumText(250), L"&lt;unknown vertical datum&gt;");
  // The angle brackets come already escaped because the text goes straight into the page's HTML;
  // escaping it again would show the entities to the user.
  EXPECT_EQ(CHtmlPresentation::SoundingDatumText(250), L"&lt;unknown sounding datum&gt;");
  EXPECT_EQ(CHtmlPresentation::VerticalDatumText(6), L"Lowest low water springs");

}

TEST(FeatureSetFormatters, SharedFormattersAndEditionTexts)
{
  pvcui::CDateTimeFormatterDB dates;
  // Kept as a reference because the checks compare addresses: the same pair of indexes must return
  // the same formatter, and another first index a different one.
  pvcui::CDateTimeFormatter& a = s57::GetDateTimeFormatter(dates, 1, 2);
  EXPECT_EQ(&a, &s57::GetDateTimeFormatter(dates, 1, 2));
  EXPECT_NE(&a, &s57::GetDateTimeFormatter(dates, 2, 2));
  // Built from an empty list, the table still has a current formatter, which the access function
  // must hand out by reference.
  const pvcui::CDistanceFormatterDB distances(std::vector<std::shared_ptr<pvcui::CDistanceFormatter>>{});
  EXPECT_EQ(&s57::GetDistanceFormatter(distances), distances.Current()) << "the table's fallback, not a copy";
  const pvcui::CBrgFormatterAbsDB bearings(std::vector<pvcui::CBrgFormatterAbsDB::Entry>{});
  EXPECT_EQ(&s57::GetBearingFormatter(bearings), bearings.Current());

  // The update is padded to three characters, sign included, so -1 becomes "-01", while 1234 is
  // not cut. Valid and withdrawn are not opposites: 4.-01 is neither, and 0.000 is withdrawn and
  // not valid.
  const struct {
    int32_t edition, update;
    const wchar_t* text;
    bool valid, withdrawn;
  } rows[] = {{12, 0, L"12.000", true, false}, {3, 5, L"3.005", true, false}, {0, 0, L"0.000", false, true},
              {4, -1, L"4.-01", false, false}, {2, 1234, L"2.1234", true, false}};
  for (const auto& row : rows) {
    const s57::CEditionAndUpdate e{row.edition, row.update};
    EXPECT_EQ(e.ToText(), row.text);
    EXPECT_EQ(e.IsValid(), row.valid) << row.edition << "." << row.update;
    EXPECT_EQ(e.IsWithdrawn(), row.withdrawn);
  }
}

TEST(FeatureSetSetup, ColourButtonsAndInvisibleFeatures)
{
  // Declared before the processor and therefore destroyed after it.
  pagestest::CTestDataHome home;
  CFeaturePropertiesHtmlProcessor processor(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
  // All records share one identifier, since the expectations depend on the invisibility reason and
  // the slaves alone.
  const auto record = [](int32_t reason, std::vector<s57::SFeatureInfo> slaves = {}) {
    s57::SFeatureInfo info;
    info.identifier = {s57::SCellIdentifier(L"GB5X01SW", kEncHarbour), s57::SFoid{550, 1, 1}};
    info.invisibilityReason = reason;
    info.slaves = std::move(slaves);
    return info;
  };
  // The buttons follow the lowest bit of the colour's top byte: on for 0x11 and 0xFF, off for 0x10
  // and 0x00. A parent with reason 2 does not count as invisible while its slave has reason 0, but
  // does once the slave has reason 1. A record without slaves counts by its own reason, as with 4.
  const struct {
    uint32_t colour;
    std::vector<s57::SFeatureInfo> records;
    bool buttons;
    bool invisible;
  } rows[] = {
      {0x11ABCDEFu, {record(0)}, true, false},
      {0x10ABCDEFu, {record(2, {record(0)})}, false, false},
      {0x00123456u, {record(0), record(2, {record(1)})}, false, true},
      {0xFF123456u, {record(4)}, true, true},
  };
  // One processor serves all rows, so each call must replace what the previous one set; buttons
  // left on from the first row would fail the second.
  for (const auto& row : rows) {
    processor.ShowFeaturesAtPoint(row.records, nullptr, 0, row.colour, 0, pvc::CDateTime(), pvc::CGeoPoint(50, 1),
                                  false, false);
    const CHtmlPresentation& p = processor.Presentation();
    EXPECT_EQ(p.ButtonsEnabled(), row.buttons) << std::hex << row.colour;
    // The top byte is a flag carrier and not part of the colour, so it is replaced by full
    // opacity: 0x11ABCDEF becomes 0xFFABCDEF.
    EXPECT_EQ(p.GetHighlightColour(), 0xFF000000u | (row.colour & 0xFFFFFFu)) << std::hex << row.colour;
    EXPECT_EQ(p.HasInvisibleFeatures(), row.invisible) << std::hex << row.colour;
  }
}

// A made-up harbour cell: its DSPM says sounding datum 12, vertical datum
// 16, positional accuracy in metres, and its comment carries a caveat.
class MadeUpFeatureSet : public testing::Test {
protected:
  void SetUp() override
  {
    const s57::CCellDirectoryEntry entry = sencstatetest::CTestSenc::Entry(L"GB5X01SW", kEncHarbour, 51, 50, 1, 0);
    made.AddCellMakers(entry, {{0, [this](const s57::CCellDirectoryEntry& e) {
                                  auto cell = senc_iterator_test::MakeCell(e, Features());
                                  cell->SetSoundingDatum(12);
                                  cell->SetVerticalDatum(16);
                                  cell->SetPositionalAccuracyUnits(1);
                                  // The security values of the cell are read out of this free
                                  // text, as name=value entries parted by semicolons, with or
                                  // without quotes. There is no entry for the protective marking,
                                  // so that one stays empty.
                                  cell->SetComment(L"owner authority=Hydrographic Office; \"caveat=Eyes Only\"");
                                  return cell;
                                }}});
    // The directory has to be on disk before Open reads the folder, and the reader has to be set
    // before a pick loads the cell, which comes from the maker above and not from a file.
    made.senc.SaveDirectory();
    opened = std::make_shared<s57::CSenc>();
    opened->SetCellReader(made.Reader());
    opened->Open(made.senc.Folder(), false);
    processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                  nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override
  {
    // The processor goes first because its presentation works on the SENC handed over by Pick;
    // closing the SENC first would leave it holding a closed one.
    processor.reset();
    opened->Close();
  }

  // The third argument is the number by which Record, F and Order refer to a feature, so it must
  // stay unique. Lights 1 to 3 share a point; light 4 has the lowest rank but lies elsewhere, so
  // its position alone keeps it from moving up.
  static senc_iterator_test::FeatureList Features()
  {
    const pvc::CGeoPos at(Deg(50.5), Deg(0.5));
    return {
        MakePoint(kLights, at, 1, {{kRank, "2"}}),
        MakePoint(kLights, at, 2, {{kRank, "1"}}),
        MakePoint(kLights, at, 3),
        MakePoint(kLights, pvc::CGeoPos(Deg(50.6), Deg(0.5)), 4, {{kRank, "0"}}),
        MakePoint(42, at, 10),                                   // DEPARE without VERDAT
        MakePoint(309, at, 11, {{185, "6"}}),                    // M_SDAT VERDAT 6
        MakePoint(311, at, 12, {{189, "5"}}),                    // M_UNIT PUNITS 5
        MakePoint(17, at, 13, {{401, "2"}}),                     // a buoy with POSACC
        MakePoint(17, at, 14, {{401, "2"}, {189, "2"}}),         // and its own PUNITS 2
        MakePoint(21485, at, 15, {{20665, "Navy"}}),             // m_clas
        // Its caveat is the cell's, its owner differs, and its marking is a
        // code the catalogue does not list.
        MakePoint(17, at, 16, {{20666, "Eyes Only"}, {20665, "Fleet <b>"}, {20664, "3"}}),
        MakePoint(312, at, 17, {{185, "250"}}),                  // M_VDAT of an unlisted code
    };
  }

  // The agency 550 and the last number 1 must match what MakePoint gives its features, or the
  // lookup finds nothing. The default priority is equal for all records, so that sorting is not
  // held up by it.
  s57::SFeatureInfo Record(uint32_t fidn, uint8_t pointPriority = 5) const
  {
    s57::SFeatureInfo info;
    info.identifier = {key, s57::SFoid{550, fidn, 1}};
    info.drawnPrimitive = 1;
    info.pointPriority = pointPriority;
    return info;
  }
  // Each pick replaces the one before, including the meta features that govern it, so a test can
  // pick twice to compare.
  void Pick(const std::vector<s57::SFeatureInfo>& records)
  {
    processor->ShowFeaturesAtPoint(records, opened, 0, 0xFF000000u, 0, pvc::CDateTime::Now(),
                                   pvc::CGeoPoint(50.5, 0.5), false, false);
  }
  const CHtmlPresentation& P() const { return processor->Presentation(); }
  // Needs a Pick first, since the lookup runs on the SENC state of the presentation. A wrong
  // number throws with that number instead of dereferencing null.
  const s57::CFeature& F(uint32_t fidn) const
  {
    const s57::CFeature* f = s57::FindFeature(*P().GetSencState(), {key, s57::SFoid{550, fidn, 1}});
    if (f == nullptr) throw std::runtime_error("feature " + std::to_string(fidn) + " not found");
    return *f;
  }
  // Takes the records by value because the sort works in place; the presentation's own list keeps
  // its order for the next check.
  std::vector<uint32_t> Order(std::vector<CHtmlPresentation::SFeatureNode> records) const
  {
    s57::SortLightsBySequence(records, P().GetSencState().get(), 0);
    std::vector<uint32_t> order;
    for (const auto& r : records) order.push_back(r.identifier.foid.fidn);
    return order;
  }

  // Must equal the name and usage of the directory entry in SetUp, because features are looked up
  // by cell and number together.
  const s57::SCellIdentifier key{L"GB5X01SW", kEncHarbour};
  senc_iterator_test::CMadeUpSenc made{"qv_feature_set_made_up"};
  pagestest::CTestDataHome home;
  std::shared_ptr<s57::CSenc> opened;
  std::unique_ptr<CFeaturePropertiesHtmlProcessor> processor;
};

TEST_F(MadeUpFeatureSet, LightsAtOnePointGoByTheirRank)
{
  // The list keeps the order of the pick, so r[0] to r[3] are lights 1 to 4 and r[4] is the depth
  // area 10.
  Pick({Record(1), Record(2), Record(3), Record(4), Record(10)});
  const auto& r = P().GetFeatures();
  // Ranks 2 and 1 at the same point: the lower rank goes first.
  EXPECT_EQ(Order({r[0], r[1]}), (std::vector<uint32_t>{2, 1}));
  // The light without a rank keeps its place and stops the pair around it.
  EXPECT_EQ(Order({r[0], r[2], r[1]}), (std::vector<uint32_t>{1, 3, 2}));
  // At another position, or not a light: no swap.
  EXPECT_EQ(Order({r[0], r[3]}), (std::vector<uint32_t>{1, 4}));
  EXPECT_EQ(Order({r[4], r[1]}), (std::vector<uint32_t>{10, 2}));
  // Different point priorities are never swapped.
  CHtmlPresentation::SFeatureNode lower = r[1];
  // This pair was swapped above; the priority is the one thing changed, so it alone must prevent
  // the swap.
  lower.pointPriority = 4;
  EXPECT_EQ(Order({r[0], lower}), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(Order({r[0]}), (std::vector<uint32_t>{1}));
  // A feature that is not in the SENC matches nothing.
  CHtmlPresentation::SFeatureNode gone = r[1];
  gone.identifier.foid.fidn = 999;
  EXPECT_EQ(Order({r[0], gone}), (std::vector<uint32_t>{1, 999}));
}

TEST_F(MadeUpFeatureSet, MetaFeaturesOverrideTheCellsDefaults)
{
  // The first pick holds no meta feature, which makes the cell's own values of 12, 16 and metres
  // the baseline for the second.
  Pick({Record(10), Record(13), Record(14)});
  EXPECT_EQ(P().SoundingDatum(F(10), key), 12) << "no M_SDAT picked: the cell's SDAT";
  EXPECT_EQ(P().VerticalDatum(F(10), key), 16);
  EXPECT_EQ(P().AccuracyUnit(F(13), key, 401), pvc::DistanceUnits::Metres) << "the cell's PUNI 1";

  Pick({Record(10), Record(11), Record(12), Record(13), Record(14), Record(17)});
  EXPECT_EQ(P().SoundingDatum(F(10), key), 6);
  EXPECT_EQ(CHtmlPresentation::SoundingDatumText(P().SoundingDatum(F(10), key)), L"Lowest low water springs");
  // Features 11 and 17 both carry attribute 185, yet the class decides which datum each one
  // governs: 309 sets the sounding datum to 6 and 312 the vertical datum to 250. The unlisted code
  // is returned as it is; the text function is what turns it into "unknown".
  EXPECT_EQ(P().VerticalDatum(F(10), key), 250);
  EXPECT_EQ(CHtmlPresentation::VerticalDatumText(P().VerticalDatum(F(10), key)), L"&lt;unknown vertical datum&gt;");
  EXPECT_EQ(P().AccuracyUnit(F(13), key, 401), pvc::DistanceUnits::Cables) << "M_UNIT PUNITS 5";
  // The feature's own unit wins over the picked M_UNIT. Degrees are no unit of distance, so the
  // result is metres and not the cables of feature 13.
  EXPECT_EQ(P().AccuracyUnit(F(14), key, 401), pvc::DistanceUnits::Metres) << "its own PUNITS 2, degrees";
  // Attribute 75 is no accuracy, so the picked M_UNIT does not apply to it and metres remain.
  EXPECT_EQ(P().AccuracyUnit(F(13), key, 75), pvc::DistanceUnits::Metres);
  // A soudat product reads soudat, which none of these carry: the cell's.
  EXPECT_EQ(P().SoundingDatum(F(10), s57::SCellIdentifier(L"GB5X01SW", 0x0505)), 0) << "no such cell";
}

TEST_F(MadeUpFeatureSet, SecurityMarkingsShowOnlyWhatDiffersFromTheGoverningValues)
{
  Pick({Record(16), Record(15)});
  const std::wstring secpmk = L"<a href='clickevent:attr:20664,1'>Protective&nbsp;Marking</a> : ";
  const std::wstring secown = L"<a href='clickevent:attr:20665,1'>Owner&nbsp;Authority</a> : ";
  const std::wstring seccvt = L"<a href='clickevent:attr:20666,1'>Caveat</a> : ";
  EXPECT_EQ(P().GoverningSecurityValue(key, 20665), L"Navy") << "m_clas before the cell";
  EXPECT_EQ(P().GoverningSecurityValue(key, 20666), L"Eyes Only") << "from the cell";
  EXPECT_EQ(P().GoverningSecurityValue(key, 20664), L"");
  // The empty marking leaves no line and no stray break: the owner comes first, then the caveat,
  // with the break between them.
  EXPECT_EQ(P().SecurityMarkings(key), secown + L"Navy<br />" + seccvt + L"Eyes Only");

  // The caveat equals the governing one: no line; the owner differs and
  // the marking, whose code the catalogue has no meaning for, shows it.
  EXPECT_EQ(P().FeatureSecurityMarkings(F(16), key), secpmk + L"unknown value 3<br />" + secown + L"Fleet &lt;b&gt;");
  // A feature without security attributes gets no text, even though governing values exist for its
  // cell.
  EXPECT_EQ(P().FeatureSecurityMarkings(F(13), key), L"");

  // Without the m_clas the cell's owner governs.
  Pick({Record(16)});
  EXPECT_EQ(P().SecurityMarkings(key), secown + L"Hydrographic Office<br />" + seccvt + L"Eyes Only");
}

}  // namespace feature_set_test
