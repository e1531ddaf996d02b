/*
 * Checks that the datum text table answers an index outside 0 to 2 with empty text, and that a
 * panel identifier holds its position plus 256 and gives -1 when that names no panel.
 */
#include <pvc/DatumTexts.h>
#include <pvc/PanelIdentifier.h>

#include <gtest/gtest.h>

TEST(DatumTexts, Wgs84Entries)
{
    EXPECT_EQ(GetTextTableEntry(0), L"WGE");
    EXPECT_EQ(GetTextTableEntry(1), L"WGS84");
    EXPECT_EQ(GetTextTableEntry(2), L"World Geodetic System 1984 (WGS84)");
    EXPECT_EQ(GetTextTableEntry(3), L"");
    EXPECT_EQ(GetTextTableEntry(-1), L"");
}

TEST(PanelIdentifier, PositionsFrom256)
{
    EXPECT_EQ(pvc::CPanelIdentifier(0).Value(), 256);
    EXPECT_EQ(pvc::CPanelIdentifier(5).PositionIn(6), 5);
    EXPECT_EQ(pvc::CPanelIdentifier(6).PositionIn(6), -1);  // 256 + count names no panel
    EXPECT_EQ(pvc::CPanelIdentifier(-1).PositionIn(6), -1); // 255
    EXPECT_EQ(pvc::CPanelIdentifier().PositionIn(6), -1);
}
