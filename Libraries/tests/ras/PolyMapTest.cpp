/*
 * Checks polynomial coordinate blocks and the maps that tile a plane with them, in both directions
 * between pixels and arc-seconds. The block tests compare values, slopes and linear continuations
 * with numbers worked by hand. The map tests build rows of cells round the input rectangles, look
 * a point up with FindBlock and evaluate the block it names. Input blocks stand at the front of
 * Blocks() in input order, which the index checks and Compared rely on. Longitude needs the most
 * care: a map is cut at the meridian opposite its centre, and blocks move by 1,296,000
 * arc-seconds, a full circle, to reach across 180 degrees.
 */
#include <ras/ArcCreate.h>
#include <ras/PolyMap.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ras::SPolyCoefBlock;

// k0..k11 = 1..12 and offset 100 in row 0; row 1 only v^5.
SPolyCoefBlock EveryTermBlock()
{
    SPolyCoefBlock b;
    // The origin is not zero, so a missed subtraction of x0 or y0 changes the results: the point
    // (3, 4) becomes u = 2, v = 2.
    b.x0 = 1.0;
    b.y0 = 2.0;
    for (int k = 0; k < 12; ++k)
        b.row[0][k] = k + 1;
    b.row[0][12] = 100.0;
    b.row[1][11] = 1.0;
    return b;
}

TEST(PolyCoefBlock, ValueAndDerivativesByHand)
{
    // The identity block must give back its input exactly, hence EXPECT_EQ and inputs that a
    // binary fraction holds without rounding.
    double o0 = 0, o1 = 0;
    SPolyCoefBlock::Identity().Evaluate(-3.5, 7.25, o0, o1);
    EXPECT_EQ(o0, -3.5);
    EXPECT_EQ(o1, 7.25);

    // u = 2, v = 2: terms 1, 2, 2, 4, 4, 4, 8, 8, 8, 8, 16, 32.
    const SPolyCoefBlock b = EveryTermBlock();
    // Weighted by 1 to 12, the terms give 1 + 4 + 6 + 16 + 20 + 24 + 56 + 64 + 72 + 80 + 176 + 384
    // = 903. Slot 12 is the constant offset and comes on top.
    b.Evaluate(3.0, 4.0, o0, o1);
    EXPECT_EQ(o0, 903.0 + 100.0);
    EXPECT_EQ(o1, 32.0);
    double d0u, d1u, d0v, d1v;
    // Both u-slopes come first, then both v-slopes.
    b.Derivatives(3.0, 4.0, d0u, d1u, d0v, d1v);
    // From k1, k3, k6, k4, k7 and k8 in that order: 2, 4 * 2u, 7 * 3u^2, 5v, 8 * 2uv and 9v^2.
    EXPECT_EQ(d0u, 2 + 16 + 84 + 10 + 64 + 36);
    // The two last numbers come from the pure v powers: 11 * 4v^3 = 352 and 12 * 5v^4 = 960.
    EXPECT_EQ(d0v, 3 + 10 + 24 + 32 + 72 + 120 + 352 + 960);
    EXPECT_EQ(d1u, 0.0);
    EXPECT_EQ(d1v, 80.0);
}

TEST(PolyCoefBlock, ContinuationsKeepValueAndSlope)
{
    const SPolyCoefBlock f = EveryTermBlock();
    // The edge lies off the origin, at u = 1.5 and v = -0.5, so a continuation cannot pass by
    // merely dropping the higher terms: these still add to the value and slope there.
    const double ax = 2.5, by = 1.5;
    auto value = [](const SPolyCoefBlock& b, double x, double y, int r) {
        double o[2];
        b.Evaluate(x, y, o[0], o[1]);
        return o[r];
    };
    // Picks one slope by output row and direction: d[0] and d[1] are the u-slopes of rows 0 and 1,
    // d[2] and d[3] the v-slopes.
    auto slope = [](const SPolyCoefBlock& b, double x, double y, int r, bool inU) {
        double d[4];
        b.Derivatives(x, y, d[0], d[1], d[2], d[3]);
        return inU ? d[r] : d[2 + r];
    };
    // The 12 terms can hold these results exactly. With u fixed, the value is a polynomial in v up
    // to v^5 and the u-slope goes up to v^2, which needs u, uv and uv^2. With v fixed, the v-slope
    // goes up to u^2, which needs v, uv and u^2v.
    const SPolyCoefBlock inU = f.LinearInU(ax), inV = f.LinearInV(by), plane = f.TangentPlane(ax, by);
    for (int r = 0; r < 2; ++r) {
        for (double y : {-1.0, 0.5, 1.5, 3.0}) {
            // Linear in u beyond the edge, with the edge's value and u-slope at every v.
            EXPECT_NEAR(value(inU, ax, y, r), value(f, ax, y, r), 1e-9);
            EXPECT_NEAR(slope(inU, ax, y, r, true), slope(f, ax, y, r, true), 1e-9);
            EXPECT_NEAR(slope(inU, ax, y, r, false), slope(f, ax, y, r, false), 1e-9);
            // Steps to both sides of the edge, because the continuation must be a straight line in
            // u and not just touch f at ax.
            for (double d : {-4.0, 7.0})
                EXPECT_NEAR(value(inU, ax + d, y, r), value(f, ax, y, r) + d * slope(f, ax, y, r, true), 1e-7);
        }
        for (double x : {-1.0, 2.5, 4.0}) {
            EXPECT_NEAR(value(inV, x, by, r), value(f, x, by, r), 1e-9);
            EXPECT_NEAR(slope(inV, x, by, r, false), slope(f, x, by, r, false), 1e-9);
            EXPECT_NEAR(slope(inV, x, by, r, true), slope(f, x, by, r, true), 1e-9);
            for (double d : {-3.0, 5.0})
                EXPECT_NEAR(value(inV, x, by + d, r), value(f, x, by, r) + d * slope(f, x, by, r, false), 1e-7);
        }
        // The plane is exact only at (ax, by). Away from it, it has to follow the two slopes taken
        // at that one point, without a uv term.
        for (double dx : {-2.0, 0.0, 3.0})
            for (double dy : {-1.0, 0.0, 2.0})
                EXPECT_NEAR(value(plane, ax + dx, by + dy, r),
                            value(f, ax, by, r) + dx * slope(f, ax, by, r, true) + dy * slope(f, ax, by, r, false), 1e-7);
    }

    // Shifting the input moves only the origin and shifting the output only slot 12, so the other
    // coefficients must stay bit for bit the same.
    const SPolyCoefBlock moved = f.ShiftInput(10.0, -20.0).ShiftOutput(0.5, -0.25);
    EXPECT_EQ(moved.x0, 11.0);
    EXPECT_EQ(moved.y0, -18.0);
    EXPECT_EQ(moved.row[0][12], 100.5);
    EXPECT_EQ(moved.row[1][12], -0.25);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(moved.row[0][k], f.row[0][k]);
}

// A geographic-to-pixel block of a chart cell: pixels from arc-seconds, with
// curvature in both directions.
SPolyCoefBlock ChartGeoBlock(double lon0, double lat0)
{
    SPolyCoefBlock b;
    b.x0 = lon0;
    b.y0 = lat0;
    // Slot 1 multiplies u: 2 pixels to the right for each arc-second east.
    b.row[0][1] = 2.0;
    b.row[0][3] = 1e-5;
    b.row[0][4] = 2e-6;
    b.row[0][12] = 500.0;
    // Negative because pixel rows count downwards while latitude grows northwards: 3 pixels up for
    // each arc-second north.
    b.row[1][2] = -3.0;
    b.row[1][5] = -4e-5;
    b.row[1][9] = 1e-9;
    b.row[1][12] = 800.0;
    return b;
}

pvc::CGeoRect DegreesRect(double n, double s, double e, double w)
{
    // The order is north, south, east, west, so east comes before west in each call.
    return pvc::CGeoRect::FromAngles(n, s, e, w);
}

void ExpectSameValue(const SPolyCoefBlock& a, const SPolyCoefBlock& b, double x, double y, double tolerance)
{
    // Evaluates both blocks at the same point, whichever of them a lookup there would return. That
    // lets a shared boundary be compared from both sides.
    double a0, a1, b0, b1;
    a.Evaluate(x, y, a0, a1);
    b.Evaluate(x, y, b0, b1);
    EXPECT_NEAR(a0, b0, tolerance) << x << " " << y;
    EXPECT_NEAR(a1, b1, tolerance) << x << " " << y;
}

TEST(GeoPolyMap, OneCellEastOfGreenwich)
{
    // 1 to 2 degrees east is 3600 to 7200 arc-seconds and 50 to 51 north is 180000 to 183600. The
    // block's origin is the middle of that cell.
    const SPolyCoefBlock cell = ChartGeoBlock(5400, 181800);
    ras::CGeoPolyMap map;
    map.Build({{DegreesRect(51, 50, 2, 1), cell}});
    // Three rows (north of the chart, level with it, south of it) of four cells each: west, chart,
    // east, and one more beyond the cut meridian.
    EXPECT_EQ(map.Blocks().size(), 12u);
    ASSERT_EQ(map.Rows().size(), 3u);
    for (const auto& row : map.Rows())
        EXPECT_EQ(row.cells.size(), 4u);
    // The centre, 1.5 degrees, in units of 1e-7 degrees.
    EXPECT_EQ(map.GetCentreLongitude(), 15000000);

    // Inside: the cell's own block.
    EXPECT_EQ(map.FindBlock(5000, 181000), 0);
    // North of the chart: the top edge's value plus the v-slope times the distance.
    const auto& north = map.Blocks()[static_cast<size_t>(map.FindBlock(5400, 183600 + 500))];
    double top0, top1, d0u, d1u, d0v, d1v, n0, n1;
    cell.Evaluate(5400, 183600, top0, top1);
    cell.Derivatives(5400, 183600, d0u, d1u, d0v, d1v);
    north.Evaluate(5400, 184100, n0, n1);
    EXPECT_NEAR(n0, top0 + d0v * 500, 1e-6);
    EXPECT_NEAR(n1, top1 + d1v * 500, 1e-6);
    // A corner: the corner cell agrees with the cell.
    const int northEast = map.FindBlock(7300, 183700);
    // The corner has a block of its own, which must still meet the chart's block at the shared
    // point (7200, 183600).
    EXPECT_NE(northEast, 0);
    ExpectSameValue(map.Blocks()[static_cast<size_t>(northEast)], cell, 7200, 183600, 1e-6);
    // West of the westernmost boundary the east continuation goes on across
    // 180 degrees through an origin moved by -1,296,000.
    const auto& west = map.Blocks()[static_cast<size_t>(map.FindBlock(-646000, 181000))];
    const auto& east = map.Blocks()[static_cast<size_t>(map.FindBlock(640000, 181000))];
    // The cut lies opposite the centre, at 1.5 - 180 = -178.5 degrees or -642600 arc-seconds, so
    // -646000 is beyond it. Without the moved origin, u would be a full circle out there.
    EXPECT_EQ(west.x0, east.x0 - 1296000);
    ExpectSameValue(west, east.ShiftInput(-1296000, 0), -646000, 181000, 1e-9);
    double w0, w1, e0, e1;
    west.Evaluate(-648000, 181000, w0, w1);
    east.Evaluate(648000, 181000, e0, e1);
    EXPECT_NEAR(w0, e0, 1e-6);   // no step at 180 degrees
    // Poles and a longitude beyond 180.
    EXPECT_EQ(map.FindBlock(5400, 324000), map.FindBlock(5400, 200000));
    EXPECT_EQ(map.FindBlock(5400, -324000), map.FindBlock(5400, 0));
    // Longitudes wrap by a full circle before the lookup: 700000 - 1296000 = -596000.
    EXPECT_EQ(map.FindBlock(700000, 181000), map.FindBlock(-596000, 181000));
    // NaN still names a block.
    const int nan = map.FindBlock(std::nan(""), std::nan(""));
    // Comparisons with NaN are false, so the lookup cannot place such a point. Which block it
    // names is left open; the index only has to be valid for Blocks().
    EXPECT_GE(nan, 0);
    EXPECT_LT(nan, static_cast<int>(map.Blocks().size()));
}

TEST(GeoPolyMap, ContinuationAcrossTheAntimeridianByCentre)
{
    struct Row {
        double west, east;   // degrees
        double shift;        // of x0 in the far-side continuation
        const char* why;
    };
    const Row rows[] = {
        {1, 2, -1296000, "east of Greenwich: the west region continues the eastern edge"},
        {-2, -1, 1296000, "west of Greenwich: the east region continues the western edge"},
        {-1, 1, 0, "on Greenwich: cut at 180, west continues the western edge unshifted"},
    };
    for (const Row& row : rows) {
        // The centre decides where the cut falls: 1.5 degrees puts it at -178.5, -1.5 at 178.5,
        // and 0 at 180 itself.
        const double centre = (row.west + row.east) / 2 * 3600;
        const SPolyCoefBlock cell = ChartGeoBlock(centre, 181800);
        ras::CGeoPolyMap map;
        map.Build({{DegreesRect(51, 50, row.east, row.west), cell}});
        // 647000 arc-seconds is about 179.7 degrees, past a cut at 178.5. In the Greenwich row
        // nothing lies beyond the cut, so -647000 is plain west and keeps its origin.
        const double farLon = row.shift > 0 ? 647000 : -647000;   // beyond the cut, on the far side
        const auto& far = map.Blocks()[static_cast<size_t>(map.FindBlock(farLon, 181000))];
        EXPECT_EQ(far.x0, cell.x0 + row.shift) << row.why;
    }
}

TEST(GeoPolyMap, OverlapsBoundariesAndEmptyInput)
{
    ras::CGeoPolyMap map;
    map.Build({{DegreesRect(51, 50, 2, 1), ChartGeoBlock(5400, 181800)},
               {DegreesRect(51, 50.5, 3, 1.5), ChartGeoBlock(7200, 183000)}});
    // The point is 1.67 E, 50.75 N, which both rectangles hold. Input order settles it, so the
    // order given to Build matters.
    EXPECT_EQ(map.FindBlock(6000, 182700), 0);   // inside both: the first
    EXPECT_EQ(map.FindBlock(9000, 182700), 1);

    // Both functions sort, but near neighbours thin in opposite ways: of 10.0 and 10.00005 the
    // larger stays, of 100 and 101 the smaller.
    EXPECT_EQ(ras::ThinGeoBoundaries({10.0, 10.00005, 3.0, 20.0}), (std::vector<double>{3.0, 10.00005, 20.0}));
    EXPECT_EQ(ras::ThinPixelBoundaries({100, 101, 5, 300}), (std::vector<int64_t>{5, 100, 300}));

    // Building again replaces the earlier cells. With no input one identity block covers
    // everything, so a lookup still has a block to name.
    map.Build({});
    EXPECT_EQ(map.Blocks().size(), 1u);
    EXPECT_EQ(map.FindBlock(123, -456), 0);
    double o0, o1;
    map.Blocks()[0].Evaluate(123, -456, o0, o1);
    EXPECT_EQ(o0, 123);
    EXPECT_EQ(o1, -456);
}

// Which neighbours must join without a step: an input cell and a
// continuation, or (with one input cell) any two continuations. Two input
// cells, or continuations of two different inputs, may differ.
bool Compared(size_t i, size_t j, size_t inputCount)
{
    // An index below inputCount means an input cell, since the continuations follow the inputs in
    // Blocks().
    const bool inputI = i < inputCount, inputJ = j < inputCount;
    if (inputI && inputJ)
        return false;
    // With two inputs, blocks 0 and 5 are compared but 3 and 5 are not, as they may continue
    // different inputs. With one input, 3 and 5 share a source and must agree.
    return inputI != inputJ || inputCount == 1;
}

// Every boundary between two cells of a row, and between rows, away from
// the cut meridian: where Compared, both blocks give the same value on the
// boundary. Returns the number of boundary points compared.
template <class TMap>
int CheckNoSteps(const TMap& map, size_t inputCount, const std::vector<double>& alongRows,
                 const std::vector<double>& alongColumns, double skipBoundary, double tolerance)
{
    int checked = 0;
    const auto& rows = map.Rows();
    for (double y : alongColumns) {
        // Rows run from high to low and each starts at its boundary, so the first boundary not
        // above y marks the row that holds y.
        const int rowIndex = static_cast<int>(std::distance(
            rows.begin(), std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.boundary <= y; })));
        if (rowIndex >= static_cast<int>(rows.size()))
            continue;
        const auto& cells = rows[static_cast<size_t>(rowIndex)].cells;
        // Cells run from high to low too: cells[c].boundary is where cell c ends and cell c + 1
        // begins. The last cell has no lower neighbour.
        for (size_t c = 0; c + 1 < cells.size(); ++c) {
            const double b = cells[c].boundary;
            // At the cut the two sides continue opposite edges of the chart and do not meet.
            // -648000 is 180 degrees west, the end of the longitude range. The comparison is
            // exact, so a caller must compute skipBoundary just as the map does.
            if (b == skipBoundary || b <= -2147483647.0 || b <= -648000.0)
                continue;
            const size_t i = static_cast<size_t>(cells[c].index), j = static_cast<size_t>(cells[c + 1].index);
            if (!Compared(i, j, inputCount))
                continue;
            ExpectSameValue(map.Blocks()[i], map.Blocks()[j], b, y, tolerance);
            ++checked;
        }
    }
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        const double b = rows[r].boundary;
        for (double x : alongRows) {
            const size_t i = static_cast<size_t>(map.FindBlock(x, b));
            // A point on the boundary belongs to the upper row and one slightly below it to the
            // lower row. Both blocks are then evaluated on the boundary itself.
            const size_t j = static_cast<size_t>(map.FindBlock(x, b - 1e-3));
            if (!Compared(i, j, inputCount) || x == skipBoundary)
                continue;
            ExpectSameValue(map.Blocks()[i], map.Blocks()[j], x, b, tolerance);
            ++checked;
        }
    }
    // Callers demand a minimum count, so a run that skipped its points cannot pass.
    return checked;
}

std::vector<double> Samples(double from, double to, int n)
{
    // Gives n + 1 values with both ends included; n must be above 0 because it divides.
    std::vector<double> v;
    for (int i = 0; i <= n; ++i)
        v.push_back(from + (to - from) * i / n);
    return v;
}

// A 12-term pixel-to-geographic fit of a Mercator chart (arc-seconds from
// pixels, latitude stretching with y).
SPolyCoefBlock MercatorLikePixelBlock()
{
    SPolyCoefBlock b;
    b.x0 = 5000;
    b.y0 = 3500;
    const double row0[12] = {0, 4.7, 0.01, 1e-7, 2e-7, 3e-8, 1e-11, 2e-11, 3e-12, 4e-12, 5e-15, 6e-18};
    const double row1[12] = {0, 0.02, -3.1, 2e-8, 1e-7, 4e-6, 1e-12, 3e-12, 2e-11, 1e-9, 2e-13, 3e-17};
    for (int k = 0; k < 12; ++k) {
        b.row[0][k] = row0[k];
        b.row[1][k] = row1[k];
    }
    b.row[0][12] = 621000;
    b.row[1][12] = -148000;
    return b;
}

TEST(PolyMaps, NoStepAcrossAnyContinuationBoundary)
{
    ras::CPixelPolyMap pixels;
    pixels.Build({{0, 0, 10517, 6966, MercatorLikePixelBlock()}});
    EXPECT_GT(CheckNoSteps(pixels, 1, Samples(-1e6, 1e6, 200), Samples(-1e6, 1e6, 200), 1e300, 1e-3), 400);

    // Two adjacent sub-panels.
    SPolyCoefBlock second = MercatorLikePixelBlock();
    // Makes the two panels differ by 7 arc-seconds where they meet at x = 5000, a real step that
    // Compared leaves out.
    second.row[0][12] += 7;
    ras::CPixelPolyMap two;
    two.Build({{0, 0, 5000, 6966, MercatorLikePixelBlock()}, {5000, 0, 10517, 6966, second}});
    EXPECT_GT(CheckNoSteps(two, 2, Samples(-2e4, 3e4, 500), Samples(-2e4, 3e4, 500), 1e300, 1e-3), 200);

    const SPolyCoefBlock geo = ChartGeoBlock(621000, -148000);
    ras::CGeoPolyMap world;
    world.Build({{DegreesRect(-40.5, -41.5, 173, 172.5), geo}});
    // The chart's centre is 172.75 E: the cut meridian is 7.25 W.
    const double cut = (std::round((172.75 * 3600 - 648000.0) / 3600 * 1e7)) * 3600 / 1e7;
    EXPECT_GT(CheckNoSteps(world, 1, Samples(-647990, 647990, 300), Samples(-323990, 323990, 200), cut, 1e-3), 200);
}

TEST(PolyMaps, ExactInversesRoundTripFarOutside)
{
    // The writer's default linear polynomials, rotated 30 degrees.
    class CRotated : public ras::CArcCreate {
    public:
        CRotated() : CArcCreate(L"R") {}
        void GetImageSize(int32_t& w, int32_t& h) override
        {
            w = 4000;
            h = 3000;
        }
        int GetPixel(int32_t, int32_t, bool) override { return 0; }
        void GetLinearReference(int, int, pvc::CGeoPoint& position, double& rotation, double& scale) override
        {
            position.Set(-41.25, 173.5);
            rotation = 30.0;
            scale = 50000.0;
        }
    } creator;
    // The geometry has to be set before the polynomials are asked for.
    creator.SetImageGeometry();
    ras::CArcPolyCoef pixelToGeo, geoToPixel;
    creator.GetPolynomials(0, 0, pixelToGeo, geoToPixel);
    ras::CPixelPolyMap toGeo;
    toGeo.Build({{0, 0, 4000, 3000, pixelToGeo.GetBlock()}});
    ras::CGeoPolyMap toPixel;
    // The rectangle need not match the image's outline: a linear polynomial continues as itself,
    // so the round trip holds in each region.
    toPixel.Build({{DegreesRect(-41.0, -41.5, 173.9, 173.4), geoToPixel.GetBlock()}});
    for (double x : {-20000.0, -1.0, 0.0, 1234.5, 3999.0, 25000.0}) {
        for (double y : {-15000.0, 0.0, 1500.25, 2999.0, 30000.0}) {
            double lon, lat, px, py;
            toGeo.Blocks()[static_cast<size_t>(toGeo.FindBlock(x, y))].Evaluate(x, y, lon, lat);
            toPixel.Blocks()[static_cast<size_t>(toPixel.FindBlock(lon, lat))].Evaluate(lon, lat, px, py);
            EXPECT_NEAR(px, x, 1e-6) << x << " " << y;
            EXPECT_NEAR(py, y, 1e-6) << x << " " << y;
        }
    }
}

TEST(PolyMaps, ScalingEqualsScalingByHand)
{
    for (double f : {0.5, 6.0, 8.0}) {
        ras::CPixelPolyMap original;
        original.Build({{0, 0, 10517, 6966, MercatorLikePixelBlock()}});
        ras::CPixelPolyMap scaled = original;
        // Scaling works in place, hence the copy. Afterwards the map takes x / f where it took x:
        // with f = 8, pixel 12000 is asked for as 1500.
        scaled.ScaleInput(f);
        ras::CGeoPolyMap geo;
        geo.Build({{DegreesRect(-40.5, -41.5, 173, 172.5), ChartGeoBlock(621000, -148000)}});
        ras::CGeoPolyMap geoScaled = geo;
        // Here the input stays in arc-seconds and the resulting pixels are divided by f.
        geoScaled.ScaleOutput(f);
        for (double x : {-3000.0, 10.0, 5000.0, 12000.0}) {
            for (double y : {-100.0, 3500.0, 9000.0}) {
                double a0, a1, b0, b1;
                original.Blocks()[static_cast<size_t>(original.FindBlock(x, y))].Evaluate(x, y, a0, a1);
                scaled.Blocks()[static_cast<size_t>(scaled.FindBlock(x / f, y / f))].Evaluate(x / f, y / f, b0, b1);
                // The tolerance grows with the value, with 1.0 as a floor so that results near
                // zero do not demand an impossible match.
                EXPECT_NEAR(b0, a0, 1e-6 * std::max(1.0, std::fabs(a0))) << f;
                EXPECT_NEAR(b1, a1, 1e-6 * std::max(1.0, std::fabs(a1))) << f;
            }
        }
        for (double lon : {600000.0, 621000.0, 640000.0}) {
            double a0, a1, b0, b1;
            geo.Blocks()[static_cast<size_t>(geo.FindBlock(lon, -148000))].Evaluate(lon, -148000, a0, a1);
            geoScaled.Blocks()[static_cast<size_t>(geoScaled.FindBlock(lon, -148000))].Evaluate(lon, -148000, b0, b1);
            EXPECT_NEAR(b0, a0 / f, 1e-9 * std::fabs(a0));
            EXPECT_NEAR(b1, a1 / f, 1e-9 * std::fabs(a1));
        }
    }
}

} // namespace
