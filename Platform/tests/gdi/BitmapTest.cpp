/*
 * Exercises bitmaps first in memory (row layout, pixel access, locks, status and rotation), then
 * through files, encoders and damaged input. Failures are read from a Status, which a bitmap keeps
 * for itself or a call returns or fills in. Pictures that are saved go to the common test picture
 * folder. The last part builds PNGs chunk by chunk, so that a header can claim more than the data
 * holds, and decodes the oversized ones in child processes with a limited address space.
 */
#include <plat/gdi/Bitmap.h>

#include "GdiTestMain.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace plat::gdi;

// The expected stride is the row's bits rounded up to 32 and given in bytes. Indexed1 at width 33
// needs 33 bits, so two words or 8 bytes; Rgb24 at width 5 needs 120 bits, so four words or 16
// bytes.
TEST(GdiBitmap, RowsArePaddedToWholeWordsForEveryFormat)
{
    struct Row { PixelFormat format; int width; int stride; };
    const Row rows[] = {
        {PixelFormat::Indexed1, 5, 4}, {PixelFormat::Indexed1, 33, 8},
        {PixelFormat::Indexed4, 9, 8}, {PixelFormat::Indexed8, 5, 8},
        {PixelFormat::Rgb16, 3, 8},    {PixelFormat::Rgb24, 5, 16},
        {PixelFormat::Rgb32, 5, 20},   {PixelFormat::Argb32, 1, 4},
    };
    for (const auto& r : rows) {
        Bitmap b(r.width, 2, r.format);
        EXPECT_EQ(b.Stride(), r.stride) << int(r.format) << " width " << r.width;
        // An indexed bitmap has its full table from the start, 2, 16 or 256 entries; the other
        // formats have none.
        EXPECT_EQ(b.Palette().size(), IsIndexed(r.format) ? size_t(1) << BitsPerPixel(r.format) : 0u);
    }
}

TEST(GdiBitmap, PixelsRoundTripInEachFormat)
{
    struct Row { PixelFormat format; ARGB in; ARGB out; };
    const Row rows[] = {
        {PixelFormat::Rgb24, 0xFF123456, 0xFF123456},
        {PixelFormat::Rgb32, 0x80123456, 0xFF123456},   // no alpha kept
        {PixelFormat::Argb32, 0x80123456, 0x80123456},
        {PixelFormat::PArgb32, 0xFFABCDEF, 0xFFABCDEF},
        {PixelFormat::Rgb16, 0xFFFF0000, 0xFFFF0000},    // 5-5-5 keeps pure channels
        {PixelFormat::Rgb16, 0xFF00FF00, 0xFF00FF00},    // 5-6-5 too
    };
    for (const auto& r : rows) {
        Bitmap b(3, 3, r.format);
        // The masks say where each channel lies in the 16 bits, so they have to be set before the
        // pixel is written.
        if (r.format == PixelFormat::Rgb16 && r.in == 0xFF00FF00)
            b.SetMasks(0xF800, 0x07E0, 0x001F);  // 5-6-5 bit fields
        ASSERT_EQ(b.SetPixel(2, 1, r.in), Status::Ok);
        ARGB got = 0;
        ASSERT_EQ(b.GetPixel(2, 1, got), Status::Ok);
        EXPECT_EQ(got, r.out) << int(r.format);
        ARGB other = 1;
        b.GetPixel(0, 0, other);
        EXPECT_NE(other, r.out) << "neighbour untouched";
    }
}

// Pixel 7 is written and its neighbours are read, because packed formats share bytes. With 4 bits,
// pixels 6 and 7 lie in one byte; with 1 bit, pixel 7 is the last of its byte and pixel 8 the
// first of the next.
TEST(GdiBitmap, IndexedPixelsTakeTheNearestTableColour)
{
    for (PixelFormat f : {PixelFormat::Indexed1, PixelFormat::Indexed4, PixelFormat::Indexed8}) {
        Bitmap b(9, 2, f);
        // Makes white the entry nearest to 0xFFF0F0F0, so reading back gives the table's colour
        // and not the one passed in.
        b.Palette()[1] = 0xFFFFFFFF;
        ASSERT_EQ(b.SetPixel(7, 1, 0xFFF0F0F0), Status::Ok);
        ARGB c = 0;
        b.GetPixel(7, 1, c);
        EXPECT_EQ(c, 0xFFFFFFFFu);
        b.GetPixel(6, 1, c);
        EXPECT_EQ(c, 0xFF000000u);
        b.GetPixel(8, 1, c);
        EXPECT_EQ(c, 0xFF000000u);
    }
}

TEST(GdiBitmap, OutOfRangePixelsAndSizesAreRefused)
{
    Bitmap b(2, 2, PixelFormat::Rgb24);
    ARGB c;
    EXPECT_EQ(b.GetPixel(2, 0, c), Status::InvalidParameter);
    EXPECT_EQ(b.SetPixel(-1, 0, 0), Status::InvalidParameter);
    EXPECT_EQ(Bitmap(0, 5, PixelFormat::Rgb24).GetStatus(), Status::InvalidParameter);
    // 2^20 by 2^20 pixels of 4 bytes would be 2^42 bytes; the refusal shows as a status on the
    // object, not as an exception.
    EXPECT_EQ(Bitmap(1 << 20, 1 << 20, PixelFormat::Rgb32).GetStatus(), Status::OutOfMemory);
    EXPECT_EQ(Bitmap::CreateDibSection(4, 4, 7), nullptr);
}

TEST(GdiBitmap, LocksPointIntoThePixelsOrConvertToArgb)
{
    Bitmap b(5, 3, PixelFormat::Indexed8);
    b.Palette()[7] = MakeARGB(255, 10, 20, 30);
    // Writes the index itself, past the colour search of SetPixel, into the last pixel of the
    // picture.
    b.Row(2)[4] = 7;

    BitmapData own;
    ASSERT_EQ(b.LockBits({1, 1, 4, 2}, ImageLockMode::ReadWrite, PixelFormat::Indexed8, own), Status::Ok);
    EXPECT_TRUE(b.IsLocked());
    // With the bitmap's own format the lock hands out its memory: the rectangle starts at column 1
    // of row 1, one byte per pixel, and rows are still a full stride apart.
    EXPECT_EQ(own.Scan0, b.Row(1) + 1);
    EXPECT_EQ(own.Stride, b.Stride());
    BitmapData second;
    // One lock at a time, even when the second only reads.
    EXPECT_EQ(b.LockBits({0, 0, 5, 3}, ImageLockMode::Read, PixelFormat::Indexed8, second), Status::WrongState);
    EXPECT_FALSE(Bitmap(b).IsLocked()) << "a copy holds no lock";
    ASSERT_EQ(b.UnlockBits(own), Status::Ok);
    EXPECT_FALSE(b.IsLocked());
    EXPECT_EQ(b.UnlockBits(own), Status::WrongState);

    BitmapData argb;
    ASSERT_EQ(b.LockBits({0, 0, 5, 3}, ImageLockMode::ReadWrite, PixelFormat::Argb32, argb), Status::Ok);
    // Another format means a separate buffer, sized for the rectangle: 5 pixels of 4 bytes.
    EXPECT_EQ(argb.Stride, 20);
    uint32_t word;
    // Row 2 at 20 bytes a row plus column 4 at 4 bytes is offset 56, the pixel given index 7
    // above.
    std::memcpy(&word, argb.Scan0 + 2 * 20 + 4 * 4, 4);
    EXPECT_EQ(word, MakeARGB(255, 10, 20, 30));
    word = MakeARGB(255, 9, 19, 31);  // nearest table colour is 7 again
    std::memcpy(argb.Scan0 + 4 * 4, &word, 4);
    ASSERT_EQ(b.UnlockBits(argb), Status::Ok);
    EXPECT_EQ(b.Row(0)[4], 7) << "a writing lock is written back";

    struct Row { Rect rect; PixelFormat format; Status status; };
    const Row refused[] = {
        {{0, 0, 6, 3}, PixelFormat::Indexed8, Status::InvalidParameter},  // wider than the bitmap
        {{-1, 0, 2, 2}, PixelFormat::Indexed8, Status::InvalidParameter},
        {{0, 0, 0, 3}, PixelFormat::Indexed8, Status::InvalidParameter},
        {{0, 0, 5, 3}, PixelFormat::Rgb24, Status::NotImplemented},
    };
    // The bitmap is unlocked before each try and must stay so, as a refused lock leaves nothing to
    // unlock.
    for (const Row& r : refused) {
        BitmapData d;
        EXPECT_EQ(b.LockBits(r.rect, ImageLockMode::Read, r.format, d), r.status) << r.rect.X << "," << r.rect.Width;
        EXPECT_FALSE(b.IsLocked());
    }
    // A part of an indexed picture as ARGB, with an index past a short
    // colour table (opaque black, as GetPixel gives it).
    Bitmap shortTable(5, 3, PixelFormat::Indexed8);
    // Cut to 4 entries, the table covers indices 0 to 3, so the 200 stored below points past its
    // end.
    shortTable.Palette().resize(4);
    shortTable.Palette()[3] = MakeARGB(255, 1, 2, 3);
    shortTable.Row(1)[2] = 3;
    shortTable.Row(1)[3] = 200;
    BitmapData part;
    ASSERT_EQ(shortTable.LockBits({2, 1, 3, 2}, ImageLockMode::Read, PixelFormat::Argb32, part), Status::Ok);
    const uint32_t* words = reinterpret_cast<const uint32_t*>(part.Scan0);
    // The rectangle starts at column 2 of row 1 and is 3 wide, so words[0] is the pixel with index
    // 3, words[1] the one with 200, and words[3] the first pixel of the next row, still index 0.
    EXPECT_EQ(words[0], MakeARGB(255, 1, 2, 3));
    EXPECT_EQ(words[1], MakeARGB(255, 0, 0, 0));
    EXPECT_EQ(words[3], shortTable.Palette()[0]);
    ASSERT_EQ(shortTable.UnlockBits(part), Status::Ok);

    // A bitmap whose construction failed has no pixels, so even a 1 x 1 rectangle is refused.
    Bitmap empty(1 << 20, 1 << 20, PixelFormat::Argb32);
    BitmapData d;
    EXPECT_EQ(empty.LockBits({0, 0, 1, 1}, ImageLockMode::Read, PixelFormat::Argb32, d), Status::InvalidParameter);
}

TEST(GdiBitmap, TakingTheLastStatusResetsIt)
{
    // A size that cannot be allocated is a simple way to have an error stored. TakeStatus hands it
    // over once and leaves Ok, while GetStatus only reads.
    Bitmap b(1 << 20, 1 << 20, PixelFormat::Argb32);
    EXPECT_EQ(b.TakeStatus(), Status::OutOfMemory);
    EXPECT_EQ(b.GetStatus(), Status::Ok);
    b.SetStatus(Status::Win32Error);
    EXPECT_EQ(b.TakeStatus(), Status::Win32Error);
}

TEST(GdiBitmap, RotateFlipMovesCorners)
{
    // 3 x 2 picture with a marked top-left pixel; where it lands per kind.
    struct Row { RotateFlipType type; int w; int h; int x; int y; };
    // Quarter turns go clockwise and swap the sides: the top-left pixel lands at the top right of
    // the 2 x 3 result, (1, 0). For Rotate180FlipX the turn takes it to (2, 1) and the mirroring
    // along x then to (0, 1).
    const Row rows[] = {
        {RotateFlipType::Rotate90FlipNone, 2, 3, 1, 0},
        {RotateFlipType::Rotate180FlipNone, 3, 2, 2, 1},
        {RotateFlipType::Rotate270FlipNone, 2, 3, 0, 2},
        {RotateFlipType::RotateNoneFlipX, 3, 2, 2, 0},
        {RotateFlipType::Rotate180FlipX, 3, 2, 0, 1},
    };
    for (const auto& r : rows) {
        Bitmap b(3, 2, PixelFormat::Indexed4);
        // Gives the 4-bit picture a red entry, so that SetPixel finds the exact colour.
        b.Palette()[3] = 0xFFFF0000;
        b.SetPixel(0, 0, 0xFFFF0000);
        ASSERT_EQ(b.RotateFlip(r.type), Status::Ok);
        ASSERT_EQ(b.Width(), r.w);
        ASSERT_EQ(b.Height(), r.h);
        ARGB c = 0;
        b.GetPixel(r.x, r.y, c);
        EXPECT_EQ(c, 0xFFFF0000u) << int(r.type);
    }
    // Two half turns must cancel out, here in a format with whole bytes per pixel: (1, 1) goes to
    // (1, 0) and back.
    Bitmap b(3, 2, PixelFormat::Rgb24);
    b.SetPixel(1, 1, 0xFF00FF00);
    b.RotateFlip(RotateFlipType::Rotate180FlipNone);
    b.RotateFlip(RotateFlipType::Rotate180FlipNone);
    ARGB c = 0;
    b.GetPixel(1, 1, c);
    EXPECT_EQ(c, 0xFF00FF00u);
}

TEST(GdiBitmap, PngSavedAndDecodedAgain)
{
    Bitmap b(4, 3, PixelFormat::Argb32);
    b.SetPixel(0, 0, 0xFFFF0000);
    b.SetPixel(3, 2, 0x800000FF);
    const auto path = gdi_test::PictureFolder() / "roundtrip.png";
    ASSERT_EQ(b.SavePng(path.string()), Status::Ok);
    Status st;
    auto back = Bitmap::FromFile(path.string(), st);
    ASSERT_EQ(st, Status::Ok);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width(), 4);
    EXPECT_EQ(back->Height(), 3);
    ARGB c = 0;
    back->GetPixel(0, 0, c);
    EXPECT_EQ(c, 0xFFFF0000u);
    back->GetPixel(3, 2, c);
    EXPECT_EQ(AlphaOf(c), 0x80);
    // Alpha has to match exactly, while the colour may be off by 2, which leaves room for rounding
    // where it is scaled by alpha and back.
    EXPECT_NEAR(BlueOf(c), 0xFF, 2);
}

TEST(GdiBitmap, BytesThatAreNoImageAreRefused)
{
    const char junk[] = "this is not a picture at all";
    Status st = Status::Ok;
    EXPECT_EQ(Bitmap::FromEncoded(junk, sizeof junk, st), nullptr);
    EXPECT_EQ(st, Status::UnknownImageFormat);
    // An empty input counts as a wrong argument, not as an unknown format.
    EXPECT_EQ(Bitmap::FromEncoded(junk, 0, st), nullptr);
    EXPECT_EQ(st, Status::InvalidParameter);
    // A PNG signature followed by nothing.
    const unsigned char cut[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
    // The four bytes after the signature announce a chunk of 13 bytes that does not follow.
    EXPECT_EQ(Bitmap::FromEncoded(cut, sizeof cut, st), nullptr);
    EXPECT_EQ(st, Status::UnknownImageFormat);
    // A BMP header claiming 40000 x 40000 pixels of 24 bits, with no pixels.
    unsigned char huge[54] = {'B', 'M'};
    // The pixels start at 54, after a 14-byte file header and the 40-byte information header.
    // Width and height go to offsets 18 and 22, and 4 bytes each at 24 bits a pixel would promise
    // about 4.8 GB of picture.
    huge[10] = 54;
    huge[14] = 40;
    const uint32_t side = 40000;
    std::memcpy(huge + 18, &side, 4);
    std::memcpy(huge + 22, &side, 4);
    huge[26] = 1;
    huge[28] = 24;
    EXPECT_EQ(Bitmap::FromEncoded(huge, sizeof huge, st), nullptr);
    EXPECT_EQ(st, Status::UnknownImageFormat);
    EXPECT_EQ(Bitmap::FromFile("/nonexistent/x.png", st), nullptr);
    EXPECT_EQ(st, Status::FileNotFound);
}

TEST(GdiBitmap, EncodersByMimeType)
{
    Bitmap b(16, 8, PixelFormat::Rgb24);
    // Red and blue meet at column 8, on the edge of a JPEG block of 8 x 8. The pixels read below
    // lie well inside each half, and the limits are loose because JPEG does not keep colours
    // exactly.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            b.SetPixel(x, y, x < 8 ? 0xFFFF0000 : 0xFF0000FF);
    EXPECT_TRUE(HasEncoder(L"image/jpeg"));
    EXPECT_TRUE(HasEncoder(L"image/png"));
    EXPECT_FALSE(HasEncoder(L"image/x-unknown"));
    const auto jpg = gdi_test::PictureFolder() / "encoded.jpg";
    ASSERT_EQ(b.Save(jpg.string(), L"image/jpeg"), Status::Ok);
    Status st;
    auto back = Bitmap::FromFile(jpg.string(), st);
    ASSERT_TRUE(back);
    ARGB c = 0;
    back->GetPixel(2, 4, c);
    EXPECT_GT(RedOf(c), 200);
    EXPECT_LT(BlueOf(c), 60);
    back->GetPixel(13, 4, c);
    EXPECT_GT(BlueOf(c), 200);
    EXPECT_EQ(b.Save(jpg.string(), L"image/x-unknown"), Status::UnknownImageFormat);
    // Quality ends at 100, so 101 is just out of range.
    EXPECT_EQ(b.SaveJpeg(jpg.string(), 101), Status::InvalidParameter);
    EXPECT_EQ(b.SaveJpeg("/nonexistent/folder/x.jpg"), Status::Win32Error);
}

TEST(GdiBitmap, PalettePngsKeepTheirTableAndIndices)
{
    for (PixelFormat f : {PixelFormat::Indexed1, PixelFormat::Indexed4, PixelFormat::Indexed8}) {
        // Eleven pixels do not fill whole bytes at 1 or 4 bits, so the last column also tests the
        // padding at the end of a packed row.
        Bitmap b(11, 3, f);
        b.Palette()[0] = 0xFF102030;
        b.Palette()[1] = 0x80FF0000;  // half transparent
        b.SetPixel(10, 2, 0x80FF0000);
        b.SetPixel(3, 0, 0x80FF0000);
        const auto path = gdi_test::PictureFolder() / ("palette" + std::to_string(BitsPerPixel(f)) + ".png");
        ASSERT_EQ(b.SavePng(path.string()), Status::Ok);
        Status st;
        auto back = Bitmap::FromFile(path.string(), st);
        ASSERT_TRUE(back) << int(st);
        // Whatever depth was saved, the picture comes back with one byte per pixel, so Row can be
        // indexed by column below. The table keeps the saved size of 2, 16 or 256 entries.
        EXPECT_EQ(back->Format(), PixelFormat::Indexed8);
        ASSERT_EQ(back->Palette().size(), b.Palette().size());
        EXPECT_EQ(back->Palette()[0], 0xFF102030u);
        EXPECT_EQ(back->Palette()[1], 0x80FF0000u);
        EXPECT_EQ(back->Row(2)[10], 1);
        EXPECT_EQ(back->Row(0)[3], 1);
        EXPECT_EQ(back->Row(0)[4], 0);
        // Damaged: cut inside the image data.
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The closing IEND chunk takes 12 bytes and the checksum before it 4, so dropping 20 also
        // loses the last 4 bytes of the compressed pixels.
        bytes.resize(bytes.size() - 20);
        EXPECT_EQ(Bitmap::FromEncoded(bytes.data(), bytes.size(), st), nullptr);
        EXPECT_EQ(st, Status::UnknownImageFormat);
    }
}

namespace {

// Appends one chunk: the body's length with the high byte first, the four letters of the tag, the
// body and a checksum. The length leaves out tag and checksum, so an empty body such as that of
// IEND gives 0.
void BitmapTestPngChunk(std::vector<unsigned char>& out, const char* tag, const std::vector<unsigned char>& body)
{
    const uint32_t n = uint32_t(body.size());
    const unsigned char len[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    out.insert(out.end(), len, len + 4);
    // Taken after the length, because the checksum covers the tag and the body only.
    const size_t start = out.size();
    out.insert(out.end(), tag, tag + 4);
    out.insert(out.end(), body.begin(), body.end());
    const uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    const unsigned char c[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    out.insert(out.end(), c, c + 4);
}

// A PNG whose header claims width x height but which carries only `rows`
// compressed rows of zero pixels (colour type 3: palette, 2: RGB).
std::vector<unsigned char> BitmapTestCraftPng(uint32_t width, uint32_t height, int colourType, uint32_t rows)
{
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The 13 header bytes: width, height, 8 bits per sample, the colour type, and zeros for
    // compression, filter and interlacing.
    std::vector<unsigned char> ihdr = {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                                       uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                                       8, uint8_t(colourType), 0, 0, 0};
    BitmapTestPngChunk(out, "IHDR", ihdr);
    if (colourType == 3)
        BitmapTestPngChunk(out, "PLTE", {0, 0, 0, 255, 255, 255});
    // Each row starts with a filter byte. Forty pixels make 41 bytes with a palette and 121 as
    // RGB.
    const size_t rowBytes = 1 + size_t(width) * (colourType == 3 ? 1 : 3);
    const std::vector<unsigned char> raw(rowBytes * rows, 0);
    // compressBound gives the largest size the result can have, so compress does not run out of
    // room; the vector is then cut to what was used.
    std::vector<unsigned char> packed(compressBound(uLong(raw.size())));
    uLongf packedSize = uLongf(packed.size());
    EXPECT_EQ(compress(packed.data(), &packedSize, raw.data(), uLong(raw.size())), Z_OK);
    packed.resize(packedSize);
    BitmapTestPngChunk(out, "IDAT", packed);
    BitmapTestPngChunk(out, "IEND", {});
    return out;
}

} // namespace

TEST(GdiBitmap, OversizedPngIsRefusedFromItsHeaderWithBoundedMemory)
{
    // Shows first that the hand-made form is valid, so that the refusals below come from the
    // claimed size and not from a malformed file.
    for (int colourType : {3, 2}) {
        // The crafted form decodes while its header tells the truth.
        const auto small = BitmapTestCraftPng(40, 3, colourType, 3);
        Status st = Status::GenericError;
        auto ok = Bitmap::FromEncoded(small.data(), small.size(), st);
        ASSERT_TRUE(ok) << colourType;
        EXPECT_EQ(ok->Width(), 40);
        EXPECT_EQ(ok->Height(), 3);
    }
    struct Case { uint32_t width, height; int colourType; };
    // The last case claims 268,460,031 pixels, just above 2^28 = 268,435,456. At one byte each
    // they would fit below the 400 MB limit set in the child, so that limit alone would not
    // explain a refusal.
    const Case cases[] = {{32767, 32767, 3}, {20000, 20000, 2}, {32767, 8193, 3}};
    for (const auto& c : cases) {
        // Only 4 rows are packed, whatever height is claimed, which keeps the input small.
        const auto bytes = BitmapTestCraftPng(c.width, c.height, c.colourType, 4);
        // A limit on the address space holds for the whole process, so it is set in a child and
        // the test run keeps its own.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // At most 400 MB more address space than the child holds now.
            long pages = 0;
            std::ifstream statm("/proc/self/statm");
            statm >> pages;
            // The first number in statm is the total size in pages, so it is multiplied by the
            // page size before the allowance is added.
            const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(400) << 20);
            const rlimit lim{limit, limit};
            if (setrlimit(RLIMIT_AS, &lim) != 0)
                _exit(3);
            Status status = Status::Ok;
            auto bmp = Bitmap::FromEncoded(bytes.data(), bytes.size(), status);
            // Exit codes: 0 refused as out of memory, 1 decoded after all, 2 refused with another
            // status, 3 limit not set. _exit keeps the child from running the exit handlers it
            // copied from the test program.
            _exit(bmp ? 1 : status == Status::OutOfMemory ? 0 : 2);
        }
        int wstatus = 0;
        ASSERT_EQ(waitpid(child, &wstatus, 0), child);
        // A child that crashed under its limit ends by a signal and has no exit code, so this is
        // checked before the code is read.
        ASSERT_TRUE(WIFEXITED(wstatus)) << c.width << " x " << c.height << " ended by signal " << WTERMSIG(wstatus);
        EXPECT_EQ(WEXITSTATUS(wstatus), 0) << c.width << " x " << c.height << " colour type " << c.colourType;
    }
}
