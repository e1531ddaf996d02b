#include <s57/model/LightSector.h>

#include <cmath>
#include <numbers>

namespace s57 {
namespace {

double SectorDegrees(double value)
{
    const double r = std::fmod(value, 360.0);
    return r < 0 ? r + 360.0 : r;
}

} // namespace

bool IsBearingInSector(double s1, double s2, double bearing)
{
    const double width = SectorDegrees(s2 - s1);
    if (width <= 0.1)
        return true;
    return SectorDegrees(bearing - s1) < width;
}

pvc::CGeoPos LightRangePoint(const pvc::CGeoPos& light, double direction, double rangeNm)
{
    constexpr double kToRadians = std::numbers::pi / 180.0;
    const double lat = light.Lat();
    const double reach = rangeNm / 60.0 * 1.01;
    const double c = std::cos(lat * kToRadians);
    const double lonFactor = std::fabs(c) <= 1e-10 ? 1.0 : 1.0 / c;
    return pvc::CGeoPos(pvc::LatToUnits(lat + std::cos(direction * kToRadians) * reach),
                        pvc::LonToUnits(light.Lon() + std::sin(direction * kToRadians) * reach * lonFactor));
}

} // namespace s57
