// Shared helpers of the drawing-surface tests.
#pragma once

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>

#include <filesystem>
#include <string>

namespace gdi_test {

// Pictures the tests write for people to look at, under the build folder.
inline std::filesystem::path PictureFolder()
{
    std::filesystem::path p = std::filesystem::path(QV_BINARY_DIR) / "test-pictures" / "gdi";
    std::filesystem::create_directories(p);
    return p;
}

inline plat::gdi::ARGB PixelAt(const plat::gdi::DeviceContext& dc, int x, int y)
{
    auto snap = dc.Snapshot();
    plat::gdi::ARGB c = 0;
    snap->GetPixel(x, y, c);
    return c;
}

} // namespace gdi_test
