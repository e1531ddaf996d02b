#include <geo/GeoLine_GreatCircle.h>
#include <geo/GeoLine_ParametricGC.h>
#include <geo/GeoLine_Rhumb.h>

#include <plat/Archive.h>
#include <plat/MfcException.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using pvc::CGeoPoint;

// A line is stored as its two ends in the point archive form (two doubles
// each, latitude then longitude); loading rebuilds a line of the same kind
// between them. Every kind must measure the rebuilt line exactly as the
// original.
std::vector<uint8_t> Store(const geo::CGeoLine& line)
{
    plat::mfc::CMemoryArchiveStream stream;
    {
        plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store);
        pvc::WriteGeoPoint(ar, line.Point1());
        pvc::WriteGeoPoint(ar, line.Point2());
        ar.Close();
    }
    return stream.Bytes();
}

std::unique_ptr<geo::CGeoLine> Load(const geo::CGeoLine& kind, const std::vector<uint8_t>& bytes)
{
    plat::mfc::CMemoryArchiveStream stream(bytes);
    plat::mfc::CArchive ar(stream, plat::mfc::CArchive::load);
    CGeoPoint p1, p2;
    pvc::ReadGeoPoint(ar, p1);
    pvc::ReadGeoPoint(ar, p2);
    return kind.CreateBetween(p1, p2);
}

double DoubleAt(const std::vector<uint8_t>& bytes, size_t index)
{
    double d = 0.0;
    std::memcpy(&d, bytes.data() + 8 * index, 8);  // little-endian host, as the layout
    return d;
}

TEST(GeoLineArchive, EveryKindRoundTrips)
{
    const CGeoPoint a(51.5, -0.1), b(40.7, -74.0);
    const geo::CGeoLine_GreatCircle gc(a, b);
    const geo::CGeoLine_Rhumb rhumb(a, b);
    const geo::CGeoLine_ParametricGC pgc(a, b);
    const geo::CGeoLine_GreatCircle gcGiven(CGeoPoint(10, 179), pvc::CBrg(168.5), pvc::CDistance::Metres(1691774.4));
    const geo::CGeoLine_Rhumb rhumbGiven(CGeoPoint(-33.9, 18.4), pvc::CBrg(95), pvc::CDistance::Metres(12000000));
    const geo::CGeoLine_ParametricGC pgcPerpendicular(CGeoPoint(1, 10), gc);
    const geo::CGeoLine* lines[] = {&gc, &rhumb, &pgc, &gcGiven, &rhumbGiven, &pgcPerpendicular};
    for (const geo::CGeoLine* line : lines) {
        const std::vector<uint8_t> bytes = Store(*line);
        ASSERT_EQ(bytes.size(), 32u);
        EXPECT_EQ(DoubleAt(bytes, 0), line->Point1().Lat());
        EXPECT_EQ(DoubleAt(bytes, 1), line->Point1().Lon());
        const std::unique_ptr<geo::CGeoLine> loaded = Load(*line, bytes);
        EXPECT_EQ(typeid(*loaded), typeid(*line));
        const CGeoPoint p1 = line->Point1(), p2 = line->Point2();
        const CGeoPoint q1 = loaded->Point1(), q2 = loaded->Point2();
        EXPECT_EQ(q1.Lat(), p1.Lat());
        EXPECT_EQ(q1.Lon(), p1.Lon());
        EXPECT_EQ(q2.Lat(), p2.Lat());
        EXPECT_EQ(q2.Lon(), p2.Lon());
        // Measured afresh on both sides (a line built from a bearing keeps
        // the given values, so compare computations of the same kind).
        const auto fresh = line->CreateBetween(p1, p2);
        EXPECT_NEAR(loaded->Length(q1, q2).GetMetres(), fresh->Length(p1, p2).GetMetres(), 1e-6);
        EXPECT_NEAR(loaded->Bearing(q1, q2).Degrees(), fresh->Bearing(p1, p2).Degrees(), 1e-9);
        EXPECT_EQ(loaded->BoundingRect(), fresh->BoundingRect());
        EXPECT_TRUE(loaded->IsValid());
    }
}

TEST(GeoLineArchive, UndefinedEndsAndTruncatedData)
{
    // An undefined end is written as latitude 100 and reads back undefined.
    const geo::CGeoLine_Rhumb unreachable(CGeoPoint(0, 0), pvc::CBrg(89.9), pvc::CDistance::Metres(40000000.0));
    const std::vector<uint8_t> bytes = Store(unreachable);
    EXPECT_EQ(DoubleAt(bytes, 2), 100.0);
    const auto loaded = Load(unreachable, bytes);
    EXPECT_FALSE(loaded->Point2().IsDefined());
    EXPECT_FALSE(loaded->IsValid());

    // Cut short: the archive's end-of-data exception, never a made-up line.
    std::vector<uint8_t> cut = Store(geo::CGeoLine_GreatCircle(CGeoPoint(1, 2), CGeoPoint(3, 4)));
    cut.resize(20);
    EXPECT_THROW(Load(geo::CGeoLine_GreatCircle(), cut), plat::mfc::CArchiveException);
}

} // namespace
