/*
 * Affine transforms held as six numbers, where x' = m[0]x + m[2]y + m[4] and y' = m[1]x + m[3]y +
 * m[5]. Translate, Scale and Rotate each build a simple matrix and pass it to Multiply, which uses
 * Concat to put it before or after the current one.
 */
#include <plat/gdi/Matrix.h>

#include <cmath>

namespace plat::gdi {

namespace {

// r = a then b (a applied to points first).
void Concat(const double* a, const double* b, double* r)
{
    // Computed into a temporary because Multiply passes its own array as both an input and the
    // result.
    const double t[6] = {
        a[0] * b[0] + a[1] * b[2],
        a[0] * b[1] + a[1] * b[3],
        a[2] * b[0] + a[3] * b[2],
        a[2] * b[1] + a[3] * b[3],
        a[4] * b[0] + a[5] * b[2] + b[4],
        a[4] * b[1] + a[5] * b[3] + b[5],
    };
    for (int i = 0; i < 6; ++i)
        r[i] = t[i];
}

} // namespace

// Compares exactly, so a full turn by Rotate(360) does not count as identity: its computed sine is
// tiny but not zero.
bool Matrix::IsIdentity() const
{
    return m_m[0] == 1 && m_m[1] == 0 && m_m[2] == 0 && m_m[3] == 1 && m_m[4] == 0 && m_m[5] == 0;
}

bool Matrix::IsInvertible() const
{
    const double det = m_m[0] * m_m[3] - m_m[1] * m_m[2];
    return std::isfinite(det) && det != 0;
}

Status Matrix::Invert()
{
    // A singular or non-finite matrix is left unchanged. For scale 2 with offset 10, det is 4, the
    // inverse scale 0.5 and dx -5, so 16 maps back to 3.
    const double det = m_m[0] * m_m[3] - m_m[1] * m_m[2];
    if (!std::isfinite(det) || det == 0)
        return Status::InvalidParameter;
    const double a = m_m[3] / det, b = -m_m[1] / det, c = -m_m[2] / det, d = m_m[0] / det;
    const double dx = -(m_m[4] * a + m_m[5] * c);
    const double dy = -(m_m[4] * b + m_m[5] * d);
    m_m[0] = a; m_m[1] = b; m_m[2] = c; m_m[3] = d; m_m[4] = dx; m_m[5] = dy;
    return Status::Ok;
}

void Matrix::Multiply(const Matrix& other, MatrixOrder order)
{
    // After a translation by 10, prepending a scale of 2 takes x = 1 to 12; appending it gives 22.
    if (order == MatrixOrder::Prepend)
        Concat(other.m_m, m_m, m_m);
    else
        Concat(m_m, other.m_m, m_m);
}

void Matrix::Translate(float dx, float dy, MatrixOrder order)
{
    Multiply(Matrix(1, 0, 0, 1, dx, dy), order);
}

void Matrix::Scale(float sx, float sy, MatrixOrder order)
{
    Multiply(Matrix(sx, 0, 0, sy, 0, 0), order);
}

void Matrix::Rotate(float degrees, MatrixOrder order)
{
    const double r = double(degrees) * 0.017453292519943295;
    const double c = std::cos(r), s = std::sin(r);
    Matrix m;
    m.m_m[0] = c; m.m_m[1] = s; m.m_m[2] = -s; m.m_m[3] = c;
    Multiply(m, order);
}

PointF Matrix::Transform(PointF p) const
{
    return PointF{float(m_m[0] * p.X + m_m[2] * p.Y + m_m[4]), float(m_m[1] * p.X + m_m[3] * p.Y + m_m[5])};
}

void Matrix::Transform(PointF* points, int count) const
{
    for (int i = 0; i < count; ++i)
        points[i] = Transform(points[i]);
}

bool operator==(const Matrix& a, const Matrix& b)
{
    for (int i = 0; i < 6; ++i)
        if (a.m_m[i] != b.m_m[i])
            return false;
    return true;
}

} // namespace plat::gdi
