// The cell-building step of the demonstration: a sample cell, its updates
// applied, built into the cell the SDK draws.
#pragma once

#include <string>

namespace s57 {
class CBaseFile;
}

namespace qvdemo {

// Builds the cell from the merged base file as the cell updater does (edge
// tolerance 0.03 mm, smaller while it spoils an area) and prints its feature
// counts and the build's "CellStats:" line.
void S57BuildCellDemo(s57::CBaseFile& base, const std::string& name);

} // namespace qvdemo
