/*
 * Keeps cells of a SENC folder in memory, counts their uses and drops unused ones when memory load
 * is high. The full constructor opens the cell directory and makes slots for the cells that pass
 * the scale filter; a slot loads a version on first request. Visited slots arrive pinned at
 * UpdateInterest, which leaves one set of pins with the interest. When the last pin goes, a loaded
 * version joins the idle list, from which TrimCache evicts the longest idle first. Locks nest in
 * the order state, slot, cache, and changes must keep that order.
 */
#include <s57/store/SencState.h>

#include <s57/model/Cell.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <qvx/ProfilePrivate.h>

#include <algorithm>
#include <utility>

namespace s57 {

namespace {

constexpr const wchar_t* kSencStateSource = L"SencState";
constexpr const wchar_t* kCellAccessSource = L"CellAccess";

bool IsValidKind(int kind)
{
    return kind >= 0 && kind < kCellVersionKinds;
}

// Kinds without a case of their own fall through to the current file, so the range check has to
// happen earlier, as GetCell does.
file::CFileName SencVersionFileName(const file::CFolderName& folder, const SCellIdentifier& id, int kind)
{
    switch (kind) {
    case CellVersion_Previous:
        return GetSencPreviousFileName(folder, id);
    case CellVersion_Coverage:
        return GetSencCoverageFileName(folder, id);
    default:
        return GetSencCurrentFileName(folder, id);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Area interests

CSencAreaInterest::~CSencAreaInterest()
{
    // The state keeps interests by address, so an interest has to leave before its memory goes
    // away.
    Unregister();
}

// Returns a shared pointer copied under the lock, so the state stays alive for the caller even if
// SetState replaces it meanwhile.
std::shared_ptr<CSencState> CSencAreaInterest::GetState() const
{
    std::lock_guard lock(m_lock);
    return m_state;
}

void CSencAreaInterest::SetState(std::shared_ptr<CSencState> state)
{
    std::lock_guard lock(m_lock);
    m_state = std::move(state);
}

void CSencAreaInterest::Unregister()
{
    // The local pointer keeps the state alive while UnregisterInterest clears the interest's own
    // reference. GetState has released the interest's lock by then, which is needed because
    // SetState takes it again.
    if (const std::shared_ptr<CSencState> state = GetState())
        state->UnregisterInterest(*this);
    m_senc = nullptr;
}

// ---------------------------------------------------------------------------
// Eviction candidates

bool CItemsToDelete::Add(const SEntry& entry)
{
    // Collects the entries with the lowest order numbers, up to the capacity. With capacity 2 and
    // orders 5, 3, 4, the 4 pushes out the 5, and a later 9 is refused.
    if (m_entries.size() < m_capacity) {
        m_entries.emplace(entry.order, entry);
        return true;
    }
    // Needs at least one entry, so the capacity must not be zero; TrimCache passes at least 1.
    auto latest = std::prev(m_entries.end());
    if (entry.order >= latest->first)
        return false;
    m_entries.erase(latest);
    m_entries.emplace(entry.order, entry);
    return true;
}

// ---------------------------------------------------------------------------
// Cell slots

CSencState::CCellSlot::CCellSlot(std::shared_ptr<const CCellDirectoryEntry> entry) : m_entry(std::move(entry)) {}

// The slot owns its cells through atomic raw pointers, so they have to be deleted by hand.
CSencState::CCellSlot::~CCellSlot()
{
    for (auto& cell : m_cells)
        delete cell.exchange(nullptr);
}

const SCellIdentifier& CSencState::CCellSlot::GetIdentifier() const
{
    return m_entry->identifier;
}

const pvc::CGeoRect& CSencState::CCellSlot::GetExtent() const
{
    // Insert and Split both place cells by this rectangle, which is the extent with lights, not
    // the plain extent.
    return m_entry->extentWithLights;
}

int32_t CSencState::CCellSlot::GetUseCount(int kind) const
{
    if (!IsValidKind(kind))
        return 0;
    std::lock_guard lock(m_lock);
    return m_useCounts[kind];
}

void CSencState::CCellSlot::Pin(CSencState& state, int kind)
{
    if (!IsValidKind(kind))
        return;
    std::lock_guard lock(m_lock);
    // Only the step from 0 to 1 takes the version off the idle list. The slot lock stays held
    // meanwhile, so the count and the list change together.
    if (m_useCounts[kind]++ == 0)
        state.RemoveIdle(this, kind);
}

void CSencState::CCellSlot::Unpin(CSencState& state, int kind)
{
    if (!IsValidKind(kind))
        return;
    std::lock_guard lock(m_lock);
    // A surplus release is ignored, so the count cannot go below zero.
    if (m_useCounts[kind] <= 0)
        return;
    // Going from 2 to 1 changes nothing further; going from 1 to 0 makes the version a candidate
    // for eviction, provided it is loaded.
    if (m_useCounts[kind]-- == 1 && m_cells[kind].load() != nullptr)
        state.MarkIdle(this, kind);
}

// Reads the atomic pointer without the lock and never starts a load, so null also means not loaded
// yet.
CCell* CSencState::CCellSlot::GetLoadedCell(int kind) const
{
    return IsValidKind(kind) ? m_cells[kind].load() : nullptr;
}

std::unique_ptr<CCell> CSencState::CCellSlot::LoadCell(CSencState& state, int kind)
{
    const SCellIdentifier& id = GetIdentifier();
    const file::CFileName path = SencVersionFileName(state.GetFolder(), id, kind);
    // Puts the path into the context trail, which GetCell writes to the log when loading fails.
    env::CContextScope scope(L"Loading cell", path.AsString(), kCellAccessSource, 96);
    return state.m_reader(path);
}

// Returns the loaded version, or loads it under the slot lock, so two threads asking at once cause
// one load and the second waits. The slot keeps ownership, and the caller should hold a pin,
// because UnloadIfUnused may delete a version whose count is zero.
CCell* CSencState::CCellSlot::GetCell(CSencState& state, int kind)
{
    if (!IsValidKind(kind))
        return nullptr;
    std::lock_guard lock(m_lock);
    if (CCell* loaded = m_cells[kind].load())
        return loaded;
    try {
        try {
            m_cells[kind].store(LoadCell(state, kind).release());
        }
        QV_CONVERT_EXCEPTIONS(kCellAccessSource, 124)
    } catch (const env::CExceptionBase& e) {
        // Callers take an unreadable version as a cell without features and
        // ask again next time; the first failure of each version is logged,
        // so a chart that never draws leaves a trace.
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        if (!m_failureLogged[kind]) {
            // Set before writing, so a log that fails is not tried again for this version.
            m_failureLogged[kind] = true;
            std::wstring text = env::FormatException(e);
            for (const env::CContextTrailEntry& entry : trail)
                text += L"\n" + env::FormatContextEntry(entry);
            try {
                state.m_logger.Log(kLogDestination, text);
            } catch (const env::CExceptionBase&) {
                // A log that cannot be written must not turn an absent
                // cell into a failing request.
            }
        }
    }
    // Still null after a failed load.
    return m_cells[kind].load();
}

void CSencState::CCellSlot::UnloadIfUnused(CSencState& state, int kind)
{
    if (!IsValidKind(kind))
        return;
    // Declared outside the locked block, so the cell is destroyed after the slot lock is released
    // and other threads do not wait for it.
    std::unique_ptr<CCell> gone;
    {
        std::lock_guard lock(m_lock);
        // Checked again under the lock, because the version may have been pinned or unloaded since
        // TrimCache chose it.
        if (m_cells[kind].load() == nullptr || m_useCounts[kind] != 0)
            return;
        state.RemoveIdle(this, kind);
        gone.reset(m_cells[kind].exchange(nullptr));
    }
}

// ---------------------------------------------------------------------------
// Cell index

CSencState::CCellIndex::CCellIndex() : m_grid(pvc::CGeoRect::WholeWorld(), 64, 32) {}

// Nodes form a binary tree in an array: the root is 1 and the children of n are 2n and 2n + 1. The
// caller guarantees that the number is in range.
CSencState::CCellIndex::SBucket& CSencState::CCellIndex::MakeBucket(int node)
{
    auto& bucket = m_buckets[static_cast<size_t>(node)];
    if (!bucket)
        bucket = std::make_unique<SBucket>();
    return *bucket;
}

// Null covers both a number out of range and a node that never received a bucket.
const std::vector<CSencState::CCellSlot*>* CSencState::CCellIndex::Bucket(int node) const
{
    if (node < 1 || node >= kNodeCount || !m_buckets[static_cast<size_t>(node)])
        return nullptr;
    return &m_buckets[static_cast<size_t>(node)]->slots;
}

bool CSencState::CCellIndex::IsSplit(int node) const
{
    return node >= 1 && node < kNodeCount && m_buckets[static_cast<size_t>(node)] &&
           m_buckets[static_cast<size_t>(node)]->split;
}

void CSencState::CCellIndex::Insert(CCellSlot* slot)
{
    const pvc::CGeoRect& rect = slot->GetExtent();
    int node = 1;
    while (node <= m_highestNode / 2 && IsSplit(node)) {
        const bool first = rect.Intersects(NodeRect(2 * node));
        const bool second = rect.Intersects(NodeRect(2 * node + 1));
        // A cell that reaches into both halves stays at this node, so a search has to look at the
        // buckets on the way down and not just at the last one.
        if (first && second)
            break;
        node = first ? 2 * node : 2 * node + 1;
    }
    SBucket& bucket = MakeBucket(node);
    bucket.slots.push_back(slot);
    m_highestNode = std::max(m_highestNode, node);
    // A node is split once at most. Cells crossing the middle stay in it, so its bucket may remain
    // above the split size.
    if (bucket.slots.size() >= kSplitSize && !bucket.split && 2 * node < kNodeCount) {
        Split(node);
        // Insert descends only while the node is at most half the highest number. After node 1 is
        // split the highest is 3, and 1 <= 3 / 2 lets the next cell go down.
        m_highestNode = std::max(m_highestNode, 2 * node + 1);
    }
}

void CSencState::CCellIndex::Split(int node)
{
    if (node < 1 || 2 * node + 1 >= kNodeCount)
        return;
    // Buckets are allocated separately, so these references stay valid while the slot lists grow.
    SBucket& first = MakeBucket(2 * node);
    SBucket& second = MakeBucket(2 * node + 1);
    SBucket& parent = *m_buckets[static_cast<size_t>(node)];
    const pvc::CGeoRect firstRect = NodeRect(2 * node), secondRect = NodeRect(2 * node + 1);
    for (size_t i = 0; i < parent.slots.size();) {
        const pvc::CGeoRect& rect = parent.slots[i]->GetExtent();
        const bool inFirst = rect.Intersects(firstRect), inSecond = rect.Intersects(secondRect);
        // Only a cell that touches exactly one half moves down.
        if (inFirst == inSecond) {
            ++i;
            continue;
        }
        (inFirst ? first : second).slots.push_back(parent.slots[i]);
        // The last slot fills the gap, so the index is not advanced and the moved slot is examined
        // next. The order within a bucket is not kept.
        parent.slots[i] = parent.slots.back();
        parent.slots.pop_back();
    }
    parent.split = true;
}

// ---------------------------------------------------------------------------
// The state

CSencState::CSencState(const file::CFolderName& folder) : m_folder(folder)
{
    // This form opens no directory, so it starts without slots.
    SetUp();
}

// An empty memory source or reader is allowed; SetUp puts the default in its place.
CSencState::CSencState(const file::CFolderName& folder, const std::wstring& directoryTitle,
                       uint32_t compilationScaleLimit, MemoryStatusSource memoryStatus, CellReader reader)
    : m_folder(folder), m_directoryTitle(directoryTitle), m_memoryStatus(std::move(memoryStatus)),
      m_reader(std::move(reader))
{
    SetUp();
    AddCellsToSpatialIndex(compilationScaleLimit);
}

void CSencState::SetUp()
{
    if (!m_memoryStatus)
        m_memoryStatus = [] { return winx::CMemoryStatus(1); };
    if (!m_reader)
        m_reader = ReadSencCellFile;
    try {
        m_memoryThreshold = GetMemoryThreshold();
    } catch (const env::CExceptionBase&) {
        // Settings that cannot be read leave the default.
        env::TakeContextTrail(env::ThreadContextTrail());
    }
}

CSencState::~CSencState() = default;

int32_t CSencState::GetMemoryThreshold()
{
    qvx::CProfilePrivate cache(L"Cache");
    const int32_t threshold = cache.GetInt(L"Memory threshold", 70, false);
    return threshold;
}

void CSencState::AddCellsToSpatialIndex(uint32_t compilationScaleLimit)
{
    try {
        try {
            const std::wstring title = m_directoryTitle.empty() ? std::wstring(L"quarvane") : m_directoryTitle;
            if (!GetSencDirectoryFileName(m_folder, title).Exists())
                return;
            m_directory = CCellDirectory::Open(m_folder, title);
            env::CContextScope scope(L"Adding cells to spatial index", m_folder.AsString(), kSencStateSource, 231);
            for (const auto& [id, entry] : *m_directory) {
                const uint32_t scale = entry->compilationScale;
                // Cells above the limit are added. With a limit of 50000, a scale of 90000 is
                // added while 50000 and 12000 are left out; 0 and 1 are added whatever the limit.
                if (scale > compilationScaleLimit || scale == 0 || scale == 1)
                    AddCell(id);
            }
        }
        QV_CONVERT_EXCEPTIONS(kSencStateSource, 238)
    } catch (const env::CExceptionBase&) {
        // A state keeps what it could add; an unreadable directory gives a
        // state without cells.
        env::TakeContextTrail(env::ThreadContextTrail());
    }
}

// Returns null without a directory or when the directory does not know the cell. A cell already
// present keeps its slot, pins and loaded versions.
CSencState::CCellSlot* CSencState::AddCell(const SCellIdentifier& id)
{
    if (!m_directory)
        return nullptr;
    std::shared_ptr<const CCellDirectoryEntry> entry = m_directory->Find(id);
    if (!entry)
        return nullptr;
    // A slot may already sit in an index and hold cells: registering the
    // cell again keeps it rather than leaving the index a dangling slot.
    if (CCellSlot* existing = FindSlot(id))
        return existing;
    auto& slot = m_slots[id];
    // The slot has its own allocation and a fixed address, which the index, the idle list and the
    // interests rely on, since they hold plain pointers.
    slot = std::make_unique<CCellSlot>(entry);
    // A cell with an empty extent gets a slot but no place in the index, so it can be found by
    // identifier only.
    if (!entry->extent.IsEmpty()) {
        auto& index = m_indexes[id.productAndUsage];
        if (!index)
            index = std::make_unique<CCellIndex>();
        index->Insert(slot.get());
    }
    if (id.Product() == 25) {
        const size_t usage = id.Usage();
        if (m_wvsScales.size() <= usage)
            m_wvsScales.resize(usage + 1, 0);
        // The first non-zero band value of a usage stays; later cells of that usage do not change
        // it.
        if (m_wvsScales[usage] == 0)
            m_wvsScales[usage] = static_cast<uint32_t>(entry->wvsBandValue);
    }
    return slot.get();
}

CSencState::CCellSlot* CSencState::FindSlot(const SCellIdentifier& id) const
{
    const auto it = m_slots.find(id);
    return it == m_slots.end() ? nullptr : it->second.get();
}

// Asks the directory and not the slots, so it also finds cells that the scale limit left out.
std::shared_ptr<const CCellDirectoryEntry> CSencState::FindCellEntry(const SCellIdentifier& id) const
{
    return m_directory ? m_directory->Find(id) : nullptr;
}

const CSencState::CCellIndex* CSencState::FindCellIndex(uint16_t productAndUsage) const
{
    const auto it = m_indexes.find(productAndUsage);
    return it == m_indexes.end() ? nullptr : it->second.get();
}

std::set<uint16_t> CSencState::GetInstalledUsages() const
{
    std::set<uint16_t> usages;
    // Counts cells that have a slot, including those with an empty extent.
    for (const auto& [id, slot] : m_slots)
        usages.insert(id.productAndUsage);
    return usages;
}

std::set<SCellIdentifier> CSencState::GetUnusedCells() const
{
    return m_directory ? m_directory->GetUnreadable() : std::set<SCellIdentifier>{};
}

uint8_t CSencState::GetWvsUsageForScale(uint32_t scale) const
{
    // Takes the first usage whose known scale is not above the requested one. With 0, 3000000,
    // 1000000 and 250000 stored, 1500000 gives usage 2, and 100000 matches none and gives the
    // last, 3. Zero entries mean no value is known.
    for (size_t usage = 0; usage < m_wvsScales.size(); ++usage)
        if (m_wvsScales[usage] != 0 && m_wvsScales[usage] <= scale)
            return static_cast<uint8_t>(usage);
    return m_wvsScales.empty() ? 0 : static_cast<uint8_t>(m_wvsScales.size() - 1);
}

// ---------------------------------------------------------------------------
// Idle list and trim

void CSencState::MarkIdle(CCellSlot* slot, int kind)
{
    std::lock_guard lock(m_cacheLock);
    // The rising number records the order of falling idle, and TrimCache evicts by it. Each kind
    // of a slot has its own entry under the same key.
    m_idle.emplace(slot, SIdle{kind, ++m_idleOrder, pvc::CDateTime::Now()});
    m_trimPending.store(true);
}

void CSencState::RemoveIdle(CCellSlot* slot, int kind)
{
    std::lock_guard lock(m_cacheLock);
    auto [first, last] = m_idle.equal_range(slot);
    for (auto it = first; it != last; ++it)
        if (it->second.kind == kind) {
            // Erasing invalidates the iterator, so the search ends here.
            m_idle.erase(it);
            return;
        }
}

bool CSencState::IsIdle(const CCellSlot* slot, int kind) const
{
    std::lock_guard lock(m_cacheLock);
    auto [first, last] = m_idle.equal_range(slot);
    return std::any_of(first, last, [kind](const auto& e) { return e.second.kind == kind; });
}

size_t CSencState::GetIdleCount() const
{
    std::lock_guard lock(m_cacheLock);
    return m_idle.size();
}

// Evicts part of the idle list when memory load exceeds the threshold. It must be called without
// the cache lock or a slot lock, since it takes both in turn.
void CSencState::TrimCache()
{
    // Cleared first, so a version that falls idle during the trim asks for another one. If the
    // load is within the threshold, nothing is tried again until then.
    m_trimPending.store(false);
    std::vector<CItemsToDelete::SEntry> chosen;
    {
        std::lock_guard lock(m_cacheLock);
        if (m_idle.empty())
            return;
        const int64_t load = m_memoryStatus().GetMemoryLoad();
        m_lastMemoryLoad.store(static_cast<int32_t>(load));
        if (load <= m_memoryThreshold)
            return;
        const size_t n = m_idle.size();
        // Up to 10 above the threshold a quarter goes, beyond that half. With threshold 70 and 20
        // idle entries, a load of 78 picks 5 and a load of 85 picks 10. Three entries at 78 give
        // 0, which is raised to 1 below.
        size_t count = load - m_memoryThreshold <= 10 ? n / 4 : n / 2;
        CItemsToDelete items(std::max<size_t>(count, 1));
        for (const auto& [slot, idle] : m_idle)
            items.Add({idle.order, idle.time, slot->GetIdentifier(), idle.kind});
        for (const auto& [order, entry] : items.Entries())
            chosen.push_back(entry);
    }
    // Runs after the cache lock is released. Unloading takes the slot lock and then the cache
    // lock, so doing it inside the block could deadlock with a thread that is pinning or
    // unpinning.
    for (const CItemsToDelete::SEntry& entry : chosen)
        if (CCellSlot* slot = FindSlot(entry.identifier))
            slot->UnloadIfUnused(*this, entry.version);
}

// ---------------------------------------------------------------------------
// Interests

void CSencState::PinAll(CCellSlot* slot)
{
    // An interest pins all versions of a cell together, whether loaded or not; UpdateInterest
    // counts such a set as one visit.
    for (int kind = 0; kind < kCellVersionKinds; ++kind)
        slot->Pin(*this, kind);
}

void CSencState::UnpinAll(CCellSlot* slot)
{
    for (int kind = 0; kind < kCellVersionKinds; ++kind)
        slot->Unpin(*this, kind);
}

void CSencState::RegisterInterest(CSencAreaInterest& interest, const std::shared_ptr<CSencState>& self)
{
    // An interest registered with an earlier state leaves it first: it holds
    // one state, and the earlier one must not keep its pins or its address.
    if (const std::shared_ptr<CSencState> earlier = interest.GetState(); earlier && earlier.get() != this)
        earlier->UnregisterInterest(interest);
    std::lock_guard lock(m_stateLock);
    // Registering again with the same state changes nothing and keeps the cells already held. The
    // pointer passed as self must refer to this state.
    if (m_interests.emplace(&interest, std::vector<CCellSlot*>{}).second)
        interest.SetState(self);
}

// Takes over the pins of a pass. Each appearance of a slot in visited must stand for one full set
// of pins already taken, because surplus sets are released here.
void CSencState::UpdateInterest(CSencAreaInterest& interest, const std::vector<CCellSlot*>& visited,
                                bool releaseOthers)
{
    // Trims before releasing anything, so cells given up by this pass are not evicted by this
    // trim. Visited cells are pinned and stay.
    if (m_trimPending.load())
        TrimCache();
    std::lock_guard lock(m_stateLock);
    const auto it = m_interests.find(&interest);
    if (it == m_interests.end()) {
        // The interest has left meanwhile, so the pass's pins are given back; otherwise these
        // cells could never become idle.
        for (CCellSlot* slot : visited)
            UnpinAll(slot);
        return;
    }
    // Per cell: whether the interest held it, and how many sets of pins
    // this pass brought (one per visit).
    struct SMarks {
        bool held = false;
        int visits = 0;
    };
    std::map<CCellSlot*, SMarks> marks;
    for (CCellSlot* slot : it->second)
        marks[slot].held = true;
    for (CCellSlot* slot : visited)
        ++marks[slot].visits;
    std::vector<CCellSlot*> kept;
    kept.reserve(marks.size());
    for (auto& [slot, m] : marks) {
        if (m.visits == 0) {
            // When others are not to be released, unvisited cells keep the pins they had.
            if (releaseOthers) {
                UnpinAll(slot);
                continue;
            }
            kept.push_back(slot);
            continue;
        }
        // One set of pins stays with the interest; the pass's others go.
        for (int extra = m.held ? m.visits : m.visits - 1; extra > 0; --extra)
            UnpinAll(slot);
        kept.push_back(slot);
    }
    it->second = std::move(kept);
}

// Returns false for an interest that is not registered here, and leaves that interest's state
// reference untouched.
bool CSencState::UnregisterInterest(CSencAreaInterest& interest)
{
    std::lock_guard lock(m_stateLock);
    if (m_trimPending.load())
        TrimCache();
    const auto it = m_interests.find(&interest);
    if (it == m_interests.end())
        return false;
    for (CCellSlot* slot : it->second)
        UnpinAll(slot);
    m_interests.erase(it);
    // This may drop the last reference to the state while its lock is held, so callers keep their
    // own shared pointer during the call, as RegisterInterest and CSencAreaInterest do.
    interest.SetState(nullptr);
    return true;
}

void CSencState::NotifyReplaced()
{
    std::lock_guard lock(m_stateLock);
    for (auto it = m_interests.begin(); it != m_interests.end();) {
        CSencAreaInterest* interest = it->first;
        // The iterator moves on before the call, so it stays valid if the callback removes its own
        // interest from the map. The state lock is held during the callback.
        ++it;
        interest->OnStateReplaced(nullptr);
    }
}

// Returns a copy of the list, but the slots still belong to the state and must not outlive it.
std::vector<CSencState::CCellSlot*> CSencState::GetInterestCells(const CSencAreaInterest& interest) const
{
    std::lock_guard lock(m_stateLock);
    // The map's key is a non-const pointer; the cast serves the lookup and the interest is not
    // changed.
    const auto it = m_interests.find(const_cast<CSencAreaInterest*>(&interest));
    return it == m_interests.end() ? std::vector<CCellSlot*>{} : it->second;
}

bool CSencState::HasInterest(const CSencAreaInterest& interest) const
{
    std::lock_guard lock(m_stateLock);
    return m_interests.count(const_cast<CSencAreaInterest*>(&interest)) != 0;
}

} // namespace s57
