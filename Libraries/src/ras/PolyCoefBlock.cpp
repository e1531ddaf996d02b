/*
 * Evaluates a pair of two-variable polynomials around a local origin, gives their first
 * derivatives, and derives new blocks from an existing one. The linearising methods replace the
 * curve by its tangent at a chosen edge or corner, so a fit can be carried past that edge without
 * its higher powers running away. Derived blocks are copies; the source block stays unchanged.
 */
#include <ras/PolyCoefBlock.h>

namespace ras {

namespace {

double PolyRowValue(const double* k, double u, double v)
{
    // Powers above the third exist for v alone, at 10 and 11. The derivative and linearising
    // formulas depend on this term order.
    return k[0] + k[1] * u + k[2] * v + k[3] * u * u + k[4] * u * v + k[5] * v * v + k[6] * u * u * u +
           k[7] * u * u * v + k[8] * u * v * v + k[9] * v * v * v + k[10] * v * v * v * v + k[11] * v * v * v * v * v;
}

double PolyRowDu(const double* k, double u, double v)
{
    return k[1] + 2 * k[3] * u + 3 * k[6] * u * u + k[4] * v + 2 * k[7] * u * v + k[8] * v * v;
}

double PolyRowDv(const double* k, double u, double v)
{
    return k[2] + k[4] * u + 2 * k[5] * v + k[7] * u * u + 2 * k[8] * u * v + 3 * k[9] * v * v +
           4 * k[10] * v * v * v + 5 * k[11] * v * v * v * v;
}

} // namespace

SPolyCoefBlock SPolyCoefBlock::Identity()
{
    SPolyCoefBlock b;
    b.row[0][1] = 1.0;
    b.row[1][2] = 1.0;
    return b;
}

void SPolyCoefBlock::Evaluate(double x, double y, double& out0, double& out1) const
{
    const double u = x - x0, v = y - y0;
    // The offset is added outside the polynomial, which lets ShiftOutput move the result without
    // touching the terms.
    out0 = PolyRowValue(row[0], u, v) + row[0][kOffset];
    out1 = PolyRowValue(row[1], u, v) + row[1][kOffset];
}

void SPolyCoefBlock::Derivatives(double x, double y, double& d0u, double& d1u, double& d0v, double& d1v) const
{
    const double u = x - x0, v = y - y0;
    d0u = PolyRowDu(row[0], u, v);
    d1u = PolyRowDu(row[1], u, v);
    d0v = PolyRowDv(row[0], u, v);
    d1v = PolyRowDv(row[1], u, v);
}

SPolyCoefBlock SPolyCoefBlock::LinearInU(double x) const
{
    SPolyCoefBlock b = *this;
    const double a = x - x0;
    for (auto& k : b.row) {
        // Powers of u are replaced by their tangents at a: with a = 3, u * u becomes 6u - 9, which
        // agrees there in value (9) and slope (6). The k[8] term is already linear in u and stays.
        k[0] -= k[3] * a * a + 2 * k[6] * a * a * a;
        k[1] += 2 * k[3] * a + 3 * k[6] * a * a;
        k[2] -= k[7] * a * a;
        k[4] += 2 * k[7] * a;
        // Cleared last, since the lines above still need these coefficients.
        k[3] = k[6] = k[7] = 0.0;
    }
    return b;
}

SPolyCoefBlock SPolyCoefBlock::LinearInV(double y) const
{
    SPolyCoefBlock b = *this;
    const double c = y - y0;
    for (auto& k : b.row) {
        k[0] -= k[5] * c * c + 2 * k[9] * c * c * c + 3 * k[10] * c * c * c * c + 4 * k[11] * c * c * c * c * c;
        k[2] += 2 * k[5] * c + 3 * k[9] * c * c + 4 * k[10] * c * c * c + 5 * k[11] * c * c * c * c;
        k[1] -= k[8] * c * c;
        k[4] += 2 * k[8] * c;
        k[5] = k[8] = k[9] = k[10] = k[11] = 0.0;
    }
    return b;
}

SPolyCoefBlock SPolyCoefBlock::TangentPlane(double x, double y) const
{
    SPolyCoefBlock b = *this;
    const double a = x - x0, c = y - y0;
    for (auto& k : b.row) {
        const double value = PolyRowValue(k, a, c);
        const double du = PolyRowDu(k, a, c);
        const double dv = PolyRowDv(k, a, c);
        k[1] = du;
        k[2] = dv;
        // The value leaves out the offset, which stays in its own slot and so is not counted
        // twice.
        k[0] = value - a * du - c * dv;
        for (int t = 3; t < kTerms; ++t)
            k[t] = 0.0;
    }
    return b;
}

SPolyCoefBlock SPolyCoefBlock::ShiftInput(double dx, double dy) const
{
    SPolyCoefBlock b = *this;
    // Moving the origin makes the block give at x + dx what it gave at x before.
    b.x0 += dx;
    b.y0 += dy;
    return b;
}

SPolyCoefBlock SPolyCoefBlock::ShiftOutput(double d0, double d1) const
{
    SPolyCoefBlock b = *this;
    b.row[0][kOffset] += d0;
    b.row[1][kOffset] += d1;
    return b;
}

} // namespace ras
