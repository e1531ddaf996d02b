/*
 * Turns a feature into its chart text by object class: a fog signal goes to FogSignalDescription,
 * a light to LightDescription, and any other class ends in an exception. The attributes are read
 * through small helpers that put zero or an empty string in place of a value the feature lacks, so
 * a sparse feature still gets a text.
 */
#include "portrayal/LightHelpers.h"

#include "portrayal/LightDescriptionText.h"

#include <env/Exception.h>
#include <s57/catalogue/AttributeValueList.h>
#include <s57/model/Feature.h>

#include <string>

namespace s57 {

namespace {

constexpr wchar_t kLightHelpersSource[] = L"LightHelpers";
constexpr int kNotALightLine = 64;

constexpr uint32_t kLightsClass = 75;
constexpr uint32_t kFogSignalClass = 58;
constexpr uint16_t kColourAttribute = 75;
constexpr uint16_t kLitchrAttribute = 107;
constexpr uint16_t kDescribedCatfog = 27;
constexpr uint16_t kSiggrpAttribute = 141;
constexpr uint16_t kSigperAttribute = 142;

int32_t IntOrZero(const CFeature& feature, uint16_t code) {
  int32_t value = 0;
  return feature.GetAttributeInt(code, value) ? value : 0;
}

std::wstring TextOrEmpty(const CFeature& feature, uint16_t code) {
  std::wstring value;
  return feature.FindAttribute(code, value) ? value : std::wstring();
}

// SIGPER as a span of days; 0 when absent or not a number.
double PeriodDays(const CFeature& feature) {
  // SIGPER is in seconds and the description functions are handed days: 15 s becomes 15 / 86400,
  // about 0.000174.
  double seconds = 0;
  return feature.GetAttributeDouble(kSigperAttribute, seconds) ? seconds / 86400.0 : 0.0;
}

}  // namespace

std::wstring DescribeLight(const CFeature& feature) {
  const uint32_t objectClass = feature.ObjectCode();
  // Stands in for the category and status lists of a light and for the status list of a fog
  // signal, which this text leaves out.
  const CAttributeValueList none;
  if (objectClass == kFogSignalClass)
    return FogSignalDescription(IntOrZero(feature, kDescribedCatfog), TextOrEmpty(feature, kSiggrpAttribute),
                                PeriodDays(feature), 0, 0, none, kLightTextDefaultUnit, kLightTextDefaultUnit);
  if (objectClass == kLightsClass) {
    CAttributeValueList colours;
    // The same fallback as in LIGHTS06, so the page and the chart describe a light without COLOUR
    // alike.
    if (!feature.GetAttributeList(kColourAttribute, colours)) colours.Parse(L"12");
    return LightDescription(none, IntOrZero(feature, kLitchrAttribute), TextOrEmpty(feature, kSiggrpAttribute), colours,
                            PeriodDays(feature), 0, 0, none, kLightTextDefaultUnit, kLightTextDefaultUnit);
  }
  throw env::CExceptionUser(L"This is not a light or a fog signal",
                            L"feature.ObjectClass().Code() (" + std::to_wstring(objectClass) + L")",
                            kLightHelpersSource, kNotALightLine);
}

}  // namespace s57
