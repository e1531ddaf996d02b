// The depths of depth-bearing features as the portrayal and the route check
// read them: the defaults of obstructions and wrecks without a sounding, the
// hazard class at the limit depth, and which features are clear of a ship
// of the limit depth.
#include "senc/FeatureDepth.h"

#include <s57/model/FeatureGeometry.h>

#include <gtest/gtest.h>

#include "SencIteratorTestSupport.h"

#include <optional>
#include <string>
#include <vector>

namespace feature_depth_test {

// These are S-57 object class and attribute codes. The tables below describe a feature by them,
// Feature turns a row into an object in memory, and the row's expected numbers are then compared
// with what the depth functions make of it, so no cell has to be written or opened.
constexpr uint16_t kObstrn = 86, kWrecks = 159, kUwtroc = 153, kDepare = 42, kDrgare = 46, kLndare = 71;
constexpr uint16_t kCatobs = 42, kCatwrk = 71, kDrval1 = 87, kDrval2 = 88, kExpsou = 93, kValsou = 179,
                   kWatlev = 187;

// The encoded attributes go in when the point is made and the derived ones are appended
// afterwards. An empty derived list is skipped, which leaves the feature without derived
// attributes. Place and feature number are the same for all rows, so class and attributes alone
// make the difference.
vc::CRefPtr<s57::CFeature> Feature(uint16_t objl, const s57::AttributeList& attf,
                                   const s57::AttributePairs& derived = {}) {
  auto f = senc_iterator_test::MakePoint(objl, pvc::CGeoPos(0, 0), 1, attf);
  if (!derived.empty())
    f->AppendAttributes(derived);
  return f;
}

// Attribute values are kept as text, so a depth is handed over as a string such as "12.00" and not
// as a number.
s57::AttributePairs LeastDepth(const wchar_t* metres) { return {{s57::kAttrLeastDepth, metres}}; }

TEST(FeatureDepth, DepthsAndDefaultsOfTheDepthBearingClasses) {
  struct SCase {
    const char* what;
    uint16_t objl;
    s57::AttributeList attf;
    s57::AttributePairs derived;
    std::optional<double> depth;
  };
  // Most of the defaults need a derived least depth, as without it the depth comes out as 0. Over
  // 90 m and 100 m the non-dangerous wreck gets 24 and 34, which is 66 less; over 80 m that would
  // be 14, but 20 is expected, so the result does not sink below 20 there. An unknown depth is
  // still a value, whereas the land area has none at all.
  const std::vector<SCase> cases = {
      {"obstruction with a sounding", kObstrn, {{kValsou, "3.4"}}, {}, 3.4},
      // Without "mndepd" the least underlying depth counts as 0, so the
      // water level's default is never reached: a danger, not -15.
      {"obstruction without VALSOU or mndepd", kObstrn, {{kWatlev, "4"}}, {}, 0.0},
      {"obstruction awash over a known seabed", kObstrn, {{kWatlev, "5"}}, LeastDepth(L"12.00"), 0.0},
      {"foul area over a known seabed", kObstrn, {{kCatobs, "6"}}, LeastDepth(L"12.00"), 0.01},
      {"covering obstruction over a known seabed", kObstrn, {{kWatlev, "4"}}, LeastDepth(L"12.00"), -15.0},
      {"obstruction of unknown water level over a known seabed", kObstrn, {}, LeastDepth(L"12.00"), -15.0},
      {"obstruction of another water level", kObstrn, {{kWatlev, "7"}}, LeastDepth(L"12.00"), s57::kUnknownDepth},
      {"submerged obstruction level with the seabed", kObstrn, {{kWatlev, "3"}, {kExpsou, "1"}}, LeastDepth(L"12.00"),
       12.0},
      {"rock without VALSOU", kUwtroc, {{kWatlev, "3"}}, {}, 0.0},
      {"non-dangerous wreck over 80 m", kWrecks, {{kCatwrk, "1"}}, LeastDepth(L"80.00"), 20.0},
      {"non-dangerous wreck over 100 m", kWrecks, {{kCatwrk, "1"}}, LeastDepth(L"100.00"), 34.0},
      {"non-dangerous wreck over 90 m", kWrecks, {{kCatwrk, "1"}}, LeastDepth(L"90.00"), 24.0},
      {"dangerous wreck", kWrecks, {{kCatwrk, "2"}}, LeastDepth(L"100.00"), -15.0},
      {"wreck of no category awash", kWrecks, {{kWatlev, "5"}}, LeastDepth(L"100.00"), 0.0},
      {"wreck of no category or level", kWrecks, {}, LeastDepth(L"100.00"), -15.0},
      {"wreck with a sounding", kWrecks, {{kCatwrk, "1"}, {kValsou, "7.5"}}, {}, 7.5},
      {"depth area", kDepare, {{kDrval1, "5"}, {kDrval2, "10"}}, {}, 5.0},
      {"depth area without DRVAL1", kDepare, {{kDrval2, "10"}}, {}, -1.0},
      {"dredged area", kDrgare, {{kDrval1, "9.1"}}, {}, 9.1},
      {"land area", kLndare, {}, {}, std::nullopt},
  };
  for (const SCase& c : cases) {
    const auto f = Feature(c.objl, c.attf, c.derived);
    const std::optional<double> depth = s57::ObjectDepth(*f);
    // This has to be a fatal check: below it the expected depth is dereferenced, which needs both
    // optionals to be filled or both to be empty.
    ASSERT_EQ(depth.has_value(), c.depth.has_value()) << c.what;
    if (depth) {
      EXPECT_NEAR(*depth, *c.depth, 1e-9) << c.what;
    }
    // Compares the optionals themselves, so for the land area two empty ones count as equal.
    EXPECT_EQ(s57::FeatureDepth(*f), depth) << c.what;
  }
}

TEST(FeatureDepth, UnderlyingDepthTakesTheSeabedAsTheLeastDepthOnlyForASubmergedFeatureLevelWithIt) {
  // With nothing derived the two members differ in how they say so: the least depth falls back to
  // 0, while the seabed is marked unknown. Code that reads them cannot use one test for both.
  const auto none = Feature(kObstrn, {});
  EXPECT_EQ(s57::UnderlyingDepth(*none).least, 0.0);
  EXPECT_EQ(s57::UnderlyingDepth(*none).seabed, s57::kUnknownDepth);
  const auto level = Feature(kObstrn, {{kWatlev, "3"}, {kExpsou, "3"}}, LeastDepth(L"8.50"));
  EXPECT_EQ(s57::UnderlyingDepth(*level).least, 8.5);
  EXPECT_EQ(s57::UnderlyingDepth(*level).seabed, 8.5);
  // Only EXPSOU changes from the case before, from 3 to 2. The seabed stays at 8.5, but the least
  // depth becomes unknown, and that is what lets the defaults by water level or category apply.
  const auto above = Feature(kObstrn, {{kWatlev, "3"}, {kExpsou, "2"}}, LeastDepth(L"8.50"));
  EXPECT_EQ(s57::UnderlyingDepth(*above).least, s57::kUnknownDepth);
  EXPECT_EQ(s57::UnderlyingDepth(*above).seabed, 8.5);
}

TEST(FeatureDepth, HazardClassAgainstTheLimit) {
  struct SCase {
    const char* what;
    s57::AttributeList attf;
    s57::AttributePairs derived;
    double depth;
    bool shallowWater;
    int32_t hazard;
  };
  // A greatest area depth of 20 m counts as deep water against the limit of 10 m used below. The
  // other attribute stands for shallow water, where the result also depends on the shallowWater
  // argument.
  const s57::AttributePairs deep{{s57::kAttrGreatestAreaDepth, L"20.00"}};
  const s57::AttributePairs shallow{{s57::kAttrLeastDryingFreeDepth, L"5.00"}};
  // Class 4 means no danger. Of the dangers, 0 and 1 are in deep and in shallow water, and a
  // drying feature (WATLEV 1 or 2) is 2 higher: 2 and 3. The two limits differ at equality: a
  // feature depth of 10.0 is not deeper than 10, but an area depth of 10.00 is already deep water.
  const std::vector<SCase> cases = {
      {"deeper than the limit", {}, deep, 10.01, true, 4},
      // The test is strictly greater: at the limit it is a danger.
      {"at the limit in deep water", {}, deep, 10.0, true, 0},
      {"drying, in deep water", {{kWatlev, "2"}}, deep, 10.0, true, 2},
      {"deep water at the limit", {}, {{s57::kAttrGreatestAreaDepth, L"10.00"}}, 3.0, true, 0},
      {"in shallow water, shown", {}, shallow, 3.0, true, 1},
      {"drying, in shallow water", {{kWatlev, "1"}}, shallow, 3.0, true, 3},
      {"in shallow water, not shown", {}, shallow, 3.0, false, 4},
      {"nothing known beneath", {}, {}, 3.0, true, 4},
  };
  for (const SCase& c : cases) {
    const auto f = Feature(kObstrn, c.attf, c.derived);
    EXPECT_EQ(s57::HazardClass(*f, c.depth, 10.0, c.shallowWater), c.hazard) << c.what;
  }
}

// As the route check asks: is a ship needing 10 m clear of the feature?
TEST(FeatureDepth, IsClearAtDepthAsTheRouteCheckCallsIt) {
  struct SCase {
    const char* what;
    uint16_t objl;
    s57::AttributeList attf;
    s57::AttributePairs derived;
    bool depthFeature;
    bool clear;
  };
  // The land area shows why both answers are checked: it is not a depth feature, yet it is clear.
  // A depth area needs DRVAL2 as well: 10 to 20 is clear at 10 m, 10 alone is not.
  const std::vector<SCase> cases = {
      {"depth area from the limit down", kDepare, {{kDrval1, "10"}, {kDrval2, "20"}}, {}, true, true},
      {"depth area without DRVAL1", kDepare, {{kDrval2, "20"}}, {}, true, false},
      {"depth area ending at the limit", kDepare, {{kDrval1, "10"}}, {}, true, false},
      {"shallow depth area", kDepare, {{kDrval1, "5"}, {kDrval2, "10"}}, {}, true, false},
      {"dredged area deep enough", kDrgare, {{kDrval1, "12"}}, {}, true, true},
      {"obstruction deeper than the limit", kObstrn, {{kValsou, "12"}}, {}, true, true},
      {"obstruction in deep water", kObstrn, {{kValsou, "5"}}, {{s57::kAttrGreatestAreaDepth, L"20.00"}}, true,
       false},
      {"obstruction in shallow water", kObstrn, {{kValsou, "5"}}, {{s57::kAttrLeastDryingFreeDepth, L"3.00"}}, true,
       false},
      {"obstruction over nothing known", kObstrn, {{kValsou, "5"}}, {}, true, true},
      {"rock without VALSOU in deep water", kUwtroc, {}, {{s57::kAttrGreatestAreaDepth, L"20.00"}}, true, false},
      {"non-dangerous wreck over 100 m", kWrecks, {{kCatwrk, "1"}}, LeastDepth(L"100.00"), true, true},
      {"land area", kLndare, {}, {}, false, true},
  };
  for (const SCase& c : cases) {
    const auto f = Feature(c.objl, c.attf, c.derived);
    EXPECT_EQ(s57::IsDepthFeature(*f), c.depthFeature) << c.what;
    EXPECT_EQ(s57::IsClearAtDepth(*f, 10.0), c.clear) << c.what;
    // An obstruction, rock or wreck is clear exactly when it is of class 4.
    if (c.objl == kObstrn || c.objl == kUwtroc || c.objl == kWrecks) {
      // Shallow water must be switched on here to agree with the route check. The obstruction of 5
      // m in shallow water would be class 4 with it off, although IsClearAtDepth calls it not
      // clear.
      EXPECT_EQ(c.clear, s57::HazardClass(*f, *s57::ObjectDepth(*f), 10.0, true) == 4) << c.what;
    }
  }
}

} // namespace feature_depth_test
