// One cell of an exchange-set import on a worker thread of its own: loads
// the cell from the SENC, applies its pending files in order, writes it
// back (all through the cell updater), keeps every screen-log text for the
// import to replay, turns any failure into an error record and posts one
// completion message to the import's hidden window: code 0 done, 1 failed,
// 2 cancelled, lParam the runner. The message is the hand-over of the
// result: the import reads it only after the message arrived.
#pragma once

#include "senc/CellMap.h"

#include <s57/store/CellIdentifier.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>

#include <env/Exception.h>
#include <env/ExceptionWin32.h>
#include <file/FileName.h>
#include <qvx/ProblemRecord.h>
#include <winx/MsgWnd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qvx {
class CProgressMonitor;
}

namespace s57 {

// The failure of a runner, with the thread's context trail.
struct SCellUpdateError : qvx::CProblemRecord {
    uint8_t structuredException = 0; // 1 for a processor fault
    uint8_t set = 0;                 // 1 once it holds a failure

    SCellUpdateError() = default;
    // Both take the calling thread's context trail.
    explicit SCellUpdateError(const env::CExceptionBase& e);
    explicit SCellUpdateError(const env::CExceptionWin32& e);
};

class CCellUpdateRunner {
public:
    enum ECode : uint32_t { kDone = 0, kFailed = 1, kCancelled = 2 };

    struct SResult {
        std::vector<std::wstring> capturedLog; // screen-log texts in the order sent
        SCellUpdateError error;
        SCellIdentifier id;
        uint8_t outcome[4] = {0, 0, 0, 0};
    };

    // Makes the completion message's place in the window's queue now
    // (std::bad_alloc when there is no memory for it).
    CCellUpdateRunner(winx::CMsgWndHandle window, std::shared_ptr<const SCellEntry> entry, const CSourceReader* reader,
                      const file::CFolderName& sencFolder, const CCellUpdateLogAndCheckSettings& settings,
                      int32_t buildCatalyst, double tolerance, uint32_t message);
    // Joins a thread that was started and not joined.
    ~CCellUpdateRunner();
    CCellUpdateRunner(const CCellUpdateRunner&) = delete;
    CCellUpdateRunner& operator=(const CCellUpdateRunner&) = delete;

    // Starts the worker thread (below normal priority). False when no
    // thread could be made: the error record then holds why, and no
    // message will come.
    bool Start();
    // The thread body; returns the completion code after posting it.
    uint32_t Run();
    void Cancel() { m_cancel.store(1); }
    void Join();
    // After Join, on the import's thread: a failure the cell's thread found
    // no memory to record is recorded as memory running out in the step it
    // was taking, with the cell (that thread's memory is back by then).
    void RecordUnrecordedFailure() noexcept;

    // Read only after the completion message arrived (or Run returned).
    const SResult& GetResult() const { return m_result; }
    const SCellEntry& GetEntry() const { return *m_entry; }

private:
    uint32_t RunBody();
    // Cut to the step's room, as a long file name may need.
    void SetStep(std::wstring_view text) noexcept;
    void RemoveEmptyCellFolders() const;

    // The completion message, made with the runner: sending it needs no
    // memory, so it reaches the import however little is left.
    winx::CMsgWndReservedPost m_done;
    std::atomic<uint8_t> m_cancel{0};
    std::shared_ptr<const SCellEntry> m_entry;
    file::CFolderName m_senc;
    const CSourceReader* m_reader;
    CCellUpdateLogAndCheckSettings m_settings;
    int32_t m_buildCatalyst;
    double m_tolerance;
    uint32_t m_message;
    SResult m_result;
    // What the cell's update is doing, for a failure that names no step of
    // its own (memory running out); kept in place, as the failure may have
    // no memory for more.
    wchar_t m_step[96] = L"starting the update of";
    uint32_t m_threadId = 0; // the thread Run ran on
    std::thread m_thread;
};

} // namespace s57
