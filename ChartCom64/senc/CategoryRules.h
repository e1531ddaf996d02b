// The route check's feature categories: a fixed, ordered table of rules, each
// naming an S-57 object class and conditions on the feature's attributes. A
// feature takes the category of the first rule that matches it, 15 when none
// does. The table is built once for the process and only read afterwards, so
// any thread may match rules without a lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace s57 {

class CFeature;

// What a condition requires of the feature's attribute.
enum AttributeTest : int32_t {
  // Present and, when a value is given, its text differs from the value
  // (exact, case-sensitive, whole text).
  NotEqual = 0,
  // Absent, or present and, when a value is given, its text equals the value.
  EqualOrAbsent = 1,
  // Present and, when a value is given, its first characters (as many as the
  // value has; the whole text when shorter) differ from the value ignoring
  // case.
  NotPrefixNoCase = 2,
};

class CAttributeCondition {
public:
  CAttributeCondition(int32_t attribute, std::optional<std::wstring> value, int32_t test)
      : m_attribute(attribute), m_value(std::move(value)), m_test(test) {}

  // Whether the feature meets the condition. A present attribute with no
  // value given meets every kind; an unknown kind is never met.
  bool IsMetBy(const CFeature& feature) const;

  int32_t Attribute() const { return m_attribute; }
  const std::optional<std::wstring>& Value() const { return m_value; }
  int32_t Test() const { return m_test; }

private:
  int32_t m_attribute;
  std::optional<std::wstring> m_value;
  int32_t m_test;
};

class CCategoryRule {
public:
  // A class only.
  CCategoryRule(int32_t objectClass, int32_t category);
  // A class with one condition.
  CCategoryRule(int32_t objectClass, const CAttributeCondition& condition, int32_t category);
  // A class with two conditions.
  CCategoryRule(int32_t objectClass, const CAttributeCondition& first, const CAttributeCondition& second,
                int32_t category);
  // A class with one condition of kind NotEqual.
  CCategoryRule(int32_t objectClass, int32_t attribute, const std::wstring& value, int32_t category);

  // True when the feature is of the rule's class (0: any class) and meets
  // every condition in order.
  bool Matches(const CFeature& feature) const;

  int32_t ObjectClass() const { return m_objectClass; }
  const std::vector<CAttributeCondition>& Conditions() const { return m_conditions; }
  int32_t Category() const { return m_category; }

private:
  int32_t m_objectClass;
  std::vector<CAttributeCondition> m_conditions;
  int32_t m_category;
};

// The categories of the route-check answer.
enum RouteCheckCategory : int32_t {
  InsideSafetyContour = 0,
  NoData = 1,
  NavigationalHazard = 2,
  TrafficSeparationZone = 3,
  InshoreTrafficZone = 4,
  RestrictedArea = 5,
  CautionArea = 6,
  OffshoreProductionArea = 7,
  AreasToBeAvoided = 8,
  MilitaryPracticeArea = 9,
  SeaPlaneLandingArea = 10,
  SubmarineTransitLane = 11,
  AnchorageArea = 12,
  MarineFarm = 13,
  PSSA = 14,
  // No rule matched.
  NoCategory = 15,
};

// The 45 rules in table order, built on first use (the SDK's load makes
// them) and never changed.
const std::vector<CCategoryRule>& RouteCheckCategoryRules();

// The category of the first rule that matches the feature; NoCategory (15)
// when none does.
int32_t FeatureCategory(const CFeature& feature);

} // namespace s57
