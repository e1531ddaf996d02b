// The S-57 part of the demonstration: sample cells loaded with their updates.
#pragma once

#include <filesystem>

namespace qvdemo {

// For each sample base cell under <data>/s57: loads it, applies its update
// files in order and prints one line with its name, edition/update and
// record counts, then builds the cell and prints its feature counts and
// statistics line; then draws the depth and land areas of the harbour cell
// US5HA24M through a Mercator view to <out>/US5HA24M_areas.png.
void S57CellsDemo(const std::filesystem::path& data, const std::filesystem::path& out);

} // namespace qvdemo
