// Where the program's GDAL finds its support tables: the machine setting
// "GDAL Data" of the section "Directories" (written back empty when it is
// absent, so that it shows in the settings); when empty, the folder
// "gdal_data" beside the program when there is one, else the installed
// GDAL's own data folder (its GDAL_DATA setting or where GDAL finds its
// files). The program ships no copy of GDAL's tables.
#pragma once

#include <file/FileName.h>

namespace geotiff {

file::CFolderName GetGdalDataFolder();

} // namespace geotiff
