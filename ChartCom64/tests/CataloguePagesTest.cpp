// The catalogue pages: attribute and object class pages for a product (the
// banner, the product row, the value table's columns, the distinction
// links, the attribute sets and set C after a front page with metadata
// attributes), the lists of a product checked against GDAL's catalogue
// tables, and the attribute set pages. Pages to look at are written to
// QV_PICTURE_DIR (else the tests' temporary folder) and rendered by
// headless Chromium.
//
// The lists' names are compared with gdal-data's own tables:
//   /usr/share/gdal/s57attributes.csv   ("Code","Attribute","Acronym",...)
//   /usr/share/gdal/s57objectclasses.csv ("Code","ObjectClass","Acronym",...)
#include "pages/CataloguePages.h"
#include "pages/HtmlPresentation.h"
#include "senc/Senc.h"

#include <qvx/HtmlText.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/catalogue/ProductNames.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace catalogue_pages_test {

namespace fs = std::filesystem;
using s57::CHtmlPresentation;
using Value = s57::CAttribute::CStatic::vd;

// Attribute codes and object class codes are separate number ranges: 75 is COLOUR among the
// attributes and LIGHTS among the object classes, so kColour and kLights are equal but not
// interchangeable.
constexpr int kColour = 75, kValnmr = 178, kLights = 75;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

// Counts matches that don't overlap, since the search resumes after the end of the last hit: "aa"
// is found once in "aaa". The piece must not be empty, because the search would then stay at the
// same position and never end.
size_t Count(const std::wstring& text, const std::wstring& piece)
{
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::wstring::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

fs::path PictureFolder()
{
  const char* env = std::getenv("QV_PICTURE_DIR");
  // An empty variable counts as unset; otherwise the pages would land in a folder relative to the
  // working directory. The subfolder is appended in both cases, which keeps the pages apart from
  // other files there.
  const fs::path folder =
      (env != nullptr && *env != 0 ? fs::path(env) : fs::path(testing::TempDir())) / "qv_catalogue_pages";
  fs::create_directories(folder);
  return folder;
}

// Writes the page and checks that it parses with a single body on any machine. The picture is made
// where chromium is on the path, so a missing browser skips the rendering and doesn't fail the
// test.
void WriteAndRender(const std::string& name, const std::wstring& page)
{
  const fs::path file = PictureFolder() / (name + ".html");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the browser opens it. Binary mode keeps the line ends as the page has them.
  std::ofstream(file, std::ios::binary) << Narrow(page);
  const pagestest::SParsedPage parsed = pagestest::ParsePage(page);
  EXPECT_EQ(parsed.Count("body"), 1) << name;
  if (pagestest::ProgramOnPath("chromium")) {
    EXPECT_EQ(pagestest::RenderPageWithBrowser(file, PictureFolder() / (name + ".png"), 1000, 1200), "") << name;
  }
}

// A product that does not allow the attribute; 0 when every one does.
unsigned ProductWithout(int attribute)
{
  // Tries these seven products in this order and returns the first that lacks the attribute. 0
  // therefore speaks for this list alone, and the caller has to rule it out before using the
  // result as a product.
  for (const unsigned product : {10u, 20u, 25u, 51u, 80u, 101u, 200u})
    if (!s57::CAttribute::IsInProduct(s57::AttributeCode(attribute), product)) return product;
  return 0;
}

class CataloguePages : public testing::Test {
protected:
  // Members are constructed in the order of declaration and destroyed in reverse, so home exists
  // before presentation and outlives it. The tests that don't use this fixture declare the two in
  // the same order.
  pagestest::CTestDataHome home;
  CHtmlPresentation presentation{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

TEST_F(CataloguePages, AttributePagesForAProduct)
{
  // Both attributes are allowed in product 1, so their pages must have neither the banner nor the
  // product row that the last part of this test expects for a disallowed one.
  for (const int attribute : {kValnmr, kColour}) {
    const std::wstring page = presentation.AttributePage(attribute, 1);
    EXPECT_EQ(page.find(L"Prohibited"), std::wstring::npos) << attribute;
    EXPECT_EQ(page.find(L"Product:"), std::wstring::npos) << attribute;
    EXPECT_NE(page.find(L"<tr><th>Acronym:</th><td>" + s57::CAttribute::GetAcronym(s57::AttributeCode(attribute)) +
                        L"</td></tr>"),
              std::wstring::npos);
    EXPECT_NE(page.find(L"<p><a href='clickevent:allattr:1'>List all ENC attributes</a></p>"), std::wstring::npos);
  }
  // COLOUR's values carry meanings only: two columns, a row per value.
  const std::wstring colour = presentation.AttributePage(kColour, 1);
  std::vector<Value> values;
  s57::CAttribute::GetValues(s57::AttributeCode(kColour), values);
  // Has to stop the test rather than just report, because values[0] is read next.
  ASSERT_FALSE(values.empty());
  EXPECT_NE(colour.find(L"<tr><th>Value</th><th>Meaning</th></tr><tr><td>1</td><td>" + EscapeHtml(values[0].meaning) +
                        L"</td></tr>"),
            std::wstring::npos)
      << Narrow(colour);
  // The rows that describe the attribute start with a th cell, as does the table's header, so
  // counting rows that start with td counts the values alone.
  EXPECT_EQ(Count(colour, L"<tr><td>"), values.size());
  EXPECT_EQ(presentation.AttributePage(kValnmr, 1).find(L"<th>Value</th>"), std::wstring::npos) << "a number";
  WriteAndRender("colour_attribute", colour);

  // A product without the attribute: the banner above the body and again
  // above the list link, and the product row with the long name.
  const unsigned other = ProductWithout(kColour);
  ASSERT_NE(other, 0u);
  const std::wstring banned = presentation.AttributePage(kColour, static_cast<int>(other));
  // The banner uses the product's short name, while the product row checked below uses the long
  // one. Both are escaped here because the page holds them as HTML.
  const std::wstring banner = L"<center><font color=#ff0000><b>Prohibited for use in " +
                              EscapeHtml(s57::ProductShortName(static_cast<uint8_t>(other))) +
                              L"</b></font></center>";
  EXPECT_EQ(Count(banned, banner), 2u) << Narrow(banned);
  EXPECT_LT(banned.find(banner), banned.find(L"<div class=\"Vertical\">"));
  // rfind gives the start of the last banner, and adding its length gives the position just past
  // it. Equality with the link's position means that nothing, not even white space, stands between
  // them.
  EXPECT_EQ(banned.rfind(banner) + banner.size(), banned.find(L"<p><a href='clickevent:allattr:"));
  EXPECT_NE(banned.find(L"<tr><th>Product:</th><td>" +
                        EscapeHtml(s57::ProductLongName(static_cast<uint8_t>(other))) + L"</td></tr>"),
            std::wstring::npos);
}

// Value and Meaning are present in each case here; the definition and the two reference columns
// appear once at least one value fills them. In the second case value 2 has a definition and value
// 1 has none, so value 1 gets an empty cell to stay aligned with the header.
TEST(CatalogueTexts, ValueTableColumns)
{
  const struct {
    const char* what;
    // The initialisers give the code, the meaning, the definition, the INT1 reference and the S-4
    // reference, in that order.
    std::vector<Value> values;
    std::wstring header;
    std::wstring firstRow;
  } rows[] = {
      {"meanings only", {{1, L"red", L"", L"", L""}}, L"<th>Value</th><th>Meaning</th></tr>",
       L"<tr><td>1</td><td>red</td></tr>"},
      {"one definition: an empty cell for the other value",
       {{1, L"red", L"", L"", L""}, {2, L"green", L"The colour <of> grass", L"", L""}},
       L"<th>Value</th><th>Meaning</th><th>Definition</th></tr>", L"<tr><td>1</td><td>red</td><td></td></tr>"},
      {"every column",
       {{3, L"a & b", L"x", L"IN 1", L"S 4"}},
       L"<th>Value</th><th>Meaning</th><th>Definition</th><th>Ref. INT1</th><th>Ref. S-4</th></tr>",
       L"<tr><td>3</td><td>a &amp; b</td><td>x</td><td>IN 1</td><td>S 4</td></tr>"},
      {"references without a definition",
       {{4, L"m", L"", L"", L"S 4"}},
       L"<th>Value</th><th>Meaning</th><th>Ref. S-4</th></tr>", L"<tr><td>4</td><td>m</td><td>S 4</td></tr>"},
  };
  for (const auto& row : rows) {
    const std::wstring table = s57::CatalogueValueTable(row.values);
    // Header and first row are joined before the search, so they must follow each other directly
    // and an extra column in either makes the match fail.
    EXPECT_NE(table.find(row.header + row.firstRow), std::wstring::npos) << row.what << ": " << Narrow(table);
  }
  EXPECT_NE(s57::CatalogueValueTable(rows[1].values).find(L"The colour &lt;of&gt; grass"), std::wstring::npos);
  // No values give no table at all, not a table with just a header.
  EXPECT_EQ(s57::CatalogueValueTable({}), L"");
}

TEST(CatalogueTexts, DistinctionItems)
{
  // The text is split at semicolons, the pieces are trimmed and empty ones dropped. A piece that
  // is a known acronym becomes a link carrying the product, as " COLOUR" becomes attr:75,1; other
  // pieces are escaped and put in quotes.
  const std::wstring text = s57::AttributeDistinctionParagraph(L" COLOUR; XXXXXX ;;lights <b>on</b>;COLOURS", 1);
  // rfind with position 0 can match at the very start only, so this tests the beginning of the
  // text.
  EXPECT_EQ(text.rfind(L"<b>Distinction:</b><p class='Indented'>", 0), 0u) << Narrow(text);
  EXPECT_NE(text.find(L"<a href='clickevent:attr:75,1'>Colour</a>&emsp;"), std::wstring::npos) << Narrow(text);
  EXPECT_NE(text.find(L"\u201CXXXXXX\"&emsp;"), std::wstring::npos) << "six letters, no acronym";
  EXPECT_NE(text.find(L"\u201Clights &lt;b&gt;on&lt;/b&gt;\"&emsp;"), std::wstring::npos);
  EXPECT_NE(text.find(L"\u201CCOLOURS\""), std::wstring::npos) << "seven letters";
  // The closing quote, the six characters of the space entity and the four of the end tag make 11.
  // The space after the last item therefore stays.
  EXPECT_EQ(text.substr(text.size() - 11), L"\"&emsp;</p>") << "only white space is trimmed";
  EXPECT_NE(s57::ObjectClassDistinctionParagraph(L"LIGHTS;BOYLAT", 10).find(L"clickevent:objclass:17,10"),
            std::wstring::npos);
  // With nothing but blanks and separators even the heading is left out.
  EXPECT_EQ(s57::AttributeDistinctionParagraph(L" ; ;", 1), L"");
}

TEST(CatalogueTexts, AttributeSetPages)
{
  pagestest::CTestDataHome home;
  CHtmlPresentation presentation{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  const struct {
    int set;
    std::wstring body;
  } rows[] = {
      {0, L"<b>Characteristics (attribute set A)</b><br /><br />Attributes in this subset define the individual "
          L"characteristics of an object.<br />"},
      {1, L"<b>Presentation (attribute set B)</b><br /><br />Attributes in this subset provide information relevant "
          L"to the use of the data, e.g. for presentation or for an information system.<br />"},
      {2, L"<b>Administration (attribute set C)</b><br /><br />Attributes in this subset provide administrative "
          L"information about the object and the data describing it.<br />"},
      {3, L"<b></b><br /><br /><br />"},
      {-1, L"<b></b><br /><br /><br />"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(presentation.AttributeSetPage(row.set), presentation.FramePage(row.body, true)) << row.set;
}

// The code, name and acronym of each row of a gdal-data table.
std::map<std::wstring, std::wstring> GdalNames(const char* file)
{
  // Keyed by acronym, with the name as value; a repeated acronym keeps its last name. A file that
  // can't be opened yields an empty map.
  std::map<std::wstring, std::wstring> names;
  std::ifstream in(std::string("/usr/share/gdal/") + file);
  std::string line;
  // Skips the row of column titles.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (const char c : line) {
      // Quotes switch the state and are not copied, so a comma between them belongs to the field:
      // 7,"a, b",ABC gives the fields 7, then a, b, then ABC, stored as ABC with the name "a, b".
      // The state starts anew on each line, so a quoted field can't run over a line end.
      if (c == '"')
        quoted = !quoted;
      else if (c == ',' && !quoted) {
        fields.push_back(field);
        field.clear();
      } else if (c != '\r')
        field += c;
    }
    // The last field has no comma after it and must be added here.
    fields.push_back(field);
    if (fields.size() >= 3) names[plat::text::FromUtf8(fields[2])] = plat::text::FromUtf8(fields[1]);
  }
  return names;
}

TEST_F(CataloguePages, ListsOfAProduct)
{
  const std::wstring attributes = presentation.AttributeListPage(1);
  EXPECT_NE(attributes.find(L"<h1>All Attributes for ENC</h1><table><tr><td>"), std::wstring::npos);
  // Acronym, code and name of every row, in page order.
  const std::wregex row(L"<tr><td><a href='clickevent:attr:(\\d+),1'>([^<]*)</a></td><td>([^<]*)</td></tr>\n");
  std::vector<std::wstring> acronyms;
  const std::map<std::wstring, std::wstring> gdal = GdalNames("s57attributes.csv");
  ASSERT_FALSE(gdal.empty()) << "gdal-data's attribute table";
  size_t compared = 0;
  for (std::wsregex_iterator it(attributes.begin(), attributes.end(), row), end; it != end; ++it) {
    const std::wstring acronym = (*it)[2].str();
    acronyms.push_back(acronym);
    const uint32_t code = static_cast<uint32_t>(std::stoul((*it)[1].str()));
    EXPECT_TRUE(s57::CAttribute::IsInProduct(s57::AttributeCode(code), 1)) << code;
    const auto known = gdal.find(acronym);
    // Acronyms that GDAL doesn't know are passed over here but stay in the list for the order and
    // duplicate checks.
    if (known != gdal.end()) {
      EXPECT_EQ(EscapeHtml(known->second), (*it)[3].str()) << Narrow(acronym);
      ++compared;
    }
  }
  // Without a lower limit the test would pass if the pattern matched no rows, since the loop would
  // then compare nothing.
  EXPECT_GT(compared, 150u);
  EXPECT_TRUE(std::is_sorted(acronyms.begin(), acronyms.end()));
  // Comparing neighbours finds all duplicates only because the list is sorted, which the line
  // above checks.
  EXPECT_EQ(std::adjacent_find(acronyms.begin(), acronyms.end()), acronyms.end()) << "each acronym once";
  WriteAndRender("enc_attribute_list", attributes);

  const std::wstring classes = presentation.ObjectClassListPage(1);
  EXPECT_NE(classes.find(L"<h1>All Object Classes for ENC</h1>"), std::wstring::npos);
  EXPECT_EQ(classes.find(L"clickevent:objclass:45001,"), std::wstring::npos);
  const std::map<std::wstring, std::wstring> gdalClasses = GdalNames("s57objectclasses.csv");
  const std::wregex classRow(L"<tr><td><a href='clickevent:objclass:(\\d+),1'>([^<]*)</a></td><td>([^<]*)</td></tr>");
  compared = 0;
  for (std::wsregex_iterator it(classes.begin(), classes.end(), classRow), end; it != end; ++it) {
    const auto known = gdalClasses.find((*it)[2].str());
    if (known != gdalClasses.end()) {
      EXPECT_EQ(EscapeHtml(known->second), (*it)[3].str()) << Narrow((*it)[2].str());
      ++compared;
    }
  }
  EXPECT_GT(compared, 150u);
  EXPECT_NE(presentation.ObjectClassListPage(1).find(L"clickevent:objclass:75,1'>LIGHTS</a>"), std::wstring::npos);

  // Another product is headed with its long name; a product without
  // attributes has the heading and an empty table.
  EXPECT_NE(presentation.AttributeListPage(10).find(L"<h1>All Attributes for " + EscapeHtml(s57::ProductLongName(10)) +
                                                    L"</h1>"),
            std::wstring::npos);
  EXPECT_NE(presentation.AttributeListPage(199).find(L"<h1>All Attributes for </h1><table></table>"),
            std::wstring::npos);
}

TEST(CatalogueTexts, ObjectClassPageSetsFollowTheFrontPagesSwitch)
{
  // One made-up cell, so that a front page can be built.
  senc_iterator_test::CMadeUpSenc made("qv_catalogue_pages");
  made.AddCell(sencstatetest::CTestSenc::Entry(L"GB5X01SW", 0x0105, 51, 50, 1, 0),
               {{0, [] {
                   return senc_iterator_test::FeatureList{senc_iterator_test::MakePoint(
                       17, pvc::CGeoPos(senc_iterator_test::Deg(50.5), senc_iterator_test::Deg(0.5)), 1)};
                 }}});
  // The directory is written through made.senc before a second CSenc opens the same folder; that
  // one also gets its cell reader before Open.
  made.senc.SaveDirectory();
  auto senc = std::make_shared<s57::CSenc>();
  senc->SetCellReader(made.Reader());
  senc->Open(made.senc.Folder(), false);
  pagestest::CTestDataHome home;
  CHtmlPresentation presentation{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  s57::SFeatureInfo record;
  // Name and number repeat those of the cell added above, so that the record refers to that cell.
  record.identifier = {s57::SCellIdentifier(L"GB5X01SW", 0x0105), s57::SFoid{550, 1, 1}};
  record.drawnPrimitive = 1;
  presentation.SetFeatures({record}, senc, 0, 0xFF000000u, 0, pvc::CDateTime(), pvc::CGeoPoint(), false, false);

  const std::wstring before = presentation.ObjectClassPage(kLights, 1);
  EXPECT_NE(before.find(L"<tr><td width='130' valign='top'><a href='clickevent:attrSet:0'><b>Characteristics</b></a>"
                        L"</td><td>"),
            std::wstring::npos)
      << Narrow(before);
  EXPECT_NE(before.find(L"clickevent:attrSet:1"), std::wstring::npos);
  // Features alone don't bring in set C: this page is asked for before any front page has been
  // built.
  EXPECT_EQ(before.find(L"clickevent:attrSet:2"), std::wstring::npos) << "set C needs the metadata attributes";
  EXPECT_NE(before.find(L"<tr><th>Object:</th><td>Light</td></tr>"), std::wstring::npos);
  EXPECT_NE(before.find(L"clickevent:attr:75,1'>Colour</a>"), std::wstring::npos) << "COLOUR in set A";
  EXPECT_NE(before.find(L"<p><a href='clickevent:allobjclass:1'>List all ENC object classes</a></p>"),
            std::wstring::npos);
  // The returned page is dropped; the call is made for the state it leaves in presentation, which
  // the next object class page reads. The order of the two object class pages around it is the
  // point of the test.
  presentation.FrontPage(false, true, false);
  const std::wstring after = presentation.ObjectClassPage(kLights, 1);
  EXPECT_NE(after.find(L"clickevent:attrSet:2"), std::wstring::npos);
  WriteAndRender("lights_class", after);
  // Takes the features and the senc away from presentation before the senc is closed.
  presentation.SetFeatures({}, nullptr, 0, 0xFF000000u, 0, pvc::CDateTime(), pvc::CGeoPoint(), false, false);
  senc->Close();
}

}  // namespace catalogue_pages_test
