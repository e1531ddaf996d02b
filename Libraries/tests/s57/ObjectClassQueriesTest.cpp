// Object class queries of the SDK: acronyms in their exact case across the
// standard, inland and extension classes; attribute sets over all layers;
// the catalogue texts and the extension classes' remarks.
#include <s57/catalogue/Catalogue.h>

#include <gtest/gtest.h>

#include <set>

namespace object_class_queries_test {

using s57::AttributeCode;
using s57::CObjectClass;
using s57::ObjectCode;

TEST(ObjectClassQueries, AcronymsMatchInTheirOwnCase) {
  struct Row {
    const wchar_t* acronym;
    uint32_t code;
    const char* why;
  };
  const Row rows[] = {
      {L"DEPARE", 42, "the standard depth area"},
      {L"depare", 17003, "the inland depth area"},
      {L"polbnd", 45002, "an extension class"},
      {L"POLBND", 0, "the extension acronym is lower case"},
      {L"Depare", 0, "neither spelling"},
      {L"chnsec", 31600, "a port ENC class"},
      {L"noinfo", 21384, "an overlay class"},
      {L"", 0, "empty"},
  };
  for (const Row& row : rows) EXPECT_EQ(CObjectClass::FromAcronym(row.acronym), row.code) << row.why;
}

TEST(ObjectClassQueries, AttributeSetReplacesTheOutputWithEachCodeOnce) {
  std::set<AttributeCode> codes{AttributeCode(9999)};
  ASSERT_TRUE(CObjectClass::GetAttributeSet(ObjectCode(42), 0, codes));
  // DRVAL1, DRVAL2, QUASOU, SOUACC, VERDAT; nothing of what the set held before.
  EXPECT_EQ(codes, (std::set<AttributeCode>{AttributeCode(87), AttributeCode(88), AttributeCode(125),
                                            AttributeCode(144), AttributeCode(185)}));

  // The extension class, an unknown class and a set number out of range
  // answer false with an empty set.
  for (const auto& [code, set] : {std::pair{45002u, 0}, std::pair{9999u, 0}, std::pair{42u, 3}, std::pair{42u, -1}}) {
    codes = {AttributeCode(87)};
    EXPECT_FALSE(CObjectClass::GetAttributeSet(ObjectCode(code), set, codes)) << code << " set " << set;
    EXPECT_TRUE(codes.empty()) << code << " set " << set;
  }
}

TEST(ObjectClassQueries, ExtensionClassIsKnownWithItsOwnRemarks) {
  const auto polbnd = ObjectCode(45002);
  EXPECT_TRUE(CObjectClass::IsKnown(polbnd));
  EXPECT_EQ(CObjectClass::GetRemarks(polbnd), L"Extension object class");
  EXPECT_EQ(CObjectClass::GetDefinition(polbnd), L"");
  EXPECT_EQ(CObjectClass::GetINT1Reference(polbnd), L"");
  EXPECT_EQ(CObjectClass::GetM4Reference(polbnd), L"");
  EXPECT_EQ(CObjectClass::GetDistinction(polbnd), L"");

  // A standard class takes its remarks from its record, an unknown code has none.
  EXPECT_NE(CObjectClass::GetRemarks(ObjectCode(42)), L"Extension object class");
  EXPECT_FALSE(CObjectClass::IsKnown(ObjectCode(9999)));
  EXPECT_EQ(CObjectClass::GetRemarks(ObjectCode(9999)), L"");
  // The feature pages' names read the same texts.
  EXPECT_EQ(CObjectClass::GetInt1Reference(ObjectCode(42)), CObjectClass::GetINT1Reference(ObjectCode(42)));
  EXPECT_EQ(CObjectClass::GetS4Reference(ObjectCode(42)), CObjectClass::GetM4Reference(ObjectCode(42)));
}

} // namespace object_class_queries_test
