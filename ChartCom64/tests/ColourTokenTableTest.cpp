// The colour token table: the built-in S-52 and SDK tokens with their
// numbers, and the rules for tokens a presentation library adds.
#include "senc/ColourTokenTable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace colour_token_table_test {

// The tokens of colour numbers 20, 21, ... 100 in order: the S-52
// presentation library's colour tokens, then the SDK's own eleven.
const wchar_t* const kColourTokensInNumberOrder =
    L"TRNSP NODTA BKAJ1 BKAJ2 CURSR CHBLK CHGRD CHGRF CHRED CHGRN CHYLW CHMGD CHMGF CHBRN CHWHT SCLBR CHCOR "
    L"LITRD LITGN LITYW ISDNG DNGHL TRFCD TRFCF LANDA LANDF CSTLN SNDG1 SNDG2 DEPSC DEPCN DEPDW DEPMD DEPMS "
    L"DEPVS DEPIT RADHI RADLO ARPAT NINFO RESBL ADINF RESGR SHIPS PSTRK SYTRK PLRTE APLRT UINFD UINFF UIBCK "
    L"UIAFD UINFR UINFG UINFO UINFB UINFM UIBDR UIAFF OUTLW OUTLL RES01 RES02 RES03 RES04 RES05 MARBL MARCY "
    L"MARMG MARWH depvd depsd depss depus trblk trwht esyld catld nunld bryel tidia";

TEST(ColourTokenTable, HoldsTheEightyOneBuiltInTokens) {
  std::wistringstream in(kColourTokensInNumberOrder);
  std::vector<std::wstring> names;
  for (std::wstring name; in >> name;) names.push_back(name);
  ASSERT_EQ(names.size(), 81u);
  for (size_t i = 0; i < names.size(); ++i) {
    const int number = 20 + static_cast<int>(i);
    EXPECT_EQ(s57::ColourTokenFromName(names[i]), number) << names[i];
    EXPECT_EQ(s57::ColourTokenName(number), names[i]) << number;
  }
  // Numbers outside the built-in range have no token until a library adds one.
  for (int number : {-1, 0, 19, 101, 1000}) EXPECT_EQ(s57::ColourTokenName(number), L"Unknown") << number;
}

TEST(ColourTokenTable, NamesMatchExactly) {
  EXPECT_EQ(s57::ColourTokenFromName(L"CHBLK"), 25);
  EXPECT_EQ(s57::ColourTokenFromName(L"chblk"), -1);
  EXPECT_EQ(s57::ColourTokenFromName(L"DEPVD"), -1);  // the SDK's own tokens are lower case
  EXPECT_EQ(s57::ColourTokenFromName(L"CHBLK "), -1);
  EXPECT_EQ(s57::ColourTokenFromName(L""), -1);
}

TEST(ColourTokenTable, AddingFollowsTheNameAndNumberRules) {
  // A name already present: true only with its own number; nothing changes.
  EXPECT_TRUE(s57::SetColourTokenName(25, L"CHBLK"));
  EXPECT_FALSE(s57::SetColourTokenName(26, L"CHBLK"));
  EXPECT_EQ(s57::ColourTokenFromName(L"CHBLK"), 25);
  // A number already taken by another name.
  EXPECT_FALSE(s57::SetColourTokenName(25, L"XCHBK1"));
  EXPECT_EQ(s57::ColourTokenFromName(L"XCHBK1"), -1);
  EXPECT_EQ(s57::ColourTokenName(25), L"CHBLK");
  // A new name with a free number is added and then behaves like a built-in one.
  EXPECT_TRUE(s57::SetColourTokenName(131, L"XLIBC1"));
  EXPECT_EQ(s57::ColourTokenFromName(L"XLIBC1"), 131);
  EXPECT_EQ(s57::ColourTokenName(131), L"XLIBC1");
  EXPECT_TRUE(s57::SetColourTokenName(131, L"XLIBC1"));
  EXPECT_FALSE(s57::SetColourTokenName(131, L"XLIBC2"));
  EXPECT_EQ(s57::ColourTokenFromName(L"XLIBC2"), -1);
}

} // namespace colour_token_table_test
