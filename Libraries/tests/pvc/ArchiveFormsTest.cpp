// Archive forms of the value types, checked byte for byte (little-endian
// int32 and IEEE doubles, no schema numbers) and read back.
#include <pvc/DateTime.h>
#include <pvc/GeoPoint.h>
#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>
#include <pvc/NoticesToMarinersNumber.h>

#include <plat/Archive.h>
#include <plat/MfcException.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace pvc;
using plat::mfc::CArchive;
using plat::mfc::CMemoryArchiveStream;

namespace {

std::vector<uint8_t> Store(const std::function<void(CArchive&)>& write)
{
    CMemoryArchiveStream stream;
    {
        CArchive ar(stream, CArchive::store);
        write(ar);
        ar.Close();
    }
    return stream.Bytes();
}

void Load(std::vector<uint8_t> bytes, const std::function<void(CArchive&)>& read)
{
    CMemoryArchiveStream stream(std::move(bytes));
    CArchive ar(stream, CArchive::load);
    read(ar);
}

std::vector<uint8_t> Int32s(std::initializer_list<int32_t> values)
{
    std::vector<uint8_t> out;
    for (int32_t v : values) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    return out;
}

std::vector<uint8_t> Doubles(std::initializer_list<double> values)
{
    std::vector<uint8_t> out;
    for (double v : values) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i)
            out.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    return out;
}

} // namespace

TEST(ArchiveForms, RectangleAsFourInt32)
{
    CGeoRect r(10, -20, -1'700'000'000, 1'700'000'000);
    const auto bytes = Store([&](CArchive& ar) { SerializeGeoRect(ar, r); });
    EXPECT_EQ(bytes, Int32s({10, -20, -1'700'000'000, 1'700'000'000}));
    CGeoRect back;
    Load(bytes, [&](CArchive& ar) { SerializeGeoRect(ar, back); });
    EXPECT_EQ(back, r);
    // The empty rectangle is written unchanged.
    CGeoRect empty;
    EXPECT_EQ(Store([&](CArchive& ar) { WriteGeoRect(ar, empty); }), Int32s({INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}));
}

TEST(ArchiveForms, RectangleInDegrees)
{
    CGeoRect empty;
    const auto emptyBytes = Store([&](CArchive& ar) { SerializeGeoRectDegrees(ar, empty); });
    EXPECT_EQ(emptyBytes, Doubles({1024.0, 1024.0, 1024.0, 1024.0}));
    CGeoRect back(1, 2, 3, 4);
    Load(emptyBytes, [&](CArchive& ar) { SerializeGeoRectDegrees(ar, back); });
    EXPECT_TRUE(back.IsEmpty());

    CGeoRect r(123'456'789, -5, 1'799'999'999, -1'800'000'000);
    const auto bytes = Store([&](CArchive& ar) { SerializeGeoRectDegrees(ar, r); });
    EXPECT_EQ(bytes, Doubles({12.3456789, -5e-7, 179.9999999, -180.0}));
    Load(bytes, [&](CArchive& ar) { SerializeGeoRectDegrees(ar, back); });
    EXPECT_EQ(back, r);  // exact to the unit

    // Out-of-range values read back clamped, wrapped, or as INT_MIN.
    Load(Doubles({95.0, -91.0, 190.0, 1e12}), [&](CArchive& ar) { SerializeGeoRectDegrees(ar, back); });
    EXPECT_EQ(back, CGeoRect(900'000'000, -900'000'000, -1'700'000'000, INT32_MIN));
}

TEST(ArchiveForms, PositionAndPoint)
{
    const CGeoPos pos(-1, 1'800'000'000);
    const auto bytes = Store([&](CArchive& ar) { WriteGeoPos(ar, pos); });
    EXPECT_EQ(bytes, Int32s({-1, 1'800'000'000}));
    CGeoPos backPos;
    Load(bytes, [&](CArchive& ar) { ReadGeoPos(ar, backPos); });
    EXPECT_EQ(backPos, pos);

    CGeoPoint undefined;
    const auto undefBytes = Store([&](CArchive& ar) { WriteGeoPoint(ar, undefined); });
    EXPECT_EQ(undefBytes, Doubles({100.0, 0.0}));
    CGeoPoint back(1, 1);
    Load(undefBytes, [&](CArchive& ar) { ReadGeoPoint(ar, back); });
    EXPECT_TRUE(back.IsUndefined());

    // A point held only as a vector is written in degrees; doubles round-trip exactly.
    CGeoPoint p(-33.123456789012, 151.2);
    const auto pBytes = Store([&](CArchive& ar) { p.Serialize(ar); });
    EXPECT_EQ(pBytes, Doubles({-33.123456789012, 151.2}));
    Load(pBytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.Lat(), -33.123456789012);
    EXPECT_EQ(back.Lon(), 151.2);
    Load(Doubles({std::nan(""), 0.0}), [&](CArchive& ar) { ReadGeoPoint(ar, back); });
    EXPECT_TRUE(back.IsUndefined());

    CGeoPoint points[2] = {CGeoPoint(1, 2), CGeoPoint()};
    const auto arr = Store([&](CArchive& ar) { SerializeGeoPoints(ar, points, 2); });
    EXPECT_EQ(arr, Doubles({1.0, 2.0, 100.0, 0.0}));
}

TEST(ArchiveForms, DateTimeAndNoticeNumber)
{
    CDateTime t(738000.123456789);
    const auto bytes = Store([&](CArchive& ar) { t.Serialize(ar); });
    EXPECT_EQ(bytes, Doubles({738000.123456789}));
    CDateTime back;
    Load(bytes, [&](CArchive& ar) { SerializeDateTime(ar, back); });
    EXPECT_EQ(back, t);

    CNoticesToMarinersNumber n(2021, 123);
    const auto nBytes = Store([&](CArchive& ar) { n.Serialize(ar); });
    EXPECT_EQ(nBytes, Int32s({2021, 123}));
    CNoticesToMarinersNumber nBack;
    Load(nBytes, [&](CArchive& ar) { nBack.Serialize(ar); });
    EXPECT_EQ(nBack, n);
}

TEST(ArchiveForms, TruncatedDataRaisesTheArchiveException)
{
    CGeoRect r;
    EXPECT_THROW(Load(Int32s({1, 2, 3}), [&](CArchive& ar) { ReadGeoRect(ar, r); }), plat::mfc::CArchiveException);
    CGeoPoint p;
    EXPECT_THROW(Load(Doubles({1.0}), [&](CArchive& ar) { ReadGeoPoint(ar, p); }), plat::mfc::CArchiveException);
}

TEST(ArchiveForms, DegreeFormKeepsEveryUnit)
{
    // Edges across the whole range, down to single units, survive the
    // trip through degrees unchanged.
    const int32_t values[] = {0, 1, -1, 123'456'789, -899'999'999, 900'000'000, -900'000'000,
                              1'799'999'999, -1'800'000'000, 1'800'000'000, 333'333'333, -7};
    for (int32_t lat : values) {
        for (int32_t lon : values) {
            if (lat > 900'000'000 || lat < -900'000'000)
                continue;
            CGeoRect r(lat, lat / 2, lon, lon / 3);
            const auto bytes = Store([&](CArchive& ar) { SerializeGeoRectDegrees(ar, r); });
            CGeoRect back;
            Load(bytes, [&](CArchive& ar) { SerializeGeoRectDegrees(ar, back); });
            EXPECT_EQ(back, r) << lat << " " << lon;
        }
    }
}
