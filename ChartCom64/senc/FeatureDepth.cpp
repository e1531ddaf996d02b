// The depths of depth-bearing features from their own and derived attributes.
#include "senc/FeatureDepth.h"

#include <s57/model/Feature.h>
#include <s57/model/FeatureGeometry.h>

namespace s57 {

namespace {

// The attribute codes below are read through GetAttributeInt and GetAttributeDouble, whose return
// value tells whether the feature has a usable value; the output argument counts only when they
// return true.
constexpr uint16_t kDepthAttrCatobs = 42;
constexpr uint16_t kDepthAttrCatwrk = 71;
constexpr uint16_t kDepthAttrDrval1 = 87;
constexpr uint16_t kDepthAttrDrval2 = 88;
constexpr uint16_t kDepthAttrExpsou = 93;
constexpr uint16_t kDepthAttrValsou = 179;
constexpr uint16_t kDepthAttrWatlev = 187;

// WATLEV, 0 when absent or not a number.
int32_t DepthWaterLevel(const CFeature& feature) {
  int32_t watlev = 0;
  // Because absent gives 0, callers can test for "no water level" as one more value:
  // ObstructionDefaultDepth lists 0 beside 1, 2 and 4.
  return feature.GetAttributeInt(kDepthAttrWatlev, watlev) ? watlev : 0;
}

bool DepthDries(const CFeature& feature) {
  const int32_t watlev = DepthWaterLevel(feature);
  return watlev == 1 || watlev == 2;
}

// ObjectDepth, IsDepthFeature and IsClearAtDepth share this test, so a class added here also needs
// a default in DepthOfDanger.
bool DepthIsDanger(uint32_t objectCode) {
  return objectCode == kClassObstruction || objectCode == kClassUnderwaterRock || objectCode == kClassWreck;
}

// VALSOU, else the class default of an obstruction, rock or wreck.
double DepthOfDanger(const CFeature& feature) {
  double valsou = 0.0;
  // Presence decides, not the value: a charted 0 or a negative sounding is returned as it is and
  // does not fall back to the default.
  if (feature.GetAttributeDouble(kDepthAttrValsou, valsou))
    return valsou;
  return feature.ObjectCode() == kClassWreck ? WreckDefaultDepth(feature) : ObstructionDefaultDepth(feature);
}

} // namespace

SUnderlyingDepth UnderlyingDepth(const CFeature& feature) {
  SUnderlyingDepth depths;
  double least = 0.0;
  if (!feature.GetAttributeDouble(kAttrLeastDepth, least)) {
    // Here 0 is a known depth, not kUnknownDepth, so both default functions return it at once.
    // Their own category and water level rules are reached when the attribute is present but did
    // not become the least depth.
    depths.least = 0.0;
    return depths;
  }
  depths.seabed = least;
  int32_t expsou = 0;
  if (DepthWaterLevel(feature) == 3 && feature.GetAttributeInt(kDepthAttrExpsou, expsou) && (expsou == 1 || expsou == 3))
    depths.least = least;
  return depths;
}

double ObstructionDefaultDepth(const CFeature& feature) {
  const SUnderlyingDepth under = UnderlyingDepth(feature);
  if (under.least != kUnknownDepth)
    return under.least;
  int32_t catobs = 0;
  const int32_t watlev = DepthWaterLevel(feature);
  // Tested before WATLEV 5, so a foul area with that water level gives 0.01 and not 0.
  if ((feature.GetAttributeInt(kDepthAttrCatobs, catobs) && catobs == 6) || watlev == 3)
    return 0.01;
  if (watlev == 5)
    return 0.0;
  if (watlev == 0 || watlev == 1 || watlev == 2 || watlev == 4)
    return -15.0;
  return kUnknownDepth;
}

double WreckDefaultDepth(const CFeature& feature) {
  const SUnderlyingDepth under = UnderlyingDepth(feature);
  if (under.least != kUnknownDepth)
    return under.least;
  int32_t catwrk = 0;
  if (!feature.GetAttributeInt(kDepthAttrCatwrk, catwrk)) {
    const int32_t watlev = DepthWaterLevel(feature);
    return watlev == 3 || watlev == 5 ? 0.0 : -15.0;
  }
  if (catwrk != 1)
    return -15.0;
  // A seabed of 90 gives 24; one of 86 leaves 20, which is below 20.1, so the fixed 20 is
  // returned.
  if (under.seabed != kUnknownDepth && under.seabed - 66.0 >= 20.1)
    return under.seabed - 66.0;
  return 20.0;
}

std::optional<double> ObjectDepth(const CFeature& feature) {
  const uint32_t code = feature.ObjectCode();
  if (code == kClassDepthArea || code == kClassDredgedArea) {
    double drval1 = -1.0;
    return feature.GetAttributeDouble(kDepthAttrDrval1, drval1) ? drval1 : -1.0;
  }
  if (DepthIsDanger(code))
    return DepthOfDanger(feature);
  return std::nullopt;
}

int32_t HazardClass(const CFeature& feature, double depth, double limit, bool shallowWater) {
  // With a limit of 10, a danger at 12 gives 4 at once. One at 5 over areas reaching 15 gives 0,
  // or 2 if it dries. If they reach 8 and the least non-drying depth is 6, the shallow-water test
  // gives 1 or 3.
  if (depth > limit)
    return 4;
  double greatest = 0.0;
  if (feature.GetAttributeDouble(kAttrGreatestAreaDepth, greatest) && greatest >= limit)
    return DepthDries(feature) ? 2 : 0;
  double leastNonDrying = 0.0;
  if (shallowWater && feature.GetAttributeDouble(kAttrLeastDryingFreeDepth, leastNonDrying) && leastNonDrying < limit)
    return DepthDries(feature) ? 3 : 1;
  return 4;
}

bool IsDepthFeature(const CFeature& feature) {
  const uint32_t code = feature.ObjectCode();
  return code == kClassDepthArea || code == kClassDredgedArea || DepthIsDanger(code);
}

bool IsClearAtDepth(const CFeature& feature, double limit) {
  const uint32_t code = feature.ObjectCode();
  if (code == kClassDepthArea || code == kClassDredgedArea) {
    double drval1 = -1.0;
    if (!feature.GetAttributeDouble(kDepthAttrDrval1, drval1))
      drval1 = -1.0;
    double drval2 = drval1;
    if (!feature.GetAttributeDouble(kDepthAttrDrval2, drval2))
      drval2 = drval1;
    // With a limit of 10, an area of 10 to 20 is clear but one of 10 to 10 is not, as the deeper
    // value must exceed the limit.
    return drval1 >= limit && drval2 > limit;
  }
  if (DepthIsDanger(code))
    return HazardClass(feature, DepthOfDanger(feature), limit, true) == 4;
  return true;
}

} // namespace s57
