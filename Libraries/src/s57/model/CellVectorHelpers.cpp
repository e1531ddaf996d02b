/*
 * Decides whether the middle one of three positions can be dropped because it lies close to the
 * line joining its neighbours.
 */
#include <s57/model/CellVectorHelpers.h>

#include <algorithm>
#include <cstdlib>

namespace s57 {

bool IsRedundantPoint(const pvc::CGeoPos& a, const pvc::CGeoPos& b, const pvc::CGeoPos& c, double t)
{
    const int64_t dy = int64_t{c.lat} - a.lat, dx = int64_t{c.lon} - a.lon;
    const bool latMajor = std::llabs(dy) > std::llabs(dx);
    const int64_t av = latMajor ? a.lat : a.lon, bv = latMajor ? b.lat : b.lon, cv = latMajor ? c.lat : c.lon;
    if (bv < std::min(av, cv) || bv > std::max(av, cv))
        return false;
    if (std::llabs(dx) > 450000000 || std::llabs(dy) > 450000000)
        return false;
    if ((a.lat == b.lat && b.lat == c.lat) || (a.lon == b.lon && b.lon == c.lon))
        return true;
    if (std::llabs(dx) > 50000000 || std::llabs(dy) > 50000000)
        return false;
    const double s = double(int64_t{c.lon} - b.lon) * double(int64_t{b.lat} - a.lat) -
                     double(int64_t{c.lat} - b.lat) * double(int64_t{b.lon} - a.lon);
    // s is twice the triangle's area, so this holds while b lies less than 2t from the chord: for
    // t = 10, under 20 units.
    return (double(dx) * double(dx) + double(dy) * double(dy)) * t * t > (s / 2) * (s / 2);
}

} // namespace s57
