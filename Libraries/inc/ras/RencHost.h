// A raster chart store as the SDK holds it open for a client: the current
// opening of the store (RencState.h), the store folder, and a watch on the
// store's marker file ("quarvane.renc"), which an importer touches when it
// releases its writer lock. A touch makes the host open the store again in
// place: the new state takes over the old state's subscribers (the draw
// objects) and the host tells its own subscribers (the catalogue observers)
// once. A read-only store is not watched.
//
// Everything runs on the thread that opened the store: the watch polls on a
// thread of its own but reports through a ticker of this thread's message
// loop. A reopen that fails keeps the previous state; the failure, with its
// context steps, goes to the host's logger (technical log), and the next
// change tries again.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <file/FileWatch.h>
#include <file/SingleFileObserver.h>
#include <qvx/Logger.h>
#include <qvx/Publisher.h>
#include <ras/Renc.h>
#include <ras/RencFolderName.h>

namespace ras {

class CRencState;

class CRencHost : public qvx::CPublisher<CRencHost> {
public:
    // Destination of a failed reopen's report.
    static constexpr int kLogDestination = 2;

    // The callback, when set, runs after every successful open.
    explicit CRencHost(std::function<void()> changeCallback = {});
    ~CRencHost();

    // Opens the store in the folder, or opens it again; throws on failure
    // ("Not a valid Raster chart folder", or what the state throws), and the
    // host then keeps what it had.
    void Open(const CRencFolderName& folder);

    // The current state; empty before the first successful open. Holders
    // keep it alive across a reopen.
    std::shared_ptr<CRenc> Renc() const;
    std::shared_ptr<CRenc> State() const { return Renc(); }

    // The marker watch's report: a modified marker reopens the store; a
    // removed one changes nothing.
    void OnLockFileChanged(file::CSingleFileObserver::Change change);

    const CRencFolderName& Folder() const { return m_folder; }
    bool IsWatching() const { return m_watch.IsActive(); }
    qvx::CLogger& Logger() { return m_logger; }

private:
    void ReopenAfterChange(file::CSingleFileObserver::Change change);

    std::shared_ptr<CRencState> m_state;
    CRencFolderName m_folder;
    std::function<void()> m_changeCallback;
    qvx::CLogger m_logger;
    file::CFileWatch m_watch;
};

} // namespace ras
