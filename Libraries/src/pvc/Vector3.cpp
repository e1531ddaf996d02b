/*
 * Vector products, lengths and angles, and 3x3 matrices that act on column vectors. The rotation
 * methods take radians, while CVector3::Angle answers in degrees.
 */
#include <pvc/Vector3.h>

#include <pvc/Angle.h>

#include <algorithm>
#include <cmath>

CVector3 CVector3::Cross(const CVector3& a, const CVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

CVector3& CVector3::Scale(double factor)
{
    x *= factor;
    y *= factor;
    z *= factor;
    return *this;
}

double CVector3::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

// Cross returns a finished temporary before the assignment, so a or b may be this vector itself.
CVector3& CVector3::SetCross(const CVector3& a, const CVector3& b)
{
    *this = Cross(a, b);
    return *this;
}

double CVector3::Angle(const CVector3& b) const
{
    // Rounding can push the cosine just past -1 or 1 for (anti)parallel
    // vectors; clamping keeps acos defined. A zero vector gives NaN, which
    // the clamp passes through.
    const double c = std::clamp(Dot(b) / (Length() * b.Length()), -1.0, 1.0);
    return pvc::AngleToDegrees(std::acos(c), pvc::AngleUnits::Radians);
}

// Compares squared lengths, which needs no square root: the test is the same as |this|² + 2 this·b
// > 0. A zero vector here gives false, and a nonzero one at right angles to b gives true.
bool CVector3::PointsAlong(const CVector3& b) const
{
    const CVector3 s = *this + b;
    return s.Dot(s) > b.Dot(b);
}

CVector3 CMatrix3x3::Times(const CVector3& v) const
{
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// Multiplies the rotation in from the left, so it acts after whatever the matrix already does.
// Both old elements of a column are read before either is written, because each new one needs
// both.
void CMatrix3x3::RotateY(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (int j = 0; j < 3; ++j) {
        const double first = m[0][j], third = m[2][j];
        m[0][j] = c * first + s * third;
        m[2][j] = c * third - s * first;
    }
}

void CMatrix3x3::RotateZ(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (int j = 0; j < 3; ++j) {
        const double first = m[0][j], second = m[1][j];
        m[0][j] = c * first - s * second;
        m[1][j] = s * first + c * second;
    }
}

// Builds (1 + scale) Rx Ry Rz minus the identity, so Times gives the change to add to a vector,
// not the moved vector. The z rotation acts first. With no rotation and scale 0.001, (1000, 0, 0)
// gives (1, 0, 0); all zeros give the zero matrix.
CMatrix3x3 CMatrix3x3::FromScaleAndRotations(double scale, double rx, double ry, double rz)
{
    const double cx = std::cos(rx), sx = std::sin(rx);
    const double cy = std::cos(ry), sy = std::sin(ry);
    const double cz = std::cos(rz), sz = std::sin(rz);
    const double k = 1 + scale;
    CMatrix3x3 r;
    r.m[0][0] = k * cy * cz - 1;
    r.m[0][1] = -k * cy * sz;
    r.m[0][2] = k * sy;
    r.m[1][0] = k * (cx * sz + sx * sy * cz);
    r.m[1][1] = k * (cx * cz - sx * sy * sz) - 1;
    r.m[1][2] = -k * sx * cy;
    r.m[2][0] = k * (sx * sz - cx * sy * cz);
    r.m[2][1] = k * (sx * cz + cx * sy * sz);
    r.m[2][2] = k * cx * cy - 1;
    return r;
}
