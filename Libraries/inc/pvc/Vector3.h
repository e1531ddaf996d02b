// Three-dimensional vectors and 3 x 3 matrices of doubles for the SDK's
// earth-centred geometry: datum shifts (the seven-parameter rotation and
// scale), great-circle constructions on the sphere (cross products, angles
// between position vectors) and the tangent-plane projection (rotations
// about two axes). They carry no unit; callers put metres or unit vectors in.
#pragma once

class CVector3 {
public:
    double x = 0;
    double y = 0;
    double z = 0;

    CVector3() = default;
    CVector3(double x, double y, double z) : x(x), y(y), z(z) {}

    static CVector3 Zero() { return CVector3(); }
    static CVector3 Sum(const CVector3& a, const CVector3& b) { return a + b; }
    static CVector3 Difference(const CVector3& a, const CVector3& b) { return a - b; }
    static CVector3 Cross(const CVector3& a, const CVector3& b);

    friend CVector3 operator+(const CVector3& a, const CVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend CVector3 operator-(const CVector3& a, const CVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    // Every component changes sign (a zero becomes a negative zero).
    CVector3 operator-() const { return {-x, -y, -z}; }
    CVector3 Negate() const { return -*this; }

    CVector3& Scale(double factor);
    double Dot(const CVector3& b) const { return x * b.x + y * b.y + z * b.z; }
    double Length() const;
    // This vector becomes a x b.
    CVector3& SetCross(const CVector3& a, const CVector3& b);
    // The angle to b in degrees, 0 to 180; not a number when either vector
    // is zero.
    double Angle(const CVector3& b) const;
    // Whether this vector points more towards b than away from it (or is
    // long enough): |this + b|^2 > |b|^2.
    bool PointsAlong(const CVector3& b) const;

    friend bool operator==(const CVector3&, const CVector3&) = default;
};

class CMatrix3x3 {
public:
    // Row by row: m[row][column]. The identity by default.
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    // The product with the column vector v.
    CVector3 Times(const CVector3& v) const;
    // The matrix becomes Ry(angle) * M (angle in radians).
    void RotateY(double angle);
    // The matrix becomes Rz(angle) * M.
    void RotateZ(double angle);
    // (1 + scale) * Rx(rx) * Ry(ry) * Rz(rz) - I, angles in radians: the
    // difference matrix of a seven-parameter datum shift X' = X + T + M X.
    static CMatrix3x3 FromScaleAndRotations(double scale, double rx, double ry, double rz);
};
