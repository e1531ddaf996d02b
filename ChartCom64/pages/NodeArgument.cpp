/*
 * Turns records, attribute sets and numbers into the short texts that pages and their link
 * commands carry. NodeArgument and ReadNodeArgument are the two ends of one format, so a change to
 * one needs the same change in the other. Nothing here keeps state between calls, so the functions
 * can be called in any order.
 */
#include "pages/NodeArgument.h"

#include "pages/HtmlFragments.h"

#include <qvx/HtmlText.h>
#include <qvx/ProfileString.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/model/Feature.h>

#include <charconv>
#include <cstdlib>
#include <cwchar>
#include <set>

namespace s57 {

namespace {

constexpr uint32_t kListedFogSignal = 58;
constexpr uint32_t kListedLight = 75;

bool IsOverlayClassListed(uint32_t code) { return code == 21384 || code == 21385 || code == 21386; }

}  // namespace

std::wstring NodeArgument(const CHtmlPresentation::SFeatureNode& record, const std::wstring& text)
{
  qvx::CProfileString list;
  // The text goes in before the handle because ReadNodeArgument takes the items back by position.
  list.AppendString(text);
  list.AppendUnsigned64(record.handle);
  list.Flush();
  return list.ReadValue();
}

void ReadNodeArgument(const std::wstring& argument, std::wstring& text, uint64_t& handle)
{
  qvx::CProfileString list(argument);
  text = list.ReadString(L"");
  if (!list.ReadUnsigned(handle)) handle = 0;
}

bool IsListedAttribute(uint32_t objectCode, uint32_t attributeCode)
{
  // Some attributes are hidden for one class only: 75 is left out for object class 75 but listed
  // for class 58, while 141 is left out for both.
  switch (attributeCode) {
  case 27: return objectCode != kListedFogSignal;                               // CATFOG
  case 75: case 107: return objectCode != kListedLight;                         // COLOUR, LITCHR
  case 141: case 142: return objectCode != kListedFogSignal && objectCode != kListedLight;  // SIGGRP, SIGPER
  case 87: case 88: case 102: case 109: case 116: case 120: case 130: case 136: case 137: case 147: case 148:
  case 158: case 159: case 173: case 176: case 185: case 300: case 301: case 304:
  case 20589: case 20663: case 20664: case 20665: case 20666:
  case 45102: case 45103:
    return false;
  case 22284: return !IsOverlayClassListed(objectCode);                         // encaff
  // The excluded block includes both its ends. 45104 lies between it and the cases 45102 and 45103
  // above, so it is listed.
  default: return !(attributeCode >= 45105 && attributeCode <= 45115);
  }
}

bool IsListedAttribute(const CFeature& feature, uint32_t attributeCode)
{
  return IsListedAttribute(feature.ObjectCode(), attributeCode);
}

std::wstring AttributeSetHeading(int set)
{
  static const wchar_t* const kLabels[] = {L"Characteristics", L"Presentation", L"Administration"};
  // The range test comes before the array is indexed, so a set such as 3 or -1 gives an empty
  // label instead of a read outside the array.
  const std::wstring label = set >= 0 && set < 3 ? std::wstring(L"<b>") + kLabels[set] + L"</b>" : std::wstring();
  return ClickEventLink(label, L"attrSet:" + std::to_wstring(set));
}

std::wstring AttributeSetLinks(uint32_t objectCode, int set, unsigned product)
{
  std::set<AttributeCode> codes;
  if (!CObjectClass::GetAttributeSet(static_cast<ObjectCode>(objectCode), set, codes)) return {};
  std::wstring links;
  for (const AttributeCode code : codes) {
    if (!CAttribute::IsInProduct(code, product)) continue;
    // Written only after the product test and once a link exists, so skipped codes leave no stray
    // separator.
    if (!links.empty()) links += L"&emsp;";
    links += AttributeLink(EscapeHtml(CAttribute::GetName(code)), static_cast<int>(code), static_cast<int>(product));
  }
  return links;
}

std::wstring FormatTimeOffset(int steps, int stepMinutes)
{
  const wchar_t sign = steps > 0 ? L'+' : L'-';
  // Widened before the sign changes, since negating the lowest int would overflow.
  const long long n = steps < 0 ? -static_cast<long long>(steps) : steps;
  wchar_t buffer[64];
  if (stepMinutes == 60)
    std::swprintf(buffer, 64, L"%lc%lldh", sign, n);
  else if (stepMinutes == 30)
    std::swprintf(buffer, 64, L"%lc%lld%lsh", sign, n / 2, n % 2 ? L"\u00BD" : L" ");
  else {
    // Five steps of 15 minutes are 75 minutes, written "+1:15". The minutes get no leading zero,
    // so 65 minutes end in "1:5".
    const long long minutes = static_cast<long long>(stepMinutes) * n;
    std::swprintf(buffer, 64, L"%lc%lld:%lld", sign, minutes / 60, minutes % 60);
  }
  return buffer;
}

std::wstring FormatShortNumber(double value)
{
  // "%g" as the C locale writes it, whatever the process's locale: the
  // text also goes into link commands, which are read back with a dot.
  char buffer[64];
  const std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  // std::to_chars writes no terminating zero, so written.ptr marks the end. Six significant digits
  // turn 1234567 into "1.23457e+06".
  return std::wstring(buffer, written.ptr);
}

}  // namespace s57
