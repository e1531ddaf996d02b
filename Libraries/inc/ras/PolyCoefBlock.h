// A georeferencing polynomial pair with its input origin: 28 doubles, the
// layout the chart records and the piecewise maps share. With u = x - x0 and
// v = y - y0 each row gives k0 + k12 + k1 u + k2 v + k3 u² + k4 uv + k5 v²
// + k6 u³ + k7 u²v + k8 uv² + k9 v³ + k10 v⁴ + k11 v⁵ (k12 is the output
// offset). Inputs are (longitude, latitude) in arc-seconds and outputs
// (pixel x, pixel y) for a geographic-to-pixel pair, the reverse for a
// pixel-to-geographic pair.
//
// The continuations (LinearInU, LinearInV, TangentPlane) keep the value at
// an edge or corner and continue with its slope, so a map extended by them
// has no step at the edge.
#pragma once

namespace ras {

struct SPolyCoefBlock {
    static constexpr int kTerms = 12;   // k0 to k11
    static constexpr int kOffset = 12;  // k12

    double x0 = 0.0;
    double y0 = 0.0;
    double row[2][13] = {};

    // k1 of row 0 and k2 of row 1 are 1, everything else 0.
    static SPolyCoefBlock Identity();

    void Evaluate(double x, double y, double& out0, double& out1) const;
    // (d out0/du, d out1/du, d out0/dv, d out1/dv) at (x, y).
    void Derivatives(double x, double y, double& d0u, double& d1u, double& d0v, double& d1v) const;

    // Both rows continued by their tangent in u at x (keeping v), in v at
    // y (keeping u), or by their tangent plane at (x, y).
    SPolyCoefBlock LinearInU(double x) const;
    SPolyCoefBlock LinearInV(double y) const;
    SPolyCoefBlock TangentPlane(double x, double y) const;

    // A copy with the origin moved by (dx, dy), or with d0 and d1 added to
    // the offsets.
    SPolyCoefBlock ShiftInput(double dx, double dy) const;
    SPolyCoefBlock ShiftOutput(double d0, double d1) const;
};

} // namespace ras
