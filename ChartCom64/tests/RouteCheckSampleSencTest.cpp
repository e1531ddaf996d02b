// The route check on the SENC of every sample set as the demo installs it: a
// leg from open water south of US5HA24M's coverage into Lahaina harbour has
// no data only outside the coverage, in the leg's direction; the point
// hazards beside it are reported exactly when they lie within the hit
// distance (GDAL's ellipsoidal distances as the reference); a leg across
// 180 degrees inside AA3MSPAN's coverage has no gap; and the checker gives
// these legs' areas in type order for both kinds of line.
#include "senc/CategoryRules.h"
#include "senc/RouteCheck.h"
#include "senc/RouteCheckAlongLine.h"

#include <s57/model/Feature.h>
#include <s57/store/CellDirectory.h>

#include <gtest/gtest.h>

#include "RouteCheckTestSupport.h"
#include "SampleSencCellTestSupport.h"

#include <map>
#include <memory>

namespace route_check_sample_test {

using route_check_test::Leg;
using route_check_test::SDeg;
using s57::CIntersectingFeaturesAndNoData_Line;

// The leg along 156.684 W from 20.78 N (south of the coverage, whose
// southern edge there is 20.7967972 N) to 20.90 N.
const SDeg kHarbourFrom{20.78, -156.684};
const SDeg kHarbourTo{20.90, -156.684};
const SDeg kHarbourCoverageEdge{20.7967972, -156.684};

// The point WRECKS, UWTROC and OBSTRN of US5HA24M within 700 m of that leg,
// by FIDN, with their ellipsoidal distance in metres from GDAL 3.6's SQLite
// dialect, for each of the three layers:
//   ogrinfo -ro -q -dialect SQLite US5HA24M.000 -sql "SELECT FIDN,
//     ST_Distance(geometry, ST_GeomFromText('LINESTRING(-156.684 20.78,
//     -156.684 20.90)', 4326), 1) AS d FROM WRECKS WHERE
//     ST_GeometryType(geometry) = 'POINT' AND d < 700"
const std::map<uint32_t, double> kHarbourHazards = {
    {255041133, 335.295498540107}, {275509178, 417.252788777076}, {275506226, 205.446878264293},
    {275506229, 229.159645912923}, {275506231, 253.329355671306}, {275506228, 227.338386216785},
    {275506223, 420.649824765403},
};

constexpr double kSafetyDistance = 300.0;  // above the harbour cell's 60 m, so the hit distance

class RouteCheckSampleSenc : public testing::Test {
protected:
  static void SetUpTestSuite() {
    store = sample_senc_test::NewSampleSenc("qv_routecheck_samples", true, true);
    senc = new s57::CSenc;
    senc->Open(store->Folder(), false);
  }
  static void TearDownTestSuite() {
    delete senc;
    senc = nullptr;
    delete store;
    store = nullptr;
  }

  static sencstatetest::CTestSenc* store;
  static s57::CSenc* senc;
};

sencstatetest::CTestSenc* RouteCheckSampleSenc::store = nullptr;
s57::CSenc* RouteCheckSampleSenc::senc = nullptr;

TEST_F(RouteCheckSampleSenc, OpenWaterIntoTheHarbourHasNoDataOutsideTheCoverageOnly) {
  for (const bool rhumb : {false, true}) {
    const CIntersectingFeaturesAndNoData_Line found(*senc, Leg(kHarbourFrom, kHarbourTo, rhumb), kSafetyDistance);
    ASSERT_EQ(found.NoData().size(), 1u);
    const auto& gap = found.NoData()[0];
    EXPECT_NEAR(gap.from.Lat(), kHarbourFrom.lat, 1e-6);
    EXPECT_NEAR(gap.to.Lat(), kHarbourCoverageEdge.lat, 2e-6) << "up to the coverage, northwards";
    EXPECT_NEAR(gap.to.Lon(), kHarbourCoverageEdge.lon, 2e-6);

    const CIntersectingFeaturesAndNoData_Line inside(*senc, Leg({20.85, -156.684}, kHarbourTo, rhumb),
                                                     kSafetyDistance);
    EXPECT_TRUE(inside.NoData().empty());
  }
}

TEST_F(RouteCheckSampleSenc, PointHazardsAreReportedWithinTheHitDistance) {
  const CIntersectingFeaturesAndNoData_Line found(*senc, Leg(kHarbourFrom, kHarbourTo), kSafetyDistance);
  std::map<uint32_t, const CIntersectingFeaturesAndNoData_Line::SFeature*> points;
  for (const auto& hit : found.Features())
    if (hit.feature->Geometry() == s57::FG_Point) points[hit.feature->Foid().fidn] = &hit;
  int reported = 0;
  for (const auto& [fidn, distance] : kHarbourHazards) {
    const auto it = points.find(fidn);
    if (distance < kSafetyDistance - 1.0) {
      ASSERT_NE(it, points.end()) << fidn << " at " << distance << " m";
      EXPECT_EQ(it->second->cell->identifier.name, L"US5HA24M");
      ASSERT_EQ(it->second->intersections.size(), 1u);
      const auto& record = it->second->intersections[0];
      EXPECT_NEAR(record.p0.Lon(), kHarbourFrom.lon, 2e-6) << "the foot lies on the leg";
      ASSERT_TRUE(record.featurePosition);
      EXPECT_NEAR(record.p0.Lat(), record.featurePosition->Lat(), 2e-5) << "level with the hazard";
      ++reported;
    } else if (distance > kSafetyDistance + 1.0) {
      EXPECT_EQ(it, points.end()) << fidn << " at " << distance << " m";
    }
  }
  EXPECT_EQ(reported, 4);
}

// A leg into Lahaina boat basin along 156.6795 W. The basin's two range
// beacons (BCNSPP) are listed by the C_AGGR "Lahaina Boat Basin Range" and so
// are no discrete features of the cell; BCNSPP RCID 8 lies beyond the hit
// distance. Ellipsoidal distances in metres from GDAL 3.6:
//   ogrinfo -ro -q -dialect SQLite US5HA24M.000 -sql "SELECT RCID, FIDN,
//     ST_Distance(geometry, ST_GeomFromText('LINESTRING(-156.6795 20.8660,
//     -156.6795 20.8800)', 4326), 1) AS d FROM BCNSPP WHERE d < 500"
TEST_F(RouteCheckSampleSenc, TheRangeBeaconsOfACollectionAreReportedBesideTheBasinLeg) {
  const std::map<uint32_t, double> kBeacons = {
      {275512734, 102.726354401364}, {275512740, 75.764975026371}, {1184230191, 172.21043477373}};
  constexpr double kBasinSafetyDistance = 150.0;
  constexpr uint32_t kBcnspp = 9, kBoylat = 17;
  const CIntersectingFeaturesAndNoData_Line found(*senc, Leg({20.8660, -156.6795}, {20.8800, -156.6795}),
                                                  kBasinSafetyDistance);
  std::map<uint32_t, const CIntersectingFeaturesAndNoData_Line::SFeature*> beacons;
  int buoys = 0;
  for (const auto& hit : found.Features()) {
    if (hit.feature->ObjectCode() == kBcnspp) beacons[hit.feature->Foid().fidn] = &hit;
    if (hit.feature->ObjectCode() == kBoylat) ++buoys;
  }
  EXPECT_EQ(buoys, 7) << "the lateral buoys of the channel as before";
  for (const auto& [fidn, distance] : kBeacons) {
    const auto it = beacons.find(fidn);
    if (distance > kBasinSafetyDistance) {
      EXPECT_EQ(it, beacons.end()) << fidn << " at " << distance << " m";
      continue;
    }
    ASSERT_NE(it, beacons.end()) << fidn << " at " << distance << " m";
    EXPECT_EQ(it->second->feature->Foid().agen, 550);
    EXPECT_EQ(it->second->feature->Foid().fids, 4226);
    ASSERT_EQ(it->second->intersections.size(), 1u);
    const auto& record = it->second->intersections[0];
    ASSERT_TRUE(record.featurePosition);
    EXPECT_NEAR(record.p0.Lon(), -156.6795, 2e-6) << "the foot lies on the leg";
  }
  EXPECT_EQ(beacons.size(), 2u);
}

TEST_F(RouteCheckSampleSenc, ALegAcrossTheDateLineInsideAA3MSPANHasNoGap) {
  for (const bool rhumb : {false, true}) {
    const CIntersectingFeaturesAndNoData_Line across(*senc, Leg({0.0, 179.0}, {0.0, -179.0}, rhumb), 0.0);
    EXPECT_TRUE(across.NoData().empty()) << (rhumb ? "rhumb" : "great circle");
    // From outside the coverage at 176 E: the gap up to 177 E only.
    const CIntersectingFeaturesAndNoData_Line from(*senc, Leg({0.0, 176.0}, {0.0, -179.0}, rhumb), 0.0);
    ASSERT_EQ(from.NoData().size(), 1u);
    EXPECT_NEAR(from.NoData()[0].from.Lon(), 176.0, 1e-6);
    EXPECT_NEAR(from.NoData()[0].to.Lon(), 177.0, 1e-5);
  }
}

TEST_F(RouteCheckSampleSenc, TheCheckerOnTheseLegs) {
  for (const bool rhumb : {false, true}) {
    s57::CRouteChecker checker(*senc, 10.0, kSafetyDistance);
    checker.CheckLeg(Leg(kHarbourFrom, kHarbourTo, rhumb));
    const auto areas = checker.MakeAreas();
    ASSERT_FALSE(areas.empty());
    for (size_t i = 1; i < areas.size(); ++i) EXPECT_LT(areas[i - 1].type, areas[i].type);
    const auto noData = std::find_if(areas.begin(), areas.end(), [](const auto& a) { return a.type == s57::NoData; });
    ASSERT_NE(noData, areas.end());
    ASSERT_EQ(noData->runs.size(), 1u);
    EXPECT_NEAR(noData->runs[0].end.Lat(), kHarbourCoverageEdge.lat, 2e-6);
    for (const auto& area : areas) {
      EXPECT_LE(area.type, s57::PSSA);
      for (size_t i = 1; i < area.runs.size(); ++i)
        EXPECT_LT(area.runs[i - 1].end.lat, area.runs[i].start.lat) << "runs along the leg, not touching";
      if (area.type == s57::NoData) continue;
      for (const auto& run : area.runs) {
        ASSERT_FALSE(run.features.empty());
        EXPECT_EQ(run.features[0].id.cell.name, L"US5HA24M");
      }
    }

    checker.CheckLeg(Leg({0.0, 179.0}, {0.0, -179.0}, rhumb));
    for (const auto& area : checker.MakeAreas()) EXPECT_NE(area.type, s57::NoData) << "across 180 degrees";
  }
}

} // namespace route_check_sample_test
