#include "senc/ImportExchangeSet.h"

#include "senc/CellDeleter.h"
#include "senc/CellUpdater.h"
#include "senc/InstallHelpers.h"

#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>
#include <s57/store/SencMetaData.h>

#include <env/Exception.h>
#include <plat/Locale.h>
#include <plat/Processors.h>
#include <plat/Thread.h>
#include <pvcui/DateTimeSpanFormatter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include <malloc.h>

namespace s57 {

namespace {

const wchar_t* const kImportExchangeSetUnit = L"ImportExchangeSet";

// The most allocator arenas an import's threads share.
constexpr unsigned kImportArenas = 4;

std::wstring ImportSourceText(const CCellMap& map)
{
    std::wstring text;
    for (const auto& source : map.GetSources()) {
        if (!text.empty())
            text += L", ";
        text += source->GetSourceText();
    }
    return text;
}

} // namespace

CImportExchangeSet::CImportExchangeSet(std::shared_ptr<const CCellMap> cellMap, const file::CFolderName& sencFolder,
                                       int32_t buildCatalyst, qvx::CProgressMonitor& monitor)
    : m_cellMap(std::move(cellMap)), m_senc(sencFolder), m_buildCatalyst(buildCatalyst), m_monitor(monitor),
      m_maxRunners(plat::proc::AllowedProcessorCount())
{
}

CImportExchangeSet::~CImportExchangeSet()
{
    for (auto& runner : m_running)
        runner->Cancel();
    for (auto& runner : m_running)
        runner->Join();
    m_running.clear();
}

void CImportExchangeSet::Log(qvx::CLogger::CDestinationSet destinations, const std::wstring& text)
{
    m_monitor.Log(destinations, text);
    if (destinations.Has(0) && m_message)
        m_message(text);
}

void CImportExchangeSet::Run(Completion completion, Message message)
{
    m_completion = std::move(completion);
    m_message = std::move(message);
    Log(qvx::CLogger::CDestinationSet(0, 1), L"Preparing to install updates...");
    if (CSencMetaData(m_senc).GetReadOnly())
        throw env::CExceptionUser(L"Cannot update a read-only senc", m_senc.AsString(), kImportExchangeSetUnit, 60);
    // What a killed run left half done is put right before anything else.
    RecoverInterruptedInstalls(m_senc, m_cellMap->GetExtractionFolder(), m_monitor);

    const CCellMap::Map& cells = m_cellMap->GetCells();
    const int n = static_cast<int>(cells.size());
    m_monitor.AddOperations(n + 3);
    m_startTime = pvc::CDateTime::Now();
    if (n == 0) {
        Log(qvx::CLogger::CDestinationSet(0), L"No cells found to update from " + ImportSourceText(*m_cellMap));
        m_finished = true;
        if (m_completion)
            m_completion(1);
        return;
    }
    Log(qvx::CLogger::CDestinationSet(0, 1),
        L"Updating " + install::Counted(n, L"cell") + L" from " + ImportSourceText(*m_cellMap));
    // No more runners than cells: each would be a thread, and an allocator
    // arena, with nothing to do.
    m_maxRunners = std::max(1u, std::min(m_maxRunners, static_cast<unsigned>(n)));
    // The allocator gives every thread that meets a busy heap an arena of
    // its own, each reserving 64 MB of address space, up to eight per
    // processor: on a large machine the runners, the cell builds' workers
    // and the disk steps beside them would hold gigabytes of address space
    // for a few dozen megabytes of data, and an import under an address
    // limit would fail there and pass on a small machine. A few arenas,
    // shared, serve the import's threads as well: as many as threads
    // allocate at once (the runners and the build workers of the process's
    // budget, which a lone cell's build takes whole), at most kImportArenas.
    const unsigned allocating = m_maxRunners + (plat::thread::WorkerThreadCount() - 1);
    ::mallopt(M_ARENA_MAX, static_cast<int>(std::clamp(allocating, 1u, kImportArenas)));
    m_monitor.Start(n, L"Installing cells");
    m_cancelCallback = std::make_unique<qvx::CProgressMonitor::CCancelCallback>(m_monitor, [this] { OnCancel(); });
    m_window = std::make_unique<winx::CMsgWnd<CImportExchangeSet>>(this);
    for (const auto& [id, entry] : cells)
        m_pending.push_back(entry);
    while (!m_finished && !m_pending.empty() && m_running.size() < m_maxRunners)
        StartNext();
}

void CImportExchangeSet::StartNext()
{
    if (m_pending.empty())
        return;
    std::shared_ptr<const SCellEntry> entry = m_pending.front();
    m_pending.pop_front();
    auto runner = std::make_unique<CCellUpdateRunner>(m_window->GetHandle(), entry, &m_cellMap->GetReader(), m_senc,
                                                      m_settings, m_buildCatalyst, m_tolerance, kCompletionMessage);
    CCellUpdateRunner* raw = runner.get();
    m_running.push_back(std::move(runner));
    if (raw->Start()) {
        m_peakRunners = std::max(m_peakRunners, m_running.size());
        return;
    }
    // A thread that cannot start (the process has no room for another) is
    // no failed cell: the cell waits for a runner already running, and no
    // more runners are started than run now. With none running, this
    // thread runs the cell itself; its completion comes as a thread's does.
    const std::wstring reason = raw->GetResult().error.problem;
    if (m_running.size() > 1) {
        m_running.pop_back();
        m_pending.push_front(std::move(entry));
        m_maxRunners = static_cast<unsigned>(m_running.size());
        m_monitor.Log(2, install::FormatText(L"Could not start another cell update thread (%ls): %u run at once",
                                             reason.c_str(), m_maxRunners));
        return;
    }
    m_maxRunners = 1;
    m_peakRunners = std::max<size_t>(m_peakRunners, 1);
    m_monitor.Log(2, install::FormatText(L"Could not start a cell update thread (%ls): the cells are updated one "
                                         L"at a time on the import's thread",
                                         reason.c_str()));
    raw->Run();
}

int64_t CImportExchangeSet::OnMessage(uint32_t msg, uint64_t wParam, int64_t lParam)
{
    if (msg != kCompletionMessage)
        return 0;
    auto* runner = reinterpret_cast<CCellUpdateRunner*>(lParam);
    const bool ours = std::any_of(m_running.begin(), m_running.end(),
                                  [runner](const auto& owned) { return owned.get() == runner; });
    if (ours)
        OnRunnerDone(runner, static_cast<uint32_t>(wParam));
    return 0;
}

void CImportExchangeSet::OnRunnerDone(CCellUpdateRunner* runner, uint32_t code)
{
    runner->Join();
    if (code == CCellUpdateRunner::kFailed)
        runner->RecordUnrecordedFailure();
    const CCellUpdateRunner::SResult& result = runner->GetResult();
    for (const std::wstring& text : result.capturedLog)
        Log(qvx::CLogger::CDestinationSet(0), text);
    const std::wstring& name = result.id.name;
    if (code == CCellUpdateRunner::kDone) {
        bool upToDate = false;
        if (result.outcome[2]) {
            ++m_nWithdrawn;
            m_withdrawn.push_back(result.id);
        } else if (result.outcome[0] && result.outcome[3]) {
            ++m_nNew;
        } else if (result.outcome[0]) {
            ++m_nUpdated;
        } else {
            ++m_nUpToDate;
            upToDate = true;
        }
        // A cell the set did not change was not installed: it is counted
        // and logged as the summary has it.
        Log(qvx::CLogger::CDestinationSet(0, 1), upToDate ? name + L" already up to date" : L"Installed " + name);
        if (result.outcome[0]) {
            const CProductList* products = m_cellMap->GetReader().FindProductList(runner->GetEntry());
            const file::CFileName entryFile = GetSencEntryFileName(m_senc, result.id);
            if (products && entryFile.Exists()) {
                try {
                    const CCellDirectoryEntry installed = CCellDirectoryEntry::ReadEntryFile(entryFile);
                    products->CheckInstalled(name, installed.edition, installed.updateNumber, m_monitor);
                } catch (const env::CExceptionBase&) {
                    // The directory scan at the end reports an unreadable entry.
                }
            }
        }
    } else if (code == CCellUpdateRunner::kFailed) {
        ++m_nFailed;
        const bool more = !m_pending.empty() || m_running.size() > 1;
        const bool wasAborted = m_monitor.IsAborted();
        m_monitor.HandleProblem(result.error, more);
        if (more && m_monitor.IsAborted() && !wasAborted)
            m_stoppedByUser = true;
        Log(qvx::CLogger::CDestinationSet(0), L"\twas not installed or updated");
        Log(qvx::CLogger::CDestinationSet(0, 1), L"Failed to install " + name);
    } else {
        ++m_nCancelled;
        Log(qvx::CLogger::CDestinationSet(0), L"\tinstall/update aborted");
    }
    m_monitor.Step(false);

    m_running.erase(std::find_if(m_running.begin(), m_running.end(),
                                 [runner](const auto& owned) { return owned.get() == runner; }));
    if (IsStopping()) {
        for (auto& other : m_running)
            other->Cancel();
    } else {
        StartNext();
    }
    if (m_running.empty() && (m_pending.empty() || IsStopping()))
        Finish();
}

void CImportExchangeSet::OnCancel()
{
    m_cancelled = true;
    for (auto& runner : m_running)
        runner->Cancel();
}

void CImportExchangeSet::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_cancelCallback.reset();
    if (!m_cancelled) {
        Log(qvx::CLogger::CDestinationSet(0), L"Removing withdrawn cells");
        try {
            CCellDeleter(m_senc, m_monitor, m_withdrawn).Run();
        } catch (const env::CExceptionBase& e) {
            m_monitor.HandleException(e, true);
        }
    }
    try {
        try {
            CCellDirectory::Create(m_senc, m_monitor)->Save();
        } catch (const env::CExceptionCancel&) {
            // A cancel asked for again during the scan (a client's stop is
            // asked at every report): the cells installed so far are in
            // place, so the directory is written all the same.
            qvx::CProgressMonitor uncancelled;
            CCellDirectory::Create(m_senc, uncancelled)->Save();
        }
    } catch (const env::CExceptionBase& e) {
        m_monitor.HandleException(e, false);
        ++m_nFailed;
    }
    Log(qvx::CLogger::CDestinationSet(0, 1),
        install::Counted(m_nNew, L"new cell") + L", " + install::Counted(m_nUpdated, L"cell") + L" updated, " +
            install::Counted(m_nUpToDate, L"cell") + L" already up to date, " +
            install::Counted(m_nWithdrawn, L"cell") + L" withdrawn, " + install::Counted(m_nFailed, L"cell") +
            L" failed");
    const std::wstring span = pvcui::CDateTimeSpanFormatter(false, 1, plat::locale::kLocaleUserDefault)
                                  .Format(pvc::CDateTime::Span(pvc::CDateTime::Now(), m_startTime));
    Log(qvx::CLogger::CDestinationSet(0, 1),
        (m_cancelled ? L"Update process canceled after " : L"Update process completed in ") + span);
    const int result = IsStopping() ? 0 : (m_nFailed > 0 ? 2 : 1);
    if (m_completion)
        m_completion(result);
}

} // namespace s57
