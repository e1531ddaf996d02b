// The exchange-set import: runs the cells of a cell map on worker threads,
// one runner per cell and at most one per processor, collects their results
// on the thread that called Run through a hidden message window, then
// removes withdrawn cells, rebuilds the SENC's directory and reports a
// summary. The caller holds the SENC lock and the run log, and pumps that
// thread's message loop until the completion callback ran.
//
// Only the starting thread touches the monitor, the counts and the
// directory; workers touch their own cell folders and the read-only map.
#pragma once

#include "senc/CellMap.h"
#include "senc/CellUpdateRunner.h"

#include <s57/model/CellLoadRequest.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>

#include <file/FileName.h>
#include <pvc/DateTime.h>
#include <qvx/ProgressMonitor.h>
#include <winx/MsgWnd.h>

#include <plat/MessageLoop.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace s57 {

class CImportExchangeSet {
public:
    static constexpr uint32_t kCompletionMessage = plat::thread::kAppMessage + 42;

    // Result passed to the completion: 0 stopped (cancelled or the batch
    // aborted), 1 every cell succeeded, 2 some cells failed.
    using Completion = std::function<void(int result)>;
    using Message = std::function<void(const std::wstring& text)>;

    CImportExchangeSet(std::shared_ptr<const CCellMap> cellMap, const file::CFolderName& sencFolder,
                       int32_t buildCatalyst, qvx::CProgressMonitor& monitor);
    // Cancels and joins runners still working.
    ~CImportExchangeSet();
    CImportExchangeSet(const CImportExchangeSet&) = delete;
    CImportExchangeSet& operator=(const CImportExchangeSet&) = delete;

    void SetSettings(const CCellUpdateLogAndCheckSettings& settings) { m_settings = settings; }
    void SetLineSimplificationTolerance(double tolerance) { m_tolerance = tolerance; }
    // At most this many runners at once (default: the processors this process
    // may run on).
    void SetMaxRunners(unsigned count) { m_maxRunners = count == 0 ? 1 : count; }

    // Starts the import and returns; with no cells the completion runs at
    // once. Throws "Cannot update a read-only senc".
    void Run(Completion completion, Message message);

    // The hidden window's messages (a runner's completion).
    int64_t OnMessage(uint32_t msg, uint64_t wParam, int64_t lParam);

    bool IsFinished() const { return m_finished; }
    int GetNewCount() const { return m_nNew; }
    int GetUpdatedCount() const { return m_nUpdated; }
    int GetUpToDateCount() const { return m_nUpToDate; }
    int GetWithdrawnCount() const { return m_nWithdrawn; }
    int GetFailedCount() const { return m_nFailed; }
    int GetCancelledCount() const { return m_nCancelled; }
    // The most runners that ran at once.
    size_t GetPeakRunners() const { return m_peakRunners; }

private:
    void Log(qvx::CLogger::CDestinationSet destinations, const std::wstring& text);
    void StartNext();
    void OnRunnerDone(CCellUpdateRunner* runner, uint32_t code);
    void OnCancel();
    bool IsStopping() const { return m_cancelled || m_stoppedByUser; }
    void Finish();

    std::shared_ptr<const CCellMap> m_cellMap;
    file::CFolderName m_senc;
    int32_t m_buildCatalyst;
    qvx::CProgressMonitor& m_monitor;
    CCellUpdateLogAndCheckSettings m_settings = CCellUpdateLogAndCheckSettings::Defaults();
    double m_tolerance = kDefaultEdgeTolerance;
    unsigned m_maxRunners;

    std::deque<std::shared_ptr<const SCellEntry>> m_pending;
    std::vector<std::unique_ptr<CCellUpdateRunner>> m_running;
    size_t m_peakRunners = 0;
    int m_nNew = 0, m_nUpdated = 0, m_nUpToDate = 0, m_nWithdrawn = 0, m_nFailed = 0, m_nCancelled = 0;
    std::vector<SCellIdentifier> m_withdrawn;
    pvc::CDateTime m_startTime;
    bool m_cancelled = false;
    // The user chose to stop after a failed cell. The monitor's own aborted
    // state is also set by the failure of the last cell, which is no stop.
    bool m_stoppedByUser = false;
    bool m_finished = false;
    std::unique_ptr<qvx::CProgressMonitor::CCancelCallback> m_cancelCallback;
    std::unique_ptr<winx::CMsgWnd<CImportExchangeSet>> m_window;
    Completion m_completion;
    Message m_message;
};

} // namespace s57
