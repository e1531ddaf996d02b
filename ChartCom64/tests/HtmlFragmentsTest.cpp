// The fixed texts and small builders of the feature pages: the joins, the
// links and buttons (their commands escaped, so a command from chart data
// cannot leave its attribute or script string), the short texts, the moon
// picture, and the framed page in the day palette and in a dimmed night
// palette, written as files and read back by libxml2's HTML parser.
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"

#include <pvcui/DateTimeFormatter.h>
#include <qvx/HtmlText.h>
#include <qvx/InterestSubject.h>
#include <vc/DisplayColour.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace html_fragments_test {

// The first two columns go into the call and the next two are the results expected from each
// helper. The single join adds a separator only when neither side of the seam has one, and it
// removes none, so one on each side stays two. The double join aims for two across the seam: it
// fills up from none or one, and with two in the text and one or two in the piece it still ends at
// two. A run of three already inside the text is left alone.
TEST(HtmlFragments, JoinsCountTheSeparatorsAlreadyThere)
{
  const std::wstring br = L"<br />";
  const struct {
    const wchar_t* text;
    const wchar_t* piece;
    const wchar_t* single;  // AppendWithSeparator
    const wchar_t* twice;   // AppendWithDoubleSeparator
    const char* why;
  } rows[] = {
      {L"a", L"b", L"a<br />b", L"a<br /><br />b", "none present"},
      {L"a<br />", L"b", L"a<br />b", L"a<br /><br />b", "one at the end of the text"},
      {L"a", L"<br />b", L"a<br />b", L"a<br /><br />b", "one at the start of the piece"},
      {L"a<br />", L"<br />b", L"a<br /><br />b", L"a<br /><br />b", "one on each side"},
      {L"a<br /><br />", L"b", L"a<br /><br />b", L"a<br /><br />b", "two at the end"},
      {L"a<br /><br />", L"<br />b", L"a<br /><br /><br />b", L"a<br /><br />b", "three present"},
      {L"a<br /><br />", L"<br /><br />b", L"a<br /><br /><br /><br />b", L"a<br /><br />b", "four present"},
      {L"a<br /><br /><br />", L"b", L"a<br /><br /><br />b", L"a<br /><br /><br />b", "more than two count as two"},
      {L"", L"b", L"b", L"b", "an empty text takes the piece alone"},
      {L"a", L"", L"a", L"a", "an empty piece adds nothing"},
  };
  for (const auto& row : rows) {
    // Both helpers change their first argument in place, so each needs its own copy of the row's
    // text.
    std::wstring single = row.text, twice = row.text;
    s57::AppendWithSeparator(single, row.piece, br);
    s57::AppendWithDoubleSeparator(twice, row.piece, br);
    EXPECT_EQ(single, row.single) << row.why;
    EXPECT_EQ(twice, row.twice) << row.why;
  }
}

TEST(HtmlFragments, LinksAndButtonsEscapeTheirCommands)
{
  EXPECT_EQ(s57::ClickEventLink(L"", L"gohome"), L"");
  // The link text is inserted as markup, so the bold tags survive; only the command is escaped.
  // The button below differs, since its caption is escaped too.
  EXPECT_EQ(s57::ClickEventLink(L"<b>x</b>", L"gohome"), L"<a href='clickevent:gohome'><b>x</b></a>");
  // The space in the text becomes a non-breaking one, while the two numbers are joined by a comma
  // in the command.
  EXPECT_EQ(s57::AttributeLink(L"Nominal range", 178, 1),
            L"<a href='clickevent:attr:178,1'>Nominal&nbsp;range</a>");
  EXPECT_EQ(s57::ObjectClassLink(L"Light", 75, 1), L"<a href='clickevent:objclass:75,1'>Light</a>");
  // A quote in a command from chart data stays inside the attribute.
  EXPECT_EQ(s57::ClickEventLink(L"x", L"notes:'><script>alert(1)</script>"),
            L"<a href='clickevent:notes:&#39;&gt;&lt;script&gt;alert(1)&lt;/script&gt;'>x</a>");
  EXPECT_EQ(s57::ClickButtonHtml(L"Show <all>", L"showtextgroup:21"),
            L"<INPUT type='button' class=ClickButtonFmt value='Show &lt;all&gt;' "
            L"onclick=\"javascript:ClickButton(this,'showtextgroup:21');\">");
  // In the script string a quote becomes an escape the attribute decoding
  // cannot turn back into a quote.
  const std::wstring button = s57::ClickButtonHtml(L"x", L"a');alert('1");
  EXPECT_NE(button.find(L"ClickButton(this,'a\\u0027);alert(\\u00271');"), std::wstring::npos)
      << plat::text::ToUtf8(button);
  // Each special character becomes its four-digit hex code: backslash 5c, double quote 22, newline
  // 0a, less-than 3c. The backslash has to be covered as well, or one in the input could combine
  // with the character after it.
  EXPECT_EQ(s57::EscapeScriptString(L"a\\b\"c\n<"), L"a\\u005cb\\u0022c\\u000a\\u003c");
}

TEST(HtmlFragments, ShortTexts)
{
  // Zero means there is no reason to show and gives an empty text; values outside the known ones,
  // negative included, give question marks.
  const struct {
    int32_t reason;
    const wchar_t* text;
  } reasons[] = {{0, L""}, {1, L"viewing group is hidden"}, {2, L"hidden at this scale"}, {3, L"no symbology"},
                 {4, L"not drawn"}, {7, L"???"}, {-1, L"???"}};
  for (const auto& row : reasons) EXPECT_EQ(s57::InvisibilityReasonText(row.reason), row.text) << row.reason;
  EXPECT_EQ(s57::CompilationScaleText(0), L"");
  EXPECT_EQ(s57::CompilationScaleText(1), L"Unscaled");
  // Only the prefix is compared, which leaves the formatting of the digits open.
  EXPECT_EQ(s57::CompilationScaleText(22000).substr(0, 2), L"1:");
  pvcui::CDateTimeFormatterDB formats;
  const pvc::CDateTime date = pvc::CDateTime::FromUtcFields(2021, 3, 4);
  EXPECT_EQ(s57::CorrectedToText({2021, 0}, date, formats), L"") << "no number part";
  // The number is padded to five digits, and a default-constructed date drops the bracketed part
  // altogether.
  EXPECT_EQ(s57::CorrectedToText({2021, 123}, pvc::CDateTime(), formats), L"00123 of 2021");
  const std::wstring corrected = s57::CorrectedToText({2021, 123}, date, formats);
  // The expected date comes from DateCellText itself, so the test does not depend on a particular
  // date layout. The next check is needed with it: were that text empty, this comparison could
  // pass with empty brackets.
  EXPECT_EQ(corrected, L"00123 of 2021 (" + s57::DateCellText(date, formats, true) + L")");
  EXPECT_NE(s57::DateCellText(date, formats, true), L"");
  EXPECT_EQ(s57::DateCellText(pvc::CDateTime(), formats, true), L"");
  EXPECT_TRUE(s57::OrdinalTextLess(L"AB", L"ABC"));
  // Ordinal order compares character codes: 'A' is 0x41 and 'a' is 0x61, so AB comes first. A
  // comparison ignoring case would put the shorter text first. Equal texts are not less than each
  // other, as sorting requires.
  EXPECT_TRUE(s57::OrdinalTextLess(L"AB", L"a"));
  EXPECT_FALSE(s57::OrdinalTextLess(L"b", L"b"));
}

TEST(HtmlFragments, MoonPictureIsAHundredPixelPaletteBitmap)
{
  const s57::SPageResource moon = s57::MoonPictureBitmap();
  // The size is 14 bytes of file header, 40 of info header, 256 palette entries of 4 bytes and 100
  // * 100 one-byte pixels: 1078 + 10000. The test stops here on a mismatch because the reads below
  // index into the data.
  ASSERT_EQ(moon.size, 11078u);
  // Reads a little-endian number from the highest byte down. For 1078 the stored bytes are 36 04
  // 00 00 in hex, so v goes 0, 0, 4, then 4 * 256 + 54.
  const auto le = [&](size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v * 256 + moon.data[at + i];
    return v;
  };
  EXPECT_EQ(moon.data[0], 'B');
  EXPECT_EQ(moon.data[1], 'M');
  EXPECT_EQ(le(10, 4), 1078u) << "pixel data offset";
  EXPECT_EQ(le(14, 4), 40u);
  EXPECT_EQ(le(18, 4), 100u);
  EXPECT_EQ(le(22, 4), 100u);
  EXPECT_EQ(le(28, 2), 8u);
  EXPECT_EQ(moon.data[1078], 0) << "black in the corner";
  // Row 50, column 50. A row is 100 bytes, already a multiple of four, so no padding enters the
  // offset. The value read is a palette index, not a colour.
  EXPECT_GT(moon.data[1078 + 50 * 100 + 50], 100) << "bright in the middle";
}

// A display palette for the night: every colour at a quarter of its
// brightness.
class CNightPalette : public qvx::CInterestSubjectImpl<qvx::CInterestSubject_DisplayPaletteInterface> {
public:
  // The object registers itself as the current palette for its lifetime and puts the earlier one
  // back when destroyed, so nested instances must end in reverse order.
  CNightPalette() : m_previous(qvx::CurrentDisplayPaletteSubject()) { qvx::CurrentDisplayPaletteSubject() = this; }
  ~CNightPalette() override { qvx::CurrentDisplayPaletteSubject() = m_previous; }
  qvx::CPaletteRecord GetPalette() override { return {3, 1.0, 1.0}; }
  qvx::CPaletteRecord GetPaletteDefaults() override { return {}; }
  bool HasPalette() override { return true; }
  uint32_t TranslateColour(uint32_t colour) override
  {
    uint32_t dimmed = 0;
    // Each channel is masked out before dividing, so no bits spill into its neighbour: 0xFF8040
    // becomes 0x3F2010. The top byte is dropped.
    for (int shift = 0; shift < 24; shift += 8) dimmed |= (((colour >> shift) & 0xFF) / 4) << shift;
    return dimmed;
  }
  qvx::CPaletteRecord MakePalette(int palette) override { return {palette, 1.0, 1.0}; }
  void SetPalette(double, double) override {}
  void Prepare() override {}

private:
  qvx::CInterestSubject_DisplayPaletteInterface* m_previous;
};

// The page as a file, read back by libxml2's HTML parser: the errors it
// reports and the document.
struct SParsedPage {
  std::vector<std::string> errors;
  htmlDocPtr document = nullptr;
  // The struct owns the document, so it is passed by reference; a copy would free the same tree
  // twice. A null document is fine for xmlFreeDoc.
  ~SParsedPage() { xmlFreeDoc(document); }
};

void CollectError(void* context, const xmlError* error)
{
  // Warnings are left out; errors and fatal errors are kept.
  if (error != nullptr && error->level >= XML_ERR_ERROR)
    static_cast<SParsedPage*>(context)->errors.push_back(error->message ? error->message : "?");
}

void ParseFile(const std::filesystem::path& file, SParsedPage& parsed)
{
  htmlParserCtxtPtr context = htmlNewParserCtxt();
  xmlSetStructuredErrorFunc(&parsed, [](void* c, xmlErrorPtr e) { CollectError(c, e); });
  parsed.document = htmlCtxtReadFile(context, file.c_str(), "UTF-8", HTML_PARSE_NONET);
  // The handler is library state that outlasts this call, so it is cleared before the pointer to
  // parsed can dangle.
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  htmlFreeParserCtxt(context);
}

// Returns the text of each matching node, attributes included. No match and an invalid expression
// both give an empty list.
std::vector<std::string> XPathTexts(htmlDocPtr document, const char* path)
{
  std::vector<std::string> texts;
  xmlXPathContextPtr context = xmlXPathNewContext(document);
  xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), context);
  if (result != nullptr && result->nodesetval != nullptr)
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
      // The content of an element includes that of its descendants, so a paragraph of links reads
      // as plain text. The returned buffer is a copy the caller must free.
      xmlChar* text = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
      texts.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      xmlFree(text);
    }
  xmlXPathFreeObject(result);
  xmlXPathFreeContext(context);
  return texts;
}

std::filesystem::path WritePage(const std::string& name, const std::wstring& page)
{
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "qv_feature_page_frames";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / name;
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the parser opens the file.
  std::ofstream(file, std::ios::binary) << plat::text::ToUtf8(page);
  return file;
}

std::string Css(uint32_t colour) { return plat::text::ToUtf8(ColourToHtml(colour)); }

TEST(HtmlFragments, FramedPagesParseInTheDayAndNightPalettes)
{
  // The day rows expect untranslated colours, which holds only while no palette is registered.
  ASSERT_EQ(qvx::CurrentDisplayPaletteSubject(), nullptr);
  pagestest::CTestDataHome home;
  s57::CHtmlPresentation presentation(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  const std::wstring body = L"<p>" + EscapeHtml(L"Buoy \"A\" <1>") + L"</p>";

  const struct {
    const char* file;
    bool night;
    bool links;
  } rows[] = {{"day_links.html", false, true}, {"day_front.html", false, false}, {"night_links.html", true, true}};
  for (const auto& row : rows) {
    std::wstring page;
    uint32_t text = GetDisplayColour(0), link = GetDisplayColour(3), background = GetDisplayColour(18);
    if (row.night) {
      // Lives to the end of this block, so the page is framed under the night palette and the next
      // row starts without it.
      CNightPalette night;
      page = presentation.FramePage(body, row.links);
      text = night.TranslateColour(text);
      link = night.TranslateColour(link);
      background = night.TranslateColour(background);
      // Guards the night row against proving nothing: a black background would stay the same when
      // dimmed.
      EXPECT_NE(background, GetDisplayColour(18));
    } else {
      page = presentation.FramePage(body, row.links);
    }
    SParsedPage parsed;
    ParseFile(WritePage(row.file, page), parsed);
    ASSERT_NE(parsed.document, nullptr) << row.file;
    // The message is evaluated only on failure, when the list has a first entry.
    EXPECT_TRUE(parsed.errors.empty()) << row.file << ": " << parsed.errors.front();

    const std::vector<std::string> style = XPathTexts(parsed.document, "/html/head/style");
    ASSERT_EQ(style.size(), 1u) << row.file;
    EXPECT_NE(style[0].find("body { color:" + Css(text) + "; background:" + Css(background) + ";"),
              std::string::npos) << row.file;
    EXPECT_NE(style[0].find("a:hover { color:" + Css(link) + "; }"), std::string::npos) << row.file;
    EXPECT_EQ(XPathTexts(parsed.document, "/html/head/title"), std::vector<std::string>{"Features at Point"});

    const std::vector<std::string> paragraphs = XPathTexts(parsed.document, "/html/body/p");
    if (row.links) {
      ASSERT_EQ(paragraphs.size(), 3u) << row.file;
      EXPECT_EQ(paragraphs[0], "home back");
      EXPECT_EQ(XPathTexts(parsed.document, "/html/body/p[1]/@align"), std::vector<std::string>{"right"});
      // The parser has decoded the entities, so this matches the text as it was before EscapeHtml.
      EXPECT_EQ(paragraphs[1], "Buoy \"A\" <1>");
      EXPECT_EQ(paragraphs[2], "home back");
      EXPECT_TRUE(XPathTexts(parsed.document, "/html/body/p[3]/@align").empty()) << "left-aligned below";
      EXPECT_EQ(XPathTexts(parsed.document, "/html/body/p[1]/a/@href"),
                (std::vector<std::string>{"clickevent:gohome", "clickevent:goback"}));
    } else {
      EXPECT_EQ(paragraphs, std::vector<std::string>{"Buoy \"A\" <1>"}) << "the front page has no links";
    }
  }
}

}  // namespace html_fragments_test
