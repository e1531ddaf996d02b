// One feature that the chart drawing drew, or considered and hid, under a
// picked pixel: what the drawing reports for a pick, and what the feature
// pages and the drawn-feature objects of the COM interface copy. A plain
// record; its slaves are the features drawn as its members.
#pragma once

#include "senc/SencIteratorLookup.h"

#include <cstdint>
#include <vector>

namespace s57 {

struct SDrawnFeature;

struct SFeatureInfo {
  // Invisibility reasons.
  enum : int32_t {
    Visible = 0,
    ViewingGroupHidden = 1,
    HiddenAtThisScale = 2,
    NoSymbology = 3,
    NotDrawn = 4,
  };
  // What was drawn under the pick.
  enum : int32_t { DrawnNothing = 0, DrawnPoint = 1, DrawnLine = 2, DrawnArea = 3 };

  SFeatureIdentifier identifier;
  // Display priorities of the point, line and area portrayal; -1 (255)
  // for a feature reported without a portrayal of its own.
  int8_t pointPriority = 0;
  int8_t linePriority = 0;
  int8_t areaPriority = 0;
  int32_t invisibilityReason = Visible;
  int32_t drawnPrimitive = DrawnNothing;
  // For a sounding the depth of the picked sounding in metres (negative
  // when it dries); carried unchanged for other features.
  double drawingValue = 0;
  std::vector<SFeatureInfo> slaves;

  // The record of a hit node of the drawn-feature tree (DrawnFeatureTree.h),
  // its related nodes converted in order; a node without a cell gets the
  // empty cell identifier.
  static SFeatureInfo FromHit(const SDrawnFeature& hit);
};

}  // namespace s57
