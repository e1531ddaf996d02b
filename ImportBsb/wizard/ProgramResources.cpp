/*
 * Puts the one embedded icon into an icon table under two ids, so the program and the sheet share
 * a picture.
 */
#include "wizard/ProgramResources.h"

#include <mfcx/Icon.h>

#include <cstddef>
#include <vector>

namespace bsb::resources {
extern const unsigned char kIcon[];
// The array is declared without a bound, so its length must come from here.
extern const size_t kIconSize;
} // namespace bsb::resources

namespace bsb {

void RegisterProgramResources(mfcx::CIconResources* resources)
{
    mfcx::CIconResources& table = resources ? *resources : mfcx::CIconResources::Default();
    const std::vector<uint8_t> icon(resources::kIcon, resources::kIcon + resources::kIconSize);
    table.Add(kProgramIcon, true, icon);
    table.Add(kSheetIcon, true, icon);
}

} // namespace bsb
