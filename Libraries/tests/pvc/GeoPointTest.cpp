// Geographic points: setting with folding and wrapping, the cached
// representations and their agreement, comparison, the meridian arc and its
// inverse. Reference values: WGS84 meridian arc to 45 degrees 4984944.378 m
// and the quarter meridian 10001965.729 m (published WGS84 figures); the
// rest follows from the definitions.
#include <pvc/Ellipsoid.h>
#include <pvc/GeoPoint.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace pvc;
using namespace pvc::LatitudeKinds;

TEST(GeoPoint, SetFoldsAndWraps)
{
    struct Row {
        double lat, lon;
        LatitudeKind kind;
        bool normalise;
        bool defined;
        double expLat, expLon;
    } rows[] = {
        {95, 10, Geodetic, false, true, 85, -170},
        {-95, -10, Geodetic, false, true, -85, 170},
        {0, 190, Geodetic, false, true, 0, -170},
        {0, 550, Geodetic, false, false, 0, 0},
        {0, 550, Geodetic, true, true, 0, -170},
        {0, 190, Parametric, false, false, 0, 0},
        {0, 190, Geocentric, false, false, 0, 0},
        {0, 0, 7, false, false, 0, 0},
    };
    for (const Row& r : rows) {
        CGeoPoint p;
        p.Set(r.lat, r.lon, r.kind, AngleUnits::Degrees, r.normalise);
        ASSERT_EQ(p.IsDefined(), r.defined) << r.lat << " " << r.lon;
        if (r.defined) {
            EXPECT_DOUBLE_EQ(p.Lat(), r.expLat);
            EXPECT_DOUBLE_EQ(p.Lon(), r.expLon);
        }
    }
    CGeoPoint iso;
    iso.Set(10, 190, Isometric, AngleUnits::Degrees, false);
    ASSERT_TRUE(iso.IsDefined());
    EXPECT_EQ(iso.Flags(), CGeoPoint::HasIsometric);
    EXPECT_DOUBLE_EQ(iso.Lon(), -170);
    EXPECT_DOUBLE_EQ(iso.Lat(Isometric), 10);
}

TEST(GeoPoint, LatitudeKindsAndUnits)
{
    CGeoPoint p(45, 10);
    const double k = EllipsoidWGS84.k;
    EXPECT_NEAR(p.Lat(Parametric), std::atan(k * std::tan(45 * DegreesToRadians)) / DegreesToRadians, 1e-12);
    EXPECT_NEAR(p.Lat(Geocentric), std::atan(k * k) / DegreesToRadians, 1e-12);
    EXPECT_DOUBLE_EQ(p.Lat(Geodetic, AngleUnits::Minutes), 2700);
    EXPECT_DOUBLE_EQ(p.Lon(AngleUnits::Mils), 10 * MilsPerDegree);
    EXPECT_EQ(p.Lat(5, AngleUnits::Degrees), 0.0);
    EXPECT_TRUE(std::isnan(p.Lat(Geodetic, 9)));
    EXPECT_TRUE(std::isnan(p.Lon(9)));
    // Setting a parametric latitude gives back the same parametric latitude.
    CGeoPoint q;
    q.Set(30, 0, Parametric);
    EXPECT_NEAR(q.Lat(Parametric), 30, 1e-12);
    q.Set(30, 0, Geocentric);
    EXPECT_NEAR(q.Lat(Geocentric), 30, 1e-12);
}

TEST(GeoPoint, RepresentationsAgree)
{
    // Latitude/longitude -> vector -> back, and -> isometric -> back, at
    // latitudes from the equator to near the pole.
    for (double lat : {0.0, 1e-9, 12.5, -33.3, 60.0, 80.0, -89.0, 89.999}) {
        CGeoPoint p(lat, -123.25);
        double x, y, z;
        p.GetVector(x, y, z, 1, 0);
        EXPECT_NEAR(x * x + y * y + z * z, 1.0, 1e-15);
        CGeoPoint v;
        v.SetVector(x, y, z, 1, 0);
        EXPECT_NEAR(v.Lat(), lat, 1e-12) << lat;
        EXPECT_NEAR(v.Lon(), -123.25, 1e-12) << lat;

        CGeoPoint i;
        i.Set(p.Lat(Isometric), -123.25, Isometric);
        EXPECT_NEAR(i.Lat(), lat, std::fabs(lat) < 89 ? 1e-12 : 1e-9) << lat;
    }
    // Isometric latitude of 45 degrees (Mercator series, by hand).
    const double phi = 45 * DegreesToRadians, s = std::sin(phi), e2 = EllipsoidWGS84.e2;
    const double psi = std::log(std::tan(M_PI / 4 + phi / 2)) - e2 * s * (1 + e2 * s * s / 3 + e2 * e2 * s * s * s * s / 5);
    EXPECT_NEAR(CGeoPoint(45, 0).Lat(Isometric, AngleUnits::Radians), psi, 1e-15);
}

TEST(GeoPoint, VectorKinds)
{
    // The pole on the surface: (0, 0, +-b).
    for (double lat : {90.0, -90.0}) {
        double x, y, z;
        CGeoPoint(lat, 0).GetVector(x, y, z, 2, 1);
        EXPECT_NEAR(x, 0, 1e-6);
        EXPECT_NEAR(y, 0, 1e-6);
        EXPECT_NEAR(z, lat > 0 ? EllipsoidWGS84.b : -EllipsoidWGS84.b, 1e-6);
    }
    // Earth-centred coordinates of a point at 45 N, 0 E (height 0):
    // X = N cos phi, Z = N (1 - e2) sin phi with N = a / sqrt(1 - e2 sin^2).
    const double phi = 45 * DegreesToRadians, e2 = EllipsoidWGS84.e2;
    const double n = EllipsoidWGS84.a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
    double x, y, z;
    CGeoPoint p(45, 0);
    p.GetVector(x, y, z, 2, 1);
    EXPECT_NEAR(x, n * std::cos(phi), 1e-6);
    EXPECT_NEAR(y, 0, 1e-6);
    EXPECT_NEAR(z, n * (1 - e2) * std::sin(phi), 1e-6);
    // ...and back through SetVector kind 2.
    CGeoPoint q;
    q.SetVector(x, y, z, 2, 1);
    EXPECT_NEAR(q.Lat(), 45, 1e-12);
    // The geodetic normal (kind 0) is (cos phi, 0, sin phi).
    p.GetVector(x, y, z, 0, 0);
    EXPECT_NEAR(x, std::cos(phi), 1e-15);
    EXPECT_NEAR(z, std::sin(phi), 1e-15);
    CGeoPoint r;
    r.SetVector(x, y, z, 0, 0);
    EXPECT_NEAR(r.Lat(), 45, 1e-12);
    // A non-unit parametric vector made unit with option 1.
    CGeoPoint u;
    u.SetVector(0, 2, 0, 1, 1);
    EXPECT_NEAR(u.Lon(), 90, 1e-12);
    EXPECT_NEAR(u.Lat(), 0, 1e-12);
    // An unknown kind stores nothing and leaves no stale point behind.
    CGeoPoint w(1, 2);
    w.SetVector(1, 0, 0, 5, 0);
    EXPECT_TRUE(w.IsUndefined());
}

TEST(GeoPoint, EqualityAndTolerance)
{
    CGeoPoint a, b;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == a);
    EXPECT_TRUE(a.IsFurtherThan(a, CDistance::Metres(1e9)));
    EXPECT_TRUE(a.IsFurtherThan(CGeoPoint(0, 0), CDistance::Metres(1e9)));

    CGeoPoint geo(50, 1);
    double x, y, z;
    CGeoPoint(50, 1).GetVector(x, y, z, 1, 0);
    CGeoPoint vec;
    vec.SetVector(x, y, z, 1, 0);
    EXPECT_FALSE(geo == vec);
    EXPECT_FALSE(geo.IsFurtherThan(vec, CDistance::Metres(1)));
    EXPECT_FALSE(vec.IsFurtherThan(geo, CDistance::Metres(1)));

    // One minute of latitude is exactly one nautical mile: within.
    CGeoPoint minute;
    minute.Set(1, 0, Geodetic, AngleUnits::Minutes);
    const CGeoPoint origin(0, 0);
    EXPECT_FALSE(minute.IsFurtherThan(origin, CDistance(1, DistanceUnits::NauticalMiles)));
    EXPECT_TRUE(minute.IsFurtherThan(origin, CDistance(0.99, DistanceUnits::NauticalMiles)));
    // Longitudes are compared the short way round.
    EXPECT_FALSE(CGeoPoint(0, 179.9).IsFurtherThan(CGeoPoint(0, -179.9), CDistance(20, DistanceUnits::NauticalMiles)));
    // Points holding only vectors compare by chord.
    CGeoPoint v1, v2;
    v1.SetVector(1, 0, 0, 1, 0);
    v2.SetVector(std::cos(1.0 / 60 * DegreesToRadians), std::sin(1.0 / 60 * DegreesToRadians), 0, 1, 0);
    EXPECT_FALSE(v1.IsFurtherThan(v2, CDistance(1.01, DistanceUnits::NauticalMiles)));
    EXPECT_TRUE(v1.IsFurtherThan(v2, CDistance(0.99, DistanceUnits::NauticalMiles)));
}

TEST(GeoPoint, CopyKeepsOnlyWhatIsHeld)
{
    CGeoPoint p(10, 20);
    double x, y, z;
    p.GetVector(x, y, z);
    EXPECT_EQ(p.Flags(), CGeoPoint::HasLatLon | CGeoPoint::HasXyz);
    const CGeoPoint copy = p;
    EXPECT_EQ(copy.Flags(), p.Flags());
    EXPECT_TRUE(copy == p);
    CGeoPoint undefined;
    CGeoPoint assigned(1, 1);
    assigned = undefined;
    EXPECT_TRUE(assigned.IsUndefined());
}

TEST(GeoPoint, MeridianArcAndInverse)
{
    EXPECT_NEAR(CGeoPoint(45, 0).MeridianArc(), 4984944.378, 1e-3);
    EXPECT_NEAR(CGeoPoint(90, 0).MeridianArc(), 10001965.729, 1e-3);
    EXPECT_NEAR(CGeoPoint(-45, 0).MeridianArc(), -4984944.378, 1e-3);
    for (double lat : {0.0, 0.001, 17.3, 45.0, -63.2, 89.9}) {
        const double m = CGeoPoint(lat, 0).MeridianArc();
        EXPECT_NEAR(LatFromMeridianArc(AngleUnits::Degrees, m), lat, 1e-12) << lat;
    }
    EXPECT_NEAR(LatFromMeridianArc(AngleUnits::Radians, 4984944.378), M_PI / 4, 1e-9);
    // Beyond the pole the latitude stays at most 90 degrees.
    EXPECT_LE(LatFromMeridianArc(AngleUnits::Degrees, 10'001'965.7), 90.0);
    EXPECT_TRUE(std::isnan(LatFromMeridianArc(8, 1000)));
}

TEST(GeoPoint, ParallelRadius)
{
    const double a = EllipsoidWGS84.a;
    EXPECT_NEAR(CGeoPoint(0, 0).ParallelRadius(AngleUnits::Radians), a, 1e-6);
    EXPECT_NEAR(CGeoPoint(0, 0).ParallelRadius(AngleUnits::Degrees), a * DegreesToRadians, 1e-6);
    EXPECT_NEAR(CGeoPoint(0, 0).ParallelRadius(AngleUnits::Seconds), a * DegreesToRadians / 3600, 1e-9);
    EXPECT_NEAR(CGeoPoint(90, 0).ParallelRadius(AngleUnits::Radians), 0, 1e-6);
    EXPECT_TRUE(std::isnan(CGeoPoint(0, 0).ParallelRadius(6)));
}

TEST(GeoPoint, PositionsAndText)
{
    EXPECT_EQ(CGeoPoint(-0.5, 0).ToText(), L" 0.500000 S   0.000000 E");
    EXPECT_EQ(CGeoPoint().ToText(), L"Uninitialised");
    EXPECT_EQ(CGeoPoint(12.34567891, -0.00000005).ToPos(), CGeoPos(123'456'789, -1));
    EXPECT_EQ(CGeoPoint().ToPos(), CGeoPos());
    EXPECT_TRUE(CGeoPoint::FromPos(CGeoPos()).IsUndefined());
    const CGeoPoint p = CGeoPoint::FromPos(CGeoPos(-123'456'789, 1'800'000'000));
    EXPECT_DOUBLE_EQ(p.Lat(), -12.3456789);
    EXPECT_DOUBLE_EQ(p.Lon(), 180.0);
    EXPECT_TRUE(CGeoPoint(10, 0).IsNorthern());
    EXPECT_FALSE(CGeoPoint(-10, 0).IsNorthern());
}

namespace {
// The two item operations of a settings value, over a plain list.
struct FakeSetting {
    std::vector<double> items;
    size_t next = 0;
    void AppendDouble(double v) { items.push_back(v); }
    double ReadDouble(double def) { return next < items.size() ? items[next++] : def; }
};
} // namespace

TEST(GeoPoint, SettingForm)
{
    FakeSetting s;
    WriteGeoPointSetting(s, CGeoPoint(12.5, -3.25));
    WriteGeoPointSetting(s, CGeoPoint());
    EXPECT_EQ(s.items, (std::vector<double>{12.5, -3.25, 100.0, 0.0}));
    CGeoPoint a, b(1, 1), c(2, 2);
    ReadGeoPointSetting(s, a);
    ReadGeoPointSetting(s, b);
    ReadGeoPointSetting(s, c);  // nothing left: defaults 100, 0
    EXPECT_EQ(a.Lat(), 12.5);
    EXPECT_EQ(a.Lon(), -3.25);
    EXPECT_TRUE(b.IsUndefined());
    EXPECT_TRUE(c.IsUndefined());
}
