/*
 * Checks how an image object is built from encoded bytes in memory and drawn. Empty input gives an
 * object without a picture, undecodable input throws from the constructor, and a copy can still be
 * drawn after its source is destroyed. Drawing goes to an in-memory device whose snapshot is then
 * read back pixel by pixel.
 */
#include <gdix/Bitmap.h>

#include <env/Exception.h>
#include <plat/gdi/Graphics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>


using namespace plat::gdi;

namespace {

// Three red columns on the left and three blue on the right give one sharp edge at x = 3, which
// the drawing test looks for after scaling.
std::vector<char> PngBytes()
{
    Bitmap b(6, 4, PixelFormat::Rgb24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            b.SetPixel(x, y, x < 3 ? 0xFFFF0000 : 0xFF0000FF);
    // Encoded in memory: the test programs run side by side, and a file
    // shared between them could be read while another writes it.
    std::vector<uint8_t> encoded;
    if (b.EncodePng(encoded) != plat::gdi::Status::Ok)
        ADD_FAILURE() << "the picture could not be encoded";
    return std::vector<char>(encoded.begin(), encoded.end());
}

// Runs f and compares the exception with the four expected parts. An exception of another type is
// not caught here and fails the calling test. The file and line pin the place of the throw.
void ExpectUserError(const std::function<void()>& f, const wchar_t* problem, const wchar_t* detail,
                     const wchar_t* file, int line)
{
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), problem);
        EXPECT_EQ(e.GetDetail(), detail);
        EXPECT_EQ(e.GetSourceFile(), file);
        EXPECT_EQ(e.GetSourceLine(), line);
    }
}

} // namespace

TEST(GdixBitmap, NoBytesGiveAWrapperWithoutPicture)
{
    const char none[1] = {0};
    const gdix::CBitmap b(none, 0);
    EXPECT_FALSE(b.HasImage());
    auto dc = DeviceContext::CreateImage(8, 8);
    Graphics g(*dc);
    // Without a picture, Draw does nothing and raises nothing, unlike the size getters below; the
    // surface stays white.
    b.Draw(g, 0, 0, 8, 8);
    ARGB c = 0;
    dc->Snapshot()->GetPixel(4, 4, c);
    EXPECT_EQ(c, 0xFFFFFFFFu);
    ExpectUserError([&] { b.GetWidth(); }, L"CBitmap not initialised", L"Contact quarvane", L"Bitmap.cpp", 191);
    ExpectUserError([&] { b.GetHeight(); }, L"CBitmap not initialised", L"Contact quarvane", L"Bitmap.cpp", 200);
    // A negative length counts as empty input.
    EXPECT_FALSE(gdix::CBitmap(none, -5).HasImage());
}

TEST(GdixBitmap, BytesThatAreNoImageRaiseAtConstruction)
{
    const char junk[] = "GIF89 but not really";
    ExpectUserError([&] { gdix::CBitmap b(junk, int32_t(sizeof junk)); }, L"GDI+ Error", L"Unknown image format",
                    L"StatusEnum.cpp", 64);
    std::vector<char> png = PngBytes();
    png.resize(png.size() / 2);  // cut in the middle of the image data
    ExpectUserError([&] { gdix::CBitmap b(png.data(), int32_t(png.size())); }, L"GDI+ Error",
                    L"Unknown image format", L"StatusEnum.cpp", 64);
}

TEST(GdixBitmap, CopiesShareThePicture)
{
    const std::vector<char> png = PngBytes();
    auto first = std::make_unique<gdix::CBitmap>(png.data(), int32_t(png.size()));
    EXPECT_EQ(first->GetWidth(), 6u);
    EXPECT_EQ(first->GetHeight(), 4u);
    const gdix::CBitmap second(*first);
    first.reset();
    auto dc = DeviceContext::CreateImage(12, 8);
    Graphics g(*dc);
    // Nearest neighbour keeps the edge free of blended colours. At twice the size, source column 3
    // starts at x = 6, so x = 5 is still red and x = 6 is blue.
    g.SetInterpolationMode(InterpolationMode::NearestNeighbor);
    second.Draw(g, 0, 0, 12, 8);  // scaled twice
    auto snap = dc->Snapshot();
    ARGB left = 0, right = 0;
    snap->GetPixel(5, 4, left);
    snap->GetPixel(6, 4, right);
    EXPECT_EQ(left, 0xFFFF0000u);
    EXPECT_EQ(right, 0xFF0000FFu);
}
