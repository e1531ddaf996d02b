// Light signal sequences read into phases with their diagnostics, and the
// light rhythm time-line built from light records and sequences.
#include "portrayal/LightSignalSequence.h"
#include "portrayal/LightTimeLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace light_signal_sequence_test {

using s57::CLightCharacteristic;
using s57::CLightColours;
using s57::CLightSignalSequence;
using s57::CLightTimeLine;
using s57::LightColourCode;

// One expected phase. The colour is written as its letters and turned into a code only when
// compared, with L"" for no colour. Sound is 1 for bl, si and stroke and 0 for fl and ec, so a
// phase is told apart by kind and sound together: "ec 1" and "si 1" are both kOff and differ only
// in sound.
struct Phase {
  int32_t kind;
  int32_t sound;
  const wchar_t* colour;
  double duration;
};

// One expected diagnostic. Both the code and the exact wording are compared, so rewording a
// message in the parser means changing the rows here as well.
struct Message {
  int32_t code;
  const wchar_t* text;
};

// One text with all it must yield. The unspecified flag is handed to the constructor and changes
// how a bare number reads: "2.5" gives no phase and no message without it, and one kAny phase of
// 2.5 with it.
struct SequenceCase {
  const wchar_t* text;
  bool unspecified;
  std::vector<Phase> phases;
  std::vector<Message> messages;
};

constexpr int32_t kOff = CLightSignalSequence::kOff;
constexpr int32_t kOn = CLightSignalSequence::kOn;
constexpr int32_t kAny = CLightSignalSequence::kUnspecified;

// Turns each wide character into one char, which is good enough for trace labels. The
// multiplication sign and the raised dot in some rows do not come out as UTF-8, so the result must
// not be used in a comparison.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The constructor does the whole reading, so phases and messages can be compared without calling
// Next. A message does not mean that the phases are lost: "fl 1.5s" reports code 12 and keeps 1.5,
// while "fl 0" reports code 13 and keeps nothing.
TEST(LightSignalSequence, PhasesAndDiagnostics) {
  // A group whose repeat count is absent or refused is kept once. In "(fl 1, ec 1) x 3 ,fl 2" the
  // space before the comma belongs to the count, which is refused, so three phases remain instead
  // of seven. Two equal kinds in a row are reported for "ec 1, ec 2", but not where a repeated
  // group ending in ec is followed by "ec 7", nor for two flashes of different colours.
  const SequenceCase cases[] = {
      {L"", false, {}, {}},
      {L"abc\nxyz\nfl 1", false, {}, {}},
      {L"abc\r\n\r\n  fl 1  ", false, {{kOn, 0, L"", 1}}, {}},
      {L"Fl(2) W 10s", false, {}, {}},
      {L"2.5", false, {}, {}},
      {L"(fl 0.3, ec 0.7) x 3, ec 7",
       false,
       {{kOn, 0, L"", 0.3}, {kOff, 0, L"", 0.7}, {kOn, 0, L"", 0.3}, {kOff, 0, L"", 0.7}, {kOn, 0, L"", 0.3},
        {kOff, 0, L"", 0.7}, {kOff, 0, L"", 7}},
       {}},
      {L"(fl 1, ec 1) \u00D7 2", false, {{kOn, 0, L"", 1}, {kOff, 0, L"", 1}, {kOn, 0, L"", 1}, {kOff, 0, L"", 1}}, {}},
      {L"(fl 0.3, ec 0.7)",
       false,
       {{kOn, 0, L"", 0.3}, {kOff, 0, L"", 0.7}},
       {{3, L"No repeat count for \"(fl 0.3, ec 0.7)\""}}},
      {L"(fl 1, ec 1) 3",
       false,
       {{kOn, 0, L"", 1}, {kOff, 0, L"", 1}},
       {{7, L"No 'x' sign between close bracket and repeat count"},
        {9, L"No space before duration in \"3\""},
        {14, L"No phase type in \"3\""}}},
      {L"(fl 1, ec 1) x 3 ,fl 2",
       false,
       {{kOn, 0, L"", 1}, {kOff, 0, L"", 1}, {kOn, 0, L"", 2}},
       {{5, L"Invalid characters in repeat count \"3 \""}}},
      {L"(fl 1, ec 1", false, {{kOn, 0, L"", 1}, {kOff, 0, L"", 1}}, {{8, L"Close bracket missing"}}},
      {L"(fl 1, ec 1) x 0", false, {{kOn, 0, L"", 1}, {kOff, 0, L"", 1}}, {{6, L"Invalid repeat count \"0\""}}},
      // Repeat counts that would build billions of phases keep the group once.
      {L"(fl 1, ec 1) x 2000000000",
       false,
       {{kOn, 0, L"", 1}, {kOff, 0, L"", 1}},
       {{6, L"Invalid repeat count \"2000000000\""}}},
      {L"R fl 1, G fl 1", false, {{kOn, 0, L"R", 1}, {kOn, 0, L"G", 1}}, {}},
      {L"fl 1, fl 1", false, {{kOn, 0, L"", 1}, {kOn, 0, L"", 1}}, {{16, L"Two consecutive 'on' phases"}}},
      {L"ec 1, ec 2", false, {{kOff, 0, L"", 1}, {kOff, 0, L"", 2}}, {{15, L"Two consecutive 'off' phases"}}},
      {L"fl 1, si 1", false, {{kOn, 0, L"", 1}, {kOff, 1, L"", 1}}, {{19, L"Mixed sound and light phases"}}},
      {L"bl 2, si 3", false, {{kOn, 1, L"", 2}, {kOff, 1, L"", 3}}, {}},
      {L"W ec 1", false, {{kOff, 0, L"W", 1}}, {{18, L"Colour for an 'off' phase"}}},
      {L"fl W 1", false, {}, {{11, L"Invalid order in phase; colour should be before phase type"}}},
      {L"Fl 1", false, {}, {{17, L"Invalid phase type \"Fl\". Expected ec, si, fl, lt, bl, stroke or *."}}},
      {L"fl 0\u00B75", false, {{kOn, 0, L"", 0.5}}, {}},
      {L"stroke", false, {{kOn, 1, L"", 0}}, {}},
      {L"fl 1, ec", false, {{kOn, 0, L"", 1}}, {{10, L"No duration found in \"ec\""}}},
      {L"fl1", false, {{kOn, 0, L"", 1}}, {{9, L"No space before duration in \"fl1\""}}},
      {L"fl 1.5s", false, {{kOn, 0, L"", 1.5}}, {{12, L"Invalid characters in duration \"1.5s\""}}},
      {L"fl 0", false, {}, {{13, L"Invalid duration \"0\""}}},
      {L"2.5", true, {{kAny, 0, L"", 2.5}}, {}},
      {L"2.5, 3", true, {{kAny, 0, L"", 2.5}, {kAny, 0, L"", 3}}, {{22, L"Only one phase allowed when unspecified"}}},
  };
  const CLightColours& table = CLightColours::GetStandard();
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    const CLightSignalSequence sequence(c.text, table, c.unspecified);
    const auto& phases = sequence.GetPhases();
    // The loop below indexes the expected list by the actual size, so the sizes must agree first.
    // A failure here leaves the whole test, and the rows after this one are then not run.
    ASSERT_EQ(phases.size(), c.phases.size());
    for (size_t i = 0; i < phases.size(); ++i) {
      EXPECT_EQ(phases[i].kind, c.phases[i].kind) << i;
      EXPECT_EQ(phases[i].sound, c.phases[i].sound) << i;
      EXPECT_EQ(phases[i].colour, LightColourCode(c.phases[i].colour)) << i;
      EXPECT_DOUBLE_EQ(phases[i].duration, c.phases[i].duration) << i;
    }
    const auto& messages = sequence.GetMessages();
    // The flag must agree with the list, for the rows with diagnostics and for those without.
    EXPECT_EQ(sequence.HasMessages(), !c.messages.empty());
    ASSERT_EQ(messages.size(), c.messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
      EXPECT_EQ(messages[i].code, c.messages[i].code);
      EXPECT_EQ(messages[i].text, c.messages[i].text);
    }
  }
}

TEST(LightSignalSequence, BoundsTheNumberOfPhases) {
  const CLightColours& table = CLightColours::GetStandard();
  // Two phases a thousand times make 2000, which is accepted. The same count is refused for the
  // longer group below, so it is the product that decides and not the count alone.
  EXPECT_EQ(CLightSignalSequence(L"(fl 1, ec 1) x 1000", table, false).GetPhases().size(), 2000u);
  // Eleven phases a thousand times would pass ten thousand.
  const CLightSignalSequence tooLong(L"(fl 1, ec 1, fl 1, ec 1, fl 1, ec 1, fl 1, ec 1, fl 1, ec 1, fl 1) x 1000",
                                    table, false);
  EXPECT_EQ(tooLong.GetPhases().size(), 11u);
  // The group alternates between on and off, so no message about consecutive phases can join the
  // one about the count.
  ASSERT_EQ(tooLong.GetMessages().size(), 1u);
  EXPECT_EQ(tooLong.GetMessages()[0].text, L"Invalid repeat count \"1000\"");
  // A run of digits beyond a double's range is no duration.
  const CLightSignalSequence huge(L"fl " + std::wstring(400, L'9'), table, false);
  // 400 nines exceed the largest double, about 1.8e308. The text is treated like a duration of 0:
  // code 13 and no phase.
  EXPECT_TRUE(huge.GetPhases().empty());
  ASSERT_EQ(huge.GetMessages().size(), 1u);
  EXPECT_EQ(huge.GetMessages()[0].code, 13);
}

// Next has to be called before the first phase can be read, and it moves a position kept in the
// sequence, which is why the object is not const here.
TEST(LightSignalSequence, IteratesThePhases) {
  CLightSignalSequence sequence(L"fl 0.5, ec 1.5", CLightColours::GetStandard(), false);
  ASSERT_TRUE(sequence.Next());
  EXPECT_EQ(sequence.GetKind(), kOn);
  EXPECT_DOUBLE_EQ(sequence.GetDuration(), 0.5);
  ASSERT_TRUE(sequence.Next());
  EXPECT_EQ(sequence.GetKind(), kOff);
  EXPECT_DOUBLE_EQ(sequence.GetDuration(), 1.5);
  EXPECT_FALSE(sequence.Next());
  // A second call past the end must still say false and not start again at the first phase.
  EXPECT_FALSE(sequence.Next());
  CLightSignalSequence empty(L"", CLightColours::GetStandard(), false);
  EXPECT_FALSE(empty.Next());
}

using Pairs = std::vector<CLightTimeLine::CPair>;

void ExpectPairs(const Pairs& actual, const Pairs& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].kind, expected[i].kind) << i;
    EXPECT_NEAR(actual[i].duration, expected[i].duration, 1e-9) << i;
  }
}

// Reads a single light. It uses EXPECT because ASSERT needs a function returning void, so a
// refused description is reported and the light is still returned. Lights joined by "+" go through
// CLightCharacteristicList instead.
CLightCharacteristic Light(const std::wstring& description) {
  CLightCharacteristic light;
  light.Parse(description, CLightColours::GetStandard());
  EXPECT_TRUE(light.IsStatusAcceptable()) << Narrow(description);
  return light;
}

TEST(LightTimeLine, PairsOfOnePeriod) {
  struct Case {
    const wchar_t* light;
    const wchar_t* sequence;
    Pairs pairs;
  };
  // Kind 6 is the dark piece, and the last one usually fills the period: 1 + 0.2 + 1 + 0.2 + 7.6 =
  // 10. "Oc(3) W 2s" has used up its period by its third eclipse, so no closing light piece
  // follows. "Al WR 10s" shares the period between its colours, 5 each. A usable sequence replaces
  // the standard flash lengths, yet leaves "Iso G 4s" and "F R" as they were.
  const Case cases[] = {
      {L"Fl(2) W 10s", L"", {{0, 1}, {6, 0.2}, {0, 1}, {6, 0.2}, {6, 7.6}}},
      // A sequence with a diagnostic is ignored, also the one of a repeat
      // count too large to build.
      {L"Fl(2) W 10s", L"fl 1, fl 1", {{0, 1}, {6, 0.2}, {0, 1}, {6, 0.2}, {6, 7.6}}},
      {L"Fl(2) W 10s", L"(fl 1, ec 1) x 2000000000", {{0, 1}, {6, 0.2}, {0, 1}, {6, 0.2}, {6, 7.6}}},
      {L"Fl W 10s", L"fl 0.5, ec 1.5", {{0, 0.5}, {6, 9.5}}},
      {L"Oc R 6s", L"", {{6, 0.5}, {13, 5.5}}},
      {L"Oc(2) W 8s", L"", {{6, 0.5}, {13, 0.5}, {6, 0.5}, {13, 6.5}}},
      {L"Oc(3) W 2s", L"", {{6, 0.5}, {13, 0.5}, {6, 0.5}, {13, 0.5}, {6, 0.5}}},
      {L"Iso G 4s", L"", {{12, 2}, {6, 2}}},
      {L"Iso G 4s", L"fl 1, ec 1", {{12, 2}, {6, 2}}},
      {L"Al WR 10s", L"", {{5, 5}, {5, 5}}},
      {L"F R", L"", {}},
      {L"F R", L"fl 1, ec 1", {}},
      {L"Mo(A) W 8s", L"", {{8, 0.5}, {7, 1.5}, {6, 6}}},
      {L"Q W", L"fl 0.3, ec 0.7", {{1, 0.6}, {6, 0.4}}},
      {L"IQ W", L"fl 3, ec 7", {{1, 1}, {1, 1}, {1, 1}, {6, 7}}},
      // A flash too long to place in quick flashes leaves the sequence unused.
      {L"IQ W", L"fl 99999999999, ec 7", {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {6, 5}}},
      {L"Horn(2) 30s", L"", {{11, 1}, {6, 0.3}, {11, 1}, {6, 0.3}, {6, 27.4}}},
      {L"Oc R + Fl G", L"", {{13, 4.5}, {6, 0.1}, {0, 0.5}, {6, 0.9}}},
      {L"Racon", L"", {}},
  };
  const CLightColours& table = CLightColours::GetStandard();
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.light) + " / " + Narrow(c.sequence));
    s57::CLightCharacteristicList list(c.light, table);
    // The list stands before its first light until Next is called, so GetCurrent depends on this
    // step.
    ASSERT_TRUE(list.Next());
    ExpectPairs(CLightTimeLine::BuildSegments(list.GetCurrent(), c.sequence, false, table), c.pairs);
  }
  // Called directly with kind 1 for the light pieces, and with no period to fill, this gives the
  // same pairs as the "Q W" row above.
  ExpectPairs(CLightTimeLine::BuildSequenceSegments(1, L"fl 0.3, ec 0.7", 0, 0, table, false, false),
              {{1, 0.6}, {6, 0.4}});
  // The long flash retypes the last light piece; completion lengthens the
  // occulting light of an occulting kind.
  ExpectPairs(CLightTimeLine::BuildSequenceSegments(0, L"fl 1, ec 1, fl 1, ec 1", 10, 1, table, false, false),
              {{0, 1}, {6, 1}, {4, 1}, {6, 7}});
  // The sequence covers 1 + 3 of the 6 seconds. The remaining 2 go to the closing light, 3 + 2 =
  // 5, and no dark piece is added.
  ExpectPairs(CLightTimeLine::BuildSequenceSegments(13, L"ec 1, lt 3", 6, 0, table, false, false),
              {{6, 1}, {13, 5}});
  // Kind 5, which the alternating row above has, takes nothing from a sequence, even a valid one.
  ExpectPairs(CLightTimeLine::BuildSequenceSegments(5, L"fl 1, ec 1", 0, 0, table, false, false), {});
}

// Build keeps only the lit pieces as segments. Dark pieces show up as later starts and in the
// total.
TEST(LightTimeLine, SegmentsColoursAndFixedParts) {
  const CLightColours& table = CLightColours::GetStandard();
  const int32_t w = LightColourCode(L"W"), r = LightColourCode(L"R"), g = LightColourCode(L"G");

  const CLightTimeLine flashing = CLightTimeLine::Build(Light(L"Fl(2) W 10s"), L"", false, table);
  ASSERT_EQ(flashing.segments.size(), 2u);
  EXPECT_DOUBLE_EQ(flashing.segments[0].start, 0);
  // The first flash of 1 and the dark 0.2 after it come before this one.
  EXPECT_DOUBLE_EQ(flashing.segments[1].start, 1.2);
  EXPECT_EQ(flashing.segments[1].colours, std::vector<int32_t>{w});
  EXPECT_DOUBLE_EQ(flashing.total, 10);
  EXPECT_TRUE(flashing.rhythm);
  EXPECT_TRUE(flashing.fixedColours.empty());

  const CLightTimeLine occulting = CLightTimeLine::Build(Light(L"Oc R 6s"), L"", false, table);
  ASSERT_EQ(occulting.segments.size(), 1u);
  EXPECT_EQ(occulting.segments[0].kind, CLightTimeLine::kOcculting);
  // An occulting period opens with its eclipse of 0.5, so the light starts after it.
  EXPECT_DOUBLE_EQ(occulting.segments[0].start, 0.5);

  const CLightTimeLine alternating = CLightTimeLine::Build(Light(L"Al WR 10s"), L"", false, table);
  ASSERT_EQ(alternating.segments.size(), 2u);
  EXPECT_EQ(alternating.segments[0].kind, CLightTimeLine::kFixedLight);
  EXPECT_EQ(alternating.segments[0].colours, std::vector<int32_t>{w});
  EXPECT_DOUBLE_EQ(alternating.segments[1].start, 5);
  EXPECT_EQ(alternating.segments[1].colours, std::vector<int32_t>{r});

  // A fixed light has no pieces to place in time: its colour goes to fixedColours and the total
  // stays 0.
  const CLightTimeLine fixed = CLightTimeLine::Build(Light(L"F R"), L"", false, table);
  EXPECT_TRUE(fixed.segments.empty());
  EXPECT_EQ(fixed.fixedColours, std::vector<int32_t>{r});
  EXPECT_DOUBLE_EQ(fixed.total, 0);
  EXPECT_FALSE(fixed.rhythm);

  // The alternating colours before the flash become the fixed part, in the order of the text, and
  // the flashing green is not among them.
  const CLightTimeLine alternatingFixed = CLightTimeLine::Build(Light(L"Al WR Fl(2) G 10s"), L"", false, table);
  EXPECT_EQ(alternatingFixed.fixedColours, (std::vector<int32_t>{w, r}));

  // The combined light: the occulting part in its colours, the flash in the
  // second colours.
  s57::CLightCharacteristicList combined(L"Oc R + Fl G", table);
  ASSERT_TRUE(combined.Next());
  const CLightTimeLine both = CLightTimeLine::Build(combined.GetCurrent(), L"", false, table);
  ASSERT_EQ(both.segments.size(), 2u);
  EXPECT_EQ(both.segments[0].colours, std::vector<int32_t>{r});
  EXPECT_EQ(both.segments[1].kind, CLightTimeLine::kFlash);
  EXPECT_EQ(both.segments[1].colours, std::vector<int32_t>{g});
  // The occulting piece lasts 4.5 and a dark 0.1 separates it from the flash. With the flash of
  // 0.5 and the dark 0.9 after it, the total is 6.
  EXPECT_DOUBLE_EQ(both.segments[1].start, 4.6);
  EXPECT_DOUBLE_EQ(both.total, 6);

  // Having a segment is not enough for a rhythm: the quick light has one, and the flag is still
  // false.
  const CLightTimeLine quick = CLightTimeLine::Build(Light(L"Q W"), L"", false, table);
  EXPECT_FALSE(quick.rhythm);
  EXPECT_EQ(quick.segments.size(), 1u);
}

}  // namespace light_signal_sequence_test
