// The SENC iterators on the SENC of every sample set as the importer's tool
// installs it, its cells read back by the state from their cell files: a
// whole-world walk visits every cell once in band order and gives each
// feature once, a coverage walk gives exactly the coverage from the
// coverage files, both sides of the 180th meridian find AA3MSPAN, the
// feature look-up finds GDAL's FOIDs once a cell is loaded, and an area
// over part of the harbour cell's coverage lists that cell once.
#include "senc/CellsIntersectingArea.h"
#include "senc/SencIterator.h"
#include "senc/SencIteratorLookup.h"

#include <s57/model/Cell.h>

#include <plat/Process.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include "SencIteratorTestSupport.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace senc_iterator_test {

using s57::CCellQuery;
using s57::CSencSpatialIterator;
using s57::SCellIdentifier;

// The SENC of every sample set, installed once for the tests of this file
// by the importer's own tool.
class SampleSenc : public testing::Test {
protected:
  static void SetUpTestSuite() {
    senc = new sencstatetest::CTestSenc("qv_senciter_samples");
    const std::string folder = plat::text::ToUtf8(senc->Folder().AsString());
    const std::filesystem::path data = std::filesystem::path(QV_SHARED_DATA) / "s57";
    EXPECT_TRUE(SencToolSucceeds({"import", folder, (data / "ecdis_chart1").string()}));
    // One cell of the test sets has an update that skips a number and stays
    // out: the import's result is 2 (some cells failed), its exit status 1.
    std::string output;
    EXPECT_EQ(RunSencTool({"import", folder, (data / "iho_s58").string()}, output), 1) << output;
    EXPECT_NE(output.find("Result 2"), std::string::npos) << output;
    for (const char* file : {"noaa_US4MD81M/US4MD81M/US4MD81M.000", "noaa_US4MD81M/US4MD81M/US4MD81M.001",
                             "noaa_US4MD81M/US4MD81M/US4MD81M.002", "noaa_US4MD81M/US4MD81M/US4MD81M.003",
                             "noaa_US5HA24M/US5HA24M/US5HA24M.000"})
      EXPECT_TRUE(SencToolSucceeds({"cellfile", folder, (data / file).string()})) << file;
    const auto state = NewState();
    for (const auto& [id, slot] : state->GetSlots()) cells.push_back(id);
    EXPECT_EQ(cells.size(), 19u);
  }
  static void TearDownTestSuite() {
    delete senc;
    senc = nullptr;
    cells.clear();
  }

  static std::shared_ptr<s57::CSencState> NewState() {
    return std::make_shared<s57::CSencState>(senc->Folder(), L"", 0);
  }

  static sencstatetest::CTestSenc* senc;
  static std::vector<SCellIdentifier> cells;
};

sencstatetest::CTestSenc* SampleSenc::senc = nullptr;
std::vector<SCellIdentifier> SampleSenc::cells;

CCellQuery SencBandsQuery() {
  CCellQuery query;
  for (uint16_t band : s57::SencBandList()) query.bands.push_back({band, 0});
  return query;
}

std::set<SCellIdentifier> HeldBy(const s57::CSencState& state, const s57::CSencAreaInterest& interest) {
  std::set<SCellIdentifier> held;
  for (const s57::CCellAccess* slot : state.GetInterestCells(interest)) held.insert(slot->GetIdentifier());
  return held;
}

TEST_F(SampleSenc, WholeWorldWalkVisitsEveryCellOnceInBandOrderWithEachFeatureOnce) {
  const auto state = NewState();
  s57::CSencAreaInterest interest;
  state->RegisterInterest(interest, state);
  CCellQuery query = SencBandsQuery();
  query.interest = &interest;
  std::vector<SCellIdentifier> visited;
  std::vector<size_t> bandOfVisit;
  int withoutPosition = 0;
  {
    CSencSpatialIterator it(state, query);
    for (size_t band = 0; it.Next(); ++band)
      for (s57::CSpatialIterator_Cells& c = it.Cells(); c.Next();) {
        const SCellIdentifier id = c.Current().identifier;
        visited.push_back(id);
        bandOfVisit.push_back(band);
        EXPECT_EQ(id.productAndUsage, it.Current()) << "a cell comes in its own band";
        std::multiset<const s57::CFeature*> seen, expected;
        for (s57::CSpatialIterator_Features& f = c.Features(); f.Next();) seen.insert(f.Current());
        const s57::CCell* cell = state->FindCellAccess(id)->GetLoadedCell(s57::CellVersion_Current);
        ASSERT_NE(cell, nullptr) << plat::text::ToUtf8(id.name);
        for (const s57::CFeature* f : cell->GetDiscreteFeatures()) {
          if (f->IsNoCoverage()) continue;
          // A feature without any position lies in no area.
          if (s57::CFeatureSpatialIndex::GetFeatureExtent(*f).IsEmpty())
            ++withoutPosition;
          else
            expected.insert(f);
        }
        EXPECT_EQ(seen, expected) << plat::text::ToUtf8(id.name);
      }
  }
  EXPECT_EQ(std::set<SCellIdentifier>(visited.begin(), visited.end()),
            std::set<SCellIdentifier>(cells.begin(), cells.end()));
  EXPECT_EQ(visited.size(), cells.size()) << "each cell once";
  EXPECT_EQ(withoutPosition, 2) << "two soundings of the faulty test cell AA500006 keep no sounding";
  for (size_t i = 1; i < visited.size(); ++i) {
    EXPECT_LE(bandOfVisit[i - 1], bandOfVisit[i]);
    EXPECT_GE(visited[i - 1].Usage(), visited[i].Usage()) << "ENC usages from 6 down to 1";
  }
  EXPECT_EQ(HeldBy(*state, interest), std::set<SCellIdentifier>(cells.begin(), cells.end()));
  state->UnregisterInterest(interest);
}

TEST_F(SampleSenc, CoverageWalkGivesExactlyEachCellsCoverageFromItsCoverageFile) {
  const auto state = NewState();
  CCellQuery query = SencBandsQuery();
  query.mode = 4;
  CSencSpatialIterator it(state, query);
  size_t visited = 0;
  while (it.Next())
    for (s57::CSpatialIterator_Cells& c = it.Cells(); c.Next();) {
      ++visited;
      const SCellIdentifier id = c.Current().identifier;
      std::multiset<const s57::CFeature*> seen, expected;
      for (s57::CSpatialIterator_Features& f = c.Features(); f.Next();) seen.insert(f.Current());
      const s57::CCellAccess* slot = state->FindCellAccess(id);
      const s57::CCell* coverage = slot->GetLoadedCell(s57::CellVersion_Coverage);
      ASSERT_NE(coverage, nullptr) << plat::text::ToUtf8(id.name);
      EXPECT_EQ(slot->GetLoadedCell(s57::CellVersion_Current), nullptr) << "the current file is not read";
      for (const s57::CFeature* f : coverage->GetDiscreteFeatures())
        if (f->IsCoverage()) expected.insert(f);
      if (id.name.rfind(L"AA5C1", 0) != 0 && id.name != L"AA4C1XMS") {
        EXPECT_FALSE(expected.empty()) << plat::text::ToUtf8(id.name) << ": only the chart 1 cells have no M_COVR";
      }
      EXPECT_EQ(seen, expected) << plat::text::ToUtf8(id.name);
    }
  EXPECT_EQ(visited, cells.size());
}

TEST_F(SampleSenc, RectanglesEitherSideOf180FindTheCellAcrossIt) {
  const auto state = NewState();
  struct Row {
    pvc::CGeoRect area;
    std::set<std::wstring> cells;
    const char* why;
  };
  const Row rows[] = {
      {Rect(0.5, -0.5, -179.5, -179.9), {L"AA3MSPAN"}, "just east of 180"},
      {Rect(0.5, -0.5, 179.9, 179.5), {L"AA3MSPAN"}, "just west of 180"},
      {Rect(-49, -50, 1, 0), {}, "a rectangle missing every cell"},
  };
  for (const Row& row : rows) {
    s57::CSencAreaInterest interest;
    state->RegisterInterest(interest, state);
    CCellQuery query = SencBandsQuery();
    query.interest = &interest;
    query.area = row.area;
    std::set<std::wstring> found;
    {
      CSencSpatialIterator it(state, query);
      while (it.Next())
        for (s57::CSpatialIterator_Cells& c = it.Cells(); c.Next();) found.insert(c.Current().identifier.name);
    }
    EXPECT_EQ(found, row.cells) << row.why;
    std::set<std::wstring> held;
    for (const auto& id : HeldBy(*state, interest)) held.insert(id.name);
    EXPECT_EQ(held, row.cells) << row.why;
    state->UnregisterInterest(interest);
  }
}

// FOIDs and classes of US5HA24M.000 as GDAL 3.6.2 lists them:
//   OGR_S57_OPTIONS=RETURN_PRIMITIVES=OFF ogrinfo -ro -q US5HA24M.000 LIGHTS (BOYLAT, DEPARE, LNDARE, SOUNDG, M_COVR)
// (ogrinfo prints FIDN as a signed integer: -19504486 is 4275462810.)
TEST_F(SampleSenc, FeatureLookupFindsGdalsFeaturesOnceTheBuiltCellIsLoaded) {
  const std::pair<s57::SFoid, uint32_t> rows[] = {
      {{550, 275512654u, 4226}, 75},  {{550, 275512721u, 4226}, 17},    {{550, 275505762u, 4226}, 42},
      {{550, 273618448u, 4227}, 71},  {{550, 2802278132u, 10005}, 129}, {{550, 4275462810u, 10005}, 302},
  };
  const auto state = NewState();
  const SCellIdentifier harbour(L"US5HA24M", 0x0105);
  for (const auto& [foid, objl] : rows) EXPECT_EQ(s57::FindFeature(*state, {harbour, foid}), nullptr);
  EXPECT_EQ(state->FindCellAccess(harbour)->GetLoadedCell(s57::CellVersion_Current), nullptr);
  s57::CSencFeatureIterator hold(state, harbour, s57::CellVersion_Current);
  ASSERT_NE(hold.GetCell(), nullptr);
  for (const auto& [foid, objl] : rows) {
    const s57::CFeature* f = s57::FindFeature(*state, {harbour, foid});
    ASSERT_NE(f, nullptr) << foid.fidn;
    EXPECT_EQ(f->ObjectCode(), objl) << foid.fidn;
  }
}

// The harbour cell's data coverage (its M_COVR with CATCOV 1) leaves a notch
// in its south edge between -156.7277 and -156.7000, up to 20.7991 north.
TEST_F(SampleSenc, AnAreaOverPartOfTheHarbourCoverageListsTheHarbourCellOnce) {
  const auto state = NewState();
  struct Row {
    pvc::CGeoRect area;
    std::vector<std::wstring> cells;
    const char* why;
  };
  const Row rows[] = {
      {Rect(20.86, 20.85, -156.69, -156.70), {L"US5HA24M"}, "inside the data coverage"},
      {Rect(20.86, 20.85, -156.60, -156.65), {L"US5HA24M"}, "across the coverage's east edge"},
      {Rect(20.7985, 20.7972, -156.712, -156.718), {}, "in the notch: within the cell's extent, not its coverage"},
      {Rect(0.5, -0.5, -179.5, 179.5), {L"AA3MSPAN"}, "across the 180th meridian"},
      {Rect(21.5, 21.4, -157.0, -157.1), {}, "away from every cell"},
  };
  for (const Row& row : rows) {
    const auto area = MakeArea(kDepare, {}, row.area, 1);
    std::vector<std::wstring> found;
    {
      s57::CCellsIntersectingArea query(*area, state);
      for (const auto& entry : query.GetResult()) found.push_back(entry->identifier.name);
    }
    EXPECT_EQ(found, row.cells) << row.why;
    for (const auto& [id, slot] : state->GetSlots())
      for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(slot->GetUseCount(kind), 0) << row.why;
  }
}

} // namespace senc_iterator_test
