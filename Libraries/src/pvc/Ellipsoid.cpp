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

} // namespace

int32_t LonUnitsPerNauticalMile(int band)
{
    if (band < 0)
        band = 0;
    if (band >= LonUnitsBands)
        band = LonUnitsBands - 1;
    // Built on first use, so callers running during static initialisation
    // of other units never see an unfilled table.
    static const std::array<int32_t, LonUnitsBands> table = BuildLonUnitsTable();
    return table[band];
}

} // namespace pvc
