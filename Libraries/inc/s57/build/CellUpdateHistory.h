// The history of the updates applied to a cell's current edition, in the
// order applied: what a build with an older catalyst needs to know which of
// the catalyst's areas the updates may have changed. The cell updater keeps
// it and starts it afresh with each new edition.
#pragma once

#include <cstdint>
#include <vector>

namespace s57 {

struct SUpdateHistoryEntry {
    int32_t edition = 0;
    int32_t update = 0;
    std::vector<uint32_t> connectedNodes; // RCIDs of the VC records the update touched
    std::vector<uint32_t> edges;          // RCIDs of the VE records the update touched
};

} // namespace s57
