// Node arguments, the attribute listing rule, the attribute set heading and
// links, and the small number texts of the feature pages.
#include "pages/NodeArgument.h"

#include <plat/Text.h>

#include <gtest/gtest.h>

#include <clocale>

#include <cstdint>
#include <limits>
#include <string>

namespace node_argument_test {

// Checks that a record's handle and a text survive being packed into one string, "text,handle",
// and read back, since page links carry their target in that form. The expectations sit in local
// tables that a loop runs through, with the row streamed into the failure message. The tests share
// no state and can run in any order. The one that switches the process's numeric locale puts it
// back before it checks the result.
TEST(NodeArgument, HandlesAndTextItemsReadBackExactly)
{
  const struct {
    uint64_t handle;
    const wchar_t* text;
  } rows[] = {
      {1, L""},
      {4294967295ull, L""},
      {4294967296ull, L"/senc/cells/US/5/US5HA24M/auxillary/US5HA24A.TXT"},
      {std::numeric_limits<uint64_t>::max(), L"a, \"quoted\" \\ name.pdf"},
      {(7ull << 32) | 3, L"comma,inside"},
  };
  // Two of the texts hold commas, the character that also parts text from handle, and must come
  // back whole. The handles cross the 32-bit border: 4294967295 is the last that fits, and (7 <<
  // 32) | 3 would shrink to 3 if the upper half were lost.
  for (const auto& row : rows) {
    s57::CHtmlPresentation::SFeatureNode record;
    record.handle = row.handle;
    const std::wstring argument = s57::NodeArgument(record, row.text);
    // Neither start value occurs in the table, so a reader that leaves its outputs alone fails.
    std::wstring text = L"not read";
    uint64_t handle = 0;
    s57::ReadNodeArgument(argument, text, handle);
    EXPECT_EQ(handle, row.handle) << plat::text::ToUtf8(argument);
    EXPECT_EQ(text, row.text) << plat::text::ToUtf8(argument);
  }
  // An empty text item leaves the handle alone in the list.
  s57::CHtmlPresentation::SFeatureNode record;
  record.handle = 12;
  EXPECT_EQ(s57::NodeArgument(record, L""), L",12");

  const struct {
    const wchar_t* argument;
    const wchar_t* text;
    uint64_t handle;
  } bad[] = {{L"", L"", 0}, {L"file", L"file", 0}, {L"file,12a", L"file", 0}, {L",-1", L"", 0},
             {L",18446744073709551616", L"", 0}};
  // A handle that is missing, has trailing letters, is negative or is 2^64, one past the largest,
  // reads as 0, while the text before the comma is kept. Starting at 99 shows that the 0 is really
  // written.
  for (const auto& row : bad) {
    std::wstring text;
    uint64_t handle = 99;
    s57::ReadNodeArgument(row.argument, text, handle);
    EXPECT_EQ(text, row.text) << plat::text::ToUtf8(row.argument);
    EXPECT_EQ(handle, row.handle) << plat::text::ToUtf8(row.argument);
  }
}

TEST(NodeArgument, TimeOffsets)
{
  // The offset is steps times minutes: -5 x 20 is -100 minutes, "-1:40". Zero takes the minus
  // sign, minutes are not padded ("+1:0"), and with half-hour steps a full hour has a blank where
  // the half sign would stand.
  const struct {
    int steps, minutes;
    const wchar_t* text;
  } rows[] = {
      {2, 60, L"+2h"},   {0, 60, L"-0h"},    {-3, 30, L"-1\u00BDh"}, {4, 30, L"+2 h"},
      {3, 20, L"+1:0"},  {-5, 20, L"-1:40"}, {1, 30, L"+0\u00BDh"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(s57::FormatTimeOffset(row.steps, row.minutes), row.text) << row.steps << " x " << row.minutes;
  EXPECT_EQ(s57::FormatShortNumber(2.5), L"2.5");
  EXPECT_EQ(s57::FormatShortNumber(1e-7), L"1e-07");
  EXPECT_EQ(s57::FormatShortNumber(-156.73555), L"-156.736");
  EXPECT_EQ(s57::FormatShortNumber(1234567.0), L"1.23457e+06");
  EXPECT_EQ(s57::FormatShortNumber(20.0), L"20");
  // The GoTo commands carry these numbers in a list separated by ",".
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  const char* comma = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "tr_TR.utf8", "tr_TR.UTF-8"})
    if (std::setlocale(LC_NUMERIC, name)) {
      comma = name;
      break;
    }
  const std::wstring inComma = s57::FormatShortNumber(20.95238);
  // Restored before the skip and the check, so neither can leave the locale changed for later
  // tests. The old name was copied into a string because a later setlocale call may overwrite the
  // buffer it came from.
  std::setlocale(LC_NUMERIC, previous.c_str());
  if (comma == nullptr) GTEST_SKIP() << "no locale with a decimal comma installed";
  EXPECT_EQ(inComma, L"20.9524") << comma;
}

TEST(NodeArgument, ListedAttributes)
{
  // The number 75 stands in both columns: as a class it is the light, as an attribute COLOUR.
  // Swapping the two arguments would therefore go unnoticed in the second row, but not in the
  // others.
  const struct {
    uint32_t objectClass, attribute;
    bool listed;
    const char* why;
  } rows[] = {
      {17, 75, true, "COLOUR of a buoy"},
      {75, 75, false, "COLOUR of a light"},
      {58, 27, false, "CATFOG of a fog signal"},
      {75, 27, true, "CATFOG elsewhere"},
      {58, 141, false, "SIGGRP of a fog signal"},
      {14, 141, true, "SIGGRP of a buoy"},
      {17, 116, false, "OBJNAM never"},
      {17, 45110, false, "internal attributes"},
      {17, 45104, true, "45104 is not among them"},
      {21385, 22284, false, "encaff of an overlay class"},
      {42, 22284, true, "encaff elsewhere"},
  };
  for (const auto& row : rows) EXPECT_EQ(s57::IsListedAttribute(row.objectClass, row.attribute), row.listed) << row.why;
}

TEST(NodeArgument, AttributeSetHeadingsAndLinks)
{
  EXPECT_EQ(s57::AttributeSetHeading(1), L"<a href='clickevent:attrSet:1'><b>Presentation</b></a>");
  EXPECT_EQ(s57::AttributeSetHeading(0), L"<a href='clickevent:attrSet:0'><b>Characteristics</b></a>");
  EXPECT_EQ(s57::AttributeSetHeading(3), L"");
  // Set A of a lateral buoy (BOYLAT 17) in the ENC catalogue: COLOUR among
  // them, linked with its name.
  const std::wstring links = s57::AttributeSetLinks(17, 0, 1);
  EXPECT_NE(links.find(L"<a href='clickevent:attr:75,1'>Colour</a>"), std::wstring::npos)
      << plat::text::ToUtf8(links);
  EXPECT_NE(links.find(L"&emsp;"), std::wstring::npos);
  // A set number without a set and an unknown class both give an empty text, not an error.
  EXPECT_EQ(s57::AttributeSetLinks(17, 5, 1), L"");
  EXPECT_EQ(s57::AttributeSetLinks(999999, 0, 1), L"");
}

}  // namespace node_argument_test
