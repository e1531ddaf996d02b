/*
 * Finds which polynomial block converts a given position, for geographic to pixel and for pixel to
 * geographic. Build takes cells, each a rectangle with its block, cuts the plane into a grid along
 * their edges and fills the outside with linearised copies of nearby blocks, so that a position
 * beyond the data still gets an answer. The grid is kept as rows of cells holding block indexes,
 * with equal neighbours merged. FindBlock then needs just two scans, and the scaling methods
 * change the units of a map already built.
 */
#include <ras/PolyMap.h>

#include <pvc/GeoPos.h>

#include <algorithm>
#include <cmath>

namespace ras {

namespace {

constexpr double kPolyMapHalfTurn = 648000.0;
constexpr double kPolyMapFullTurn = 1296000.0;
constexpr double kPolyMapQuarterTurn = 324000.0;
// Larger than the squared distances the two searches can meet, so the first cell tried replaces
// it.
constexpr double kPolyMapFar = 1e20;

double PolyMapUnitsToSeconds(int64_t units)
{
    // Units are ten-millionths of a degree: 10000000 units are 3600 seconds.
    return static_cast<double>(units) * 3600.0 / 1e7;
}

int32_t PolyMapSecondsToUnits(double seconds)
{
    return pvc::RoundToUnits(seconds / 3600.0 * 1e7);
}

pvc::CGeoRect GeoCellRect(double north, double south, double east, double west)
{
    return pvc::CGeoRect(PolyMapSecondsToUnits(north), PolyMapSecondsToUnits(south), PolyMapSecondsToUnits(east), PolyMapSecondsToUnits(west));
}

// The first cell containing the point, else the nearest (the first of equal
// distances).
size_t FindGeoSource(const std::vector<SGeoPolyCell>& cells, double lon, double lat)
{
    const pvc::CGeoPos pos(pvc::LatToUnits(lat, pvc::AngleUnits::Seconds), pvc::LonToUnits(lon, pvc::AngleUnits::Seconds));
    // Order is priority: where cells overlap the earlier one wins, which is why Build lists the
    // source cells before the derived ones.
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].rect.Contains(pos))
            return i;
    size_t best = 0;
    double bestDistance = kPolyMapFar;
    for (size_t i = 0; i < cells.size(); ++i) {
        const pvc::CGeoPos centre = cells[i].rect.Centre();
        const double width = cells[i].rect.Width(pvc::AngleUnits::Seconds);
        const double height = cells[i].rect.Height(pvc::AngleUnits::Seconds);
        // This measures to the rectangle, not to its centre: the gap to the centre less half the
        // width, floored at zero when the point is within that span.
        double dLon = std::max(0.0, std::fabs(lon - PolyMapUnitsToSeconds(centre.lon)) - width / 2);
        if (dLon > kPolyMapHalfTurn)
            dLon = kPolyMapFullTurn - dLon;
        const double dLat = std::max(0.0, std::fabs(lat - PolyMapUnitsToSeconds(centre.lat)) - height / 2);
        const double d = dLon * dLon + dLat * dLat;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

size_t FindPixelSource(const std::vector<SPixelPolyCell>& cells, int64_t x, int64_t y)
{
    // Left and top belong to the cell, right and bottom do not, so a point on a shared edge falls
    // to the cell right of it or below it.
    for (size_t i = 0; i < cells.size(); ++i)
        if (x >= cells[i].left && x < cells[i].right && y >= cells[i].top && y < cells[i].bottom)
            return i;
    size_t best = 0;
    double bestDistance = kPolyMapFar;
    for (size_t i = 0; i < cells.size(); ++i) {
        // Widened before adding, since the sum of two large int32 edges could overflow.
        const int64_t mx = (int64_t(cells[i].left) + cells[i].right) / 2;
        const int64_t my = (int64_t(cells[i].top) + cells[i].bottom) / 2;
        const double dx = std::max(0.0, std::fabs(double(x - mx)) - (double(cells[i].right) - cells[i].left) / 2);
        const double dy = std::max(0.0, std::fabs(double(y - my)) - (double(cells[i].bottom) - cells[i].top) / 2);
        const double d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Appends a cell to a row being built from east (right) to west (left):
// a neighbour with the same block only moves its boundary.
void AddPolyMapCell(SPolyMapRow& row, double boundary, int32_t index)
{
    if (!row.cells.empty() && row.cells.back().index == index)
        row.cells.back().boundary = boundary;
    else
        row.cells.push_back({boundary, index});
}

void AddPolyMapRow(std::vector<SPolyMapRow>& rows, SPolyMapRow row)
{
    // Rows arrive from the highest coordinate down, so taking the new boundary stretches the
    // previous row over this one when both pick the same blocks at the same edges.
    if (!rows.empty() && rows.back().cells == row.cells)
        rows.back().boundary = row.boundary;
    else
        rows.push_back(std::move(row));
}

size_t FindPolyMapRow(const std::vector<SPolyMapRow>& rows, double v)
{
    size_t i = 0;
    // Boundaries descend, and the first one not above v wins: with 100, 50 and 0, a v of 60 gives
    // row 1. The last row takes whatever is left, even a v below its boundary.
    while (i + 1 < rows.size() && !(rows[i].boundary <= v))
        ++i;
    return i;
}

int FindPolyMapCell(const SPolyMapRow& row, double v)
{
    size_t i = 0;
    while (i + 1 < row.cells.size() && !(row.cells[i].boundary <= v))
        ++i;
    return row.cells.empty() ? 0 : row.cells[i].index;
}

} // namespace

std::vector<double> ThinGeoBoundaries(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::vector<double> kept;
    for (double v : values) {
        // A value within 0.0001 of the last kept one replaces it, so a cluster shrinks to its
        // largest member: 10 and 10.00005 leave 10.00005. Nearly equal edges would otherwise
        // produce sliver cells.
        if (kept.empty() || v > kept.back() + 0.0001)
            kept.push_back(v);
        else
            kept.back() = v;
    }
    return kept;
}

std::vector<int64_t> ThinPixelBoundaries(std::vector<int64_t> values)
{
    std::sort(values.begin(), values.end());
    std::vector<int64_t> kept;
    // Here the smaller value stays and the next is compared with it: 5, 6 and 7 leave 5 and 7.
    for (int64_t v : values)
        if (kept.empty() || v > kept.back() + 1)
            kept.push_back(v);
    return kept;
}

// --- geographic to pixel

CGeoPolyMap::CGeoPolyMap()
    : m_rows{{-kPolyMapQuarterTurn, {{-kPolyMapHalfTurn, 0}}}}, m_blocks{SPolyCoefBlock::Identity()}
{
}

// The single row has a single cell, so a lookup ends at block 0, which returns its input.
CGeoPolyMap CGeoPolyMap::Identity()
{
    return CGeoPolyMap();
}

void CGeoPolyMap::Build(const std::vector<SGeoPolyCell>& cells)
{
    if (cells.empty()) {
        *this = Identity();
        return;
    }
    pvc::CGeoRect all = cells[0].rect;
    for (size_t i = 1; i < cells.size(); ++i)
        all = all.Union(cells[i].rect);
    const double A = PolyMapUnitsToSeconds(all.Centre().lon);
    // M is the meridian opposite the centre of the data, in units; the next line goes back half a
    // turn to store the centre itself. A centre at 10 E gives A = 36000, M = -1700000000 (170 W)
    // and a stored 100000000.
    const double M = std::round((A > 0 ? A - kPolyMapHalfTurn : A + kPolyMapHalfTurn) / 3600.0 * 1e7);
    m_centreLongitude = static_cast<int32_t>(M < 1 ? M + 1800000000.0 : M - 1800000000.0);
    const double C = M * 3600.0 / 1e7;

    // The opposite meridian becomes a grid line, because that is where the extension to the east
    // and the one to the west meet.
    std::vector<double> lons{C}, lats;
    for (const auto& cell : cells) {
        double east = cell.rect.LonE(pvc::AngleUnits::Seconds);
        double west = cell.rect.LonW(pvc::AngleUnits::Seconds);
        // East below west means the cell crosses the 180 degree line. Only the part on its
        // centre's side supplies edges: 170 E to 160 W, centred at 175 W, contributes -648000 and
        // -576000.
        if (east < west) {
            if (cell.rect.Centre().lon < 1)
                west = -kPolyMapHalfTurn;
            else
                east = kPolyMapHalfTurn;
        }
        lons.push_back(east);
        lons.push_back(west);
        lats.push_back(cell.rect.LatN(pvc::AngleUnits::Seconds));
        lats.push_back(cell.rect.LatS(pvc::AngleUnits::Seconds));
    }
    const std::vector<double> LON = ThinGeoBoundaries(lons);
    const std::vector<double> LAT = ThinGeoBoundaries(lats);
    const double W0 = LON.front(), E1 = LON.back(), S0 = LAT.front(), N1 = LAT.back();

    // This list grows as cut columns are added, and the lambda searches the grown list. Extension
    // cells are kept apart, so they never feed another extension.
    std::vector<SGeoPolyCell> working = cells;
    std::vector<SGeoPolyCell> extension;
    auto source = [&working](double lon, double lat) -> const SPolyCoefBlock& {
        return working[FindGeoSource(working, lon, lat)].block;
    };

    for (size_t i = 0; i + 1 < LON.size(); ++i) {
        const double w = LON[i], e = LON[i + 1], m = (w + e) / 2;
        const bool atCut = C != kPolyMapHalfTurn && C != -kPolyMapHalfTurn && (w == C || e == C);
        // A column that ends at the opposite meridian is extended from its other edge, so u is the
        // side facing away from the cut.
        const double u = w != C ? w : e;
        // From the northern edge to the pole, a probe one second outside picks the block, which
        // then runs on straight in latitude. In a cut column it is flattened in both directions,
        // in keeping with the cut cells below, which are linear in longitude from u.
        extension.push_back({GeoCellRect(kPolyMapQuarterTurn, N1, e, w),
                             atCut ? source(m, N1 + 1).TangentPlane(u, N1) : source(m, N1 + 1).LinearInV(N1)});
        extension.push_back({GeoCellRect(S0, -kPolyMapQuarterTurn, e, w),
                             atCut ? source(m, S0 - 1).TangentPlane(u, S0) : source(m, S0 - 1).LinearInV(S0)});
        if (atCut) {
            std::vector<SGeoPolyCell> cut;
            for (size_t j = 0; j + 1 < LAT.size(); ++j) {
                const double s = LAT[j], n = LAT[j + 1];
                cut.push_back({GeoCellRect(n, s, e, w), source(m, (s + n) / 2).LinearInU(u)});
            }
            // Appended only once the column is complete, so the searches for its bands do not find
            // its own new cells.
            working.insert(working.end(), cut.begin(), cut.end());
        }
    }
    for (size_t j = 0; j + 1 < LAT.size(); ++j) {
        const double s = LAT[j], n = LAT[j + 1], p = (s + n) / 2;
        // These strips reach out to the 180 degree line. With A above 0 the opposite meridian lies
        // in the western half, so the eastern strip continues from E1, and the strip west of W0
        // continues that same side one turn on: at -640000 the shifted block computes what the
        // unshifted one gives at 656000. A below 0 mirrors this.
        if (E1 < kPolyMapHalfTurn) {
            SPolyCoefBlock b = A >= 0 ? source(E1 + 1, p).LinearInU(E1)
                                      : source(W0 - 1, p).LinearInU(W0).ShiftInput(kPolyMapFullTurn, 0);
            extension.push_back({GeoCellRect(n, s, kPolyMapHalfTurn, E1), b});
        }
        if (W0 > -kPolyMapHalfTurn) {
            SPolyCoefBlock b = A <= 0 ? source(W0 - 1, p).LinearInU(W0)
                                      : source(E1 + 1, p).LinearInU(E1).ShiftInput(-kPolyMapFullTurn, 0);
            extension.push_back({GeoCellRect(n, s, W0, -kPolyMapHalfTurn), b});
        }
    }
    // The four corners choose their side as the strips do, but lie past an edge in both longitude
    // and latitude, so they take the tangent plane at the corner.
    if (E1 < kPolyMapHalfTurn)
        extension.push_back({GeoCellRect(kPolyMapQuarterTurn, N1, kPolyMapHalfTurn, E1),
                             A >= 0 ? source(E1 + 1, N1 + 1).TangentPlane(E1, N1)
                                    : source(W0 - 1, N1 + 1).TangentPlane(W0, N1).ShiftInput(kPolyMapFullTurn, 0)});
    if (W0 > -kPolyMapHalfTurn)
        extension.push_back({GeoCellRect(kPolyMapQuarterTurn, N1, W0, -kPolyMapHalfTurn),
                             A <= 0 ? source(W0 - 1, N1 + 1).TangentPlane(W0, N1)
                                    : source(E1 + 1, N1 + 1).TangentPlane(E1, N1).ShiftInput(-kPolyMapFullTurn, 0)});
    if (W0 > -kPolyMapHalfTurn)
        extension.push_back({GeoCellRect(S0, -kPolyMapQuarterTurn, W0, -kPolyMapHalfTurn),
                             A <= 0 ? source(W0 - 1, S0 - 1).TangentPlane(W0, S0)
                                    : source(E1 + 1, S0 - 1).TangentPlane(E1, S0).ShiftInput(-kPolyMapFullTurn, 0)});
    if (E1 < kPolyMapHalfTurn)
        extension.push_back({GeoCellRect(S0, -kPolyMapQuarterTurn, kPolyMapHalfTurn, E1),
                             A >= 0 ? source(E1 + 1, S0 - 1).TangentPlane(E1, S0)
                                    : source(W0 - 1, S0 - 1).TangentPlane(W0, S0).ShiftInput(kPolyMapFullTurn, 0)});

    // The position in this list becomes the block index, so m_blocks must keep its order. The
    // lambda refers to the list being moved from here and must not be called afterwards.
    std::vector<SGeoPolyCell> allCells = std::move(working);
    allCells.insert(allCells.end(), extension.begin(), extension.end());
    m_blocks.clear();
    for (const auto& cell : allCells)
        m_blocks.push_back(cell.block);

    m_rows.clear();
    // Bands run north to south, one more than there are edges: a LAT of 0 and 3600 gives 3600 to
    // the north pole, 0 to 3600, and the south pole to 0.
    for (size_t k = LAT.size() + 1; k-- > 0;) {
        const double s = k == 0 ? -kPolyMapQuarterTurn : LAT[k - 1];
        const double n = k == LAT.size() ? kPolyMapQuarterTurn : LAT[k];
        // Data that reaches a pole leaves a band of no height there, which is skipped.
        if (s == kPolyMapQuarterTurn || n == -kPolyMapQuarterTurn)
            continue;
        SPolyMapRow row{s, {}};
        for (size_t l = LON.size() + 1; l-- > 0;) {
            const double w = l == 0 ? -kPolyMapHalfTurn : LON[l - 1];
            const double e = l == LON.size() ? kPolyMapHalfTurn : LON[l];
            if (w == kPolyMapHalfTurn || e == -kPolyMapHalfTurn)
                continue;
            // Source edges are grid lines, so the middle of a grid cell can speak for the whole of
            // it. A gap between source cells takes the nearest one.
            AddPolyMapCell(row, w, static_cast<int32_t>(FindGeoSource(allCells, (w + e) / 2, (s + n) / 2)));
        }
        AddPolyMapRow(m_rows, std::move(row));
    }
}

int CGeoPolyMap::FindBlock(double longitude, double latitude) const
{
    const double lat = std::max(latitude, -kPolyMapQuarterTurn);
    const SPolyMapRow& row = m_rows[FindPolyMapRow(m_rows, lat)];
    double lon = longitude;
    // At most one turn is added or taken off, so the input must lie within one and a half turns of
    // zero: 700000 becomes -596000.
    if (lon < -kPolyMapHalfTurn)
        lon += kPolyMapFullTurn;
    else if (lon > kPolyMapHalfTurn)
        lon -= kPolyMapFullTurn;
    lon = std::max(lon, -kPolyMapHalfTurn);
    return FindPolyMapCell(row, lon);
}

void CGeoPolyMap::ScaleOutput(double f)
{
    // The loop runs over the whole row, so the offset is divided along with the terms. Origins and
    // boundaries belong to the input side and stay. The factor must not be zero.
    for (auto& block : m_blocks)
        for (auto& k : block.row)
            for (double& c : k)
                c /= f;
}

// --- pixel to geographic

CPixelPolyMap::CPixelPolyMap()
    : m_rows{{-double(kOpen), {{-double(kOpen), 0}}}}, m_blocks{SPolyCoefBlock::Identity()}
{
}

CPixelPolyMap CPixelPolyMap::Identity()
{
    return CPixelPolyMap();
}

void CPixelPolyMap::Build(const std::vector<SPixelPolyCell>& cells)
{
    if (cells.empty()) {
        *this = Identity();
        return;
    }
    std::vector<int64_t> xs, ys;
    for (const auto& cell : cells) {
        xs.push_back(cell.left);
        xs.push_back(cell.right);
        ys.push_back(cell.top);
        ys.push_back(cell.bottom);
    }
    const std::vector<int64_t> X = ThinPixelBoundaries(xs);
    const std::vector<int64_t> Y = ThinPixelBoundaries(ys);
    const int64_t X0 = X.front(), X1 = X.back(), Y0 = Y.front(), Y1 = Y.back();
    const int32_t open = kOpen;
    auto source = [&cells](int64_t x, int64_t y) -> const SPolyCoefBlock& { return cells[FindPixelSource(cells, x, y)].block; };
    auto rect = [](int64_t l, int64_t t, int64_t r, int64_t b, const SPolyCoefBlock& block) {
        return SPixelPolyCell{static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r),
                              static_cast<int32_t>(b), block};
    };

    std::vector<SPixelPolyCell> made;
    for (size_t i = 0; i + 1 < X.size(); ++i) {
        const int64_t l = X[i], r = X[i + 1], m = (l + r + 1) / 2;
        // The probe lies 1000 pixels outside, and the block it finds is made linear across the
        // edge being left. Unlike longitudes, pixels do not wrap, so each side extends its own
        // data.
        made.push_back(rect(l, Y1, r, open, source(m, Y1 + 1000).LinearInV(double(Y1))));
        made.push_back(rect(l, -open, r, Y0, source(m, Y0 - 1000).LinearInV(double(Y0))));
    }
    for (size_t j = 0; j + 1 < Y.size(); ++j) {
        const int64_t t = Y[j], b = Y[j + 1], q = (t + b) / 2;
        made.push_back(rect(X1, t, open, b, source(X1 + 1000, q).LinearInU(double(X1))));
        made.push_back(rect(-open, t, X0, b, source(X0 - 1000, q).LinearInU(double(X0))));
    }
    // Beyond two edges at once the block is flattened in both directions, at the corner where they
    // meet.
    made.push_back(rect(X1, Y1, open, open, source(X1 + 1000, Y1 + 1000).TangentPlane(double(X1), double(Y1))));
    made.push_back(rect(-open, Y1, X0, open, source(X0 - 1000, Y1 + 1000).TangentPlane(double(X0), double(Y1))));
    made.push_back(rect(-open, -open, X0, Y0, source(X0 - 1000, Y0 - 1000).TangentPlane(double(X0), double(Y0))));
    made.push_back(rect(X1, -open, open, Y0, source(X1 + 1000, Y0 - 1000).TangentPlane(double(X1), double(Y0))));

    std::vector<SPixelPolyCell> allCells = cells;
    allCells.insert(allCells.end(), made.begin(), made.end());
    m_blocks.clear();
    for (const auto& cell : allCells)
        m_blocks.push_back(cell.block);

    m_rows.clear();
    for (size_t j = Y.size() + 1; j-- > 0;) {
        // The outermost bands are open, so an edge 1000 pixels out serves to compute the probe,
        // while the last row stores -open as its boundary. With a Y of 0 and 500 the probes are
        // 1000, 250 and -499.
        const int64_t M = j == 0 ? Y0 - 1000 : Y[j - 1];
        const int64_t N = j == Y.size() ? Y1 + 1000 : Y[j];
        const int64_t probeY = (M + N + 1) / 2;
        SPolyMapRow row{j == 0 ? -double(open) : double(M), {}};
        for (size_t i = X.size() + 1; i-- > 0;) {
            const int64_t P = i == 0 ? X0 - 1000 : X[i - 1];
            const int64_t R = i == X.size() ? X1 + 1000 : X[i];
            const int64_t probeX = (P + R + 1) / 2;
            AddPolyMapCell(row, i == 0 ? -double(open) : double(P),
                           static_cast<int32_t>(FindPixelSource(allCells, probeX, probeY)));
        }
        AddPolyMapRow(m_rows, std::move(row));
    }
}

int CPixelPolyMap::FindBlock(double x, double y) const
{
    const SPolyMapRow& row = m_rows[FindPolyMapRow(m_rows, std::max(y, -double(kOpen)))];
    return FindPolyMapCell(row, std::max(x, -double(kOpen)));
}

void CPixelPolyMap::ScaleInput(double f)
{
    for (auto& row : m_rows) {
        // Positions will come in divided by f, so boundaries and block origins must shrink with
        // them.
        row.boundary /= f;
        for (auto& cell : row.cells)
            cell.boundary /= f;
    }
    for (auto& block : m_blocks) {
        block.x0 /= f;
        block.y0 /= f;
        for (auto& k : block.row) {
            // A term of degree d gains f to the power d, which keeps the result: with f = 2 and
            // the origin at 0, 3 * 100 equals 6 * 50. The constant term and the offset do not
            // depend on the input and stay.
            k[1] *= f;
            k[2] *= f;
            for (int t = 3; t <= 5; ++t)
                k[t] *= f * f;
            for (int t = 6; t <= 9; ++t)
                k[t] *= f * f * f;
            // Terms 10 and 11 are the fourth and fifth powers of v, so they fall outside the two
            // loops.
            k[10] *= f * f * f * f;
            k[11] *= f * f * f * f * f;
        }
    }
}

} // namespace ras
