/*
 * Answers which features a drawing pass put into a small pixel rectangle. CollectDrawnObjects
 * walks the layer entries up to the end that VisibleLayerEnd returns, tests their objects against
 * the parts of the rectangle that stay visible and files the hits under the master.
 * BuildDrawnFeature turns a feature and its related features into nodes, and FromHit converts
 * nodes to plain records. The result holds bare pointers to the list and the features, so both
 * must outlive it. Its current position has to be on the right master before a tree is built,
 * because hit kinds are looked up there.
 */
#include "portrayal/DrawnFeatureTree.h"

#include "portrayal/ChartDisplaySettings.h"

#include "portrayal/DrawObjectGeometry.h"
#include "portrayal/DrawObjectRendering.h"

#include <plat/gdi/GraphicsPath.h>
#include <plat/gdi/Region.h>
#include <s57/model/Feature.h>
#include <s57/store/CellDirectory.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace s57 {

namespace {

// Related features are followed this deep at most.
constexpr int kDrawnFeatureMaxDepth = 32;

// The comparisons are strict, so boxes that share just an edge do not meet: 0 to 10 against 10 to
// 20 fails on 10 < 10. An empty a is rejected, an empty b is not.
bool DrawnBoxMeets(const plat::gdi::RectL& a, const plat::gdi::RectL& b) {
  return !a.IsEmpty() && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

plat::gdi::RectF DrawnRectF(const plat::gdi::RectL& r) {
  // In 64 bits: the width of a rectangle of ints need not be an int.
  return {float(r.left), float(r.top), float(int64_t(r.right) - r.left), float(int64_t(r.bottom) - r.top)};
}

// Notes one hit object of the master and the feature that made it.
void DrawnNoteHit(SDrawnObjects& result, const CDrawingList& list, const CDrawingList::CDrawObjectBase* object,
                  int32_t kind, bool withDepth) {
  const auto& info = list.DrawObjectInfo();
  const auto found = info.find(object);
  // An object the list has no information for belongs to no feature and leaves no trace in the
  // result.
  if (found == info.end())
    return;
  const CFeature* master = found->second.master;
  const CFeature* feature = found->second.feature;
  auto top = std::find_if(result.features.begin(), result.features.end(),
                          [&](const SDrawnObjects::STopFeature& t) { return t.master == master; });
  if (top == result.features.end()) {
    result.features.push_back({master, {}});
    // Taken afresh because push_back may have moved the vector and made the old iterator invalid.
    top = std::prev(result.features.end());
  }
  auto hit = std::find_if(top->hits.begin(), top->hits.end(),
                          [&](const SDrawnObjects::SHit& h) { return h.feature == feature; });
  // A feature gets one hit per master, holding its smallest kind: a fill (3) followed by a symbol
  // (1) ends as 1, in whichever order they come.
  if (hit == top->hits.end())
    top->hits.push_back({feature, kind});
  else
    hit->kind = std::min(hit->kind, kind);
  if (!withDepth)
    return;
  const auto& depths = list.ObjectDepths();
  const auto depth = depths.find(object);
  if (depth == depths.end())
    return;
  // Depths are kept per feature across all masters. The first one is stored and a smaller one
  // replaces it, so 4.2 followed by 3.8 leaves 3.8.
  auto [at, made] = result.depths.try_emplace(feature, depth->second);
  if (!made && depth->second.GetMetres() < at->second.GetMetres())
    at->second = depth->second;
}

// The parts of the rectangle an entry's drawing shows in: the rectangle
// less the better coverage hiding the entry's cells (none when it covers
// the rectangle), the whole rectangle for an entry hidden nowhere.
std::vector<plat::gdi::RectL> DrawnShownParts(const CDrawingList::SLayerEntry& entry, const plat::gdi::RectL& rect) {
  if (!entry.hidden)
    return {rect};
  plat::gdi::Region shown(DrawnRectF(rect));
  shown.Exclude(*entry.hidden);
  std::vector<plat::gdi::RectL> parts;
  // The scans come as position and size and are turned into edges. When the hidden region covers
  // the whole rectangle there are none, and the entry can then yield no hit.
  for (const plat::gdi::Rect& r : shown.GetRegionScans())
    parts.push_back({r.X, r.Y, r.X + r.Width, r.Y + r.Height});
  return parts;
}

} // namespace

// The layers drawn over the rectangle: every band is drawn before the
// larger-scale bands listed ahead of it, so where the opaque colour fills
// of the entries before (each less its entry's hidden region) together
// cover the rectangle, the bands after them are painted over there.
int32_t VisibleLayerEnd(CDrawingList& list, const plat::gdi::RectF& rect) {
  const CChartDisplaySettings* settings = list.Pass().settings;
  // With an opacity other than 255, no entry may be taken as painting over the ones after it, so
  // the walk has to include them all.
  if (settings && settings->Opacity != 255)
    return list.LayerCount();
  plat::gdi::Region covered;
  // The union must start from nothing, so that the fills added below are the sole source of cover.
  covered.MakeEmpty();
  for (int32_t i = 0; i < list.LayerCount(); ++i) {
    const CDrawingList::SLayerEntry& entry = list.LayerEntry(size_t(i));
    bool added = false;
    for (const auto* o = entry.lists.fills.head; o; o = o->next) {
      if (o->kind != 0 || o->transparency != 0 || !o->pixelArea || !o->pixelArea->polygons.HitTest(rect))
        continue;
      plat::gdi::GraphicsPath path(plat::gdi::FillMode::Winding);
      o->pixelArea->polygons.AddToPath(path);
      plat::gdi::Region fill(path);
      // A fill hides nothing where its own entry is not drawn, so that part must not count as
      // covered.
      if (entry.hidden)
        fill.Exclude(*entry.hidden);
      covered.Union(fill);
      added = true;
    }
    if (!added)
      continue;
    // What is left of the rectangle after removing the cover so far; fills of several entries may
    // close it together. The test is repeated only after an entry that added a fill, since
    // otherwise the cover is unchanged.
    plat::gdi::Region open(rect);
    open.Exclude(covered);
    if (!open.IsEmpty())
      continue;
    // The entries that directly follow with the same productAndUsage belong to the covering band
    // and are still walked. If entry 2 completes the cover and entries 3 and 4 share its value,
    // the end is 5.
    int32_t end = i + 1;
    while (end < list.LayerCount() && list.LayerEntry(size_t(end)).productAndUsage == entry.productAndUsage)
      ++end;
    return end;
  }
  return list.LayerCount();
}

SDrawnObjects CollectDrawnObjects(CDrawingList& list, const plat::gdi::RectL& rect) {
  SDrawnObjects result;
  result.list = &list;
  result.rect = rect;
  const plat::gdi::RectF rectF = DrawnRectF(rect);
  const int32_t visibleEnd = VisibleLayerEnd(list, rectF);
  // Entries of one band part share their hidden region: its parts are
  // worked out once.
  const plat::gdi::Region* partsOf = nullptr;
  // Starts as the whole rectangle to match the null partsOf, so leading entries without a hidden
  // region need no computation.
  std::vector<plat::gdi::RectL> parts{rect};
  for (int32_t i = 0; i < visibleEnd; ++i) {
    const CDrawingList::SLayerEntry& entry = list.LayerEntry(size_t(i));
    // Compared by address: neighbouring entries that share one region object reuse the parts.
    if (entry.hidden.get() != partsOf) {
      parts = DrawnShownParts(entry, rect);
      partsOf = entry.hidden.get();
    }
    const CDrawingList::CListSet& set = entry.lists;
    // An object that reaches into several parts is noted several times; DrawnNoteHit merges the
    // repeats.
    for (const plat::gdi::RectL& part : parts) {
      const plat::gdi::RectF partF = DrawnRectF(part);
      for (const auto* o = set.texts.head; o; o = o->next)
        if (DrawnBoxMeets(TextObjectBox(*o), part))
          DrawnNoteHit(result, list, o, kHitPoint, false);
      for (const auto* o = set.numbers.head; o; o = o->next)
        if (DrawnBoxMeets(NumberObjectBox(*o), part))
          DrawnNoteHit(result, list, o, kHitPoint, true);
      for (const auto* symbols : {&set.soundingSymbols, &set.symbols})
        for (const auto* o = symbols->head; o; o = o->next)
          if (SymbolHitsRect(*o, part))
            DrawnNoteHit(result, list, o, kHitPoint, true);
      for (const auto* lines : {&set.lines, &set.edgeLines})
        for (const auto* o = lines->head; o; o = o->next)
          if (LineHitsRect(*o, partF))
            DrawnNoteHit(result, list, o, kHitLine, false);
      // Fills are tested against the polygons themselves, not a bounding box, so a rectangle
      // inside a hole or a bay of the outline need not hit.
      for (const auto* o = set.fills.head; o; o = o->next)
        if (o->pixelArea && o->pixelArea->polygons.HitTest(partF))
          DrawnNoteHit(result, list, o, kHitFill, false);
    }
  }
  return result;
}

const CFeature* CurrentTopFeature(const SDrawnObjects& result) {
  return result.current < result.features.size() ? result.features[result.current].master : nullptr;
}

// On false the node is left untouched, and the caller has to supply the values. On true all fields
// but hitKind are overwritten.
bool FindKeyedFeature(const SDrawnObjects& result, const CFeature& feature, SDrawnFeature& node) {
  if (!result.list)
    return false;
  const CDrawingList::SKeyedFeature* record = result.list->FindKeyedFeature(&feature);
  if (!record)
    return false;
  node.pointPriority = record->pointPriority;
  node.linePriority = record->linePriority;
  node.areaPriority = record->areaPriority;
  node.state = record->state;
  node.cell = record->cell;
  // Just the hits of the current master are searched. A feature that was drawn, but hit on behalf
  // of another master, keeps the hit kind the node came with.
  if (node.state == CDrawingList::kDrawn && result.current < result.features.size())
    for (const SDrawnObjects::SHit& hit : result.features[result.current].hits)
      if (hit.feature == &feature)
        node.hitKind = hit.kind;
  const auto depth = result.depths.find(&feature);
  node.depth = depth == result.depths.end() ? pvc::CDistance() : depth->second;
  return true;
}

namespace {

void DrawnBuildNode(std::vector<SDrawnFeature>& out, const CFeature& feature, const SDrawnObjects& result,
                    const CCellDirectoryEntry* defaultCell, int depth) {
  SDrawnFeature node;
  node.feature = &feature;
  // Without a record the node still enters the tree, so that its related features, which may have
  // been drawn, are not lost with it.
  if (!FindKeyedFeature(result, feature, node)) {
    node.pointPriority = node.linePriority = node.areaPriority = 255;
    node.state = CDrawingList::kNoLookup;
    node.cell = defaultCell;
    node.depth = pvc::CDistance();
  }
  // The root has depth 0, so nodes at depth 32 are still made but get no related nodes. This ends
  // the recursion even if the relations form a cycle.
  if (depth < kDrawnFeatureMaxDepth) {
    CFeature::CSlaveIterator related(feature);
    while (related.Next())
      if (const CFeature* slave = related.Current())
        DrawnBuildNode(node.related, *slave, result, node.cell, depth + 1);
  }
  // Appended after its related nodes are complete, since the move hands the whole subtree over.
  out.push_back(std::move(node));
}

} // namespace

void BuildDrawnFeature(std::vector<SDrawnFeature>& out, const CFeature& feature, const SDrawnObjects& result,
                       const CCellDirectoryEntry* defaultCell) {
  DrawnBuildNode(out, feature, result, defaultCell, 0);
}

// Converts the subtree recursively, so the depth limit of BuildDrawnFeature bounds this recursion
// too. The record names cell and feature by identifier and keeps no pointer to either.
SFeatureInfo SFeatureInfo::FromHit(const SDrawnFeature& node) {
  SDrawnFeatureRecord record;
  if (node.cell)
    record.identifier.cell = node.cell->identifier;
  if (node.feature)
    record.identifier.foid = node.feature->Foid();
  record.pointPriority = int8_t(node.pointPriority);
  record.linePriority = int8_t(node.linePriority);
  record.areaPriority = int8_t(node.areaPriority);
  record.invisibilityReason = node.state;
  record.drawnPrimitive = node.hitKind;
  record.drawingValue = node.depth.GetMetres();
  record.slaves.reserve(node.related.size());
  for (const SDrawnFeature& related : node.related)
    record.slaves.push_back(FromHit(related));
  return record;
}

} // namespace s57
