// Attribute lines over made-up features of a made-up harbour cell: the
// label and value texts with their placeholders, the security items, the
// display order, the acronym orders; one attribute's line in the user's
// units (drying depths, heights in feet, ranges in statute miles, scales,
// rhythms, scour dimensions, accuracies governed by a meta feature), how a
// feature's lines are joined and filtered, and chart text that holds markup.
#include "pages/AttributeTexts.h"
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/FeatureSet.h"
#include "pages/HtmlFragments.h"
#include "pages/PageText.h"
#include "senc/Senc.h"

#include <pvcui/BrgFormatter.h>
#include <pvcui/DistanceFormatter.h>
#include <qvx/HtmlText.h>
#include <s57/catalogue/AgencyTable.h>
#include <s57/model/Cell.h>
#include <s57/model/Feature.h>

#include <plat/Locale.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace attribute_lines_test {

namespace fs = std::filesystem;

std::shared_ptr<pvcui::CDistanceFormatterDB> Formats(bool echo)
{
  return pagestest::DistanceTable(echo, {pvc::DistanceUnits::Metres, pvc::DistanceUnits::Feet,
                                         pvc::DistanceUnits::NauticalMiles, pvc::DistanceUnits::StatuteMiles});
}

using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;
using senc_iterator_test::Deg;
using senc_iterator_test::MakePoint;

constexpr uint16_t kEncHarbour = 0x0105;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }


TEST(AttributeTexts, LabelsValuesAndPlaceholdersAreMarkupSafe)
{
  // Placeholders are written so that a page shows them as text.
  EXPECT_EQ(s57::AttributeValueText(4, L"x"), L"&lt;&lt;Bad number&gt;&gt;") << "BOYSHP";
  EXPECT_EQ(s57::AttributeValueText(162, L"12"), L"&lt;&lt;Not found&gt;&gt;") << "T_HWLW, no form";
  EXPECT_EQ(s57::AttributeValueText(4, L""), L"&lt;&lt;No value&gt;&gt;");
  EXPECT_EQ(s57::AttributeValueText(116, L"A & <B>"), L"A &amp; &lt;B&gt;") << "OBJNAM";
  EXPECT_EQ(s57::AttributeValueText(60000, L"1"), L"&lt;&lt;Unknown attribute code&gt;&gt;");
  EXPECT_EQ(s57::AttributeLabel(60000), L"Unknown attribute 60000");
  EXPECT_EQ(s57::AttributeLabel(97), L"Horizontal accuracy");
  // Extension attributes are named by the catalogue.
  EXPECT_EQ(s57::AttributeLabel(20517), L"Current Scour Dimensions");
}

// The feature page's dump (the feature model's Dump, as the page writes it)
// of a light with a known and an unknown colour, and of a beacon with the
// Edition 3.1 values WATLEV 7 and VERDAT 30: every meaning is read, none
// hidden behind "<<Not found>>". The page is rendered for a look when the
// browser is there.
TEST(AttributeTexts, TheFeaturePageDumpKeepsKnownMeaningsAndReadsEdition31Values)
{
  const auto light = MakePoint(75, pvc::CGeoPos(Deg(50.5), Deg(0.5)), 901, {{75, "3,99"}, {107, "2"}, {142, "6"}});
  const auto beacon = MakePoint(9, pvc::CGeoPos(Deg(50.5), Deg(0.5)), 902, {{187, "7"}, {185, "30"}, {2, "1"}});
  std::wostringstream dumps;
  for (const s57::CFeature* feature : {light.get(), beacon.get()}) {
    dumps << L'\n';
    feature->Dump(dumps, 0, 0x33u);
  }
  const std::wstring dump = dumps.str();
  EXPECT_NE(dump.find(L"COLOUR (Colour) = 3,99 (red, unknown value 99)\n"), std::wstring::npos) << Narrow(dump);
  EXPECT_NE(dump.find(L"WATLEV (Water level effect) = 7 (floating)\n"), std::wstring::npos) << Narrow(dump);
  EXPECT_NE(dump.find(L"VERDAT (Vertical datum) = 30 (Highest astronomical tide)\n"), std::wstring::npos)
      << Narrow(dump);
  EXPECT_EQ(dump.find(L"Not found"), std::wstring::npos) << Narrow(dump);
  // The front page's lines read the same meanings.
  EXPECT_EQ(s57::AttributeValueText(187, L"7"), L"floating");
  EXPECT_EQ(s57::AttributeValueText(185, L"30"), L"Highest astronomical tide");

  const char* env = std::getenv("QV_PICTURE_DIR");
  const fs::path folder = (env != nullptr && *env != 0 ? fs::path(env) : fs::path(testing::TempDir())) / "qv_feature_dump";
  fs::create_directories(folder);
  const fs::path file = folder / "feature_dump.html";
  std::ofstream(file, std::ios::binary)
      << "<html><head><meta charset='utf-8'></head><body>"
      << Narrow(s57::PlainTextToHtml(EscapeHtml(dump))) << "</body></html>";
  if (pagestest::ProgramOnPath("chromium")) {
    EXPECT_EQ(pagestest::RenderPageWithBrowser(file, folder / "feature_dump.png", 900, 700), "");
  }
}

TEST(AttributeTexts, UnknownMembersAreNamedBesideTheKnownMeanings)
{
  const struct {
    uint16_t attribute;
    const wchar_t* value;
    const wchar_t* text;
    const char* why;
  } rows[] = {
      {75, L"3,99", L"red, unknown value 99", "COLOUR: red kept beside the unknown member"},
      {75, L"99,1", L"unknown value 99, white", "members keep their order"},
      {75, L"98,99", L"unknown value 98, unknown value 99", "no member known"},
      {4, L"99", L"unknown value 99", "BOYSHP, enumerated"},
      {131, L"16,24", L"discharging prohibited, dragging prohibited", "RESTRN values of the 3.1 supplements"},
      {56, L"27,28", L"Environmentally Sensitive Sea Area (ESSA), Particularly Sensitive Sea Area (PSSA)", "CATREA"},
      {66, L"56", L"artificial reef mark", "CATSPM"},
      {188, L"2", L"ebb stream", "CAT_TS"},
      {185, L"28", L"Higher high water large tide", "VERDAT"},
  };
  for (const auto& row : rows) EXPECT_EQ(s57::AttributeValueText(row.attribute, row.value), row.text) << row.why;
}

TEST(AttributeTexts, SecurityItemsAreKeyValueTokens)
{
  const struct {
    const wchar_t* text;
    uint16_t attribute;
    const wchar_t* value;
  } rows[] = {
      {L"\"CaVeAt=Limited\"; protective marking=Restricted ;;", 20666, L"Limited"},
      {L"CAVEAT=Eyes Only", 20666, L"Eyes Only"},
      {L"protective marking=Restricted", 20664, L"Restricted"},
      {L";;  ido status=Draft  ;", 20663, L"Draft"},
      {L"owner authority=Navy; owner authority=Army", 20665, L"Navy"},
      // A token of three parts is no item; the next one counts.
      {L"protective marking=a=b; protective marking=c", 20664, L"c"},
      {L"protective marking=a=b", 20664, L""},
      {L"caveat", 20666, L""},
      {L"caveat=x", 75, L""},
      {L"", 20666, L""},
  };
  for (const auto& row : rows)
    EXPECT_EQ(s57::SecurityItem(row.text, row.attribute), row.value) << Narrow(row.text);
}

TEST(AttributeTexts, DisplayOrderPlacesAndMetadataSwitch)
{
  const struct {
    uint16_t code;
    int hidden;
    int shown;
  } rows[] = {
      {2, 800, 800},     {4, 800, 800},       {13, 801, 801},     {75, 900, 900},     {76, 901, 901},
      {107, 1001, 1001}, {171, 1001, 1001},   {141, 1002, 1002},  {142, 1003, 1003},  {92, 1004, 1004},
      {143, 1100, 1100}, {136, 1900, 1900},   {159, 1900, 1900},
      {8, 1000, 1000},   // CATACH
      {17000, 1000, 1000},  // catach: lower-case category attributes count
      {95, 2000, 2000},  // HEIGHT
      {60000, 2000, 2000},  // no acronym
      {97, 0, 3000},     // HORACC, metadata
      {1, 0, 3000},      // AGENCY
      {109, 0, 3000},    // MARSYS
      {20666, 0, 3000},  // seccvt
  };
  for (const auto& row : rows) {
    EXPECT_EQ(s57::AttributeDisplayOrder(row.code, false), row.hidden) << row.code;
    EXPECT_EQ(s57::AttributeDisplayOrder(row.code, true), row.shown) << row.code;
  }
}

TEST(AttributeTexts, AcronymOrdersAreOrdinal)
{
  // CATACH (8) and catach (17000): upper case first.
  EXPECT_TRUE(s57::AttributeAcronymLess(8, 17000));
  EXPECT_FALSE(s57::AttributeAcronymLess(17000, 8));
  EXPECT_FALSE(s57::AttributeAcronymLess(8, 8));
  EXPECT_TRUE(s57::AttributeAcronymLess(8, 75)) << "CATACH before COLOUR";
  EXPECT_FALSE(s57::AttributeAcronymLess(75, 8));
  EXPECT_FALSE(s57::AttributeAcronymLess(60000, 60001)) << "two unknown codes";
  EXPECT_FALSE(s57::AttributeAcronymLess(60001, 60000));
  // BOYLAT (17) and boylat (17029); BOYLAT before LIGHTS.
  EXPECT_TRUE(s57::ObjectClassAcronymLess(17, 17029));
  EXPECT_FALSE(s57::ObjectClassAcronymLess(17029, 17));
  EXPECT_FALSE(s57::ObjectClassAcronymLess(75, 75));
  EXPECT_TRUE(s57::ObjectClassAcronymLess(17, 75));
  EXPECT_FALSE(s57::ObjectClassAcronymLess(75, 17));
}

// A made-up harbour cell (compilation scale 22000, producing agency 550)
// whose meta features the tests pick or leave out: an M_ACCY with HORACC
// 2.5, an M_CSCL with CSCALE 50000, an M_PROD of agency "GB" and an M_UNIT
// with heights in feet and depths in feet.
class MadeUpAttributeLines : public testing::Test {
protected:
  static constexpr uint32_t kAccuracy = 1, kScale = 2, kProduct = 3, kUnits = 4, kBuoy = 5;

  void SetUp() override
  {
    const s57::CCellDirectoryEntry entry = sencstatetest::CTestSenc::Entry(L"GB5X01SW", kEncHarbour, 51, 50, 1, 0);
    made.AddCellMakers(entry, {{0, [](const s57::CCellDirectoryEntry& e) {
                                  auto cell = senc_iterator_test::MakeCell(e, Features());
                                  cell->SetAgency(550);
                                  return cell;
                                }}});
    made.senc.SaveDirectory();
    opened = std::make_shared<s57::CSenc>();
    opened->SetCellReader(made.Reader());
    opened->Open(made.senc.Folder(), false);
    heights = Formats(false);
    distances = Formats(false);
    // The light-sector bearings in whole degrees.
    sectors = std::make_shared<pvcui::CBrgFormatterAbsDB>(std::vector<pvcui::CBrgFormatterAbsDB::Entry>{
        {pvc::AngleUnits::Degrees, std::make_shared<pvcui::CBrgFmtAbsDegs>(0, 1)}});
    sectors->SelectedUnit = pvc::AngleUnits::Degrees;
    processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, heights, distances, nullptr, sectors,
                                                                  nullptr, nullptr, nullptr, nullptr, nullptr);
    Pick({kBuoy});
  }
  void TearDown() override
  {
    processor.reset();
    opened->Close();
  }

  static senc_iterator_test::FeatureList Features()
  {
    return {
        MakePoint(300, At(), kAccuracy, {{97, "2.5"}}),
        MakePoint(301, At(), kScale, {{80, "50000"}}),
        MakePoint(307, At(), kProduct, {{1, "GB"}}),
        MakePoint(311, At(), kUnits, {{96, "2"}, {89, "3"}}),
        MakePoint(17, At(), kBuoy, {{4, "2"}}),
    };
  }
  static pvc::CGeoPos At() { return pvc::CGeoPos(Deg(50.5), Deg(0.5)); }
  static vc::CRefPtr<s57::CFeature> Point(uint16_t objl, const s57::AttributeList& attributes)
  {
    return MakePoint(objl, At(), 900, attributes);
  }

  void Pick(const std::vector<uint32_t>& fidns, uint8_t bearingResolution = 0)
  {
    std::vector<s57::SFeatureInfo> records;
    for (const uint32_t fidn : fidns) {
      s57::SFeatureInfo info;
      info.identifier = {key, s57::SFoid{550, fidn, 1}};
      info.drawnPrimitive = 1;
      records.push_back(info);
    }
    processor->ShowFeaturesAtPoint(records, opened, 0, 0xFF000000u, bearingResolution, pvc::CDateTime::Now(),
                                   pvc::CGeoPoint(50.5, 0.5), false, false);
  }
  const CHtmlPresentation& P() const { return processor->Presentation(); }
  // The line of the attribute of a feature made with these attributes.
  CHtmlPresentation::SAttributeLine Line(uint16_t objl, const s57::AttributeList& attributes, uint16_t code) const
  {
    return P().AttributeLine(*Point(objl, attributes), key, code);
  }
  std::wstring Text(uint16_t objl, const s57::AttributeList& attributes, uint16_t code) const
  {
    return Line(objl, attributes, code).text;
  }
  static std::wstring Link(const std::wstring& label, int code)
  {
    return L"<a href='clickevent:attr:" + std::to_wstring(code) + L",1'>" + label + L"</a>";
  }

  const s57::SCellIdentifier key{L"GB5X01SW", kEncHarbour};
  senc_iterator_test::CMadeUpSenc made{"qv_attribute_lines_made_up"};
  pagestest::CTestDataHome home;
  plat::locale::CScopedLocale english{plat::locale::EnglishUS()};
  std::shared_ptr<s57::CSenc> opened;
  std::shared_ptr<pvcui::CDistanceFormatterDB> heights;
  std::shared_ptr<pvcui::CDistanceFormatterDB> distances;
  std::shared_ptr<pvcui::CBrgFormatterAbsDB> sectors;
  std::unique_ptr<CFeaturePropertiesHtmlProcessor> processor;
};

TEST_F(MadeUpAttributeLines, DepthsDryBelowTheDatumAndHeightsRoundToWholeFeet)
{
  const CHtmlPresentation::SAttributeLine dries = Line(42, {{87, "-2.5"}}, 87);
  EXPECT_EQ(dries.text, Link(L"Dries&nbsp;", 87) + L" : 2.5 m");
  EXPECT_FALSE(dries.valueOnly);
  EXPECT_EQ(Text(42, {{87, "0"}}, 87), Link(L"Depth&nbsp;", 87) + L" : 0 m");
  EXPECT_EQ(Text(42, {{88, "12.25"}}, 88), Link(L"Depth&nbsp;", 88) + L" : 12.3 m");
  EXPECT_EQ(Text(129, {{179, "-0.4"}}, 179), Link(L"Dries&nbsp;", 179) + L" : 0.4 m") << "VALSOU";
  EXPECT_EQ(Text(75, {{95, "10"}}, 95), Link(L"Height", 95) + L" : 10 m");

  heights->SelectedUnit = pvc::DistanceUnits::Feet;
  EXPECT_EQ(Text(75, {{95, "10"}}, 95), Link(L"Height", 95) + L" : 33 ft");
  EXPECT_EQ(Text(42, {{87, "-2.5"}}, 87), Link(L"Dries&nbsp;", 87) + L" : 8 ft");
  // The numbers behind the texts: whole feet in metres.
  processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, Formats(true), Formats(true), nullptr,
                                                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  Pick({kBuoy});
  P().HeightFormats()->SelectedUnit = pvc::DistanceUnits::Feet;
  EXPECT_EQ(Text(75, {{95, "10"}}, 95), Link(L"Height", 95) + L" : [10.058400]");
  EXPECT_EQ(Text(42, {{87, "-2.5"}}, 87), Link(L"Dries&nbsp;", 87) + L" : [2.438400]");
  // The extension heights are not rounded, the feet of 20669 converted.
  EXPECT_EQ(Text(75, {{20486, "10"}}, 20486), Link(L"Beam&nbsp;of&nbsp;Vessel", 20486) + L" : [10.000000]")
      << Narrow(Text(75, {{20486, "10"}}, 20486));
  EXPECT_EQ(Text(75, {{20669, "100"}}, 20669), Link(L"Runway&nbsp;length", 20669) + L" : [30.480000]");

  // Heights in the M_UNIT's feet, depths in its feet.
  Pick({kBuoy, kUnits});
  P().HeightFormats()->SelectedUnit = pvc::DistanceUnits::Metres;
  EXPECT_EQ(P().HeightUnitOf(*Point(75, {}), key), pvc::DistanceUnits::Feet);
  EXPECT_EQ(P().DepthUnit(*Point(42, {}), key), pvc::DistanceUnits::Feet);
  EXPECT_EQ(Text(75, {{95, "100"}}, 95), Link(L"Height", 95) + L" : [30.480000]");
  EXPECT_EQ(Text(42, {{87, "10"}}, 87), Link(L"Depth&nbsp;", 87) + L" : [3.048000]");
  // The feature's own units go first: metres, fathoms.
  EXPECT_EQ(Text(75, {{95, "100"}, {96, "1"}}, 95), Link(L"Height", 95) + L" : [100.000000]");
  EXPECT_EQ(Text(42, {{87, "10"}, {89, "2"}}, 87), Link(L"Depth&nbsp;", 87) + L" : [18.288000]");
}

TEST_F(MadeUpAttributeLines, UnitsComeFromTheFeatureThePickedMetaFeatureOrTheCell)
{
  const struct {
    const char* hunits;
    pvc::DistanceUnit unit;
  } heightUnits[] = {{"1", pvc::DistanceUnits::Metres},         {"2", pvc::DistanceUnits::Feet},
                     {"501", pvc::DistanceUnits::NauticalMiles}, {"502", pvc::DistanceUnits::Cables},
                     {"503", pvc::DistanceUnits::Yards},         {"7", pvc::DistanceUnits::Metres}};
  for (const auto& row : heightUnits)
    EXPECT_EQ(P().HeightUnitOf(*Point(75, {{96, row.hunits}}), key), row.unit) << row.hunits;
  const struct {
    const char* dunits;
    pvc::DistanceUnit unit;
  } depthUnits[] = {{"1", pvc::DistanceUnits::Metres},   {"2", pvc::DistanceUnits::Fathoms},
                    {"3", pvc::DistanceUnits::Feet},     {"4", pvc::DistanceUnits::Fathoms},
                    {"501", pvc::DistanceUnits::Fathoms}, {"9", pvc::DistanceUnits::Metres}};
  for (const auto& row : depthUnits)
    EXPECT_EQ(P().DepthUnit(*Point(42, {{89, row.dunits}}), key), row.unit) << row.dunits;
  // Without the M_UNIT in the pick the cell's parameters (metres) govern;
  // a value that is no number is passed over for them.
  EXPECT_EQ(P().HeightUnitOf(*Point(75, {}), key), pvc::DistanceUnits::Metres);
  EXPECT_EQ(P().DepthUnit(*Point(42, {}), key), pvc::DistanceUnits::Metres);
  Pick({kBuoy, kUnits});
  EXPECT_EQ(P().HeightUnitOf(*Point(75, {{96, ""}}), key), pvc::DistanceUnits::Feet);
  EXPECT_EQ(P().DepthUnit(*Point(42, {{89, "x"}}), key), pvc::DistanceUnits::Feet);
  // Another cell has neither: metres.
  const s57::SCellIdentifier other(L"GB5X02SW", kEncHarbour);
  EXPECT_EQ(P().HeightUnitOf(*Point(75, {}), other), pvc::DistanceUnits::Metres);
  EXPECT_EQ(P().DepthUnit(*Point(42, {}), other), pvc::DistanceUnits::Metres);
}

TEST_F(MadeUpAttributeLines, RangesInStatuteMilesAreRoundedToTenths)
{
  EXPECT_EQ(Text(75, {{178, "10"}}, 178), Link(L"Nominal&nbsp;range", 178) + L" : 18,520 m");
  distances->SelectedUnit = pvc::DistanceUnits::NauticalMiles;
  EXPECT_EQ(Text(75, {{178, "10"}}, 178), Link(L"Nominal&nbsp;range", 178) + L" : 10 nM");
  distances->SelectedUnit = pvc::DistanceUnits::StatuteMiles;
  EXPECT_EQ(Text(75, {{178, "10"}}, 178), Link(L"Nominal&nbsp;range", 178) + L" : 11.5 mile");
  processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, Formats(true), Formats(true), nullptr,
                                                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  P().DistanceFormats()->SelectedUnit = pvc::DistanceUnits::StatuteMiles;
  EXPECT_EQ(Text(75, {{178, "10"}}, 178), Link(L"Nominal&nbsp;range", 178) + L" : [18507.456000]");
  EXPECT_EQ(Text(75, {{91, "2"}}, 91), Link(L"Estimated&nbsp;range&nbsp;of&nbsp;transmission", 91) +
                                           L" : [3701.491200]");
  P().DistanceFormats()->SelectedUnit = pvc::DistanceUnits::NauticalMiles;
  EXPECT_EQ(Text(75, {{177, "7"}}, 177), Link(L"Value&nbsp;of&nbsp;maximum&nbsp;range", 177) + L" : [12964.000000]");
  double metres = -1;
  EXPECT_TRUE(s57::NauticalMilesAttribute(*Point(75, {{178, "7"}}), 178, metres));
  EXPECT_EQ(metres, 12964);
  EXPECT_FALSE(s57::NauticalMilesAttribute(*Point(75, {{178, "seven"}}), 178, metres));
  EXPECT_EQ(metres, 0);
  EXPECT_EQ(Text(75, {{178, "seven"}}, 178), L"");
}

TEST_F(MadeUpAttributeLines, ScalesRhythmsAndNumbersWithUnits)
{
  const std::wstring cscale = Link(L"Compilation&nbsp;scale", 80) + L" : ";
  EXPECT_EQ(Text(17, {{80, "1"}}, 80), cscale + L"Unscaled");
  EXPECT_EQ(Text(17, {{80, "22000"}}, 80), cscale + L"1:22,000");
  // Without its own: the cell's scale, the picked M_CSCL's, none without
  // a cell record.
  EXPECT_EQ(Text(17, {}, 80), cscale + L"1:22,000");
  Pick({kBuoy, kScale});
  EXPECT_EQ(Text(17, {}, 80), cscale + L"1:50,000");
  EXPECT_EQ(P().AttributeLine(*Point(17, {}), s57::SCellIdentifier(L"GB5X02SW", kEncHarbour), 80).text,
            Link(L"Compilation&nbsp;scale", 80) + L" : Unscaled");
  EXPECT_EQ(Text(17, {{133, "29999"}}, 133), Link(L"Scale&nbsp;minimum", 133) + L" : 1:29,999");

  // SIGSEQ: the light's phase words take turns; without two phases the
  // numbers alone.
  const std::wstring sigseq = Link(L"Signal&nbsp;sequence", 143) + L" : ";
  EXPECT_EQ(Text(75, {{107, "2"}, {143, "00.5+(01.5)"}}, 143), sigseq + L"fl 0.5s, oc 1.5s");
  EXPECT_EQ(Text(75, {{107, "8"}, {143, "1+(1)+1+(3)"}}, 143), sigseq + L"oc 1s, fl 1s, oc 1s, fl 3s");
  EXPECT_EQ(Text(75, {{107, "1"}, {143, "00.5+(01.5)"}}, 143), sigseq + L"0.5s, 1.5s");
  EXPECT_EQ(Text(75, {{107, "2"}, {143, "()"}}, 143), L"") << "no numbers";

  EXPECT_EQ(Text(75, {{142, "4"}}, 142), Link(L"Signal&nbsp;period", 142) + L" : 4 s");
  EXPECT_EQ(Text(75, {{142, "2.5"}}, 142), Link(L"Signal&nbsp;period", 142) + L" : 2.5 s");
  EXPECT_EQ(Text(58, {{139, "440"}}, 139), Link(L"Signal&nbsp;frequency", 139) + L" : 440 Hz");
  EXPECT_EQ(Text(58, {{139, "x"}}, 139), L"") << "a SIGFRQ that is no number";
  EXPECT_EQ(Text(58, {}, 139), L"");
  EXPECT_EQ(Text(43, {{84, "2.25"}}, 84), Link(L"Current&nbsp;velocity", 84) + L" : 2.3 kn");
  EXPECT_EQ(Text(43, {{20533, "1.25"}}, 20533).substr(Text(43, {{20533, "1.25"}}, 20533).find(L" : ")),
            L" : 1.3 cm&sup2;");

  // Bearings: whole degrees, or tenths with the pick's bearing resolution.
  EXPECT_EQ(Text(75, {{117, "-10.4"}}, 117), Link(L"Orientation", 117) + L" : 350°");
  Pick({kBuoy}, 1);
  EXPECT_EQ(Text(75, {{117, "-10.4"}}, 117), Link(L"Orientation", 117) + L" : 349\u00B76°");
  // Magnetic variation and its yearly change (minutes of arc).
  EXPECT_EQ(Text(75, {{175, "-3.25"}}, 175), Link(L"Value&nbsp;of&nbsp;local&nbsp;magnetic&nbsp;anomaly", 175) +
                                                  L" : 3° 15&#39; W");
  EXPECT_EQ(Text(75, {{173, "8"}}, 173).substr(Text(75, {{173, "8"}}, 173).find(L" : ")), L" : 0° 08&#39; 00&quot; E annually");
}

TEST_F(MadeUpAttributeLines, TokenAttributesKeepTheirTextUnlessTheyAreComplete)
{
  const std::wstring scour = Link(L"Current&nbsp;Scour&nbsp;Dimensions", 20517) + L" : ";
  EXPECT_EQ(Text(86, {{20517, "10,5,2"}}, 20517), scour + L"10,5,2");
  EXPECT_EQ(Text(86, {{20517, "10 5 <x>"}}, 20517), scour + L"10 5 &lt;x&gt;");
  // Four tokens, the last no number (a bearing of 0).
  EXPECT_EQ(Text(86, {{20517, "10, 5,,2 <x>"}}, 20517),
            scour + L"10 m long * 5 m wide * 2 m deep at a bearing of 000° T");
  const std::wstring complete = Text(86, {{20517, "10, 5,, 2.5 ,090"}}, 20517);
  EXPECT_EQ(complete, scour + L"10 m long * 5 m wide * 2.5 m deep at a bearing of 090° T") << Narrow(complete);
  EXPECT_EQ(Text(86, {{20520, "120 45"}}, 20520),
            Link(L"Debris&nbsp;Field", 20520) + L" : 120 m at a bearing of 045° T");
  EXPECT_EQ(Text(86, {{20520, "120"}}, 20520), Link(L"Debris&nbsp;Field", 20520) + L" : 120");
  // Blind zones: every token a bearing, no reference letter.
  const std::wstring zones = Text(75, {{20488, ", 0045 , 370,x,"}}, 20488);
  EXPECT_EQ(zones, Link(L"Blind&nbsp;Zone", 20488) + L" : 045°, 010°, 000°") << Narrow(zones);
}

TEST_F(MadeUpAttributeLines, AccuraciesFallBackToThePickedAccuracyFeature)
{
  EXPECT_EQ(Line(17, {}, 97).text, L"") << "HORACC absent everywhere";
  EXPECT_FALSE(Line(17, {}, 97).valueOnly);
  EXPECT_EQ(Text(17, {{97, "1.5"}}, 97), Link(L"Horizontal&nbsp;accuracy", 97) + L" : 1.5 m");
  Pick({kBuoy, kAccuracy});
  // The meta feature's value is a real number, not cut to an integer.
  EXPECT_EQ(Text(17, {}, 97), Link(L"Horizontal&nbsp;accuracy", 97) + L" : 2.5 m");
  EXPECT_EQ(Text(17, {}, 180), L"") << "VERACC is on no feature";
  // In the feet the picked M_UNIT gives heights.
  Pick({kBuoy, kAccuracy, kUnits});
  EXPECT_EQ(Text(17, {}, 97), Link(L"Horizontal&nbsp;accuracy", 97) + L" : 0.8 m");
}

TEST_F(MadeUpAttributeLines, AgencyAndValueOnlyLines)
{
  // AGENCY: the feature's, the picked M_PROD's, the cell's (550, "US").
  const std::wstring agency = Link(L"Agency&nbsp;responsible&nbsp;for&nbsp;production", 1) + L" : ";
  EXPECT_EQ(Text(17, {{1, "CA"}}, 1), agency + L"Canadian Hydrographic Service");
  EXPECT_EQ(P().ProducingAgency(*Point(17, {}), key), 550);
  EXPECT_EQ(Text(17, {}, 1), agency + L"Office of Coast Survey");
  Pick({kBuoy, kProduct});
  EXPECT_EQ(Text(17, {}, 1), agency + L"Hydrographic Office");
  EXPECT_EQ(P().ProducingAgency(*Point(17, {{1, "??"}}), key), s57::kUnknownAgency);
  EXPECT_EQ(P().ProducingAgency(*Point(17, {}), s57::SCellIdentifier(L"GB5X02SW", kEncHarbour)), 0);

  // Shapes, colours and names are the value alone; a category too.
  const CHtmlPresentation::SAttributeLine shape = Line(17, {{4, "2"}}, 4);
  EXPECT_EQ(shape.text, Link(L"can&nbsp;(cylindrical)", 4));
  EXPECT_TRUE(shape.valueOnly);
  EXPECT_TRUE(Line(17, {{36, "1"}}, 36).valueOnly) << "CATLAM";
  EXPECT_TRUE(Line(17, {{116, "Outer"}}, 116).valueOnly) << "OBJNAM";
  EXPECT_FALSE(Line(17, {{6, "ABC"}}, 6).valueOnly) << "CALSGN";
  EXPECT_EQ(Line(17, {{4, ""}}, 4).text, L"") << "an empty value";
  // The marks system and the sounding technique as their governing values
  // write them: the first named, the second the value alone.
  EXPECT_EQ(Text(17, {{109, "1"}}, 109), Link(L"Navigational&nbsp;system&nbsp;of&nbsp;marks", 109) + L" : IALA A");
  const CHtmlPresentation::SAttributeLine technique = Line(129, {{156, "1"}}, 156);
  EXPECT_TRUE(technique.valueOnly);
  EXPECT_NE(technique.text.find(L"echo-sounder"), std::wstring::npos) << Narrow(technique.text);
  EXPECT_EQ(Text(17, {{60000, "1"}}, 60000), Link(L"Unknown&nbsp;attribute&nbsp;60000", 60000) +
                                                  L" : &lt;&lt;Unknown attribute code&gt;&gt;")
      << Narrow(Text(17, {{60000, "1"}}, 60000));
}

TEST_F(MadeUpAttributeLines, LinesAreOrderedJoinedAndFiltered)
{
  // BOYSHP and COLOUR are value-only (", "), HEIGHT is labelled
  // ("<br />"); OBJNAM is not listed; HORACC only with the meta switch.
  const auto buoy = Point(17, {{95, "4"}, {75, "3,1"}, {116, "Outer"}, {4, "2"}, {97, "1"}, {76, "1"}});
  const std::wstring shape = Link(L"can&nbsp;(cylindrical)", 4);
  const std::wstring colours = Link(L"red,&nbsp;white", 75);
  const std::wstring pattern = Link(L"horizontal&nbsp;stripes", 76);
  const std::wstring height = Link(L"Height", 95) + L" : 4 m";
  const std::wstring lines = P().AttributeLines(*buoy, key);
  EXPECT_EQ(lines, shape + L", " + colours + L", " + pattern + L"<br />" + height) << Narrow(lines);
  processor->Presentation().SetDisplaySwitches(false, true, false);
  const std::wstring accuracy = Link(L"Horizontal&nbsp;accuracy", 97) + L" : 1 m";
  EXPECT_EQ(P().AttributeLines(*buoy, key), lines + L"<br />" + accuracy);
  processor->Presentation().SetDisplaySwitches(false, false, false);

  // A labelled line first: the value-only line after it starts a new one.
  const auto light = Point(75, {{143, "1+(2)"}, {92, "4"}});
  EXPECT_EQ(P().AttributeLines(*light, key),
            Link(L"night&nbsp;light", 92) + L"<br />" + Link(L"Signal&nbsp;sequence", 143) + L" : 1s, 2s");
  EXPECT_EQ(P().AttributeLines(*Point(75, {{116, "x"}}), key), L"");

  // The lines another text begins are left out, blank lines of it too.
  EXPECT_EQ(P().AttributeLinesExcept(*buoy, key, height + L" (charted)\n" + L"other"),
            shape + L", " + colours + L", " + pattern);
  EXPECT_EQ(P().AttributeLinesExcept(*buoy, key, L"x<br />" + shape + L", " + colours + L", " + pattern + L"!"), height);
  EXPECT_EQ(P().AttributeLinesExcept(*buoy, key, L""), lines);
  EXPECT_EQ(P().AttributeLinesExcept(*buoy, key, lines), L"");
  // A part of a line is not the line.
  EXPECT_EQ(P().AttributeLinesExcept(*buoy, key, shape), lines);
}

TEST_F(MadeUpAttributeLines, ChartTextWithMarkupShowsLiterally)
{
  const char* hostile = "<script>x</script> & 'q'";
  const auto feature = Point(17, {{6, hostile}, {116, hostile}, {4, "2"}});
  // The call sign labelled, the name (not listed among the lines) as the
  // value alone.
  const std::wstring lines = P().AttributeLines(*feature, key) + L"<br />" + P().AttributeLine(*feature, key, 116).text;
  EXPECT_EQ(lines.find(L"<script"), std::wstring::npos) << Narrow(lines);
  EXPECT_NE(lines.find(L"Call&nbsp;sign</a> : &lt;script&gt;x&lt;/script&gt; &amp; &#39;q&#39;"), std::wstring::npos)
      << Narrow(lines);
  EXPECT_NE(lines.find(L">&lt;script&gt;x&lt;/script&gt;&nbsp;&amp;&nbsp;&#39;q&#39;</a>"), std::wstring::npos)
      << Narrow(lines);

  // Parsed as a browser parses the page: no script element, the text as
  // stored.
  const std::string page = Narrow(P().FramePage(L"<p>" + lines + L"</p>", true));
  htmlDocPtr document = htmlReadMemory(page.data(), static_cast<int>(page.size()), "page.html", "UTF-8",
                                       HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  ASSERT_NE(document, nullptr);
  xmlXPathContextPtr context = xmlXPathNewContext(document);
  const auto count = [&](const char* path) {
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), context);
    const int n = result != nullptr && result->nodesetval != nullptr ? result->nodesetval->nodeNr : -1;
    xmlXPathFreeObject(result);
    return n;
  };
  EXPECT_EQ(count("//body//script"), 0);
  EXPECT_EQ(count("//p[contains(., \"Call\u00A0sign : <script>x</script> & 'q'\")]"), 1);
  EXPECT_EQ(count("//a[. = \"<script>x</script>\u00A0&\u00A0'q'\"]"), 1) << "the name's link";
  xmlXPathFreeContext(context);
  xmlFreeDoc(document);
}

}  // namespace attribute_lines_test
