// The process-wide pools of draw objects, the list operations built on
// them, the commit of a feature's staged objects into the priority buckets
// and the clearing of a drawing list.
#include "portrayal/DrawingList.h"

#include "portrayal/DrawObjectRendering.h"
#include "preslib/LoadTimeObjects.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace s57 {

namespace {

// One pool: a chain of free objects, guarded by the pool's lock of the
// load-time objects.
template <class T> struct SDrawObjectPool {
  T* head = nullptr;
  // Walks the whole chain, so the cost grows with the pool. The caller must hold the pool's lock,
  // as PoolSize does, or a concurrent take or release could relink the chain under the walk.
  size_t Count() const {
    size_t n = 0;
    for (const T* o = head; o; o = o->next)
      ++n;
    return n;
  }
};

struct SDrawObjectPools {
  SDrawObjectPool<CDrawingList::CPixelArea> pixelAreas;
  SDrawObjectPool<CDrawingList::CFillObject> fills;
  // Edge lines and lines share a type but have separate pools and locks.
  SDrawObjectPool<CDrawingList::CLineObject> edgeLines;
  SDrawObjectPool<CDrawingList::CLineObject> lines;
  SDrawObjectPool<CDrawingList::CNumberObject> numbers;
  SDrawObjectPool<CDrawingList::CSymbolObject> symbols;
  SDrawObjectPool<CDrawingList::CTextObject> texts;
};

// The pools hold raw pointers and have no destructor. Their objects are deleted only through
// FreePool, when the last drawing list goes.
SDrawObjectPools& DrawObjectPools() {
  static SDrawObjectPools pools;
  return pools;
}

// Atomic because threads holding different pool locks, or none yet, can increment it at the same
// moment.
std::atomic<size_t> g_drawObjectPoolLocksTaken{0};
// A plain integer, read and written only under the drawing list count lock.
size_t g_liveDrawingLists = 0;

// The counter goes up before the lock is obtained, so it includes requests that are still waiting.
std::unique_lock<std::mutex> LockDrawObjectPool(CDrawingList::EPool pool) {
  ++g_drawObjectPoolLocksTaken;
  return std::unique_lock<std::mutex>(LoadTimeObjects().DrawObjectPoolLock(size_t(pool)));
}

// Serves an object from the list's own free list and goes to the shared pool only when that is
// empty. One lock then pays for up to kRefillChain objects, so most takes need no lock. The pool
// and the EPool value must name the same kind, since the value selects the lock that guards the
// pool.
template <class T>
T* TakeFromPool(CDrawingList::TList<T>& freeList, SDrawObjectPool<T>& pool, CDrawingList::EPool which) {
  if (freeList.empty()) {
    CDrawingList::TList<T> chain;
    size_t taken = 0;
    {
      auto lock = LockDrawObjectPool(which);
      if (pool.head) {
        chain.head = pool.head;
        T* last = pool.head;
        taken = 1;
        // Finds the last object of the piece to cut off. It stops at kRefillChain objects or at
        // the end of the pool, whichever comes first.
        while (taken < CDrawingList::kRefillChain && last->next) {
          last = last->next;
          ++taken;
        }
        // The remainder must become the pool's head before the link is cut on the next line. In
        // the other order the rest of the pool would be lost.
        pool.head = last->next;
        last->next = nullptr;
        chain.tail = last;
      }
    }
    // Makes up the shortfall with new objects, outside the lock. If the pool held 3 objects,
    // kRefillChain - 3 are allocated; if it was empty, all of them are.
    for (; taken < CDrawingList::kRefillChain; ++taken)
      chain.Append(new T());
    freeList.AppendChain(chain);
  }
  return freeList.PopFront();
}

// Splices the whole list onto the front of the pool through its tail, so the time under the lock
// does not depend on the list's length. An empty list returns early, which saves the lock and
// avoids following a null tail.
template <class T> void ReleaseToPool(CDrawingList::TList<T>& list, SDrawObjectPool<T>& pool, CDrawingList::EPool which) {
  if (list.empty())
    return;
  {
    auto lock = LockDrawObjectPool(which);
    list.tail->next = pool.head;
    pool.head = list.head;
  }
  // The objects now belong to the pool. Left as it was, the list would still point at objects that
  // another drawing list may take.
  list = CDrawingList::TList<T>();
}

template <class T> void FreePool(SDrawObjectPool<T>& pool, CDrawingList::EPool which) {
  T* chain = nullptr;
  {
    // Only the detaching happens under the lock; the deletions follow once the chain is out of
    // reach of other threads.
    auto lock = LockDrawObjectPool(which);
    chain = pool.head;
    pool = SDrawObjectPool<T>();
  }
  while (chain) {
    T* next = chain->next;
    delete chain;
    chain = next;
  }
}

// The Windows union of rectangles: an empty one gives way to the other.
void UniteCommittedRect(plat::gdi::RectL& into, const plat::gdi::RectL& r) {
  // Objects without a measured box arrive here as empty rectangles. Taken into the minimum and
  // maximum, {0,0,0,0} would stretch {100,100,120,110} to {0,0,120,110}.
  if (r.IsEmpty())
    return;
  if (into.IsEmpty()) {
    into = r;
    return;
  }
  into = {std::min(into.left, r.left), std::min(into.top, r.top), std::max(into.right, r.right),
          std::max(into.bottom, r.bottom)};
}

} // namespace

CDrawingList::CDrawingList() {
  m_pixelAreaMap.rehash(1013);
  m_edgeToLine.max_load_factor(1.0f);
  m_edgeToLine.rehash(8);
  std::lock_guard<std::mutex> lock(LoadTimeObjects().DrawingListCountLock());
  ++g_liveDrawingLists;
}

CDrawingList::~CDrawingList() {
  // Clear comes first so that this list's objects are back in the pools before the last list frees
  // them.
  Clear();
  std::lock_guard<std::mutex> lock(LoadTimeObjects().DrawingListCountLock());
  // The count lock stays held while the pools are freed, so a list being constructed on another
  // thread waits until that is finished. Pool locks are taken inside the count lock here; code
  // that holds a pool lock must therefore not ask for the count lock.
  if (--g_liveDrawingLists == 0) {
    SDrawObjectPools& pools = DrawObjectPools();
    FreePool(pools.pixelAreas, kPoolPixelAreas);
    FreePool(pools.fills, kPoolFills);
    FreePool(pools.edgeLines, kPoolEdgeLines);
    FreePool(pools.lines, kPoolLines);
    FreePool(pools.numbers, kPoolNumbers);
    FreePool(pools.symbols, kPoolSymbols);
    FreePool(pools.texts, kPoolTexts);
  }
}

CDrawingList::CPixelArea* CDrawingList::TakePixelArea() {
  return TakeFromPool(m_freePixelAreas, DrawObjectPools().pixelAreas, kPoolPixelAreas);
}
CDrawingList::CFillObject* CDrawingList::TakeFill() {
  return TakeFromPool(m_freeFills, DrawObjectPools().fills, kPoolFills);
}
CDrawingList::CLineObject* CDrawingList::TakeEdgeLine() {
  return TakeFromPool(m_freeEdgeLines, DrawObjectPools().edgeLines, kPoolEdgeLines);
}
CDrawingList::CLineObject* CDrawingList::TakeLine() {
  return TakeFromPool(m_freeLines, DrawObjectPools().lines, kPoolLines);
}
CDrawingList::CNumberObject* CDrawingList::TakeNumber() {
  return TakeFromPool(m_freeNumbers, DrawObjectPools().numbers, kPoolNumbers);
}
CDrawingList::CSymbolObject* CDrawingList::TakeSymbol() {
  return TakeFromPool(m_freeSymbols, DrawObjectPools().symbols, kPoolSymbols);
}
CDrawingList::CTextObject* CDrawingList::TakeText() {
  return TakeFromPool(m_freeTexts, DrawObjectPools().texts, kPoolTexts);
}

// Sounding symbols go back to the same pool as the other symbols. The pool locks are taken one
// after another, never together, and an empty list takes none.
void CDrawingList::ReleaseListSet(CListSet& set) {
  SDrawObjectPools& pools = DrawObjectPools();
  ReleaseToPool(set.fills, pools.fills, kPoolFills);
  ReleaseToPool(set.edgeLines, pools.edgeLines, kPoolEdgeLines);
  ReleaseToPool(set.lines, pools.lines, kPoolLines);
  ReleaseToPool(set.symbols, pools.symbols, kPoolSymbols);
  ReleaseToPool(set.soundingSymbols, pools.symbols, kPoolSymbols);
  ReleaseToPool(set.numbers, pools.numbers, kPoolNumbers);
  ReleaseToPool(set.texts, pools.texts, kPoolTexts);
}

bool CDrawingList::IsListSetEmpty(const CListSet& set) {
  return set.fills.empty() && set.edgeLines.empty() && set.lines.empty() && set.symbols.empty() &&
         set.soundingSymbols.empty() && set.numbers.empty() && set.texts.empty();
}

void CDrawingList::AppendListSet(CListSet& target, CListSet& source) {
  target.fills.AppendChain(source.fills);
  target.edgeLines.AppendChain(source.edgeLines);
  target.lines.AppendChain(source.lines);
  target.symbols.AppendChain(source.symbols);
  target.soundingSymbols.AppendChain(source.soundingSymbols);
  target.numbers.AppendChain(source.numbers);
  target.texts.AppendChain(source.texts);
}

void CDrawingList::ReleaseFreeLists() {
  SDrawObjectPools& pools = DrawObjectPools();
  ReleaseToPool(m_freePixelAreas, pools.pixelAreas, kPoolPixelAreas);
  ReleaseToPool(m_freeFills, pools.fills, kPoolFills);
  ReleaseToPool(m_freeEdgeLines, pools.edgeLines, kPoolEdgeLines);
  ReleaseToPool(m_freeLines, pools.lines, kPoolLines);
  ReleaseToPool(m_freeNumbers, pools.numbers, kPoolNumbers);
  ReleaseToPool(m_freeSymbols, pools.symbols, kPoolSymbols);
  ReleaseToPool(m_freeTexts, pools.texts, kPoolTexts);
}

// Objects that stay keep their staged order. Dropped ones go to this list's own free lists, which
// needs no pool lock. A symbol is tested by its position alone, a text by its whole box.
void CDrawingList::DropHiddenTexts() {
  TList<CSymbolObject> symbols;
  while (!m_staging.symbols.empty()) {
    CSymbolObject* o = m_staging.symbols.PopFront();
    if (IsHiddenAt({o->x, o->y}))
      m_freeSymbols.PushFront(o);
    else
      symbols.Append(o);
  }
  // The loop has emptied the staged list, so overwriting it loses no object.
  m_staging.symbols = symbols;
  TList<CTextObject> kept;
  while (!m_staging.texts.empty()) {
    CTextObject* o = m_staging.texts.PopFront();
    if (IsHiddenBox(TextObjectBox(*o)))
      m_freeTexts.PushFront(o);
    else
      kept.Append(o);
  }
  m_staging.texts = kept;
}

void CDrawingList::CommitFeature(const CFeature* feature, int32_t targetPriority, uint8_t) {
  // A text that better coverage hides even in part is not drawn at all:
  // drawn in part it would read as another text. Nor is a symbol placed
  // under it (the centred symbol of an area reaching out from under it).
  if (m_coverage.hiding && (!m_staging.texts.empty() || !m_staging.symbols.empty()))
    DropHiddenTexts();
  // Keeps the bucket index within 0 to 9: -1 becomes 0 and 12 becomes 9.
  const int32_t p = std::clamp(targetPriority, 0, 9);
  // Soundings, numbers and texts go no lower than bucket 8, whatever the feature's own bucket. A
  // current priority of 3 gives 8, and 9 or more gives 9.
  const int32_t t = std::max(std::clamp(m_currentPriority, 0, 9), 8);
  // Outside collect mode whole chains are appended in staged order, with no boxes, union or
  // per-feature records.
  if (!m_pass.collectMode) {
    CListSet& bucket = m_buckets[size_t(p)];
    CListSet& pointBucket = m_buckets[size_t(t)];
    bucket.fills.AppendChain(m_staging.fills);
    bucket.lines.AppendChain(m_staging.lines);
    bucket.symbols.AppendChain(m_staging.symbols);
    pointBucket.soundingSymbols.AppendChain(m_staging.soundingSymbols);
    pointBucket.numbers.AppendChain(m_staging.numbers);
    pointBucket.texts.AppendChain(m_staging.texts);
    m_edgeLineList.AppendChain(m_staging.edgeLines);
    return;
  }
  // The first pass drains the staging lists, so the second commits only what was staged for the
  // feature's marks.
  CommitPass(feature, p, t, 0);
  if (feature)
    StageFeatureMarks(*feature);
  CommitPass(feature, p, t, 1);
}

// The member pointer selects which of the area, line and point priorities the object's kind sets.
void CDrawingList::NoteCommitted(const CDrawObjectBase* object, const plat::gdi::RectL* rect, const CFeature* feature,
                                 uint8_t SKeyedFeature::*priority, int pass) {
  if (rect)
    UniteCommittedRect(m_unionRect, *rect);
  // Keyed by the object's address, which the pools hand out again after a release. Clear therefore
  // has to drop these records along with the objects.
  if (m_master)
    m_objectInfo[object] = SDrawObjectInfo{m_master, feature};
  // The cell is recorded only when the feature's entry is first made; later objects of the feature
  // leave it alone.
  auto [it, made] = m_keyed.try_emplace(feature);
  if (made)
    it->second.cell = m_pass.cell;
  // The second pass leaves priority and state untouched, so the marks do not overwrite what the
  // feature itself recorded.
  if (pass == 0) {
    // Clamped to fit the byte: 300 is stored as 255, where a bare cast would give 44.
    it->second.*priority = uint8_t(std::clamp(m_currentPriority, 0, 255));
    it->second.state = kDrawn;
  }
}

// Moves objects singly, because each needs its box and its record. An object has one next link, so
// it must leave staging before it enters a bucket. Pushing to the front reverses the order: staged
// A, B, C ends up as C, B, A, ahead of earlier features.
void CDrawingList::CommitPass(const CFeature* feature, int32_t bucket, int32_t pointBucket, int pass) {
  CListSet& to = m_buckets[size_t(bucket)];
  CListSet& toPoints = m_buckets[size_t(pointBucket)];
  while (!m_staging.fills.empty()) {
    CFillObject* o = m_staging.fills.PopFront();
    const plat::gdi::RectL r = FillObjectBox(*o);
    to.fills.PushFront(o);
    NoteCommitted(o, &r, feature, &SKeyedFeature::areaPriority, pass);
  }
  while (!m_staging.lines.empty()) {
    CLineObject* o = m_staging.lines.PopFront();
    const plat::gdi::RectL r = LineObjectBox(*o);
    to.lines.PushFront(o);
    NoteCommitted(o, &r, feature, &SKeyedFeature::linePriority, pass);
  }
  // Sounding symbols, numbers and texts join the union only when texts are
  // measured.
  const bool measure = m_pass.measureTexts;
  while (!m_staging.symbols.empty()) {
    CSymbolObject* o = m_staging.symbols.PopFront();
    const plat::gdi::RectL r = SymbolObjectBox(*o);
    to.symbols.PushFront(o);
    NoteCommitted(o, &r, feature, &SKeyedFeature::pointPriority, pass);
  }
  while (!m_staging.soundingSymbols.empty()) {
    CSymbolObject* o = m_staging.soundingSymbols.PopFront();
    // Without measuring, the empty box leaves the union as it is, but the object is still recorded
    // for its feature.
    const plat::gdi::RectL r = measure ? SymbolObjectBox(*o) : plat::gdi::RectL{};
    toPoints.soundingSymbols.PushFront(o);
    NoteCommitted(o, &r, feature, &SKeyedFeature::pointPriority, pass);
  }
  while (!m_staging.numbers.empty()) {
    CNumberObject* o = m_staging.numbers.PopFront();
    const plat::gdi::RectL r = measure ? NumberObjectBox(*o) : plat::gdi::RectL{};
    toPoints.numbers.PushFront(o);
    NoteCommitted(o, &r, feature, &SKeyedFeature::pointPriority, pass);
  }
  while (!m_staging.texts.empty()) {
    CTextObject* o = m_staging.texts.PopFront();
    const plat::gdi::RectL r = measure ? TextObjectBox(*o) : plat::gdi::RectL{};
    toPoints.texts.PushFront(o);
    NoteCommitted(o, &r, feature, &SKeyedFeature::pointPriority, pass);
  }
  while (!m_staging.edgeLines.empty()) {
    CLineObject* o = m_staging.edgeLines.PopFront();
    const plat::gdi::RectL r = LineObjectBox(*o);
    // Edge lines gather in one list for all priorities, so the bucket arguments do not affect
    // them.
    m_edgeLineList.PushFront(o);
    NoteCommitted(o, &r, feature, &SKeyedFeature::linePriority, pass);
  }
}

// Returns null for a feature that has no entry. The pointer leads into m_keyed and must not be
// kept across Clear.
const CDrawingList::SKeyedFeature* CDrawingList::FindKeyedFeature(const CFeature* feature) const {
  const auto it = m_keyed.find(feature);
  return it == m_keyed.end() ? nullptr : &it->second;
}

// Returns every object this list holds, its free lists included, to the shared pools, where other
// drawing lists can take them.
void CDrawingList::Clear() {
  for (int32_t i = 0; i < m_layerCount; ++i) {
    ReleaseListSet(m_layers[size_t(i)].lists);
    m_layers[size_t(i)].hidden.reset();
  }
  m_layerCount = 0;
  m_master = nullptr;
  m_objectInfo = {};
  m_objectDepths = {};
  m_keyed = {};
  // Clearing the map, unlike replacing it, keeps the load factor set in the constructor.
  m_edgeToLine.clear();
  m_edgeToLine.rehash(8);
  m_pixelAreaMap = {};
  for (CListSet& bucket : m_buckets)
    ReleaseListSet(bucket);
  ReleaseToPool(m_pixelAreasInUse, DrawObjectPools().pixelAreas, kPoolPixelAreas);
  ReleaseToPool(m_edgeLineList, DrawObjectPools().edgeLines, kPoolEdgeLines);
  ReleaseFreeLists();
  ReleaseListSet(m_staging);
}

// Counts only objects lying in the shared pool, not those in the drawing lists' own free lists.
// The call takes the pool's lock and so raises PoolLocksTaken by one.
size_t CDrawingList::PoolSize(EPool pool) {
  SDrawObjectPools& pools = DrawObjectPools();
  auto lock = LockDrawObjectPool(pool);
  switch (pool) {
  case kPoolPixelAreas: return pools.pixelAreas.Count();
  case kPoolFills: return pools.fills.Count();
  case kPoolEdgeLines: return pools.edgeLines.Count();
  case kPoolLines: return pools.lines.Count();
  case kPoolNumbers: return pools.numbers.Count();
  case kPoolSymbols: return pools.symbols.Count();
  case kPoolTexts: return pools.texts.Count();
  case kPoolCount: break;
  }
  return 0;
}

// A running total that is not reset here; to measure one operation, compare the values before and
// after it.
size_t CDrawingList::PoolLocksTaken() {
  return g_drawObjectPoolLocksTaken.load();
}

size_t CDrawingList::LiveDrawingLists() {
  std::lock_guard<std::mutex> lock(LoadTimeObjects().DrawingListCountLock());
  return g_liveDrawingLists;
}

} // namespace s57
