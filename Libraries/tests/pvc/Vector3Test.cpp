#include <pvc/Vector3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(Vector3, AnglesInDegrees)
{
    const CVector3 x(1, 0, 0), y(0, 1, 0), v(0.3, -2, 7);
    EXPECT_DOUBLE_EQ(x.Angle(y), 90);
    EXPECT_DOUBLE_EQ(v.Angle(v), 0);
    // Rounding pushes this cosine below -1 before the clamp.
    const CVector3 w(0.1, 0.2, 0.7);
    EXPECT_DOUBLE_EQ(w.Angle(-w), 180);
    EXPECT_TRUE(std::isnan(x.Angle(CVector3::Zero())));
    EXPECT_NEAR(CVector3(1, 1, 0).Angle(x), 45, 1e-12);
}

TEST(Vector3, Arithmetic)
{
    const CVector3 a(1, 2, 3), b(-4, 0.5, 2);
    EXPECT_EQ(CVector3::Sum(a, b), CVector3(-3, 2.5, 5));
    EXPECT_EQ(CVector3::Difference(a, b), CVector3(5, 1.5, 1));
    EXPECT_EQ(CVector3::Cross(CVector3(1, 0, 0), CVector3(0, 1, 0)), CVector3(0, 0, 1));
    CVector3 c;
    c.SetCross(a, b);
    EXPECT_DOUBLE_EQ(c.Dot(a), 0);
    EXPECT_DOUBLE_EQ(c.Dot(b), 0);
    EXPECT_DOUBLE_EQ(CVector3(3, 4, 12).Length(), 13);
    CVector3 s(1, -2, 0);
    EXPECT_EQ(&s.Scale(2), &s);
    EXPECT_EQ(s, CVector3(2, -4, 0));
    const CVector3 n = CVector3().Negate();
    EXPECT_TRUE(std::signbit(n.x) && std::signbit(n.y) && std::signbit(n.z));
    EXPECT_TRUE(CVector3(1, 0, 0).PointsAlong(CVector3(1, 1, 0)));
    EXPECT_FALSE(CVector3(-1, 0, 0).PointsAlong(CVector3(1, 1, 0)));
    EXPECT_TRUE(CVector3(-5, 0, 0).PointsAlong(CVector3(1, 0, 0)));  // long enough
}

TEST(Matrix3x3, Rotations)
{
    const double half = std::numbers::pi / 2;
    CMatrix3x3 z;
    z.RotateZ(half);
    const CVector3 a = z.Times(CVector3(1, 0, 0));
    EXPECT_NEAR(a.x, 0, 1e-15);
    EXPECT_NEAR(a.y, 1, 1e-15);
    CMatrix3x3 y;
    y.RotateY(half);
    const CVector3 b = y.Times(CVector3(1, 0, 0));
    EXPECT_NEAR(b.x, 0, 1e-15);
    EXPECT_NEAR(b.z, -1, 1e-15);
    // Each rotation premultiplies: Ry(90) * Rz(90) * x = Ry(90) * y = y.
    CMatrix3x3 both;
    both.RotateZ(half);
    both.RotateY(half);
    const CVector3 c = both.Times(CVector3(1, 0, 0));
    EXPECT_NEAR(c.y, 1, 1e-15);
    EXPECT_NEAR(c.x, 0, 1e-15);
}

TEST(Matrix3x3, SevenParameterDifference)
{
    const CMatrix3x3 zero = CMatrix3x3::FromScaleAndRotations(0, 0, 0, 0);
    for (auto& row : zero.m)
        for (double v : row)
            EXPECT_EQ(v, 0);
    const CMatrix3x3 s = CMatrix3x3::FromScaleAndRotations(1e-6, 0, 0, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(s.m[i][j], i == j ? 1e-6 : 0, 1e-15);  // 1 + s - 1 keeps ~16 digits of 1
    // Against the product written out: (1 + s) Rx Ry Rz - I applied to a vector.
    const double sc = 2e-6, rx = 1e-5, ry = -2e-5, rz = 3e-5;
    const CMatrix3x3 m = CMatrix3x3::FromScaleAndRotations(sc, rx, ry, rz);
    CMatrix3x3 r;  // Rz first, then Ry, then Rx
    r.RotateZ(rz);
    r.RotateY(ry);
    const CVector3 v(6378137, 1000, -500);
    CVector3 p = r.Times(v);
    p = CVector3(p.x, std::cos(rx) * p.y - std::sin(rx) * p.z, std::sin(rx) * p.y + std::cos(rx) * p.z);
    p.Scale(1 + sc);
    const CVector3 expected = p - v;
    const CVector3 got = m.Times(v);
    EXPECT_NEAR(got.x, expected.x, 1e-6);
    EXPECT_NEAR(got.y, expected.y, 1e-6);
    EXPECT_NEAR(got.z, expected.z, 1e-6);
}
