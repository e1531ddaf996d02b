// Shared helpers of the CGM symbol and line-style drawing tests: a white
// canvas at 96 dots per inch, pixel reads, pictures written for looking at
// (QV_PICTURE_DIR, else the test's temporary folder), and the symbol and
// line-style metafiles the tests write.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <plat/gdi/Graphics.h>
#include <qvtest/vpf/CgmWriter.h>
#include <vpf/CgmSymbol.h>

#include "CgmTestSupport.h"

namespace cgmdrawtest {

constexpr int kDpi = 96;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00C000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kYellow = 0xFFFFC000u;

// Pixels per millimetre at the tests' resolution.
constexpr double kPxPerMm = kDpi / 25.4;

// The colour table the written metafiles start with: 0 black, 1 white,
// 2 red, 3 green, 4 blue, 5 yellow.
inline cgmtest::CCgmWriter& StandardColours(cgmtest::CCgmWriter& w)
{
    return w.ColourTable(0, {kBlack, kWhite, kRed, kGreen, kBlue, kYellow});
}

class CCanvas {
public:
    CCanvas(int width, int height) : bitmap(width, height, plat::gdi::PixelFormat::Argb32)
    {
        graphics = std::make_unique<plat::gdi::Graphics>(bitmap);
        graphics->Clear(kWhite);
    }

    // The pixel, the drawing flushed first; white outside the canvas.
    uint32_t At(int x, int y)
    {
        graphics->Flush();
        plat::gdi::ARGB c = kWhite;
        if (bitmap.GetPixel(x, y, c) != plat::gdi::Status::Ok)
            return kWhite;
        return c;
    }
    uint32_t AtF(double x, double y) { return At(int(std::floor(x)), int(std::floor(y))); }

    // Every pixel, row by row.
    std::vector<uint32_t> Pixels()
    {
        graphics->Flush();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x) {
                plat::gdi::ARGB c = 0;
                bitmap.GetPixel(x, y, c);
                pixels.push_back(c);
            }
        return pixels;
    }

    // Pixels of the colour in the rectangle [x0, x1) x [y0, y1).
    int Count(uint32_t colour, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1)
    {
        graphics->Flush();
        if (x1 < 0)
            x1 = bitmap.Width();
        if (y1 < 0)
            y1 = bitmap.Height();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                plat::gdi::ARGB c = 0;
                n += bitmap.GetPixel(x, y, c) == plat::gdi::Status::Ok && c == colour;
            }
        return n;
    }

    // The bounds of the pixels that are not white: x0, y0, x1, y1 (exclusive);
    // all -1 when there are none.
    std::vector<int> Inked()
    {
        graphics->Flush();
        std::vector<int> b{-1, -1, -1, -1};
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x) {
                plat::gdi::ARGB c = 0;
                bitmap.GetPixel(x, y, c);
                if (c == kWhite)
                    continue;
                if (b[0] < 0) {
                    b = {x, y, x + 1, y + 1};
                    continue;
                }
                b[0] = std::min(b[0], x);
                b[1] = std::min(b[1], y);
                b[2] = std::max(b[2], x + 1);
                b[3] = std::max(b[3], y + 1);
            }
        return b;
    }

    // Writes the picture to look at.
    void Save(const std::string& name)
    {
        graphics->Flush();
        const char* env = std::getenv("QV_PICTURE_DIR");
        const std::filesystem::path dir = std::filesystem::path(env ? env : ::testing::TempDir()) / "vpf-cgm";
        std::filesystem::create_directories(dir);
        EXPECT_EQ(bitmap.SavePng((dir / (name + ".png")).string()), plat::gdi::Status::Ok);
    }

    plat::gdi::Bitmap bitmap;
    std::unique_ptr<plat::gdi::Graphics> graphics;
};

// A symbol of the symbol frame written by the callback (the body between
// the standard colours and END PICTURE).
template <class F>
std::unique_ptr<vpf::CCgmSymbol> WrittenSymbol(F&& body, double scaleFactor = 0.01,
                                               cgmtest::SCgmPoint low = {0, 0}, cgmtest::SCgmPoint high = {1000, 1000},
                                               const std::wstring& name = L"test")
{
    cgmtest::CCgmWriter w = cgmtest::SymbolFrame("symbol", 16, scaleFactor, low, high);
    StandardColours(w);
    body(w);
    const vpf::CCgmBaseFile file = cgmtestsupport::Parsed(cgmtestsupport::Finish(w), name);
    return std::make_unique<vpf::CCgmSymbol>(file);
}

} // namespace cgmdrawtest
