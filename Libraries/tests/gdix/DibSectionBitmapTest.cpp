/*
 * Checks a bitmap holder that can reuse its pixel memory, the BMP files written from its pictures,
 * and the painting of control backgrounds. The file tests draw a few known pixels, save, then
 * examine the raw bytes; one also loads the file again through Bitmap::FromFile. Output goes to a
 * folder under the build directory and is left there after the run. Background colours are read
 * from a snapshot, with a fake parent standing in for the real control.
 */
#include <gdix/DibSectionBitmap.h>

#include <plat/Text.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace plat::gdi;

namespace {

std::filesystem::path Folder()
{
    auto p = std::filesystem::path(QV_BINARY_DIR) / "test-pictures" / "gdix";
    std::filesystem::create_directories(p);
    return p;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads little-endian whatever the host order: bytes 36 00 00 00 give 54. There is no bounds
// check, so at + 3 must lie inside the vector.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

} // namespace

TEST(DibSectionBitmap, CreateRemembersSizeAndDepth)
{
    CDibSectionBitmap d;
    d.Create(Size{5, 3}, 1);
    ASSERT_NE(d.GetBitmap(), nullptr);
    EXPECT_EQ(d.GetSize(), (Size{5, 3}));
    EXPECT_EQ(d.GetBitCount(), 1);
    EXPECT_TRUE(d.GetBitmap()->IsDibSection());
    EXPECT_EQ(d.GetBitmap()->Palette(), (std::vector<ARGB>{0xFF000000, 0xFFFFFFFF}));
    d.Create(Size{5, 3}, 8);
    // Entry 1 is white in a 1-bit table but black in an 8-bit one.
    EXPECT_EQ(d.GetBitmap()->Palette()[1], 0xFF000000u);
    // A refused depth also drops the picture already held: the first pass starts with a live 8-bit
    // bitmap and ends with none, its size and bit count back to zero.
    for (int bad : {0, 7, 64}) {
        d.Create(Size{5, 3}, bad);
        EXPECT_EQ(d.GetBitmap(), nullptr);
        EXPECT_EQ(d.GetSize(), Size{});
        EXPECT_EQ(d.GetBitCount(), 0);
    }
    // An empty size gives no bitmap even though the depth is valid.
    d.Create(Size{0, 3}, 24);
    EXPECT_EQ(d.GetBitmap(), nullptr);
}

// A second picture into the same bitmap: while the memory held is large
// enough for the new rows the bitmap keeps its memory (cleared), otherwise
// it gets new memory; a refused bit count still drops the bitmap.
TEST(DibSectionBitmap, ASmallerPictureReusesTheMemory)
{
    CDibSectionBitmap d;
    // Rows of 500 x 4 = 2000 bytes, 60 of them: 120000 bytes are held from here on.
    d.Create(Size{500, 60}, 32);
    ASSERT_NE(d.GetBitmap(), nullptr);
    Bitmap* first = d.GetBitmap();
    const uint8_t* memory = first->Scan0();
    first->SetPixel(3, 2, 0xFF123456);

    d.Create(Size{500, 25}, 32);
    // The Bitmap object itself is kept as well as its memory, so pointers to it survive a smaller
    // picture.
    ASSERT_EQ(d.GetBitmap(), first);
    EXPECT_EQ(d.GetBitmap()->Scan0(), memory);
    EXPECT_EQ(d.GetSize(), (Size{500, 25}));
    EXPECT_EQ(d.GetBitmap()->Height(), 25);
    EXPECT_TRUE(d.GetBitmap()->IsDibSection());
    ARGB c = 1;
    EXPECT_EQ(d.GetBitmap()->GetPixel(3, 2, c), Status::Ok);
    EXPECT_EQ(c & 0x00FFFFFFu, 0u) << "the reused memory starts cleared";

    // Back to the first size, the memory still holds it; a 1-bit picture
    // gets its black and white table.
    d.Create(Size{500, 60}, 32);
    EXPECT_EQ(d.GetBitmap()->Scan0(), memory);
    // 40 pixels at 1 bit take 5 bytes, padded to 8, so 320 bytes in all. A change of depth does
    // not prevent the reuse.
    d.Create(Size{40, 40}, 1);
    EXPECT_EQ(d.GetBitmap()->Scan0(), memory);
    EXPECT_EQ(d.GetBitmap()->Palette(), (std::vector<ARGB>{0xFF000000, 0xFFFFFFFF}));
    EXPECT_EQ(d.GetBitCount(), 1);

    // One row more needs 122000 bytes, which exceeds the 120000 held. The old addresses are not
    // compared after this, as new memory could land at the same place.
    d.Create(Size{500, 61}, 32);
    ASSERT_NE(d.GetBitmap(), nullptr);
    EXPECT_EQ(d.GetBitmap()->Height(), 61);
    EXPECT_EQ(d.GetBitmap()->Stride(), 2000);

    d.Create(Size{500, 10}, 7);
    EXPECT_EQ(d.GetBitmap(), nullptr);
    EXPECT_EQ(d.GetBitCount(), 0);
}

// Each depth written as a file, checked byte by byte in its headers and read
// back by another reader (the image loader library).
TEST(DibSectionBitmap, FilesOfEveryDepthReadBackElsewhere)
{
    // offset is 54 bytes of headers plus 4 per table colour: 54 + 4 x 16 = 118 for 4 bits.
    // rowBytes rounds five pixels up to a multiple of 4: 15 to 16 at 24 bits, 10 to 12 at 16 bits.
    // A 32-bit picture is saved with 24 bits.
    struct Row { int bits; int fileBits; uint32_t offset; uint32_t rowBytes; };
    const Row rows[] = {
        {1, 1, 62, 4}, {4, 4, 118, 4}, {8, 8, 1078, 8}, {24, 24, 54, 16}, {32, 24, 54, 16}, {16, 16, 54, 12},
    };
    const int width = 5, height = 3;
    for (const auto& r : rows) {
        CDibSectionBitmap d;
        d.Create(Size{width, height}, r.bits);
        Bitmap& b = *d.GetBitmap();
        // Table depths need both test colours in the table first, so that SetPixel can find exact
        // matches.
        if (r.bits <= 8) {
            b.Palette()[1] = 0xFFFF0000;  // 1-bit: white becomes red
            b.Palette()[0] = 0xFF00FF00;
        }
        // Top row red at x = 0, bottom row red at x = 4; the rest the first
        // table colour, or green.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                b.SetPixel(x, y, 0xFF00FF00);
        // Red in two opposite corners reveals a flipped or mirrored file, which would have its red
        // at (0, 2) and (4, 0) instead.
        b.SetPixel(0, 0, 0xFFFF0000);
        b.SetPixel(4, 2, 0xFFFF0000);
        const auto path = Folder() / ("dib" + std::to_string(r.bits) + ".bmp");
        ASSERT_TRUE(SaveBitmapFile(plat::text::FromUtf8(path.string()), &b)) << r.bits;
        const std::vector<uint8_t> f = ReadAll(path);
        ASSERT_GE(f.size(), 54u);
        EXPECT_EQ(f[0], 'B');
        EXPECT_EQ(f[1], 'M');
        EXPECT_EQ(U32(f, 2), f.size()) << r.bits;
        EXPECT_EQ(U32(f, 10), r.offset) << r.bits;
        EXPECT_EQ(U32(f, 14), 40u);
        EXPECT_EQ(U32(f, 18), uint32_t(width));
        EXPECT_EQ(U32(f, 22), uint32_t(height));  // bottom-up
        EXPECT_EQ(U16(f, 28), r.fileBits);
        EXPECT_EQ(U32(f, 30), 0u);
        EXPECT_EQ(U32(f, 34), r.rowBytes * height) << r.bits;
        EXPECT_EQ(f.size(), r.offset + r.rowBytes * height) << r.bits;

        Status st;
        auto back = Bitmap::FromFile(path.string(), st);
        ASSERT_TRUE(back) << r.bits << " bits: " << int(st);
        ASSERT_EQ(back->Width(), width);
        ASSERT_EQ(back->Height(), height);
        ARGB c = 0;
        back->GetPixel(0, 0, c);
        // The mask keeps the top five bits of each channel, because a 16-bit pixel may not hold
        // more. Alpha has to be exactly 0xFF.
        EXPECT_EQ(c & 0xFFF8F8F8u, 0xFFF80000u) << r.bits;
        back->GetPixel(4, 2, c);
        EXPECT_EQ(c & 0xFFF8F8F8u, 0xFFF80000u) << r.bits;
        back->GetPixel(2, 1, c);
        EXPECT_EQ(c & 0xFFF8F8F8u, 0xFF00F800u) << r.bits;
    }
}

TEST(DibSectionBitmap, ThirtyTwoBitRowsArePaddedTo24BitWords)
{
    CDibSectionBitmap d;
    d.Create(Size{5, 2}, 32);
    d.GetBitmap()->SetPixel(4, 1, 0xFF112233);
    const auto path = Folder() / "dib32-padding.bmp";
    ASSERT_TRUE(SaveBitmapFile(plat::text::FromUtf8(path.string()), d.GetBitmap()));
    const std::vector<uint8_t> f = ReadAll(path);
    // Five pixels of 3 bytes are 15, padded to 16, and there are two rows.
    ASSERT_EQ(f.size(), 54u + 2 * 16);
    // The last memory row comes first: pixel 4 at bytes 12..14, then one pad byte.
    EXPECT_EQ(f[54 + 12], 0x33);
    // Within a pixel the file stores blue, green, red, so 0x112233 appears as 33 22 11.
    EXPECT_EQ(f[54 + 13], 0x22);
    EXPECT_EQ(f[54 + 14], 0x11);
    EXPECT_EQ(f[54 + 15], 0x00);
}

TEST(DibSectionBitmap, BitFieldPixelsFillTheTopBitsOfEachByte)
{
    CDibSectionBitmap d;
    d.Create(Size{2, 1}, 16);
    Bitmap& b = *d.GetBitmap();
    // Five bits of red, six of green and five of blue. With these masks the file gets 24 bits,
    // while the 16-bit picture in the depth table above, whose masks are not set, stays at 16.
    b.SetMasks(0xF800, 0x07E0, 0x001F);
    b.Row(0)[0] = 0xFF;  // 0xFFFF: every channel full
    b.Row(0)[1] = 0xFF;
    b.Row(0)[2] = 0x20;  // 0x0020: green 1 (of 63)
    b.Row(0)[3] = 0x00;
    const auto path = Folder() / "dib16-bitfields.bmp";
    ASSERT_TRUE(SaveBitmapFile(plat::text::FromUtf8(path.string()), &b));
    const std::vector<uint8_t> f = ReadAll(path);
    EXPECT_EQ(U16(f, 28), 24);
    const std::vector<uint8_t> row(f.begin() + 54, f.end());
    // Channels are shifted up and the low bits stay zero: 31 << 3 = 0xF8, 63 << 2 = 0xFC, and
    // green 1 becomes 4. Six pixel bytes plus two of padding make the row.
    EXPECT_EQ(row, (std::vector<uint8_t>{0xF8, 0xFC, 0xF8, 0x00, 0x04, 0x00, 0, 0}));
}

TEST(DibSectionBitmap, DeviceBitmapsAreRefusedWithoutAFile)
{
    Bitmap ddb(4, 4, PixelFormat::Rgb32);
    const auto path = Folder() / "not-a-dib.bmp";
    // Removes what an earlier run may have left, so that the exists check speaks for this call.
    std::filesystem::remove(path);
    EXPECT_FALSE(SaveBitmapFile(plat::text::FromUtf8(path.string()), &ddb));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(SaveBitmapFile(plat::text::FromUtf8(path.string()), nullptr));
    CDibSectionBitmap d;
    d.Create(Size{2, 2}, 24);
    // A path that cannot be opened is reported by the return value, not by an exception.
    EXPECT_FALSE(SaveBitmapFile(L"/nonexistent-folder/x.bmp", d.GetBitmap()));
}

namespace {

// Gives a preset answer and counts the questions. The counter is mutable because the overridden
// method is const.
struct FakeParent : CControlBackgroundSource {
    std::optional<ARGB> answer;
    mutable int asked = 0;
    std::optional<ARGB> ParentStaticBackground() const override
    {
        ++asked;
        return answer;
    }
};

} // namespace

// The button face colour is used both when there is no parent and when the parent has no answer.
// Each call paints its own quarter, and the fourth stays white to show that painting keeps to its
// rectangle.
TEST(DibSectionBitmap, ControlBackgrounds)
{
    auto dc = DeviceContext::CreateImage(10, 10);
    FakeParent parent;
    PaintControlBackground(*dc, nullptr, RectL{0, 0, 5, 5});
    parent.answer = 0xFF336699;
    PaintControlBackground(*dc, &parent, RectL{5, 0, 10, 5});
    parent.answer.reset();
    PaintControlBackground(*dc, &parent, RectL{0, 5, 5, 10});
    auto snap = dc->Snapshot();
    ARGB c = 0;
    snap->GetPixel(2, 2, c);
    EXPECT_EQ(c, ButtonFaceColour);
    snap->GetPixel(7, 2, c);
    EXPECT_EQ(c, 0xFF336699u);
    snap->GetPixel(2, 7, c);
    EXPECT_EQ(c, ButtonFaceColour);
    snap->GetPixel(7, 7, c);
    EXPECT_EQ(c, 0xFFFFFFFFu);  // untouched
    // Printing: white, and the parent is not even asked.
    const auto pdf = Folder() / "background.pdf";
    auto printer = DeviceContext::CreatePdf(pdf.string(), 100, 100);
    // The screen calls above have raised the counter, so it restarts here. An answer is set as
    // well, to show that the parent is skipped even when it has one.
    parent.asked = 0;
    parent.answer = 0xFF000000;
    PaintControlBackground(*printer, &parent, RectL{0, 0, 50, 50});
    EXPECT_EQ(parent.asked, 0);
    EXPECT_EQ(printer->Close(), Status::Ok);
}
