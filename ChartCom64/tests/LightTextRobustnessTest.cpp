// Light descriptions and signal sequences come from chart attributes: texts
// put together at random from their own words and from stray characters
// read without a failure, give statuses and diagnostics of the tables, and
// time-lines of finite, ordered segments.
#include "portrayal/LightSignalSequence.h"
#include "portrayal/LightTimeLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>

namespace light_text_robustness_test {

using s57::CLightCharacteristicList;
using s57::CLightColours;
using s57::CLightSignalSequence;
using s57::CLightTimeLine;

// Well-formed words sit beside fragments that break them, such as a lone bracket or ".0s", and
// 99999999999 does not fit a 32-bit integer. The single space is listed twice, which doubles its
// chance of being drawn.
const wchar_t* const kLightTextPieces[] = {
    L"Fl",   L"Oc",   L"Al",   L"(",     L")",     L"+",    L"x",      L"2",     L"10",    L"s",      L"W",
    L"R",    L"G",    L"Bu",   L" ",     L" ",     L" and ", L",",     L"[r]",   L"\n",    L"...",    L"Mo",
    L"LFl",  L"Dir ", L"By day", L"0.5", L"ec",    L"fl",   L"si",     L"stroke", L"Horn", L"Q",      L"IQ",
    L"Iso",  L"F",    L"%",    L"\u00B7", L"\u00D7", L"99999999999", L"(vert)", L"-", L"cd[n]", L"[r][i]",
    L"1000", L"0",    L"Racon", L" + ",  L".0s",   L"Lit",  L"2x3 ",   L"\t",    L"\u00E9",     L"UQ",     L"VQ",
    L"(2)",  L"(3)",  L"(2+1)", L"1s",   L"2s",    L" 6s",  L"IUQ",    L"FFl",   L"Whis",  L"(U)"};

TEST(LightTextRobustness, RandomTextsReadWithinTheTables) {
  const CLightColours& table = CLightColours::GetStandard();
  // Codes 4, 20 and 21 are left out, so a message carrying one of them fails the test.
  const std::set<int32_t> diagnostics = {3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22};
  // The fixed seed repeats the same texts on every run with the same standard library, so a
  // failing round number can be replayed.
  std::mt19937 random(94095);
  std::uniform_int_distribution<size_t> piece(0, std::size(kLightTextPieces) - 1);
  std::uniform_int_distribution<int> length(0, 14);
  for (int round = 0; round < 20000; ++round) {
    std::wstring text;
    // The length is drawn once, as the loop starts; a draw of 0 leaves the text empty, and even
    // that must yield a record below.
    for (int i = length(random); i > 0; --i) text += kLightTextPieces[piece(random)];
    SCOPED_TRACE(round);

    const CLightCharacteristicList list(text, table);
    ASSERT_FALSE(list.Records().empty());
    for (const auto& record : list.Records()) {
      ASSERT_GE(record.status, 0);
      ASSERT_LE(record.status, 16);
      ASSERT_NE(record.status, 12);
      ASSERT_TRUE(std::isfinite(record.EstimatePeriod()));
      // The result is dropped: the call only has to return for whatever was read.
      record.GetLongDescription(table);
      for (const auto& pair : CLightTimeLine::BuildSegments(record, text, (round & 1) != 0, table))
        ASSERT_GE(pair.duration, 0);
      const CLightTimeLine line = CLightTimeLine::Build(record, text, (round & 1) != 0, table);
      ASSERT_TRUE(std::isfinite(line.total));
      double previousStart = 0;
      for (const auto& segment : line.segments) {
        // Starts are compared with the previous start, not its end, so overlapping segments pass;
        // the tolerance absorbs floating-point rounding.
        ASSERT_GE(segment.start, previousStart - 1e-9);
        ASSERT_GE(segment.duration, -1e-9);
        previousStart = segment.start;
      }
    }

    // Bit 1 sets this flag and bit 0 the time line's, so four successive rounds cover all four
    // pairings, each with its own text.
    const CLightSignalSequence sequence(text, table, (round & 2) != 0);
    ASSERT_LE(sequence.GetPhases().size(), CLightSignalSequence::kMaxPhases);
    for (const auto& message : sequence.GetMessages()) {
      ASSERT_TRUE(diagnostics.count(message.code)) << message.code;
      ASSERT_FALSE(message.text.empty());
    }
    for (const auto& phase : sequence.GetPhases()) ASSERT_TRUE(std::isfinite(phase.duration));
  }
}

}  // namespace light_text_robustness_test
