// One period of a light's rhythm as the light diagram draws it: coloured
// segments on a time axis with their start times, durations and kinds, the
// colours of a steady part drawn behind them, the length of the period and
// whether the light has a rhythm at all. The light's published signal
// sequence decides the phases when it reads without a diagnostic;
// otherwise they come from the character, groups, colours and period.
#pragma once

#include "portrayal/LightCharacteristic.h"

#include <cstdint>
#include <string>
#include <vector>

namespace s57 {

class CLightTimeLine {
public:
  // Segment kinds.
  static constexpr int32_t kFlash = 0;
  static constexpr int32_t kQuickFlash = 1;
  static constexpr int32_t kVeryQuickFlash = 2;
  static constexpr int32_t kUltraQuickFlash = 3;
  static constexpr int32_t kLongFlash = 4;
  static constexpr int32_t kFixedLight = 5;
  static constexpr int32_t kDark = 6;  // eclipse or silence; never stored as a segment
  static constexpr int32_t kMorseDash = 7;
  static constexpr int32_t kMorseDot = 8;
  static constexpr int32_t kFogMorseDash = 9;
  static constexpr int32_t kFogMorseDot = 10;
  static constexpr int32_t kFogSound = 11;
  static constexpr int32_t kIsophase = 12;
  static constexpr int32_t kOcculting = 13;
  static constexpr int32_t kNoKind = -1;

  // A signal sequence that would place more pieces than this is not used.
  static constexpr size_t kMaxSequencePairs = 10000;

  struct CSegment {
    int32_t kind = kFlash;
    double start = 0;     // seconds from the beginning of the period
    double duration = 0;  // seconds
    std::vector<int32_t> colours;
  };

  // A piece of the period while it is being built.
  struct CPair {
    int32_t kind = kDark;
    double duration = 0;

    friend bool operator==(const CPair&, const CPair&) = default;
  };

  // The main segment kind of a light character; kNoKind for codes 20 to 27.
  static int32_t MainKind(int32_t type);

  static CLightTimeLine Build(const CLightCharacteristic& light, const std::wstring& sequence, bool unspecifiedPhases,
                              const CLightColours& colourTable);

  // The pieces of one period.
  static std::vector<CPair> BuildSegments(const CLightCharacteristic& light, const std::wstring& sequence,
                                          bool unspecifiedPhases, const CLightColours& colourTable);

  // The pieces from a signal sequence for main kind k, completed to the
  // completion period (0: not completed); retype 1, 2 and 3 turn the last
  // light piece into a long flash, a flash or an occulting light. Empty
  // when the sequence is not usable.
  static std::vector<CPair> BuildSequenceSegments(int32_t k, const std::wstring& sequence, double completionPeriod,
                                                  int32_t retype, const CLightColours& colourTable,
                                                  bool unspecifiedPhases, bool interrupted);

  std::vector<int32_t> fixedColours;  // at most 4
  double total = 0;                   // seconds, dark pieces included
  std::vector<CSegment> segments;
  bool rhythm = false;
};

}  // namespace s57
