/*
 * Walks a chart query over one SENC state, from bands to cells to features, and separately reads
 * one version of one cell. Advancing the outer iterator selects a band; the cell and feature
 * levels below it are built on first request and dropped when the level above advances. Slots are
 * pinned before cells are read through them, and the destructors drop the feature iterators before
 * they settle those pins, because these iterators point into the cells.
 */
#include "senc/SencIterator.h"

#include <s57/store/CellDirectory.h>
#include <s57/model/Feature.h>

#include <deque>

namespace s57 {

namespace {

constexpr uint8_t kIterProductWvs = 25;

// The features of one cell version for a query kind (the cell's class),
// through the query's object and feature filters.
class CIterCellFeatures : public CSpatialIterator_Features {
public:
  // Keeps the address of the query and refers to the cell, so both must outlive it: the query is
  // the owner's copy, and the cell stays pinned by the owner's Visit.
  CIterCellFeatures(const CCell& cell, const CCellQuery& query, const SCellIdentifier& id, int kind)
      : m_inner(cell, query.area, kind), m_query(&query), m_id(id) {}

  bool Next() override {
    while (m_inner.Next())
      if (m_inner.Current() != nullptr && PassesQueryFilters(*m_query, m_id, *m_inner.Current())) return true;
    return false;
  }
  CFeature* Current() const override { return m_inner.Current(); }

private:
  CCell::CFeatureSpatialIterator m_inner;
  const CCellQuery* m_query;
  SCellIdentifier m_id;
};

// The version a cell of that class is read from, with its fallback.
CCell* IterCellForClass(CSencState& state, CCellAccess& slot, const CCellQuery& query, int cls) {
  // Class 1 is tested first, so a query that shows previous cells still takes its coverage
  // features from the coverage version.
  if (cls == 1) {
    if (CCell* coverage = slot.GetCell(state, CellVersion_Coverage)) return coverage;
  } else if (query.showPreviousCells) {
    if (CCell* previous = slot.GetCell(state, CellVersion_Previous)) return previous;
  }
  return slot.GetCell(state, CellVersion_Current);
}

} // namespace

CNullFeatureIterator& CNullFeatureIterator::Instance() {
  static CNullFeatureIterator instance;
  return instance;
}

CFeature* CNullFeatureIterator::Current() const { return &CFeature_Point::NullFeature(); }

// The cells of one band: the buckets of the start node of the query's area
// and of its ancestors up to the root, then the buckets below the start node
// whose region meets the area, level by level.
class CSencSpatialIterator::CCells : public CSpatialIterator_Cells {
public:
  // Nodes are numbered as in a binary heap, the root being 1 and the children of n being 2n and
  // 2n+1. A start node 5 gives 5, 2, 1 by halving, then 10 and 11 if it is split and they meet the
  // area. A missing index or an empty area leaves the list empty, so Next ends at once.
  CCells(CSencSpatialIterator& owner, const CSencState::CCellIndex* index) : m_owner(&owner), m_index(index) {
    if (m_index == nullptr || m_owner->m_query.area.IsEmpty()) return;
    const pvc::CGeoRect& area = m_owner->m_query.area;
    const int start = m_index->StartNode(area);
    for (int node = start; node >= 1; node /= 2) m_nodes.push_back(node);
    std::deque<int> below;
    if (m_index->IsSplit(start)) below.push_back(start);
    while (!below.empty()) {
      const int parent = below.front();
      below.pop_front();
      for (int child = 2 * parent; child <= 2 * parent + 1 && child < CSencState::CCellIndex::kNodeCount; ++child) {
        // A child that misses the area is dropped together with everything below it.
        if (!m_index->NodeRect(child).Intersects(area)) continue;
        m_nodes.push_back(child);
        if (m_index->IsSplit(child)) below.push_back(child);
      }
    }
  }

  bool Next() override {
    m_features.reset();
    m_current = nullptr;
    const CCellQuery& query = m_owner->m_query;
    while (m_node < m_nodes.size()) {
      const std::vector<CCellAccess*>* bucket = m_index->Bucket(m_nodes[m_node]);
      if (bucket == nullptr || m_position >= bucket->size()) {
        ++m_node;
        m_position = 0;
        continue;
      }
      // The position moves on before the tests, so a rejected cell is not looked at again.
      CCellAccess* slot = (*bucket)[m_position++];
      if (!slot->GetExtent().Intersects(query.area) || !PassesCellFilter(query, slot->GetIdentifier())) continue;
      // Pins the cell before Features can read it; cells rejected above are neither pinned nor
      // handed to the interest.
      m_owner->Visit(slot);
      m_current = slot;
      return true;
    }
    return false;
  }

  const CCellDirectoryEntry& Current() const override { return m_current->GetEntry(); }

  // Keeps its iterator until the next Next, so a second call for the same cell continues the walk
  // instead of restarting it.
  CSpatialIterator_Features& Features() override {
    if (m_features) return *m_features;
    if (m_current == nullptr) return CNullFeatureIterator::Instance();
    const CCellQuery& query = m_owner->m_query;
    const int cls = ClassifyCell(query, &m_current->GetEntry());
    if (cls == 0) return CNullFeatureIterator::Instance();
    CCell* cell = IterCellForClass(*m_owner->m_state, *m_current, query, cls);
    if (cell == nullptr) return CNullFeatureIterator::Instance();
    m_features = std::make_unique<CIterCellFeatures>(*cell, query, m_current->GetIdentifier(), cls);
    return *m_features;
  }

private:
  CSencSpatialIterator* m_owner;
  const CSencState::CCellIndex* m_index;
  std::vector<int> m_nodes;
  size_t m_node = 0;
  size_t m_position = 0;
  CCellAccess* m_current = nullptr;
  std::unique_ptr<CSpatialIterator_Features> m_features;
};

CSencSpatialIterator::CSencSpatialIterator(std::shared_ptr<CSencState> state, const CCellQuery& query)
    : m_state(std::move(state)), m_query(query) {
  if (m_state) m_wvsUsage = m_state->GetWvsUsageForScale(m_query.scale);
}

// With an interest the pins pass to UpdateInterest and are not released here. That call is made
// even when no cell was visited, so a primary query that finds nothing still updates its interest.
CSencSpatialIterator::~CSencSpatialIterator() {
  m_cells.reset();
  if (!m_state) return;
  if (m_query.interest != nullptr) {
    m_state->UpdateInterest(*m_query.interest, m_visited, m_query.primary);
    return;
  }
  for (CCellAccess* slot : m_visited)
    for (int kind = 0; kind < kCellVersionKinds; ++kind) slot->Unpin(*m_state, kind);
}

// The first call only marks the start and leaves band 0 current, so two bands give true, true,
// false. Before the first call and after the last band the accessors return 0.
bool CSencSpatialIterator::Next() {
  m_cells.reset();
  if (m_started)
    ++m_band;
  else
    m_started = true;
  return m_band < m_query.bands.size();
}

uint16_t CSencSpatialIterator::Current() const {
  return m_started && m_band < m_query.bands.size() ? m_query.bands[m_band].productAndUsage : 0;
}

int32_t CSencSpatialIterator::BandKind() const {
  return m_started && m_band < m_query.bands.size() ? m_query.bands[m_band].kind : 0;
}

bool CSencSpatialIterator::BandFlag() const { return BandKind() == 1; }

CSpatialIterator_Cells& CSencSpatialIterator::Cells() {
  if (!m_cells) {
    const CSencState::CCellIndex* index = nullptr;
    if (m_state && m_started && m_band < m_query.bands.size()) {
      uint16_t value = m_query.bands[m_band].productAndUsage;
      // Keeps the product and replaces the usage byte: 0x1903 with a chosen usage of 2 becomes
      // 0x1902.
      if (value >> 8 == kIterProductWvs) value = static_cast<uint16_t>(kIterProductWvs << 8 | m_wvsUsage);
      index = m_state->FindCellIndex(value);
    }
    m_cells = std::make_unique<CCells>(*this, index);
  }
  return *m_cells;
}

// The set detects repeats while the vector keeps the order. One pin per version and slot is what
// the destructor's unpinning loop relies on.
void CSencSpatialIterator::Visit(CCellAccess* slot) {
  if (!m_visitedSet.insert(slot).second) return;
  for (int kind = 0; kind < kCellVersionKinds; ++kind) slot->Pin(*m_state, kind);
  m_visited.push_back(slot);
}

CSencFeatureIterator::CSencFeatureIterator(std::shared_ptr<CSencState> state, const SCellIdentifier& cell, int kind)
    : m_state(std::move(state)), m_kind(kind) {
  // Returning here leaves the slot null, which tells the destructor that there is no pin to
  // release.
  if (!m_state || kind < 0 || kind >= kCellVersionKinds) return;
  m_slot = m_state->FindCellAccess(cell);
  if (m_slot == nullptr) return;
  // Pinned before the read, so the version is held from the moment it is loaded. The pin stays
  // until destruction even if the read gives null.
  m_slot->Pin(*m_state, m_kind);
  m_cell = m_slot->GetCell(*m_state, m_kind);
  if (m_cell != nullptr) m_features.emplace(*m_cell, false);
}

CSencFeatureIterator::~CSencFeatureIterator() {
  m_features.reset();
  if (m_slot != nullptr) m_slot->Unpin(*m_state, m_kind);
}

bool CSencFeatureIterator::Next() {
  m_current = nullptr;
  if (!m_features || !m_features->Next()) return false;
  m_current = m_features->Current();
  return true;
}

} // namespace s57
