// A SENC as the SDK holds it open for a client: the current state of the
// store (SencState.h), replaced whole when the SENC opens, when an importer
// changes the store while it is watched, and when it closes; the ticker that
// trims the state's cell cache once a second; and the cell interests that
// are told whenever the SENC's cells may have changed.
//
// Everything but the cell access runs on the thread that opened the SENC:
// the watch on the store's marker file ("quarvane.senc", touched by an
// importer when it releases the store) polls on a thread of its own and
// reports through a ticker of this thread's message loop. A read-only open
// does not watch. Replaced states live on while interests and iterators
// hold them; the area interests registered with them are told of the
// replacement and keep their cells until they unregister.
#pragma once

#include <s57/store/CellIdentifier.h>
#include <s57/store/SencState.h>

#include <file/FileName.h>
#include <file/FileWatch.h>
#include <file/SingleFileObserver.h>
#include <qvx/Logger.h>
#include <winx/Ticker.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace s57 {

class CCellDirectoryEntry;
class CSenc;
class CSencSpatialIterator;
class CSencFeatureIterator;

// Told when the SENC's cells may have changed (opened, reloaded, closed).
class CSencCellInterest {
public:
    CSencCellInterest() = default;
    // Leaves the SENC it was added to.
    virtual ~CSencCellInterest();
    CSencCellInterest(const CSencCellInterest&) = delete;
    CSencCellInterest& operator=(const CSencCellInterest&) = delete;

    virtual void OnCellsChanged() {}

    CSenc* GetSenc() const { return m_senc; }

private:
    friend class CSenc;
    CSenc* m_senc = nullptr;
};

class CSenc {
public:
    using CSpatialIterator = CSencSpatialIterator;
    using CFeatureIterator = CSencFeatureIterator;

    // Destination of a failed reload's report.
    static constexpr int kLogDestination = 2;

    // A closed SENC: an empty state.
    CSenc();
    ~CSenc();
    CSenc(const CSenc&) = delete;
    CSenc& operator=(const CSenc&) = delete;

    // Opens the SENC in the folder, reading the directory of that title
    // (empty: the SENC's own). Throws "Not a valid SENC" for a folder
    // without the marker, and the later-version text for a SENC newer than
    // this program; the SENC then keeps what it had. Watches the store for
    // changes when writable and the SENC is not marked read-only.
    void Open(const file::CFolderName& folder, bool writable, const std::wstring& directoryTitle = std::wstring());
    // Stops the watch and the ticker and replaces the state by an empty one.
    void Close();
    // Makes a new state of the current folder and title (an empty one when
    // the folder is no SENC any more) and tells the interests.
    void Reload();

    std::shared_ptr<CSencState> GetState() const;
    bool IsWatching() const { return m_watch.IsActive(); }
    bool IsTicking() const { return m_ticker.IsRunning(); }

    // Cells whose compilation scale is at or below the limit (other than 0
    // and 1) are left out of the states made from now on; 0 keeps all.
    void SetCompilationScaleLimit(uint32_t limit) { m_compilationScaleLimit = limit; }
    uint32_t GetCompilationScaleLimit() const { return m_compilationScaleLimit; }
    // For the states made from now on (tests).
    void SetMemoryStatusSource(CSencState::MemoryStatusSource source) { m_memoryStatus = std::move(source); }
    void SetCellReader(CSencState::CellReader reader) { m_cellReader = std::move(reader); }

    // Area interests: entered in the current state; left on the state they
    // are registered with.
    void RegisterInterest(CSencAreaInterest& interest);
    void UnregisterInterest(CSencAreaInterest& interest);

    // Cell interests, under the SENC's lock.
    void AddCellInterest(CSencCellInterest& interest);
    void RemoveCellInterest(CSencCellInterest& interest);
    void NotifyCellInterests();

    // Product-and-usage values of the current state's cells.
    void GetInstalledUsages(std::set<uint16_t>& usages) const;
    std::shared_ptr<const CCellDirectoryEntry> FindCellEntry(const SCellIdentifier& id) const;

    // The ticker: trims the current state's cache.
    void OnTik(winx::TickerIndex<0>);

    qvx::CLogger& Logger() { return m_logger; }

private:
    // Notices the SENC's destruction while reports run; the outermost scope
    // owns the flag.
    class CReportScope {
    public:
        explicit CReportScope(CSenc& senc);
        ~CReportScope();
        CReportScope(const CReportScope&) = delete;
        CReportScope& operator=(const CReportScope&) = delete;
        bool Destroyed() const { return *m_flag; }

    private:
        CSenc& m_senc;
        bool m_outer;
        bool m_destroyed = false;
        const bool* m_flag;
    };

    std::shared_ptr<CSencState> MakeState(const file::CFolderName& folder, const std::wstring& title) const;
    void ReplaceState(std::shared_ptr<CSencState> next);
    void OnMarkerChanged(file::CSingleFileObserver::Change change);

    // Shared, so that a report whose interest lets the SENC go can still
    // release the lock it holds.
    std::shared_ptr<std::recursive_mutex> m_lock = std::make_shared<std::recursive_mutex>();
    // While the state is replaced or the cell interests are told: set by the
    // destructor when an interest lets the SENC go; nothing of the SENC is
    // touched then.
    bool* m_destroyedInReport = nullptr;
    std::shared_ptr<CSencState> m_state;
    std::vector<CSencCellInterest*> m_cellInterests;
    uint32_t m_compilationScaleLimit = 0;
    CSencState::MemoryStatusSource m_memoryStatus;
    CSencState::CellReader m_cellReader;
    qvx::CLogger m_logger;

    file::CFileWatch m_watch;
    winx::CTicker<0, CSenc> m_ticker{this};
};

} // namespace s57
