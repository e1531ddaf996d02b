/*
 * Solves an overdetermined linear system by QR factorisation with Householder reflections and
 * column pivoting. The columns are first scaled to unit length, then each reflection is applied to
 * the remaining columns and to a copy of the right-hand side, and back substitution yields the
 * scaled unknowns. Scaling and column order are undone at the end, and the residual is taken from
 * the untouched input.
 */
#include "geotiff/LeastSquares.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

namespace geotiff {

namespace {

bool SolverValuesFinite(const std::vector<double>& values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Length of rows first .. end of column `column` of a column-major matrix.
double SolverColumnLength(const std::vector<double>& w, size_t rows, size_t column, size_t first)
{
    double sum = 0.0;
    for (size_t i = first; i < rows; ++i)
        sum += w[column * rows + i] * w[column * rows + i];
    return std::sqrt(sum);
}

} // namespace

bool SolveLeastSquares(const std::vector<double>& a, size_t rows, size_t columns, const std::vector<double>& b,
                       std::vector<double>& solution, double& residualNorm)
{
    // The matrix comes in row by row, entry (i, j) at i * columns + j; fewer rows than columns
    // would leave the unknowns undetermined.
    if (columns == 0 || rows < columns || a.size() != rows * columns || b.size() != rows)
        return false;
    if (!SolverValuesFinite(a) || !SolverValuesFinite(b))
        return false;

    // Column-major copy with every column scaled to unit length.
    std::vector<double> w(rows * columns);
    std::vector<double> scale(columns);
    for (size_t j = 0; j < columns; ++j) {
        double sum = 0.0;
        for (size_t i = 0; i < rows; ++i)
            sum += a[i * columns + j] * a[i * columns + j];
        scale[j] = std::sqrt(sum);
        // A zero column leaves its unknown free and would divide by 0 below; squares that overflow
        // make the length infinite and are refused too.
        if (!(scale[j] > 0.0) || !std::isfinite(scale[j]))
            return false;
        for (size_t i = 0; i < rows; ++i)
            w[j * rows + i] = a[i * columns + j] / scale[j];
    }

    std::vector<double> qtb(b);
    std::vector<size_t> order(columns);
    std::iota(order.begin(), order.end(), size_t{0});
    std::vector<double> diagonal(columns);
    // Relative rank limit: 10 rows and 3 columns give 10 * DBL_EPSILON, about 2.2e-15 of the first
    // pivot. A remaining column no longer than that counts as dependent on those already taken.
    const double tolerance = static_cast<double>(std::max(rows, columns)) * DBL_EPSILON;
    double firstPivot = 0.0;

    for (size_t k = 0; k < columns; ++k) {
        // The remaining column of greatest length leads.
        size_t best = k;
        double bestLength = -1.0;
        for (size_t j = k; j < columns; ++j) {
            const double length = SolverColumnLength(w, rows, j, k);
            if (length > bestLength) {
                bestLength = length;
                best = j;
            }
        }
        if (best != k) {
            // Whole columns are swapped, including the rows above k, because those already hold
            // entries of R that belong to the column.
            std::swap_ranges(w.begin() + static_cast<std::ptrdiff_t>(k * rows),
                             w.begin() + static_cast<std::ptrdiff_t>((k + 1) * rows),
                             w.begin() + static_cast<std::ptrdiff_t>(best * rows));
            std::swap(order[k], order[best]);
        }
        if (k == 0)
            firstPivot = bestLength;
        if (!(bestLength > tolerance * firstPivot))
            return false;

        // Householder reflection taking column k below the diagonal to 0.
        double* x = &w[k * rows];
        // The sign opposite to x[k] avoids cancellation in x[k] - alpha. For the column (3, 4),
        // alpha is -5, the reflection vector (8, 4) and vv 80, and the column would become (-5,
        // 0).
        const double alpha = x[k] > 0.0 ? -bestLength : bestLength;
        x[k] -= alpha;
        double vv = 0.0;
        for (size_t i = k; i < rows; ++i)
            vv += x[i] * x[i];
        for (size_t j = k + 1; j < columns; ++j) {
            double* y = &w[j * rows];
            double dot = 0.0;
            for (size_t i = k; i < rows; ++i)
                dot += x[i] * y[i];
            const double f = 2.0 * dot / vv;
            for (size_t i = k; i < rows; ++i)
                y[i] -= f * x[i];
        }
        double dot = 0.0;
        for (size_t i = k; i < rows; ++i)
            dot += x[i] * qtb[i];
        const double f = 2.0 * dot / vv;
        for (size_t i = k; i < rows; ++i)
            qtb[i] -= f * x[i];
        // Column k of w now holds the reflection vector from row k down, so the diagonal entry of
        // R is kept apart.
        diagonal[k] = alpha;
    }

    // R z = Q^T b, R's diagonal in `diagonal` and above it in w.
    std::vector<double> z(columns);
    // Runs from the last unknown up, since row k needs every z[j] with j > k.
    for (size_t k = columns; k-- > 0;) {
        double sum = qtb[k];
        for (size_t j = k + 1; j < columns; ++j)
            sum -= w[j * rows + k] * z[j];
        z[k] = sum / diagonal[k];
    }
    std::vector<double> s(columns);
    // Undoes both changes: order[k] is the original column at position k, and a scaled unknown of
    // 10 for a column of length 5 gives 2.
    for (size_t k = 0; k < columns; ++k)
        s[order[k]] = z[k] / scale[order[k]];
    if (!SolverValuesFinite(s))
        return false;

    double sum = 0.0;
    for (size_t i = 0; i < rows; ++i) {
        double r = b[i];
        for (size_t j = 0; j < columns; ++j)
            r -= a[i * columns + j] * s[j];
        sum += r * r;
    }
    const double norm = std::sqrt(sum);
    if (!std::isfinite(norm))
        return false;
    // The outputs are written only here, so a false return leaves the caller's values as they
    // were.
    solution = std::move(s);
    residualNorm = norm;
    return true;
}

} // namespace geotiff
