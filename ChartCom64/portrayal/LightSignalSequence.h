// A light's or fog signal's published rhythm as a text: the on and off
// phases of one period with their durations in seconds, with optional
// colour letters before a phase and repeat groups ("fl 0.5, ec 1.5",
// "(fl 0.3, ec 0.7) x 3, ec 7"). The text is read at construction into a
// list of phases; every irregularity met becomes a coded diagnostic and the
// reading goes on, so no text makes it fail. A caller that needs a sound
// rhythm rejects a sequence with any diagnostic.
#pragma once

#include "portrayal/LightCharacteristic.h"

#include <cstdint>
#include <string>
#include <vector>

namespace s57 {

class CLightSignalSequence {
public:
  static constexpr int32_t kOff = 0;
  static constexpr int32_t kOn = 1;
  static constexpr int32_t kUnspecified = 2;

  // A repeat count above this, or one that would make the sequence longer
  // than kMaxPhases, is refused with diagnostic 6 and the group kept once.
  static constexpr int64_t kMaxRepeatCount = 1000;
  static constexpr size_t kMaxPhases = 10000;

  struct CPhase {
    int32_t colour = 0;  // the code of the letters before the phase type; 0 for none
    int32_t sound = 0;   // 1 for "si", "bl" and "stroke"
    int32_t kind = kOff;
    double duration = 0;  // seconds
  };

  struct CMessage {
    int32_t code = 0;
    std::wstring text;
  };

  // Reads the first of the text's first two non-empty lines that looks like
  // a signal sequence; unspecifiedPhases accepts phases without a type.
  CLightSignalSequence(const std::wstring& text, const CLightColours& colourTable, bool unspecifiedPhases);

  bool HasMessages() const { return !m_messages.empty(); }
  const std::vector<CMessage>& GetMessages() const { return m_messages; }
  const std::vector<CPhase>& GetPhases() const { return m_phases; }

  // The first call moves to the first phase, each later one to the next;
  // false past the last. The getters read the phase under the cursor and
  // are valid only after Next returned true.
  bool Next();
  int32_t GetKind() const { return m_phases[m_cursor].kind; }
  double GetDuration() const { return m_phases[m_cursor].duration; }

private:
  bool Recognises(const std::wstring& line, const CLightColours& colourTable) const;
  void ParseLine(std::wstring line, const CLightColours& colourTable);
  std::vector<CPhase> ParsePhaseList(std::wstring_view list, const CLightColours& colourTable);
  void AddMessage(int32_t code, const std::wstring& quoted = {}, bool hasQuote = false);

  bool m_first = true;
  std::vector<CMessage> m_messages;
  std::vector<CPhase> m_phases;
  size_t m_cursor = 0;
  bool m_unspecifiedPhases = false;
};

}  // namespace s57
