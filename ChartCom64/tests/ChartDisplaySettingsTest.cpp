// The display settings record: its defaults, the group ranges and their
// clamps, SCAMIN overrides, usages and filters, and equality as the COM
// layer's exact-copy check needs it.
#include "portrayal/ChartDisplaySettings.h"

#include <s57/catalogue/ProductAndUsage.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace chart_display_settings_test {

using s57::CChartDisplaySettings;

// The loop counts upward, so the list comes out ascending: callers may take front() as the lowest
// group that is on and back() as the highest.
std::vector<int32_t> GroupsOn(const CChartDisplaySettings& s, bool text) {
  std::vector<int32_t> on;
  const int32_t count = text ? CChartDisplaySettings::kTextGroupCount : CChartDisplaySettings::kViewingGroupCount;
  for (int32_t g = 0; g < count; ++g)
    if (text ? s.TextGroups.test(size_t(g)) : s.ViewingGroups.test(size_t(g))) on.push_back(g);
  return on;
}

TEST(ChartDisplaySettings, Defaults) {
  // A new record dates itself with the current time, so no fixed value can be expected. Reading
  // the clock on both sides of the construction gives the bounds for the Date checks below.
  const pvc::CDateTime before = pvc::CDateTime::Now();
  const CChartDisplaySettings s;
  const pvc::CDateTime after = pvc::CDateTime::Now();

  // One double column serves flags, small integers, floats and metres alike. Nothing is lost by
  // it: even 4294967295, the largest uint32_t, is exact in a double.
  struct Row {
    const char* field;
    double value;
    double expected;
  };
  const Row rows[] = {
      {"NumDepthZones (two zones)", double(s.NumDepthZones), 1},
      {"MoreDetailedDataAvailable", double(s.MoreDetailedDataAvailable), 0},
      {"SymbolisedAreaBoundaries", double(s.SymbolisedAreaBoundaries), 1},
      {"SimplifiedSymbols", double(s.SimplifiedSymbols), 1},
      {"FullLengthLightSectorLines", double(s.FullLengthLightSectorLines), 0},
      {"ShowScaleText", double(s.ShowScaleText), 1},
      {"OverscaleIndicator", double(s.OverscaleIndicator), 1},
      {"IgnoreScamin", double(s.IgnoreScamin), 0},
      {"DeclutterOverlappingCells", double(s.DeclutterOverlappingCells), 0},
      {"ShowOverlappingCellAreas", double(s.ShowOverlappingCellAreas), 1},
      {"HighlightDateDependent", double(s.HighlightDateDependent), 0},
      {"DateMode", double(s.DateMode), 0},
      {"ShowIsolatedDangersInShallowWater", double(s.ShowIsolatedDangersInShallowWater), 1},
      {"DepthDisplayUnits", double(s.DepthDisplayUnits), 12},
      {"DistanceDisplayUnits", double(s.DistanceDisplayUnits), 12},
      {"SafetyDepthMetres", s.SafetyDepthMetres.GetMetres(), 30},
      {"SafetyContourMetres", s.SafetyContourMetres.GetMetres(), 30},
      {"ShallowContourMetres", s.ShallowContourMetres.GetMetres(), 2},
      {"DeepContourMetres", s.DeepContourMetres.GetMetres(), 30},
      {"VeryShallowContourMetres", s.VeryShallowContourMetres.GetMetres(), 2},
      {"SlightlyShallowContourMetres", s.SlightlyShallowContourMetres.GetMetres(), 2},
      {"SlightlyDeepContourMetres", s.SlightlyDeepContourMetres.GetMetres(), 30},
      {"VeryDeepContourMetres", s.VeryDeepContourMetres.GetMetres(), 30},
      {"CompilationScaleZoomFactor", double(s.GetCompilationScaleZoomFactor()), 5},
      {"FontScaleFactor", double(s.FontScaleFactor), 1.0},
      {"ImprovementsLevel", double(s.ImprovementsLevel), 0},
      {"ShowHighPrecisionBearings", double(s.ShowHighPrecisionBearings), 0},
      {"CellFilter size", double(s.CellFilter.size()), 0},
      {"CellFilterInclusive", double(s.CellFilterInclusive), 0},
      {"FeatureFilter size", double(s.FeatureFilter.size()), 0},
      {"FeatureFilterInclusive", double(s.FeatureFilterInclusive), 0},
      {"SCAMIN overrides", double(s.Scamin.size()), 0},
      {"SymbolSizeFactor", double(s.SymbolSizeFactor), 1.0},
      {"LargestScaleToDraw", double(s.LargestScaleToDraw), 4294967295.0},
      {"Opacity", double(s.Opacity), 255},
      {"Text length", double(s.Text.size()), 0},
  };
  // The comparison is exact, without tolerance; the field name goes into the message because all
  // rows fail on this same line.
  for (const Row& row : rows) EXPECT_EQ(row.value, row.expected) << row.field;
  // Both bounds are inclusive, since the clock may not advance between the neighbouring calls.
  EXPECT_GE(s.Date, before);
  EXPECT_LE(s.Date, after);

  // Viewing groups: 1 and 10,000 to 29,999 but three.
  const std::vector<int32_t> viewing = GroupsOn(s, false);
  // Group 1, plus the 20,000 numbers from 10,000 to 29,999, less the three holes: 19,998 groups.
  EXPECT_EQ(viewing.size(), 1u + 20000u - 3u);
  EXPECT_EQ(viewing.front(), 1);
  EXPECT_EQ(viewing[1], 10000);
  EXPECT_EQ(viewing.back(), 29999);
  // These numbers sit just outside each edge: 0 and 2 around group 1, 9999 and 30000 around the
  // block, the three holes, and 99999 as the table's last group.
  for (int32_t off : {0, 2, 9999, 23010, 24020, 24050, 30000, 99999}) EXPECT_FALSE(s.ViewingGroups.test(size_t(off))) << off;
  // Both neighbours of each hole stay on, so a hole is exactly one group wide.
  for (int32_t on : {23009, 23011, 24019, 24021, 24049, 24051}) EXPECT_TRUE(s.ViewingGroups.test(size_t(on))) << on;
  EXPECT_EQ(GroupsOn(s, true), (std::vector<int32_t>{1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));

  // One usage entry per known value in the band table's order; the chart
  // products (ENC, Inland, Port and Bathymetric ENC, world map) enabled.
  const std::vector<s57::SProductAndUsage>& known = s57::GetProductUsageTable().AllBands();
  // An assertion and not an expectation, because the loop below indexes Usages by the length of
  // the known list.
  ASSERT_EQ(s.Usages.size(), known.size());
  for (size_t i = 0; i < known.size(); ++i) {
    EXPECT_EQ(s.Usages[i].value, known[i]) << i;
    const uint8_t p = known[i].product;
    EXPECT_EQ(s.Usages[i].enabled, p == 1 || p == 10 || p == 20 || p == 25 || p == 200) << known[i].Value();
  }
  // ChartBands() is a separate list from AllBands(), so this ties the enabled flags to it. Vectors
  // compare in order, so the enabled usages must also come out in the sequence of ChartBands().
  std::vector<uint16_t> chartBands;
  for (s57::SProductAndUsage v : s57::GetProductUsageTable().ChartBands()) chartBands.push_back(v.Value());
  EXPECT_EQ(s.GetEnabledUsages(), chartBands);
}

TEST(ChartDisplaySettings, GroupRangesKeepWithinTheirTables) {
  CChartDisplaySettings s;
  // Plain auto makes copies, so the calls that follow cannot alter what they are compared with.
  // Whole sets are compared, which shows a stray bit anywhere.
  const auto viewing = s.ViewingGroups;
  const auto text = s.TextGroups;
  // Groups 0 and 1, and groups beyond the tables, are never touched.
  s.SetViewingGroup(0, true);
  // Each refused call asks for the opposite of the present state: group 1 is on and is asked off,
  // group 0 is off and is asked on. A call that got through would therefore show.
  s.SetViewingGroup(1, false);
  s.SetViewingGroup(100000, true);
  s.SetViewingGroup(-5, true);
  // This is the largest int32_t, where forming an exclusive end as number + 1 would overflow.
  s.SetViewingGroup(2147483647, true);
  // Ranges exclude their end, so 10000 to 10000 is empty. Group 10000 is on by default, so an
  // inclusive end would switch it off and be noticed.
  s.SetViewingGroupRange(10000, 10000, false);
  // A range whose end lies below its start is empty too; the ends are not swapped.
  s.SetViewingGroupRange(20000, 10000, false);
  s.SetTextGroup(100, true);
  s.SetTextGroup(1, false);
  s.SetTextGroup(0, true);
  s.SetTextGroupRange(50, 40, true);
  EXPECT_EQ(s.ViewingGroups, viewing);
  EXPECT_EQ(s.TextGroups, text);

  // Clamped at the low end, this switches on 2, 3 and 4: group 0 stays off, 1 was on already, and
  // 5 is the excluded end.
  s.SetViewingGroupRange(-10, 5, true);
  EXPECT_EQ(GroupsOn(s, false).front(), 1);
  EXPECT_TRUE(s.ViewingGroups.test(2) && s.ViewingGroups.test(4) && !s.ViewingGroups.test(5));
  EXPECT_FALSE(s.ViewingGroups.test(0));
  // Clamped at the high end, the range stops with group 99999, the last in the table.
  s.SetViewingGroupRange(99990, 200000, true);
  EXPECT_TRUE(s.ViewingGroups.test(99999));
  s.SetTextGroupRange(95, 1000, true);
  EXPECT_TRUE(s.TextGroups.test(99));
  // The bitset has 128 bits but the range setter stops after group 99, so the spare bits 100 to
  // 127 must remain clear.
  for (size_t bit = 100; bit < 128; ++bit) EXPECT_FALSE(s.TextGroups.test(bit)) << bit;
  // The holes are only defaults: a group that starts off can be switched on like its neighbours.
  s.SetViewingGroup(23010, true);
  EXPECT_TRUE(s.ViewingGroups.test(23010));
  s.SetTextGroup(15, false);
  EXPECT_FALSE(s.TextGroups.test(15));

  // The extra groups 70,000 to 99,999.
  CChartDisplaySettings extra;
  extra.SetExtraViewingGroups(true);
  EXPECT_FALSE(extra.ViewingGroups.test(69999));
  EXPECT_TRUE(extra.ViewingGroups.test(70000) && extra.ViewingGroups.test(99999));
  // None of the 30,000 extra groups is on by default, so the count grows by the full size of the
  // block.
  EXPECT_EQ(GroupsOn(extra, false).size(), GroupsOn(CChartDisplaySettings(), false).size() + 30000u);
  // For the same reason switching them off again restores the default set exactly.
  extra.SetExtraViewingGroups(false);
  EXPECT_EQ(extra.ViewingGroups, CChartDisplaySettings().ViewingGroups);

  // The whole text set: group 0 then off, group 1 on.
  std::bitset<128> all;
  all.set();
  s.SetTextGroups(all);
  EXPECT_FALSE(s.TextGroups.test(0));
  // Setting the whole set keeps bits above 99, here 127, unlike SetTextGroupRange, which leaves
  // them alone. Only groups 0 and 1 are forced.
  EXPECT_TRUE(s.TextGroups.test(1) && s.TextGroups.test(127));
  s.SetTextGroups(std::bitset<128>());
  EXPECT_EQ(GroupsOn(s, true), (std::vector<int32_t>{1}));
}

TEST(ChartDisplaySettings, ScaminUsagesFiltersAndModes) {
  CChartDisplaySettings s;
  s.SetScamin(75, 22000);
  // A second override for the same class replaces the first, so 45000 is what remains for 75.
  s.SetScamin(75, 45000);
  s.SetScamin(42, 90000);
  EXPECT_EQ(s.Scamin.at(75), 45000);
  s.SetScamin(75, 0);
  EXPECT_EQ(s.Scamin.count(75), 0u) << "an override of 0 removes the class's override";
  EXPECT_EQ(s.Scamin.size(), 1u);
  // Removing an override that does not exist must not leave an entry of 0 behind, so the size
  // stays 1.
  s.SetScamin(12345, 0);
  EXPECT_EQ(s.Scamin.size(), 1u);

  s.SetUsages({{s57::SProductAndUsage(1, 5), true}, {s57::SProductAndUsage(1, 4), false},
               {s57::SProductAndUsage(25, 1), true}});
  // The product is the high byte and the usage the low one: product 25 is 0x19, so (25, 1) gives
  // 0x1901. The disabled (1, 4) is left out and the given order is kept.
  EXPECT_EQ(s.GetEnabledUsages(), (std::vector<uint16_t>{0x0105, 0x1901}));

  const s57::SCellIdentifier a(L"AA5C1ABC", 0x0105), b(L"AA4C1XMS", 0x0104);
  s.SetCellFilter({a, b});
  EXPECT_EQ(s.CellFilter, (s57::CellIdentifierSet{a, b}));
  // The feature filter groups by cell and flattens back cell by cell.
  const s57::FeatureIdentitySet features{{a, {550, 7, 1}}, {b, {550, 3, 1}}, {a, {550, 2, 1}}};
  s.SetFeatureFilter(features);
  // Three features over two cells make two entries. The assertion comes first because at() throws
  // on a missing key.
  ASSERT_EQ(s.FeatureFilter.size(), 2u);
  EXPECT_EQ(s.FeatureFilter.at(a), (s57::FeatureIdentifierSet{{550, 7, 1}, {550, 2, 1}}));
  EXPECT_EQ(s.FeatureFilter.at(b), (s57::FeatureIdentifierSet{{550, 3, 1}}));
  EXPECT_EQ(s.GetFeatureFilter(), features);
  // Setting the filter replaces the old one and does not add to it, so an empty set clears it.
  s.SetFeatureFilter({});
  EXPECT_TRUE(s.FeatureFilter.empty());

  // Improvement levels 1 and 2 switch the improvements on.
  for (const auto& [level, on] : std::vector<std::pair<int32_t, uint8_t>>{{0, 0}, {1, 1}, {2, 1}, {3, 0}, {-1, 0}}) {
    // One record goes through all the levels in turn, so 3 arrives while the flag is still 1 from
    // level 2 and has to switch it off.
    s.SetImprovementsLevel(level);
    EXPECT_EQ(s.ImprovementsLevel, on) << level;
  }
  s.SetNumDepthZones(CChartDisplaySettings::kEightDepthZones);
  // The field holds a mode and not a count of zones: eight zones are stored as 2, while the
  // default of two zones is stored as 1.
  EXPECT_EQ(s.NumDepthZones, 2);
}

TEST(ChartDisplaySettings, EqualityAndCopy) {
  const CChartDisplaySettings base;
  CChartDisplaySettings copy(base);
  EXPECT_EQ(copy, base);
  CChartDisplaySettings assigned;
  // The target is given an override and a flag that base lacks, so the assignment has to clear old
  // contents as well as copy new ones.
  assigned.SetScamin(75, 1000);
  assigned.CellFilterInclusive = true;
  assigned = base;
  EXPECT_EQ(assigned, base);
  // The self-assignment goes through a reference because compilers can warn about the plain form.
  const CChartDisplaySettings& self = assigned;
  assigned = self;
  EXPECT_EQ(assigned, base) << "assigning a record to itself changes nothing";

  using Change = std::function<void(CChartDisplaySettings&)>;
  struct Row {
    const char* what;
    Change change;
    bool equal;
  };
  // Despite its name this is one millisecond expressed in days, the unit in which numbers are
  // added to a date. The lambdas capture it by reference, which holds because the rows are used
  // only inside this test.
  const double day = pvc::MillisecondDays;
  // Dates and distances compare with a tolerance: half a millisecond or 0.5 mm still counts as
  // equal, 2 ms or 2 mm does not. DrawingCache takes no part in equality, and the order of Usages
  // does. A new field that belongs in the comparison needs a row here.
  const Row rows[] = {
      {"date half a millisecond later", [&](auto& s) { s.Date = s.Date + day / 2; }, true},
      {"date two milliseconds later", [&](auto& s) { s.Date = s.Date + 2 * day; }, false},
      {"safety contour 0.5 mm deeper", [](auto& s) { s.SafetyContourMetres = pvc::CDistance::Metres(30.0005); }, true},
      {"safety contour 2 mm deeper", [](auto& s) { s.SafetyContourMetres = pvc::CDistance::Metres(30.002); }, false},
      {"very deep contour 1 m deeper", [](auto& s) { s.VeryDeepContourMetres = pvc::CDistance::Metres(31); }, false},
      {"drawing-cache flag", [](auto& s) { s.DrawingCache = !s.DrawingCache; }, true},
      {"depth-zone mode", [](auto& s) { s.SetNumDepthZones(0); }, false},
      {"a switch", [](auto& s) { s.ShowScaleText = false; }, false},
      {"more detailed data", [](auto& s) { s.MoreDetailedDataAvailable = true; }, false},
      {"date mode", [](auto& s) { s.DateMode = 2; }, false},
      {"depth units", [](auto& s) { s.DepthDisplayUnits = 7; }, false},
      {"distance units", [](auto& s) { s.DistanceDisplayUnits = 5; }, false},
      {"a viewing group", [](auto& s) { s.SetViewingGroup(24020, true); }, false},
      {"a text group", [](auto& s) { s.SetTextGroup(20, true); }, false},
      {"a usage disabled", [](auto& s) { s.Usages.back().enabled = !s.Usages.back().enabled; }, false},
      {"usages reordered", [](auto& s) { std::swap(s.Usages[0], s.Usages[1]); }, false},
      {"zoom factor", [](auto& s) { s.CompilationScaleZoomFactor = 6; }, false},
      {"cell filter", [](auto& s) { s.SetCellFilter({s57::SCellIdentifier(L"AA5C1ABC", 0x0105)}); }, false},
      {"cell filter inclusive", [](auto& s) { s.CellFilterInclusive = true; }, false},
      {"feature filter", [](auto& s) { s.SetFeatureFilter({{s57::SCellIdentifier(L"AA5C1ABC", 0x0105), {1, 2, 3}}}); },
       false},
      {"feature filter inclusive", [](auto& s) { s.FeatureFilterInclusive = true; }, false},
      {"SCAMIN override", [](auto& s) { s.SetScamin(75, 22000); }, false},
      {"font scale", [](auto& s) { s.FontScaleFactor = 1.5f; }, false},
      {"improvements", [](auto& s) { s.SetImprovementsLevel(1); }, false},
      {"high-precision bearings", [](auto& s) { s.ShowHighPrecisionBearings = true; }, false},
      {"symbol size factor", [](auto& s) { s.SymbolSizeFactor = 2.0f; }, false},
      {"largest scale to draw", [](auto& s) { s.LargestScaleToDraw = 1000000; }, false},
      {"opacity", [](auto& s) { s.Opacity = 128; }, false},
      {"text", [](auto& s) { s.Text = L"x"; }, false},
  };
  for (const Row& row : rows) {
    // Each row starts from a fresh copy of base, so one change cannot hide or cause the result of
    // another.
    CChartDisplaySettings changed(base);
    row.change(changed);
    EXPECT_EQ(changed == base, row.equal) << row.what;
    // Equality is checked from both sides, so a comparison that looks at one operand only would be
    // noticed.
    EXPECT_EQ(base == changed, row.equal) << row.what;
  }

  // Unset (NaN) distances are equal to each other, not to a value.
  CChartDisplaySettings unset(base), unsetToo(base);
  // Plain floating-point comparison makes NaN unequal to itself, so the record's equality has to
  // treat two unset distances as a case of their own.
  unset.SafetyDepthMetres = pvc::CDistance::NaN();
  unsetToo.SafetyDepthMetres = pvc::CDistance::NaN();
  EXPECT_EQ(unset, unsetToo);
  EXPECT_NE(unset, base);

  // A NaN font scale is never equal, so such a record differs even from its
  // own copy (the COM layer's copy then reports that it is not exact).
  CChartDisplaySettings nan(base);
  nan.FontScaleFactor = std::nanf("");
  const CChartDisplaySettings nanCopy(nan);
  EXPECT_NE(nanCopy, nan);
  // Comparing a record with itself must look at the fields: an operator== that returned true early
  // for the same address would fail here.
  EXPECT_FALSE(nan == nan);
}

} // namespace chart_display_settings_test
