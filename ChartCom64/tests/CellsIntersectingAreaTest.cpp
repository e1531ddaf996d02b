// Cells intersecting an area: a cell counts when one of its data coverage
// areas (M_COVR, CATCOV 1) overlaps the feature's area face by face.
#include "senc/CellsIntersectingArea.h"

#include <s57/model/FeatureSpatialIndex.h>

#include <gtest/gtest.h>

#include "SencIteratorTestSupport.h"

namespace senc_iterator_test {

TEST(CellsIntersectingArea, CoverageAreasMeetingAFeaturesArea) {
  const auto area = MakeArea(kDepare, {}, Rect(10, 9, 21, 20), 1);
  // rings is a reference into the feature, so area must stay in scope for as long as it is used.
  const auto& rings = *static_cast<const s57::CFeature_Area&>(*area).Rings();
  ASSERT_EQ(rings.Faces().size(), 1u);

  const auto over = MakeCoverage(Rect(9.5, 8, 22, 20.5), 10);
  const auto overToo = MakeCoverage(Rect(11, 9.5, 20.5, 19), 11);
  const auto apart = MakeCoverage(Rect(10, 9, 23, 22), 12);
  // This rectangle covers the shared ground from 9 to 10 north and 20 to 21 east, so only its
  // CATCOV value can rule it out. The one named apart begins at 22 east, beyond the feature's edge
  // at 21.
  const auto noCoverage = MakeCoverage(Rect(11, 8, 22, 19), 13, "2");
  const auto depthArea = MakeArea(kDepare, {}, Rect(11, 8, 22, 19), 14);
  const auto point = MakePoint(75, pvc::CGeoPos(Deg(9.5), Deg(20.5)), 15);
  struct Row {
    std::vector<s57::CFeature*> features;
    bool meets;
    const char* why;
  };
  const Row rows[] = {
      {{over.get()}, true, "a coverage area overlapping the feature"},
      {{apart.get()}, false, "a coverage area beside it"},
      {{noCoverage.get()}, false, "CATCOV 2 is no coverage, however much it overlaps"},
      {{depthArea.get(), point.get()}, false, "areas and points of other classes"},
      {{}, false, "a cell without features"},
  };
  for (const Row& row : rows) {
    CListFeatures features(row.features);
    EXPECT_EQ(s57::CoverageMeetsArea(rings, features), row.meets) << row.why;
  }
  // The walk stops at the first overlapping coverage area.
  CListFeatures two({apart.get(), over.get(), overToo.get()});
  EXPECT_TRUE(s57::CoverageMeetsArea(rings, two));
  // The first area is read and does not overlap, the second is read and does. The third would
  // overlap too but is never reached, so the count is 2 of 3.
  EXPECT_EQ(two.Visited(), 2u);
}

TEST(CellsIntersectingArea, AFeatureWithoutFacesMeetsNothing) {
  const auto empty = MakeArea(kDepare, {}, pvc::CGeoRect(), 1);
  const auto& rings = *static_cast<const s57::CFeature_Area&>(*empty).Rings();
  EXPECT_TRUE(rings.Faces().empty());
  // Nearly the whole world, so any feature with a face would overlap it and the false result can
  // come only from the missing faces.
  const auto everywhere = MakeCoverage(Rect(80, -80, 179, -179), 10);
  CListFeatures features({everywhere.get()});
  EXPECT_FALSE(s57::CoverageMeetsArea(rings, features));
  EXPECT_EQ(features.Visited(), 0u) << "nothing to compare: the cell is not read";
}

} // namespace senc_iterator_test
