#include "geotiff/BuildPalette.h"

#include <gdix/BitmapLockbits.h>
#include <gdix/ChartPalette.h>
#include <gdix/PixelIterator.h>
#include <gdix/QuantizingPaletteCreator.h>

#include <plat/gdi/Bitmap.h>
#include <qvx/ProgressMonitor.h>

#include <algorithm>

namespace ras {

namespace {

// The part of a locked tile that lies inside the image: the tiles at the
// right and bottom edges reach past it, and what lies there is no colour
// of the image.
class CPaletteTileInImage {
public:
    CPaletteTileInImage(const gdix::CBitmapLockbits& lock, int32_t width, int32_t height)
        : m_lock(lock), m_width(width), m_height(height)
    {
    }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    COLORREF GetPixel(int32_t x, int32_t y) const { return m_lock.GetPixel(x, y); }

private:
    const gdix::CBitmapLockbits& m_lock;
    int32_t m_width;
    int32_t m_height;
};

} // namespace

void BuildPalette(const std::vector<std::shared_ptr<CGeoTiffTiles>>& panels,
                  const std::vector<uint32_t>& fixedColours, gdix::CChartPalette& palette,
                  qvx::CProgressMonitor& monitor)
{
    gdix::CQuantizingPaletteCreator creator(kChartPaletteColours, fixedColours);
    // Row by row: the tiles of a strip image come from one band of rows
    // kept at a time, so a walk down the columns would read every band
    // again for each column.
    for (const std::shared_ptr<CGeoTiffTiles>& tiles : panels)
        for (int32_t row = 0; row < tiles->GetTilesDown(); ++row)
            for (int32_t column = 0; column < tiles->GetTilesAcross(); ++column) {
                {
                    const gdix::CBitmapLockbits lock(tiles->ReadTile(column, row), plat::gdi::PixelFormat::Argb32);
                    const int32_t width = std::min(lock.GetWidth(), tiles->GetWidth() - column * tiles->GetTileWidth());
                    const int32_t height =
                        std::min(lock.GetHeight(), tiles->GetHeight() - row * tiles->GetTileHeight());
                    if (width > 0 && height > 0) {
                        const CPaletteTileInImage inImage(lock, width, height);
                        gdix::CPixelIteratorConcrete<CPaletteTileInImage> pixels(inImage);
                        creator.Quantizer().AddPixels(pixels);
                    }
                }
                monitor.Step(true);
            }
    palette.Create(creator);
}

} // namespace ras
