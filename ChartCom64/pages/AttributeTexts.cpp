/*
 * Turns catalogue codes and stored attribute values into the words of the page, and sets the order
 * in which attributes appear. Labels and value texts come back escaped for HTML, whereas an item
 * cut out of a security text comes back raw. The display order is a sort key in which 0 means that
 * the attribute is left out. Two comparisons sort codes by their acronyms rather than by their
 * numbers.
 */
#include "pages/AttributeTexts.h"

#include "pages/FeatureSet.h"
#include "pages/HtmlFragments.h"

#include <qvx/HtmlText.h>
#include <s57/catalogue/AttributeValueList.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/model/Feature.h>

#include <plat/Text.h>

#include <string_view>

namespace s57 {

namespace {

constexpr std::wstring_view kSecurityItemBlanks = L" \t\r\n";

std::wstring_view TrimSecurityToken(std::wstring_view token, std::wstring_view set)
{
  const size_t first = token.find_first_not_of(set);
  if (first == std::wstring_view::npos) return {};
  return token.substr(first, token.find_last_not_of(set) - first + 1);
}

const wchar_t* SecurityKeyName(uint16_t attribute)
{
  switch (attribute) {
  case 20663: return L"ido status";
  case 20664: return L"protective marking";
  case 20665: return L"owner authority";
  case 20666: return L"caveat";
  default: return nullptr;
  }
}

}  // namespace

std::wstring AttributeLabel(uint16_t attribute)
{
  // A missing acronym is the sign of a code the catalogue does not know; the number is then shown
  // so that the attribute can still be told apart.
  if (CAttribute::GetAcronym(AttributeCode(attribute)).empty())
    return L"Unknown attribute " + std::to_wstring(attribute);
  return EscapeHtml(CAttribute::GetName(AttributeCode(attribute)));
}

std::wstring AttributeValueText(uint16_t attribute, const std::wstring& value)
{
  std::wstring text;
  // The notes in double angle brackets are escaped too, or a browser would read them as tags.
  switch (CAttribute::FormatValue(AttributeCode(attribute), value, text)) {
  case FS_UnknownAttribute: return EscapeHtml(L"<<Unknown attribute code>>");
  case FS_BadNumber: return EscapeHtml(L"<<Bad number>>");
  case FS_NotFound: {
    const int32_t type = CAttribute::GetType(AttributeCode(attribute));
    if (type == ATTR_E || type == ATTR_L) {
      // A list may mix known and unknown codes, so for enumerations and lists the meanings are
      // tried again before the whole value is given up as not found.
      text = MeaningsBesideUnknownCodes(AttributeCode(attribute), value);
      if (!text.empty()) return EscapeHtml(text);
    }
    return EscapeHtml(L"<<Not found>>");
  }
  case FS_Empty: return EscapeHtml(L"<<No value>>");
  default: return EscapeHtml(text);
  }
}

std::wstring SecurityItem(const std::wstring& text, uint16_t attribute)
{
  const wchar_t* const key = SecurityKeyName(attribute);
  if (key == nullptr) return {};
  const std::wstring_view all(text);
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find(L';', start);
    if (end == std::wstring_view::npos) end = all.size();
    // Blanks go first because they lie outside the quotes; blanks within the quotes stay.
    const std::wstring_view token =
        TrimSecurityToken(TrimSecurityToken(all.substr(start, end - start), kSecurityItemBlanks), L"\"");
    start = end + 1;
    const size_t equals = token.find(L'=');
    // A token counts only with exactly one equals sign, and the first whose lower-cased key
    // matches wins. In "caveat=a; Owner Authority=b" attribute 20665 gives "b".
    if (equals == std::wstring_view::npos || token.find(L'=', equals + 1) != std::wstring_view::npos) continue;
    if (plat::text::ToLower(token.substr(0, equals)) == key) return std::wstring(token.substr(equals + 1));
  }
  return {};
}

int AttributeDisplayOrder(uint16_t attribute, bool showMetadataAttributes)
{
  // This test comes before the switch, so an administrative attribute goes last or is left out
  // whatever its number.
  if (IsAdministrativeAttribute(attribute)) return showMetadataAttributes ? 3000 : 0;
  switch (attribute) {
  case 2:    // BCNSHP
  case 4:    // BOYSHP
    return 800;
  case 13: return 801;   // CATCAM
  case 75: return 900;   // COLOUR
  case 76: return 901;   // COLPAT
  case 107:  // LITCHR
  case 171:  // TOPSHP
    return 1001;
  case 141: return 1002;  // SIGGRP
  case 142: return 1003;  // SIGPER
  case 92: return 1004;   // EXCLIT
  case 143: return 1100;  // SIGSEQ
  case 136:  // SECTR1
  case 159:  // TS_TSP
    return 1900;
  default: return IsCategoryAttribute(attribute) ? 1000 : 2000;
  }
}

bool NauticalMilesAttribute(const CFeature& feature, uint16_t attribute, double& metres)
{
  double value = 0;
  if (!feature.GetAttributeDouble(attribute, value)) {
    metres = 0;
    return false;
  }
  metres = value * 1852.0;
  return true;
}

bool AttributeAcronymLess(uint16_t a, uint16_t b)
{
  return OrdinalTextLess(CAttribute::GetAcronym(AttributeCode(a)), CAttribute::GetAcronym(AttributeCode(b)));
}

bool ObjectClassAcronymLess(uint32_t a, uint32_t b)
{
  return OrdinalTextLess(CObjectClass::GetAcronym(ObjectCode(a)), CObjectClass::GetAcronym(ObjectCode(b)));
}

}  // namespace s57
