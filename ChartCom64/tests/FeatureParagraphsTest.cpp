// Feature titles and paragraphs over made-up features of a made-up harbour
// cell (and of an AML cell): the title of an unknown class, of a hidden
// record and of a collection, names with their markup escaped; the default
// paragraph's datum lines and security lines; land elevations (contours,
// spot heights, heights in feet) and land areas; bold text and indented
// text blocks.
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/HtmlFragments.h"
#include "pages/NodeArgument.h"
#include "pages/PageText.h"
#include "senc/Senc.h"
#include "senc/SencIteratorLookup.h"

#include <pvcui/DistanceFormatter.h>
#include <s57/model/Cell.h>
#include <s57/model/Feature.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>

#include <plat/Locale.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include "../../Libraries/tests/s57/FeatureRecordImage.h"
#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace feature_paragraphs_test {

using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;
using senc_iterator_test::Deg;
using senc_iterator_test::MakePoint;

constexpr uint16_t kEncHarbour = 0x0105;
constexpr uint16_t kAmlHarbour = 0x3305;  // product 51, an AML product

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

// A line feature along the points.
vc::CRefPtr<s57::CFeature> MakeLine(uint16_t objl, const s57::AttributeList& attf, uint32_t fidn)
{
  s57test::CFeatureRecordImage image;
  s57test::SFeatureSpec spec;
  spec.prim = 2;
  spec.objl = objl;
  spec.foid = s57::SFoid{550, fidn, 1};
  spec.attf = attf;
  spec.fspt = {{130, 1, 1, 255, 255}};
  image.Add(spec);
  const auto records = image.Records();
  s57::VectorMap<s57::CVector_Point> nodes;
  nodes[1] = new s57::CVector_Point(pvc::CGeoPos(Deg(50.5), Deg(0.5)));
  nodes[2] = new s57::CVector_Point(pvc::CGeoPos(Deg(50.6), Deg(0.6)));
  s57::VectorMap<s57::CVector_Edge> edges;
  s57::EdgeIdMap ids;
  auto* edge = new s57::CVector_Edge({pvc::CGeoPos(Deg(50.55), Deg(0.55))}, nodes[1].get(), nodes[2].get());
  edges[1] = edge;
  ids[edge] = 1;
  s57::SFeatureBuildContext context;
  context.record = records.at(0).get();
  context.edges = &edges;
  context.edgeIds = &ids;
  return vc::CRefPtr<s57::CFeature>(new s57::CFeature_Line(context));
}

// The cell GB5X01SW (VDAT 16, SDAT 12) and the AML cell GB5X01AM, whose
// comment makes "Restricted" the governing protective marking.
class MadeUpParagraphs : public testing::Test {
protected:
  enum : uint32_t {
    kObstruction = 1, kEmptyObstruction, kSounding, kNamedBuoy, kNobjnmBuoy, kAggregate, kUnknownClass,
    kBeacon, kSpotHeightFeet, kContour, kBareSpotHeight, kLand, kUnits, kAmlWreck,
  };

  void SetUp() override
  {
    for (const auto& [name, product] : {std::pair{L"GB5X01SW", kEncHarbour}, std::pair{L"GB5X01AM", kAmlHarbour}}) {
      const s57::CCellDirectoryEntry entry = sencstatetest::CTestSenc::Entry(name, product, 51, 50, 1, 0);
      const bool aml = product == kAmlHarbour;
      made.AddCellMakers(entry, {{0, [aml](const s57::CCellDirectoryEntry& e) {
                                    auto cell = senc_iterator_test::MakeCell(e, aml ? AmlFeatures() : Features());
                                    cell->SetVerticalDatum(16);
                                    cell->SetSoundingDatum(12);
                                    if (aml) cell->SetComment(L"protective marking=Restricted");
                                    return cell;
                                  }}});
    }
    made.senc.SaveDirectory();
    opened = std::make_shared<s57::CSenc>();
    opened->SetCellReader(made.Reader());
    opened->Open(made.senc.Folder(), false);
    MakeProcessor(false);
  }
  void TearDown() override
  {
    processor.reset();
    opened->Close();
  }

  static senc_iterator_test::FeatureList Features()
  {
    const pvc::CGeoPos at(Deg(50.5), Deg(0.5));
    return {
        MakePoint(86, at, kObstruction, {{179, "12.5"}}),        // OBSTRN with VALSOU
        MakePoint(86, at, kEmptyObstruction, {{179, ""}}),       // and with an empty one
        MakePoint(129, at, kSounding),                           // SOUNDG
        MakePoint(17, at, kNamedBuoy, {{116, "Tom & <Jerry>"}, {301, "Tomas"}}),
        MakePoint(17, at, kNobjnmBuoy, {{301, "Nordboje"}}),
        MakePoint(400, at, kAggregate),                          // C_AGGR
        MakePoint(32000, at, kUnknownClass),
        MakePoint(7, at, kBeacon, {{95, "10"}}),                 // BCNSPP with HEIGHT
        MakePoint(72, at, kSpotHeightFeet, {{90, "100"}, {96, "2"}}),
        MakeLine(72, {{90, "20"}}, kContour),
        MakePoint(72, at, kBareSpotHeight),
        senc_iterator_test::MakeArea(71, {}, senc_iterator_test::Rect(50.6, 50.4, 0.6, 0.4), kLand),
        MakePoint(311, at, kUnits, {{96, "2"}}),                 // M_UNIT with heights in feet
    };
  }
  static senc_iterator_test::FeatureList AmlFeatures()
  {
    // A wreck whose marking differs from the cell's, whose caveat the cell
    // does not have.
    return {MakePoint(159, pvc::CGeoPos(Deg(50.5), Deg(0.5)), kAmlWreck, {{20664, "1"}, {20666, "Eyes Only"}})};
  }

  void MakeProcessor(bool echo)
  {
    heights = pagestest::DistanceTable(echo, {pvc::DistanceUnits::Metres, pvc::DistanceUnits::Feet});
    processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, heights, heights, nullptr, nullptr,
                                                                  nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  s57::SFeatureInfo Record(uint32_t fidn, int32_t reason = 0, const s57::SCellIdentifier* cell = nullptr) const
  {
    s57::SFeatureInfo info;
    info.identifier = {cell ? *cell : key, s57::SFoid{550, fidn, 1}};
    info.drawnPrimitive = reason == 0 ? 1 : 0;
    info.invisibilityReason = reason;
    return info;
  }
  // Colour 0, as the HTML generator passes it: no buttons.
  void Pick(const std::vector<s57::SFeatureInfo>& records)
  {
    processor->ShowFeaturesAtPoint(records, opened, 0, 0, 0, pvc::CDateTime::Now(),
                                   pvc::CGeoPoint(50.5, 0.5), false, false);
  }
  CHtmlPresentation& P() { return processor->Presentation(); }
  const s57::CFeature& F(const CHtmlPresentation::SFeatureNode& record)
  {
    const s57::CFeature* f = P().FindRecordFeature(record);
    if (f == nullptr) throw std::runtime_error("the record's feature is not found");
    return *f;
  }
  // The paragraph of the first picked record by the builder.
  using Builder = std::wstring (CHtmlPresentation::*)(const s57::CFeature&, const CHtmlPresentation::SFeatureNode&,
                                                      bool);
  std::wstring Paragraph(Builder builder, uint32_t fidn, int32_t reason = 0)
  {
    Pick({Record(fidn, reason)});
    const CHtmlPresentation::SFeatureNode& record = P().GetFeatures().front();
    return (P().*builder)(F(record), record, true);
  }
  std::wstring Title(uint32_t fidn, int32_t reason = 0)
  {
    Pick({Record(fidn, reason)});
    const CHtmlPresentation::SFeatureNode& record = P().GetFeatures().front();
    return P().FeatureTitle(F(record), 1, record.invisibilityReason);
  }

  const s57::SCellIdentifier key{L"GB5X01SW", kEncHarbour};
  const s57::SCellIdentifier amlKey{L"GB5X01AM", kAmlHarbour};
  senc_iterator_test::CMadeUpSenc made{"qv_feature_paragraphs_made_up"};
  pagestest::CTestDataHome home;
  plat::locale::CScopedLocale english{plat::locale::EnglishUS()};
  std::shared_ptr<s57::CSenc> opened;
  std::shared_ptr<pvcui::CDistanceFormatterDB> heights;
  std::unique_ptr<CFeaturePropertiesHtmlProcessor> processor;
};

TEST_F(MadeUpParagraphs, TitlesNameTheClassWhyItIsNotDrawnAndTheNames)
{
  const std::wstring buoy = L"<b><a href='clickevent:objclass:17,1'>Buoy,&nbsp;lateral</a></b>";
  const struct {
    uint32_t fidn;
    int32_t reason;
    std::wstring title;
  } rows[] = {
      {kUnknownClass, 0, L"<b>Unknown object class 32000</b>"},
      {kNobjnmBuoy, 0, buoy + L"<b><QuarvaneName>: Nordboje</QuarvaneName></b>"},
      // Both names with " / " between; the markup of the chart escaped.
      {kNamedBuoy, 0, buoy + L"<b><QuarvaneName>: Tom &amp; &lt;Jerry&gt; / Tomas</QuarvaneName></b>"},
      {kNobjnmBuoy, 1, buoy + L"&nbsp;&nbsp;&nbsp;(viewing group is hidden)<b><QuarvaneName>: Nordboje</QuarvaneName></b>"},
      {kUnknownClass, 4, L"<b>Unknown object class 32000</b>&nbsp;&nbsp;&nbsp;(not drawn)"},
      {kUnknownClass, 7, L"<b>Unknown object class 32000</b>&nbsp;&nbsp;&nbsp;(?\?\?)"},
      // A collection never says why it is not drawn.
      {kAggregate, 1, L"<b><a href='clickevent:objclass:400,1'>Aggregation</a></b>"},
  };
  for (const auto& row : rows) EXPECT_EQ(Title(row.fidn, row.reason), row.title) << row.fidn << " " << row.reason;

  // The escaped names match as spans of a page that shows them.
  std::vector<std::wstring> others = {L"x" + Title(kNamedBuoy) + L"y"};
  s57::RemoveNameElements(others, L"<p>" + Title(kNamedBuoy) + L"</p>");
  EXPECT_EQ(others.front(), L"x" + buoy + L"<b></b>y");
}

TEST_F(MadeUpParagraphs, TheDefaultParagraphStatesItsDatums)
{
  const auto has = [](const std::wstring& text, const wchar_t* piece) { return text.find(piece) != std::wstring::npos; };
  const std::wstring depths = L"(depths relative to <a href='clickevent:attr:185,1'>";
  const std::wstring obstruction = Paragraph(&CHtmlPresentation::FeatureParagraph, kObstruction);
  EXPECT_TRUE(has(obstruction, (depths + L"Mean&nbsp;lower&nbsp;low&nbsp;water</a>)").c_str())) << Narrow(obstruction);
  EXPECT_FALSE(has(obstruction, L"heights relative"));
  EXPECT_FALSE(has(Paragraph(&CHtmlPresentation::FeatureParagraph, kEmptyObstruction), L"depths relative"));
  const std::wstring sounding = Paragraph(&CHtmlPresentation::FeatureParagraph, kSounding);
  EXPECT_TRUE(has(sounding, depths.c_str())) << Narrow(sounding);

  const std::wstring beacon = Paragraph(&CHtmlPresentation::FeatureParagraph, kBeacon);
  EXPECT_TRUE(has(beacon, L"<br />(heights relative to <a href='clickevent:attr:185,1'>Mean&nbsp;high&nbsp;water</a>)"))
      << Narrow(beacon);
  EXPECT_FALSE(has(beacon, L"depths relative"));

  // The whole paragraph: title, the "..." link, the position (no position
  // formatter: the datum alone), the attribute lines (not repeated after
  // the position), the datum line.
  Pick({Record(kObstruction)});
  const CHtmlPresentation::SFeatureNode& record = P().GetFeatures().front();
  const std::wstring more = L"&nbsp;&nbsp;&nbsp;<a href='clickevent:feature:" + s57::NodeArgument(record, L"") +
                            L"'>...</a>";
  EXPECT_EQ(P().FeatureParagraph(F(record), record, true),
            L"<b><a href='clickevent:objclass:86,1'>Obstruction</a></b>" + more + L"<br /> WGS84<br />" +
                L"<a href='clickevent:attr:179,1'>Depth&nbsp;</a> : 12.5 m<br />" + depths +
                L"Mean&nbsp;lower&nbsp;low&nbsp;water</a>)");
}

TEST_F(MadeUpParagraphs, AnAmlFeatureAddsItsOwnSecurityMarkings)
{
  Pick({Record(kAmlWreck, 0, &amlKey)});
  const CHtmlPresentation::SFeatureNode& record = P().GetFeatures().front();
  const std::wstring text = P().FeatureParagraph(F(record), record, true);
  const std::wstring lines = P().FeatureSecurityMarkings(F(record), amlKey);
  // The catalogue lists no values of the marking: it shows as its code,
  // which differs from the cell's "Restricted".
  EXPECT_NE(lines.find(L"attr:20664,51'>Protective&nbsp;Marking</a> : unknown value 1"), std::wstring::npos)
      << Narrow(lines);
  EXPECT_NE(lines.find(L"Eyes Only"), std::wstring::npos);
  ASSERT_GE(text.size(), lines.size());
  EXPECT_EQ(text.substr(text.size() - lines.size() - 6), L"<br />" + lines) << Narrow(text);
  // The same wreck in the ENC cell has none.
  EXPECT_EQ(Paragraph(&CHtmlPresentation::FeatureParagraph, kObstruction).find(L"Protective"), std::wstring::npos);
}

TEST_F(MadeUpParagraphs, LandElevationsAndLandAreas)
{
  const std::wstring spot = L"<a href='clickevent:objclass:72,1'><b>Spot&nbsp;height</b></a>";
  const std::wstring datum = L"<br />(height relative to <a href='clickevent:attr:185,1'>Mean&nbsp;high&nbsp;water</a>)";
  const auto more = [this] {
    return L"&nbsp;&nbsp;&nbsp;<a href='clickevent:feature:" + s57::NodeArgument(P().GetFeatures().front(), L"") +
           L"'>...</a>";
  };
  // HUNITS 2: 100 ft are 30.48 m, written to tenths.
  std::wstring text = Paragraph(&CHtmlPresentation::LandElevationParagraph, kSpotHeightFeet);
  EXPECT_EQ(text, L"<div class=\"Large\">" + spot + L" 30.5 m" + more() + L"</div>" + datum);
  text = Paragraph(&CHtmlPresentation::LandElevationParagraph, kContour);
  EXPECT_EQ(text, L"<div class=\"Large\"><a href='clickevent:objclass:72,1'><b>Contour&nbsp;</b></a> 20 m" + more() +
                      L"</div>" + datum);
  // Without ELEVAT the label alone, and no datum line.
  text = Paragraph(&CHtmlPresentation::LandElevationParagraph, kBareSpotHeight);
  EXPECT_EQ(text, L"<div class=\"Large\">" + spot + more() + L"</div>");

  // The numbers behind the texts: 30.48 m, and in feet whole feet.
  MakeProcessor(true);
  EXPECT_NE(Paragraph(&CHtmlPresentation::LandElevationParagraph, kSpotHeightFeet).find(spot + L" [30.480000]"),
            std::wstring::npos);
  heights->SelectedUnit = pvc::DistanceUnits::Feet;
  EXPECT_NE(Paragraph(&CHtmlPresentation::LandElevationParagraph, kContour).find(L"</a> [20.116800]"),
            std::wstring::npos) << "20 m are 65.6 ft, written as 66 ft";
  // A contour without HUNITS takes the picked M_UNIT's feet: 20 ft.
  heights->SelectedUnit = pvc::DistanceUnits::Metres;
  Pick({Record(kContour), Record(kUnits)});
  const CHtmlPresentation::SFeatureNode& contour = P().GetFeatures().front();
  EXPECT_NE(P().LandElevationParagraph(F(contour), contour, true).find(L"</a> [6.096000]"), std::wstring::npos);

  // A land area: the title, never with a reason, and no attribute lines.
  MakeProcessor(false);
  text = Paragraph(&CHtmlPresentation::LandAreaParagraph, kLand, 2);
  EXPECT_EQ(text, L"<div class=\"Large\"><b><a href='clickevent:objclass:71,1'>Land&nbsp;area</a></b>" + more() +
                      L"</div><br /> ");
}

TEST(FeatureParagraphTexts, BoldTextAndIndentedTextBlocks)
{
  EXPECT_EQ(s57::BoldText(L"x"), L"<b>x</b>");
  EXPECT_EQ(s57::BoldText(L""), L"");
  EXPECT_EQ(s57::IndentedTextBlock(L"Definition", L""), L"");
  const struct {
    const wchar_t* text;
    const wchar_t* block;
  } rows[] = {
      {L"one", L"<b>Definition:</b><p class='Indented'>one</p>"},
      // A text ending in a line feed ends with an empty paragraph.
      {L"one\n", L"<b>Definition:</b><p class='Indented'>one</p><p class='Indented'></p>"},
      {L"a\n\tb\r\n", L"<b>Definition:</b><p class='Indented'>a</p><p class='IndentedCompact'>b\r</p>"
                      L"<p class='Indented'></p>"},
      // Runs of blanks and tabs keep their width, a single blank wraps.
      {L"a b  c\td", L"<b>Definition:</b><p class='Indented'>a b&nbsp;&nbsp;c&nbsp;&nbsp;&nbsp;&nbsp;d</p>"},
      {L"<i>&", L"<b>Definition:</b><p class='Indented'>&lt;i&gt;&amp;</p>"},
  };
  for (const auto& row : rows) EXPECT_EQ(s57::IndentedTextBlock(L"Definition", row.text), row.block) << Narrow(row.text);
  EXPECT_EQ(s57::IndentedTextBlock(L"A<B", L"x"), L"<b>A&lt;B:</b><p class='Indented'>x</p>");
}

}  // namespace feature_paragraphs_test
