// The catalogue pages: one attribute or object class as the catalogue the
// SDK carries explains it, for a product (with a banner where the product
// does not allow it), the lists of every attribute and object class of a
// product, and the explanation of an attribute set. Catalogue texts are
// escaped before they stand in a page.
#include "pages/CataloguePages.h"

#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "pages/NodeArgument.h"
#include "pages/PageText.h"

#include <env/ContextScope.h>
#include <qvx/HtmlText.h>
#include <qvx/ItemsFromString.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/catalogue/ProductNames.h>

#include <algorithm>
#include <set>
#include <utility>

namespace s57 {

namespace {

// Turns catalogue entries into HTML pages. The registration function at the end ties each page
// kind to a builder method, which takes its codes from the request, gathers texts through the
// catalogue's static functions and hands the finished body to FramePage. Entry pages share helpers
// for the banner, the opening table, the references and the distinction, and those helpers escape
// the catalogue texts they receive. An entry page links to the list page of its product, and the
// list rows link back to entry pages. The one presentation setting read directly here is the
// metadata switch on the object class page.
constexpr wchar_t kCatalogueSource[] = L"HtmlPresentation.cpp";
constexpr int kAttributePageLine = 1101;
constexpr int kObjectClassPageLine = 1102;
constexpr int kAttributeListLine = 1103;
constexpr int kObjectClassListLine = 1104;
constexpr int kAttributeSetLine = 1105;
// The list loops include this bound, so they try the codes 0 to 65534.
constexpr uint32_t kCatalogueLastCode = 65534;
// Left out of the object class list even when the catalogue knows it and the product allows it.
// ObjectClassPage has no such test, so a direct request for the code still builds a page.
constexpr uint32_t kCatalogueHiddenClass = 45001;
constexpr uint32_t kCatalogueRed = 0x0000FFu;  // COLORREF: red in the low byte

// The red banner over and under the page of an entry the product does not
// allow; empty when it does.
std::wstring ProhibitedBanner(bool allowed, unsigned product)
{
  // Both entry pages add the result at the top and again at the bottom, so an empty string leaves
  // an allowed entry's page unchanged.
  if (allowed) return {};
  return L"<center><font color=" + ColourToHtml(kCatalogueRed) + L"><b>Prohibited for use in " +
         EscapeHtml(ProductShortName(static_cast<uint8_t>(product))) + L"</b></font></center>";
}

// The first table's opening: the product row for products other than ENC,
// then the name and the acronym.
std::wstring EntryTable(unsigned product, const wchar_t* label, const std::wstring& name, const std::wstring& acronym)
{
  // The div and the table are left open on purpose for the caller to close. AttributePage closes
  // both at once, while ObjectClassPage closes only the table and puts a second one into the same
  // div.
  std::wstring text = L"<div class=\"Vertical\"><table>";
  if (product != PD_ENC)
    text += L"<tr><th>Product:</th><td>" + EscapeHtml(ProductLongName(static_cast<uint8_t>(product))) +
            L"</td></tr>";
  // The label goes in as markup without escaping, so it must stay a literal from the code. The
  // name comes from the catalogue and is escaped.
  text += std::wstring(L"<tr><th>") + label + L"</th><td>" + EscapeHtml(name) + L"</td></tr>";
  text += L"<tr><th>Acronym:</th><td>" + EscapeHtml(acronym) + L"</td></tr>";
  return text;
}

// Gives the second text only when the first is empty, and an empty string when both are. The pages
// use it for entries whose definition or remarks stand in the second field.
std::wstring FirstNonEmpty(const std::wstring& a, const std::wstring& b) { return a.empty() ? b : a; }

// The references paragraph: the INT 1 and S-4 references that are given.
std::wstring ReferencesParagraph(const std::wstring& int1, const std::wstring& s4)
{
  // Without this return the bold heading would stand alone over no references.
  if (int1.empty() && s4.empty()) return {};
  std::wstring text = L"<b>References:</b>";
  if (!int1.empty()) text += L"<p class='Indented'><b>INT 1: </b>" + EscapeHtml(int1) + L"</p>";
  if (!s4.empty()) text += L"<p class='Indented'><b>S-4: </b>" + EscapeHtml(s4) + L"</p>";
  return text;
}

// The distinction: a known six-letter acronym becomes the link the caller
// makes, any other item is quoted; under the bold title, nothing when
// empty.
template <class MakeLink>
std::wstring DistinctionParagraph(const std::wstring& distinction, MakeLink makeLink)
{
  std::wstring items;
  for (const std::wstring& item : qvx::SplitString(distinction, L";", 1)) {
    // The length is tested before the catalogue is asked. "DRVAL1" has six characters and is
    // looked up, while an item of seven, such as one that still carries a blank, is quoted as it
    // stands. An empty link means that the lookup failed.
    const std::wstring link = item.size() == 6 ? makeLink(item) : std::wstring();
    // The link is already markup with an escaped label and must not be escaped again. The quoted
    // item is raw catalogue text, so it is escaped here.
    items += link.empty() ? L"\u201C" + EscapeHtml(item) + L"\"&emsp;" : link + L"&emsp;";
  }
  // Every item adds at least its quotes or its link, so nothing is found here only when the split
  // gave no items. The trailing "&emsp;" is an entity and not white space, so the trim leaves it
  // in place.
  const size_t first = items.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return {};
  items = items.substr(first, items.find_last_not_of(L" \t\r\n") - first + 1);
  return BoldText(L"Distinction:") + L"<p class='Indented'>" + items + L"</p>";
}

// The command is the given prefix followed by the product number, so "allattr:" with product 1
// becomes "allattr:1". The caller's text begins with its own blank, because it is joined directly
// to the product name.
std::wstring ListLink(const wchar_t* what, const wchar_t* command, unsigned product)
{
  return L"<p>" +
         ClickEventLink(L"List all " + EscapeHtml(ProductShortName(static_cast<uint8_t>(product))) + what,
                        command + std::to_wstring(product)) +
         L"</p>";
}

// The product's name in a list heading: the short name of the ENC, the
// long name of any other.
std::wstring ListProductName(unsigned product)
{
  const uint8_t code = static_cast<uint8_t>(product);
  return EscapeHtml(product == PD_ENC ? ProductShortName(code) : ProductLongName(code));
}

// The codes by acronym (code units; equal acronyms keep the lower code).
template <class Acronym>
std::vector<std::pair<std::wstring, uint32_t>> ByAcronym(const std::vector<uint32_t>& codes, Acronym acronym)
{
  // The acronym is stored beside its code, so it is fetched once per code and not again in each
  // comparison.
  std::vector<std::pair<std::wstring, uint32_t>> sorted;
  sorted.reserve(codes.size());
  for (const uint32_t code : codes) sorted.emplace_back(acronym(code), code);
  // The sort must be stable. The callers collect codes in ascending order, so among equal acronyms
  // the lowest code stays first and is the one kept below. With codes 5 and 9 both named "ABC",
  // only 5 remains.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // std::unique compares neighbours only, so it has to come after the sort.
  sorted.erase(std::unique(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
               sorted.end());
  return sorted;
}

}  // namespace

std::wstring CatalogueValueTable(const std::vector<CAttribute::CStatic::vd>& values)
{
  if (values.empty()) return {};
  // A column for each text that any value carries.
  bool definition = false, int1 = false, s4 = false;
  // The first pass only decides which columns exist. The header and every row then test the same
  // flags in the same order, which keeps the cells under their headings. If one value of three has
  // a definition, all three rows get that cell and two of them are empty.
  for (const CAttribute::CStatic::vd& value : values) {
    definition |= !value.definition.empty();
    int1 |= !value.int1Reference.empty();
    s4 |= !value.m4Reference.empty();
  }
  std::wstring text = L"<p class='Indented'><table><tr><th>Value</th><th>Meaning</th>";
  if (definition) text += L"<th>Definition</th>";
  if (int1) text += L"<th>Ref. INT1</th>";
  if (s4) text += L"<th>Ref. S-4</th>";
  text += L"</tr>";
  // Escaping comes before the conversion to HTML. In the other order the markup that the
  // conversion makes would be escaped too and would show as text.
  const auto cell = [](const std::wstring& plain) { return L"<td>" + PlainTextToHtml(EscapeHtml(plain)) + L"</td>"; };
  for (const CAttribute::CStatic::vd& value : values) {
    text += L"<tr><td>" + std::to_wstring(value.value) + L"</td><td>" + EscapeHtml(value.meaning) + L"</td>";
    if (definition) text += cell(value.definition);
    if (int1) text += cell(value.int1Reference);
    if (s4) text += cell(value.m4Reference);
    text += L"</tr>";
  }
  return text + L"</table></p>";
}

std::wstring AttributeDistinctionParagraph(const std::wstring& distinction, int product)
{
  return DistinctionParagraph(distinction, [product](const std::wstring& item) {
    const AttributeCode other = CAttribute::FromAcronym(item);
    // Code 0 is the lookup's answer for an unknown acronym. The empty string tells
    // DistinctionParagraph to quote the item.
    if (other == 0) return std::wstring();
    return AttributeLink(EscapeHtml(CAttribute::GetName(other)), static_cast<int>(other), product);
  });
}

std::wstring ObjectClassDistinctionParagraph(const std::wstring& distinction, int product)
{
  return DistinctionParagraph(distinction, [product](const std::wstring& item) {
    const ObjectCode other = CObjectClass::FromAcronym(item);
    if (other == 0) return std::wstring();
    // The reader sees the description of the other class, not the acronym the distinction was
    // written with. It is escaped first because the link takes its label as markup.
    return ObjectClassLink(EscapeHtml(CObjectClass::GetDescription(other)), static_cast<int>(other), product);
  });
}

// Builds the page from top to bottom in reading order. Texts the catalogue does not have fall away
// where the helper returns an empty string, so the method needs few tests of its own.
std::wstring CHtmlPresentation::AttributePage(int attribute, int product)
{
  env::CContextScope scope(L"Building attribute page", L"", kCatalogueSource, kAttributePageLine);
  const AttributeCode code = AttributeCode(static_cast<uint32_t>(attribute));
  const unsigned productCode = static_cast<unsigned>(product);
  const std::wstring banner = ProhibitedBanner(CAttribute::IsInProduct(code, productCode), productCode);
  std::wstring text = banner;
  text += EntryTable(productCode, L"Attribute:", CAttribute::GetName(code), CAttribute::GetAcronym(code));
  // Closes what EntryTable left open, then opens the bordered box. The box is written even for an
  // attribute without listed values, since CatalogueValueTable then adds nothing to it.
  text += L"</table></div><br /><div class=\"Border\">";
  std::vector<CAttribute::CStatic::vd> values;
  CAttribute::GetValues(code, values);
  text += CatalogueValueTable(values);
  text += L"</div>";
  text += IndentedTextBlock(L"Note", CAttribute::GetNote(code));
  text += IndentedTextBlock(L"Definition", FirstNonEmpty(CAttribute::GetDefinition(code),
                                                         CAttribute::GetSecondDefinition(code)));
  text += ReferencesParagraph(CAttribute::GetInt1Reference(code), CAttribute::GetS4Reference(code));
  text += IndentedTextBlock(L"Remarks", FirstNonEmpty(CAttribute::GetRemarks(code), CAttribute::GetSecondRemarks(code)));
  text += AttributeDistinctionParagraph(CAttribute::GetDistinction(code), product);
  text += banner;
  text += ListLink(L" attributes", L"allattr:", productCode);
  return FramePage(text, true);
}

// Follows the order of the attribute page, but has a table of attribute sets in place of the value
// table.
std::wstring CHtmlPresentation::ObjectClassPage(int objectClass, int product)
{
  env::CContextScope scope(L"Building object class page", L"", kCatalogueSource, kObjectClassPageLine);
  const ObjectCode code = ObjectCode(static_cast<uint32_t>(objectClass));
  const unsigned productCode = static_cast<unsigned>(product);
  const std::wstring banner = ProhibitedBanner(IsObjectClassInProduct(code, productCode), productCode);
  std::wstring text = banner;
  text += EntryTable(productCode, L"Object:", CObjectClass::GetDescription(code), CObjectClass::GetAcronym(code));
  // Only the table is closed here. The second table stays inside the div that EntryTable opened,
  // and that div is closed after the last set row.
  text += L"</table><br /><table>";
  // Set C (administration) only while the metadata attributes are shown.
  for (int set = 0; set < (m_showMetaAttributes ? 3 : 2); ++set)
    text += L"<tr><td width='130' valign='top'>" + AttributeSetHeading(set) + L"</td><td>" +
            AttributeSetLinks(code, set, productCode) + L"</td></tr>";
  text += L"</table><br /></div>";
  text += IndentedTextBlock(L"Definition", CObjectClass::GetDefinition(code));
  text += ReferencesParagraph(CObjectClass::GetInt1Reference(code), CObjectClass::GetS4Reference(code));
  text += IndentedTextBlock(L"Remarks", CObjectClass::GetRemarks(code));
  text += ObjectClassDistinctionParagraph(CObjectClass::GetDistinction(code), product);
  text += banner;
  text += ListLink(L" object classes", L"allobjclass:", productCode);
  return FramePage(text, true);
}

std::wstring CHtmlPresentation::AttributeListPage(int product)
{
  env::CContextScope scope(L"Building attribute list page", L"", kCatalogueSource, kAttributeListLine);
  const unsigned productCode = static_cast<unsigned>(product);
  std::vector<uint32_t> codes;
  // There is no list of codes to walk, so each possible code is tested. The ascending order
  // matters, because ByAcronym relies on it when two codes share an acronym.
  for (uint32_t code = 0; code <= kCatalogueLastCode; ++code)
    if (CAttribute::IsKnown(AttributeCode(code)) && CAttribute::IsInProduct(AttributeCode(code), productCode))
      codes.push_back(code);
  std::wstring text = L"<h1>All Attributes for " + ListProductName(productCode) + L"</h1><table>";
  for (const auto& [acronym, code] :
       ByAcronym(codes, [](uint32_t c) { return CAttribute::GetAcronym(AttributeCode(c)); }))
    text += L"<tr><td>" + AttributeLink(EscapeHtml(acronym), static_cast<int>(code), product) + L"</td><td>" +
            EscapeHtml(CAttribute::GetName(AttributeCode(code))) + L"</td></tr>\n";
  text += L"</table>";
  return FramePage(text, true);
}

std::wstring CHtmlPresentation::ObjectClassListPage(int product)
{
  env::CContextScope scope(L"Building object class list page", L"", kCatalogueSource, kObjectClassListLine);
  const unsigned productCode = static_cast<unsigned>(product);
  std::vector<uint32_t> codes;
  // The hidden class is tested first, so it is dropped without asking the catalogue. As in the
  // attribute list, the codes must be collected in ascending order.
  for (uint32_t code = 0; code <= kCatalogueLastCode; ++code)
    if (code != kCatalogueHiddenClass && CObjectClass::IsKnown(ObjectCode(code)) &&
        IsObjectClassInProduct(ObjectCode(code), productCode))
      codes.push_back(code);
  std::wstring text = L"<h1>All Object Classes for " + ListProductName(productCode) + L"</h1><table>";
  for (const auto& [acronym, code] :
       ByAcronym(codes, [](uint32_t c) { return CObjectClass::GetAcronym(ObjectCode(c)); }))
    text += L"<tr><td>" + ObjectClassLink(EscapeHtml(acronym), static_cast<int>(code), product) + L"</td><td>" +
            EscapeHtml(CObjectClass::GetDescription(ObjectCode(code))) + L"</td></tr>\n";
  text += L"</table>";
  return FramePage(text, true);
}

std::wstring CHtmlPresentation::AttributeSetPage(int set)
{
  env::CContextScope scope(L"Building attribute set page", L"", kCatalogueSource, kAttributeSetLine);
  // The index is the set number that ObjectClassPage uses for its rows, 0 for A, 1 for B and 2 for
  // C, so the order of the entries must not change.
  static const struct {
    const wchar_t* title;
    const wchar_t* explanation;
  } sets[] = {
      {L"Characteristics (attribute set A)",
       L"Attributes in this subset define the individual characteristics of an object."},
      {L"Presentation (attribute set B)",
       L"Attributes in this subset provide information relevant to the use of the data, e.g. for presentation or "
       L"for an information system."},
      {L"Administration (attribute set C)",
       L"Attributes in this subset provide administrative information about the object and the data describing it."},
  };
  // This test keeps the index inside the three entries. A request for -1 or 3 gets a page with
  // empty texts instead of reading outside the array.
  const bool known = set >= 0 && set <= 2;
  const std::wstring title = known ? sets[set].title : L"";
  const std::wstring explanation = known ? sets[set].explanation : L"";
  // The empty title stays a bold pair, so the page keeps its shape.
  return FramePage(L"<b>" + title + L"</b><br /><br />" + explanation + L"<br />", true);
}

// Ties five page kinds to their builders. The lambdas capture nothing and work on the presentation
// passed to them at call time, so they hold no reference to the one registered here.
void RegisterCataloguePages(CHtmlPresentation& presentation)
{
  using EPage = CHtmlPresentation::EPage;
  using SPageRequest = CHtmlPresentation::SPageRequest;
  // For the two entry pages, the first number of the request is the code and the second is the
  // product.
  presentation.SetPageBuilder(EPage::Attribute, [](CHtmlPresentation& p, const SPageRequest& request) {
    return p.AttributePage(request.first, request.second);
  });
  presentation.SetPageBuilder(EPage::ObjectClass, [](CHtmlPresentation& p, const SPageRequest& request) {
    return p.ObjectClassPage(request.first, request.second);
  });
  // The list pages have no entry code, so the product moves to the first number. This agrees with
  // the list links, whose command carries the product alone.
  presentation.SetPageBuilder(EPage::AllAttributes, [](CHtmlPresentation& p, const SPageRequest& request) {
    return p.AttributeListPage(request.first);
  });
  presentation.SetPageBuilder(EPage::AllObjectClasses, [](CHtmlPresentation& p, const SPageRequest& request) {
    return p.ObjectClassListPage(request.first);
  });
  // The first number is the set here, and the page does not depend on a product.
  presentation.SetPageBuilder(EPage::AttributeSet, [](CHtmlPresentation& p, const SPageRequest& request) {
    return p.AttributeSetPage(request.first);
  });
}

}  // namespace s57
