// The VPF importer's own resources: the program's icon, embedded at build
// time from res/ (drawn by scripts/gen_importvpf_icon), and the error
// dialog's icon under the number the program's pages name it by.
#pragma once

#include <cstdint>

namespace mfcx {
class CIconResources;
}

namespace vpf {

constexpr uint16_t kProgramIcon = 24001;
constexpr uint16_t kErrorDialogIcon = 24002;

// Adds the icons to the resource table (the program's own when null); the
// standard error icon must be there already for the second.
void RegisterProgramResources(mfcx::CIconResources* resources = nullptr);

} // namespace vpf
