/*
 * Converts between image pixels and map coordinates, and fits that conversion to ground control
 * points. CAffineTransform works out its inverse terms once, in the constructor, so changing a
 * forward term afterwards leaves MapToPixel on the old inverse. FitTransformFromGcps treats map X
 * and map Y as two separate planes over pixel and line; a CPlaneFit for each sums the normal
 * equations in Add and solves them in Solve. The fit is then checked against the size of a pixel
 * on the map.
 */
#include "geotiff/AffineTransform.h"

#include <env/Exception.h>

#include <gdal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace geotiff {

namespace {

const wchar_t* const kGcpFitSource = L"GeoTiffFile.cpp";
const wchar_t* const kGcpFitProblem = L"Cannot calculate pixel to projection transformation from GCPs";
constexpr int kGcpFitTooFewLine = 227;
constexpr int kGcpFitRefusedLine = 293;
constexpr int kGcpFitLuLine = 213;
// Pivots below 2^-1021 count as zero.
constexpr double kGcpFitSmallestPivot = 4.450147717014403e-308;
constexpr int kGcpFitRefinements = 12;

using Vector3 = std::array<double, 3>;
using Matrix3 = std::array<Vector3, 3>;

// A least-squares plane value = c0 + c1 p + c2 l, from its normal equations.
class CPlaneFit {
public:
    // Adds one point to the sums; the point itself is not kept. The four corners of a 10 by 10
    // square give the normal rows 4 20 20, 20 200 100 and 20 100 200.
    void Add(double p, double l, double value)
    {
        const Vector3 v{1.0, p, l};
        for (size_t i = 0; i < 3; ++i) {
            for (size_t j = 0; j < 3; ++j)
                m_normal[i][j] += v[i] * v[j];
            m_rhs[i] += value * v[i];
        }
        m_solved = false;
    }

    // The result is kept until the next Add. The reference points into this object, so solving
    // again after an Add changes what it shows.
    const Vector3& Solve()
    {
        if (m_solved)
            return m_solution;
        Factorise();
        // Iterative refinement from zero: each round solves for a correction
        // from the residual; the solution with the smallest residual stays.
        Vector3 x{}, residual = m_rhs;
        double best = std::numeric_limits<double>::infinity();
        for (int round = 0; round < kGcpFitRefinements; ++round) {
            // With x at zero the first residual is the right side itself, so the first round gives
            // the plain solution and later rounds correct it. The factors come from m_lu, while
            // the residual is taken against the untouched m_normal.
            const Vector3 d = Substitute(residual);
            for (size_t i = 0; i < 3; ++i)
                x[i] += d[i];
            double length = 0.0;
            for (size_t i = 0; i < 3; ++i) {
                double r = m_rhs[i];
                for (size_t j = 0; j < 3; ++j)
                    r -= m_normal[i][j] * x[j];
                residual[i] = r;
                length += r * r;
            }
            // A length that is not a number fails this test, so such a round does not replace the
            // kept solution.
            if (length < best) {
                best = length;
                m_solution = x;
            }
        }
        m_solved = true;
        return m_solution;
    }

private:
    // LU with partial pivoting through a row permutation.
    void Factorise()
    {
        m_lu = m_normal;
        m_order = {0, 1, 2};
        for (size_t k = 0; k < 3; ++k) {
            size_t pivot = k;
            for (size_t i = k + 1; i < 3; ++i)
                if (std::fabs(m_lu[m_order[i]][k]) > std::fabs(m_lu[m_order[pivot]][k]))
                    pivot = i;
            // Rows stay in place and their indices move, so Substitute has to read through m_order
            // too. For a first column of 4, 20, 20 the strict comparison keeps the first 20, and
            // the order becomes 1, 0, 2.
            std::swap(m_order[k], m_order[pivot]);
            const double diagonal = m_lu[m_order[k]][k];
            // Written as a negated comparison so that a pivot that is not a number is refused as
            // well.
            if (!(std::fabs(diagonal) >= kGcpFitSmallestPivot))
                throw env::CExceptionUser(L"Failed sm.LUFactorisation", L"", kGcpFitSource, kGcpFitLuLine);
            for (size_t i = k + 1; i < 3; ++i) {
                Vector3& row = m_lu[m_order[i]];
                // The multiplier is stored in the place that elimination clears, so m_lu holds
                // both factors. The lower factor's diagonal of ones is implied, which is why the
                // forward pass in Substitute does not divide.
                row[k] /= diagonal;
                for (size_t j = k + 1; j < 3; ++j)
                    row[j] -= row[k] * m_lu[m_order[k]][j];
            }
        }
    }

    // Forward and back substitution through the factors.
    Vector3 Substitute(const Vector3& b) const
    {
        Vector3 y{};
        for (size_t i = 0; i < 3; ++i) {
            double s = b[m_order[i]];
            for (size_t j = 0; j < i; ++j)
                s -= m_lu[m_order[i]][j] * y[j];
            y[i] = s;
        }
        Vector3 x{};
        for (size_t i = 3; i-- > 0;) {
            double s = y[i];
            for (size_t j = i + 1; j < 3; ++j)
                s -= m_lu[m_order[i]][j] * x[j];
            x[i] = s / m_lu[m_order[i]][i];
        }
        return x;
    }

    Matrix3 m_normal{};
    Vector3 m_rhs{};
    Matrix3 m_lu{};
    std::array<size_t, 3> m_order{};
    Vector3 m_solution{};
    bool m_solved = false;
};

std::wstring FormatG(const char* name, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s(%g)", name, value);
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

} // namespace

CAffineTransform::CAffineTransform(double scaleX, double scaleY, double rotX, double rotY, double originX,
                                   double originY)
    : ScaleX(scaleX), ScaleY(scaleY), RotX(rotX), RotY(rotY), OriginX(originX), OriginY(originY)
{
    // The determinant of the forward terms. With scales 2 and -2, no rotation and origin (100,
    // 200) it is -4, InvXX is 0.5 and InvX0 is -50, so map X 104 gives column 52 - 50 = 2.
    const double g = ScaleX * ScaleY - RotX * RotY;
    InvXX = ScaleY / g;
    InvXY = RotX / g;
    InvX0 = (RotX * OriginY - ScaleY * OriginX) / g;
    InvYY = ScaleX / g;
    InvYX = RotY / g;
    InvY0 = (RotY * OriginX - ScaleX * OriginY) / g;
}

std::pair<double, double> CAffineTransform::PixelToMap(int32_t column, int32_t row) const
{
    const double c = column, r = row;
    return {ScaleX * c + RotX * r + OriginX, ScaleY * r + RotY * c + OriginY};
}

std::pair<int32_t, int32_t> CAffineTransform::MapToPixel(double x, double y) const
{
    return {RoundToPixel(InvXX * x - InvXY * y + InvX0), RoundToPixel(InvYY * y - InvYX * x + InvY0)};
}

bool CAffineTransform::IsZero() const
{
    for (const double v : {ScaleX, ScaleY, RotX, RotY, OriginX, OriginY, InvXX, InvXY, InvX0, InvYY, InvYX, InvY0})
        if (v != 0.0)
            return false;
    return true;
}

int32_t RoundToPixel(double value)
{
    // Tested first, because a value that is not a number fails both limit comparisons below and
    // would reach the cast.
    if (std::isnan(value))
        return std::numeric_limits<int32_t>::min();
    // Adding half away from zero and cutting the fraction takes 2.5 to 3, -2.5 to -3 and 2.4 to 2.
    const double rounded = std::trunc(value >= 0.0 ? value + 0.5 : value - 0.5);
    // The limits are checked before the cast, since converting a double outside the integer's
    // range is undefined in C++.
    if (rounded >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (rounded <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

void FitTransformFromGcps(double transform[6], const GDAL_GCP* points, int count)
{
    if (count < 2 || !points) {
        char detail[32];
        std::snprintf(detail, sizeof detail, "nCount(%i)", count);
        throw env::CExceptionUser(kGcpFitProblem, std::wstring(detail, detail + std::char_traits<char>::length(detail)),
                                  kGcpFitSource, kGcpFitTooFewLine);
    }
    // Both fits see the same pixels and lines and so have the same normal matrix; points that fix
    // no plane already fail in the first Solve.
    CPlaneFit fitX, fitY;
    for (int i = 0; i < count; ++i) {
        fitX.Add(points[i].dfGCPPixel, points[i].dfGCPLine, points[i].dfGCPX);
        fitY.Add(points[i].dfGCPPixel, points[i].dfGCPLine, points[i].dfGCPY);
    }
    const Vector3 cx = fitX.Solve();
    const Vector3 cy = fitY.Solve();
    transform[0] = cx[0];
    transform[1] = cx[1];
    transform[2] = cx[2];
    transform[3] = cy[0];
    transform[4] = cy[1];
    transform[5] = cy[2];

    // The summed squared residuals' root per point against the fitted map
    // extent's diagonal per pixel of the points' pixel extent.
    double sum = 0.0;
    double minX = 1e10, maxX = -1e10, minY = 1e10, maxY = -1e10;
    double minP = 1e10, maxP = -1e10, minL = 1e10, maxL = -1e10;
    for (int i = 0; i < count; ++i) {
        const double p = points[i].dfGCPPixel, l = points[i].dfGCPLine;
        const double x = cx[0] + cx[1] * p + cx[2] * l;
        const double y = cy[0] + cy[1] * p + cy[2] * l;
        sum += (x - points[i].dfGCPX) * (x - points[i].dfGCPX) + (y - points[i].dfGCPY) * (y - points[i].dfGCPY);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        minP = std::min(minP, p), maxP = std::max(maxP, p);
        minL = std::min(minL, l), maxL = std::max(maxL, l);
    }
    const double rmsError = std::sqrt(sum) / count;
    // The map length of one pixel step: a fitted extent of 20 by 20 over 10 by 10 pixels gives
    // 28.28 / 14.14 = 2.
    const double maxAllowedError = std::hypot(maxX - minX, maxY - minY) / std::hypot(maxP - minP, maxL - minL);
    // An error equal to the limit is refused, and so is a comparison with a value that is not a
    // number.
    if (!(maxAllowedError > rmsError))
        throw env::CExceptionUser(kGcpFitProblem,
                                  FormatG("rmsError", rmsError) + L" " + FormatG("maxAllowedError", maxAllowedError),
                                  kGcpFitSource, kGcpFitRefusedLine);
}

} // namespace geotiff
