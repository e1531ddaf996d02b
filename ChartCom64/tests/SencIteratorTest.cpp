// The SENC's iterators and look-ups over a small made-up SENC whose cells
// the test makes in memory: bands, cells and features of a query, the
// versions each class reads, pins held and handed to the interest, the
// 180th meridian, the world-map usage, the one-cell iterator, the feature
// look-ups, and the cells-in-area query on coverage areas.
#include "senc/CellsIntersectingArea.h"
#include "senc/SencIterator.h"
#include "senc/Senc.h"
#include "senc/SencIteratorLookup.h"

#include <gtest/gtest.h>

#include "SencIteratorTestSupport.h"

#include <algorithm>
#include <cwchar>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace senc_iterator_test {

using s57::CCellAccess;
using s57::CCellQuery;
using s57::CSencSpatialIterator;
using s57::CSencState;
using s57::SCellIdentifier;
using sencstatetest::CTestSenc;

constexpr uint16_t kLights = 75;

// The made-up SENC of these tests.
class CIterSenc : public CMadeUpSenc {
public:
  // The last number of each feature made here is its FIDN, by which the tests tell features apart.
  // The lights of AA5CELL1, AA5CELL2, AA5FAR01 and AA4CELL1 share FIDN 2, so that a look-up by
  // FOID alone has several cells to choose from. A changed number changes the expected sets below.
  CIterSenc() : CMadeUpSenc("qv_senciter") {
    // ENC usage 5: two neighbours, one far away.
    AddCell(CTestSenc::Entry(L"AA5CELL1", 0x0105, 10, 9, 21, 20),
            {{s57::CellVersion_Current,
              [] {
                // FIDN 4 is the record with CATCOV 2. A walk leaves it out and gives 1, 2 and 3,
                // while the one-cell iterator gives all four.
                return FeatureList{MakeCoverage(Rect(10, 9, 21, 20), 1),
                                   MakePoint(kLights, pvc::CGeoPos(Deg(9.5), Deg(20.5)), 2),
                                   MakeArea(kDepare, {}, Rect(9.9, 9.1, 20.9, 20.1), 3),
                                   MakeCoverage(Rect(10, 9, 20.5, 20), 4, "2")};
              }},
             {s57::CellVersion_Coverage, [] {
                // Area 8 lies inside area 1, so one feature can overlap both and the cell must
                // still be listed once. FIDN 8 exists in this version only and so shows which
                // version was read.
                return FeatureList{MakeCoverage(Rect(10, 9, 21, 20), 1), MakeCoverage(Rect(9.9, 9.1, 20.9, 20.1), 8)};
              }}});
    AddCell(CTestSenc::Entry(L"AA5CELL2", 0x0105, 10, 9, 23, 22),
            {{s57::CellVersion_Current,
              [] {
                // This cell has no coverage version, so a coverage walk has to take FIDN 5 from
                // here. FIDN 6 is found only in the previous version below.
                return FeatureList{MakePoint(kLights, pvc::CGeoPos(Deg(9.5), Deg(22.5)), 2),
                                   MakeCoverage(Rect(10, 9, 23, 22), 5)};
              }},
             {s57::CellVersion_Previous,
              [] { return FeatureList{MakePoint(kLights, pvc::CGeoPos(Deg(9.4), Deg(22.4)), 6)}; }}});
    AddCell(CTestSenc::Entry(L"AA5FAR01", 0x0105, 60, 59, -30, -31),
            {{s57::CellVersion_Current, [] {
                return FeatureList{MakeCoverage(Rect(60, 59, -30, -31), 9),
                                   MakePoint(kLights, pvc::CGeoPos(Deg(59.5), Deg(-30.5)), 2)};
              }}});
    // ENC usage 4 over both neighbours.
    AddCell(CTestSenc::Entry(L"AA4CELL1", 0x0104, 12, 8, 24, 19),
            {{s57::CellVersion_Current, [] {
                return FeatureList{MakeCoverage(Rect(12, 8, 24, 19), 7),
                                   MakePoint(kLights, pvc::CGeoPos(Deg(11), Deg(23.5)), 2)};
              }}});
    // ENC usage 3 across the 180th meridian.
    AddCell(CTestSenc::Entry(L"AA3MSPAN", 0x0103, 10, -10, -170, 170),
            {{s57::CellVersion_Current, [] {
                // One light on either side of the meridian. The entry's east of -170 is less than
                // its west of 170, which is how an extent across 180 is written.
                return FeatureList{MakePoint(kLights, pvc::CGeoPos(0, Deg(179.7)), 10),
                                   MakePoint(kLights, pvc::CGeoPos(0, Deg(-179.7)), 11)};
              }}});
    // A cell whose only coverage record says "no coverage".
    AddCell(CTestSenc::Entry(L"AA5NOCOV", 0x0105, 10, 9, 21, 20),
            {{s57::CellVersion_Current, [] { return FeatureList{MakeCoverage(Rect(10, 9, 21, 20), 12, "2")}; }}});
    // World map at two usages (recorded scales 3,000,000 and 1,000,000).
    for (auto [name, value, scale] : {std::tuple{L"WVS1CELL", 0x1901, 3000000u},
                                      std::tuple{L"WVS2CELL", 0x1902, 1000000u}}) {
      // Both cells have the same extent, so the area of a query cannot choose between them; only
      // the scale can.
      s57::CCellDirectoryEntry e = CTestSenc::Entry(name, static_cast<uint16_t>(value), 80, -80, 179, -179, 2);
      e.wvsBandValue = static_cast<int32_t>(scale);
      AddCell(e, {{s57::CellVersion_Current, [] { return FeatureList{}; }}});
    }
    // Comes after the last AddCell, so that the states made later find the whole list of cells in
    // the directory.
    senc.SaveDirectory();
  }

  // Takes the usage from the third character of the name: AA5CELL1 gives 0x0100 | 5 = 0x0105. A
  // new cell's name therefore needs its usage digit there. The world-map names are matched by
  // hand, and a WVS name other than WVS1CELL gives 0x1902.
  static SCellIdentifier Id(const wchar_t* name) {
    const std::wstring n(name);
    if (n.rfind(L"WVS", 0) == 0) return SCellIdentifier(n, n == L"WVS1CELL" ? 0x1901 : 0x1902);
    return SCellIdentifier(n, static_cast<uint16_t>(0x0100 | (n[2] - L'0')));
  }

  // This overload hides the base class's Reads, so the call has to name the base.
  int Reads(const wchar_t* name, int kind) const { return CMadeUpSenc::Reads(Id(name), kind); }
};

// What a walk gave: per band its value, flag and the cells with the FIDNs of
// their features.
struct SBandSeen {
  uint16_t value;
  bool flag;
  // A visited cell without features stays in the map with an empty set, which differs from a cell
  // not visited. Were a cell visited twice in one band, both visits would fall under one name, and
  // only its doubled FIDNs would show it.
  std::map<std::wstring, std::multiset<uint32_t>> cells;
  friend bool operator==(const SBandSeen& a, const SBandSeen& b) {
    return a.value == b.value && a.flag == b.flag && a.cells == b.cells;
  }
};

// Lets gtest print a readable walk when a comparison fails. The names are narrowed character by
// character, which suits the plain ASCII names used here.
std::ostream& operator<<(std::ostream& out, const SBandSeen& b) {
  out << std::hex << b.value << std::dec << (b.flag ? " flag" : "") << " {";
  for (const auto& [name, fidns] : b.cells) {
    out << " " << std::string(name.begin(), name.end()) << ":";
    for (uint32_t f : fidns) out << f << ",";
  }
  return out << " }";
}

std::vector<SBandSeen> Walk(CSencSpatialIterator& it, bool features = true) {
  std::vector<SBandSeen> seen;
  while (it.Next()) {
    SBandSeen band{it.Current(), it.BandFlag(), {}};
    for (s57::CSpatialIterator_Cells& cells = it.Cells(); cells.Next();) {
      // The entry is made before the features are looked at, so a cell counts as visited even if
      // it gives none or if features are not asked for.
      auto& fidns = band.cells[cells.Current().identifier.name];
      if (!features) continue;
      for (s57::CSpatialIterator_Features& f = cells.Features(); f.Next();) fidns.insert(f.Current()->Foid().fidn);
    }
    seen.push_back(std::move(band));
  }
  return seen;
}

// The iterator ends before the result is used. By then its pins have gone to the query's interest
// or, without one, been released; the result holds only copied values.
std::vector<SBandSeen> WalkQuery(const std::shared_ptr<CSencState>& state, const CCellQuery& query) {
  CSencSpatialIterator it(state, query);
  return Walk(it);
}

// The name must be one of the SENC's cells, since the slot found is used without a check.
int UseCount(const CSencState& state, const wchar_t* name, int kind) {
  return state.FindCellAccess(CIterSenc::Id(name))->GetUseCount(kind);
}

// Every cell of each band that meets the area, in the query's band order,
// with the band flags; each visited cell pinned once however often visited,
// and handed to the interest (or let go without one).
TEST(SencIterator, BandsCellsAndPins) {
  CIterSenc senc;
  const auto state = senc.NewState();
  CCellQuery query;
  // Three usages become five bands: 5, 4 and 3 without the flag, then 5 and 4 again with it. The
  // expected list below spells out this order.
  s57::BuildBandList(query, {0x0105, 0x0104, 0x0103});
  // Covers 8.5 to 11 north and 19.5 to 23.5 east. That meets the three usage 5 cells around there
  // and AA4CELL1, but neither AA5FAR01 nor AA3MSPAN, so the usage 3 band comes up without cells.
  query.area = Rect(11, 8.5, 23.5, 19.5);
  using Cells = std::map<std::wstring, std::multiset<uint32_t>>;
  // AA5NOCOV is visited because its extent meets the area, but its only feature says no coverage,
  // so its set is empty.
  const Cells five{{L"AA5CELL1", {1, 2, 3}}, {L"AA5CELL2", {2, 5}}, {L"AA5NOCOV", {}}};
  const Cells four{{L"AA4CELL1", {2, 7}}};
  const std::vector<SBandSeen> expected{
      {0x0105, false, five}, {0x0104, false, four}, {0x0103, false, {}}, {0x0105, true, five}, {0x0104, true, four}};

  {
    s57::CSencAreaInterest interest;
    state->RegisterInterest(interest, state);
    query.interest = &interest;
    {
      CSencSpatialIterator it(state, query);
      EXPECT_EQ(Walk(it), expected);
      // The five bands make eight cell visits, three for each usage 5 band and one for each usage
      // 4 band, but only four different cells.
      EXPECT_EQ(it.Visited().size(), 4u) << "each cell once in the visited list";
      for (const wchar_t* name : {L"AA5CELL1", L"AA5CELL2", L"AA5NOCOV", L"AA4CELL1"})
        for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(UseCount(*state, name, kind), 1) << kind;
      EXPECT_EQ(UseCount(*state, L"AA5FAR01", 0), 0);
    }
    // The iterator is gone here, so what is still pinned is held by the interest alone. The count
    // of 1 below shows that the pin was handed over, neither dropped nor added a second time.
    std::set<std::wstring> held;
    for (CCellAccess* slot : state->GetInterestCells(interest)) held.insert(slot->GetIdentifier().name);
    EXPECT_EQ(held, (std::set<std::wstring>{L"AA5CELL1", L"AA5CELL2", L"AA5NOCOV", L"AA4CELL1"}));
    for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(UseCount(*state, L"AA5CELL1", kind), 1);

    // A primary pass over another area releases what the interest held.
    query.area = Rect(60, 59, -30, -31);
    // The flag stays set for the last walk of this test too, as the same query object is used
    // again.
    query.primary = true;
    { CSencSpatialIterator it(state, query); Walk(it, false); }
    held.clear();
    for (CCellAccess* slot : state->GetInterestCells(interest)) held.insert(slot->GetIdentifier().name);
    EXPECT_EQ(held, (std::set<std::wstring>{L"AA5FAR01"}));
    EXPECT_EQ(UseCount(*state, L"AA5CELL1", 0), 0);
    // Done while the interest still exists. The check of all slots at the end also covers
    // AA5FAR01, whose pins are released here.
    state->UnregisterInterest(interest);
  }
  // Without an interest every pin goes when the iterator ends.
  query.interest = nullptr;
  query.area = pvc::CGeoRect::WholeWorld();
  { CSencSpatialIterator it(state, query); Walk(it); }
  // Looks at every slot of the SENC and at all three versions, not just at the cells the earlier
  // walks visited.
  for (const auto& [id, slot] : state->GetSlots())
    for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(slot->GetUseCount(kind), 0) << id.name.size();
}

// Classes decide the version read and the features given; the filters
// narrow the features and the cells.
TEST(SencIterator, VersionsAndFeaturesByClassAndFilter) {
  CIterSenc senc;
  CCellQuery base;
  base.bands = {{0x0105, 0}};
  // Reaches to 23 east so that both neighbours are met. The last row narrows it to 21, which
  // leaves out AA5CELL2 with its west edge at 22.
  base.area = Rect(10, 9, 23, 20);
  struct Row {
    // Changes a copy of the base query, so one row's settings do not reach the next.
    std::function<void(CCellQuery&)> set;
    std::map<std::wstring, std::multiset<uint32_t>> cells;
    const char* why;
  };
  // The queries keep pointers to these three filters, so they have to live as long as the rows are
  // run.
  const s57::ObjectClassSet lights{kLights};
  // The made features carry 550 and 1 around their FIDN, so the whole FOID must be written this
  // way to match. The map names AA5CELL1 only, which leaves AA5CELL2 unfiltered.
  const s57::FeatureFilterMap onlyThree{{CIterSenc::Id(L"AA5CELL1"), {s57::SFoid{550, 3, 1}}}};
  const s57::CellIdentifierSet onlySecond{CIterSenc::Id(L"AA5CELL2")};
  const Row rows[] = {
      {[](CCellQuery&) {}, {{L"AA5CELL1", {1, 2, 3}}, {L"AA5CELL2", {2, 5}}, {L"AA5NOCOV", {}}},
       "mode 0: every feature of the current version but those saying no coverage"},
      {[](CCellQuery& q) { q.mode = 4; }, {{L"AA5CELL1", {1, 8}}, {L"AA5CELL2", {5}}, {L"AA5NOCOV", {}}},
       "class 1: the coverage version's coverage, else the current version's"},
      {[](CCellQuery& q) { q.showPreviousCells = true; },
       {{L"AA5CELL1", {1, 2, 3}}, {L"AA5CELL2", {6}}, {L"AA5NOCOV", {}}},
       "previous cells shown: the previous version where there is one"},
      {[](CCellQuery& q) {
         q.mode = 1;
         q.scale = 30000000;
       },
       {{L"AA5CELL1", {}}, {L"AA5CELL2", {}}, {L"AA5NOCOV", {}}}, "class 0: cells visited, no features"},
      {[&](CCellQuery& q) {
         q.objectFilter = &lights;
         q.objectFilterInclusive = true;
       },
       {{L"AA5CELL1", {2}}, {L"AA5CELL2", {2}}, {L"AA5NOCOV", {}}}, "the object class filter"},
      {[&](CCellQuery& q) {
         q.featureFilter = &onlyThree;
         q.featureFilterInclusive = true;
       },
       {{L"AA5CELL1", {3}}, {L"AA5CELL2", {2, 5}}, {L"AA5NOCOV", {}}},
       "the feature filter of each cell; a cell it does not name is not filtered"},
      {[&](CCellQuery& q) {
         q.cellFilter = &onlySecond;
         q.cellFilterInclusive = true;
       },
       {{L"AA5CELL2", {2, 5}}}, "the cell filter"},
      {[](CCellQuery& q) { q.area = Rect(10, 9, 21, 20); }, {{L"AA5CELL1", {1, 2, 3}}, {L"AA5NOCOV", {}}},
       "cells beside the area are not visited"},
  };
  for (const Row& row : rows) {
    // A new state for each row starts with no cell loaded, so a version read for one row cannot
    // serve the next.
    const auto state = senc.NewState();
    CCellQuery query = base;
    row.set(query);
    const std::vector<SBandSeen> seen = WalkQuery(state, query);
    ASSERT_EQ(seen.size(), 1u) << row.why;
    EXPECT_EQ(seen[0].cells, row.cells) << row.why;
  }

  // Class 1 reads the coverage file and leaves the current one alone where
  // a coverage file exists; class 0 reads nothing.
  const int coverageReads = senc.Reads(L"AA5CELL1", s57::CellVersion_Coverage);
  // The rows above have already caused reads, so the checks below compare with these counts rather
  // than with fixed numbers.
  const int currentReads = senc.Reads(L"AA5CELL1", s57::CellVersion_Current);
  {
    const auto state = senc.NewState();
    CCellQuery query = base;
    query.mode = 4;
    WalkQuery(state, query);
    // The walk's iterator has ended and its pins are gone, yet the coverage cell is still loaded:
    // releasing a pin does not unload the cell at once.
    const CCellAccess* slot = state->FindCellAccess(CIterSenc::Id(L"AA5CELL1"));
    EXPECT_NE(slot->GetLoadedCell(s57::CellVersion_Coverage), nullptr);
    EXPECT_EQ(slot->GetLoadedCell(s57::CellVersion_Current), nullptr);
  }
  EXPECT_EQ(senc.Reads(L"AA5CELL1", s57::CellVersion_Coverage), coverageReads + 1);
  EXPECT_EQ(senc.Reads(L"AA5CELL1", s57::CellVersion_Current), currentReads);
  {
    const auto state = senc.NewState();
    CCellQuery query = base;
    query.mode = 1;
    query.scale = 30000000;
    CSencSpatialIterator it(state, query);
    // Both steps are needed in this order: Features is asked of the current cell, and there is
    // none before a band and a cell have been entered.
    ASSERT_TRUE(it.Next());
    ASSERT_TRUE(it.Cells().Next());
    // Compares addresses: a class without features gives the one shared null iterator. Its Current
    // gives the null feature instead of a null pointer, even though Next has returned false.
    EXPECT_EQ(&it.Cells().Features(), &s57::CNullFeatureIterator::Instance());
    EXPECT_FALSE(s57::CNullFeatureIterator::Instance().Next());
    EXPECT_EQ(s57::CNullFeatureIterator::Instance().Current(), &s57::CFeature_Point::NullFeature());
  }
  // Still the count from before both blocks, so neither the coverage walk nor the walk without
  // features read the current version.
  EXPECT_EQ(senc.Reads(L"AA5CELL1", s57::CellVersion_Current), currentReads);
}

TEST(SencIterator, AreasEitherSideOfThe180thMeridian) {
  CIterSenc senc;
  const auto state = senc.NewState();
  struct Row {
    pvc::CGeoRect area;
    std::map<std::wstring, std::multiset<uint32_t>> cells;
    const char* why;
  };
  // The cell is met in the first three rows, and the area then chooses among its lights: 179.7
  // lies between 179.5 and 179.8, so only FIDN 10 is given there. In the third row east is less
  // than west, so the rectangle runs across 180 and takes both.
  const Row rows[] = {
      {Rect(1, -1, -179.5, -179.8), {{L"AA3MSPAN", {11}}}, "just east of 180"},
      {Rect(1, -1, 179.8, 179.5), {{L"AA3MSPAN", {10}}}, "just west of 180"},
      {Rect(1, -1, -179.5, 179.5), {{L"AA3MSPAN", {10, 11}}}, "across 180"},
      {Rect(-50, -51, 101, 100), {}, "no cell there"},
  };
  for (const Row& row : rows) {
    s57::CSencAreaInterest interest;
    state->RegisterInterest(interest, state);
    CCellQuery query;
    query.interest = &interest;
    query.bands = {{0x0103, 0}};
    query.area = row.area;
    const std::vector<SBandSeen> seen = WalkQuery(state, query);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].cells, row.cells) << row.why;
    // The interest holds as many cells as the walk found, and so none for the row that misses
    // every cell.
    EXPECT_EQ(state->GetInterestCells(interest).size(), row.cells.size()) << row.why;
    state->UnregisterInterest(interest);
  }
}

// Enough cells in one band to split the index's nodes: every query finds
// exactly the cells whose extent meets its area, each once.
TEST(SencIterator, CellSearchEqualsBruteForceOverASplitIndex) {
  CMadeUpSenc grid("qv_senciter_grid");
  std::vector<s57::CCellDirectoryEntry> entries;
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 12; ++col) {
      // Gives 96 cells of differing sizes. Row 3, column 2 has its south at -15 and its west at
      // -113, its north at -15 + 4 + 2 = -9 and its east at -113 + 3 + 21 = -89. The easternmost
      // edge is 143.5 + 24 = 167.5, so no cell of the grid reaches the 180th meridian.
      const double south = -60 + row * 15, west = -170 + col * 28.5;
      wchar_t name[9];
      // The three fixed characters, two digits for the row and three for the column make eight,
      // and the ninth place is for the terminator. Row and column in the name keep the names
      // distinct.
      std::swprintf(name, 9, L"GR4%02d%03d", row, col);
      entries.push_back(CTestSenc::Entry(name, 0x0104, south + 4 + (col % 3), south, west + 3 + (row % 4) * 7, west));
    }
  // Two that cross the 180th meridian and one over half the world.
  entries.push_back(CTestSenc::Entry(L"GR4SPAN1", 0x0104, 5, -5, -175, 175));
  entries.push_back(CTestSenc::Entry(L"GR4SPAN2", 0x0104, 70, 60, -160, 150));
  entries.push_back(CTestSenc::Entry(L"GR4HALF0", 0x0104, 80, 0, 90, -90));
  for (const auto& e : entries) grid.AddCell(e, {{s57::CellVersion_Current, [] { return FeatureList{}; }}});
  grid.senc.SaveDirectory();
  const auto state = grid.NewState();
  const auto* index = state->FindCellIndex(0x0104);
  ASSERT_NE(index, nullptr);
  // With fewer cells the index might stay in one node. The comparisons below would then still pass
  // without testing a search through split nodes, so the test stops here instead.
  ASSERT_TRUE(index->IsSplit(1)) << "the test needs a split index";

  // Besides ordinary rectangles these include the whole world, a single point, one nearly all the
  // way round without crossing 180 (east 179, west -179), and two that do cross it, such as east
  // -100 with west 120.
  const pvc::CGeoRect areas[] = {
      pvc::CGeoRect::WholeWorld(), Rect(10, 5, 20, 10),          Rect(-40, -50, -100, -130), Rect(3, -3, -178, 178),
      Rect(65, 62, 179.9, 179.5),  Rect(50, 40, 175, 100),       Rect(0.5, 0.5, 0.5, 0.5),   Rect(89, 85, 10, -10),
      Rect(20, -20, 179, -179),    Rect(-10, -15, -100, 120),
  };
  for (const pvc::CGeoRect& area : areas) {
    // Multisets, so that a cell found through two nodes of the index counts twice and fails the
    // comparison. The expected side tests each entry's extent with lights directly, without the
    // index.
    std::multiset<std::wstring> expected, found;
    for (const auto& e : entries)
      if (e.extentWithLights.Intersects(area)) expected.insert(e.identifier.name);
    CCellQuery query;
    query.bands = {{0x0104, 0}};
    query.area = area;
    CSencSpatialIterator it(state, query);
    while (it.Next())
      for (s57::CSpatialIterator_Cells& cells = it.Cells(); cells.Next();) found.insert(cells.Current().identifier.name);
    const std::wstring text = area.ToText();
    EXPECT_EQ(found, expected) << std::string(text.begin(), text.end());
  }
}

TEST(SencIterator, WorldMapBandGivesTheUsageOfTheScale) {
  CIterSenc senc;
  const auto state = senc.NewState();
  struct Row {
    uint32_t scale;
    const wchar_t* cell;
  };
  // 5,000,000 is coarser than the 3,000,000 recorded for WVS1CELL and gives that cell. 2,000,000
  // lies between the two recorded scales and gives the more detailed WVS2CELL, as does 500,000,
  // which is below both.
  for (const Row& row : {Row{5000000, L"WVS1CELL"}, Row{2000000, L"WVS2CELL"}, Row{500000, L"WVS2CELL"}}) {
    CCellQuery query;
    // The query names only 0x1901, yet two of the rows get the cell stored under 0x1902: within
    // this band the usage is chosen by the scale.
    query.bands = {{0x1901, 0}};
    query.scale = row.scale;
    CSencSpatialIterator it(state, query);
    const std::vector<SBandSeen> seen = Walk(it);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].value, 0x1901) << "the band keeps its own value";
    EXPECT_EQ(seen[0].cells, (std::map<std::wstring, std::multiset<uint32_t>>{{row.cell, {}}})) << row.scale;
  }
}

TEST(SencIterator, OneCellFeatureIteratorPinsWhileItLives) {
  CIterSenc senc;
  const auto state = senc.NewState();
  const CCellAccess* slot = state->FindCellAccess(CIterSenc::Id(L"AA5CELL1"));
  {
    // The constructor already loads and pins the cell: the count is 1 before the first Next.
    s57::CSencFeatureIterator it(state, CIterSenc::Id(L"AA5CELL1"), s57::CellVersion_Current);
    EXPECT_EQ(slot->GetUseCount(s57::CellVersion_Current), 1);
    std::multiset<uint32_t> fidns;
    while (it.Next()) fidns.insert(it.Current()->Foid().fidn);
    EXPECT_EQ(fidns, (std::multiset<uint32_t>{1, 2, 3, 4})) << "every feature, also the no-coverage one";
    EXPECT_EQ(it.GetCell(), slot->GetLoadedCell(s57::CellVersion_Current));
  }
  EXPECT_EQ(slot->GetUseCount(s57::CellVersion_Current), 0);
  EXPECT_TRUE(state->IsIdle(slot, s57::CellVersion_Current)) << "loaded, unused: the cache may trim it";
  {
    // Neither a version the cell does not have nor an unknown cell is an error: the iterator has
    // nothing to give and leaves no pin behind.
    s57::CSencFeatureIterator none(state, CIterSenc::Id(L"AA5CELL2"), s57::CellVersion_Coverage);
    EXPECT_EQ(none.GetCell(), nullptr);
    EXPECT_FALSE(none.Next());
    s57::CSencFeatureIterator unknown(state, SCellIdentifier(L"ZZ5NONE0", 0x0105), s57::CellVersion_Current);
    EXPECT_FALSE(unknown.Next());
  }
  EXPECT_EQ(state->FindCellAccess(CIterSenc::Id(L"AA5CELL2"))->GetUseCount(s57::CellVersion_Coverage), 0);
}

TEST(SencIterator, LookupsFindLoadedCellsOnly) {
  CIterSenc senc;
  const auto state = senc.NewState();
  const SCellIdentifier one = CIterSenc::Id(L"AA5CELL1"), two = CIterSenc::Id(L"AA5CELL2");
  const s57::SFeatureIdentifier light{one, s57::SFoid{550, 2, 1}};
  // The checks down to the read count must come before the cells are held below, since they show
  // what a look-up does when nothing is loaded.
  EXPECT_EQ(s57::FindFeature(*state, light), nullptr) << "not loaded: not found, and not loaded by the look-up";
  EXPECT_EQ(s57::FindCell(*state, one), nullptr);
  EXPECT_EQ(senc.Reads(L"AA5CELL1", s57::CellVersion_Current), 0);
  {
    // These three keep their cells loaded to the end of the block. AA5CELL2 is held in its
    // previous version only, which the checks below depend on.
    s57::CSencFeatureIterator holdOne(state, one, s57::CellVersion_Current);
    s57::CSencFeatureIterator holdTwo(state, two, s57::CellVersion_Previous);
    s57::CSencFeatureIterator holdFar(state, CIterSenc::Id(L"AA5FAR01"), s57::CellVersion_Current);
    s57::CFeature* found = s57::FindFeature(*state, light);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ObjectCode(), kLights);
    EXPECT_EQ(s57::FindFeature(*state, {one, s57::SFoid{550, 99, 1}}), nullptr);
    // The look-up goes by the version asked for: the current version being loaded does not help a
    // request for the coverage version.
    EXPECT_EQ(s57::FindFeature(*state, light, s57::CellVersion_Coverage), nullptr) << "coverage version not loaded";
    EXPECT_EQ(s57::FindCell(*state, one), holdOne.GetCell());
    // FindCellRecord accepts the previous version when the current one is not loaded, whereas
    // FindCell on the next line finds nothing for the same cell.
    EXPECT_EQ(s57::FindCellRecord(*state, two), holdTwo.GetCell()) << "only the previous version is loaded";
    EXPECT_EQ(s57::FindCell(*state, two), nullptr);
    // The light's FOID is also in the neighbour (loaded, but beside the
    // cell), in a loaded cell far away and in the usage 4 cell over the
    // cell, not loaded yet.
    EXPECT_EQ(s57::FindFeaturesById(*state, light.foid, one), std::vector<s57::CFeature*>{found});
    // Now the neighbour's current version, which has a light with the same FOID, and the usage 4
    // cell are loaded too. Only the latter adds a result, as it overlaps the named cell, while the
    // neighbour starts at 22 east, beyond the cell's edge at 21.
    s57::CSencFeatureIterator holdTwoCurrent(state, two, s57::CellVersion_Current);
    s57::CSencFeatureIterator holdOver(state, CIterSenc::Id(L"AA4CELL1"), s57::CellVersion_Current);
    const std::vector<s57::CFeature*> both = s57::FindFeaturesById(*state, light.foid, one);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], found) << "the named cell first";
    EXPECT_EQ(both[1], s57::FindFeature(*state, {CIterSenc::Id(L"AA4CELL1"), light.foid}));
    EXPECT_TRUE(s57::FindFeaturesById(*state, light.foid, SCellIdentifier(L"ZZ5NONE0", 0x0105)).empty());
  }
  // The path is made of the product, the usage digit and the cell's name. It is compared letter
  // for letter, including the separator at its end.
  const std::wstring aux = s57::AuxiliaryFolderOfCell(*state, one).AsString();
  EXPECT_EQ(aux, senc.senc.Folder().AsString() + L"cells/ENC/5/AA5CELL1/auxillary/");
}

// Cells whose coverage overlaps an area feature's faces, each once, never
// through a coverage record saying "no coverage"; the visited cells stay
// pinned while the query lives.
TEST(SencIterator, CellsIntersectingArea) {
  CIterSenc senc;
  const auto state = senc.NewState();
  struct Row {
    // The row keeps the feature alive, which the query takes by reference.
    vc::CRefPtr<s57::CFeature> feature;
    std::vector<std::wstring> cells;
    const char* why;
  };
  // The first area overlaps coverage 1 and 8 of AA5CELL1 and also lies in AA5NOCOV, whose only
  // record has CATCOV 2, so that cell is missing from the list. The third area starts at 10.5
  // north, above the usage 5 cells, which end at 10.
  const Row rows[] = {
      {MakeArea(kDepare, {}, Rect(9.8, 9.2, 20.8, 20.2), 100), {L"AA5CELL1", L"AA4CELL1"},
       "two coverage areas of one cell overlap it: listed once; CATCOV 2 never"},
      {MakeArea(kDepare, {}, Rect(9.8, 9.2, 22.8, 22.2), 101), {L"AA5CELL2", L"AA4CELL1"},
       "a cell without a coverage file is read from its current version"},
      {MakeArea(kDepare, {}, Rect(11.5, 10.5, 20.8, 20.2), 102), {L"AA4CELL1"},
       "a cell whose extent does not reach the area"},
      {MakeArea(kDepare, {}, pvc::CGeoRect(), 103), {}, "a feature without faces"},
      {MakePoint(kLights, pvc::CGeoPos(Deg(9.5), Deg(20.5)), 104), {}, "a point has no area"},
  };
  for (const Row& row : rows) {
    std::vector<std::wstring> found;
    {
      s57::CCellsIntersectingArea query(*row.feature, state);
      for (const auto& entry : query.GetResult()) found.push_back(entry->identifier.name);
      EXPECT_TRUE(query.IsRegistered());
      // The query itself is the interest that holds the pins. For a feature without an area it
      // holds no cell at all.
      EXPECT_EQ(state->GetInterestCells(query).empty(), row.cells.empty()) << row.why;
    }
    // Both lists are sorted, so the order of the result is not tested, but a cell listed twice
    // still fails.
    std::sort(found.begin(), found.end());
    std::vector<std::wstring> expected = row.cells;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << row.why;
    // One state serves all rows, so a pin left by one query would show here before the next row is
    // run.
    for (const auto& [id, slot] : state->GetSlots())
      for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(slot->GetUseCount(kind), 0) << row.why;
  }
}

// Made on an open SENC object: registered with it, on its current state.
TEST(SencIterator, CellsIntersectingAreaOfAnOpenSenc) {
  CIterSenc senc;
  s57::CSenc opened;
  // Set before Open, so that the state made by opening reads its cells from the test's makers.
  opened.SetCellReader(senc.Reader());
  opened.Open(senc.senc.Folder(), false);
  const auto area = MakeArea(kDepare, {}, Rect(9.8, 9.2, 20.8, 20.2), 100);
  {
    s57::CCellsIntersectingArea query(*area, opened);
    EXPECT_EQ(query.GetSenc(), &opened);
    EXPECT_EQ(query.GetState(), opened.GetState());
    std::set<std::wstring> found;
    for (const auto& entry : query.GetResult()) found.insert(entry->identifier.name);
    EXPECT_EQ(found, (std::set<std::wstring>{L"AA5CELL1", L"AA4CELL1"}));
    EXPECT_FALSE(opened.GetState()->GetInterestCells(query).empty());
  }
  // The SENC is still open here, so the pins went with the query and not because the state was
  // closed.
  for (const auto& [id, slot] : opened.GetState()->GetSlots())
    for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(slot->GetUseCount(kind), 0);
  // The SENC's nested names are the iterators.
  static_assert(std::is_same_v<s57::CSenc::CSpatialIterator, s57::CSencSpatialIterator>);
  static_assert(std::is_same_v<s57::CSenc::CFeatureIterator, s57::CSencFeatureIterator>);
  // Comes last, after the final use of the SENC's state above.
  opened.Close();
}

} // namespace senc_iterator_test
