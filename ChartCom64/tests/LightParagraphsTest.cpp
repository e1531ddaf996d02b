// The light paragraphs over made-up lights of a made-up harbour cell: the
// sector line from SECTR1, SECTR2 and VALNMR, the tidal stream link of
// TS_TSP (its command escaped for the page and decoded by the parser as a
// view decodes it), the tidal stream page for the counts of pairs it can be
// given, and the paragraph's description lines and rhythm diagram with a
// policy that records what it is asked to draw.
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/LightParagraphs.h"
#include "pages/PageText.h"
#include "senc/Senc.h"

#include <gdix/DibSectionBitmap.h>
#include <pvcui/BrgFormatter.h>
#include <s57/model/Feature.h>

#include <plat/Locale.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace light_paragraphs_test {

namespace fs = std::filesystem;
using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;
using senc_iterator_test::Deg;
using senc_iterator_test::MakePoint;

constexpr uint16_t kEncHarbour = 0x0105;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

// The href of every link of a page and whether it holds a script element,
// as libxml2's HTML parser reads them (references decoded).
struct SParsedLinks {
  std::vector<std::string> hrefs;
  std::vector<std::string> sources;
  bool script = false;
};

void WalkLinks(xmlNode* node, SParsedLinks& parsed)
{
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_ELEMENT_NODE) {
      if (xmlStrcmp(node->name, BAD_CAST "script") == 0) parsed.script = true;
      for (const auto& [element, attribute, list] :
           {std::tuple{"a", "href", &parsed.hrefs}, std::tuple{"img", "src", &parsed.sources}})
        if (xmlStrcmp(node->name, BAD_CAST element) == 0)
          if (xmlChar* value = xmlGetProp(node, BAD_CAST attribute)) {
            list->push_back(reinterpret_cast<const char*>(value));
            xmlFree(value);
          }
    }
    WalkLinks(node->children, parsed);
  }
}

SParsedLinks ParseLinks(const std::wstring& html)
{
  const std::string utf8 = plat::text::ToUtf8(L"<html><body>" + html + L"</body></html>");
  htmlDocPtr doc = htmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), "part.htm", "UTF-8",
                                  HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  SParsedLinks parsed;
  if (doc == nullptr) throw std::runtime_error("the text does not parse");
  WalkLinks(xmlDocGetRootElement(doc), parsed);
  xmlFreeDoc(doc);
  return parsed;
}

// A light policy giving fixed pairs and drawing a grey 40 x 10 picture
// (or refusing to), counting its drawings and keeping the last text.
class CRecordingPolicy : public s57::CFeaturePageLightPolicy {
public:
  TextPairs pairs;
  bool draws = true;
  mutable int drawings = 0;
  mutable std::wstring lastText;
  mutable uint32_t lastBackground = 0;

  TextPairs Descriptions(const s57::CFeature&) const override { return pairs; }
  bool DrawDiagram(CDibSectionBitmap& bitmap, const std::wstring& light, uint32_t background) const override
  {
    ++drawings;
    lastText = light;
    lastBackground = background;
    if (!draws) return false;
    bitmap.Create(plat::gdi::Size{40, 10}, 32);
    return true;
  }
};

class MadeUpLights : public testing::Test {
protected:
  enum : uint32_t {
    kSectorLight = 1, kAllRound10, kAllRound99, kAllRoundNoRange, kFirstOnly, kSecondOnly, kNoSectors,
    kFogSignal, kStream, kEmptyStream, kHostileStream, kSequenceLight,
  };

  void SetUp() override
  {
    const s57::CCellDirectoryEntry entry = sencstatetest::CTestSenc::Entry(L"GB5X01LT", kEncHarbour, 51, 50, 1, 0);
    made.AddCellMakers(entry, {{0, [](const s57::CCellDirectoryEntry& e) {
                                  auto cell = senc_iterator_test::MakeCell(e, Features());
                                  cell->SetVerticalDatum(16);
                                  return cell;
                                }}});
    made.senc.SaveDirectory();
    opened = std::make_shared<s57::CSenc>();
    opened->SetCellReader(made.Reader());
    opened->Open(made.senc.Folder(), false);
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
        MakePoint(75, at, kSectorLight, {{136, "350"}, {137, "20"}, {95, "12"}}),
        MakePoint(75, at, kAllRound10, {{136, "0"}, {137, "360"}, {178, "10"}}),
        MakePoint(75, at, kAllRound99, {{136, "0"}, {137, "360"}, {178, "9.9"}}),
        MakePoint(75, at, kAllRoundNoRange, {{136, "0"}, {137, "360"}}),
        MakePoint(75, at, kFirstOnly, {{136, "-10"}}),
        MakePoint(75, at, kSecondOnly, {{137, "725"}}),
        MakePoint(75, at, kNoSectors, {{178, "12"}}),
        MakePoint(58, at, kFogSignal, {{27, "1"}}),
        MakePoint(160, at, kStream, {{159, "A1,Station,HW,10,2.0"}}),
        MakePoint(160, at, kEmptyStream, {{159, ""}}),
        MakePoint(160, at, kHostileStream, {{159, "'><script>alert(1)</script>"}}),
        MakePoint(75, at, kSequenceLight, {{143, "00.4+(03.6)"}, {136, "0"}}),
    };
  }

  void MakeProcessor(std::shared_ptr<const s57::CFeaturePageLightPolicy> policy)
  {
    std::vector<pvcui::CBrgFormatterAbsDB::Entry> entries{
        {pvc::AngleUnits::Degrees, std::make_shared<pvcui::CBrgFmtAbsDegs>(3, 1)}};
    processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(
        nullptr, nullptr, nullptr, nullptr, std::make_shared<pvcui::CBrgFormatterAbsDB>(entries), nullptr,
        std::move(policy), nullptr, nullptr, nullptr);
  }
  const CHtmlPresentation::SFeatureNode& Pick(uint32_t fidn)
  {
    if (!processor) MakeProcessor(nullptr);
    s57::SFeatureInfo info;
    info.identifier = {key, s57::SFoid{550, fidn, 1}};
    info.drawnPrimitive = 1;
    processor->ShowFeaturesAtPoint({info}, opened, 0, 0, 0, pvc::CDateTime::Now(), pvc::CGeoPoint(50.5, 0.5), false,
                                   false);
    return P().GetFeatures().front();
  }
  CHtmlPresentation& P() { return processor->Presentation(); }
  const s57::CFeature& F(const CHtmlPresentation::SFeatureNode& record)
  {
    const s57::CFeature* f = P().FindRecordFeature(record);
    if (f == nullptr) throw std::runtime_error("the record's feature is not found");
    return *f;
  }

  const s57::SCellIdentifier key{L"GB5X01LT", kEncHarbour};
  senc_iterator_test::CMadeUpSenc made{"qv_light_paragraphs_made_up"};
  pagestest::CTestDataHome home;
  plat::locale::CScopedLocale english{plat::locale::EnglishUS()};
  std::shared_ptr<s57::CSenc> opened;
  std::unique_ptr<CFeaturePropertiesHtmlProcessor> processor;
};

TEST_F(MadeUpLights, SectorLinesFromTheTwoBearingsAndTheNominalRange)
{
  const pvcui::CBrgFmtAbsDegs degrees(3, 1);
  const auto link = [](const wchar_t* text, int attribute) {
    return L"<a href='clickevent:attr:" + std::to_wstring(attribute) + L",1'>" + text + L"</a>";
  };
  const struct {
    uint32_t fidn;
    std::wstring text;
  } rows[] = {
      // A span of 330 degrees, the bearings as the chart gives them.
      {kSectorLight, L"Sector from " + link(L"350\u00B0", 136) + L" to " + link(L"020\u00B0", 137)},
      // 0 and 360 are one bearing: all round, said only from 10 miles.
      {kAllRound10, L"all round light"},
      {kAllRound99, L""},
      {kAllRoundNoRange, L""},
      // A lone bearing brought into [0, 360); the other counts as 0.
      {kFirstOnly, L"Sector from " + link(L"350\u00B0", 136)},
      {kSecondOnly, L"Sector to " + link(L"005\u00B0", 137)},
      {kNoSectors, L""},
      // SECTR1 0 alone is all round, and without VALNMR says nothing.
      {kSequenceLight, L""},
  };
  for (const auto& row : rows) {
    const CHtmlPresentation::SFeatureNode& record = Pick(row.fidn);
    EXPECT_EQ(s57::LightSectorText(F(record), 1, degrees), row.text) << row.fidn;
  }
  // The attribute lines open with the sector line.
  const CHtmlPresentation::SFeatureNode& record = Pick(kSectorLight);
  const std::wstring lines = P().AttributeLines(F(record), key);
  EXPECT_EQ(lines.rfind(L"Sector from ", 0), 0u) << Narrow(lines);
  EXPECT_NE(lines.find(L"<br />"), std::wstring::npos) << "the height line follows";
}

TEST_F(MadeUpLights, TheTidalStreamLinkCarriesTheValueAsStored)
{
  EXPECT_EQ(s57::TidalStreamLink(F(Pick(kSectorLight))), L"");
  EXPECT_EQ(s57::TidalStreamLink(F(Pick(kStream))),
            L"<a href='clickevent:tidalStream:A1,Station,HW,10,2.0'>Tidal stream data</a>");
  // Present and empty: the command alone.
  EXPECT_EQ(s57::TidalStreamLink(F(Pick(kEmptyStream))), L"<a href='clickevent:tidalStream:'>Tidal stream data</a>");
  // The attribute lines place the link where TS_TSP sorts.
  EXPECT_NE(P().AttributeLines(F(P().GetFeatures().front()), key).find(L"clickevent:tidalStream:'"),
            std::wstring::npos);

  // A hostile value stays inside the attribute; the view decodes it, and
  // the page it asks for shows it as text.
  const std::wstring hostile = L"'><script>alert(1)</script>";
  const std::wstring link = s57::TidalStreamLink(F(Pick(kHostileStream)));
  const SParsedLinks parsed = ParseLinks(link);
  EXPECT_FALSE(parsed.script) << Narrow(link);
  ASSERT_EQ(parsed.hrefs.size(), 1u) << Narrow(link);
  EXPECT_EQ(parsed.hrefs[0], "clickevent:tidalStream:" + Narrow(hostile));
  const std::string url = parsed.hrefs[0].substr(std::string("clickevent:").size());
  ASSERT_EQ(processor->ProcessEvent(plat::text::FromUtf8(url)), mfcx::SHA_MightBeUrl);
  const std::wstring page = processor->GetPage(plat::text::FromUtf8(url))->GetText();
  // (The frame's own button script is the page's one script element.)
  EXPECT_EQ(page.find(L"<script>alert"), std::wstring::npos) << Narrow(page);
  EXPECT_NE(s57::HtmlToPlainText(page).find(hostile), std::wstring::npos) << Narrow(page);
}

// The tidal stream table of the argument, rows as "label|direction|rate".
std::vector<std::wstring> TidalRows(const std::wstring& page)
{
  std::vector<std::wstring> rows;
  for (size_t at = page.find(L"<tr><td"); at != std::wstring::npos; at = page.find(L"<tr><td", at + 1)) {
    const std::wstring row = page.substr(at, page.find(L"</tr>", at) - at);
    std::wstring cells;
    for (size_t c = row.find(L"<td align='right'>"); c != std::wstring::npos;
         c = row.find(L"<td align='right'>", c + 1)) {
      const size_t start = c + std::wstring(L"<td align='right'>").size();
      if (!cells.empty()) cells += L'|';
      cells += row.substr(start, row.find(L"</td>", start) - start);
    }
    rows.push_back(cells);
  }
  return rows;
}

std::wstring Pairs(int count)
{
  std::wstring text;
  for (int i = 0; i < count; ++i) text += L"," + std::to_wstring(i * 10) + L"," + std::to_wstring(i) + L".5";
  return text;
}

TEST_F(MadeUpLights, TheTidalStreamPageForEachCountOfPairs)
{
  Pick(kStream);
  const CHtmlPresentation& p = P();

  // Thirteen pairs: hours -6 to +6 around the middle label.
  const std::wstring thirteen = p.TidalInfoPage(L"SN1,Lahaina Roads,HW Honolulu" + Pairs(13));
  EXPECT_NE(thirteen.find(L"Tidal Station: <b>Lahaina Roads</b><br />Tidal Station Identifier: SN1<br /><br />"),
            std::wstring::npos);
  std::vector<std::wstring> rows = TidalRows(thirteen);
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows[0], L"-6h|0\u00B0|0.5 kn");
  EXPECT_EQ(rows[5], L"-1h|50\u00B0|5.5 kn");
  EXPECT_EQ(rows[6], L"HW Honolulu|60\u00B0|6.5 kn");
  EXPECT_EQ(rows[7], L"+1h|70\u00B0|7.5 kn");
  EXPECT_EQ(rows[12], L"+6h|120\u00B0|12.5 kn");

  // Twenty-five pairs: half hours.
  rows = TidalRows(p.TidalInfoPage(L",,HW" + Pairs(25)));
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0].substr(0, rows[0].find(L'|')), L"-6 h");
  EXPECT_EQ(rows[1].substr(0, rows[1].find(L'|')), L"-5\u00BDh");
  EXPECT_EQ(rows[12].substr(0, rows[12].find(L'|')), L"HW");
  EXPECT_EQ(rows[13].substr(0, rows[13].find(L'|')), L"+0\u00BDh");

  // An empty direction keeps the list going; two empty items end it.
  rows = TidalRows(p.TidalInfoPage(L"S,N,HW,10,1,,2,30,3,,,40,4,50,5"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], L"HW||2 kn");
  EXPECT_EQ(rows[2], L"+6:0|30\u00B0|3 kn");

  // One pair has no step: the middle row alone.
  rows = TidalRows(p.TidalInfoPage(L"S,N,HW,10,1"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], L"HW|10\u00B0|1 kn");

  // An even count, and the empty argument, are shown as received.
  const std::wstring even = p.TidalInfoPage(L"S,<N>,HW,10,1,20,2");
  EXPECT_NE(even.find(L"Tidal Station: <b>&lt;N&gt;</b><br />Tidal Station Identifier: S<br /><br />"
                      L"Unknown stream data format<br /><br />S,&lt;N&gt;,HW,10,1,20,2<br />"),
            std::wstring::npos)
      << Narrow(even);
  EXPECT_TRUE(TidalRows(even).empty());
  const std::wstring empty = p.TidalInfoPage(L"");
  EXPECT_NE(empty.find(L"Tidal Station: <b></b><br /><br />Unknown stream data format<br /><br /><br />"),
            std::wstring::npos)
      << Narrow(empty);
  // The page frame with its links.
  EXPECT_NE(empty.find(L"clickevent:goback"), std::wstring::npos);
}

TEST_F(MadeUpLights, TheParagraphDescribesDrawsOnceAndLinksTheDescription)
{
  auto policy = std::make_shared<CRecordingPolicy>();
  policy->pairs = {{L"Fl W 4s", L"(8M)"}};
  MakeProcessor(policy);

  const CHtmlPresentation::SFeatureNode& record = Pick(kSequenceLight);
  const std::wstring first = P().LightParagraph(F(record), record, false);
  EXPECT_EQ(policy->lastText, L"Fl W 4s @ 0.4,3.6");
  EXPECT_EQ(policy->lastBackground, s57::PageDisplayColour(18));
  EXPECT_NE(first.find(L"<a href='clickevent:attr:107,1'>Fl&nbsp;W&nbsp;4s</a>   (8M)<br />"), std::wstring::npos)
      << Narrow(first);
  const std::wstring file = P().CachedFeatureImage(1, record);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(fs::path(Narrow(file)).extension(), ".bmp");
  std::ifstream bmp(Narrow(file), std::ios::binary);
  char magic[2] = {};
  bmp.read(magic, 2);
  EXPECT_EQ(std::string(magic, 2), "BM");
  const SParsedLinks parsed = ParseLinks(first);
  ASSERT_EQ(parsed.sources.size(), 1u);
  EXPECT_EQ(parsed.sources[0], Narrow(s57::FileUrl(file)));
  // The signal sequence line follows the picture.
  EXPECT_NE(first.find(L"'><br /><a href='clickevent:attr:143,1'>"), std::wstring::npos) << Narrow(first);

  // The next page about the light reuses the picture.
  EXPECT_EQ(P().LightParagraph(F(record), record, false), first);
  EXPECT_EQ(policy->drawings, 1);

  // Without a sequence, " @ " still ends the text; a fog signal's
  // description links to CATFOG.
  const CHtmlPresentation::SFeatureNode& fog = Pick(kFogSignal);
  const std::wstring fogParagraph = P().LightParagraph(F(fog), fog, false);
  EXPECT_EQ(policy->lastText, L"Fl W 4s @ ");
  EXPECT_NE(fogParagraph.find(L"'clickevent:attr:27,1'>Fl&nbsp;W&nbsp;4s</a>"), std::wstring::npos);

  // A policy that does not draw leaves no file and no img element.
  policy->draws = false;
  const CHtmlPresentation::SFeatureNode& light = Pick(kSectorLight);
  const std::wstring undrawn = P().LightParagraph(F(light), light, false);
  EXPECT_EQ(undrawn.find(L"<img"), std::wstring::npos);
  EXPECT_TRUE(P().CachedFeatureImage(1, light).empty());
  EXPECT_NE(undrawn.find(L"Sector from "), std::wstring::npos);
  EXPECT_NE(undrawn.find(L"(heights relative to <a href='clickevent:attr:185,1'>"), std::wstring::npos);
}

TEST_F(MadeUpLights, WithoutAPolicyOrADescriptionNoLightLines)
{
  auto silent = std::make_shared<CRecordingPolicy>();
  for (const std::shared_ptr<const s57::CFeaturePageLightPolicy>& policy :
       {std::shared_ptr<const s57::CFeaturePageLightPolicy>(), std::shared_ptr<const s57::CFeaturePageLightPolicy>(silent)}) {
    MakeProcessor(policy);
    const CHtmlPresentation::SFeatureNode& record = Pick(kSectorLight);
    const std::wstring paragraph = P().LightParagraph(F(record), record, false);
    EXPECT_EQ(paragraph.find(L"attr:107"), std::wstring::npos) << Narrow(paragraph);
    EXPECT_EQ(paragraph.find(L"Sector"), std::wstring::npos) << Narrow(paragraph);
    EXPECT_EQ(paragraph.find(L"<img"), std::wstring::npos);
    if (!policy) {
      EXPECT_TRUE(P().LightDiagramParagraph(record, L"Fl @ ").empty());
    }
    // The heights' datum still follows the title.
    EXPECT_NE(paragraph.find(L"(heights relative to "), std::wstring::npos) << Narrow(paragraph);
  }
  EXPECT_EQ(silent->drawings, 0) << "nothing to describe, nothing drawn";
}

}  // namespace light_paragraphs_test
