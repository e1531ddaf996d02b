/*
 * Checks a wrapper that locks a bitmap and gives out its pixels, and the errors raised when
 * locking fails. Pixels come back as 0x00BBGGRR words, the iterator walks them row by row, and
 * copies of the wrapper hold one lock between them. Failures are caught as env::CExceptionUser;
 * for a failed lock, the context trail also names the step. The tests compare source positions
 * too, so moving code in the tested sources can change the expected numbers.
 */
#include <gdix/BitmapLockbits.h>

#include <gdix/PixelIterator.h>
#include <gdix/StatusEnum.h>

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <utility>
#include <vector>

using plat::gdi::Bitmap;
using plat::gdi::MakeARGB;
using plat::gdi::PixelFormat;
using plat::gdi::Status;

namespace {

std::shared_ptr<Bitmap> ArgbBitmap(int width, int height)
{
    return std::make_shared<Bitmap>(width, height, PixelFormat::Argb32);
}

// Writes the stored word straight into the row, without SetPixel. The 4 * x offset fits 32-bit
// formats only, and x and y are not checked.
void SetWord(Bitmap& b, int x, int y, uint32_t argb)
{
    std::memcpy(b.Row(y) + 4 * x, &argb, 4);
}

} // namespace

TEST(BitmapLockbits, PixelsReadAsColourReferencesWithoutAlpha)
{
    auto bitmap = ArgbBitmap(2, 2);
    SetWord(*bitmap, 1, 1, MakeARGB(128, 17, 34, 51));
    SetWord(*bitmap, 0, 1, MakeARGB(255, 255, 0, 0));
    const gdix::CBitmapLockbits lock(bitmap, PixelFormat::Argb32);
    EXPECT_EQ(lock.GetWidth(), 2);
    EXPECT_EQ(lock.GetHeight(), 2);
    // Alpha 128 is dropped and does not scale the channels: 17, 34, 51 come back unchanged as
    // 0x332211.
    EXPECT_EQ(lock.GetPixel(1, 1), 51u << 16 | 34u << 8 | 17u);
    EXPECT_EQ(lock.GetPixel(0, 1), 0x0000FFu) << "red sits in the low byte";
    EXPECT_EQ(lock.GetPixel(0, 0), 0u);

    // An indexed bitmap is read through its colour table.
    auto indexed = std::make_shared<Bitmap>(3, 1, PixelFormat::Indexed8);
    indexed->Palette()[9] = MakeARGB(255, 1, 2, 3);
    // One byte per pixel, so this is pixel x = 2. Entry 9 holds red 1, green 2, blue 3, which
    // reads as 3 << 16 | 2 << 8 | 1 = 0x030201.
    indexed->Row(0)[2] = 9;
    const gdix::CBitmapLockbits converted(indexed, PixelFormat::Argb32);
    EXPECT_EQ(converted.GetPixel(2, 0), 0x030201u);
}

TEST(BitmapLockbits, WalkVisitsRowsFromTheTopLeft)
{
    // The iterator needs just these three methods from its source. Each pixel value encodes its
    // own position, x in the low byte and y in the next, so 0x102 means x = 2, y = 1.
    struct Positions {
        int32_t GetWidth() const { return 3; }
        int32_t GetHeight() const { return 2; }
        uint32_t GetPixel(int32_t x, int32_t y) const { return uint32_t(x) | uint32_t(y) << 8; }
    } source;
    gdix::CPixelIteratorConcrete<Positions> walk(source);
    gdix::CPixelIterator& pixels = walk;
    std::vector<uint32_t> seen;
    int nextCalls = 0;
    // The comma counts the call before its result is tested, so the final false is counted too: 3
    // x 2 pixels plus one. Next has to run before the first Pixel.
    while (++nextCalls, pixels.Next())
        seen.push_back(pixels.Pixel());
    EXPECT_EQ(seen, (std::vector<uint32_t> {0x000, 0x001, 0x002, 0x100, 0x101, 0x102}));
    EXPECT_EQ(nextCalls, 7) << "the seventh Next is false";
}

TEST(BitmapLockbits, CopiesShareOneLockUntilTheLastGoes)
{
    auto bitmap = ArgbBitmap(4, 4);
    auto other = ArgbBitmap(1, 1);
    {
        auto original = std::make_unique<gdix::CBitmapLockbits>(bitmap, PixelFormat::Argb32);
        gdix::CBitmapLockbits copy(*original);
        // Held by pointer so that it can be destroyed while the copy lives on.
        original.reset();
        EXPECT_TRUE(bitmap->IsLocked()) << "the copy keeps the lock";
        EXPECT_EQ(copy.GetWidth(), 4);

        gdix::CBitmapLockbits assigned(other, PixelFormat::Argb32);
        assigned = copy;
        EXPECT_FALSE(other->IsLocked()) << "assignment releases the last hold on the old lock";
        // Both sides already share one lock here, so the assignment must not let the hold drop to
        // zero on the way.
        copy = assigned;
        EXPECT_TRUE(bitmap->IsLocked());
    }
    EXPECT_FALSE(bitmap->IsLocked());
    EXPECT_EQ(bitmap->GetStatus(), Status::Ok);
}

TEST(BitmapLockbits, FailuresNameTheStepAndTheStatus)
{
    try {
        gdix::CBitmapLockbits lock(nullptr, PixelFormat::Argb32);
        ADD_FAILURE() << "no exception";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"CBitmapLockbits not initialised");
        EXPECT_EQ(e.GetDetail(), L"Contact quarvane");
        EXPECT_EQ(e.GetSourceFile(), L"BitmapLockbits.cpp");
    }

    // More than the bitmap memory limit: the creation's failure surfaces on locking.
    auto huge = std::make_shared<Bitmap>(1 << 20, 1 << 20, PixelFormat::Argb32);
    // Empties the trail of whatever the failure above left, so that the size of 1 below counts
    // this failure alone.
    env::TakeContextTrail(env::ThreadContextTrail());
    try {
        gdix::CBitmapLockbits lock(huge, PixelFormat::Argb32);
        ADD_FAILURE() << "no exception";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"GDI+ Error");
        EXPECT_EQ(e.GetDetail(), L"Out of memory/generic construction error");
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        ASSERT_EQ(trail.size(), 1u);
        EXPECT_EQ(trail[0].description, L"Loading image");
        EXPECT_EQ(trail[0].sourceFile, L"BitmapLockbits.cpp");
        EXPECT_EQ(trail[0].line, 37);
    }
    EXPECT_EQ(huge->GetStatus(), Status::Ok) << "locking took the status";

    // A bitmap locked elsewhere fails in the locking step.
    auto busy = ArgbBitmap(2, 2);
    plat::gdi::BitmapData held;
    // This lock stays held for the rest of the test, which makes the wrapper's own attempt the
    // second one.
    ASSERT_EQ(busy->LockBits({0, 0, 2, 2}, plat::gdi::ImageLockMode::Read, PixelFormat::Argb32, held), Status::Ok);
    try {
        gdix::CBitmapLockbits lock(busy, PixelFormat::Argb32);
        ADD_FAILURE() << "no exception";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetDetail(), L"Object in wrong state");
        // The trail was emptied when it was taken in the previous case, so one entry is again the
        // full count.
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        ASSERT_EQ(trail.size(), 1u);
        EXPECT_EQ(trail[0].description, L"Locking image information for fast retrieval");
        EXPECT_EQ(trail[0].line, 42);
    }
}

TEST(BitmapLockbits, StatusChecksOfSystemErrorsAndUnknownStatuses)
{
    struct Row { Status status; std::wstring detail; };
    const Row rows[] = {
        {Status::Win32Error, L"Win32 Error. Last win32 error: No such file or directory"},
        {Status(21), L"Unknown error"},
    };
    for (const Row& r : rows) {
        try {
            // The failed system call right before the check.
            ASSERT_LT(::open("/nonexistent-folder/for-the-status-test", O_RDONLY), 0);
            // The Win32Error text comes from errno, here ENOENT. A call placed between the failed
            // open and this check could overwrite errno and change the detail.
            gdix::CheckStatus(r.status);
            ADD_FAILURE() << "no exception";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"GDI+ Error");
            EXPECT_EQ(e.GetDetail(), r.detail);
            EXPECT_EQ(e.GetSourceLine(), 64);
        }
    }
}
