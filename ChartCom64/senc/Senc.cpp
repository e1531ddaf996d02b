/*
 * Keeps the current state of a SENC behind a shared pointer and replaces it as a whole on opening,
 * closing and reloading. Callers work on the copy GetState gives them, which stays alive even if
 * the SENC moves on meanwhile. ReplaceState makes the swap, then tells the old state and after it
 * the cell interests. Either may destroy the SENC while being told, which CReportScope detects. A
 * watch on the marker file triggers reloads, and a ticker trims the state's cache.
 */
#include "senc/Senc.h"

#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>
#include <s57/store/SencMetaData.h>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace s57 {

namespace {

constexpr const wchar_t* kSencSource = L"Senc";

std::wstring LaterSencVersionText(int32_t version)
{
    std::wstring text = L"This SENC has been updated using a later version of ImportEnc\n\nYou need to update your "
                        L"application to one that can use SENC version %1 to use this SENC";
    // The text must keep its %1: without it find returns npos and replace throws
    // std::out_of_range.
    text.replace(text.find(L"%1"), 2, std::to_wstring(version));
    return text;
}

} // namespace

// An interest may outlive its SENC, whose destructor clears m_senc; then there is no list left to
// leave.
CSencCellInterest::~CSencCellInterest()
{
    if (m_senc)
        m_senc->RemoveCellInterest(*this);
}

void CSencAreaInterest::Register(CSenc& senc)
{
    // The SENC and thread are set before the interest is handed on, so they are in place when the
    // state receives it.
    m_senc = &senc;
    m_thread = std::this_thread::get_id();
    senc.RegisterInterest(*this);
}

// Scopes nest: ReplaceState opens one and NotifyCellInterests another inside it. The outermost
// lends the SENC its own flag and inner ones share that flag. As the flag lives in the scope and
// not in the SENC, it can still be read after the SENC is gone.
CSenc::CReportScope::CReportScope(CSenc& senc)
    : m_senc(senc), m_outer(senc.m_destroyedInReport == nullptr),
      m_flag(m_outer ? &m_destroyed : senc.m_destroyedInReport)
{
    if (m_outer)
        senc.m_destroyedInReport = &m_destroyed;
}

CSenc::CReportScope::~CReportScope()
{
    // Once the SENC is destroyed m_senc dangles, so it is touched only when the flag is still
    // clear.
    if (m_outer && !m_destroyed)
        m_senc.m_destroyedInReport = nullptr;
}

CSenc::CSenc() : m_state(std::make_shared<CSencState>(file::CFolderName())) {}

CSenc::~CSenc()
{
    // Tells a report running further up the call stack that it must not touch the SENC again.
    if (m_destroyedInReport)
        *m_destroyedInReport = true;
    // The watch and the ticker go first, so that nothing reports to a SENC
    // half gone.
    m_watch.Stop();
    m_ticker.Stop();
    std::lock_guard lock(*m_lock);
    // Cuts the link back, so that interests destroyed later do not call RemoveCellInterest on a
    // dead SENC.
    for (CSencCellInterest* interest : m_cellInterests)
        interest->m_senc = nullptr;
    m_cellInterests.clear();
}

std::shared_ptr<CSencState> CSenc::GetState() const
{
    std::lock_guard lock(*m_lock);
    return m_state;
}

std::shared_ptr<CSencState> CSenc::MakeState(const file::CFolderName& folder, const std::wstring& title) const
{
    // Unlike Open, an empty or invalid folder does not throw here but gives a state made from the
    // folder alone, so Reload also works on a closed SENC.
    if (folder.IsEmpty() || !CSencFolderName(folder).IsSenc())
        return std::make_shared<CSencState>(folder);
    return std::make_shared<CSencState>(folder, title, m_compilationScaleLimit, m_memoryStatus, m_cellReader);
}

void CSenc::Open(const file::CFolderName& folder, bool writable, const std::wstring& directoryTitle)
{
    const std::wstring where = env::FormatNamedValue(L"sfn.Path_Senc()", folder.AsString());
    env::CContextScope scope(L"Attempting to open an S-57 Folder", where, kSencSource, 74);
    if (folder.IsEmpty() || !CSencFolderName(folder).IsSenc())
        throw env::CExceptionUser(L"Not a valid SENC", where, kSencSource, 76);
    const CSencMetaData meta(folder);
    const int32_t version = meta.GetVersionNumber();
    // Only a later version is refused; with a current version of 12, 12 and 11 pass and 13 throws.
    if (version > GetCurrentSencVersion())
        throw env::CExceptionUser(LaterSencVersionText(version), where, kSencSource, 80);
    // Built before the watch or the current state is touched, so a failure up to here leaves the
    // SENC as it was.
    std::shared_ptr<CSencState> state =
        std::make_shared<CSencState>(folder, directoryTitle, m_compilationScaleLimit, m_memoryStatus, m_cellReader);
    // Both the caller and the metadata must allow writing. Otherwise any earlier watch is stopped,
    // or the marker of the previous folder could still cause reloads.
    if (writable && !meta.GetReadOnly())
        m_watch.Watch(CSencFolderName(folder).GetMarkerFile().AsString(),
                      [this](file::CSingleFileObserver::Change change) { OnMarkerChanged(change); });
    else
        m_watch.Stop();
    // Nothing below fails.
    ReplaceState(std::move(state));
    m_ticker.Start(1.0);
}

void CSenc::Close()
{
    m_ticker.Stop();
    m_watch.Stop();
    // A closed SENC holds a state for the empty folder, not null, so users of GetState need no
    // null test.
    ReplaceState(std::make_shared<CSencState>(file::CFolderName()));
}

void CSenc::Reload()
{
    const std::shared_ptr<CSencState> current = GetState();
    ReplaceState(MakeState(current->GetFolder(), current->GetDirectoryTitle()));
}

void CSenc::ReplaceState(std::shared_ptr<CSencState> next)
{
    std::shared_ptr<CSencState> previous;
    {
        // The lock covers only the swap. The new state is in place before anyone is told, so an
        // interest that calls GetState gets it, and previous keeps the old state alive until it
        // has reported.
        std::lock_guard lock(*m_lock);
        previous = std::exchange(m_state, std::move(next));
    }
    CReportScope report(*this);
    if (previous)
        previous->NotifyReplaced();
    // NotifyReplaced may have destroyed this object, so the flag is read before any member is used
    // again.
    if (!report.Destroyed())
        NotifyCellInterests();
}

void CSenc::OnMarkerChanged(file::CSingleFileObserver::Change change)
{
    try {
        try {
            env::CContextScope scope(L"Responding to a change in the lock file",
                                     env::FormatNamedValue(L"change", std::to_wstring(static_cast<int>(change))),
                                     kSencSource, 150);
            Reload();
        }
        // Supplies the handlers of the inner try; what they throw as env::CExceptionBase is caught
        // and logged by the outer one.
        QV_CONVERT_EXCEPTIONS(kSencSource, 153)
    } catch (const env::CExceptionBase& e) {
        // The ticker's error handlers drop what reaches them; a SENC left
        // stale without a word would be drawn as if current.
        std::wstring text = env::FormatException(e);
        for (const env::CContextTrailEntry& entry : env::TakeContextTrail(env::ThreadContextTrail()))
            text += L"\n" + env::FormatContextEntry(entry);
        m_logger.Log(kLogDestination, text);
    }
}

void CSenc::OnTik(winx::TickerIndex<0>)
{
    GetState()->TrimCache();
}

void CSenc::RegisterInterest(CSencAreaInterest& interest)
{
    const std::shared_ptr<CSencState> state = GetState();
    state->RegisterInterest(interest, state);
}

void CSenc::UnregisterInterest(CSencAreaInterest& interest)
{
    interest.Unregister();
}

void CSenc::AddCellInterest(CSencCellInterest& interest)
{
    // An interest belongs to one SENC at a time: it leaves the former one first, and adding it
    // twice leaves a single entry.
    std::lock_guard lock(*m_lock);
    if (interest.m_senc && interest.m_senc != this)
        interest.m_senc->RemoveCellInterest(interest);
    if (std::find(m_cellInterests.begin(), m_cellInterests.end(), &interest) == m_cellInterests.end())
        m_cellInterests.push_back(&interest);
    interest.m_senc = this;
}

void CSenc::RemoveCellInterest(CSencCellInterest& interest)
{
    std::lock_guard lock(*m_lock);
    std::erase(m_cellInterests, &interest);
    if (interest.m_senc == this)
        interest.m_senc = nullptr;
}

void CSenc::NotifyCellInterests()
{
    CReportScope report(*this);
    // This copy keeps the mutex alive if an interest destroys the SENC. It is declared before the
    // guard so that the unlock comes first. The mutex is recursive, so an interest can call back
    // into the SENC on this thread.
    const std::shared_ptr<std::recursive_mutex> held = m_lock;
    std::lock_guard lock(*held);
    // An interest may leave (or add another) while it is told, or let the
    // SENC go.
    const std::vector<CSencCellInterest*> interests = m_cellInterests;
    for (CSencCellInterest* interest : interests) {
        // The loop runs over a copy, so membership is checked again: if A removes B, B is skipped,
        // while one added by A waits for the next change.
        if (std::find(m_cellInterests.begin(), m_cellInterests.end(), interest) != m_cellInterests.end())
            interest->OnCellsChanged();
        if (report.Destroyed())
            return;
    }
}

void CSenc::GetInstalledUsages(std::set<uint16_t>& usages) const
{
    // Replaces whatever the caller's set held; nothing is merged.
    usages = GetState()->GetInstalledUsages();
}

std::shared_ptr<const CCellDirectoryEntry> CSenc::FindCellEntry(const SCellIdentifier& id) const
{
    return GetState()->FindCellEntry(id);
}

} // namespace s57
