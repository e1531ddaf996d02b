#include <FuzzReplay.h>

#include <gtest/gtest.h>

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
                                                         BitmapFuzzSeed("rgb-claims-20000x20000.png")};
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzBitmap, small, 800), 2u * 801u);
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzBitmap, oversized, 0), 2u);
}

} // namespace
