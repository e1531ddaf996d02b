// The ARCS importer's own pictures as resources of the program: the CD
// picture of the CD prompt and the program's icon, embedded at build time
// from res/ (drawn by scripts/gen_importarcs_pictures).
#pragma once

#include <cstdint>

namespace mfcx {
class CIconResources;
}

namespace arcs {

constexpr uint16_t kCdPictureBitmap = 23308;
constexpr uint16_t kProgramIcon = 26012;

// Adds the pictures to the resource table (the program's own when null).
void RegisterProgramResources(mfcx::CIconResources* resources = nullptr);

} // namespace arcs
