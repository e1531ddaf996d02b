// GeoTIFF images the importer cannot make charts of: damaged copies of the
// sample images written by the tests (strips and tiles cut off, a header
// that lies about the size) and sample images whose georeferencing cannot
// be taken. Each fails alone, says why in the user's words and names its
// file; nothing reaches the store.
#include "geotiff/GeoTiffPanel.h"
#include "geotiff/Install_GeoTIFF.h"
#include "ChartReadBack.h"
#include "GeoTiffTestSupport.h"

#include <qvtest/AddressSpaceLimit.h>

#include <ras/RencFolderName.h>

#include <env/Exception.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace geotiff_bad_images_test {

namespace fs = std::filesystem;
using Group = CInstall_GeoTIFF::CImageGroup;

const fs::path kData = fs::path(QV_SHARED_DATA) / "geotiff";

std::wstring Wide(const fs::path& p) { return plat::text::FromUtf8(p.string()); }

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Sets a tag of the first directory of a little-endian TIFF to a LONG value
// held in the entry itself.
void SetTiffTag(std::vector<uint8_t>& tiff, uint16_t tag, uint32_t value)
{
    ASSERT_GE(tiff.size(), 8u);
    ASSERT_EQ(std::memcmp(tiff.data(), "II*\0", 4), 0);
    const auto get16 = [&](size_t at) { return uint16_t(tiff[at] | tiff[at + 1] << 8); };
    const size_t ifd = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | size_t(tiff[7]) << 24;
    for (size_t i = 0, n = get16(ifd); i < n; ++i) {
        const size_t entry = ifd + 2 + 12 * i;
        if (get16(entry) != tag)
            continue;
        const uint8_t bytes[10] = {4, 0, 1, 0, 0, 0, uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                   uint8_t(value >> 24)};
        std::memcpy(tiff.data() + entry + 2, bytes, sizeof bytes);
        return;
    }
    FAIL() << "no tag " << tag;
}

class GeoTiffBadImages : public geotiff_test::CGdalSuite {
protected:
    void SetUp() override
    {
        MakeFolder("qv_geotiff_bad_images", "images");
        m_store = ras::CRencFolderName(file::CFolderName(Wide(folder / "store")));
        m_store.Create();
    }
    // The one problem a run of the image reports (its trail's steps kept).
    std::wstring RunOne(const fs::path& image)
    {
        CTrailMonitor monitor;
        CInstall_GeoTIFF::Run(monitor, {Group{ras::GetGeoTiffPanel(Wide(image))}}, m_store, 200);
        EXPECT_EQ(monitor.problems.size(), 1u) << image;
        EXPECT_TRUE(fs::is_empty(plat::text::ToUtf8(m_store.GetChartsFolder().AsString()))) << image;
        m_steps = monitor.steps;
        return monitor.problems.empty() ? L"" : monitor.problems.front();
    }
    // Keeps the steps of each problem's trail, as the run log lists them.
    struct CTrailMonitor : geotiff_test::CQuietMonitor {
        void LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail) override
        {
            geotiff_test::CQuietMonitor::LogProblem(e, trail);
            for (const env::CContextTrailEntry& entry : trail)
                steps.push_back(entry.description);
        }
        std::vector<std::wstring> steps;
    };

    ras::CRencFolderName m_store;
    std::vector<std::wstring> m_steps;
};

// Sets element `index` of a LONG or SHORT array tag (strip or tile offsets
// or byte counts) of a little-endian TIFF's first directory to `value`.
void SetTiffArrayElement(std::vector<uint8_t>& tiff, uint16_t tag, uint32_t index, uint32_t value)
{
    const auto get16 = [&](size_t at) { return uint16_t(tiff[at] | tiff[at + 1] << 8); };
    const auto get32 = [&](size_t at) {
        return uint32_t(tiff[at] | tiff[at + 1] << 8 | tiff[at + 2] << 16 | uint32_t(tiff[at + 3]) << 24);
    };
    const size_t ifd = get32(4);
    for (size_t i = 0, n = get16(ifd); i < n; ++i) {
        const size_t entry = ifd + 2 + 12 * i;
        if (get16(entry) != tag)
            continue;
        const uint16_t type = get16(entry + 2);
        ASSERT_TRUE(type == 4 || type == 3) << "LONG or SHORT";
        const size_t width = type == 4 ? 4 : 2;
        ASSERT_GT(get32(entry + 4), index);
        ASSERT_GT(get32(entry + 4) * width, 4u) << "the array lies outside the entry";
        const size_t at = get32(entry + 8) + width * size_t(index);
        for (size_t b = 0; b < width; ++b)
            tiff[at + b] = uint8_t(value >> (8 * b));
        return;
    }
    FAIL() << "no tag " << tag;
}

// A strip of RGB.byte (791 x 3 pixels each, read in bands of 256 rows)
// pointed past the end of the file, and a file of world.byte (256 x 256
// tiles) that ends half way, where libtiff says nothing: the cause, with
// the file and the place in the image.
TEST_F(GeoTiffBadImages, AnUnreadableStripOrTileNamesTheFileAndWhere)
{
    struct SRow {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const wchar_t* where;
        const wchar_t* cause;
    };
    const SRow rows[] = {
        {"strip_past_end.tif", [](std::vector<uint8_t>& b) { SetTiffArrayElement(b, 273, 100, uint32_t(b.size() + 4096)); },
         L", rows 256 to 511 (strip 85 to 170): ",
         L"In module TIFFFillStrip, Read error on strip 100; got 18446744073709547520 bytes, expected 7119; the "
         L"strip's size or offset in the file's directory is invalid; strip 100's 7119 bytes at offset 1750052 lie "
         L"past the end of the file (1745956 bytes)"},
        {"half.tif", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, L", tile column 0, row 4: ",
         L"Unable to read tile data; tile 48's 424 bytes at offset 45984 lie past the end of the file (27442 bytes)"},
        // The second band's strips all emptied: said once, with the count.
        {"strips_empty.tif",
         [](std::vector<uint8_t>& b) {
             for (uint32_t strip = 86; strip <= 169; ++strip)
                 SetTiffArrayElement(b, 279, strip, 0);
         },
         L", rows 256 to 511 (strip 85 to 170): ", L"; 84 strips from 86 to 169 have no data"},
    };
    const char* sources[] = {"rasterio/RGB.byte.tif", "rasterio/world.byte.tif", "rasterio/RGB.byte.tif"};
    for (size_t i = 0; i < std::size(rows); ++i) {
        const SRow& row = rows[i];
        std::vector<uint8_t> bytes = ReadBytes(kData / sources[i]);
        row.damage(bytes);
        const fs::path damaged = folder / "images" / row.name;
        WriteBytes(damaged, bytes);
        const std::wstring problem = RunOne(damaged);
        EXPECT_EQ(problem.rfind(L"Unable to read the TIFF image | " + Wide(damaged) + row.where, 0), 0u) << problem;
        EXPECT_NE(problem.find(row.cause), std::wstring::npos) << problem;
        EXPECT_EQ(problem.find(L" has no data"), std::wstring::npos) << problem;
    }
}

// Georeferencing the importer cannot take, refused with what is wrong and
// what to do.
TEST_F(GeoTiffBadImages, GeoreferencingItCannotTakeIsRefusedWithAdvice)
{
    struct SRow {
        const char* image;
        const wchar_t* problem;
        const wchar_t* advice;
    };
    const SRow rows[] = {
        // A world file and no coordinate system.
        {"mapserver/toronto.tif", L"The image has no coordinate system | ", L"datum page of ImportGeoTiff"},
        // Geographic, its top row 0.004 degrees past the pole.
        {"large_image/global_dem.tif", L"A position of the image lies beyond the pole | latitude(90.",
         L"crop the rows beyond the pole"},
        // EPSG:3857.
        {"large_image/rgba_geotiff.tiff", L"The image's projection is not one the importer takes | ",
         L"datum page of ImportGeoTiff, or reproject the image"},
    };
    for (const SRow& row : rows) {
        const std::wstring problem = RunOne(kData / row.image);
        EXPECT_EQ(problem.rfind(row.problem, 0), 0u) << problem;
        EXPECT_NE(problem.find(row.advice), std::wstring::npos) << problem;
        EXPECT_NE(std::find(m_steps.begin(), m_steps.end(), L"Reading " + Wide(kData / row.image)), m_steps.end())
            << "the image is named: " << problem;
    }
}

// RGB.byte.tif (in strips of 3 rows) claiming 1,300,000 pixels across: a
// band of its strips needs more than a read may take, and the refusal
// gives both.
TEST_F(GeoTiffBadImages, AStripImageTooLargeToReadIsRefusedWithTheLimit)
{
    std::vector<uint8_t> bytes = ReadBytes(kData / "rasterio" / "RGB.byte.tif");
    SetTiffTag(bytes, 256, 1300000);
    const fs::path wide = folder / "images" / "wide_strips.tif";
    WriteBytes(wide, bytes);
    const std::wstring problem = RunOne(wide);
    EXPECT_NE(problem.find(L"Image too large to read"), std::wstring::npos) << problem;
    EXPECT_NE(problem.find(L"reading it takes a buffer of 1362400000 bytes, more than the limit of 1073741824 bytes"),
              std::wstring::npos)
        << problem;
}

// world.byte.tif (2880 x 1200 in 55 KB) claiming 1,300,000 pixels across:
// refused with its cause, never a failed allocation, under an address
// space limit that leaves room for the real image only.
TEST_F(GeoTiffBadImages, AHeaderLyingAboutTheSizeTakesBoundedMemory)
{
#ifdef QV_ADDRESS_SPACE_LIMIT_UNUSABLE
    GTEST_SKIP() << "the address sanitizer reserves the address space a limit would cap";
#endif
    std::vector<uint8_t> bytes = ReadBytes(kData / "rasterio" / "world.byte.tif");
    SetTiffTag(bytes, 256, 1300000);
    const fs::path wide = folder / "images" / "wide.tif";
    WriteBytes(wide, bytes);
    const std::string text = qvtest::RunUnderAddressSpaceLimit(size_t(512) << 20, folder / "report.txt", [&] {
        try {
            geotiff_test::CQuietMonitor monitor;
            CInstall_GeoTIFF::Run(monitor, {Group{ras::GetGeoTiffPanel(Wide(wide))}}, m_store, 200);
            return monitor.problems.empty() ? std::string("installed") : plat::text::ToUtf8(monitor.problems.front());
        } catch (const env::CExceptionBase& e) {
            return plat::text::ToUtf8(e.GetProblem() + L" | " + e.GetDetail());
        } catch (const std::bad_alloc&) {
            return std::string("std::bad_alloc");
        }
    });
    // The image is reduced to fit a chart; the tiles the header asks for
    // beyond the real ones have no data.
    EXPECT_EQ(text.rfind("Unable to read the TIFF image | " + wide.string() + ", tile column ", 0), 0u) << text;
    EXPECT_NE(text.find(" has no data"), std::string::npos) << text;
}

} // namespace geotiff_bad_images_test
