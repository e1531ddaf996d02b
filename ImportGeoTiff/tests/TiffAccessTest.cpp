// TIFF access: layout tags and resolution of images the test writes with
// libtiff and of the sample images (resolution tags as gdalinfo reports
// them), the DateTime tag, libtiff's errors as the program's exception, and
// the error handlers restored around nested converters.
#include "geotiff/GeoTiffFile.h"
#include "geotiff/TiffDate.h"
#include "geotiff/TiffHandle.h"

#include <env/Exception.h>
#include <plat/Text.h>
#include <pvc/TimeZone.h>

#include <tiffio.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tiff_access_test {

namespace fs = std::filesystem;
// Checks how the geotiff classes open a TIFF and read its layout, resolution and date, and how
// libtiff's errors surface. The fixture's Write turns an SLayout into a tiny file, and Layout
// opens that file through CTiffHandle and returns the CGeoTiffFile that CheckTiffLayout filled.
// The tests then compare its fields, or the problem, detail and position carried by the exception.
// Files the tests write live in a folder named after the process, made before a test and removed
// after it. The last test also swaps libtiff's process-wide error handler, so it has to put the
// found one back.
const fs::path kGeoTiffData = fs::path(QV_SHARED_DATA) / "geotiff";

// CTiffHandle is given wide paths here, while libtiff's own TIFFOpen gets the narrow form, so both
// spellings of a path must name the same file.
std::wstring Wide(const fs::path& p) { return plat::text::FromUtf8(p.string()); }

// An empty optional or a null date means the tag is left out of the file, which is a different
// case from a tag holding 0. Tests fill this by position, as in {8, 3}, so the order of the
// members matters.
struct SLayout {
    uint16_t bits = 8, samples = 1, format = SAMPLEFORMAT_UINT;
    std::optional<float> resolution = std::nullopt;
    std::optional<uint16_t> unit = std::nullopt;
    const char* date = nullptr;
};

class TiffAccess : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's files.
        folder = fs::temp_directory_path() / ("qv_tiffaccess_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    // Removes the whole folder, so a file name used in one test can be used again in the next.
    void TearDown() override { fs::remove_all(folder); }

    // A 4 x 2 image of zeros with the layout.
    fs::path Write(const std::string& name, const SLayout& l)
    {
        const fs::path p = folder / name;
        // Mode "w" truncates, so a loop may write the same name again for its next row.
        TIFF* t = TIFFOpen(p.string().c_str(), "w");
        EXPECT_NE(t, nullptr);
        // TIFFSetField is variadic and converts nothing: width and height must arrive as 32-bit
        // values, hence the u suffix.
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4u);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2u);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, l.bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, l.samples);
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, l.format);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, l.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        // Two rows per strip is the full height, so the single strip written below holds the whole
        // image.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2u);
        if (l.resolution) {
            TIFFSetField(t, TIFFTAG_XRESOLUTION, *l.resolution);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, *l.resolution);
        }
        // Written apart from the resolution, so a file can carry a unit with no resolution.
        if (l.unit)
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, *l.unit);
        if (l.date)
            TIFFSetField(t, TIFFTAG_DATETIME, l.date);
        // Bits are rounded up to whole bytes per sample: three 8-bit samples need 4 * 2 * 3 * 1 =
        // 24 bytes, one 32-bit sample 4 * 2 * 1 * 4 = 32.
        std::vector<uint8_t> zeros(size_t(4) * 2 * l.samples * ((l.bits + 7) / 8), 0);
        TIFFWriteEncodedStrip(t, 0, zeros.data(), tmsize_t(zeros.size()));
        // Closing writes the directory; until then the file can't be opened for reading.
        TIFFClose(t);
        return p;
    }

    static geotiff::CGeoTiffFile Layout(const fs::path& p)
    {
        // Declared ahead of the handle, so the converter is in force while the file opens and is
        // destroyed after the handle has gone.
        geotiff::CLibTiffErrorConverter converter;
        geotiff::CTiffHandle tiff(Wide(p), true);
        geotiff::CGeoTiffFile file;
        file.CheckTiffLayout(tiff);
        return file;
    }

    fs::path folder;
};

// Accepted layouts give bits per sample times samples, 8 * 3 = 24. Refused ones must throw with
// the exact detail text, and the reported position tells the two refusals apart: the 32-bit float
// sample and the pair of 8-bit samples leave from different places.
TEST_F(TiffAccess, PixelLayouts)
{
    geotiff::CGeoTiffFile rgb = Layout(Write("rgb.tif", {8, 3}));
    EXPECT_EQ(rgb.m_nSizeX, 4u);
    EXPECT_EQ(rgb.m_nSizeY, 2u);
    EXPECT_EQ(rgb.m_nBitsPerPixel, 24);
    EXPECT_EQ(Layout(Write("grey16.tif", {16, 1})).m_nBitsPerPixel, 16);
    struct Refused {
        SLayout layout;
        const wchar_t* detail;
        int line;
    };
    for (const Refused& r : {Refused{{32, 1, SAMPLEFORMAT_IEEEFP}, L"wSamplesPerPixel(1) wBitsPerSample(32)", 1046},
                             Refused{{8, 2}, L"wSamplesPerPixel(2) wBitsPerSample(8)", 1048}}) {
        try {
            Layout(Write("refused.tif", r.layout));
            // Reached when nothing was thrown; without it an accepted layout would pass unnoticed.
            ADD_FAILURE() << r.line;
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Invalid TIFF file - pixel format not supported");
            EXPECT_EQ(e.GetDetail(), r.detail);
            EXPECT_EQ(e.GetSourceFile(), L"GeoTiffFile.cpp");
            EXPECT_EQ(e.GetSourceLine(), r.line);
        }
    }
}

// Per-centimetre values are multiplied by 2.54: 118.11 gives 299.9994, rounded to 300. With a
// centimetre unit but no resolution, the default 96 is converted too: 243.84, rounded to 244. A
// resolution of 0 or the unit "none" falls back to plain 96.
TEST_F(TiffAccess, Resolution)
{
    struct Row {
        std::optional<float> resolution;
        std::optional<uint16_t> unit;
        int32_t dpi;
    };
    const Row rows[] = {
        {300.0f, RESUNIT_INCH, 300},      {118.11f, RESUNIT_CENTIMETER, 300}, {std::nullopt, RESUNIT_CENTIMETER, 244},
        {300.0f, RESUNIT_NONE, 96},       {0.0f, RESUNIT_INCH, 96},
        {std::nullopt, std::nullopt, 96},
    };
    int i = 0;
    for (const Row& r : rows) {
        SLayout l;
        l.resolution = r.resolution;
        l.unit = r.unit;
        const fs::path p = Write("r" + std::to_string(i++) + ".tif", l);
        // An empty optional compares unequal to 0.0f, so rows without a resolution skip this
        // check.
        if (r.resolution == 0.0f) {
            // libtiff keeps a resolution of 0 as written.
            geotiff::CTiffHandle tiff(Wide(p), true);
            // Starts at a value the file doesn't hold, so the 0 found below must have come from
            // the tag.
            float stored = -1.0f;
            ASSERT_EQ(TIFFGetField(tiff.Get(), TIFFTAG_XRESOLUTION, &stored), 1);
            EXPECT_EQ(stored, 0.0f);
        }
        // The counter has already moved on, so a failure message numbers the rows from 1.
        EXPECT_EQ(Layout(p).m_nDPI, r.dpi) << i;
    }
    // The samples, as gdalinfo reports their resolution tags.
    EXPECT_EQ(Layout(kGeoTiffData / "mapserver" / "raster.tif").m_nDPI, 72);
    EXPECT_EQ(Layout(kGeoTiffData / "mapserver" / "toronto.tif").m_nDPI, 100);
    EXPECT_EQ(Layout(kGeoTiffData / "large_image" / "global_dem.tif").m_nDPI, 100);
    EXPECT_EQ(Layout(kGeoTiffData / "rasterio" / "RGB.byte.tif").m_nDPI, 96);
}

TEST_F(TiffAccess, DateTimeTag)
{
    struct Row {
        const char* text;
        bool null;
    };
    // A date without a time, a month of 13 and a missing tag must all come back as a null date,
    // not as an error.
    for (const Row& r : {Row{"2017:06:30 14:05:09", false}, Row{"2017:06:30", true}, Row{"2017:13:01 00:00:00", true},
                         Row{nullptr, true}}) {
        SLayout l;
        l.date = r.text;
        geotiff::CLibTiffErrorConverter converter;
        geotiff::CTiffHandle tiff(Wide(Write("dated.tif", l)), true);
        const pvc::CDateTime date = geotiff::ReadTiffDate(tiff);
        EXPECT_EQ(date.IsNull(), r.null) << (r.text ? r.text : "no tag");
        if (!r.null) {
            // The tag has no time zone; its fields are expected to be taken as UTC.
            EXPECT_EQ(date, pvc::CDateTime::FromLocalFields(2017, 6, 30, 14, 5, 9, 0.0, pvc::CTimeZone::Utc(),
                                                            pvc::DaylightModes::Automatic));
        }
    }
}

// Does nothing: its address is what the test recognises when it asks libtiff which handler is in
// force.
void SentinelErrors(const char*, const char*, va_list) {}

TEST_F(TiffAccess, LibTiffErrorsAndTheHandlersAround)
{
    // TIFFSetErrorHandler returns the handler it replaces, so this installs the sentinel and saves
    // the old one in one step.
    const TIFFErrorHandler before = TIFFSetErrorHandler(&SentinelErrors);
    // The signature, and a first directory far past the end of the file.
    const fs::path broken = folder / "broken.tif";
    // The length is given because the data contains zero bytes. Read as little-endian, the
    // directory offset is 0x1000 = 4096 in a file of 8 bytes. The temporary stream closes at the
    // end of the statement, so the data is on file before it is opened.
    std::ofstream(broken, std::ios::binary).write("II*\0\x00\x10\x00\x00", 8);
    {
        geotiff::CLibTiffErrorConverter outer;
        {
            // This inner converter ends with its block, after which the outer one must be throwing
            // again; the try below proves it.
            geotiff::CLibTiffErrorConverter recording(1);
            EXPECT_FALSE(recording.ErrorSeen());
        }
        try {
            geotiff::CTiffHandle tiff(Wide(broken), true);
            ADD_FAILURE() << "the broken file must be refused";
        } catch (const geotiff::CExceptionTiff& e) {
            EXPECT_EQ(e.GetProblem(), L"There was a problem reading a TIFF file");
            // Searching backwards from position 0 can match there alone, so this tests how the
            // text starts.
            EXPECT_EQ(e.GetDetail().rfind(L"In module ", 0), 0u) << plat::text::ToUtf8(e.GetDetail());
            EXPECT_EQ(e.GetSourceFile(), L"LibTiffErrorConverter.cpp");
            EXPECT_EQ(e.GetSourceLine(), 69);
        }
        // A recording converter keeps the message for its caller.
        geotiff::CLibTiffErrorConverter recording(1);
        // With the recording converter in force the failure comes back as a null pointer and a
        // kept message, not as an exception.
        TIFF* t = TIFFOpen(broken.string().c_str(), "r");
        EXPECT_EQ(t, nullptr);
        EXPECT_TRUE(recording.ErrorSeen());
        EXPECT_EQ(recording.LastMessage().rfind(L"In module ", 0), 0u);
    }
    // Both converters have been destroyed by now, the inner first. The call puts the original
    // handler back and returns the one it replaces, which must be the sentinel.
    EXPECT_EQ(TIFFSetErrorHandler(before), &SentinelErrors) << "the handler found is in force again";

    // A folder is no file.
    try {
        // No converter is in force here: this refusal is raised by the handle's own code, as the
        // source file below shows.
        geotiff::CTiffHandle tiff(Wide(folder), true);
        ADD_FAILURE() << "a folder must be refused";
    } catch (const geotiff::CExceptionTiff& e) {
        EXPECT_EQ(e.GetProblem(), L"File did not exist");
        EXPECT_EQ(e.GetDetail(), L"CFileName::IsFile returned false");
        EXPECT_EQ(e.GetSourceFile(), L"TiffHandle.cpp");
        EXPECT_EQ(e.GetSourceLine(), 35);
    }
}

} // namespace tiff_access_test
