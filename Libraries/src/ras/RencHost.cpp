#include <ras/RencHost.h>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <ras/RencMetaData.h>
#include <ras/RencState.h>

namespace ras {

namespace {
constexpr const wchar_t* kRencHostSource = L"RencHost";
}

CRencHost::CRencHost(std::function<void()> changeCallback) : m_changeCallback(std::move(changeCallback)) {}

CRencHost::~CRencHost()
{
    // The watch goes first, so that no report arrives for a host half gone.
    m_watch.Stop();
    m_state.reset();
}

std::shared_ptr<CRenc> CRencHost::Renc() const
{
    return m_state;
}

void CRencHost::Open(const CRencFolderName& folder)
{
    const std::wstring where = env::FormatNamedValue(L"name.RootFolder()", folder.RootFolder().AsString());
    env::CContextScope scope(L"Attempting to open a Raster chart folder", where, kRencHostSource, 19);
    if (!folder.IsRenc())
        throw env::CExceptionUser(L"Not a valid Raster chart folder", where, kRencHostSource, 22);
    auto state = std::make_shared<CRencState>(folder);
    const bool readOnly = CRencMetaData(folder.GetMetaDataFile().AsString()).GetReadOnly();

    // A running watch of this store's marker is kept: it has taken every
    // change up to now and misses none that follows.
    if (readOnly)
        m_watch.Stop();
    else
        m_watch.Watch(folder.LockFile().AsString(),
                      [this](file::CSingleFileObserver::Change change) { OnLockFileChanged(change); });
    // Nothing below fails: the host changes only from here on.
    if (m_state)
        state->SwapSubscribers(*m_state);
    m_state = std::move(state);
    m_folder = folder;
    if (m_changeCallback)
        m_changeCallback();
    Publish();
}

void CRencHost::OnLockFileChanged(file::CSingleFileObserver::Change change)
{
    try {
        try {
            ReopenAfterChange(change);
        }
        QV_CONVERT_EXCEPTIONS(kRencHostSource, 50)
    } catch (const env::CExceptionBase& e) {
        // The ticker's error handlers drop what reaches them; a store left
        // stale without a word would be drawn as if current.
        std::wstring text = env::FormatException(e);
        for (const env::CContextTrailEntry& entry : env::TakeContextTrail(env::ThreadContextTrail()))
            text += L"\n" + env::FormatContextEntry(entry);
        m_logger.Log(kLogDestination, text);
    }
}

void CRencHost::ReopenAfterChange(file::CSingleFileObserver::Change change)
{
    env::CContextScope scope(L"Responding to a change in the lock file",
                             env::FormatNamedValue(L"_name.LockFile()", m_folder.LockFile().AsString()),
                             kRencHostSource, 50);
    if (change == file::CSingleFileObserver::Modified)
        Open(m_folder);
}

} // namespace ras
