/*
 * Fills an icon table with the program's four built-in images, each under the numeric id by which
 * it is looked up.
 */
#include "wizard/ProgramResources.h"

#include <mfcx/Icon.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace importenc::resources {
// The sizes are declared separately because sizeof cannot be used on an array of unknown length.
extern const unsigned char kProgram[];
extern const size_t kProgramSize;
extern const unsigned char kProgress[];
extern const size_t kProgressSize;
extern const unsigned char kChartFolder[];
extern const size_t kChartFolderSize;
extern const unsigned char kFolder[];
extern const size_t kFolderSize;
} // namespace importenc::resources

namespace s57ui {

void RegisterProgramResources(mfcx::CIconResources* resources)
{
    namespace r = importenc::resources;
    // A null argument means the shared default table.
    mfcx::CIconResources& table = resources ? *resources : mfcx::CIconResources::Default();
    const auto add = [&](uint16_t id, const unsigned char* data, size_t size) {
        // The bytes are copied into a vector, so the table does not depend on the arrays.
        table.Add(id, true, std::vector<uint8_t>(data, data + size));
    };
    add(130, r::kProgram, r::kProgramSize);
    add(134, r::kProgress, r::kProgressSize);
    add(11247, r::kChartFolder, r::kChartFolderSize);
    add(11248, r::kFolder, r::kFolderSize);
}

} // namespace s57ui
