/*
 * Tests how line and area features of a cell block are turned into runs of positions. Each test
 * builds a block with CellBlock, which also reports the feature offsets, and puts a block reader,
 * a position reader and a feature handle on top. NextPart or NextRing selects a part or ring, and
 * CreateVertexEnumerator then gives its positions, or null where the clip rectangle is missed.
 */
#include <qvtest/cvc/CvcfWriter.h>

#include <cvc/FeatureHandle.h>
#include <env/Exception.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using cvc::CCylindricalPositionReader;
using cvc::CFeatureHandle;
using cvc::CReader;
using cvctest::SFeatureSpec;
using cvctest::SPartSpec;
using cvctest::SRingSpec;
using pvc::CGeoPos;
using pvc::CGeoRect;

// Position i is (100 i, 100 i), which lets Drain turn latitudes back into indexes and the tests
// compare plain index lists.
std::vector<CGeoPos> Positions(int n)
{
    std::vector<CGeoPos> positions;
    for (int i = 0; i < n; ++i)
        positions.emplace_back(i * 100, i * 100);
    return positions;
}

// Reads the enumerator to its end, so a second call on the same one would find nothing more.
template <class TEnumerator>
std::vector<int32_t> Drain(TEnumerator* e)
{
    std::vector<int32_t> out;
    CGeoPos p;
    while (e->Next(p))
        out.push_back(p.lat / 100);
    return out;
}

// The two rectangles do not meet. They are given to parts regardless of where their positions lie,
// so hits and misses come from the stored rectangles, not from the coordinates.
const CGeoRect kNear = CGeoRect::FromAngles(1.0, -1.0, 1.0, -1.0);
const CGeoRect kFar = CGeoRect::FromAngles(50.0, 40.0, 50.0, 40.0);

TEST(CvcfFeatureTest, LineProjectionsPartByPart)
{
    SFeatureSpec line;
    line.primitive = 2;
    line.agency = 540;
    line.fidn = 123456;
    line.fids = 1;
    line.bounds = kNear;
    // An edge is its rectangle, the first position and a count; the count -3 from 10 means
    // positions 10, 9, 8.
    line.edges = {{kNear, 0, 3}, {kFar, 3, 2}, {kNear, 10, -3}};
    // The copy keeps the same edges, two of them near, so only the feature's own bounds can make
    // it miss.
    SFeatureSpec away = line;
    away.bounds = kFar;
    std::vector<uint32_t> offsets;
    const std::vector<uint8_t> bytes = cvctest::CellBlock(Positions(12), {line, away}, offsets);
    const CReader block(bytes.data(), uint32_t(bytes.size()));
    const CCylindricalPositionReader positions(block);

    const CFeatureHandle fh(block, offsets[0]);
    // The id is agency, fidn and fids, padded with zeros to 5, 10 and 5 digits.
    EXPECT_EQ(fh.IdAsString(), L"00540 0000123456 00001");
    EXPECT_EQ(fh.Primitive(), 2);
    EXPECT_EQ(CFeatureHandle().IdAsString(), L"00000 0000000000 00000");
    CFeatureHandle::CLine parts(fh, positions);
    std::vector<std::vector<int32_t>> projections;
    for (bool more = parts.NextPart(); more; more = parts.NextPart()) {
        auto* e = parts.CreateVertexEnumerator(kNear);
        // A null enumerator is recorded as an empty list, so a clipped part still shows up in its
        // place.
        projections.push_back(e ? Drain(e->pEnumerator) : std::vector<int32_t>{});
    }
    EXPECT_EQ(projections, (std::vector<std::vector<int32_t>>{{0, 1, 2}, {}, {10, 9, 8}}))
        << "the middle part misses the clip rectangle";

    const CFeatureHandle missing(block, offsets[1]);
    CFeatureHandle::CLine none(missing, positions);
    // The feature has three edges, yet NextPart succeeds just once when the bounds miss.
    EXPECT_TRUE(none.NextPart());
    EXPECT_EQ(none.CreateVertexEnumerator(kNear), nullptr);
    EXPECT_FALSE(none.NextPart()) << "bounds miss: one empty projection";

    try {
        // The constructor itself must throw, because the feature's primitive is 2, a line.
        CFeatureHandle::CArea wrong(fh, positions);
        FAIL() << "a line is not an area";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Expected an area");
        EXPECT_EQ(e.GetDetail(), L"m_fh.IdAsString()(00540 0000123456 00001)");
    }
}

TEST(CvcfFeatureTest, AreaRingsThinOutPartsOutsideTheWidenedRectangle)
{
    SFeatureSpec area;
    area.bounds = kNear;
    area.edges = {{kNear, 0, 2}};
    area.rings = {SRingSpec{kNear, {{kNear, 20, -4}, {kFar, 20, -4}, {kNear, 1, 0}}},
                  SRingSpec{CGeoRect::FromAngles(80.0, -80.0, 170.0, -170.0), {{kNear, 5, 3}}}};
    std::vector<uint32_t> offsets;
    const std::vector<uint8_t> bytes = cvctest::CellBlock(Positions(24), {area}, offsets);
    const CReader block(bytes.data(), uint32_t(bytes.size()));
    const CCylindricalPositionReader positions(block);
    const CFeatureHandle fh(block, offsets[0]);

    CFeatureHandle::CArea rings(fh, positions);
    ASSERT_TRUE(rings.NextRing());
    const CGeoRect view = CGeoRect::FromAngles(2.0, -2.0, 2.0, -2.0);
    auto* first = rings.CreateVertexEnumerator(view, kNear, kNear);
    ASSERT_NE(first, nullptr);
    // An upper limit from the part counts, 4 + 4 + 0, with the sign dropped; fewer positions may
    // follow, here 5.
    EXPECT_EQ(first->nMaxPositions, 8);
    // The first ring's rectangle reaches 1 degree each way and the view 2, so the ring cannot
    // cover it.
    EXPECT_FALSE(first->bCoversView);
    // The first part gives 20, 19, 18, 17; the second lies outside and is cut down to its starting
    // position, 20.
    EXPECT_EQ(Drain(first->pEnumerator), (std::vector<int32_t>{20, 19, 18, 17, 20}))
        << "the part outside gives only its first position; a part of count 0 nothing";
    ASSERT_TRUE(rings.NextRing());
    auto* second = rings.CreateVertexEnumerator(view, kNear, kNear);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->bCoversView) << "the ring rectangle holds the whole view extent";
    EXPECT_EQ(Drain(second->pEnumerator), (std::vector<int32_t>{5, 6, 7}));
    EXPECT_FALSE(rings.NextRing());

    // The outline takes the feature's edges, not its rings: one edge with positions 0 and 1, hence
    // a single part.
    CFeatureHandle::CAreaOutline outline(fh, positions);
    ASSERT_TRUE(outline.NextPart());
    auto* e = outline.CreateVertexEnumerator(kNear);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Drain(e->pEnumerator), (std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(outline.NextPart());
}

TEST(CvcfFeatureTest, DamagedRecordsStopAtTheCellBlock)
{
    SFeatureSpec area;
    area.bounds = kNear;
    area.rings = {SRingSpec{kNear, {{kNear, 0, 3}}}};
    std::vector<uint32_t> offsets;
    std::vector<uint8_t> bytes = cvctest::CellBlock(Positions(4), {area}, offsets);
    // A ring part count far beyond the block.
    const size_t ringParts = offsets[0] + 48 + 4 + 16;
    // Four bytes of 0xFF make a count of 4294967295, whatever the byte order.
    for (int i = 0; i < 4; ++i)
        bytes[ringParts + i] = 0xFF;
    const CReader block(bytes.data(), uint32_t(bytes.size()));
    const CCylindricalPositionReader positions(block);
    const CFeatureHandle fh(block, offsets[0]);
    CFeatureHandle::CArea rings(fh, positions);
    // Moving to the ring still works with the damaged count; the overrun is reported only when the
    // enumerator is created.
    ASSERT_TRUE(rings.NextRing());
    try {
        rings.CreateVertexEnumerator(kNear, kNear, kNear);
        // Reached only if nothing was thrown, so a missing bounds check fails the test instead of
        // passing silently.
        FAIL() << "the parts would run past the block";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Overrun end of data");
    }
}

} // namespace
