// Which features a drawing pass drew in a small pixel rectangle: the drawn
// objects of a collect-mode pass that meet the rectangle, gathered by the
// feature that was being added when each was made (its master), and the
// tree built from them, one node per master with its related features
// below it, each with the display priorities it was drawn at or the reason
// it was not drawn. The records handed to the COM layer and the feature
// pages are the nodes converted, with the cell's identifier in place of
// the cell.
#pragma once

#include "portrayal/DrawingList.h"
#include "portrayal/FeatureInfo.h"

#include <plat/gdi/Types.h>
#include <pvc/Distance.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace s57 {

class CCellDirectoryEntry;
class CFeature;

// How a feature's objects met the rectangle: the smallest kind wins.
enum : int32_t { kHitNone = 0, kHitPoint = 1, kHitLine = 2, kHitFill = 3 };

// The drawn objects of a drawing list that meet a rectangle.
struct SDrawnObjects {
  struct SHit {
    const CFeature* feature = nullptr;
    int32_t kind = kHitNone;
  };
  struct STopFeature {
    const CFeature* master = nullptr;
    // The features whose objects were hit on the master's behalf, each once.
    std::vector<SHit> hits;
  };

  const CDrawingList* list = nullptr;
  plat::gdi::RectL rect{};
  // Masters in the order their first object was hit.
  std::vector<STopFeature> features;
  // The smallest depth a hit sounding or depth object of a feature shows.
  std::unordered_map<const CFeature*, pvc::CDistance> depths;
  // The master being turned into a tree node.
  size_t current = 0;
};

// Walks the layer entries in order and, within each, texts, numbers,
// sounding symbols, symbols, lines, edge lines and fills; an object counts
// when it meets the rectangle and the list knows which feature made it.
// The walk ends with the band whose opaque colour fill covers the whole
// rectangle: the smaller-scale bands after it are painted over there.
SDrawnObjects CollectDrawnObjects(CDrawingList& list, const plat::gdi::RectL& rect);

// One feature as the drawing treated it.
struct SDrawnFeature {
  const CFeature* feature = nullptr;
  uint8_t pointPriority = 255;
  uint8_t linePriority = 255;
  uint8_t areaPriority = 255;
  int32_t state = CDrawingList::kNoLookup;
  int32_t hitKind = kHitNone;
  const CCellDirectoryEntry* cell = nullptr;
  pvc::CDistance depth;
  std::vector<SDrawnFeature> related;

  SDrawnFeature() = default;
  SDrawnFeature(const SDrawnFeature&) = default;
  SDrawnFeature& operator=(const SDrawnFeature&) = default;
  SDrawnFeature(SDrawnFeature&&) noexcept = default;
  SDrawnFeature& operator=(SDrawnFeature&&) noexcept = default;
};

// The record of a node (SFeatureInfo::FromHit) is the feature record of the
// pages and the COM layer: visible for state 0, the priorities as signed bytes (255 is -1),
// the state as the invisibility reason, the hit kind as the drawn
// primitive, the depth in metres as the drawing value.
using SDrawnFeatureRecord = SFeatureInfo;

// The master at the result's current position; null past the end.
const CFeature* CurrentTopFeature(const SDrawnObjects& result);

// Fills the node's priorities, state, cell, hit kind and depth from the
// feature's record in the drawing list; false when it has none.
bool FindKeyedFeature(const SDrawnObjects& result, const CFeature& feature, SDrawnFeature& node);

// Appends the node of the feature with its related features below it (at
// most 32 levels deep); a feature without a record gets state 3 and the
// default cell, its related nodes its cell.
void BuildDrawnFeature(std::vector<SDrawnFeature>& out, const CFeature& feature, const SDrawnObjects& result,
                       const CCellDirectoryEntry* defaultCell);


} // namespace s57
