// Values of list-type attributes: parsing, the bit test and the linear test.
#include <s57/catalogue/AttributeValueList.h>

#include <plat/MfcException.h>

#include <gtest/gtest.h>

#include <vector>

using s57::CAttributeValueList;

TEST(AttributeValueList, ParsesAnySeparator) {
  struct {
    const wchar_t* text;
    std::vector<uint16_t> values;
    bool allSmall;
    // Holds one bit for each value below 32. A larger value adds none but clears allSmall, so
    // "2,40" keeps bit 2 and is still not all small.
    uint32_t mask;
  } rows[] = {
      {L"1,5", {1, 5}, true, 1u << 1 | 1u << 5},
      {L"1 5", {1, 5}, true, 1u << 1 | 1u << 5},
      {L"", {}, true, 0},
      {L",,,", {}, true, 0},
      {L"3,,4", {3, 4}, true, 1u << 3 | 1u << 4},
      {L"1,1,31", {1, 1, 31}, true, 1u << 1 | 1u << 31},
      {L"2,40", {2, 40}, false, 1u << 2},
      {L"12a5", {12, 5}, true, 1u << 12 | 1u << 5},
      {L" 7 ,  8", {7, 8}, true, 1u << 7 | 1u << 8},
      {L"+4", {4}, true, 1u << 4},
      {L"32", {32}, false, 0},
      {L"65536", {0}, false, 0},
      {L"-1", {0xFFFF}, false, 0},
  };
  // Smallness is judged before the value is narrowed to 16 bits: "65536" is stored as 0, yet sets
  // no bit 0 and leaves the list not all small. "-1" likewise is stored as 0xFFFF.
  for (const auto& row : rows) {
    const CAttributeValueList list(row.text);
    EXPECT_EQ(list.Values(), row.values) << testing::PrintToString(std::wstring(row.text));
    EXPECT_EQ(list.AllSmall(), row.allSmall) << testing::PrintToString(std::wstring(row.text));
    EXPECT_EQ(list.Mask(), row.mask) << testing::PrintToString(std::wstring(row.text));
  }
}

TEST(AttributeValueList, ContainsByBitOrByWalk) {
  struct {
    const wchar_t* text;
    // The low five bits of 37 are those of 5 (37 - 32), so a bit test without a range check could
    // find 37 in "1,5".
    uint16_t value;
    bool contains;
    const char* why;
  } rows[] = {
      {L"1,5", 5, true, "bit test"},
      {L"1,5", 6, false, "bit test"},
      {L"1,5", 37, false, "37 shares 5's low bits but is no small value"},
      {L"1,40", 40, true, "linear test"},
      {L"1,40", 2, false, "linear test, not in list"},
      {L"2,40", 2, true, "linear test, in list"},
      {L"", 0, false, "empty list"},
      {L"-1", 31, false, "a negative value sets no bit"},
      {L"-1,3", 3, true, "linear test still finds the others"},
  };
  for (const auto& row : rows) EXPECT_EQ(CAttributeValueList(row.text).Contains(row.value), row.contains) << row.why;
}

TEST(AttributeValueList, ParseReplacesContent) {
  CAttributeValueList list(L"40,41,3");
  // Without a large value in the first content, the AllSmall check after the second Parse would
  // prove nothing.
  ASSERT_FALSE(list.AllSmall());
  list.Parse(L"4");
  EXPECT_EQ(list.Values(), std::vector<uint16_t>{4});
  EXPECT_TRUE(list.AllSmall());
  EXPECT_EQ(list.Mask(), 1u << 4);
  EXPECT_FALSE(list.Contains(3));
}

TEST(AttributeValueList, IteratorWalksInOrderAndRefusesOutside) {
  const CAttributeValueList list(L"3,1,3");
  // A new iterator stands before the first value, so Next has to succeed once before Get may be
  // called.
  CAttributeValueList::CIterator it(list);
  EXPECT_THROW(it.Get(), plat::mfc::CInvalidArgException) << "before Next";
  std::vector<uint16_t> seen;
  while (it.Next()) seen.push_back(it.Get());
  // Order and duplicates are those of the text; the list is neither sorted nor made unique. The
  // last Next returned false and left the iterator past the end, where Get throws again.
  EXPECT_EQ(seen, (std::vector<uint16_t>{3, 1, 3}));
  EXPECT_THROW(it.Get(), plat::mfc::CInvalidArgException) << "after the end";
}
