// Depth, sounding, coastline, overlay, caution and restricted area
// paragraphs and the front page's depth, caution, restricted and feature
// sections, over made-up features of two harbour cells (VDAT 16, SDAT 12),
// an AML cell and an information overlay cell: the wording of drying and
// depth ranges, the units and the rounding to whole feet, the datum links
// of each product, the shared depth of two adjoining areas, the short texts
// with their "more" links, and chart texts escaped.
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/HtmlFragments.h"
#include "pages/NodeArgument.h"
#include "pages/PageText.h"
#include "senc/Senc.h"
#include "senc/SencIteratorLookup.h"

#include <s57/model/Cell.h>
#include <s57/model/Feature.h>

#include <plat/Locale.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace depth_caution_paragraphs_test {

using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;
using senc_iterator_test::Deg;
using senc_iterator_test::MakePoint;
using Node = CHtmlPresentation::SFeatureNode;

// The high byte is the product number that the links carry after the comma: 0x01 gives 1, 0x33
// gives 51, 0x50 gives 80. Value takes that number as its last argument, so an expectation for an
// AML or overlay cell has to pass 51 or 80 itself.
constexpr uint16_t kEnc = 0x0105;
constexpr uint16_t kAml = 0x3305;   // product 51
constexpr uint16_t kAio = 0x5005;   // product 80, the information overlay

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }
// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t Count(const std::wstring& text, const std::wstring& piece)
{
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::wstring::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}
bool Has(const std::wstring& text, const std::wstring& piece) { return text.find(piece) != std::wstring::npos; }

// The bold word linked to its class, a value linked to its attribute (ENC).
std::wstring Word(const wchar_t* word, int objectClass)
{
  // The product is fixed at 1 and spaces are left as they are, unlike in Value. A label of two
  // words must therefore bring its own non-breaking space, as the unknown contour depth does.
  return L"<a href='clickevent:objclass:" + std::to_wstring(objectClass) + L",1'><b>" + word + L"</b></a>";
}
// Spaces turn into non-breaking ones here, so the rows below can write a plain "10 m". Markup
// characters are not escaped: a value holding them would have to be passed in escaped form.
std::wstring Value(int attribute, const wchar_t* value, int product = 1)
{
  std::wstring text = value;
  plat::text::ReplaceAll(text, L" ", L"&nbsp;");
  return L"<a href='clickevent:attr:" + std::to_wstring(attribute) + L"," + std::to_wstring(product) + L"'>" + text +
         L"</a>";
}
// The argument is built from the record itself, so the record must belong to the pick whose text
// is compared. The three leading non-breaking spaces are part of what the paragraphs write before
// the link.
std::wstring More(const Node& record)
{
  return L"&nbsp;&nbsp;&nbsp;<a href='clickevent:feature:" + s57::NodeArgument(record, L"") + L"'>...</a>";
}
// The command must bring its own colon, as in "aio:" or "ctnare:", because the node argument
// follows it directly.
std::wstring Link(const wchar_t* text, const wchar_t* command, const Node& record)
{
  return std::wstring(L"<a href='clickevent:") + command + s57::NodeArgument(record, L"") + L"'>" + text + L"</a>";
}
// The words for sounding datum 12, which SetUp gives to each cell, linked to attribute 185 of
// product 1. Texts from an AML cell link the same words to another attribute and product, so they
// cannot be compared with this constant.
const std::wstring kLowWater = L"<br />(relative to " + Value(185, L"Mean lower low water") + L")";

// Fixture with one SENC of four cells that hold the same features under the same FIDNs; the cell
// named in a pick therefore decides the product, and nothing else changes. A test picks records,
// which the processor turns into nodes of its presentation, and then asks the presentation for a
// paragraph or section. Expected links are built from those same nodes, so the pick has to come
// before the expectation.
class MadeUpDepths : public testing::Test {
protected:
  // The names double as FIDNs and run on from 1. Tests use 9999 for a feature that does not exist,
  // so the list must stay below it.
  enum : uint32_t {
    kDep0to10 = 1, kDepDries1to2, kDepDriesTo0, kDepDriesAndDepth, kDepTo3, kDepDries2Only, kDepFeet, kDepFathoms2,
    kDepFathoms4, kDep46, kDepNamed, kDepBare,
    kCnt5, kCntDries, kCntNone,
    kDrgTo, kDrgBetween, kDrgDries,
    kCoastBare, kCoastHigh,
    kSounding,
    kArea5to10, kArea10to20, kArea10to10, kArea20to30, kCntRange5to10, kCntRange10to20, kDrg10to20, kDrg20to30,
    kCautionBoth, kCautionNone, kCautionNational, kCautionLong,
    kRestrictedPlain, kRestrictedInform, kRestrictedNamed, kRestrictedMeta, kRestrictedNoCategory,
    kOverlayTwo, kOverlayNone, kOverlayMarkup, kSourcedArea,
  };

  void SetUp() override
  {
    for (const auto& [name, product] : {std::pair{L"GB5X01SW", kEnc}, std::pair{L"GB5X01SX", kEnc},
                                        std::pair{L"GB5X01AM", kAml}, std::pair{L"GB5X01AI", kAio}}) {
      const s57::CCellDirectoryEntry entry = sencstatetest::CTestSenc::Entry(name, product, 51, 50, 1, 0);
      made.AddCellMakers(entry, {{0, [](const s57::CCellDirectoryEntry& e) {
                                    auto cell = senc_iterator_test::MakeCell(e, Features());
                                    // The two datums differ on purpose of the checks: 16 reads
                                    // "Mean high water" and must appear with coastline heights, 12
                                    // reads "Mean lower low water" and must appear with depths.
                                    // With equal values a mix-up of the two would pass unnoticed.
                                    cell->SetVerticalDatum(16);
                                    cell->SetSoundingDatum(12);
                                    return cell;
                                  }}});
    }
    // The directory has to be on disk before the second SENC opens the same folder. That one gets
    // its cells through the reader, which is set before Open.
    made.senc.SaveDirectory();
    opened = std::make_shared<s57::CSenc>();
    opened->SetCellReader(made.Reader());
    opened->Open(made.senc.Folder(), false);
    MakeProcessor(false);
  }
  // The processor was handed the opened SENC by Pick, so it goes first and the SENC is closed
  // after it.
  void TearDown() override
  {
    processor.reset();
    opened->Close();
  }

  // Attributes are pairs of S-57 code and text value. Those used most: 87 and 88 are DRVAL1 and
  // DRVAL2, 89 DUNITS, 174 VALDCO, 125 QUASOU, 144 SOUACC, 156 TECSOU, 131 RESTRN, 116 and 301 the
  // name and national name, 102 and 300 the text and national text, 148 SORIND. Classes are 42
  // depth area, 43 contour, 46 dredged area, 30 coastline, 129 sounding, 27 caution area and 112
  // restricted area.
  static senc_iterator_test::FeatureList Features()
  {
    const pvc::CGeoPos at(Deg(50.5), Deg(0.5));
    // Each area gets the same rectangle. Whether two depth areas share a depth is thus settled in
    // these tests by their attributes, class, cell and drawn primitive, not by their outlines.
    const auto area = [](uint16_t objl, const s57::AttributeList& attf, uint32_t fidn) {
      return senc_iterator_test::MakeArea(objl, attf, senc_iterator_test::Rect(50.6, 50.4, 0.6, 0.4), fidn);
    };
    // 68 characters with spaces, well past the 40 at which a caution text is cut.
    const std::string longText = "Submarine exercise area, vessels are advised to keep a sharp lookout";
    return {
        area(42, {{87, "0"}, {88, "10"}}, kDep0to10),
        area(42, {{87, "-2"}, {88, "-1"}}, kDepDries1to2),
        area(42, {{87, "-1"}, {88, "0"}}, kDepDriesTo0),
        area(42, {{87, "-1"}, {88, "5"}}, kDepDriesAndDepth),
        area(42, {{87, "3"}}, kDepTo3),
        area(42, {{88, "-2"}}, kDepDries2Only),
        area(42, {{87, "10"}, {89, "3"}}, kDepFeet),
        area(42, {{87, "10"}, {89, "2"}}, kDepFathoms2),
        area(42, {{87, "10"}, {89, "4"}}, kDepFathoms4),
        area(42, {{87, "4.6"}, {88, "10"}}, kDep46),
        area(42, {{87, "5"}, {88, "10"}, {116, "Tom & <Jerry>"}, {301, "Tomas"}, {125, "1"}, {144, "0.5"},
                  {156, "3"}, {131, "7"}}, kDepNamed),
        area(42, {{125, "1"}}, kDepBare),
        MakeLineLike(43, {{174, "5"}, {125, "1"}}, kCnt5),
        MakeLineLike(43, {{174, "-2"}}, kCntDries),
        MakeLineLike(43, {{125, "1"}}, kCntNone),
        area(46, {{87, "7.5"}, {125, "1"}}, kDrgTo),
        area(46, {{87, "5"}, {88, "8"}, {144, "0.5"}}, kDrgBetween),
        area(46, {{87, "-1"}}, kDrgDries),
        MakeLineLike(30, {{15, "1"}}, kCoastBare),
        MakeLineLike(30, {{90, "3"}, {82, "1"}}, kCoastHigh),
        MakePoint(129, at, kSounding, {{125, "1"}, {93, "2"}, {144, "0.5"}, {156, "3"}}),
        area(42, {{87, "5"}, {88, "10"}}, kArea5to10),
        area(42, {{87, "10"}, {88, "20"}}, kArea10to20),
        area(42, {{87, "10"}, {88, "10"}}, kArea10to10),
        area(42, {{87, "20"}, {88, "30"}}, kArea20to30),
        MakeLineLike(43, {{174, "10"}, {87, "5"}, {88, "10"}}, kCntRange5to10),
        MakeLineLike(43, {{174, "10"}, {87, "10"}, {88, "20"}}, kCntRange10to20),
        area(46, {{87, "10"}, {88, "20"}}, kDrg10to20),
        area(46, {{87, "20"}, {88, "30"}}, kDrg20to30),
        area(27, {{102, "Cables & pipes"}, {300, "Cables <sous-marins>"}}, kCautionBoth),
        area(27, {}, kCautionNone),
        area(27, {{300, "Nur national"}}, kCautionNational),
        area(27, {{102, longText}}, kCautionLong),
        area(112, {{56, "4"}, {131, "7"}}, kRestrictedPlain),
        area(112, {{56, "4"}, {131, "7"}, {102, "See the notes"}}, kRestrictedInform),
        area(112, {{56, "4"}, {131, "7"}, {116, "Zone A"}, {102, "x"}, {300, "y"}}, kRestrictedNamed),
        area(112, {{56, "4"}, {131, "7"}, {128, "20090727"}, {1, "US"}, {133, "22000"}}, kRestrictedMeta),
        area(112, {{131, "7"}}, kRestrictedNoCategory),
        area(21384, {{22284, "GB5X01SW,GB5X01SX"}}, kOverlayTwo),
        area(21385, {}, kOverlayNone),
        area(21386, {{22284, "A<B"}}, kOverlayMarkup),
        area(42, {{87, "0"}, {88, "10"}, {148, "US,US,graph,Chart 12283"}}, kSourcedArea),
    };
  }
  // Line classes as points: the paragraphs read only attributes.
  static vc::CRefPtr<s57::CFeature> MakeLineLike(uint16_t objl, const s57::AttributeList& attf, uint32_t fidn)
  {
    // The position is the one the sounding has; a line class built this way can still be picked as
    // a line, because the drawn primitive comes from the pick and not from the geometry.
    return MakePoint(objl, pvc::CGeoPos(Deg(50.5), Deg(0.5)), fidn, attf);
  }

  void MakeProcessor(bool echo)
  {
    // With echo on, the table writes the metres it is handed in brackets, such as [3.048000],
    // which lets a test see the number before it is formatted. With echo off it writes ordinary
    // text such as "3 m".
    heights = pagestest::DistanceTable(echo, {pvc::DistanceUnits::Metres, pvc::DistanceUnits::Feet});
    // A new processor brings a new presentation with its switches off, and the nodes of the old
    // one are gone. The distance table is new as well, so a test must select its unit after this
    // call, not before.
    processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, heights, heights, nullptr, nullptr,
                                                                  nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  // The defaults describe an area drawn in the first ENC cell. Primitive 1 is a point, 2 a line
  // and 3 an area; the drawing value carries the depth of a sounding, and a reason other than 0
  // marks a record that was not drawn.
  struct SPick {
    uint32_t fidn;
    const wchar_t* cell = L"GB5X01SW";
    int32_t primitive = 3;
    double drawingValue = 0;
    int32_t reason = 0;
  };
  // Colour 0: no buttons. The records of the pick, in order.
  std::vector<const Node*> Pick(const std::vector<SPick>& picks)
  {
    std::vector<s57::SFeatureInfo> records;
    for (const SPick& pick : picks) {
      s57::SFeatureInfo info;
      const uint16_t product = pick.cell[7] == L'M' ? kAml : pick.cell[7] == L'I' ? kAio : kEnc;
      // Agency 550 and FIDS 1 are fixed, so the FIDN alone tells the features of a cell apart. The
      // line for a feature that is not found prints all three numbers.
      info.identifier = {s57::SCellIdentifier(pick.cell, product), s57::SFoid{550, pick.fidn, 1}};
      info.drawnPrimitive = pick.primitive;
      info.drawingValue = pick.drawingValue;
      info.invisibilityReason = pick.reason;
      records.push_back(info);
    }
    processor->ShowFeaturesAtPoint(records, opened, 0, 0, 0, pvc::CDateTime::Now(), pvc::CGeoPoint(50.5, 0.5),
                                   false, false);
    std::vector<const Node*> nodes;
    // The pointers lead into the presentation's own list. Use them before the next Pick or
    // MakeProcessor, which put other records in their place.
    for (const Node& node : P().GetFeatures()) nodes.push_back(&node);
    return nodes;
  }
  CHtmlPresentation& P() { return processor->Presentation(); }
  const s57::CFeature& F(const Node& record)
  {
    // Throwing ends the test with a clear message where a null reference would bring down the
    // whole run. Tests on missing features such as 9999 must not call this.
    const s57::CFeature* f = P().FindRecordFeature(record);
    if (f == nullptr) throw std::runtime_error("the record's feature is not found");
    return *f;
  }
  using Builder = std::wstring (CHtmlPresentation::*)(const s57::CFeature&, const Node&, bool);
  // Picks the one record and calls the given builder on it. The pick stays current afterwards, so
  // Only() returns the same record, and the expectations rely on that when they build their links
  // after this call.
  std::wstring Paragraph(Builder builder, const SPick& pick)
  {
    const Node& record = *Pick({pick}).front();
    return (P().*builder)(F(record), record, true);
  }
  const Node& Only() { return P().GetFeatures().front(); }

  // The made SENC is declared first and so destroyed last, after the opened SENC and the processor
  // that read from it.
  senc_iterator_test::CMadeUpSenc made{"qv_depth_caution_paragraphs"};
  pagestest::CTestDataHome home;
  // US English keeps the decimal point in texts such as "7.5 m", whatever locale the machine runs
  // in.
  plat::locale::CScopedLocale english{plat::locale::EnglishUS()};
  std::shared_ptr<s57::CSenc> opened;
  std::shared_ptr<pvcui::CDistanceFormatterDB> heights;
  std::unique_ptr<CFeaturePropertiesHtmlProcessor> processor;
};

TEST_F(MadeUpDepths, DepthAreasWordTheirRangeWithoutSign)
{
  // Each line is what stands before the "..." link; the link and the datum are added in the
  // comparison, so the area without a range still shows both. For -2 to -1 the smaller height
  // comes first, giving "between 1 m and 2 m", and each number keeps the link of the attribute it
  // came from: 88 before 87.
  const struct {
    uint32_t fidn;
    std::wstring line;
  } rows[] = {
      {kDep0to10, Word(L"Depth", 42) + L" between " + Value(87, L"0 m") + L" and " + Value(88, L"10 m")},
      // Both dry: without sign, DRVAL2 first.
      {kDepDries1to2, Word(L"Dries", 42) + L" between " + Value(88, L"1 m") + L" and " + Value(87, L"2 m")},
      // The zero takes the drying side.
      {kDepDriesTo0, Word(L"Dries", 42) + L" between " + Value(88, L"0 m") + L" and " + Value(87, L"1 m")},
      {kDepDriesAndDepth,
       Word(L"Dries", 42) + L" to " + Value(87, L"1 m") + L", " + Word(L"Depth", 42) + L" to " + Value(88, L"5 m")},
      {kDepTo3, Word(L"Depth", 42) + L" to " + Value(87, L"3 m")},
      {kDepDries2Only, Word(L"Dries", 42) + L" to " + Value(88, L"2 m")},
      // No range at all: no depth line.
      {kDepBare, L""},
  };
  for (const auto& row : rows) {
    const std::wstring text = Paragraph(&CHtmlPresentation::DepthAreaParagraph, {row.fidn});
    EXPECT_EQ(text, L"<div class=\"Large\">" + row.line + More(Only()) + L"</div>" + kLowWater)
        << row.fidn << "\n" << Narrow(text);
  }
}

TEST_F(MadeUpDepths, DepthUnitsAndWholeFeet)
{
  MakeProcessor(true);
  const struct {
    uint32_t fidn;
    pvc::DistanceUnit formatter;
    const wchar_t* metres;
  } rows[] = {
      {kDepFeet, pvc::DistanceUnits::Metres, L"[3.048000]"},      // DUNITS 3: feet
      {kDepFathoms2, pvc::DistanceUnits::Metres, L"[18.288000]"}, // DUNITS 2 and 4: fathoms
      {kDepFathoms4, pvc::DistanceUnits::Metres, L"[18.288000]"},
      {kDep46, pvc::DistanceUnits::Metres, L"[4.600000]"},
      // 4.6 m are 15.09 ft: handed over as exactly 15 ft.
      {kDep46, pvc::DistanceUnits::Feet, L"[4.572000]"},
  };
  for (const auto& row : rows) {
    // Set on the table the processor already holds, so the next paragraph uses it without a new
    // processor.
    heights->SelectedUnit = row.formatter;
    const std::wstring text = Paragraph(&CHtmlPresentation::DepthAreaParagraph, {row.fidn});
    EXPECT_TRUE(Has(text, L"attr:87,1'>" + std::wstring(row.metres) + L"</a>")) << row.fidn << "\n" << Narrow(text);
  }
}

TEST_F(MadeUpDepths, DepthAreaNameQualityAndMetadataLines)
{
  std::wstring text = Paragraph(&CHtmlPresentation::DepthAreaParagraph, {kDepNamed});
  // Name and national name are joined by a slash and escaped; four spaces set them off from the
  // range.
  const std::wstring name = L"    <b><QuarvaneName>Tom &amp; &lt;Jerry&gt; / Tomas</QuarvaneName></b>";
  EXPECT_TRUE(Has(text, Value(88, L"10 m") + name + More(Only()) + L"</div>" + kLowWater + L"<br />" +
                            L"<a href='clickevent:attr:125,1'>"))
      << Narrow(text);
  // The feature has all three attributes, so their absence is due to the switch and not to missing
  // data.
  EXPECT_FALSE(Has(text, L"attr:144,") || Has(text, L"attr:156,") || Has(text, L"attr:131,")) << Narrow(text);
  // With the meta-attribute switch: SOUACC, TECSOU and RESTRN after QUASOU.
  P().SetDisplaySwitches(false, true, false);
  // The switch acts when the text is built, so the same record can be described again without
  // another pick.
  text = P().DepthAreaParagraph(F(Only()), Only(), true);
  const size_t quasou = text.find(L"attr:125,1"), souacc = text.find(L"attr:144,1"), tecsou = text.find(L"attr:156,1"),
               restrn = text.find(L"attr:131,1");
  // A missing piece gives npos, the largest value, so a gap in any of the first three breaks the
  // chain by itself; the last one has nothing after it and needs its own check.
  EXPECT_TRUE(quasou < souacc && souacc < tecsou && tecsou < restrn && restrn != std::wstring::npos) << Narrow(text);
  // A bare area shows QUASOU only with the switch.
  Pick({{kDepBare}});
  // The switch set above is still on, as a pick does not reset it.
  EXPECT_TRUE(Has(P().DepthAreaParagraph(F(Only()), Only(), true), L"attr:125,1"));
  P().SetDisplaySwitches(false, false, false);
  EXPECT_FALSE(Has(P().DepthAreaParagraph(F(Only()), Only(), true), L"attr:125,1"));

  // Another product's datum links to soudat.
  text = Paragraph(&CHtmlPresentation::DepthAreaParagraph, {kDep0to10, L"GB5X01AM"});
  EXPECT_TRUE(Has(text, L"<br />(relative to " + Value(20589, L"Mean lower low water", 51) + L")")) << Narrow(text);
}

TEST_F(MadeUpDepths, ContoursDredgedAreasAndCoastlines)
{
  const struct {
    Builder builder;
    uint32_t fidn;
    std::wstring large;  // the "Large" division without its "..." link
    std::wstring after;  // what follows it
  } rows[] = {
      // A contour has no quality lines.
      {&CHtmlPresentation::DepthContourParagraph, kCnt5, Word(L"Depth", 43) + L" " + Value(174, L"5 m"), kLowWater},
      {&CHtmlPresentation::DepthContourParagraph, kCntDries, Word(L"Dries", 43) + L" " + Value(174, L"2 m"), kLowWater},
      {&CHtmlPresentation::DepthContourParagraph, kCntNone, Word(L"Depth&nbsp;unknown", 43), kLowWater},
      // Dredged, not bold; QUASOU always.
      {&CHtmlPresentation::DredgedAreaParagraph, kDrgTo,
       L"<a href='clickevent:objclass:46,1'>Dredged</a> to " + Value(87, L"7.5 m"),
       kLowWater + L"<br /><a href='clickevent:attr:125,1'>"},
      {&CHtmlPresentation::DredgedAreaParagraph, kDrgBetween,
       L"<a href='clickevent:objclass:46,1'>Dredged</a> to between " + Value(87, L"5 m") + L" and " + Value(88, L"8 m"),
       kLowWater},
      // Without ELEVAT: the label, the links and the attribute lines; no datum.
      {&CHtmlPresentation::CoastlineParagraph, kCoastBare, Word(L"Coastline", 30),
       L"<br /><a href='clickevent:attr:15,1'>"},
      {&CHtmlPresentation::CoastlineParagraph, kCoastHigh, Word(L"Coastline", 30) + L" (height 3 m)",
       L"<br />(height relative to " + Value(185, L"Mean high water") + L")<br /><a href='clickevent:attr:82,1'>"},
  };
  for (const auto& row : rows) {
    const std::wstring text = Paragraph(row.builder, {row.fidn});
    const std::wstring head = L"<div class=\"Large\">" + row.large + More(Only()) + L"</div>" + row.after;
    // Most rows end where an attribute link opens, since the words of that attribute are not the
    // point here; hence the comparison of the beginning alone. Contours have nothing after the
    // datum, so they are compared whole below.
    EXPECT_EQ(text.substr(0, head.size()), head) << row.fidn << "\n" << Narrow(text);
    if (row.builder == &CHtmlPresentation::DepthContourParagraph) {
      EXPECT_EQ(text, head);
    }
  }
  // The metadata lines of a dredged area only with the switch.
  EXPECT_FALSE(Has(Paragraph(&CHtmlPresentation::DredgedAreaParagraph, {kDrgBetween}), L"attr:144,1"));
  P().SetDisplaySwitches(false, true, false);
  // The pick made by the line before the switch is still current, so this is the same dredged area
  // with the switch as the only difference.
  EXPECT_TRUE(Has(P().DredgedAreaParagraph(F(Only()), Only(), true), L"attr:144,1"));

  // A dredged depth keeps its sign.
  MakeProcessor(true);
  EXPECT_TRUE(Has(Paragraph(&CHtmlPresentation::DredgedAreaParagraph, {kDrgDries}), L"attr:87,1'>[-1.000000]</a>"));
}

TEST_F(MadeUpDepths, SoundingsDryBelowZeroAndRoundToWholeFeet)
{
  // The depth after this label is plain text without a link: it comes from the drawing value of
  // the pick, not from an attribute of the feature.
  const std::wstring label = L"<a href='clickevent:objclass:129,1'><b>Sounding&nbsp;</b></a> ";
  std::wstring text = Paragraph(&CHtmlPresentation::SoundingParagraph, {kSounding, L"GB5X01SW", 1, -1.2});
  // Searching backwards from position 0 can match at the very start alone, so a result of 0 means
  // "begins with". Other tests here use the same form.
  EXPECT_EQ(text.rfind(L"<div class=\"Large\">" + label + L"Dries 1.2 m" + More(Only()) + L"</div>" + kLowWater +
                           L"<br /><a href='clickevent:attr:125,1'>",
                       0),
            0u)
      << Narrow(text);
  EXPECT_FALSE(Has(text, L"attr:93,1") || Has(text, L"attr:144,1") || Has(text, L"attr:156,1"));
  // Zero counts as a depth, not as drying: the number stands without "Dries".
  text = Paragraph(&CHtmlPresentation::SoundingParagraph, {kSounding, L"GB5X01SW", 1, 0});
  EXPECT_TRUE(Has(text, label + L"0 m" + More(Only()))) << Narrow(text);

  // With metadata: EXPSOU, SOUACC, TECSOU after QUASOU, in this order.
  P().SetDisplaySwitches(false, true, false);
  text = P().SoundingParagraph(F(Only()), Only(), true);
  const size_t quasou = text.find(L"attr:125,1"), expsou = text.find(L"attr:93,1"), souacc = text.find(L"attr:144,1"),
               tecsou = text.find(L"attr:156,1");
  EXPECT_TRUE(quasou < expsou && expsou < souacc && souacc < tecsou && tecsou != std::wstring::npos) << Narrow(text);

  // In feet, 10.0 m is written from 33 whole feet.
  MakeProcessor(true);
  heights->SelectedUnit = pvc::DistanceUnits::Feet;
  // 10 m are 32.81 ft, rounded to 33, and 33 x 0.3048 gives 10.0584.
  EXPECT_TRUE(Has(Paragraph(&CHtmlPresentation::SoundingParagraph, {kSounding, L"GB5X01SW", 1, 10.0}),
                  label + L"[10.058400]"));
  // An AML sounding's datum links to soudat.
  EXPECT_TRUE(Has(Paragraph(&CHtmlPresentation::SoundingParagraph, {kSounding, L"GB5X01AM", 1, 3}),
                  L"(relative to <a href='clickevent:attr:20589,51'>"));
}

TEST_F(MadeUpDepths, TheDepthSectionNamesTheDepthOfACommonEdge)
{
  // Depth is the section that says so when it is empty; the caution and feature sections return an
  // empty text.
  EXPECT_EQ(P().DepthSection({}), L"<b>No depth information</b><br /> <br />");

  auto depths = Pick({{kArea5to10, L"GB5X01SW", 2}, {kArea10to20, L"GB5X01SW", 2}});
  // Drawn as lines, 5 to 10 beside 10 to 20 meet at 10, the first's DRVAL2 and the second's
  // DRVAL1. The number links to 174, the value of a contour, which neither area has, and each area
  // keeps its own "..." link.
  EXPECT_EQ(P().DepthSection(depths), L"<div class=\"Large\">" + Word(L"Depth", 42) + L" " + Value(174, L"10 m") +
                                          More(*depths[0]) + L"  " + More(*depths[1]) + L"</div>" + kLowWater);
  // The other way round the first's DRVAL1 is the shared depth.
  depths = Pick({{kArea10to20, L"GB5X01SW", 2}, {kArea5to10, L"GB5X01SW", 2}});
  EXPECT_TRUE(Has(P().DepthSection(depths), Word(L"Depth", 42) + L" " + Value(174, L"10 m")));
  // Two dredged areas share their depth as well.
  depths = Pick({{kDrg10to20, L"GB5X01SW", 2}, {kDrg20to30, L"GB5X01SW", 2}});
  // The common depth reads "Depth" with the dredged area's class link, not "Dredged" as in that
  // area's own paragraph.
  EXPECT_TRUE(
      Has(P().DepthSection(depths), L"<div class=\"Large\">" + Word(L"Depth", 46) + L" " + Value(174, L"20 m")));

  // Each row departs from the working pair in one respect, and the section must then fall back to
  // describing the first record. With 10 to 10 beside 10 to 20, for instance, both bounds of the
  // first equal the second's 10, so no single one is the common edge.
  const struct {
    const char* why;
    std::vector<SPick> picks;
  } described[] = {
      {"both bounds shared", {{kArea10to10, L"GB5X01SW", 2}, {kArea10to20, L"GB5X01SW", 2}}},
      {"no bound shared", {{kArea5to10, L"GB5X01SW", 2}, {kArea20to30, L"GB5X01SW", 2}}},
      {"contours", {{kCntRange5to10, L"GB5X01SW", 2}, {kCntRange10to20, L"GB5X01SW", 2}}},
      {"two classes", {{kArea5to10, L"GB5X01SW", 2}, {kDrg10to20, L"GB5X01SW", 2}}},
      {"two cells", {{kArea5to10, L"GB5X01SW", 2}, {kArea10to20, L"GB5X01SX", 2}}},
      {"picked as areas", {{kArea5to10, L"GB5X01SW", 3}, {kArea10to20, L"GB5X01SW", 2}}},
      {"one area", {{kArea5to10, L"GB5X01SW", 2}}},
      {"second not found", {{kArea5to10, L"GB5X01SW", 2}, {9999, L"GB5X01SW", 2}}},
  };
  for (const auto& row : described) {
    depths = Pick(row.picks);
    const std::wstring text = P().DepthSection(depths);
    EXPECT_EQ(text, P().DescribeFeatureTree(*depths[0], 0, true, true, false) + L"<br />") << row.why;
    // Two "..." links separated by two spaces are the mark of the shared depth, so they must not
    // appear in the fallback.
    EXPECT_FALSE(Has(text, L"</a>  &nbsp;&nbsp;&nbsp;<a href='clickevent:feature:")) << row.why << "\n" << Narrow(text);
    EXPECT_EQ(text.rfind(L"<div class=\"Large\"><a href='clickevent:objclass:", 0), 0u) << row.why;
  }
}

TEST_F(MadeUpDepths, OverlayParagraphsNameTheirCells)
{
  // Two names in the list give the plural label and a space after the comma. An absent list still
  // gives a line, with "none" in escaped angle brackets.
  const struct {
    uint32_t fidn;
    std::wstring cells;
  } rows[] = {
      {kOverlayTwo, Value(22284, L"For cells", 80) + L" GB5X01SW, GB5X01SX"},
      {kOverlayNone, Value(22284, L"For cell", 80) + L" &lt;none&gt;"},
      {kOverlayMarkup, Value(22284, L"For cell", 80) + L" A&lt;B"},
  };
  for (const auto& row : rows) {
    const std::wstring text = Paragraph(&CHtmlPresentation::OverlayParagraph, {row.fidn, L"GB5X01AI"});
    // The title is taken from the presentation itself, so the comparison pins down what follows it
    // and not its wording.
    const std::wstring title = P().FeatureTitle(F(Only()), 80, 0);
    EXPECT_EQ(text, title + More(Only()) + L"<br />" + row.cells + L"&nbsp;&nbsp;" + Link(L"more", L"aio:", Only()))
        << Narrow(text);
  }
  // The same class in an ENC cell is outside any AIO product: no AIO link.
  const std::wstring text = Paragraph(&CHtmlPresentation::OverlayParagraph, {kOverlayTwo, L"GB5X01SW"});
  EXPECT_EQ(text, P().FeatureTitle(F(Only()), 1, 0) + More(Only()) + L"<br />" + Value(22284, L"For cells", 1) +
                      L" GB5X01SW, GB5X01SX")
      << Narrow(text);
}

TEST_F(MadeUpDepths, CautionAreasSumUpTheirTexts)
{
  // At most 40 letters, cut with "...".
  const std::wstring longText =
      s57::Abbreviate(L"Submarine exercise area, vessels are advised to keep a sharp lookout");
  // The expected text comes from the same function the summary is compared with, so this makes
  // sure a cut really took place; otherwise the long row would prove nothing.
  ASSERT_EQ(longText.substr(longText.size() - 3), L"...");
  // The national text goes in brackets after the other one and stands bare when it is alone. The
  // space before the link belongs to the text: without any text the paragraph starts with the
  // link.
  const struct {
    uint32_t fidn;
    std::wstring text;  // before the "more" link
  } rows[] = {
      {kCautionBoth, L"Cables &amp; pipes (Cables &lt;sous-marins&gt;)&nbsp;"},
      {kCautionNational, L"Nur national&nbsp;"},
      {kCautionLong, longText + L"&nbsp;"},
      {kCautionNone, L""},
  };
  for (const auto& row : rows) {
    const std::wstring text = Paragraph(&CHtmlPresentation::CautionAreaParagraph, {row.fidn});
    EXPECT_EQ(text, row.text + Link(L"more", L"ctnare:", Only()) + More(Only())) << Narrow(text);
  }
  // Another product's caution area gets the default paragraph.
  const std::wstring aml = Paragraph(&CHtmlPresentation::CautionAreaParagraph, {kCautionBoth, L"GB5X01AM"});
  EXPECT_EQ(aml, P().FeatureParagraph(F(Only()), Only(), true));
  EXPECT_FALSE(Has(aml, L"ctnare:"));
}

TEST_F(MadeUpDepths, RestrictedAreasLinkToMoreOnlyWhenThereIsMore)
{
  // These are openings of links without their values, enough to check which attribute comes first.
  const std::wstring category = L"<a href='clickevent:attr:56,1'>";
  const std::wstring restriction = L"<a href='clickevent:attr:131,1'>";
  // A text or a name earns the link, and an area with a name and both texts still gets one, not
  // three. Dates and other attributes alone, as in the fourth row, do not earn it.
  const struct {
    uint32_t fidn;
    size_t more;
  } rows[] = {
      {kRestrictedPlain, 0}, {kRestrictedInform, 1}, {kRestrictedNamed, 1}, {kRestrictedMeta, 0},
      {kRestrictedNoCategory, 0},
  };
  for (const auto& row : rows) {
    const std::wstring text = Paragraph(&CHtmlPresentation::RestrictedAreaParagraph, {row.fidn});
    EXPECT_EQ(Count(text, L"resare:"), row.more) << row.fidn << "\n" << Narrow(text);
    if (row.fidn == kRestrictedNoCategory) {
      EXPECT_EQ(text.rfind(restriction, 0), 0u) << Narrow(text);
    } else {
      EXPECT_EQ(text.rfind(category, 0), 0u) << Narrow(text);
      // Category and restriction are separated by two plain spaces, while the "more" link below
      // follows two non-breaking ones.
      EXPECT_TRUE(Has(text, L"</a>  " + restriction)) << Narrow(text);
    }
    if (row.more != 0) {
      EXPECT_TRUE(Has(text, L"</a>&nbsp;&nbsp;" + Link(L"more", L"resare:", Only()) + More(Only())));
    }
  }
  const std::wstring aml = Paragraph(&CHtmlPresentation::RestrictedAreaParagraph, {kRestrictedInform, L"GB5X01AM"});
  EXPECT_EQ(aml, P().FeatureParagraph(F(Only()), Only(), true));
  EXPECT_FALSE(Has(aml, L"resare:"));
}

TEST_F(MadeUpDepths, SectionsListTheShownRecordsUnderTheirHeading)
{
  EXPECT_EQ(P().CautionAreasSection({}), L"");
  EXPECT_EQ(P().FeatureListSection({}), L"");

  auto group = Pick({{kCautionBoth}, {kCautionNational}});
  const std::wstring first = P().DescribeFeatureTree(*group[0], 0, true, false, false);
  const std::wstring second = P().DescribeFeatureTree(*group[1], 0, true, false, false);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, P().CautionAreaParagraph(F(*group[0]), *group[0], true));
  // The caution section has a heading, line breaks between its records and one rule at the end;
  // the plain list below has no heading and a rule after each record.
  EXPECT_EQ(P().CautionAreasSection(group), L"<b><a href='clickevent:objclass:27,1'>Caution&nbsp;Areas</a></b><br />" +
                                                first + L"<br />" + second + L"<br /><hr />");
  EXPECT_EQ(P().FeatureListSection(group), first + L"<hr />" + second + L"<hr />");

  // Restricted areas of another product still head with the ENC's class.
  group = Pick({{kRestrictedInform, L"GB5X01AM"}});
  EXPECT_EQ(P().RestrictedAreasSection(group).rfind(
                L"<b><a href='clickevent:objclass:112,1'>Restricted&nbsp;Areas</a></b><br />" +
                    P().FeatureParagraph(F(*group[0]), *group[0], true),
                0),
            0u);

  // Records not drawn are shown only with the invisible-features switch.
  group = Pick({{kCautionBoth, L"GB5X01SW", 0, 0, 1}, {kCautionNational, L"GB5X01SW", 0, 0, 1}});
  EXPECT_EQ(P().CautionAreasSection(group), L"");
  EXPECT_EQ(P().FeatureListSection(group), L"");
  // The first switch shows undrawn records, the second the metadata lines and the third the source
  // block.
  P().SetDisplaySwitches(true, false, false);
  EXPECT_TRUE(Has(P().CautionAreasSection(group), L"Nur national"));

  // A top record whose feature is gone.
  group = Pick({{9999}});
  // The FIDN is padded to ten digits and the FIDS to five. The record keeps its line though there
  // is no feature to describe.
  EXPECT_EQ(P().FeatureListSection(group), L"550 0000009999 00001 not found<hr />");
}

TEST_F(MadeUpDepths, DescriptionsCarryTheirSourceWithTheSwitch)
{
  // Picks anew on each call, so Only() in the expectations below is the record just described. The
  // switches carry over from one call to the next.
  const auto describe = [this](const SPick& pick) {
    return P().DescribeFeatureTree(*Pick({pick})[0], 0, true, true, false);
  };
  EXPECT_FALSE(Has(describe({kSourcedArea}), L"QuarvaneSource"));
  P().SetDisplaySwitches(false, false, true);
  // An area says where it came from only when it knows.
  std::wstring text = describe({kSourcedArea});
  // SORIND "US,US,graph,Chart 12283" is split at its commas into four lines, each linked to
  // attribute 148; the country and authority codes are written out, the other two parts stay as
  // they are. The key is a comma followed by the whole value.
  EXPECT_EQ(text, P().DepthAreaParagraph(F(Only()), Only(), true) + L"<QuarvaneSource k=\",US,US,graph,Chart 12283\">" +
                      L"<a href='clickevent:attr:148,1'>Country</a>   USA<Quarvane_BR/>" +
                      L"<a href='clickevent:attr:148,1'>Authority</a>   Office of Coast Survey<Quarvane_BR/>" +
                      L"<a href='clickevent:attr:148,1'>Source</a>   graph<Quarvane_BR/>" +
                      L"<a href='clickevent:attr:148,1'>ID</a>   Chart 12283</QuarvaneSource>");
  text = describe({kDep0to10});
  EXPECT_EQ(text, P().DepthAreaParagraph(F(Only()), Only(), true));
  // A point always carries its block, an empty one too.
  text = describe({kSounding, L"GB5X01SW", 1});
  // 39 is the length of the expected block, so the check covers just the end of the text. The
  // sounding has no SORIND, which leaves the comma as the whole key.
  EXPECT_EQ(text.substr(text.size() - 39), L"<QuarvaneSource k=\",\"></QuarvaneSource>");
}

}  // namespace depth_caution_paragraphs_test
