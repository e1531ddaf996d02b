// The dense least-squares solver of the georeferencing fit: A s = b for a
// few unknowns (the polynomial fits use up to 12) by Householder QR.
#pragma once

#include <cstddef>
#include <vector>

namespace geotiff {

// Solves A s = b in the least-squares sense. A has `rows` x `columns`
// values, row after row, and needs at least as many rows as columns; b has
// `rows` values. The columns are scaled to unit length and pivoted by
// their remaining length, so the rank test below does not depend on the
// units of the unknowns.
//
// Returns false, leaving the outputs unchanged, when the sizes do not fit,
// a value of A or b or of the solution is not finite, or the matrix is
// rank-deficient: a pivot at or below max(rows, columns) x machine epsilon
// of the first one. Otherwise the solution and the Euclidean norm of the
// residual b - A s, computed with the given A.
bool SolveLeastSquares(const std::vector<double>& a, size_t rows, size_t columns, const std::vector<double>& b,
                       std::vector<double>& solution, double& residualNorm);

} // namespace geotiff
