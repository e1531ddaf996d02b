/*
 * Builds the ordered rule table and assigns a feature its route-check category from it. BuildRules
 * fills the table once. FeatureCategory then walks it from the front, asking each rule whether the
 * object class fits and whether its conditions hold. Order therefore carries meaning wherever two
 * rules share a class, as the RESARE rules do.
 */
#include "senc/CategoryRules.h"

#include <s57/model/Feature.h>

#include <cwctype>

namespace s57 {

namespace category_rules {

// The attribute codes and object classes the rules name.
constexpr int32_t kCATREA = 56;
constexpr int32_t kRESTRN = 131;
constexpr int32_t kCLSNAM = 191;
constexpr int32_t kRESARE = 112;
constexpr int32_t kNEWOBJ = 163;

// The length test must come first, because the loop indexes b by the length of a. Letters are
// folded one wchar_t at a time by towupper, so the result outside ASCII depends on the C locale.
bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i]))) return false;
  return true;
}

std::vector<CCategoryRule> BuildRules()
{
  std::vector<CCategoryRule> rules;
  rules.reserve(45);
  // Adds one unconditional rule per code, in list order, so a class listed here matches whatever
  // its attributes say.
  const auto classes = [&rules](std::initializer_list<int32_t> codes, int32_t category) {
    for (int32_t code : codes) rules.emplace_back(code, category);
  };
  // Beacons, buoys and overhead structures, then the virtual aids.
  classes({5, 6, 7, 8, 9, 14, 15, 16, 17, 18, 19, 11, 21, 39, 93, 34, 84}, NavigationalHazard);
  rules.emplace_back(kNEWOBJ, CAttributeCondition(kCLSNAM, L"Virtual AtoN", NotPrefixNoCase), NavigationalHazard);
  classes({55, 66, 76, 77, 80, 87, 89, 90, 98}, NavigationalHazard);
  // FLODOC, HULKES, LNDARE, PONTON, UNSARE, SLCONS.
  classes({57, 65, 71, 95, 154, 122}, InsideSafetyContour);
  classes({150}, TrafficSeparationZone);
  classes({68}, InshoreTrafficZone);
  rules.emplace_back(kRESARE, CAttributeCondition(kRESTRN, L"14", EqualOrAbsent),
                     CAttributeCondition(kCATREA, L"28", EqualOrAbsent), AreasToBeAvoided);
  classes({27}, CautionArea);
  classes({88}, OffshoreProductionArea);
  // Must stay ahead of the last RESARE rule: with RESTRN "7" and CATREA "27" a feature meets both,
  // and the earlier one decides. The comparison takes the whole text, so a list such as "7,14"
  // also differs from "14".
  rules.emplace_back(kRESARE, kRESTRN, L"14", RestrictedArea);
  classes({83}, MilitaryPracticeArea);
  classes({120}, SeaPlaneLandingArea);
  classes({133}, SubmarineTransitLane);
  classes({4}, AnchorageArea);
  classes({82}, MarineFarm);
  rules.emplace_back(kRESARE, CAttributeCondition(kCATREA, L"28", NotEqual), PSSA);
  return rules;
}

} // namespace category_rules

bool CAttributeCondition::IsMetBy(const CFeature& feature) const
{
  std::wstring text;
  // FindAttribute takes 16 bits, so the range is checked before the cast; otherwise 65592 would
  // wrap to 56 and read another attribute. A number out of range counts as absent, which meets
  // EqualOrAbsent and fails the other two tests.
  const bool present = m_attribute >= 0 && m_attribute <= 0xFFFF &&
                       feature.FindAttribute(static_cast<uint16_t>(m_attribute), text);
  switch (m_test) {
  case NotEqual:
    return present && (!m_value || text != *m_value);
  case EqualOrAbsent:
    return !present || !m_value || text == *m_value;
  case NotPrefixNoCase:
    if (!present) return false;
    if (!m_value) return true;
    // substr stops at the end of a short text. Against the 12 characters of "Virtual AtoN", the
    // text "Virtual" yields 7, the lengths differ and the condition is met, while "VIRTUAL ATON 5"
    // is cut to 12, compares equal and fails it.
    return !category_rules::EqualNoCase(std::wstring_view(text).substr(0, m_value->size()), *m_value);
  default:
    return false;
  }
}

CCategoryRule::CCategoryRule(int32_t objectClass, int32_t category)
    : m_objectClass(objectClass), m_category(category)
{
}

CCategoryRule::CCategoryRule(int32_t objectClass, const CAttributeCondition& condition, int32_t category)
    : m_objectClass(objectClass), m_conditions{condition}, m_category(category)
{
}

CCategoryRule::CCategoryRule(int32_t objectClass, const CAttributeCondition& first,
                             const CAttributeCondition& second, int32_t category)
    : m_objectClass(objectClass), m_conditions{first, second}, m_category(category)
{
}

CCategoryRule::CCategoryRule(int32_t objectClass, int32_t attribute, const std::wstring& value, int32_t category)
    : m_objectClass(objectClass), m_conditions{CAttributeCondition(attribute, value, NotEqual)},
      m_category(category)
{
}

bool CCategoryRule::Matches(const CFeature& feature) const
{
  if (m_objectClass != 0 && static_cast<uint32_t>(m_objectClass) != feature.ObjectCode()) return false;
  // A rule without conditions falls straight through, so its class alone decides.
  for (const CAttributeCondition& condition : m_conditions)
    if (!condition.IsMetBy(feature)) return false;
  return true;
}

const std::vector<CCategoryRule>& RouteCheckCategoryRules()
{
  static const std::vector<CCategoryRule> rules = category_rules::BuildRules();
  return rules;
}

int32_t FeatureCategory(const CFeature& feature)
{
  for (const CCategoryRule& rule : RouteCheckCategoryRules())
    if (rule.Matches(feature)) return rule.Category();
  return NoCategory;
}

} // namespace s57
