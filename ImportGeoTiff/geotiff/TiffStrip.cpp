/*
 * Reads the strips covering one band into a single buffer and cuts tile bitmaps from it. The
 * constructor steps back to the start of the band's first strip, gathers strips until the band is
 * covered, then points m_firstRow at the band's own first row. Sixteen-bit samples go on to the
 * reducer, to be gathered or mapped to one-byte indices. GetTileBitmap relies on the m_firstRow
 * and m_bytesPerPixel the constructor leaves.
 */
#include "geotiff/TiffStrip.h"

#include "geotiff/TiffHandle.h"

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <tiffio.h>

#include <algorithm>

namespace geotiff {

namespace {

const wchar_t* const kTiffStripSource = L"TiffStrip.cpp";
constexpr int ReadingStripLine = 18;
constexpr int RgbaStripFailedLine = 48;
constexpr int RawStripFailedLine = 54;

} // namespace

uint64_t CTiffStrip::BufferRows(uint32_t offset, uint32_t bandHeight, uint32_t rowsPerStrip, uint32_t rowsLeft)
{
    // With 10-row strips, band 1 starts at row 256, so offset is 6, needed is 262 and whole strips
    // take 270 rows. With 265 rows left the result is 265; with 100 left it is still 262, because
    // tiles are cut at full band height even past the image's end.
    const uint64_t needed = uint64_t(offset) + bandHeight;
    const uint64_t wholeStrips = (needed + rowsPerStrip - 1) / rowsPerStrip * rowsPerStrip;
    return std::max<uint64_t>(needed, std::min<uint64_t>(wholeStrips, rowsLeft));
}

CTiffStrip::CTiffStrip(tiff* image, int32_t bandIndex, int32_t bandHeight, uint32_t rowsPerStrip, uint32_t imageWidth,
                       uint32_t imageHeight, int32_t bytesPerPixel, const std::shared_ptr<CGreyscaleReducer>& reducer,
                       const std::shared_ptr<CLeastChangeColourRemover>& remover)
    : m_bandIndex(bandIndex), m_bandHeight(bandHeight), m_imageWidth(imageWidth), m_imageHeight(imageHeight),
      m_bytesPerPixel(bytesPerPixel == 3 ? 4 : bytesPerPixel), m_remover(remover)
{
    env::CContextScope scope(L"Reading strip of data", L"", kTiffStripSource, ReadingStripLine);
    const uint32_t bandStart = uint32_t(bandIndex) * uint32_t(bandHeight);
    // The band must start inside the image or this unsigned subtraction wraps; CTiles::GetTile
    // checks the row first. In a 600-row image, band 2 starts at row 512 and has 88 rows.
    m_rowsInBand = std::min<uint32_t>(uint32_t(bandHeight), imageHeight - bandStart);
    const uint32_t offset = bandStart % rowsPerStrip;
    // libtiff's RGBA strip reader accepts only the first row of a strip.
    uint32_t row = bandStart - offset;
    const size_t rowBytes = size_t(imageWidth) * size_t(m_bytesPerPixel);
    const uint64_t bufferRows = BufferRows(offset, uint32_t(bandHeight), rowsPerStrip, imageHeight - row);
    m_pixels = AllocatePixels(size_t(bufferRows) * rowBytes);

    uint8_t* to = m_pixels.get();
    uint64_t covered = 0;
    while (row < imageHeight && covered < uint64_t(offset) + uint32_t(bandHeight)) {
        const uint32_t rows = std::min(rowsPerStrip, imageHeight - row);
        if (m_bytesPerPixel == 4) {
            const int ok = TIFFReadRGBAStrip(image, row, reinterpret_cast<uint32_t*>(to));
            CLibTiffErrorConverter::ThrowPendingError();
            if (!ok)
                throw env::CExceptionUser(L"Unable to read strip of data", L"", kTiffStripSource, RgbaStripFailedLine);
        } else {
            const int ok = ReadSampleStrip(m_bytesPerPixel == 2, image, row, to);
            CLibTiffErrorConverter::ThrowPendingError();
            if (!ok)
                throw env::CExceptionUser(L"Unable to read strip of data", L"", kTiffStripSource, RawStripFailedLine);
        }
        ++m_stripsRead;
        // Flipped even while gathering, so the band's rows below are its own.
        FlipRows(to, imageWidth, rows, uint32_t(m_bytesPerPixel));
        SwapRedBlue(to, imageWidth, rows, uint32_t(m_bytesPerPixel));
        to += size_t(rows) * rowBytes;
        covered += rows;
        if (rows < rowsPerStrip)
            break;
        row += rowsPerStrip;
    }
    m_firstRow = m_pixels.get() + size_t(offset) * rowBytes;

    if (reducer && m_bytesPerPixel == 2) {
        const auto* samples = reinterpret_cast<const uint16_t*>(m_firstRow);
        // Limiting the count to the band's own rows keeps out rows of strips shared with
        // neighbouring bands, which would be gathered twice, and the padding below the image.
        const size_t count = size_t(imageWidth) * m_rowsInBand;
        if (!reducer->IsReady()) {
            for (size_t i = 0; i < count; ++i)
                reducer->Add(samples[i]);
            return;
        }
        CPixelMemory mapped = AllocatePixels(size_t(imageWidth) * size_t(bandHeight));
        // samples points into m_pixels, so the old buffer may be replaced only after mapping. The
        // new buffer has no rows before the band, so m_firstRow becomes its start.
        reducer->Map(samples, mapped.get(), count);
        m_pixels = std::move(mapped);
        m_firstRow = m_pixels.get();
        m_bytesPerPixel = 1;
    }
}

std::shared_ptr<plat::gdi::Bitmap> CTiffStrip::GetTileBitmap(int32_t column, int32_t tileWidth) const
{
    const size_t bpp = size_t(m_bytesPerPixel);
    const uint64_t left = uint64_t(column) * uint64_t(tileWidth);
    // At image width 600 and tile width 256, column 2 starts at 512 and has 88 pixels.
    const size_t pixels = left < m_imageWidth ? size_t(std::min<uint64_t>(uint64_t(tileWidth), m_imageWidth - left)) : 0;
    return MakeTileBitmap(uint32_t(tileWidth), uint32_t(m_bandHeight), uint32_t(m_bytesPerPixel),
                          m_firstRow + size_t(left) * bpp, size_t(m_imageWidth) * bpp, pixels * bpp, m_remover.get());
}

} // namespace geotiff
