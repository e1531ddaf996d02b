/*
 * Copies the two embedded pictures into a resource table under the numbers by which the windows
 * ask for them.
 */
#include "wizard/ProgramResources.h"

#include <mfcx/Icon.h>

#include <cstddef>
#include <vector>

namespace arcs::resources {
// The arrays are declared without a bound, so sizeof cannot measure them here; each size symbol
// must match its array, since it sets where the copy ends.
extern const unsigned char kCdPicture[];
extern const size_t kCdPictureSize;
extern const unsigned char kIcon[];
extern const size_t kIconSize;
} // namespace arcs::resources

namespace arcs {

void RegisterProgramResources(mfcx::CIconResources* resources)
{
    mfcx::CIconResources& table = resources ? *resources : mfcx::CIconResources::Default();
    table.AddBitmap(kCdPictureBitmap, std::vector<uint8_t>(resources::kCdPicture,
                                                           resources::kCdPicture + resources::kCdPictureSize));
    table.Add(kProgramIcon, true, std::vector<uint8_t>(resources::kIcon, resources::kIcon + resources::kIconSize));
}

} // namespace arcs
