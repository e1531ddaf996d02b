// A VENC as the SDK holds it open: the folder into which the VPF importer
// installs databases ("database/<name>/"), with its marker "quarvane.venc"
// at the top. The open VENC owns the file-image cache through which every
// table of the store is read and watches the marker, which the importer
// touches when a run completes: each change is published to the
// subscribers (the iteration guide, the VPF drawing) with the change state
// readable during the round. A VENC is never reopened on a change; it has
// no metadata file, no version and no read-only flag, so its marker is
// always watched.
//
// Everything runs on the thread that made the VENC: the marker is polled
// from a thread of its own, but reports arrive through a ticker of this
// thread's message loop. Hold the VENC by shared pointer: a subscriber that
// lets go of the last reference inside a publication then destroys it only
// after the round, and the closing publication (state 2) still reaches
// every subscriber left.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <file/FileFinder.h>
#include <file/FileWatch.h>
#include <file/SingleFileObserver.h>
#include <qvx/Publisher.h>
#include <vc/ReferenceCount.h>
#include <vpf/Cache.h>
#include <vpf/Database.h>

namespace vpf {

class CVenc : public qvx::CPublisher<CVenc>, public std::enable_shared_from_this<CVenc> {
public:
    // The change state subscribers read during a publication.
    enum EChange : int32_t {
        CS_None = 0,
        CS_Changed = 1,     // the marker was touched: the store's contents changed
        CS_Closing = 2,     // the VENC goes away, or its marker is gone
        CS_TakenOver = 3,   // the subscribers came over from another publisher
    };
    // The cache keeps its images within 1 / 20 of physical memory.
    static constexpr uint64_t kCacheMemoryDivisor = 20;

    // True when the folder exists and its marker opens for reading with
    // every kind of sharing allowed (also while a writer holds it); never
    // throws. A folder without its separator is taken as if it had one.
    static bool IsVencFolder(const std::wstring& folder);
    // folder + "quarvane.venc" ('/' added to the folder when missing).
    static std::wstring MarkerPath(const std::wstring& folder);
    // folder + "database/".
    static std::wstring DatabaseFolder(const std::wstring& folder);
    // folder + "working/": the importer's working copies.
    static std::wstring WorkingFolder(const std::wstring& folder);
    // Where the file system cannot exchange two folders in one step, the
    // importer merges a database with two moves: the installed copy of
    // "database/<name>/" is first moved to "working/<name>" + this mark +
    // a unique end, then the merged copy into its place. The kept copy is
    // the marker of a merge stopped between the two: until a writer
    // finishes it, readers take the kept copy for the missing database.
    static constexpr const wchar_t* kKeptCopyMark = L"_originalfinal_";

    // Makes a new VENC in folder from a distribution's zip archive held in
    // memory: the archive is installed whole as "database/" (qvx's
    // CUnzipper::InstallAll: unpacked into a working folder and moved into
    // place), and the marker is written last, so a refused archive leaves
    // no VENC, neither marker nor half a database. The folder must hold no
    // "database/" yet. Failures throw env::CExceptionUser naming the entry
    // and the reason.
    static void InstallFromZip(const std::wstring& folder, const void* zip, uint32_t size);

    // Opens the VENC of the folder (not tested: the caller asks
    // IsVencFolder first) and watches its marker from now on. Failures
    // carry the step "Opening a new DNC database" with the folder.
    explicit CVenc(const std::wstring& folder);
    // Publishes state 2, then lets go of the cache and the watch.
    ~CVenc();

    // The folder, ending in '/'.
    const std::wstring& Folder() const { return m_folder; }
    // 0 outside a publication.
    int32_t ChangeState() const { return m_changeState; }
    const std::shared_ptr<CCache>& Cache() const { return m_cache; }

    // Takes the subscribers of another publisher (the VENC opened before,
    // or a holder of subscribers waiting for a VENC): a publication running
    // on either is completed first, the two subscriber sets change places
    // (subscribers that joined during a running round move too), and this
    // VENC publishes state 3 to its new subscribers.
    void TakeSubscribers(qvx::CPublisher<CVenc>& other);

    // The marker watch's report: a touched marker empties the cache (the
    // importer has rewritten tables) and publishes state 1, a vanished one
    // publishes state 2; any other report does nothing.
    void OnMarkerChanged(file::CSingleFileObserver::Change change);

    // The databases of the VENC: the folders in "database/", listed once
    // when the iterator is made (hidden folders, files and devices left
    // out), in name order without regard to case; a database whose merge was stopped between its
    // two moves (kKeptCopyMark) is its kept copy in "working/" under its
    // own name. The iterator keeps the VENC's cache, not the VENC.
    class CDatabaseIterator {
    public:
        explicit CDatabaseIterator(const CVenc& venc);
        CDatabaseIterator(const CDatabaseIterator&) = delete;
        CDatabaseIterator& operator=(const CDatabaseIterator&) = delete;

        // The next database; the first call moves to the first.
        bool Next();
        // A new database object for the current entry at every call (null
        // when there is none); the iterator holds it until the next call or
        // its own end, and lets go of the one it held before.
        CDatabase* Database();
        // The current entry's database name ("DNC17"); empty when there is
        // none.
        std::wstring Name() const;
        // The current entry's full path (a kept copy's in "working/").
        std::wstring Path() const;

    private:
        struct SEntry {
            std::wstring name;
            std::wstring path;
        };
        std::shared_ptr<CCache> m_cache;
        std::vector<SEntry> m_entries;
        size_t m_next = 0;
        vc::CRefPtr<CDatabase> m_database;
    };

private:
    // One publication of a change state; state 0 again after the round.
    // Nothing inside a running round.
    void PublishChange(EChange change);

    std::wstring m_folder;
    int32_t m_changeState = CS_None;
    std::shared_ptr<CCache> m_cache;
    file::CFileWatch m_watch;
    // While a publication runs: set by the destructor, so that the round
    // touches nothing of the VENC afterwards.
    bool* m_destroyedInRound = nullptr;
};

} // namespace vpf
