// The standard icons the importers' windows name by number, taken from the
// desktop's icon theme through the toolkit and added to the program's
// resources: the error dialog's icon and the system's exclamation icon (the
// store upgrade page's warning).
#pragma once

#include <cstdint>

namespace mfcx {
class CIconResources;
}

namespace qvxui {

// The error dialog's icon.
constexpr uint16_t kErrorIcon = 26009;
// The system's exclamation (warning) icon.
constexpr uint16_t kExclamationIcon = 32515;

// Adds both icons at 16, 32 and 48 pixels to the table (the program's own
// when null); an icon the toolkit cannot give is left out.
void RegisterImporterIcons(mfcx::CIconResources* resources = nullptr);

} // namespace qvxui
