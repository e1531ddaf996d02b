// A georeferencing polynomial pair with its input origin: 28 doubles, the
// layout the chart records and the piecewise maps share. With u = x - x0 and
// v = y - y0 each row gives k0 + k12 + k1 u + k2 v + k3 u² + k4 uv + k5 v²
// + k6 u³ + k7 u²v + k8 uv² + k9 v³ + k10 v⁴ + k11 v⁵ (k12 is the output
// offset). Inputs are (longitude, latitude) in arc-seconds and outputs
// (pixel x, pixel y) for a geographic-to-pixel pair, the reverse for a
// pixel-to-geographic pair.
#pragma once

namespace ras {

struct SPolyCoefBlock {
    static constexpr int kTerms = 12;   // k0 to k11
    static constexpr int kOffset = 12;  // k12

    double x0 = 0.0;
    double y0 = 0.0;
    double row[2][13] = {};
};

} // namespace ras
