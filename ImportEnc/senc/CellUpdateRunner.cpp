#include "senc/CellUpdateRunner.h"

#include "senc/CellUpdater.h"
#include "senc/InstallHelpers.h"

#include <s57/store/SencFolderName.h>

#include <env/ContextScope.h>
#include <env/SETranslator.h>
#include <qvx/ProgressMonitorCaptureLog.h>

#include <plat/ComError.h>
#include <plat/File.h>
#include <plat/MfcException.h>
#include <plat/Text.h>
#include <plat/Thread.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace s57 {

namespace {

const wchar_t* const kCellUpdateRunnerUnit = L"CellUpdateRunner";

uint32_t RunnerThreadId()
{
    return static_cast<uint32_t>(::gettid());
}

void RunnerFill(SCellUpdateError& error, const std::wstring& problem, const std::wstring& detail,
                const std::wstring& sourceFile, int line)
{
    error.trail = env::TakeContextTrail(env::ThreadContextTrail());
    error.problem = problem;
    error.detail = detail;
    error.sourceFile = sourceFile;
    error.line = line;
    error.threadId = RunnerThreadId();
    error.set = 1;
}

// Below normal: nice +5 for this thread alone; a refusal is ignored.
void RunnerLowerPriority()
{
    const id_t thread = static_cast<id_t>(::gettid());
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, thread, current + 5);
}

// What a request applies: "Edition 31 Update 1" when the catalogue or the
// path gave both numbers, else the file it applies ("US4MD81M.001"), with
// the one number known; an unknown number is never shown.
std::wstring AppliedText(const SUpdateRequest& request)
{
    if (request.edition >= 0 && request.update >= 0)
        return L"Edition " + std::to_wstring(request.edition) + L" Update " + std::to_wstring(request.update);
    std::wstring text = install::TextOf(request.file.filename());
    if (text.empty())
        text = request.relativeName;
    if (text.empty())
        text = L"an update of unknown edition";
    if (request.edition >= 0)
        text += L" (Edition " + std::to_wstring(request.edition) + L")";
    else if (request.update >= 0)
        text += L" (Update " + std::to_wstring(request.update) + L")";
    return text;
}

} // namespace

SCellUpdateError::SCellUpdateError(const env::CExceptionBase& e)
{
    RunnerFill(*this, e.GetProblem(), e.GetDetail(), e.GetSourceFile(), e.GetSourceLine());
}

SCellUpdateError::SCellUpdateError(const env::CExceptionWin32& e)
{
    RunnerFill(*this, e.GetProblem(), e.GetDetail(), e.GetSourceFile(), e.GetSourceLine());
    structuredException = 1;
}

CCellUpdateRunner::CCellUpdateRunner(winx::CMsgWndHandle window, std::shared_ptr<const SCellEntry> entry,
                                     const CSourceReader* reader, const file::CFolderName& sencFolder,
                                     const CCellUpdateLogAndCheckSettings& settings, int32_t buildCatalyst,
                                     double tolerance, uint32_t message)
    : m_done(window.Reserve()), m_entry(std::move(entry)), m_senc(sencFolder), m_reader(reader),
      m_settings(settings), m_buildCatalyst(buildCatalyst), m_tolerance(tolerance), m_message(message)
{
}

CCellUpdateRunner::~CCellUpdateRunner()
{
    Join();
}

bool CCellUpdateRunner::Start()
{
    m_result.id = m_entry->identifier;
    try {
        m_thread = std::thread([this] {
            RunnerLowerPriority();
            Run();
        });
        return true;
    } catch (const std::system_error& e) {
        m_result.error = SCellUpdateError(env::CExceptionSTL(e, kCellUpdateRunnerUnit, 40));
        return false;
    } catch (const std::bad_alloc&) {
        // No memory for the thread's state: no thread, as when the system
        // gives none (the reason, if there is memory for it).
        try {
            m_result.error.problem = L"Memory ran out";
        } catch (...) {
        }
        return false;
    }
}

void CCellUpdateRunner::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

uint32_t CCellUpdateRunner::Run()
{
    uint32_t code = kFailed;
    m_threadId = RunnerThreadId();
    // A thread that could not start left its reason here, which the import
    // took before running the cell itself: it is no failure of the cell.
    m_result.error.set = 0;
    try {
        // The thread's scratch tables are made now, before the cell needs
        // memory: made later, at the peak, the C library could end the
        // process for want of memory to record them.
        plat::thread::PrimeThisThread();
        const env::CSETranslatorScope translator;
        m_result.id = m_entry->identifier;
        try {
            code = RunBody();
        } catch (const env::CExceptionBase& e) {
            m_result.error = SCellUpdateError(e);
        } catch (const env::CExceptionWin32& e) {
            m_result.error = SCellUpdateError(e);
        }
        if (code == kFailed)
            RemoveEmptyCellFolders();
    } catch (...) {
        // Memory ran out even for the failure's record: the cell fails with
        // what can still be kept, and the thread ends as it should. The
        // record names the cell and its step; without memory for it here,
        // the import's thread makes it (RecordUnrecordedFailure).
        code = kFailed;
        try {
            m_result.error = SCellUpdateError(env::CExceptionUser(
                L"Memory ran out while " + std::wstring(m_step) + L" " + m_entry->identifier.name,
                m_entry->sourceText, kCellUpdateRunnerUnit, 112));
        } catch (...) {
        }
    }
    // Nothing of a cell that did not install is left in the working folder.
    if (code != kDone)
        RemoveUncommittedWorkingCell(m_senc, m_entry->identifier);
    // After this the runner belongs to the import again.
    m_done.Post(m_message, code, reinterpret_cast<int64_t>(this));
    return code;
}

uint32_t CCellUpdateRunner::RunBody()
{
    SetStep(L"loading");
    try {
        const env::CContextScope cellScope(L"Updating from " + m_entry->identifier.name, m_entry->sourceText,
                                           kCellUpdateRunnerUnit, 64);
        qvx::CProgressMonitorCaptureLog monitor(&m_result.capturedLog);
        monitor.AddOperations(3);
        CCellUpdater updater(m_senc, m_reader, m_entry.get(), m_entry->identifier, monitor,
                             static_cast<int>(m_entry->PendingUpdates()), m_settings, m_buildCatalyst != 0,
                             m_tolerance);
        for (const SUpdateRequest& request : m_entry->requests) {
            if (m_cancel.load())
                break;
            const std::wstring applied = AppliedText(request);
            const bool numbered = request.edition >= 0 && request.update >= 0;
            SetStep(L"applying " + (numbered ? plat::text::ToLower(applied) : applied) + L" to");
            const env::CContextScope updateScope(L"Applying " + applied, install::TextOf(request.file),
                                                 kCellUpdateRunnerUnit, 89);
            updater.ApplyUpdates(request);
        }
        if (m_cancel.load())
            return kCancelled;
        uint8_t outcome[4] = {0, 0, 0, 0};
        SetStep(L"building and writing");
        updater.PersistCell(outcome, m_cancel);
        if (m_cancel.load())
            return kCancelled;
        std::copy(outcome, outcome + 4, m_result.outcome);
        return kDone;
    } catch (const plat::mfc::CFileException& e) {
        throw env::CExceptionMFC_File(&e, kCellUpdateRunnerUnit, 124);
    } catch (const plat::mfc::CArchiveException& e) {
        throw env::CExceptionMFC_Archive(&e, kCellUpdateRunnerUnit, 124);
    } catch (const plat::mfc::CException& e) {
        throw env::CExceptionMFC(&e, kCellUpdateRunnerUnit, 124);
    } catch (const plat::com::CComError& e) {
        throw env::CExceptionCOM(e, kCellUpdateRunnerUnit, 124);
    } catch (const std::bad_alloc&) {
        throw env::CExceptionUser(L"Memory ran out while " + std::wstring(m_step) + L" " + m_entry->identifier.name,
                                  m_entry->sourceText, kCellUpdateRunnerUnit, 124);
    } catch (const plat::fs::CFileError& e) {
        // What was done to which file, and why it failed ("No space left on
        // device"), not the exception's type.
        throw env::CExceptionUser(L"File access failed while " + std::wstring(m_step) + L" " +
                                      m_entry->identifier.name,
                                  plat::text::FromUtf8(e.what()), kCellUpdateRunnerUnit, 124);
    } catch (const std::exception& e) {
        throw env::CExceptionSTL(e, kCellUpdateRunnerUnit, 124);
    }
}

void CCellUpdateRunner::RecordUnrecordedFailure() noexcept
{
    if (m_result.error.set)
        return;
    try {
        SCellUpdateError error;
        error.problem = L"Memory ran out while " + std::wstring(m_step) + L" " + m_entry->identifier.name;
        error.detail = m_entry->sourceText;
        error.sourceFile = kCellUpdateRunnerUnit;
        error.line = 112;
        error.threadId = m_threadId;
        error.set = 1;
        m_result.error = std::move(error);
    } catch (...) {
        try {
            m_result.error.problem = L"Out of memory";
            m_result.error.detail = m_entry->identifier.name;
            m_result.error.set = 1;
        } catch (...) {
        }
    }
}

void CCellUpdateRunner::SetStep(std::wstring_view text) noexcept
{
    const size_t length = std::min(text.size(), std::size(m_step) - 1);
    std::copy_n(text.data(), length, m_step);
    m_step[length] = L'\0';
}

void CCellUpdateRunner::RemoveEmptyCellFolders() const
{
    const SCellIdentifier& id = m_entry->identifier;
    if (!IsValidCellName(id.name))
        return;
    install::RemoveEmptyFolder(GetSencWorkingAuxFolder(m_senc, id));
    install::RemoveEmptyFolder(GetSencWorkingCellFolder(m_senc, id));
    install::RemoveEmptyFolder(GetSencCellAuxFolder(m_senc, id));
    install::RemoveEmptyFolder(GetSencCellFolder(m_senc, id));
}

} // namespace s57
