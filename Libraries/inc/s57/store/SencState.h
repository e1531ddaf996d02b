// The loaded state of one open SENC: its cell directory, one slot per cell
// with the cell's loaded versions and their use counts, a spatial index of
// the cells for each product and usage, the idle list from which the cache
// trim evicts loaded versions nobody uses when memory runs short, and the
// area interests that keep the cells of their last pass pinned.
//
// A state is filled once from the directory file and never changes its
// cells afterwards; the SENC object replaces it whole when the store
// changes. Cells load lazily under their slot's own lock; a version that
// cannot be read is absent (null) and is tried again at the next request,
// its first failure written once to the technical log.
//
// Locks, always taken in this order: the state lock (interests), a slot's
// lock (its counts and cells), the cache lock (the idle list). The trim
// chooses under the cache lock and evicts after releasing it.
#pragma once

#include <s57/store/CellIdentifier.h>
#include <s57/model/SpatialNodeGrid.h>

#include <file/FileName.h>
#include <pvc/DateTime.h>
#include <pvc/GeoRect.h>
#include <qvx/Logger.h>
#include <winx/MemoryStatus.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace s57 {

class CCell;
class CCellDirectory;
class CCellDirectoryEntry;
class CSenc;
class CSencState;

// The three version files of a cell.
enum CellVersionKind : int {
    CellVersion_Current = 0,  // ".current"
    CellVersion_Previous = 1, // ".previous"
    CellVersion_Coverage = 2, // ".coverage"
};
constexpr int kCellVersionKinds = 3;

// An object that looks at an area of a SENC again and again (a chart view,
// a route check, the cells-in-area query). Registered with a state, it keeps
// the cells of its last pass pinned. A derived class should unregister in
// its own destructor when it may be notified from another thread; the base
// destructor unregisters too.
class CSencAreaInterest {
public:
    CSencAreaInterest() = default;
    virtual ~CSencAreaInterest();
    CSencAreaInterest(const CSencAreaInterest&) = delete;
    CSencAreaInterest& operator=(const CSencAreaInterest&) = delete;

    // The state it registered with was replaced (always null); nothing here.
    virtual void OnStateReplaced(std::nullptr_t) {}

    // Records the SENC and this thread and enters the interest in the SENC's
    // current state (defined with the SENC object).
    void Register(CSenc& senc);
    // Leaves the state it is registered with, releasing its cells.
    void Unregister();

    std::shared_ptr<CSencState> GetState() const;
    CSenc* GetSenc() const { return m_senc; }
    std::thread::id GetThreadId() const { return m_thread; }
    bool IsRegistered() const { return GetState() != nullptr; }

private:
    friend class CSencState;
    void SetState(std::shared_ptr<CSencState> state);

    mutable std::mutex m_lock;
    std::shared_ptr<CSencState> m_state;
    CSenc* m_senc = nullptr;
    std::thread::id m_thread;
};

// A bounded set of eviction candidates: keeps the `capacity` entries that
// became idle first.
class CItemsToDelete {
public:
    struct SEntry {
        uint64_t order = 0;   // idle order: smaller became idle earlier
        pvc::CDateTime time;  // when it became idle
        SCellIdentifier identifier;
        int version = 0;
    };

    explicit CItemsToDelete(size_t capacity) : m_capacity(capacity < 1 ? 1 : capacity) {}

    // Taken while not full; when full, taken in place of the latest held
    // entry only when it became idle earlier; else refused (false).
    bool Add(const SEntry& entry);

    size_t Capacity() const { return m_capacity; }
    // Earliest first.
    const std::multimap<uint64_t, SEntry>& Entries() const { return m_entries; }

private:
    size_t m_capacity;
    std::multimap<uint64_t, SEntry> m_entries;
};

class CSencState {
public:
    // What a trim reads the memory load from (a fresh snapshot each time).
    using MemoryStatusSource = std::function<winx::CMemoryStatus()>;
    // Reads one version file into a new cell, or throws.
    using CellReader = std::function<std::unique_ptr<CCell>(const file::CFileName& path)>;

    // Destination of the first load failure of each cell version.
    static constexpr int kLogDestination = 2;

    // One cell: its directory entry, a use count and the loaded cell of each
    // version kind. Pin before asking for a cell, unpin when done.
    class CCellSlot {
    public:
        explicit CCellSlot(std::shared_ptr<const CCellDirectoryEntry> entry);
        ~CCellSlot();
        CCellSlot(const CCellSlot&) = delete;
        CCellSlot& operator=(const CCellSlot&) = delete;

        const CCellDirectoryEntry& GetEntry() const { return *m_entry; }
        const SCellIdentifier& GetIdentifier() const;
        // The entry's extent with lights: what the cell index files it by.
        const pvc::CGeoRect& GetExtent() const;

        void Pin(CSencState& state, int kind);
        // An unpin without a matching pin is ignored.
        void Unpin(CSencState& state, int kind);
        // The loaded cell of that version, loaded first when needed; null
        // when the version cannot be read. The slot keeps the cell.
        CCell* GetCell(CSencState& state, int kind);
        // Without loading and without the lock: the caller holds a pin.
        CCell* GetLoadedCell(int kind) const;
        // Reads the version file into a new cell; throws on failure.
        std::unique_ptr<CCell> LoadCell(CSencState& state, int kind);
        // Deletes the version's cell when it is loaded and nobody uses it.
        void UnloadIfUnused(CSencState& state, int kind);
        void Evict(CSencState& state, int kind) { UnloadIfUnused(state, kind); }

        int32_t GetUseCount(int kind) const;

    private:
        std::shared_ptr<const CCellDirectoryEntry> m_entry;
        mutable std::recursive_mutex m_lock;
        std::array<int32_t, kCellVersionKinds> m_useCounts{};
        std::array<std::atomic<CCell*>, kCellVersionKinds> m_cells{};
        std::array<bool, kCellVersionKinds> m_failureLogged{};
    };

    // The cells of one product and usage over the whole world: buckets of
    // slots on the nodes of a tree of at most 4095 nodes (64 columns by 32
    // rows at the deepest level, nodes 2048 to 4095); a bucket splits at 8.
    class CCellIndex {
    public:
        static constexpr int kNodeCount = 4096;
        static constexpr size_t kSplitSize = 8;

        CCellIndex();

        int StartNode(const pvc::CGeoRect& query) const { return m_grid.StartNode(query); }
        pvc::CGeoRect NodeRect(int node) const { return m_grid.NodeRect(node); }
        std::pair<int, int> GridCell(int32_t lat, int32_t lon) const { return m_grid.GridCell(lat, lon); }
        const CSpatialNodeGrid& Grid() const { return m_grid; }

        // Files the slot in the deepest node whose region holds its extent.
        void Insert(CCellSlot* slot);
        // Moves the slots of a node that meet only one child to that child.
        void Split(int node);

        // The slots of a node; null when the node has no bucket.
        const std::vector<CCellSlot*>* Bucket(int node) const;
        bool IsSplit(int node) const;
        int HighestNode() const { return m_highestNode; }

    private:
        struct SBucket {
            std::vector<CCellSlot*> slots;
            bool split = false;
        };
        SBucket& MakeBucket(int node);

        CSpatialNodeGrid m_grid;
        std::array<std::unique_ptr<SBucket>, kNodeCount> m_buckets;
        int m_highestNode = 0;
    };

    // An empty state (a closed SENC, or a folder that is no SENC).
    explicit CSencState(const file::CFolderName& folder);
    // A state filled from the SENC's directory file of that title (empty:
    // the SENC's own), keeping cells whose compilation scale is above the
    // limit, or is 0 or 1.
    CSencState(const file::CFolderName& folder, const std::wstring& directoryTitle, uint32_t compilationScaleLimit,
               MemoryStatusSource memoryStatus = {}, CellReader reader = {});
    ~CSencState();
    CSencState(const CSencState&) = delete;
    CSencState& operator=(const CSencState&) = delete;

    // "Cache", "Memory threshold" (per cent, default 70).
    static int32_t GetMemoryThreshold();

    const file::CFolderName& GetFolder() const { return m_folder; }
    const std::wstring& GetDirectoryTitle() const { return m_directoryTitle; }
    // Null when no directory file could be read.
    const std::shared_ptr<CCellDirectory>& GetDirectory() const { return m_directory; }

    // Registers one cell of the directory (a second call for a cell keeps
    // the first slot); null when the directory has no such cell.
    CCellSlot* AddCell(const SCellIdentifier& id);
    CCellSlot* FindSlot(const SCellIdentifier& id) const;
    CCellSlot* FindCellAccess(const SCellIdentifier& id) const { return FindSlot(id); }
    std::shared_ptr<const CCellDirectoryEntry> FindCellEntry(const SCellIdentifier& id) const;
    const std::map<SCellIdentifier, std::unique_ptr<CCellSlot>>& GetSlots() const { return m_slots; }
    // The cell index of a product-and-usage value; null when it has no cell
    // with an extent.
    const CCellIndex* FindCellIndex(uint16_t productAndUsage) const;
    // Product-and-usage values of the state's cells.
    std::set<uint16_t> GetInstalledUsages() const;
    // Cells in the SENC that could not be read when its directory was made.
    std::set<SCellIdentifier> GetUnusedCells() const;

    // The world vector shoreline usage to draw at a display scale.
    uint8_t GetWvsUsageForScale(uint32_t scale) const;
    const std::vector<uint32_t>& GetWvsScales() const { return m_wvsScales; }

    // Evicts the versions idle longest when the memory load is above the
    // threshold: a quarter of the idle list when at most 10 points over, a
    // half beyond, at least one.
    void TrimCache();
    bool IsTrimPending() const { return m_trimPending.load(); }
    int32_t GetLastMemoryLoad() const { return m_lastMemoryLoad.load(); }
    int32_t GetThreshold() const { return m_memoryThreshold; }

    // The idle list (used by the slots).
    void MarkIdle(CCellSlot* slot, int kind);
    void RemoveIdle(CCellSlot* slot, int kind);
    void RemoveLoadedVersion(CCellSlot* slot, int kind) { RemoveIdle(slot, kind); }
    bool IsIdle(const CCellSlot* slot, int kind) const;
    size_t GetIdleCount() const;

    // Area interests.
    void RegisterInterest(CSencAreaInterest& interest, const std::shared_ptr<CSencState>& self);
    // The cells one pass visited, each pinned in all three kinds by the
    // caller; with releaseOthers the cells held but not visited are let go.
    void UpdateInterest(CSencAreaInterest& interest, const std::vector<CCellSlot*>& visited, bool releaseOthers);
    bool UnregisterInterest(CSencAreaInterest& interest);
    void NotifyReplaced();
    std::vector<CCellSlot*> GetInterestCells(const CSencAreaInterest& interest) const;
    bool HasInterest(const CSencAreaInterest& interest) const;

    // Where load failures go (besides the process-wide destinations).
    qvx::CLogger& GetLogger() { return m_logger; }
    const CellReader& GetCellReader() const { return m_reader; }

private:
    struct SIdle {
        int kind = 0;
        uint64_t order = 0;
        pvc::CDateTime time;
    };

    void SetUp();
    void AddCellsToSpatialIndex(uint32_t compilationScaleLimit);
    void PinAll(CCellSlot* slot);
    void UnpinAll(CCellSlot* slot);

    file::CFolderName m_folder;
    std::wstring m_directoryTitle;
    std::shared_ptr<CCellDirectory> m_directory;
    std::vector<uint32_t> m_wvsScales;
    std::map<SCellIdentifier, std::unique_ptr<CCellSlot>> m_slots;
    std::map<uint16_t, std::unique_ptr<CCellIndex>> m_indexes;

    mutable std::recursive_mutex m_stateLock;
    std::map<CSencAreaInterest*, std::vector<CCellSlot*>> m_interests;

    mutable std::mutex m_cacheLock;
    std::multimap<const CCellSlot*, SIdle> m_idle;
    uint64_t m_idleOrder = 0;
    std::atomic<bool> m_trimPending{false};

    int32_t m_memoryThreshold = 70;
    std::atomic<int32_t> m_lastMemoryLoad{0};
    MemoryStatusSource m_memoryStatus;
    CellReader m_reader;
    qvx::CLogger m_logger;
};

// Reads a cell version file into a new cell (the state's default reader).
std::unique_ptr<CCell> ReadSencCellFile(const file::CFileName& path);

// The names the SDK's drawing and queries use for the same things.
using CCellAccess = CSencState::CCellSlot;

} // namespace s57
