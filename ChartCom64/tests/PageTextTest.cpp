// The text operations of the pages: the title, name elements, the two
// conversions between page text and plain text (chart text escaped into a
// page comes back out unchanged), the one-line summary, the numbers of an
// attribute text, the prefix test, and a notes file that cannot be read.
#include "pages/PageText.h"

#include <env/ContextScope.h>
#include <qvx/HtmlText.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace page_text_test {

// Feeds short literal texts through the page text functions and compares the results exactly,
// blanks and line breaks included. The first test goes through tables of single calls; the others
// chain functions, so that text is escaped, laid out as markup and read back, or name elements are
// built and then removed again. Results are wide strings, which this helper turns into UTF-8 for
// the failure messages. The last test also looks at the thread's context trail, state outside the
// functions' return values.
std::string Show(const std::wstring& text) { return plat::text::ToUtf8(text); }

TEST(PageText, TextEdgeCases)
{
  const std::wstring word60(60, L'w');
  // Abbreviate's limit of 40 counts characters that are not blank. This text has 37, so in the
  // longer row below "hij" brings it to 40 and the cut falls before the "k".
  const std::wstring text40 = L"abcdefghij abcdefghij abcdefghij abcdefg";  // 40 characters, 37 not blank
  // In the conversion to plain text a closing p ends a line and an opening one adds nothing. In
  // the other direction a leading blank becomes two &nbsp; and a leading tab four, while a tab
  // inside a line turns into one blank. Abbreviate replaces white space character by character, so
  // CR LF leaves two blanks.
  const struct {
    const char* what;
    std::wstring result;
    std::wstring expected;
  } rows[] = {
      {"title trimmed", s57::PageTitle(L"<html><title>  Light  </title></html>"), L"Light"},
      {"title without its end", s57::PageTitle(L"<title>Light"), L""},
      {"title without a start", s57::PageTitle(L"Light</title>"), L""},
      {"empty title", s57::PageTitle(L"<title></title>"), L""},
      {"line ends of a page", s57::HtmlToPlainText(L"a<BR>b<p>c</p>d&nbsp;e"), L"a\nbc\nd e"},
      {"a break with attributes and a self-closed one", s57::HtmlToPlainText(L"  a<br class='x'>b<br/>c<br />  "),
       L"a\nb\nc"},
      {"indentation", s57::PlainTextToHtml(L"  x\n\ty"), L"&nbsp;&nbsp;&nbsp;&nbsp;x<br />&nbsp;&nbsp;&nbsp;&nbsp;y"},
      {"blanks and tabs inside a line, CR dropped", s57::PlainTextToHtml(L"a  b\tc\r\n d"),
       L"a  b c<br />&nbsp;&nbsp;d"},
      {"a 60-character word", s57::Abbreviate(word60), word60.substr(0, 40) + L"..."},
      {"a 40-character text", s57::Abbreviate(text40), text40},
      {"cut at the white space after the limit", s57::Abbreviate(text40 + L"hijk more words"), text40 + L"hij..."},
      {"white space on one line, trimmed", s57::Abbreviate(L"\t a\r\nb\tc "), L"a  b c"},
      {"name element", s57::NameElement(L"Lahaina"), L"<QuarvaneName>Lahaina</QuarvaneName>"},
      {"empty name", s57::NameElement(L""), L""},
      {"integer", s57::IntToText(-42), L"-42"},
      {"file URL", s57::FileUrl(L"/tmp/a b/\u00fc#?%'.jpg"), L"file:///tmp/a%20b/%C3%BC%23%3F%25%27.jpg"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.result, row.expected) << row.what << ": " << Show(row.result);

  // A run of digits, points and signs that is not one number as a whole counts as 0, as "1.2.3"
  // and "5-6" do. Letters end a run, so "0x1F" gives 0 and 1. A 1 with 400 zeros is beyond the
  // range of a double and gives 0 too.
  const struct {
    std::wstring text;
    std::vector<double> numbers;
  } numbers[] = {
      {L"5 to 10.5 m", {5, 10.5}},
      {L"0x1F", {0, 1}},
      {L"1.2.3", {0}},
      {L"5-6", {0}},
      {L"-2.5 and 007", {-2.5, 7}},
      {L"depth .5", {0.5}},
      {L"no numbers", {}},
      {L"1" + std::wstring(400, L'0'), {0}},
  };
  // Exact comparison works because 10.5, -2.5 and 0.5 have exact binary forms.
  for (const auto& row : numbers) EXPECT_EQ(s57::NumbersInText(row.text), row.numbers) << Show(row.text);

  // White space around the prefix and the case of letters, accented ones included, do not count.
  // An empty prefix fits even an empty text.
  const struct {
    std::wstring prefix, text;
    bool starts;
  } prefixes[] = {
      {L"", L"anything", true},         {L"", L"", true},           {L" \tlight\r\n", L"LIGHTS", true},
      {L"lights", L"Light", false},     {L"buoy", L"a buoy", false}, {L"\u00c9TAT", L"\u00e9tat", true},
  };
  for (const auto& row : prefixes)
    EXPECT_EQ(s57::StartsWithTrimmed(row.prefix, row.text), row.starts) << Show(row.prefix) << " / " << Show(row.text);
}

TEST(PageText, NameElementsOfAPageAreRemovedFromEveryText)
{
  const std::wstring html = L"<p>" + s57::NameElement(L"Pier") + L" and " + s57::NameElement(L"Pier") + L", " +
                            s57::NameElement(L"Red buoy") + L"<QuarvaneName>open";
  std::vector<std::wstring> texts = {L"Light on " + s57::NameElement(L"Pier") + L" near " +
                                         s57::NameElement(L"Red buoy"),
                                     s57::NameElement(L"Other") + s57::NameElement(L"Pier") + s57::NameElement(L"Pier")};
  // The page supplies the elements to look for, and the texts are changed in place. Tags and name
  // go together while the blanks around them stay, hence the two blanks in "Light on  near ".
  s57::RemoveNameElements(texts, html);
  EXPECT_EQ(texts[0], L"Light on  near ");
  EXPECT_EQ(texts[1], s57::NameElement(L"Other")) << "an element the page does not hold stays";
  std::vector<std::wstring> untouched = {L"a <QuarvaneName>open"};
  s57::RemoveNameElements(untouched, L"<QuarvaneName>open");
  EXPECT_EQ(untouched[0], L"a <QuarvaneName>open") << "an element without its end is none";
}

// Chart text is escaped as it goes into a page; taken back out it is the
// same text, not escaped twice, and a reference is decoded only once.
TEST(PageText, EscapedChartTextComesBackOutOfAPageAsWritten)
{
  for (const std::wstring text : {L"Tom's \"<b>&amp;</b>\" & more", L"TX('V-AIS',2,1,2,'15110',0,0,CHBLK,21)",
                                  L"a < b > c", L"&nbsp;&#39;"}) {
    // Escaping has to come first: the other way round it would also escape the &nbsp; and <br />
    // that PlainTextToHtml writes. The last sample looks like references itself, so decoding twice
    // would turn it into a blank and an apostrophe.
    const std::wstring page = L"<p>" + s57::PlainTextToHtml(EscapeHtml(text)) + L"</p>";
    EXPECT_EQ(s57::HtmlToPlainText(page), text) << Show(page);
  }
  EXPECT_EQ(s57::HtmlToPlainText(L"&#65;&#x42;&#X43;&#0;&#xD800;&bogus;&amp"), L"ABC&#0;&#xD800;&bogus;&amp")
      << "numeric references; malformed ones stay as they are";
}

TEST(PageText, AFileThatCannotBeReadGivesItsMessageAndLeavesNoTrail)
{
  // Emptied first, so that an entry found below can only come from the reads in this test.
  env::ThreadContextTrail().clear();
  const std::filesystem::path missing = std::filesystem::path(testing::TempDir()) / "qv_page_text_missing.txt";
  std::filesystem::remove(missing);
  const std::wstring path = plat::text::FromUtf8(missing.string());
  EXPECT_EQ(s57::ReadTextFile(path), L"Failed to read file " + path);
  EXPECT_TRUE(env::ThreadContextTrail().empty());
  EXPECT_EQ(s57::ReadTextFile(plat::text::FromUtf8(testing::TempDir())), L"Failed to read file " +
                                                                             plat::text::FromUtf8(testing::TempDir()))
      << "a folder";
  EXPECT_TRUE(env::ThreadContextTrail().empty());
}

}  // namespace page_text_test
