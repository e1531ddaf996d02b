// The route check on small SENCs written by the test: a leg split at an
// area's boundary (whole, crossed, from the boundary, short pieces, a
// crossing met twice, zero length), the view the split works in, the hit
// distances, the claims of cells band by band (berthing first, the first
// of two cells of a band), no-data gaps, point, line, area and sounding
// hits, and the checker's areas and runs.
#include "senc/CategoryRules.h"
#include "senc/RouteCheck.h"
#include "senc/RouteCheckAlongLine.h"
#include "senc/RouteCheckLineSplit.h"

#include <s57/model/Vector_Areas.h>

#include <vc/GeoPix_Cyl.h>

#include <gtest/gtest.h>

#include "RouteCheckTestSupport.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace route_check_test {

namespace {

using s57::CIntersectingFeaturesAndNoData_Line;

constexpr uint16_t kWrecks = 159;
constexpr uint16_t kCblohd = 21;
constexpr uint16_t kBoylat = 17;
constexpr uint16_t kResare = 112;
constexpr uint16_t kDepare = 42;
constexpr uint16_t kExpsou = 93;
constexpr uint16_t kValsou = 179;
constexpr uint16_t kDrval1 = 87;
constexpr uint16_t kDrval2 = 88;
constexpr uint16_t kRestrn = 131;

const vc::CFace& FirstFace(const s57::CFeature& area) {
  return *static_cast<const s57::CFeature_Area&>(area).Rings()->Faces().at(0);
}

double LengthOf(const geo::CGeoLine& line) { return line.Length(line.Point1(), line.Point2()).GetMetres(); }

// Within 20 cm (a great circle along a parallel bulges a few centimetres).
void ExpectNear(const pvc::CGeoPos& actual, const SDeg& expected, const char* what) {
  EXPECT_NEAR(actual.Lat(), expected.lat, 2e-6) << what;
  EXPECT_NEAR(actual.Lon(), expected.lon, 2e-6) << what;
}

const CIntersectingFeaturesAndNoData_Line::SFeature* FindHit(const CIntersectingFeaturesAndNoData_Line& found,
                                                             uint32_t fidn) {
  for (const auto& hit : found.Features())
    if (hit.feature->Foid().fidn == fidn) return &hit;
  return nullptr;
}

} // namespace

TEST(RouteCheckLineSplit, TheViewOfATenKilometreSquare) {
  // 10 km square on the equator, scale from the square: 1:5000, 1 m pixels,
  // (10000 + 40) x 1.1 pixels each way.
  const int32_t side = static_cast<int32_t>(std::ceil(10000.0 / (60.0 * 1852.0) * 1e7));
  const pvc::CGeoRect equator(side / 2, -(side - side / 2), side / 2, -(side - side / 2));
  vc::CGeoPix_Cyl view(pvc::CGeoRect::FromAngles(85.0, -85.0, 180.0, -180.0));
  s57::PrepareLineView(view, equator, 0);
  EXPECT_EQ(view.DisplayScale(), 5000u);
  EXPECT_DOUBLE_EQ(view.PixelSizeMetres().GetMetres() * view.DisplayScale(), 1.0);
  EXPECT_EQ(view.GetSize().Width, 11044);
  EXPECT_EQ(view.GetSize().Height, 11044);
  EXPECT_TRUE(view.Extent().ContainsRect(equator));

  // At 60 degrees the same ground square: the count across divided by
  // cos 60 once more.
  const int32_t lonSide = static_cast<int32_t>(std::ceil(10000.0 / (60.0 * 1852.0 * 0.5) * 1e7));
  const pvc::CGeoRect north(600000000 + side / 2, 600000000 - side / 2, lonSide / 2, -lonSide / 2);
  vc::CGeoPix_Cyl far(pvc::CGeoRect::FromAngles(85.0, -85.0, 180.0, -180.0));
  s57::PrepareLineView(far, north, 5000);
  EXPECT_NEAR(far.GetSize().Width, 22044, 1);
  EXPECT_NEAR(far.GetSize().Height, 11044, 1);
  EXPECT_TRUE(far.Extent().ContainsRect(north));
}

TEST(RouteCheckLineSplit, PiecesInsideAndOutsideAFace) {
  const auto box = MakeBoxArea(kDepare, {}, 10.01, 9.99, 20.01, 19.99, 1);
  const double fourMetres = 4.0 / (60.0 * 1852.0);
  const auto strip = MakeBoxArea(kDepare, {}, 10.0 + fourMetres, 10.0 - fourMetres, 20.01, 19.99, 2);
  // The ring starts at a node in the middle of the north side: a leg
  // through that node meets the boundary there on two segments.
  const auto noded =
      MakeRingArea(kDepare, {}, {{10.01, 20.0}, {10.01, 20.01}, {9.99, 20.01}, {9.99, 19.99}, {10.01, 19.99}}, 3);
  struct Case {
    const char* what;
    const s57::CFeature* area;
    SDeg from, to;
    size_t inside, outside;
    double insideMetres;  // length of all inside pieces
  };
  const Case cases[] = {
      {"wholly inside", box.get(), {10.0, 19.995}, {10.0, 20.005}, 1, 0, LengthOf(*Leg({10.0, 19.995}, {10.0, 20.005}))},
      {"in and out again", box.get(), {10.0, 19.98}, {10.0, 20.02}, 1, 2, LengthOf(*Leg({10.0, 19.99}, {10.0, 20.01}))},
      {"from the boundary", box.get(), {10.0, 19.99}, {10.0, 20.02}, 1, 1, LengthOf(*Leg({10.0, 19.99}, {10.0, 20.01}))},
      {"an 8 m piece", strip.get(), {10.001, 20.0}, {9.999, 20.0}, 1, 2, 8.0},
      {"a crossing on two segments", noded.get(), {10.02, 20.0}, {9.98, 20.0}, 1, 2,
       LengthOf(*Leg({10.01, 20.0}, {9.99, 20.0}))},
  };
  for (const Case& c : cases) {
    s57::LinePieces inside, outside;
    s57::SplitLineAtArea(*Leg(c.from, c.to), FirstFace(*c.area), 22000, inside, outside);
    EXPECT_EQ(inside.size(), c.inside) << c.what;
    EXPECT_EQ(outside.size(), c.outside) << c.what;
    double metres = 0.0;
    for (const auto& piece : inside) metres += LengthOf(*piece);
    EXPECT_NEAR(metres, c.insideMetres, 0.05) << c.what;
    for (const auto& piece : outside) EXPECT_GT(LengthOf(*piece), 1.0) << c.what << ": no piece of no length";
    for (const auto& piece : inside)
      EXPECT_TRUE(FirstFace(*c.area).Contains(pvc::CGeoPoint(
                      (piece->Point1().Lat() + piece->Point2().Lat()) / 2, (piece->Point1().Lon() + piece->Point2().Lon()) / 2)
                                                  .ToPos()))
          << c.what;
  }

  // The crossings of the crossed leg in order, start and end included.
  const auto crossings = s57::LineCrossingsOfArea(*Leg({10.0, 19.98}, {10.0, 20.02}), FirstFace(*box), 22000);
  ASSERT_EQ(crossings.size(), 4u);
  ExpectNear(crossings[1], {10.0, 19.99}, "entry");
  ExpectNear(crossings[2], {10.0, 20.01}, "exit");

  // A line of zero length leaves both lists as they were.
  s57::LinePieces inside{std::shared_ptr<geo::CGeoLine>(Leg({1, 1}, {1, 2})->Clone())}, outside;
  s57::SplitLineAtArea(*Leg({10.0, 20.0}, {10.0, 20.0}), FirstFace(*box), 22000, inside, outside);
  EXPECT_EQ(inside.size(), 1u);
  EXPECT_TRUE(outside.empty());
}

TEST(RouteCheckHitDistance, BySafetyDistanceScaleAndMaximum) {
  EXPECT_DOUBLE_EQ(s57::RouteHitDistance(50000, 0.0), 200.0);
  EXPECT_DOUBLE_EQ(s57::RouteHitDistance(1000000, 0.0), 4000.0);
  EXPECT_DOUBLE_EQ(s57::RouteHitDistance(5000000, 0.0), 10000.0);
  EXPECT_DOUBLE_EQ(s57::RouteHitDistance(50000, 500.0), 500.0);
  EXPECT_DOUBLE_EQ(s57::RouteHitDistance(50000, 20000.0), 10000.0);
  EXPECT_DOUBLE_EQ(s57::RouteHitDistanceForUsage(6, 0.0), 20.0);
  EXPECT_DOUBLE_EQ(s57::RouteHitDistanceForUsage(4, 0.0), 200.0);
  EXPECT_DOUBLE_EQ(s57::RouteHitDistanceForUsage(1, 0.0), 10000.0);
  EXPECT_DOUBLE_EQ(s57::RouteHitDistanceForUsage(9, 0.0), 0.004);

  // The rectangle grows along the diagonals from its centre only.
  const pvc::CGeoRect small = pvc::CGeoRect::FromAngles(10.0001, 10.0, 20.0001, 20.0);
  const pvc::CGeoRect grown = s57::ExpandRectByDistance(small, 1000.0);
  // 707 m north of the centre (a meridian degree near 10 N is 110,608 m).
  EXPECT_NEAR(grown.LatN() - 10.00005, 1000.0 * std::sqrt(0.5) / 110608.0, 1e-6);
  EXPECT_NEAR(10.00005 - grown.LatS(), 1000.0 * std::sqrt(0.5) / 110608.0, 1e-6);
  const pvc::CGeoRect large = pvc::CGeoRect::FromAngles(11.0, 10.0, 21.0, 20.0);
  EXPECT_EQ(s57::ExpandRectByDistance(large, 1000.0), large);
  // The search rectangle grows on every side as well.
  const pvc::CGeoRect search = s57::RouteSearchRect(large, 1000.0);
  EXPECT_GT(search.LatN(), 11.0 + 0.008);
  EXPECT_LT(search.LonW(), 20.0 - 0.008);
}

// The leg of the hit tests: east-west along 10 N from 19.98 E to 20.025 E,
// the approach cell's coverage ending at 20.02 E.
class RouteCheckHits : public testing::Test {
protected:
  static constexpr uint32_t kWreckNear = 10, kWreckFar = 11, kCableBeside = 12, kCableAcross = 13, kDepthArea = 14,
                            kShoal = 15, kPlainSounding = 16, kBuoy = 17, kRestricted1 = 18, kRestricted2 = 19;

  static void SetUpTestSuite() {
    written = new CWrittenSenc("qv_routecheck_hits");
    const SDeg middle{10.0, 20.0};
    FeatureList features{
        MakeBoxCoverage(10.03, 9.97, 20.02, 19.97, 1),
        senc_iterator_test::MakePoint(kWrecks, Pos(Offset(middle, 150, 0)), kWreckNear, {{kValsou, "20"}}),
        senc_iterator_test::MakePoint(kWrecks, Pos(Offset({10.0, 20.005}, 250, 0)), kWreckFar, {{kValsou, "20"}}),
        MakeLine(kCblohd, {Offset({10.0, 19.985}, 50, 0), Offset({10.0, 19.995}, 50, 0)}, kCableBeside),
        MakeLine(kCblohd, {{10.01, 20.008}, {9.99, 20.008}}, kCableAcross),
        MakeRingArea(kDepare, {{kDrval1, "2"}, {kDrval2, "5"}},
                     {{10.002, 19.990}, {10.002, 19.992}, {9.998, 19.992}, {9.998, 19.996}, {10.002, 19.996},
                      {10.002, 19.998}, {9.996, 19.998}, {9.996, 19.990}},
                     kDepthArea),
        MakeSounding({Offset({10.0, 20.003}, 50, 0)}, {3.0}, kShoal, {{kExpsou, "2"}}),
        MakeSounding({Offset({10.0, 20.004}, 50, 0)}, {3.0}, kPlainSounding),
        senc_iterator_test::MakePoint(kBoylat, Pos(Offset({10.0, 20.012}, 100, 0)), kBuoy),
        MakeBoxArea(kResare, {{kRestrn, "7"}}, 10.001, 9.999, 20.016, 20.014, kRestricted1),
        MakeBoxArea(kResare, {{kRestrn, "7"}}, 10.001, 9.999, 20.018, 20.016, kRestricted2),
    };
    written->AddCell(L"AA4HITS", 0x0104, 50000, 10.03, 9.97, 20.02, 19.97, features);
    written->Open();
  }
  static void TearDownTestSuite() {
    delete written;
    written = nullptr;
  }

  static CWrittenSenc* written;
};

CWrittenSenc* RouteCheckHits::written = nullptr;

TEST_F(RouteCheckHits, PointsWithinTheHitDistanceLinesAcrossAreasEnteredAndShoalSoundings) {
  const auto leg = Leg({10.0, 19.98}, {10.0, 20.025});
  const CIntersectingFeaturesAndNoData_Line found(written->Open(), leg, 0.0);

  // With safety distance 0 the approach cell's hit distance is 200 m.
  const auto* near = FindHit(found, kWreckNear);
  ASSERT_NE(near, nullptr);
  ASSERT_EQ(near->intersections.size(), 1u);
  ExpectNear(near->intersections[0].p0, {10.0, 20.0}, "the wreck's foot on the leg");
  ASSERT_TRUE(near->intersections[0].featurePosition);
  EXPECT_NEAR(near->intersections[0].d0, LengthOf(*Leg({10.0, 19.98}, {10.0, 20.0})), 0.1);
  EXPECT_EQ(near->cell->identifier.name, L"AA4HITS");
  EXPECT_EQ(FindHit(found, kWreckFar), nullptr) << "250 m off";

  EXPECT_EQ(FindHit(found, kCableBeside), nullptr) << "a line must cross the leg";
  const auto* across = FindHit(found, kCableAcross);
  ASSERT_NE(across, nullptr);
  ASSERT_EQ(across->intersections.size(), 1u);
  ExpectNear(across->intersections[0].p0, {10.0, 20.008}, "the cable's crossing");

  // The depth area is entered twice: two records along the leg.
  const auto* depth = FindHit(found, kDepthArea);
  ASSERT_NE(depth, nullptr);
  ASSERT_EQ(depth->intersections.size(), 2u);
  EXPECT_LT(depth->intersections[0].d0, depth->intersections[1].d0);
  ExpectNear(depth->intersections[0].p0, {10.0, 19.990}, "first entry");
  ExpectNear(depth->intersections[0].p1, {10.0, 19.992}, "first exit");
  ExpectNear(depth->intersections[1].p0, {10.0, 19.996}, "second entry");
  ExpectNear(depth->intersections[1].p1, {10.0, 19.998}, "second exit");
  EXPECT_LT(depth->intersections[0].d0, depth->intersections[0].d1);

  // A sounding with EXPSOU 2 is a candidate; one without is not tested.
  const auto* shoal = FindHit(found, kShoal);
  ASSERT_NE(shoal, nullptr);
  ASSERT_FALSE(shoal->intersections.empty());
  EXPECT_DOUBLE_EQ(shoal->intersections[0].depth, 3.0);
  EXPECT_NEAR(shoal->intersections[0].p0.Lat(), 10.0, 1e-5) << "a vertex of the leg";
  EXPECT_GE(shoal->intersections[0].p0.Lon(), 20.003 - 1e-6) << "the vertex ending the segment";
  EXPECT_EQ(FindHit(found, kPlainSounding), nullptr);

  // Beyond the coverage: one stretch without data, in the leg's direction.
  ASSERT_EQ(found.NoData().size(), 1u);
  ExpectNear(found.NoData()[0].from, {10.0, 20.02}, "gap start");
  ExpectNear(found.NoData()[0].to, {10.0, 20.025}, "gap end");
}

TEST_F(RouteCheckHits, TheCheckerGivesAreasInTypeOrderWithRunsAlongTheLegMerged) {
  for (const bool rhumb : {false, true}) {
    s57::CRouteChecker checker(written->Open(), 10.0, 0.0);
    checker.CheckLeg(Leg({10.0, 19.98}, {10.0, 20.025}, rhumb));
    const auto areas = checker.MakeAreas();
    std::vector<int32_t> types;
    for (const auto& area : areas) types.push_back(area.type);
    ASSERT_EQ(types, (std::vector<int32_t>{s57::InsideSafetyContour, s57::NoData, s57::NavigationalHazard,
                                           s57::RestrictedArea}));

    // Shallow water: the depth area twice, then the shoal sounding; the
    // wrecks (20 m, deeper than the contour) are left out.
    const auto& shallow = areas[0].runs;
    ASSERT_EQ(shallow.size(), 3u);
    EXPECT_EQ(shallow[0].features.at(0).id.foid.fidn, kDepthArea);
    EXPECT_DOUBLE_EQ(shallow[0].features.at(0).depth, 2.0);
    EXPECT_FALSE(shallow[0].pointFeature);
    EXPECT_EQ(shallow[1].features.at(0).id.foid.fidn, kDepthArea);
    EXPECT_LT(shallow[0].end.lon, shallow[1].start.lon);
    EXPECT_EQ(shallow[2].features.at(0).id.foid.fidn, kShoal);
    EXPECT_DOUBLE_EQ(shallow[2].features.at(0).depth, 3.0);
    ASSERT_TRUE(shallow[2].pointFeature);
    EXPECT_EQ(shallow[2].start, shallow[2].end);

    ASSERT_EQ(areas[1].runs.size(), 1u);
    EXPECT_TRUE(areas[1].runs[0].features.empty());
    ExpectNear(areas[1].runs[0].start, {10.0, 20.02}, "no data from");

    // The cable then the buoy, each at its place on the leg.
    const auto& hazards = areas[2].runs;
    ASSERT_EQ(hazards.size(), 2u);
    EXPECT_EQ(hazards[0].features.at(0).id.foid.fidn, kCableAcross);
    EXPECT_FALSE(hazards[0].pointFeature) << "a line hit has no point feature";
    EXPECT_EQ(hazards[1].features.at(0).id.foid.fidn, kBuoy);
    ASSERT_TRUE(hazards[1].pointFeature);
    ExpectNear(*hazards[1].pointFeature, Offset({10.0, 20.012}, 100, 0), "the buoy");
    EXPECT_TRUE(std::isnan(hazards[1].features[0].depth));

    // The two restricted areas touch: one run with both.
    ASSERT_EQ(areas[3].runs.size(), 1u);
    ASSERT_EQ(areas[3].runs[0].features.size(), 2u);
    EXPECT_EQ(areas[3].runs[0].features[0].id.foid.fidn, kRestricted1);
    EXPECT_EQ(areas[3].runs[0].features[1].id.foid.fidn, kRestricted2);
    ExpectNear(areas[3].runs[0].start, {10.0, 20.014}, "restricted from");
    ExpectNear(areas[3].runs[0].end, {10.0, 20.018}, "restricted to");
    EXPECT_EQ(areas[3].runs[0].features[0].id.cell.name, L"AA4HITS");
  }
}

TEST(RouteCheckClaims, TheLargestScaleCoverageAndTheFirstCellOfABandClaimTheLeg) {
  CWrittenSenc written("qv_routecheck_claims");
  const SDeg middle{10.0, 20.0};
  // A berthing cell over the whole leg and a harbour cell under it, each
  // with a wreck beside the leg.
  written.AddCell(L"AA6BERTH", 0x0106, 5000, 10.01, 9.99, 20.01, 19.99,
                  {MakeBoxCoverage(10.01, 9.99, 20.01, 19.99, 1),
                   senc_iterator_test::MakePoint(kWrecks, Pos(Offset(middle, 10, 0)), 21)});
  written.AddCell(L"AA5HARB", 0x0105, 20000, 10.01, 9.99, 20.01, 19.99,
                  {MakeBoxCoverage(10.01, 9.99, 20.01, 19.99, 1),
                   senc_iterator_test::MakePoint(kWrecks, Pos(Offset(middle, 10, 100)), 22)});
  // Two approach cells of one band over another leg, each with a wreck.
  written.AddCell(L"AA4ONE", 0x0104, 50000, 11.01, 10.99, 20.01, 19.99,
                  {MakeBoxCoverage(11.01, 10.99, 20.01, 19.99, 1),
                   senc_iterator_test::MakePoint(kWrecks, Pos({11.0001, 20.0}), 23)});
  written.AddCell(L"AA4TWO", 0x0104, 50000, 11.01, 10.99, 20.01, 19.99,
                  {MakeBoxCoverage(11.01, 10.99, 20.01, 19.99, 1),
                   senc_iterator_test::MakePoint(kWrecks, Pos({11.0001, 20.001}), 24)});
  // Coverage along 12 N with gaps of 40 m and 60 m.
  const double gap40 = 40.0 / (60.0 * 1852.0 * std::cos(12.0 * M_PI / 180.0));
  const double gap60 = 60.0 / (60.0 * 1852.0 * std::cos(12.0 * M_PI / 180.0));
  written.AddCell(L"AA3GAPS", 0x0103, 100000, 12.01, 11.99, 20.03, 19.97,
                  {MakeBoxCoverage(12.01, 11.99, 19.99, 19.97, 1),
                   MakeBoxCoverage(12.01, 11.99, 20.0, 19.99 + gap40, 2),
                   MakeBoxCoverage(12.01, 11.99, 20.03, 20.0 + gap60, 3)});
  s57::CSenc& senc = written.Open();

  {
    const CIntersectingFeaturesAndNoData_Line found(senc, Leg({10.0, 19.995}, {10.0, 20.005}), 0.0);
    EXPECT_TRUE(found.NoData().empty());
    ASSERT_EQ(found.Features().size(), 1u) << "the harbour cell sees nothing of the leg";
    EXPECT_EQ(found.Features()[0].cell->identifier.name, L"AA6BERTH");
  }
  {
    const CIntersectingFeaturesAndNoData_Line found(senc, Leg({11.0, 19.995}, {11.0, 20.005}), 0.0);
    EXPECT_TRUE(found.NoData().empty());
    ASSERT_EQ(found.Features().size(), 1u) << "the second cell of the band no longer sees the leg";
  }
  for (const bool eastwards : {true, false}) {
    const SDeg west{12.0, 19.98}, east{12.0, 20.02};
    const CIntersectingFeaturesAndNoData_Line found(senc, eastwards ? Leg(west, east) : Leg(east, west), 0.0);
    ASSERT_EQ(found.NoData().size(), 1u) << "the 40 m gap is not reported";
    const auto& gap = found.NoData()[0];
    const SDeg from{12.0, eastwards ? 20.0 : 20.0 + gap60}, to{12.0, eastwards ? 20.0 + gap60 : 20.0};
    ExpectNear(gap.from, from, "gap from, in the leg's direction");
    ExpectNear(gap.to, to, "gap to");
  }
  {
    // A closed SENC: the whole leg is no data.
    s57::CSenc closed;
    const auto leg = Leg({10.0, 19.995}, {10.0, 20.005});
    const auto areas = s57::CheckRouteLeg(closed, leg, 10.0, 0.0);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].type, s57::NoData);
    ASSERT_EQ(areas[0].runs.size(), 1u);
    ExpectNear(areas[0].runs[0].start, {10.0, 19.995}, "from the start");
    ExpectNear(areas[0].runs[0].end, {10.0, 20.005}, "to the end");
    EXPECT_TRUE(s57::CheckRouteLeg(closed, Leg({10.0, 20.0}, {10.0, 20.0}), 10.0, 0.0).empty())
        << "a leg of no length finds nothing";
  }
}

} // namespace route_check_test
