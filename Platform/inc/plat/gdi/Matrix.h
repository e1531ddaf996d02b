// Affine world transform of the drawing surface, in the element order the
// drawing code uses: a point (x, y) maps to (m11 x + m21 y + dx,
// m12 x + m22 y + dy). Operations prepend by default, so the newest
// operation applies to points first.
#pragma once

#include <plat/gdi/Types.h>

namespace plat::gdi {

enum class MatrixOrder { Prepend = 0, Append = 1 };

class Matrix {
public:
    Matrix() = default;
    Matrix(float m11, float m12, float m21, float m22, float dx, float dy)
        : m_m{m11, m12, m21, m22, dx, dy} {}

    void Reset() { *this = Matrix(); }
    bool IsIdentity() const;
    bool IsInvertible() const;
    // Leaves the matrix unchanged and answers InvalidParameter when singular.
    Status Invert();

    void Multiply(const Matrix& other, MatrixOrder order = MatrixOrder::Prepend);
    void Translate(float dx, float dy, MatrixOrder order = MatrixOrder::Prepend);
    void Scale(float sx, float sy, MatrixOrder order = MatrixOrder::Prepend);
    // Degrees, clockwise on the screen (y grows downward).
    void Rotate(float degrees, MatrixOrder order = MatrixOrder::Prepend);

    PointF Transform(PointF p) const;
    void Transform(PointF* points, int count) const;

    // m11, m12, m21, m22, dx, dy.
    const double* Elements() const { return m_m; }

    friend bool operator==(const Matrix& a, const Matrix& b);

private:
    double m_m[6] = {1, 0, 0, 1, 0, 0};
};

} // namespace plat::gdi
