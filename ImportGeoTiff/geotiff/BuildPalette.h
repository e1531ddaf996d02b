// The palette of a GeoTIFF chart: the writer's fixed colours, then what the
// octree quantiser keeps of every pixel of every reduced tile of the chart's
// panels, at most kChartPaletteColours entries in all.
#pragma once

#include "geotiff/GeoTiffTiles.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gdix { class CChartPalette; }
namespace qvx { class CProgressMonitor; }

namespace ras {

// The most entries of a chart palette the GeoTIFF creation makes.
constexpr uint32_t kChartPaletteColours = 127;

// Feeds every reduced tile of each panel in order (each panel's tiles row by
// row, every column of a row before the next row) to a quantising palette
// creator holding the fixed colours (COLORREFs; the chart writer's default
// day palette, black and white), advancing the monitor one step with the
// cancellation check after each tile, then creates the chart palette from
// it. The monitor's cancel exception, and the failures of reading or locking
// a tile, leave with the palette unchanged.
void BuildPalette(const std::vector<std::shared_ptr<CGeoTiffTiles>>& panels,
                  const std::vector<uint32_t>& fixedColours, gdix::CChartPalette& palette,
                  qvx::CProgressMonitor& monitor);

} // namespace ras
