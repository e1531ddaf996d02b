// What one build of a cell from the memory image of its base file is asked
// to do, as the cell builder passes it on to the cell and the cell to its
// build, and the edge tolerance a build starts with.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace qvx {
class CProgressMonitor;
}

namespace s57 {

class CCellUpdateLogAndCheckSettings;
struct SUpdateHistoryEntry;

// The edge tolerance of a first build, in metres on the chart at the cell's
// working scale: what the importer starts with, and what a catalyst's
// stored tolerance reads back as when it lies within rounding of it.
constexpr double kDefaultEdgeTolerance = 0.00003;

struct SCellLoadRequest {
    const uint8_t* image = nullptr;
    uint32_t length = 0;
    const uint8_t* catalyst = nullptr; // none: build without a catalyst
    uint32_t catalystLength = 0;
    const std::vector<SUpdateHistoryEntry>* history = nullptr; // with a catalyst: the updates applied so far
    bool buildCatalyst = false;
    qvx::CProgressMonitor* monitor = nullptr;
    const std::atomic<uint8_t>* cancel = nullptr;
    const CCellUpdateLogAndCheckSettings* settings = nullptr;
    std::wstring prefix;   // message prefix, ", " added where it is used; the cell sets it
    std::wstring cellName;
    double tolerance = 0;  // metres on the chart; 0: none
};

} // namespace s57
