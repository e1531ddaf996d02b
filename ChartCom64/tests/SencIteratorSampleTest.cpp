// The SENC iterators and look-ups on the harbour cell US5HA24M, its
// features made from the sample cell's records the way the cell builder
// makes them and served by a made-up SENC: a whole-world walk gives each
// feature once, a coverage walk exactly the coverage, the feature look-up
// finds the features GDAL lists once the cell is loaded, and an area over
// part of the coverage lists the cell once.
#include "senc/CellsIntersectingArea.h"
#include "senc/SencIterator.h"
#include "senc/SencIteratorLookup.h"

#include <gtest/gtest.h>

#include "../../Libraries/tests/s57/SampleCellFeatures.h"
#include "SencIteratorTestSupport.h"

#include <filesystem>
#include <set>

namespace senc_iterator_test {

using s57::CCellQuery;
using s57::CSencSpatialIterator;

// A made-up SENC of one cell. The makers set up in the constructor capture this and use its lists
// when they are called, so the object must stay in place while a state can still read from it.
class CHarbourSenc : public CMadeUpSenc {
public:
  CHarbourSenc() : CMadeUpSenc("qv_senciter_harbour") {
    features = s57test::MakeCellFeatures(std::filesystem::path(QV_SHARED_DATA) /
                                         "s57/noaa_US5HA24M/US5HA24M/US5HA24M.000");
    // A feature named in slaves goes to that list, any other to discrete, and a coverage feature
    // is put in coverage as well. The lists share the same objects, which lets the tests compare
    // feature pointers instead of FOIDs.
    for (const auto& f : features->features) {
      (features->slaves.count(f.get()) != 0 ? slaves : discrete).push_back(f);
      if (f->IsCoverage()) {
        coverage.push_back(f);
        // The first coverage area replaces the empty start value, later ones widen it. The extent
        // is thus a plain rectangle around the data coverage, and a notch in the coverage's edge
        // still lies inside it.
        extent = extent.IsEmpty() ? Bounds(*f) : extent.Union(Bounds(*f));
      }
    }
    s57::CCellDirectoryEntry entry = sencstatetest::CTestSenc::Entry(L"US5HA24M", 0x0105, 0, 0, 0, 0, 15000);
    // These replace the zeros given to Entry above. Both have to be set before the entry is handed
    // on with its makers.
    entry.extent = entry.extentWithLights = extent;
    AddCellMakers(entry, {{s57::CellVersion_Current,
                           [this](const s57::CCellDirectoryEntry& e) { return MakeCell(e, discrete, slaves); }},
                          {s57::CellVersion_Coverage,
                           [this](const s57::CCellDirectoryEntry& e) { return MakeCell(e, coverage); }}});
    senc.SaveDirectory();
  }

  // Takes area features with rings only: the cast is unchecked and the rings are dereferenced. The
  // reference must not be used after the feature is gone.
  static const pvc::CGeoRect& Bounds(const s57::CFeature& f) {
    return static_cast<const s57::CFeature_Area&>(f).Rings()->Bounds();
  }

  const s57::SCellIdentifier id{L"US5HA24M", 0x0105};
  std::unique_ptr<s57test::SCellFeatures> features;
  FeatureList discrete, slaves, coverage;
  pvc::CGeoRect extent;
};

// Runs the iterator to its end. The count is of visits, not of different cells, and the multiset
// keeps repeats, so a cell or feature given twice makes a comparison fail.
std::multiset<const s57::CFeature*> WalkFeatures(CSencSpatialIterator& it, int& cells) {
  std::multiset<const s57::CFeature*> seen;
  cells = 0;
  while (it.Next())
    for (s57::CSpatialIterator_Cells& c = it.Cells(); c.Next();) {
      ++cells;
      for (s57::CSpatialIterator_Features& f = c.Features(); f.Next();) seen.insert(f.Current());
    }
  return seen;
}

TEST(SencIteratorSample, WholeWorldAndCoverageWalksOfTheHarbourCell) {
  CHarbourSenc harbour;
  // Stops the test on a mismatch, because coverage[0] is read further down.
  ASSERT_EQ(harbour.coverage.size(), 1u) << "ogrinfo lists one M_COVR with CATCOV 1 (and one with CATCOV 2)";
  const auto state = harbour.NewState();
  CCellQuery query;
  for (uint16_t band : s57::SencBandList()) query.bands.push_back({band, 0});

  std::multiset<const s57::CFeature*> expected;
  for (const auto& f : harbour.discrete)
    if (!f->IsNoCoverage()) expected.insert(f.get());
  int cells = 0;
  {
    CSencSpatialIterator it(state, query);
    EXPECT_EQ(WalkFeatures(it, cells), expected) << "each discrete feature once; no-coverage records never";
  }
  EXPECT_EQ(cells, 1);

  query.mode = 4;
  {
    CSencSpatialIterator it(state, query);
    const auto seen = WalkFeatures(it, cells);
    EXPECT_EQ(seen, (std::multiset<const s57::CFeature*>{harbour.coverage[0].get()}));
  }
  // The count covers both walks on this state, so the first walk and the coverage walk together
  // read the coverage version once.
  EXPECT_EQ(harbour.Reads(harbour.id, s57::CellVersion_Coverage), 1) << "read from the coverage file";
}

// FOIDs and classes of US5HA24M.000 as GDAL 3.6.2 lists them:
//   OGR_S57_OPTIONS=RETURN_PRIMITIVES=OFF ogrinfo -ro -q US5HA24M.000 LIGHTS (BOYLAT, DEPARE, LNDARE, SOUNDG, M_COVR)
// (ogrinfo prints FIDN as a signed integer: -19504486 is 4275462810.)
TEST(SencIteratorSample, FeatureLookupFindsGdalsFeaturesOnceTheCellIsLoaded) {
  struct Row {
    s57::SFoid foid;
    uint32_t objl;
  };
  // The last two rows are the cell's two M_COVR records. The one with CATCOV 2 is found as well:
  // the look-up does not leave out no-coverage records as a walk does.
  const Row rows[] = {
      {{550, 275512654u, 4226}, 75},  {{550, 275512721u, 4226}, 17}, {{550, 275505762u, 4226}, 42},
      {{550, 273618448u, 4227}, 71},  {{550, 2802278132u, 10005}, 129}, {{550, 4275462810u, 10005}, 302},
      {{550, 4275462811u, 10005}, 302},
  };
  CHarbourSenc harbour;
  const auto state = harbour.NewState();
  for (const Row& row : rows) EXPECT_EQ(s57::FindFeature(*state, {harbour.id, row.foid}), nullptr);
  EXPECT_EQ(harbour.Reads(harbour.id, s57::CellVersion_Current), 0) << "the look-up never loads";
  // Loads the cell and pins it for the rest of the test. It has to come after the checks above,
  // which need the cell not loaded.
  s57::CSencFeatureIterator hold(state, harbour.id, s57::CellVersion_Current);
  for (const Row& row : rows) {
    const s57::CFeature* f = s57::FindFeature(*state, {harbour.id, row.foid});
    ASSERT_NE(f, nullptr) << row.foid.fidn;
    EXPECT_EQ(f->ObjectCode(), row.objl) << row.foid.fidn;
    EXPECT_EQ(s57::FindFeaturesById(*state, row.foid, harbour.id).size(), 1u) << row.foid.fidn;
  }
}

TEST(SencIteratorSample, AnAreaOverPartOfTheCoverageListsTheCellOnce) {
  CHarbourSenc harbour;
  const auto state = harbour.NewState();
  struct Row {
    pvc::CGeoRect area;
    size_t found;
    const char* why;
  };
  // Rect takes north, south, east, west: the first row runs from 20.85 to 20.86 north and from
  // 156.70 to 156.69 west.
  const Row rows[] = {
      {Rect(20.86, 20.85, -156.69, -156.70), 1, "inside the data coverage"},
      {Rect(20.86, 20.85, -156.60, -156.65), 1, "across the coverage's east edge"},
      {Rect(20.7985, 20.7972, -156.712, -156.718), 0,
       "in the notch of the coverage's south edge: within the cell's extent, outside its coverage"},
      {Rect(21.5, 21.4, -157.0, -157.1), 0, "away from the cell"},
  };
  for (const Row& row : rows) {
    const auto area = MakeArea(kDepare, {}, row.area, 1);
    s57::CCellsIntersectingArea query(*area, state);
    ASSERT_EQ(query.GetResult().size(), row.found) << row.why;
    if (row.found == 1) {
      EXPECT_EQ(query.GetResult()[0]->identifier, harbour.id);
    }
  }
}

} // namespace senc_iterator_test
