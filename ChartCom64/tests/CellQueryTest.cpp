// The cell query: its values when made, the band list built from usages,
// the zoom thresholds and the class of a cell at a scale, the cell filter
// and the feature filter of a cell.
#include "senc/CellQuery.h"

#include <s57/store/CellDirectory.h>
#include <s57/model/Feature.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace cell_query_test {

using s57::CCellQuery;
using s57::SCellQueryBand;

// Packs product 1 into the high byte and the usage into the low byte, so Enc(5) is 0x0105.
uint16_t Enc(uint8_t usage) { return static_cast<uint16_t>(0x100 | usage); }

s57::CCellDirectoryEntry Entry(const wchar_t* name, uint16_t productAndUsage, uint32_t scale) {
  s57::CCellDirectoryEntry e;
  e.identifier = s57::SCellIdentifier(name, productAndUsage);
  e.compilationScale = scale;
  return e;
}

// Writes each band as product/usage(kind), so 0x0105 with kind 2 becomes "1/5(2)". One string lets
// a single comparison cover the order, the number and the kind of the bands.
std::string Bands(const CCellQuery& q) {
  std::string out;
  for (const SCellQueryBand& b : q.bands) {
    if (!out.empty()) out += ", ";
    out += std::to_string(b.productAndUsage >> 8) + "/" + std::to_string(b.productAndUsage & 0xFF) + "(" +
           std::to_string(b.kind) + ")";
  }
  return out;
}

TEST(CellQuery, NewQueryValues) {
  const CCellQuery q;
  EXPECT_EQ(q.interest, nullptr);
  EXPECT_EQ(q.mode, 0);
  EXPECT_FALSE(q.lightSectors);
  // The whole world in units of 1e-7 degree, given as north, south, east, west: 90 degrees is
  // 900000000 and 180 degrees is 1800000000.
  EXPECT_EQ(q.area, pvc::CGeoRect(900000000, -900000000, 1800000000, -1800000000));
  EXPECT_EQ(q.scale, 1u);
  EXPECT_FALSE(q.primary);
  EXPECT_FALSE(q.showPreviousCells);
  EXPECT_TRUE(q.bands.empty());
  EXPECT_EQ(q.zoom, 1.0);
  // Compares addresses, not contents. A new query points at shared empty sets instead of null, so
  // the filter code has a set to look in before anyone assigns one.
  EXPECT_EQ(q.cellFilter, &CCellQuery::EmptyCellFilter());
  EXPECT_FALSE(q.cellFilterInclusive);
  EXPECT_EQ(q.featureFilter, &CCellQuery::EmptyFeatureFilter());
  EXPECT_FALSE(q.featureFilterInclusive);
  EXPECT_EQ(q.objectFilter, &CCellQuery::EmptyObjectFilter());
  EXPECT_FALSE(q.objectFilterInclusive);
  EXPECT_EQ(q.group1Factor, 4.0);
  EXPECT_EQ(q.coverageFactor, 400.0);
}

// In these rows kind 2 marks the first visit of an ENC band that comes again, kind 1 that second
// visit, and kind 0 a band walked once. For 6, 5, 4 and on, band 6 waits until 5 and 4 are walked
// and then returns as 6(1). When a band of kind 0 from the ENC product is reached, the bands still
// waiting follow it in their order, as 3 and 2 do after 1.
TEST(CellQuery, BandListFromUsages) {
  struct Row {
    std::vector<uint16_t> usages;
    const char* bands;
    const char* why;
  };
  const Row rows[] = {
      {{Enc(6), Enc(5), Enc(4), Enc(3), Enc(2), Enc(1)},
       "1/6(2), 1/5(2), 1/4(2), 1/6(1), 1/3(2), 1/5(1), 1/2(2), 1/4(1), 1/1(0), 1/3(1), 1/2(1)",
       "ENC 6 down to 1: each band is visited again once the next two smaller ones are walked"},
      {{Enc(3)}, "1/3(0)", "a single ENC usage"},
      {{0x1905, 0x0A0A, 0xC801}, "25/5(0), 10/10(0), 200/1(0)", "no ENC: one ordinary band each, in order"},
      {{Enc(1), Enc(2), Enc(3)}, "1/1(0), 1/2(0), 1/3(0)", "ENC rising: no smaller usage follows any band"},
      {{Enc(5), 0x1901, Enc(4), Enc(3)}, "1/5(2), 25/1(0), 1/4(2), 1/3(0), 1/5(1), 1/4(1)",
       "other products between ENC bands keep their place"},
      {{Enc(5), Enc(3), Enc(4)}, "1/5(2), 1/3(0), 1/5(1), 1/4(0)",
       "a band no smaller usage follows is ordinary, and ends the pending ones"},
      {{Enc(6), Enc(0)}, "1/6(2), 1/0(0), 1/6(1)", "usage 0 ends the pending bands like usage 1"},
  };
  for (const Row& row : rows) {
    CCellQuery q;
    q.bands = {{0x0101, 0}};  // replaced, never appended to
    s57::BuildBandList(q, row.usages);
    EXPECT_EQ(Bands(q), row.bands) << row.why;
  }
}

TEST(CellQuery, SencAndAllBandLists) {
  const std::vector<uint16_t>& senc = s57::SencBandList();
  std::vector<uint16_t> enc;
  for (uint16_t v : senc)
    if (v >> 8 == 1) enc.push_back(v);
  // Only the values of product 1 were collected, in list order, so this also fixes that the
  // largest usage is walked first.
  EXPECT_EQ(enc, (std::vector<uint16_t>{Enc(6), Enc(5), Enc(4), Enc(3), Enc(2), Enc(1)}));
  EXPECT_EQ(senc.back(), 0x1901) << "the world map comes last";
  for (uint16_t v : senc) {
    const int product = v >> 8;
    EXPECT_TRUE(product == 1 || product == 10 || product == 20 || product == 25 || product == 200) << v;
  }
  const std::vector<uint16_t>& all = s57::AllProductAndUsages();
  // Each SENC band must occur somewhere in the full list; its position there does not matter. The
  // overlay value 0x5008 is product 80, which the product check above does not admit to the SENC
  // list.
  for (uint16_t v : senc) EXPECT_NE(std::find(all.begin(), all.end(), v), all.end()) << v;
  EXPECT_GT(all.size(), senc.size());
  EXPECT_NE(std::find(all.begin(), all.end(), 0x5008), all.end()) << "the overlay product is in the full list";
}

TEST(CellQuery, ZoomFromCompilationScaleZoomFactor) {
  EXPECT_EQ(s57::CompilationScaleZoom(1), 1.0);
  // The setting is not used as the multiplier itself: 5 gives about 2.78, while 1 and 10 give
  // their own value. 25/9 has no exact binary form, hence the comparison with a small tolerance.
  EXPECT_DOUBLE_EQ(s57::CompilationScaleZoom(5), 25.0 / 9.0);
  EXPECT_EQ(s57::CompilationScaleZoom(10), 10.0);
}

// The chart draw's thresholds and classes for a cell compiled at 1:22,000
// with the default settings (zoom factor 5, factors 4 and 400).
TEST(CellQuery, ThresholdsAndClassesAtCompilationScale22000) {
  CCellQuery q;
  q.mode = 1;
  q.zoom = s57::CompilationScaleZoom(5);
  // Each threshold is a product cut down to a whole number: 22,000 x 25/9 = 61,111.1 for T0, that
  // times 4 = 244,444.4 for T2, and times 400 = 24,444,444.4 for T1.
  EXPECT_EQ(s57::T0(q, 22000), 61111u);
  EXPECT_EQ(s57::T2(q, 22000), 244444u);
  EXPECT_EQ(s57::T1(q, 22000), 24444444u);
  const auto cell = Entry(L"US5HA24M", Enc(5), 22000);
  struct Row {
    uint32_t scale;
    int cls;
    int clsWithSectors;
  };
  // Each threshold belongs to the coarser class: 61,110 is still below T0 and gives 3, while
  // 61,111 gives 2. Full-length light sectors turn only class 3 into 4 and leave 2, 1 and 0 alone.
  const Row rows[] = {{50000, 3, 4},     {61110, 3, 4},    {61111, 2, 2},       {100000, 2, 2},
                      {244444, 1, 1},    {1000000, 1, 1},  {24444443, 1, 1},    {24444444, 0, 0},
                      {30000000, 0, 0}};
  for (const Row& row : rows) {
    q.scale = row.scale;
    q.lightSectors = false;
    EXPECT_EQ(s57::ClassifyCell(q, &cell), row.cls) << row.scale;
    q.lightSectors = true;
    EXPECT_EQ(s57::ClassifyCell(q, &cell), row.clsWithSectors) << row.scale;
  }
}

TEST(CellQuery, ThresholdEdges) {
  CCellQuery q;
  q.mode = 1;
  q.zoom = s57::CompilationScaleZoom(5);
  // Compilation scale 0 (unknown): drawn in full up to 1:9,999,999, never
  // as group 1 or coverage beyond.
  const auto unscaled = Entry(L"AA5UNSCL", Enc(5), 0);
  EXPECT_EQ(s57::T0(q, 0), 10000000u);
  EXPECT_EQ(s57::T1(q, 0), 0u);
  EXPECT_EQ(s57::T2(q, 0), 0u);
  q.scale = 9999999;
  EXPECT_EQ(s57::ClassifyCell(q, &unscaled), 3);
  q.scale = 10000000;
  EXPECT_EQ(s57::ClassifyCell(q, &unscaled), 0);
  // Scale 1 is taken like 0 for T0 only.
  EXPECT_EQ(s57::T0(q, 1), 10000000u);
  // Here scale 1 is calculated normally: 1 x 25/9 x 4 = 11.1, cut to 11.
  EXPECT_EQ(s57::T2(q, 1), 11u);
  // A product beyond 32 bits is held at the top of the range.
  EXPECT_EQ(s57::T1(q, 4000000000u), 4294967295u);
  EXPECT_EQ(s57::T0(q, 4000000000u), 4294967295u);
  // A Group 1 factor of 0 never gives class 2.
  q.group1Factor = 0;
  const auto cell = Entry(L"US5HA24M", Enc(5), 22000);
  EXPECT_EQ(s57::T2(q, 22000), 0u);
  // With a factor of 4 these scales gave class 2. With T2 at 0 no scale is below it, so a scale
  // past T0 goes straight on to the T1 test and gives 1.
  for (uint32_t scale : {61111u, 100000u, 244443u}) {
    q.scale = scale;
    EXPECT_EQ(s57::ClassifyCell(q, &cell), 1) << scale;
  }
  // A NaN factor from a damaged setting gives a threshold of 0.
  q.coverageFactor = std::nan("");
  // NaN fails every ordered comparison, and converting it to an integer is undefined, so it needs
  // a defined result of its own.
  EXPECT_EQ(s57::T1(q, 22000), 0u);
}

TEST(CellQuery, ClassByModeAndProduct) {
  CCellQuery q;
  q.zoom = s57::CompilationScaleZoom(5);
  const auto enc = Entry(L"US5HA24M", Enc(5), 22000);
  const auto overlay = Entry(L"AIO00001", 0x5008, 22000);
  // By scale alone this cell would be class 2 at 1:30,000,000, since T0 is 8,333,333 and T2 is
  // 33,333,333. The rows expect 3, which shows that the product decides before mode and
  // thresholds.
  const auto world = Entry(L"WVS00001", 0x1901, 3000000);
  struct Row {
    int32_t mode;
    uint32_t scale;
    const s57::CCellDirectoryEntry* cell;
    int cls;
    const char* why;
  };
  // A null cell counts as compilation scale 1. In mode 3 that makes T0 10,000,000, so 50,000 is in
  // range; in mode 1 T1 is only 1,111, so 30,000,000 is beyond it.
  const Row rows[] = {
      {0, 30000000, &enc, 3, "mode 0 reads every cell in full at any scale"},
      {2, 50000, &enc, 1, "mode 2: coverage within the coverage factor"},
      {2, 30000000, &enc, 0, "mode 2: nothing beyond it"},
      {3, 50000, &enc, 2, "mode 3 within the cell's range: group 1"},
      {3, 50000, &overlay, 3, "mode 3: an overlay cell in range in full"},
      {3, 50000, nullptr, 2, "mode 3 without a cell (scale 1: T0 10,000,000)"},
      {3, 100000, &enc, 2, "mode 3 within the Group 1 factor"},
      {3, 1000000, &enc, 1, "mode 3 within the coverage factor"},
      {3, 30000000, &enc, 0, "mode 3 beyond"},
      {4, 30000000, &enc, 1, "mode 4: coverage of every cell"},
      {4, 1, nullptr, 1, "mode 4 without a cell"},
      {5, 50000, &enc, 0, "an unknown mode reads nothing"},
      {-1, 50000, &enc, 0, "an unknown mode reads nothing"},
      {1, 30000000, &world, 3, "the world map is read in full whatever the mode"},
      {4, 50000, &world, 3, "the world map is read in full whatever the mode"},
      {5, 50000, &world, 3, "the world map is read in full whatever the mode"},
      {1, 30000000, nullptr, 0, "mode 1 without a cell: T1 400 x zoom"},
  };
  for (const Row& row : rows) {
    q.mode = row.mode;
    q.scale = row.scale;
    EXPECT_EQ(s57::ClassifyCell(q, row.cell), row.cls) << row.why;
  }
  // The flag raises full reading from 3 to 4 in mode 0 and for the world map too, but a cell read
  // only for coverage in mode 4 stays at 1.
  q.lightSectors = true;
  q.mode = 0;
  EXPECT_EQ(s57::ClassifyCell(q, &enc), 4);
  q.mode = 4;
  EXPECT_EQ(s57::ClassifyCell(q, &world), 4);
  EXPECT_EQ(s57::ClassifyCell(q, &enc), 1);
}

TEST(CellQuery, CellFilter) {
  const s57::SCellIdentifier a(L"US5HA24M", Enc(5)), b(L"US4MD81M", Enc(4));
  const s57::CellIdentifierSet onlyA{a};
  struct Row {
    const s57::CellIdentifierSet* filter;
    bool inclusive;
    bool passesA, passesB;
    const char* why;
  };
  // A cell passes when being listed agrees with the inclusive flag. That is why the same empty set
  // passes every cell when exclusive and none when inclusive.
  const Row rows[] = {
      {&CCellQuery::EmptyCellFilter(), false, true, true, "no filter: every cell"},
      {&CCellQuery::EmptyCellFilter(), true, false, false, "an empty inclusive filter: no cell"},
      {&onlyA, true, true, false, "inclusive: the listed cells"},
      {&onlyA, false, false, true, "exclusive: all but the listed cells"},
  };
  for (const Row& row : rows) {
    CCellQuery q;
    q.cellFilter = row.filter;
    q.cellFilterInclusive = row.inclusive;
    EXPECT_EQ(s57::PassesCellFilter(q, a), row.passesA) << row.why;
    EXPECT_EQ(s57::PassesCellFilter(q, b), row.passesB) << row.why;
  }
  // The same name in another band is another cell.
  CCellQuery q;
  // The query stores only the address of the set, so onlyA has to outlive it.
  q.cellFilter = &onlyA;
  q.cellFilterInclusive = true;
  EXPECT_FALSE(s57::PassesCellFilter(q, s57::SCellIdentifier(L"US5HA24M", 0x0A05)));
}

TEST(CellQuery, FeatureFilterOfACell) {
  const s57::SCellIdentifier a(L"US5HA24M", Enc(5)), b(L"US4MD81M", Enc(4));
  const s57::SFoid kept{550, 7, 1}, other{550, 8, 1};
  const s57::FeatureFilterMap filter{{a, {kept}}};
  CCellQuery q;
  q.featureFilter = &filter;
  q.featureFilterInclusive = true;
  // The result is a reference to the set inside the map, not a copy. A cell without an entry gets
  // the shared empty set, so the caller has no missing case to handle.
  EXPECT_EQ(&s57::FeatureFilterForCell(q, a), &filter.at(a));
  EXPECT_EQ(&s57::FeatureFilterForCell(q, b), &CCellQuery::EmptyFeatureIdentifiers());

  const vc::CRefPtr<s57::CFeature> keptFeature = new s57::CFeature_NoGeo(kept);
  const vc::CRefPtr<s57::CFeature> otherFeature = new s57::CFeature_NoGeo(other);
  EXPECT_TRUE(s57::PassesQueryFilters(q, a, *keptFeature));
  EXPECT_FALSE(s57::PassesQueryFilters(q, a, *otherFeature));
  // This differs from the cell filter: although the inclusive flag is set, a cell without an entry
  // is unrestricted, where an empty inclusive cell filter would reject everything.
  EXPECT_TRUE(s57::PassesQueryFilters(q, b, *otherFeature)) << "a cell the filter does not name passes all";
  const s57::ObjectClassSet classes{75};
  q.objectFilter = &classes;
  q.objectFilterInclusive = true;
  // The identifier filter still accepts this feature, as shown above, so the rejection comes from
  // the class filter: the feature was made from an identifier alone and never given class 75.
  EXPECT_FALSE(s57::PassesQueryFilters(q, a, *keptFeature)) << "both filters must pass";
}

} // namespace cell_query_test
