// The raster part of the demonstration: a synthetic chart drawn through the
// SDK's raster drawing.
#pragma once

#include <filesystem>

namespace qvdemo {

// Writes a synthetic raster chart (sea and land, depth lines, text, a red
// danger area, a WGS84 inset) into a fresh store under <out>/raster.renc,
// opens it through the store's chart cache and draws it with the raster
// draw target to <out>/raster_chart_100.png (a 1000 x 700 view at 100 %),
// raster_chart_50_night.png (the whole chart at 50 %, night palette) and
// raster_chart_overview.png; prints what lies under a few pixels.
void RasterDrawDemo(const std::filesystem::path& out);
// Draws every chart of a raster store's chart directory through the raster
// draw target: its overview, and 800 x 600 pixels at 100 % from its middle.
void RasterStoreDrawDemo(const std::filesystem::path& store, const std::filesystem::path& out);

} // namespace qvdemo
