// The time a cell build spends in its phases, for benchmarks and profiles:
// while a CCellBuildPhaseRecording lives on a thread, the cell builds run on
// that thread add the time that thread spends making edges, making areas,
// building the spatial index and deriving the portrayal attributes, and the
// whole build, to its times. The rest of the whole is the record pass
// itself (reading records, making nodes, soundings and features, taking
// them). Work done on area workers beside the thread is not counted; a wait
// for it is, in the phase that waits. Without a recording the phases cost a
// look at a thread-local pointer.
#pragma once

#include <chrono>
#include <cstddef>

namespace s57 {

enum class ECellBuildPhase { Edges, Areas, Index, Derivation, Whole, Count };

struct SCellBuildPhaseTimes {
    double seconds[static_cast<size_t>(ECellBuildPhase::Count)] = {};
    double Seconds(ECellBuildPhase phase) const { return seconds[static_cast<size_t>(phase)]; }
    // The whole less the phases counted apart.
    double RecordPassSeconds() const;
};

class CCellBuildPhaseRecording {
public:
    explicit CCellBuildPhaseRecording(SCellBuildPhaseTimes& times);
    ~CCellBuildPhaseRecording();
    CCellBuildPhaseRecording(const CCellBuildPhaseRecording&) = delete;
    CCellBuildPhaseRecording& operator=(const CCellBuildPhaseRecording&) = delete;

private:
    SCellBuildPhaseTimes* m_previous;
};

// Adds the time from its making to its end to the phase, when the thread
// records.
class CCellBuildPhaseScope {
public:
    explicit CCellBuildPhaseScope(ECellBuildPhase phase);
    ~CCellBuildPhaseScope();
    CCellBuildPhaseScope(const CCellBuildPhaseScope&) = delete;
    CCellBuildPhaseScope& operator=(const CCellBuildPhaseScope&) = delete;

private:
    SCellBuildPhaseTimes* m_times;
    ECellBuildPhase m_phase;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace s57
