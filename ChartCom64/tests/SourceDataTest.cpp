// Source data blocks of made-up features (agency keys known and unknown,
// missing attributes, source texts that hold markup) and the source data
// section over hand-made section texts: the main source, lettered sources
// and their marks, empty bodies, blocks across line breaks, letters shared
// by both texts and past "Z".
#include "pages/PageText.h"
#include "pages/SourceData.h"

#include <s57/catalogue/Catalogue.h>
#include <s57/model/Feature.h>
#include <s57/store/CellIdentifier.h>

#include <plat/Locale.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include "SencIteratorTestSupport.h"

#include <string>
#include <vector>

namespace source_data_test {

using senc_iterator_test::Deg;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

std::wstring BlockOf(const s57::AttributeList& attributes, uint16_t productAndUsage = 0x0105)
{
  const auto feature = senc_iterator_test::MakePoint(75, pvc::CGeoPos(Deg(38.9), Deg(-76.4)), 1, attributes);
  return s57::SourceDataBlock(*feature, s57::SCellIdentifier(L"US4MD81M", productAndUsage));
}
std::wstring Line(const wchar_t* label, int code, const std::wstring& value, int product = 1)
{
  return L"<a href='clickevent:attr:" + std::to_wstring(code) + L"," + std::to_wstring(product) + L"'>" + label +
         L"</a>   " + value;
}
// The display text of a SORDAT value.
std::wstring DateText(const wchar_t* stored)
{
  std::wstring text;
  s57::CAttribute::FormatValue(s57::AttributeCode(147), stored, text);
  return text;
}

TEST(SourceDataBlocks, AgencyKeysDatesAndMissingParts)
{
  plat::locale::CScopedLocale english{plat::locale::EnglishUS()};
  const std::wstring date = DateText(L"20241105");
  ASSERT_FALSE(date.empty());
  const std::wstring br = s57::kSourceBlockBreak;
  const struct {
    const char* what;
    s57::AttributeList attributes;
    std::wstring block;
  } rows[] = {
      {"four parts, known agencies; the fifth is not shown",
       {{147, "20241105"}, {148, "US,GB,reprt,5thCGD,LNM 45/24"}},
       L"<QuarvaneSource k=\"" + date + L",US,GB,reprt,5thCGD,LNM 45/24\">" + Line(L"Date", 147, date) + br +
           Line(L"Country", 148, L"USA") + br + Line(L"Authority", 148, L"Hydrographic Office") + br +
           Line(L"Source", 148, L"reprt") + br + Line(L"ID", 148, L"5thCGD") + L"</QuarvaneSource>"},
      {"two parts",
       {{148, "FR,US"}},
       L"<QuarvaneSource k=\",FR,US\">" + Line(L"Country", 148, L"France") + br +
           Line(L"Authority", 148, L"Office of Coast Survey") + L"</QuarvaneSource>"},
      // The table's unknown producer is no answer: the keys as written.
      {"unknown agency keys",
       {{148, "XX,ZZ,reprt,id"}},
       L"<QuarvaneSource k=\",XX,ZZ,reprt,id\">" + Line(L"Country", 148, L"XX") + br + Line(L"Authority", 148, L"ZZ") +
           br + Line(L"Source", 148, L"reprt") + br + Line(L"ID", 148, L"id") + L"</QuarvaneSource>"},
      {"SORDAT alone", {{147, "20241105"}},
       L"<QuarvaneSource k=\"" + date + L",\">" + Line(L"Date", 147, date) + L"</QuarvaneSource>"},
      {"neither", {}, L"<QuarvaneSource k=\",\"></QuarvaneSource>"},
      // Markup in the source text cannot leave the key or the line.
      {"quotes and markup",
       {{148, "a\"><script>x</script>,</QuarvaneSource>"}},
       L"<QuarvaneSource k=\",a&quot;&gt;&lt;script&gt;x&lt;/script&gt;,&lt;/QuarvaneSource&gt;\">" +
           Line(L"Country", 148, L"a&quot;&gt;&lt;script&gt;x&lt;/script&gt;") + br +
           Line(L"Authority", 148, L"&lt;/QuarvaneSource&gt;") + L"</QuarvaneSource>"},
  };
  for (const auto& row : rows) EXPECT_EQ(BlockOf(row.attributes), row.block) << row.what;
  // The links carry the product of the cell.
  EXPECT_NE(BlockOf({{148, "US"}}, 0x3305).find(L"attr:148,51'"), std::wstring::npos);
}

// A hand-made block.
std::wstring B(const std::wstring& key, const std::wstring& body)
{
  return s57::kSourceBlockOpen + key + s57::kSourceBlockKeyEnd + body + s57::kSourceBlockClose;
}
const std::wstring kHide = L"&nbsp;&nbsp;&nbsp;<a href='clickevent:showsourcedata:0'>hide</a>";

TEST(SourceDataSections, MainSourceLettersAndMarks)
{
  const std::wstring x = B(L"X", L"x1<Quarvane_BR/>x2"), y = B(L"Y", L"y1");
  const std::wstring except = L"<b>Source Data</b> (except where marked)" + kHide;
  std::wstring k27;  // a main source twice, 27 others once
  for (int i = 0; i < 27; ++i) k27 += L"f<br />" + B(L"K" + std::to_wstring(100 + i), L"k");
  const struct {
    const char* what;
    std::wstring first, second;
    std::wstring section, firstAfter, secondAfter;
  } rows[] = {
      {"no block", L"a<br />b", L"c",
       L"<b>Source Data unknown</b>&nbsp;&nbsp;&nbsp;<a href='clickevent:showsourcedata:0'>hide</a><br /><br />",
       L"a<br />b", L"c"},
      // Keys differing in case are one source.
      {"one source", L"a" + x + L"<br />b" + B(L"x", L"other"), L"c" + x,
       L"<b>Source Data</b>" + kHide + L"<blockquote>x1<br />x2</blockquote>", L"a<br />b", L"c"},
      {"X three times, Y twice", L"p" + x + L"<br />q" + y + L"<br />r" + x, L"s" + y + L"<br />t" + x,
       except + L"<blockquote>x1<br />x2</blockquote><b>Source Data (A)</b><blockquote>y1</blockquote>",
       L"p<br />q<br />Source Data (A)<br />r", L"s<br />Source Data (A)<br />t"},
      {"equal counts: the smaller upper-cased key", B(L"b", L"bb") + B(L"a", L"aa"), B(L"B", L"bb") + B(L"A", L"aa"),
       except + L"<blockquote>aa</blockquote><b>Source Data (A)</b><blockquote>bb</blockquote>",
       L"<br />Source Data (A)", L"<br />Source Data (A)"},
      {"an empty body is not listed", x + L"<br />a" + B(L"Z", L""), x,
       except + L"<blockquote>x1<br />x2</blockquote>", L"<br />a<br />Source Data unknown", L""},
      {"the main body empty", B(L"E", L"") + B(L"E", L""), B(L"X", L"x"),
       L"<b>Source Data unknown</b> (except where marked)" + kHide +
           L"<blockquote></blockquote><b>Source Data (A)</b><blockquote>x</blockquote>",
       L"", L"<br />Source Data (A)"},
      // The block runs across a line break; the text after it stays.
      {"a block over two items",
       std::wstring(L"a") + s57::kSourceBlockOpen + L"X\">one<br />two</QuarvaneSource>tail<br />b",
       L"", L"<b>Source Data</b>" + kHide + L"<blockquote>one<br />two</blockquote>", L"atail<br />b", L""},
      {"letters shared by both texts", x + x + y + B(L"W", L"w"), y + B(L"V", L"v") + x,
       except + L"<blockquote>x1<br />x2</blockquote><b>Source Data (A)</b><blockquote>y1</blockquote>" +
           L"<b>Source Data (B)</b><blockquote>w</blockquote><b>Source Data (C)</b><blockquote>v</blockquote>",
       L"<br />Source Data (A)<br />Source Data (B)", L"<br />Source Data (A)<br />Source Data (C)"},
      // A block left open at the end is dropped.
      {"an open block at the end", y + L"<br />a" + s57::kSourceBlockOpen + L"X\">b", L"",
       L"<b>Source Data</b>" + kHide + L"<blockquote>y1</blockquote>", L"<br />a", L""},
  };
  for (const auto& row : rows) {
    std::wstring section = L"old", first = row.first, second = row.second;
    s57::SourceDataSection(section, first, second);
    EXPECT_EQ(section, row.section) << row.what;
    EXPECT_EQ(first, row.firstAfter) << row.what;
    EXPECT_EQ(second, row.secondAfter) << row.what;
  }

  // The 27th lettered source gets the character after "Z".
  std::wstring section, first = x + x + k27, second;
  s57::SourceDataSection(section, first, second);
  EXPECT_NE(first.find(L"Source Data (Z)f<br /><br />Source Data ([)"), std::wstring::npos) << Narrow(first);
  EXPECT_NE(section.find(L"<b>Source Data ([)</b><blockquote>k</blockquote>"), std::wstring::npos);
}

TEST(SourceDataSections, EscapedSourcesAndBlocksWithoutKeyEnd)
{
  // Blocks of sources holding markup are found whole; nothing of them is
  // left in the texts, and what the section prints is escaped.
  const std::wstring script = BlockOf({{148, "a\"><script>x</script>,US"}});
  const std::wstring close = BlockOf({{148, "</QuarvaneSource>,US"}});
  std::wstring section, first = L"one" + script + L"<br />two" + script, second = L"three" + close;
  s57::SourceDataSection(section, first, second);
  EXPECT_EQ(first, L"one<br />two");
  EXPECT_EQ(second, L"three<br />Source Data (A)");
  EXPECT_EQ(section.find(L"<script>"), std::wstring::npos);
  EXPECT_EQ(s57::HtmlToPlainText(section),
            L"Source Data (except where marked)   hideCountry   a\"><script>x</script>\nAuthority   Office of Coast "
            L"SurveySource Data (A)Country   </QuarvaneSource>\nAuthority   Office of Coast Survey")
      << Narrow(section);

  // A block without its key end marker has an empty key and the rest of
  // the block as its body.
  s57::SourceDataTable table;
  s57::CollectSourceBlocks(table, L"a<QuarvaneSource k=\"no end</QuarvaneSource>b", s57::kSourceBlockOpen,
                           s57::kSourceBlockKeyEnd, s57::kSourceBlockClose);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table.begin()->first, L"");
  EXPECT_EQ(table.begin()->second.body, L"no end");
  EXPECT_EQ(table.begin()->second.occurrences, 1);
}

}  // namespace source_data_test
