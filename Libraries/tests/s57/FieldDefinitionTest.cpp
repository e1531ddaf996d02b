/*
 * Pins what the field definitions report: group size, subfield count, width of one subfield, and
 * whether values are two-byte.
 */
#include <s57/records/FieldDefinition.h>

#include <gtest/gtest.h>

namespace {

TEST(FieldDefinition, GroupSizeIsTheSumOfFixedWidthsElseZero)
{
    namespace d = s57::fielddef;
    struct Row {
        const s57::SFieldDefinition& def;
        uint32_t groupSize;
        size_t subfields;
    } rows[] = {
        {d::kDSSI, 35, 11}, {d::kAR2D, 24, 6}, {d::kATTF, 0, 2}, {d::kDSID, 0, 16}, {d::kVRPT, 9, 6},
        {d::kFSPT, 8, 5},   {d::kFFPT, 0, 5},  {d::kSG3D, 12, 3}, {d::kFRID, 12, 7}, {d::k0001, 2, 1},
    };
    for (const Row& r : rows) {
        // A size of 0 marks a group of varying length: kDSID holds fixed-width values too, yet its
        // texts make the whole group size 0.
        EXPECT_EQ(r.def.groupSize, r.groupSize) << r.def.tag;
        EXPECT_EQ(r.def.subfieldCount, r.subfields) << r.def.tag;
    }
    EXPECT_EQ(d::kVRID.GetWidth(3), 1u);
    EXPECT_EQ(d::kVRID.GetWidth(2), 2u);
    EXPECT_EQ(d::kVRID.GetWidth(4), 1u) << "outside the subfields";
    EXPECT_TRUE(d::kNATF2.twoByte);
    EXPECT_FALSE(d::kNATF.twoByte);
}

} // namespace
