// Typed look-ups on the packed attributes: how a value text becomes a
// number (what is skipped, what ends it, what is stored when it fails),
// which entry a repeated code answers with, and iteration by index.
#include <s57/model/AttributeBlock.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace attribute_lookup_test {

using s57::CAttributeBlock;

constexpr uint16_t kValnmr = 178, kSigper = 142, kObjnam = 116, kDrval1 = 87;

// Puts the text under kValnmr whatever the text is; the rows test the conversion, and the look-ups
// do not depend on what the attribute means.
CAttributeBlock OneValue(const wchar_t* text) {
  CAttributeBlock block;
  block.Assign({{kValnmr, text}});
  return block;
}

// One value text, what the look-up stores and whether it answers true.
template <class T>
struct SNumberRow {
  // The stored number is checked even where ok is false, because a failed conversion still writes
  // what it read before it stopped, or 0 if it read nothing.
  const wchar_t* text;
  T stored;
  bool ok;
  const char* why;
};

// Runs each row through the look-up (a member of CAttributeBlock) with the
// output preset to 99.
template <class T, size_t N, class Lookup>
void CheckNumberRows(const SNumberRow<T> (&rows)[N], Lookup lookup) {
  for (const SNumberRow<T>& row : rows) {
    // No row expects 99, so a look-up that left its output untouched would be noticed.
    T value = 99;
    EXPECT_EQ((OneValue(row.text).*lookup)(kValnmr, value), row.ok) << row.why;
    EXPECT_EQ(value, row.stored) << row.why;
  }
}

TEST(AttributeLookup, IntegerTexts) {
  // After the number only blanks may follow, although any white space may precede it: "\t\n7" is
  // accepted and "7\t" is not. Going past the 32-bit limits is no failure; the nearest limit is
  // stored and the answer stays true.
  const SNumberRow<int32_t> rows[] = {
      {L"12", 12, true, "plain"},
      {L"12  ", 12, true, "trailing blanks are allowed"},
      {L"12a", 12, false, "a letter after the number: stored, but not a number"},
      {L"", 0, false, "empty: 0 stored"},
      {L" 7", 7, true, "leading white space is skipped"},
      {L"\t\n7", 7, true, "any leading white space"},
      {L"7\t", 7, false, "only blanks may follow"},
      {L"-15", -15, true, "signed"},
      {L"+15", 15, true, "explicit plus"},
      {L"1.5", 1, false, "a real is not an integer"},
      {L"99999999999", INT32_MAX, true, "saturated at the 32-bit limit"},
      {L"-99999999999", INT32_MIN, true, "saturated at the 32-bit limit"},
      {L"12\u00e9", 12, false, "a non-ASCII character ends the number"},
      {L"\u0667", 0, false, "only ASCII digits count"},
      {L"abc", 0, false, "nothing converted"},
  };
  CheckNumberRows(rows, &CAttributeBlock::GetInt);
}

TEST(AttributeLookup, UnsignedTextsKeepTheirBitPattern) {
  // The result is stored in a signed variable, so values above INT32_MAX appear negative:
  // 4294967295 is 0xFFFFFFFF and reads as -1, 2147483648 is 0x80000000 and reads as INT32_MIN.
  // Larger numbers are held at 0xFFFFFFFF, which is why they give -1 too.
  const SNumberRow<int32_t> rows[] = {
      {L"4294967295", -1, true, "the largest 32-bit value reads back as -1"},
      {L"2147483648", INT32_MIN, true, "above the signed range"},
      {L"4294967296", -1, true, "beyond 32 bits: the largest value"},
      {L"99999999999999999999999", -1, true, "far beyond 64 bits: the largest value"},
      {L"-1", -1, true, "a negative number is negated in 32 bits"},
      {L" 7  ", 7, true, "blanks around"},
      {L"7x", 7, false, "trailing letter"},
      {L"-", 0, false, "a sign alone converts nothing"},
      {L"--5", 0, false, "two signs convert nothing"},
      {L"", 0, false, "empty"},
  };
  CheckNumberRows(rows, &CAttributeBlock::GetUnsigned);
}

TEST(AttributeLookup, RealTexts) {
  // The comma row shows that the conversion accepts only the full stop as decimal sign: "2,5"
  // stores 2 and answers false.
  const SNumberRow<double> rows[] = {
      {L"2.5", 2.5, true, "the decimal point is a full stop"},
      {L"2,5", 2, false, "a comma ends the number"},
      {L"12  ", 12, true, "trailing blanks"},
      {L" -0.25", -0.25, true, "leading blank and sign"},
      {L"1e2", 100, true, "exponent"},
      {L"15.0s", 15, false, "a unit after the number"},
      {L"", 0, false, "empty"},
  };
  CheckNumberRows(rows, &CAttributeBlock::GetDouble);
}

TEST(AttributeLookup, AbsentCodesAndEmptyBlocks) {
  const CAttributeBlock none;
  CAttributeBlock block;
  block.Assign({{kObjnam, L"Harbour"}, {kSigper, L"4"}});
  // The same answers are expected from a block without entries and from one that holds other
  // codes. The cast gives both list items the same pointer type, which the braced list needs.
  for (const CAttributeBlock* b : {&none, static_cast<const CAttributeBlock*>(&block)}) {
    std::wstring text = L"left over";
    EXPECT_FALSE(b->Find(kValnmr, text));
    EXPECT_EQ(text, L"");
    EXPECT_FALSE(b->Has(kValnmr));
    // Unlike Find, which clears its text, the numeric look-ups must not write when the code is
    // absent, so a caller's default survives. An attribute that is present but empty does
    // overwrite it, with 0.
    int32_t i = 5;
    double d = 5;
    EXPECT_FALSE(b->GetInt(kValnmr, i));
    EXPECT_FALSE(b->GetUnsigned(kValnmr, i));
    EXPECT_FALSE(b->GetDouble(kValnmr, d));
    EXPECT_EQ(i, 5) << "an absent code leaves the output alone";
    EXPECT_EQ(d, 5);
  }
  EXPECT_TRUE(block.Has(kSigper));
  EXPECT_EQ(none.Count(), 0u);
}

TEST(AttributeLookup, RepeatedCodeAnswersWithItsFirstValueAndIndexWalksAll) {
  CAttributeBlock block;
  // Two codes appear twice, with different values, and the second kObjnam is empty, so an answer
  // from the later entry would show.
  block.Assign({{kDrval1, L"5.5"}, {kObjnam, L"Pier"}, {kDrval1, L"9"}, {kObjnam, L""}});
  double depth = 0;
  EXPECT_TRUE(block.GetDouble(kDrval1, depth));
  EXPECT_EQ(depth, 5.5);
  std::wstring name;
  EXPECT_TRUE(block.Find(kObjnam, name));
  EXPECT_EQ(name, L"Pier");

  ASSERT_EQ(block.Count(), 4u);
  const uint16_t codes[] = {kDrval1, kObjnam, kDrval1, kObjnam};
  const wchar_t* values[] = {L"5.5", L"Pier", L"9", L""};
  // Entries come back in the order they were assigned; repeated codes are not merged and empty
  // values are not left out.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(block.CodeAt(i), codes[i]);
    EXPECT_EQ(block.ValueAt(i), values[i]);
  }
}

} // namespace attribute_lookup_test
