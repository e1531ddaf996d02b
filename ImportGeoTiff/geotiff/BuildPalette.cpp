#include "geotiff/BuildPalette.h"

#include <gdix/BitmapLockbits.h>
#include <gdix/ChartPalette.h>
#include <gdix/PixelIterator.h>
#include <gdix/QuantizingPaletteCreator.h>

#include <plat/gdi/Bitmap.h>
#include <qvx/ProgressMonitor.h>

namespace ras {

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
                    const gdix::CBitmapLockbits lock(tiles->GetTile(column, row), plat::gdi::PixelFormat::Argb32);
                    gdix::CPixelIteratorConcrete<gdix::CBitmapLockbits> pixels(lock);
                    creator.Quantizer().AddPixels(pixels);
                }
                monitor.Step(true);
            }
    palette.Create(creator);
}

} // namespace ras
