/*
 * Adds up wall-clock seconds per build phase into the times object the current thread has
 * registered; with none registered, a scope reads no clock.
 */
#include <s57/build/CellBuildPhases.h>

namespace s57 {

namespace {

SCellBuildPhaseTimes*& ThreadCellBuildPhaseTimes()
{
    thread_local SCellBuildPhaseTimes* times = nullptr;
    return times;
}

} // namespace

double SCellBuildPhaseTimes::RecordPassSeconds() const
{
    // With Whole 10 and the others 1, 3, 1 and 2, this gives 3.
    return Seconds(ECellBuildPhase::Whole) - Seconds(ECellBuildPhase::Edges) - Seconds(ECellBuildPhase::Areas) -
           Seconds(ECellBuildPhase::Index) - Seconds(ECellBuildPhase::Derivation);
}

CCellBuildPhaseRecording::CCellBuildPhaseRecording(SCellBuildPhaseTimes& times)
    : m_previous(ThreadCellBuildPhaseTimes())
{
    ThreadCellBuildPhaseTimes() = &times;
}

CCellBuildPhaseRecording::~CCellBuildPhaseRecording()
{
    // Restoring the earlier pointer lets recordings nest, provided they end in reverse order on
    // one thread.
    ThreadCellBuildPhaseTimes() = m_previous;
}

CCellBuildPhaseScope::CCellBuildPhaseScope(ECellBuildPhase phase)
    : m_times(ThreadCellBuildPhaseTimes()), m_phase(phase)
{
    if (m_times)
        m_start = std::chrono::steady_clock::now();
}

CCellBuildPhaseScope::~CCellBuildPhaseScope()
{
    // Adds, so a phase entered repeatedly sums; the times must outlive the scope.
    if (m_times)
        m_times->seconds[static_cast<size_t>(m_phase)] +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

} // namespace s57
