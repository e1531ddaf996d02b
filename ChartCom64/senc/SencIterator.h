// The SENC's iterators: how drawing, feature queries, feature pages, route
// checks and the cells-in-area query reach cells and features.
//
// The spatial iterator walks a cell query at three levels: the query's bands
// in order (each with its product-and-usage value and its flag, set for a
// band of kind 1); per band the cells of that value whose extent with lights
// meets the query's area, found through the state's cell index and passed
// through the query's cell filter (a world-map band gives the cells of the
// world-map usage chosen for the query's scale); per cell the features its
// class gives (ClassifyCell): class 0 none, class 1 the coverage features
// of the ".coverage" version (".current" when the cell has none), classes 2
// to 4 the features of that query kind from ".current" (".previous" when the
// query shows previous cells and the cell has one), each passing the query's
// object and feature filters.
//
// Every cell the walk visits is pinned in all three versions, once per walk
// even when two bands visit it; when the iterator ends it hands the visited
// cells to the query's interest (CSencState::UpdateInterest, releasing the
// interest's other cells for a primary query), or unpins them when the query
// has no interest. A cell version that cannot be read gives no features.
//
// The one-cell feature iterator pins one version of one cell for as long as
// it lives and walks all the cell's features.
#pragma once

#include "senc/CellQuery.h"

#include <s57/model/Cell.h>
#include <s57/model/FeatureSpatialIndex.h>
#include <s57/store/SencState.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace s57 {

class CCellDirectoryEntry;
class CFeature;

// The cells of one band.
class CSpatialIterator_Cells {
public:
  virtual ~CSpatialIterator_Cells() = default;
  // Advances to the next cell; false at the end.
  virtual bool Next() = 0;
  // The current cell's directory entry (product-and-usage value,
  // compilation scale, identifier, name).
  virtual const CCellDirectoryEntry& Current() const = 0;
  // The features of the current cell; valid until the next Next.
  virtual CSpatialIterator_Features& Features() = 0;
};

// The bands of a query.
class CSpatialIterator_Usages {
public:
  virtual ~CSpatialIterator_Usages() = default;
  virtual bool Next() = 0;
  // The band's product-and-usage value.
  virtual uint16_t Current() const = 0;
  // Set for a band of kind 1.
  virtual bool BandFlag() const = 0;
  // The cells of the current band; valid until the next Next.
  virtual CSpatialIterator_Cells& Cells() = 0;
};

// Yields no feature; its current feature is the empty point feature. The
// cells iterator hands out its one static object for a cell it reads
// nothing from.
class CNullFeatureIterator : public CSpatialIterator_Features {
public:
  static CNullFeatureIterator& Instance();
  bool Next() override { return false; }
  CFeature* Current() const override;
};

class CSencSpatialIterator : public CSpatialIterator_Usages {
public:
  // Walks the query over the state; the query is copied (its filters are
  // borrowed and must outlive the iterator).
  CSencSpatialIterator(std::shared_ptr<CSencState> state, const CCellQuery& query);
  ~CSencSpatialIterator() override;
  CSencSpatialIterator(const CSencSpatialIterator&) = delete;
  CSencSpatialIterator& operator=(const CSencSpatialIterator&) = delete;

  bool Next() override;
  uint16_t Current() const override;
  bool BandFlag() const override;
  int32_t BandKind() const;
  CSpatialIterator_Cells& Cells() override;

  const CCellQuery& Query() const { return m_query; }
  const std::shared_ptr<CSencState>& State() const { return m_state; }
  // The world-map usage chosen for the query's scale.
  uint8_t WvsUsage() const { return m_wvsUsage; }
  // The cells visited so far, each once, in the order first visited.
  const std::vector<CCellAccess*>& Visited() const { return m_visited; }

private:
  class CCells;
  friend class CCells;
  // Pins a cell in all three versions the first time the walk visits it.
  void Visit(CCellAccess* slot);

  std::shared_ptr<CSencState> m_state;
  CCellQuery m_query;
  uint8_t m_wvsUsage = 0;
  size_t m_band = 0;
  bool m_started = false;
  std::unique_ptr<CCells> m_cells;
  std::vector<CCellAccess*> m_visited;
  std::set<CCellAccess*> m_visitedSet;
};

// One cell, one version: pinned while the iterator lives; walks every
// feature of the cell (the slave array first, then the discrete features).
// A cell the state does not have, or a version that cannot be read, gives
// no features.
class CSencFeatureIterator {
public:
  CSencFeatureIterator(std::shared_ptr<CSencState> state, const SCellIdentifier& cell, int kind);
  ~CSencFeatureIterator();
  CSencFeatureIterator(const CSencFeatureIterator&) = delete;
  CSencFeatureIterator& operator=(const CSencFeatureIterator&) = delete;

  bool Next();
  CFeature* Current() const { return m_current; }
  // The cell read, or null.
  CCell* GetCell() const { return m_cell; }

private:
  std::shared_ptr<CSencState> m_state;
  CCellAccess* m_slot = nullptr;
  int m_kind;
  CCell* m_cell = nullptr;
  std::optional<CCell::CFeatureIterator> m_features;
  CFeature* m_current = nullptr;
};

} // namespace s57
