#include <FuzzReplay.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "plat/gdi/Bitmap.h"

extern "C" int QvFuzzBitmap(const uint8_t* data, size_t size);

using namespace plat::gdi;

namespace {

std::vector<uint8_t> BitmapFuzzSeed(const char* name)
{
    return qvfuzz::ReadSeed(std::filesystem::path(QV_FUZZ_SEEDS) / "FuzzBitmap" / name);
}

// The pictures that claim more pixels than the decoder allows are refused
// from their headers; the small ones of the same make decode.
TEST(BitmapFuzz, CraftedSeedsDecodeOrAreRefusedAsTheyClaim)
{
    struct Row { const char* file; Status status; int width, height; };
    const Row rows[] = {
        {"palette-40x3.png", Status::Ok, 40, 3},
        {"rgb-40x3.png", Status::Ok, 40, 3},
        {"palette-claims-32767x32767.png", Status::OutOfMemory, 0, 0},
        {"rgb-claims-20000x20000.png", Status::OutOfMemory, 0, 0},
        // 31 bytes the image library takes for a TGA of 34435 x 34435.
        {"tga-claims-34435x34435.tga", Status::UnknownImageFormat, 0, 0},
    };
    for (const auto& r : rows) {
        const auto bytes = BitmapFuzzSeed(r.file);
        ASSERT_FALSE(bytes.empty()) << r.file;
        Status status = Status::GenericError;
        const auto bitmap = Bitmap::FromEncoded(bytes.data(), bytes.size(), status);
        EXPECT_EQ(status, r.status) << r.file;
        EXPECT_EQ(bitmap != nullptr, r.status == Status::Ok) << r.file;
        if (bitmap) {
            EXPECT_EQ(bitmap->Width(), r.width) << r.file;
            EXPECT_EQ(bitmap->Height(), r.height) << r.file;
        }
    }
}

// The oversized seeds are replayed as they are: a mutant of their header may
// claim just under the cap, which a fuzzing run with its memory limit
// handles but a test run should not allocate.
TEST(BitmapFuzz, SeedsAndMutantsReadWithoutFault)
{
    const std::vector<std::vector<uint8_t>> small = {BitmapFuzzSeed("palette-40x3.png"), BitmapFuzzSeed("rgb-40x3.png")};
    const std::vector<std::vector<uint8_t>> oversized = {BitmapFuzzSeed("palette-claims-32767x32767.png"),
                                                         BitmapFuzzSeed("rgb-claims-20000x20000.png"),
                                                         BitmapFuzzSeed("tga-claims-34435x34435.tga")};
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzBitmap, small, 800), 2u * 801u);
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzBitmap, oversized, 0), 3u);
}

// The process's peak address space in bytes (VmPeak).
size_t BitmapFuzzPeak()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmPeak:", 0) == 0)
            return static_cast<size_t>(std::stoull(line.substr(7))) * 1024;
    return 0;
}

// Refused from its header, a picture claiming more pixels than the decoder
// allows has nothing sized by that claim: the image library's modules that
// cannot scale (TGA, BMP) would allocate it before scaling it down. Claims
// of 32767 x 16400 pixels, above the cap and small enough for the address
// space to take, so that such an allocation would show in the peak. In a
// child, whose peak is its own.
TEST(BitmapFuzz, OversizedClaimsAllocateNothingOfTheirSize)
{
    std::vector<uint8_t> tga = BitmapFuzzSeed("tga-claims-34435x34435.tga");
    ASSERT_EQ(tga.size(), 31u);
    std::vector<uint8_t> bmp(54, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[10] = 54;
    bmp[14] = 40;
    bmp[26] = 1;
    bmp[28] = 32;
    const auto put16 = [](std::vector<uint8_t>& bytes, size_t at, unsigned value) {
        bytes[at] = static_cast<uint8_t>(value);
        bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    put16(tga, 12, 32767);
    put16(tga, 14, 16400);
    put16(bmp, 18, 32767);
    put16(bmp, 22, 16400);
    EXPECT_EXIT(
        {
            Status status = Status::Ok;
            (void)Bitmap::FromEncoded(bmp.data(), 2, status); // the library's first use
            const size_t before = BitmapFuzzPeak();
            const bool refused = !Bitmap::FromEncoded(tga.data(), tga.size(), status) &&
                                 !Bitmap::FromEncoded(bmp.data(), bmp.size(), status);
            std::_Exit(refused && BitmapFuzzPeak() - before < (size_t(256) << 20) ? 0 : 97);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
