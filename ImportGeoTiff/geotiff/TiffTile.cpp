/*
 * Reads one whole tile in the constructor and hands it out as a bitmap from GetBitmap. Samples of
 * one or two bytes are read raw, while colour goes through libtiff's RGBA reader and takes four
 * bytes a pixel. While the reducer is gathering, the constructor stops after feeding it, so such a
 * tile is not prepared for GetBitmap.
 */
#include "geotiff/TiffTile.h"

#include "geotiff/TiffHandle.h"

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <tiffio.h>

namespace geotiff {

namespace {

const wchar_t* const kTiffTileSource = L"TiffTile.cpp";
constexpr int ReadingTileLine = 17;
constexpr int RgbaTileFailedLine = 31;
constexpr int RawTileFailedLine = 39;

} // namespace

CTiffTile::CTiffTile(tiff* image, int32_t column, int32_t row, int32_t tileWidth, int32_t tileHeight,
                     int32_t bytesPerPixel, const std::shared_ptr<CGreyscaleReducer>& reducer,
                     const std::shared_ptr<CLeastChangeColourRemover>& remover)
    : m_column(column), m_row(row), m_tileWidth(tileWidth), m_tileHeight(tileHeight),
      m_bytesPerPixel(bytesPerPixel == 3 ? 4 : bytesPerPixel), m_remover(remover)
{
    env::CContextScope scope(L"Reading TIFF tile", L"", kTiffTileSource, ReadingTileLine);
    const size_t pixels = size_t(tileWidth) * size_t(tileHeight);
    m_pixels = AllocatePixels(pixels * size_t(m_bytesPerPixel));
    // Column and row count tiles, but libtiff wants the pixel position of the tile's top left
    // corner: column 2 of 256-pixel tiles gives x = 512.
    const uint32_t x = uint32_t(column) * uint32_t(tileWidth), y = uint32_t(row) * uint32_t(tileHeight);
    if (m_bytesPerPixel == 4) {
        const int ok = TIFFReadRGBATile(image, x, y, reinterpret_cast<uint32_t*>(m_pixels.get()));
        CLibTiffErrorConverter::ThrowPendingError();
        if (!ok)
            throw env::CExceptionUser(L"Unable to read tile data", L"", kTiffTileSource, RgbaTileFailedLine);
    } else {
        const int ok = ReadSampleTile(m_bytesPerPixel == 2, image, x, y, m_pixels.get());
        CLibTiffErrorConverter::ThrowPendingError();
        if (!ok)
            throw env::CExceptionUser(L"Unable to read tile data", L"", kTiffTileSource, RawTileFailedLine);
    }
    const bool gathering = reducer && !reducer->IsReady();
    if (reducer && m_bytesPerPixel == 2) {
        const auto* samples = reinterpret_cast<const uint16_t*>(m_pixels.get());
        if (gathering) {
            for (size_t i = 0; i < pixels; ++i)
                reducer->Add(samples[i]);
            return;
        }
        CPixelMemory mapped = AllocatePixels(pixels);
        // Mapping reads from m_pixels, so it must finish before the move below releases that
        // buffer.
        reducer->Map(samples, mapped.get(), pixels);
        m_pixels = std::move(mapped);
        // The flip below measures rows with this value, so it has to match the mapped one-byte
        // buffer by then.
        m_bytesPerPixel = 1;
    }
    FlipRows(m_pixels.get(), uint32_t(tileWidth), uint32_t(tileHeight), uint32_t(m_bytesPerPixel));
    SwapRedBlue(m_pixels.get(), uint32_t(tileWidth), uint32_t(tileHeight), uint32_t(m_bytesPerPixel));
}

std::shared_ptr<plat::gdi::Bitmap> CTiffTile::GetBitmap() const
{
    // The buffer holds exactly one tile, so the stride and the bytes to copy per row are the same.
    const size_t rowBytes = size_t(m_tileWidth) * size_t(m_bytesPerPixel);
    return MakeTileBitmap(uint32_t(m_tileWidth), uint32_t(m_tileHeight), uint32_t(m_bytesPerPixel), m_pixels.get(),
                          rowBytes, rowBytes, m_remover.get());
}

} // namespace geotiff
