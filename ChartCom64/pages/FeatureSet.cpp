/*
 * Ranks and orders picked records and tests what kind of feature, attribute or light they stand
 * for, so that grouping and page text apply the same rules. Records carry only an identifier; the
 * light sort and the navigational aid test look the feature up in the cell state, and a null state
 * or failed lookup simply makes the test false. Nothing is cached between calls, so the functions
 * can be called in any order.
 */
#include "pages/FeatureSet.h"

#include "pages/HtmlFragments.h"
#include "pages/NodeArgument.h"
#include "senc/SencIteratorLookup.h"

#include <s57/catalogue/Catalogue.h>
#include <s57/model/Feature.h>
#include <s57/model/FeatureGeometry.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwctype>

namespace s57 {

namespace {

constexpr uint32_t kClassLights = 75;
constexpr uint32_t kClassInternalWaters = 20533;
constexpr uint16_t kAttrLitchr = 107;

std::wstring FeatureSetUpper(std::wstring text)
{
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return text;
}

const CFeature* FeatureSetLookUp(const CHtmlPresentation::SFeatureNode& record, const CSencState* state,
                                 uint8_t cellVersion)
{
  if (state == nullptr) return nullptr;
  return FindFeature(*state, record.identifier, cellVersion);
}

bool IsPointLight(const CFeature* feature)
{
  return feature != nullptr && feature->ObjectCode() == kClassLights && feature->Geometry() == FG_Point;
}

// Whether the second record's light goes before the first's.
bool LightGoesBefore(const CHtmlPresentation::SFeatureNode& first, const CHtmlPresentation::SFeatureNode& second,
                     const CSencState* state, uint8_t cellVersion)
{
  // Each early return false means "leave this pair alone", so a record with no feature, another
  // position or no rank is never moved by this test.
  if (first.pointPriority != second.pointPriority) return false;
  const CFeature* a = FeatureSetLookUp(first, state, cellVersion);
  const CFeature* b = FeatureSetLookUp(second, state, cellVersion);
  if (!IsPointLight(a) || !IsPointLight(b)) return false;
  // The casts are valid only because IsPointLight has already confirmed point geometry for both
  // features.
  const pvc::CGeoPos pa = static_cast<const CFeature_Point*>(a)->Position();
  const pvc::CGeoPos pb = static_cast<const CFeature_Point*>(b)->Position();
  if (!(pa == pb)) return false;
  int32_t ra = 0;
  int32_t rb = 0;
  if (!a->GetAttributeInt(kAttrUnsectoredRank, ra) || !b->GetAttributeInt(kAttrUnsectoredRank, rb)) return false;
  // Strictly less: ranks 2 and 2 do not swap. With "<=" two equal neighbours would swap for ever
  // and the sort would never end.
  return rb < ra;
}

bool IsNavigationalAidClass(uint32_t code)
{
  return (code >= 5 && code <= 9) || (code >= 14 && code <= 19) || code == 58 || code == kClassLights;
}

}  // namespace

std::wstring FeatureMoreLink(const CHtmlPresentation::SFeatureNode& record)
{
  return L"&nbsp;&nbsp;&nbsp;" + ClickEventLink(L"...", L"feature:" + NodeArgument(record, L""));
}

bool ParseAttributeLink(const std::wstring& html, int& code)
{
  // Cleared first, so the caller reads 0 both when no link is found and when its code is not a
  // number; only the return value tells the two apart.
  code = 0;
  static const std::wstring prefix = L"<a href='clickevent:attr:";
  const size_t at = html.find(prefix);
  if (at == std::wstring::npos) return false;
  const size_t start = at + prefix.size();
  const size_t comma = html.find(L',', start);
  if (comma == std::wstring::npos) return false;
  if (html.find(L"'>", comma + 1) == std::wstring::npos) return false;
  std::wstring digits = html.substr(start, comma - start);
  // Leading zeros go, so that "0012" is twelve and not octal; a 0x prefix
  // stays.
  const bool hex = digits.size() > 1 && digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X');
  if (!hex) {
    const size_t first = digits.find_first_not_of(L'0');
    // "0012" becomes "12", "000" keeps one zero and an empty text stays empty.
    digits = first == std::wstring::npos ? std::wstring(digits.empty() ? L"" : L"0") : digits.substr(first);
  }
  if (digits.empty()) return true;
  // wcstol never resets errno, so an old ERANGE would make a good number look out of range.
  errno = 0;
  wchar_t* end = nullptr;
  // Base 0 lets the prefix choose the base: "0x1F" gives 31 and "12" gives 12. The explicit 32-bit
  // limits below are needed where long is 64 bits wide.
  const long value = std::wcstol(digits.c_str(), &end, 0);
  if (end == digits.c_str() || *end != L'\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
    return true;
  code = static_cast<int>(value);
  return true;
}

int FeatureClassPriority(const CHtmlPresentation::SFeatureNode& record, const CFeature* feature)
{
  // The bonuses are 100 apart, so the class decides between two listed classes while their display
  // priorities differ by less than 100. A record with priorities 2, 5 and 3 has base 5: as class
  // 42 it ranks 1205, as class 129 it ranks 805, and without a feature it stays at 5.
  const int base = std::max({record.pointPriority, record.linePriority, record.areaPriority});
  if (feature == nullptr) return base;
  switch (feature->ObjectCode()) {
  case 30: return base + 600;   // COALNE
  case 42: return base + 1200;  // DEPARE
  case 43: return base + 500;   // DEPCNT
  case 46: return base + 1000;  // DRGARE
  case 57: return base + 100;   // FLODOC
  case 65: return base + 200;   // HULKES
  case 71: return base + 900;   // LNDARE
  case 72: return base + 700;   // LNDELV
  case 95: return base + 300;   // PONTON
  case 122: return base + 400;  // SLCONS
  case 129: return base + 800;  // SOUNDG
  case 154: return base + 1100; // UNSARE
  default: return base;
  }
}

namespace {

// The two overloads let one sort template serve vectors of records and vectors of pointers; the
// pointers must not be null.
const CHtmlPresentation::SFeatureNode& FeatureSetNode(const CHtmlPresentation::SFeatureNode& record) { return record; }
const CHtmlPresentation::SFeatureNode& FeatureSetNode(const CHtmlPresentation::SFeatureNode* record) { return *record; }

// A bubble sort, so that lights only ever pass their neighbours.
template <class Record>
void SortLightRecords(std::vector<Record>& records, const CSencState* state, uint8_t cellVersion)
{
  if (records.size() < 2) return;
  // Passes repeat until one makes no swap. Ranks 3, 1, 2 at one position become 1, 2, 3, but a
  // record that is not comparable stops lights from passing it: 3, other, 1 stays as it is.
  // std::sort would not do, because "not comparable" is not transitive here and it needs a strict
  // weak ordering.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t i = 0; i + 1 < records.size(); ++i)
      if (LightGoesBefore(FeatureSetNode(records[i]), FeatureSetNode(records[i + 1]), state, cellVersion)) {
        std::swap(records[i], records[i + 1]);
        swapped = true;
      }
  }
}

}  // namespace

void SortLightsBySequence(std::vector<CHtmlPresentation::SFeatureNode>& records, const CSencState* state,
                          uint8_t cellVersion)
{
  SortLightRecords(records, state, cellVersion);
}

void SortLightsBySequence(std::vector<const CHtmlPresentation::SFeatureNode*>& records, const CSencState* state,
                          uint8_t cellVersion)
{
  SortLightRecords(records, state, cellVersion);
}

bool ContainsNavigationalAid(const CHtmlPresentation::SFeatureNode& record, bool showInvisible,
                             const CSencState* state, uint8_t cellVersion)
{
  const CFeature* feature = FeatureSetLookUp(record, state, cellVersion);
  if (feature != nullptr && IsNavigationalAidClass(feature->ObjectCode()) &&
      (record.invisibilityReason == 0 || showInvisible))
    return true;
  // The slaves are searched even when the record itself is hidden or not found, so a visible light
  // under an invisible buoy still counts. The search stops at the first hit, and a record without
  // slaves gives false.
  return std::any_of(record.slaves.begin(), record.slaves.end(),
                     [&](const CHtmlPresentation::SFeatureNode& slave) {
                       return ContainsNavigationalAid(slave, showInvisible, state, cellVersion);
                     });
}

bool IsMetaOrInternalWatersClass(uint32_t objectClass)
{
  if (objectClass == kClassInternalWaters) return true;
  // rfind from position 0 can match only at the start, so it is a prefix test that does not scan
  // the whole acronym.
  return FeatureSetUpper(CObjectClass::GetAcronym(ObjectCode(objectClass))).rfind(L"M_", 0) == 0;
}

bool IsCategoryAttribute(uint16_t attribute)
{
  return FeatureSetUpper(CAttribute::GetAcronym(AttributeCode(attribute))).rfind(L"CAT", 0) == 0;
}

bool IsAdministrativeAttribute(uint16_t attribute)
{
  static const uint16_t administrative[] = {1,     80,    89,    96,    97,    103,   109,   111,   122,   124,
                                            128,   132,   133,   144,   151,   152,   156,   180,   189,   401,
                                            402,   20516, 20530, 20540, 20574, 20663, 20664, 20665, 20666, 20677,
                                            22485, 22489};
  if (std::find(std::begin(administrative), std::end(administrative), attribute) != std::end(administrative))
    return true;
  return FeatureSetUpper(CAttribute::GetAcronym(AttributeCode(attribute))).rfind(L"M_", 0) == 0;
}

bool HasHeightValue(const CFeature& feature)
{
  for (const uint16_t code : {90, 95, 182, 181, 183, 184}) {
    std::wstring value;
    // An attribute that is present but empty does not count, and the search goes on to the next
    // code.
    if (feature.FindAttribute(code, value) && !value.empty()) return true;
  }
  return false;
}

std::pair<std::wstring, std::wstring> LightPhaseCodes(const CFeature& feature)
{
  int32_t character = 0;
  if (!feature.GetAttributeInt(kAttrLitchr, character)) return {};
  // Character 2 gives "fl" and "oc", 8 gives the same words in reverse, and 26 gives "fl" and
  // "ec". A missing attribute ends like an unlisted character such as 1, with two empty words.
  if ((character >= 2 && character <= 7) || (character >= 9 && character <= 14) || character == 29)
    return {L"fl", L"oc"};
  if (character == 8) return {L"oc", L"fl"};
  if (character >= 25 && character <= 27) return {L"fl", L"ec"};
  return {};
}

}  // namespace s57
