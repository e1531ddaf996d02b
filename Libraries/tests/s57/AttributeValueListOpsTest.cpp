// Intersection and assignment of list-attribute values, on which the
// conditional symbology and the look-up table's attribute conditions rely.
#include <s57/catalogue/AttributeValueList.h>

#include <gtest/gtest.h>

namespace attribute_value_list_ops_test {

using s57::CAttributeValueList;

// Rows that mix small and large values come in both orders, since either argument may be the one
// whose mask is enough. Swapping the arguments must never change the answer.
TEST(AttributeValueListOps, IntersectsWhenAValueIsShared) {
  struct Row {
    const wchar_t* a;
    const wchar_t* b;
    bool expected;
    const char* why;
  };
  const Row rows[] = {
      {L"1,6,11", L"3,6", true, "both below 32: the masks share bit 6"},
      {L"1,6,11", L"3,7", false, "both below 32, no bit in common"},
      {L"40", L"3,40", true, "neither below 32: 40 has no mask bit but is in both"},
      {L"3,40", L"40", true, "the same, the other way round"},
      {L"3", L"3,40", true, "one below 32: 3 of the other list is in its mask"},
      {L"3,40", L"3", true, "the same, the other way round"},
      {L"4", L"3,40", false, "one below 32: nothing of the other list in its mask"},
      {L"5", L"37", false, "37 must not alias bit 5 of the mask"},
      {L"37", L"5", false, "the same, the other way round"},
      {L"", L"3,6", false, "an empty list intersects nothing"},
      {L"3,40", L"", false, "an empty list intersects nothing, also beside a large value"},
      {L"", L"", false, "two empty lists"},
      {L"100,200", L"300,200", true, "large values compared pair by pair"},
      {L"100,200", L"300,400", false, "large values without a common one"},
  };
  for (const Row& row : rows) {
    const CAttributeValueList a(row.a), b(row.b);
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and why names the row
    // that failed.
    EXPECT_EQ(s57::ValueListIntersects(a, b), row.expected) << row.why;
  }
}

TEST(AttributeValueListOps, AssignTakesValuesFlagAndMask) {
  // The target starts with flag false and mask 1 << 3 = 8, both unlike the source's true and 2 +
  // 64 = 66, so a member left uncopied would show.
  CAttributeValueList target(L"3,40");
  const CAttributeValueList source(L"1,6");
  s57::ValueListAssign(target, source);
  EXPECT_EQ(target.Values(), source.Values());
  EXPECT_TRUE(target.AllSmall());
  EXPECT_EQ(target.Mask(), (1u << 1) | (1u << 6));

  // The source is a temporary that dies with this statement, so the checks below read what the
  // target itself holds. The bits for 1 and 6 must be gone.
  s57::ValueListAssign(target, CAttributeValueList(L"50"));
  EXPECT_FALSE(target.AllSmall());
  EXPECT_EQ(target.Mask(), 0u);
  EXPECT_TRUE(target.Contains(50));

  // Self-assignment must keep the content: clearing the target before copying would lose the 50.
  s57::ValueListAssign(target, target);
  EXPECT_EQ(target.Values(), std::vector<uint16_t>{50});
}

} // namespace attribute_value_list_ops_test
