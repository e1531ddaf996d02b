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
    m_observer.reset();
    m_retiredObservers.clear();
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
    if (m_callbackDepth == 0)
        m_retiredObservers.clear();
    auto state = std::make_shared<CRencState>(folder);
    const bool readOnly = CRencMetaData(folder.GetMetaDataFile().AsString()).GetReadOnly();

    std::shared_ptr<file::CSingleFileObserver> observer;
    if (!readOnly) {
        if (m_observer && m_folder.LockFile() == folder.LockFile()) {
            // The marker of this store is watched already: that watch has
            // taken every change up to now and misses none that follows.
            observer = m_observer;
        } else {
            const unsigned generation = m_observerGeneration + 1;
            observer = std::make_shared<file::CSingleFileObserver>(
                folder.LockFile().AsString(),
                [this, generation](file::CSingleFileObserver::Change change) {
                    if (generation != m_observerGeneration)
                        return;
                    ++m_callbackDepth;
                    struct SLeave {
                        int& depth;
                        ~SLeave() { --depth; }
                    } leave{m_callbackDepth};
                    OnLockFileChanged(change);
                },
                false);
        }
    }
    // Nothing below fails: the host changes only from here on.
    ReplaceObserver(std::move(observer));
    if (m_state)
        state->SwapSubscribers(*m_state);
    m_state = std::move(state);
    m_folder = folder;
    if (m_changeCallback)
        m_changeCallback();
    Publish();
}

void CRencHost::ReplaceObserver(std::shared_ptr<file::CSingleFileObserver> next)
{
    if (next == m_observer)
        return;
    ++m_observerGeneration;
    std::shared_ptr<file::CSingleFileObserver> previous = std::move(m_observer);
    m_observer = std::move(next);
    if (previous && m_callbackDepth > 0)
        m_retiredObservers.push_back(std::move(previous));
}

void CRencHost::OnLockFileChanged(file::CSingleFileObserver::Change change)
{
    // Observers replaced in an earlier report have finished their tick; the
    // one reporting now is the current one, never among them.
    if (m_callbackDepth <= 1)
        m_retiredObservers.clear();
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
