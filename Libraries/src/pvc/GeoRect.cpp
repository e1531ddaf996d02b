/*
 * Builds, measures, combines, prints and archives latitude/longitude rectangles whose edges are
 * int32 units of 1e-7 degree. An east edge smaller than the west edge means that the rectangle
 * runs through the 180th meridian, and the width, containment, intersection and union code treat
 * that case apart. Both edges belong to the rectangle, so a single position is one unit high and
 * wide. Edge arithmetic runs in 64 bits or floating point, because a full turn of 3.6e9 units does
 * not fit int32.
 */
#include <pvc/GeoRect.h>

#include <pvc/Ellipsoid.h>
#include <pvc/GeoPoint.h>

#include <plat/Archive.h>

#include "TextFormat.h"

#include <algorithm>
#include <cmath>

namespace pvc {

namespace {

constexpr int64_t kFull = Units360;

// Latitude of scaled integers: clamped, in units.
int32_t ScaledLat(int32_t value, uint32_t scale)
{
    double deg = static_cast<double>(value) / static_cast<double>(scale);
    deg = std::clamp(deg, -90.0, 90.0);
    return RoundToUnits(deg * UnitsPerDegree);
}

int32_t ScaledLon(int32_t value, uint32_t scale)
{
    double deg = static_cast<double>(value) / static_cast<double>(scale);
    if (deg < -180.0)
        deg += 360.0;
    else if (deg > 180.0)
        deg -= 360.0;
    return RoundToUnits(deg * UnitsPerDegree);
}

// One turn either way: a shrinking margin can move a crossing rectangle's
// west edge past +180 or its east edge past -180 as well.
int32_t WrapLon(int64_t lon)
{
    if (lon > Units180)
        lon -= kFull;
    else if (lon < -int64_t{Units180})
        lon += kFull;
    return static_cast<int32_t>(lon);
}

} // namespace

void UnionLonSpans(int32_t& west, int32_t& east, int32_t west1, int32_t east1, int32_t west2, int32_t east2)
{
    // An east edge below its own west edge is lifted by a full turn, so that each span becomes a
    // plain interval: 170 to -170 turns into 170 to 190.
    const int64_t w1 = west1, w2 = west2;
    const int64_t e1 = east1 < west1 ? east1 + kFull : east1;
    const int64_t e2 = east2 < west2 ? east2 + kFull : east2;

    int64_t lw, le, rw, re;
    if (w2 < w1) {
        lw = w2; le = e2; rw = w1; re = e1;
    } else {
        lw = w1; le = e1; rw = w2; re = e2;
    }

    int64_t resW, resE;
    if (re <= le) {
        resW = lw;
        resE = le;
    } else if (rw <= le) {
        // The spans overlap. If the right end also comes round to the left start, together they
        // close the circle.
        if (re >= lw + kFull) {
            west = -Units180;
            east = Units180;
            return;
        }
        resW = lw;
        resE = re;
    } else if (re >= lw + kFull) {
        // The spans are apart on this side, but the right one reaches round the turn into the left
        // one, so the union starts at rw and ends at whichever end lies further east.
        resW = rw;
        resE = std::max(le, re - kFull);
    } else if (rw - le < lw + kFull - re) {
        resW = lw;
        resE = re;
    } else {
        // The gap that runs round the turn is the narrower one, or equal, and is bridged.
        // Positions at 170 and -170 leave gaps of 340 and 20 degrees, so the result runs from 170
        // to -170 through the 180th meridian.
        resW = rw;
        resE = le;
    }
    // Lifted edges come back into -180 to 180, which the casts to int32 rely on.
    if (resW > Units180)
        resW -= kFull;
    if (resE > Units180)
        resE -= kFull;
    west = static_cast<int32_t>(resW);
    east = static_cast<int32_t>(resE);
}

CGeoRect CGeoRect::FromPos(const CGeoPos& pos)
{
    if (pos.IsUndefined())
        return CGeoRect();
    return CGeoRect(pos.lat, pos.lat, pos.lon, pos.lon);
}

CGeoRect CGeoRect::FromPoint(const CGeoPoint& point)
{
    if (point.IsUndefined())
        return CGeoRect();
    return FromPos(point.ToPos());
}

CGeoRect CGeoRect::FromCorners(const CGeoPos& p, const CGeoPos& q)
{
    CGeoRect r(std::max(p.lat, q.lat), std::min(p.lat, q.lat), p.lon, q.lon);
    if (!(p.lon == GeoUndefined && q.lon == GeoUndefined)) {
        // The +1 counts both edges. With p at 10 and q at 20 the east edge is 10 and the west edge
        // 20, a span of about 350 degrees, so they are swapped and the rectangle takes the short
        // way. Corners exactly 180 degrees apart are one unit over the limit and are swapped too.
        int64_t span = int64_t{r.lonE} - r.lonW + 1;
        if (r.lonE < r.lonW)
            span += kFull;
        if (static_cast<uint32_t>(span) > static_cast<uint32_t>(Units180))
            std::swap(r.lonE, r.lonW);
    }
    return r;
}

CGeoRect CGeoRect::FromPoints(const CGeoPoint& first, const CGeoPoint& second)
{
    if (first.IsUndefined())
        return FromPoint(second);
    if (second.IsUndefined())
        return FromPoint(first);
    const CGeoPos a = first.ToPos();
    const CGeoPos b = second.ToPos();
    CGeoRect r;
    r.latN = std::max(a.lat, b.lat);
    r.latS = std::min(a.lat, b.lat);
    // Each position is a span of zero length, so the union takes the shorter way between them.
    UnionLonSpans(r.lonW, r.lonE, a.lon, a.lon, b.lon, b.lon);
    return r;
}

CGeoRect CGeoRect::FromPosAndRadius(const CGeoPos& pos, const CDistance& distance)
{
    CGeoRect r = FromPos(pos);
    const double metres = distance.GetMetres();
    // An undefined position has no surroundings, and a NaN radius none either.
    if (r.IsEmpty() || std::isnan(metres) || metres < 0.01)
        return r;
    if (metres > 10'000'000.0)
        return WholeWorld();

    const double nm = metres / MetresPerNauticalMile;
    // One nautical mile is a sixtieth of a degree, and the extra one percent is margin: a radius
    // of 1852 m gives about 168,333 units to either side.
    const double dlat = nm / 60.0 * 1.01 * UnitsPerDegree;
    const double north = pos.lat + dlat;
    const double south = pos.lat - dlat;
    // A circle over a pole meets every meridian, hence all longitudes. A radius close to the limit
    // can pass both poles from near the equator, so the south edge is bounded as well.
    if (north > Units90) {
        r.latN = Units90;
        r.latS = static_cast<int32_t>(std::max(-double{Units90}, south));
        r.lonE = Units180;
        r.lonW = -Units180;
        return r;
    }
    if (south < -Units90) {
        r.latS = -Units90;
        r.latN = static_cast<int32_t>(north);
        r.lonE = Units180;
        r.lonW = -Units180;
        return r;
    }
    r.latN = static_cast<int32_t>(north);
    r.latS = static_cast<int32_t>(south);

    // Units per nautical mile at the upper latitude of the position's
    // one-degree band. The table ends at 81 degrees; nearer the pole the
    // meridians converge much faster, so the band's own value is computed
    // rather than taking the 81-degree one, which would leave the
    // rectangle too narrow to hold the circle.
    const int band = static_cast<int>(std::abs(int64_t{pos.lat}) / UnitsPerDegree);
    double unitsPerNm;
    // Latitude 85.5 lies in band 85 and is computed with the cosine of 86 degrees. In band 89 the
    // cosine is almost 0, the result becomes huge, and the test on dlon turns it into all
    // longitudes.
    if (band < LonUnitsBands)
        unitsPerNm = LonUnitsPerNauticalMile(band);
    else
        unitsPerNm = std::trunc(10'000'000.0 / (60.0 * std::cos((band + 1) * DegreesToRadians)));
    const double dlon = nm * unitsPerNm;
    if (!(dlon < Units180)) {
        r.lonE = Units180;
        r.lonW = -Units180;
        return r;
    }
    double east = pos.lon + dlon;
    double west = pos.lon - dlon;
    // Wrapping an edge leaves east below west, the mark of a crossing rectangle: 179.9 plus 0.2
    // becomes -179.9.
    if (east > Units180)
        east -= static_cast<double>(kFull);
    if (west < -Units180)
        west += static_cast<double>(kFull);
    r.lonE = static_cast<int32_t>(east);
    r.lonW = static_cast<int32_t>(west);
    return r;
}

CGeoRect CGeoRect::FromPointAndRadius(const CGeoPoint& point, const CDistance& distance)
{
    if (point.IsUndefined())
        return CGeoRect();
    return FromPosAndRadius(point.ToPos(), distance);
}

CGeoRect CGeoRect::FromScaledInts(int32_t north, int32_t south, int32_t east, int32_t west, uint32_t scale)
{
    // Values already in stored units are taken over as they are, without the clamping and wrapping
    // of the other scales.
    if (scale == static_cast<uint32_t>(UnitsPerDegree))
        return CGeoRect(north, south, east, west);
    return CGeoRect(ScaledLat(north, scale), ScaledLat(south, scale), ScaledLon(east, scale), ScaledLon(west, scale));
}

CGeoRect CGeoRect::FromAngles(double north, double south, double east, double west, AngleUnit unit)
{
    return CGeoRect(LatToUnits(north, unit), LatToUnits(south, unit), LonToUnits(east, unit), LonToUnits(west, unit));
}

const CGeoRect& CGeoRect::WholeWorld()
{
    static const CGeoRect whole = FromScaledInts(90, -90, 180, -180, 1);
    return whole;
}

namespace {
double EdgeInUnit(int32_t field, AngleUnit unit) { return AngleFromDegrees(field / 1e7, unit); }
} // namespace

double CGeoRect::LatN(AngleUnit unit) const { return EdgeInUnit(latN, unit); }
double CGeoRect::LatS(AngleUnit unit) const { return EdgeInUnit(latS, unit); }
double CGeoRect::LonE(AngleUnit unit) const { return EdgeInUnit(lonE, unit); }
double CGeoRect::LonW(AngleUnit unit) const { return EdgeInUnit(lonW, unit); }

uint32_t CGeoRect::HeightUnits() const
{
    if (IsEmpty())
        return 0;
    return static_cast<uint32_t>(int64_t{latN} - latS + 1);
}

uint32_t CGeoRect::WidthUnits() const
{
    if (IsEmpty())
        return 0;
    // For west 170 and east -170 the difference is -340 degrees plus one unit, and the full turn
    // makes it 20 degrees plus one unit. The whole world gives 3,600,000,001, which still fits
    // uint32.
    int64_t w = int64_t{lonE} - lonW + 1;
    if (lonE < lonW)
        w += kFull;
    return static_cast<uint32_t>(w);
}

double CGeoRect::Height(AngleUnit unit) const { return AngleFromDegrees(HeightUnits() / 1e7, unit); }
double CGeoRect::Width(AngleUnit unit) const { return AngleFromDegrees(WidthUnits() / 1e7, unit); }

CGeoPos CGeoRect::Centre() const
{
    if (IsEmpty())
        return CGeoPos();
    CGeoPos c;
    c.lat = static_cast<int32_t>((int64_t{latN} + 1 + latS) / 2);
    const int64_t m = (int64_t{lonW} + lonE) / 2;
    // The plain mean of a crossing rectangle's edges lies on the opposite side of the globe, so it
    // is moved by half a turn: west 170 and east -160 average to 5, and the centre is -175.
    if (CrossesDateLine())
        c.lon = static_cast<int32_t>(m >= 0 ? m - Units180 : m + Units180);
    else
        c.lon = static_cast<int32_t>(m);
    return c;
}

CGeoPoint CGeoRect::CentrePoint() const
{
    return CGeoPoint::FromPos(Centre());
}

CDistance CGeoRect::HalfDiagonal() const
{
    if (IsEmpty())
        return CDistance();
    const double height = HeightUnits() / 1e7 * 60.0;
    const double width = WidthUnits() / 1e7 * 60.0;
    // The width is scaled at the latitude nearest the equator, where meridians are furthest apart.
    // Together with 0.51 in place of one half this makes the result lean towards too large.
    int32_t reference = 0;
    if (latS >= 0)
        reference = latS;
    else if (latN <= 0)
        reference = latN;
    const double cw = std::cos(reference / 1e7 * DegreesToRadians) * width;
    return CDistance::Metres(std::sqrt(height * height + cw * cw) * 0.51 * MetresPerNauticalMile);
}

bool CGeoRect::Contains(const CGeoPos& pos) const
{
    if (IsEmpty())
        return false;
    if (!(latN >= pos.lat && pos.lat >= latS))
        return false;
    if (CrossesDateLine())
        return pos.lon <= lonE || pos.lon >= lonW;
    return lonW <= pos.lon && pos.lon <= lonE;
}

bool CGeoRect::ContainsPoint(const CGeoPoint& point) const
{
    if (point.IsUndefined())
        return false;
    return Contains(point.ToPos());
}

bool CGeoRect::ContainsRect(const CGeoRect& other) const
{
    if (!(latN >= other.latN && other.latS >= latS))
        return false;
    // A rectangle round the whole parallel holds every longitude span,
    // including those that run through the 180th meridian.
    if (SpansAllLongitudes())
        return true;
    const bool thisCrosses = CrossesDateLine();
    const bool otherCrosses = other.CrossesDateLine();
    // A plain rectangle cannot hold a crossing one. The other way round, the plain one must lie
    // wholly on one side of the 180th meridian: 170 to -170 holds 175 to 178 because 175 is not
    // less than 170.
    if (thisCrosses != otherCrosses) {
        if (!thisCrosses)
            return false;
        return other.lonW >= lonW || lonE >= other.lonE;
    }
    return other.lonW >= lonW && lonE >= other.lonE;
}

// Returns the number of pieces in the common area, 0 to 2, and writes only that many outputs.
// Rectangles that merely share an edge still intersect, in a strip one unit thick.
int CGeoRect::Intersection(CGeoRect& first, CGeoRect& second, const CGeoRect& other) const
{
    if (IsEmpty() || other.IsEmpty())
        return 0;
    const int32_t n = std::min(latN, other.latN);
    const int32_t s = std::max(latS, other.latS);
    if (n < s)
        return 0;
    // Without this case a full span meeting a crossing rectangle would be split at the 180th
    // meridian into two pieces.
    if (SpansAllLongitudes()) {
        first = CGeoRect(n, s, other.lonE, other.lonW);
        return 1;
    }
    if (other.SpansAllLongitudes()) {
        first = CGeoRect(n, s, lonE, lonW);
        return 1;
    }
    const bool thisCrosses = CrossesDateLine();
    const bool otherCrosses = other.CrossesDateLine();
    if (!thisCrosses && !otherCrosses) {
        const int32_t e = std::min(lonE, other.lonE);
        const int32_t w = std::max(lonW, other.lonW);
        if (e < w)
            return 0;
        first = CGeoRect(n, s, e, w);
        return 1;
    }
    if (thisCrosses != otherCrosses) {
        const CGeoRect& c = thisCrosses ? *this : other;
        const CGeoRect& p = thisCrosses ? other : *this;
        CGeoRect pieces[2];
        int count = 0;
        // Piece a comes from the crossing rectangle's part up to 180, piece b from its part after
        // -180. Crossing 170 to -170 with plain -175 to 175 gives 170 to 175 and -175 to -170.
        const CGeoRect a(n, s, std::min(p.lonE, Units180), std::max(c.lonW, p.lonW));
        if (a.lonE >= a.lonW)
            pieces[count++] = a;
        const CGeoRect b(n, s, std::min(p.lonE, c.lonE), std::max(p.lonW, -Units180));
        if (b.lonE >= b.lonW)
            pieces[count++] = b;
        if (count > 0)
            first = pieces[0];
        if (count > 1)
            second = pieces[1];
        return count;
    }
    // Two crossing rectangles share the 180th meridian. A second piece appears when the larger
    // east edge reaches the smaller west edge: 170 to -10 and -20 to -170 share 170 to -170 and
    // also -20 to -10. The first output is written before the second is worked out, so it must not
    // be one of the two rectangles.
    first = CGeoRect(n, s, std::min(lonE, other.lonE), std::max(lonW, other.lonW));
    const CGeoRect b(n, s, std::max(lonE, other.lonE), std::min(lonW, other.lonW));
    if (b.lonE >= b.lonW) {
        second = b;
        return 2;
    }
    return 1;
}

CGeoRect CGeoRect::Union(const CGeoRect& other) const
{
    if (IsEmpty())
        return other;
    if (other.IsEmpty())
        return *this;
    CGeoRect r;
    r.latN = std::max(latN, other.latN);
    r.latS = std::min(latS, other.latS);
    if (SpansAllLongitudes() || other.SpansAllLongitudes()) {
        r.lonE = Units180;
        r.lonW = -Units180;
    } else {
        UnionLonSpans(r.lonW, r.lonE, lonW, lonE, other.lonW, other.lonE);
    }
    return r;
}

CGeoRect CGeoRect::UnionPos(const CGeoPos& pos) const
{
    if (IsEmpty())
        return CGeoRect(pos.lat, pos.lat, pos.lon, pos.lon);
    CGeoRect r = *this;
    r.latN = std::max(latN, pos.lat);
    r.latS = std::min(latS, pos.lat);
    if (!SpansAllLongitudes())
        UnionLonSpans(r.lonW, r.lonE, lonW, lonE, pos.lon, pos.lon);
    return r;
}

CGeoRect CGeoRect::UnionPoint(const CGeoPoint& point) const
{
    // An undefined point becomes an empty rectangle, which adds nothing to the union.
    return Union(FromPoint(point));
}

CGeoRect CGeoRect::Inflated(int32_t dlat, int32_t dlon, uint32_t scale) const
{
    CGeoRect r = *this;
    if (IsEmpty())
        return r;
    if (scale != static_cast<uint32_t>(UnitsPerDegree)) {
        dlat = ScaledLat(dlat, scale);
        dlon = ScaledLon(dlon, scale);
    }
    if (dlat != 0) {
        const int64_t d = dlat;
        // Growth stops at the poles. A negative margin can push the edges past each other, and
        // each then moves back by half the overlap: 10 and 0 shrunk by 8 give 2 and 8, and both
        // end at 5.
        int64_t north = d >= Units90 - int64_t{latN} ? Units90 : latN + d;
        int64_t south = d >= int64_t{latS} + Units90 ? -Units90 : latS - d;
        if (north < south) {
            const int64_t h = (south - north) / 2;
            north += h;
            south -= h;
        }
        r.latN = static_cast<int32_t>(north);
        r.latS = static_cast<int32_t>(south);
    }
    if (dlon != 0) {
        const int64_t width = WidthUnits();
        // The margin counts on both sides, so a width of 350 degrees widened by 5 closes the
        // circle.
        const int64_t total = width + 2 * int64_t{dlon};
        if (total >= kFull) {
            r.lonE = Units180;
            r.lonW = -Units180;
        } else if (total < 1) {
            // Shrunk past nothing: collapse to the middle unit. Keeping an
            // even width's "east one unit west of west" would read as a
            // rectangle round the whole world.
            const int64_t middle = int64_t{lonW} + (width - 1) / 2;
            r.lonW = r.lonE = WrapLon(middle);
        } else {
            r.lonW = WrapLon(int64_t{lonW} - dlon);
            r.lonE = WrapLon(int64_t{lonE} + dlon);
        }
    }
    return r;
}

std::wstring CGeoRect::ToText() const
{
    if (IsEmpty())
        return L"Empty";
    auto deg = [](int32_t v) { return std::fabs(v / 1e7); };
    return detail::FormatW(L"%10.7f%c..%10.7f%c  %11.7f%c..%11.7f%c", deg(latN), latN >= 0 ? L'N' : L'S',
                           deg(latS), latS >= 0 ? L'N' : L'S', deg(lonE), lonE >= 0 ? L'E' : L'W', deg(lonW),
                           lonW >= 0 ? L'E' : L'W');
}

void WriteGeoRect(plat::mfc::CArchive& ar, const CGeoRect& rect)
{
    ar << rect.latN << rect.latS << rect.lonE << rect.lonW;
}

void ReadGeoRect(plat::mfc::CArchive& ar, CGeoRect& rect)
{
    ar >> rect.latN >> rect.latS >> rect.lonE >> rect.lonW;
}

void SerializeGeoRect(plat::mfc::CArchive& ar, CGeoRect& rect)
{
    if (ar.IsStoring())
        WriteGeoRect(ar, rect);
    else
        ReadGeoRect(ar, rect);
}

void SerializeGeoRectDegrees(plat::mfc::CArchive& ar, CGeoRect& rect)
{
    // No longitude reaches this value, so it can mark an empty rectangle. Loading reads all four
    // numbers, which keeps the archive in step, and then tests only the last.
    constexpr double kEmptyMarker = 1024.0;
    if (ar.IsStoring()) {
        if (rect.IsEmpty()) {
            ar << kEmptyMarker << kEmptyMarker << kEmptyMarker << kEmptyMarker;
        } else {
            ar << rect.latN / 1e7 << rect.latS / 1e7 << rect.lonE / 1e7 << rect.lonW / 1e7;
        }
        return;
    }
    double n = 0, s = 0, e = 0, w = 0;
    ar >> n >> s >> e >> w;
    if (w == kEmptyMarker) {
        rect.SetEmpty();
        return;
    }
    // Rounding to the nearest unit recovers the stored integer even if the division by 1e7 left
    // the double slightly below it.
    rect = CGeoRect(LatToUnits(n), LatToUnits(s), LonToUnits(e), LonToUnits(w));
}

} // namespace pvc
