// What the GeoTIFF importer's test suites share: GDAL set up for a suite,
// with the importer's settings in a registry of the suite's own, and a
// scratch folder per test.
#pragma once

#include "geotiff/GeoTiffFile.h"

#include <qvx/AppRegistry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace geotiff_test {

// One line of a gdaltransform fixture (fixtures/*.gdaltransform.txt): image
// pixel and WGS84 position.
struct SReference {
    double pixel = 0.0, line = 0.0, lon = 0.0, lat = 0.0;
};

inline std::vector<SReference> ReadGdalTransformFixture(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::vector<SReference> points;
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream fields(text);
        SReference r;
        fields >> r.pixel >> r.line >> r.lon >> r.lat;
        points.push_back(r);
    }
    return points;
}

class CGdalSuite : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Registry() = std::filesystem::temp_directory_path() / ("qv_geotiff_registry_" + std::to_string(::getpid()));
        setenv("QV_REGISTRY_USER_DIR", (Registry() / "user").c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", (Registry() / "machine").c_str(), 1);
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportGeoTiffTest");
        geotiff::InitGdal(L"");
    }
    static void TearDownTestSuite()
    {
        geotiff::ExitGdal();
        qvx::SetApplicationRegistryKey(L"");
        unsetenv("QV_REGISTRY_USER_DIR");
        unsetenv("QV_REGISTRY_MACHINE_DIR");
        std::filesystem::remove_all(Registry());
    }
    // A scratch folder named for the suite, with the subfolder asked for.
    void MakeFolder(const std::string& name, const std::string& subfolder = "")
    {
        folder = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / subfolder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    static std::filesystem::path& Registry()
    {
        static std::filesystem::path path;
        return path;
    }

    std::filesystem::path folder;
};

} // namespace geotiff_test
