/*
 * Fills an icon table with the program's embedded icon and with the standard error icon under the
 * number that the wizard's error dialogs use.
 */
#include "wizard/ProgramResources.h"

#include <mfcx/Icon.h>
#include <qvxui/ImporterIcons.h>

#include <cstddef>
#include <vector>

namespace vpf::resources {
extern const unsigned char kIcon[];
extern const size_t kIconSize;
} // namespace vpf::resources

namespace vpf {

void RegisterProgramResources(mfcx::CIconResources* resources)
{
    mfcx::CIconResources& table = resources ? *resources : mfcx::CIconResources::Default();
    table.Add(kProgramIcon, true, std::vector<uint8_t>(resources::kIcon, resources::kIcon + resources::kIconSize));
    // Without the standard icon in the table, the second number stays unregistered.
    if (const std::vector<uint8_t>* error = table.Find(qvxui::kErrorIcon, true))
        table.Add(kErrorDialogIcon, true, *error);
}

} // namespace vpf
