#include "wizard/ProgramResources.h"

#include <mfcx/Icon.h>

#include <cstddef>
#include <vector>

namespace geotiff::resources {
extern const unsigned char kIcon[];
extern const size_t kIconSize;
} // namespace geotiff::resources

namespace geotiff {

void RegisterProgramResources(mfcx::CIconResources* resources)
{
    mfcx::CIconResources& table = resources ? *resources : mfcx::CIconResources::Default();
    const std::vector<uint8_t> icon(resources::kIcon, resources::kIcon + resources::kIconSize);
    // The upgrade page shows the program's icon, the sheet its own number.
    for (const uint16_t id : {kProgramIcon, kSheetIcon})
        table.Add(id, true, icon);
}

} // namespace geotiff
