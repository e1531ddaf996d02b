// The GeoTIFF importer's own picture as a resource of the program: its icon
// (the window's and the store upgrade page's), embedded at build time from
// res/ (drawn by scripts/gen_importarcs_pictures).
#pragma once

#include <cstdint>

namespace mfcx {
class CIconResources;
}

namespace geotiff {

constexpr uint16_t kProgramIcon = 26012;
constexpr uint16_t kSheetIcon = 129;

// Adds the icon under both numbers to the resource table (the program's own
// when null).
void RegisterProgramResources(mfcx::CIconResources* resources = nullptr);

} // namespace geotiff
