/*
 * Tries the possible folders in a fixed order and returns the first that serves. The machine
 * setting and GDAL_DATA are taken as given, without a check that the folder exists.
 */
#include "geotiff/GdalDataFolder.h"

#include <plat/Text.h>
#include <qvx/ProfileLocalMachine.h>

#include <cpl_conv.h>

#include <string>

namespace geotiff {

namespace {

// The special folder of the program file.
constexpr int kProgramFolder = 3;
// A file every installed GDAL keeps in its data folder.
constexpr const char* kGdalDataMarker = "gdalvrt.xsd";
constexpr const char* kDebianGdalData = "/usr/share/gdal/";

file::CFolderName InstalledGdalData()
{
    // An option set to an empty string counts as unset.
    if (const char* configured = CPLGetConfigOption("GDAL_DATA", nullptr); configured && *configured)
        return file::CFolderName(plat::text::FromUtf8(configured));
    if (const char* found = CPLFindFile("gdal", kGdalDataMarker)) {
        const std::string path(found);
        // Keeps the closing slash: "/usr/share/gdal/gdalvrt.xsd" gives "/usr/share/gdal/". Without
        // a slash, npos + 1 wraps to 0, the folder is empty and the fixed path below is used.
        const std::string folder = path.substr(0, path.find_last_of('/') + 1);
        if (!folder.empty())
            return file::CFolderName(plat::text::FromUtf8(folder));
    }
    return file::CFolderName(plat::text::FromUtf8(kDebianGdalData));
}

} // namespace

file::CFolderName GetGdalDataFolder()
{
    const std::wstring setting = qvx::CProfileLocalMachine(L"Directories").GetString(L"GDAL Data", L"", true);
    if (!setting.empty())
        return file::CFolderName(setting);
    const file::CFolderName beside(kProgramFolder, L"gdal_data");
    if (beside.Exists())
        return beside;
    return InstalledGdalData();
}

} // namespace geotiff
