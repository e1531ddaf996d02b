#include <pvc/Ellipsoid.h>

#include <pvc/Angle.h>

#include <array>
#include <cmath>

namespace pvc {

namespace {

std::array<int32_t, LonUnitsBands> BuildLonUnitsTable()
{
    std::array<int32_t, LonUnitsBands> table{};
    for (int k = 0; k < LonUnitsBands; ++k)
        table[k] = static_cast<int32_t>(10'000'000.0 / (60.0 * std::cos((k + 1) * DegreesToRadians)));
    return table;
}

// Built during static initialisation, before any caller can run.
const std::array<int32_t, LonUnitsBands> kLonUnits = BuildLonUnitsTable();

} // namespace

int32_t LonUnitsPerNauticalMile(int band)
{
    if (band < 0)
        band = 0;
    if (band >= LonUnitsBands)
        band = LonUnitsBands - 1;
    return kLonUnits[band];
}

} // namespace pvc
