// The program's GDAL data folder: the machine setting "GDAL Data" when it
// names one; without it an empty value is left in the settings and the
// installed GDAL's own data folder is used, in which GDAL finds its files.
#include "GeoTiffTestSupport.h"
#include "geotiff/GdalDataFolder.h"

#include <plat/Text.h>
#include <qvx/ProfileLocalMachine.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace gdal_data_folder_test {

namespace fs = std::filesystem;

class GdalDataFolder : public geotiff_test::CGdalSuite {
protected:
    // Whether a settings file of the machine holds the text.
    static bool MachineSettingsHold(const std::string& text)
    {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(Registry() / "machine", error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (!it->is_regular_file())
                continue;
            std::ifstream in(it->path(), std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (content.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
};

TEST_F(GdalDataFolder, WithoutTheSettingAnEmptyOneIsLeftAndGdalsOwnDataServes)
{
    ASSERT_FALSE(MachineSettingsHold("GDAL Data"));
    const file::CFolderName data = geotiff::GetGdalDataFolder();
    EXPECT_TRUE(MachineSettingsHold("GDAL Data")) << "the empty value is written back";
    EXPECT_EQ(qvx::CProfileLocalMachine(L"Directories").GetString(L"GDAL Data", L"?", false), L"?")
        << "and reads as absent";
    ASSERT_FALSE(data.IsEmpty());
    EXPECT_EQ(data.AsString().back(), L'/');
    EXPECT_TRUE(fs::exists(fs::path(plat::text::ToUtf8(data.AsString())) / "gdalvrt.xsd"))
        << plat::text::ToUtf8(data.AsString());

    // A folder named in the setting is the folder, with its separator.
    MakeFolder("qv_gdal_data");
    qvx::CProfileLocalMachine(L"Directories").SetString(L"GDAL Data", plat::text::FromUtf8(folder.string()));
    EXPECT_EQ(geotiff::GetGdalDataFolder().AsString(), plat::text::FromUtf8(folder.string()) + L"/");
    qvx::CProfileLocalMachine(L"Directories").SetString(L"GDAL Data", L"");
}

} // namespace gdal_data_folder_test
