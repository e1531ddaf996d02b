/*
 * Opens a TIFF, validates its layout and pixel format, and serves its pixels as tile bitmaps.
 * OpenChecked settles the grid and buffer limit first, then prepares either the greyscale reducer,
 * by reading the whole image once, or the colour remover, from the image's palette. GetTile goes
 * through ReadTile, which keeps the last tile or band, and then applies the palette of whichever
 * helper exists. Opening reports failure by throwing, whereas GetTile returns an empty pointer and
 * leaves the explanation in m_readError.
 */
#include "geotiff/Tiles.h"

#include "geotiff/ColourPalette.h"
#include "geotiff/TiffHandle.h"
#include "geotiff/TiffSamples.h"
#include "geotiff/TiffStrip.h"
#include "geotiff/TiffTile.h"

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

namespace geotiff {

namespace {

const wchar_t* const kTilesSource = L"Tiles.cpp";
// These numbers are reported as the line of a scope or exception; being constants, they do not
// follow the code when it moves.
constexpr int OpeningImageLine = 108;
constexpr int UnableToOpenLine = 112;
constexpr int TileWidthLine = 134;
constexpr int TileHeightLine = 136;
constexpr int TileGridLine = 142;
constexpr int RowsPerStripLine = 153;
constexpr int BitsPerSampleLine = 172;
constexpr int SamplesPerPixelLine = 174;
constexpr int TooLargeLine = 190;
constexpr int PaletteRefusedLine = 215;
constexpr int PaletteBeginLine = 219;
constexpr int PhotometricLine = 229;
constexpr int SmallGreyLine = 250;
constexpr int ColourSampleLine = 257;
constexpr int GetTileLine = 326;

constexpr uint32_t kStripServedTileSize = 256;
constexpr int32_t kTilesDefaultResolution = 96;

std::wstring PixelFormatDetail(uint16_t samplesPerPixel, uint16_t bitsPerSample)
{
    return env::FormatNamedValue(L"spp", std::to_wstring(samplesPerPixel)) + L" " +
           env::FormatNamedValue(L"bps", std::to_wstring(bitsPerSample));
}

[[noreturn]] void ThrowPixelFormat(uint16_t spp, uint16_t bps, int line)
{
    throw env::CExceptionUser(L"Pixel format not supported", PixelFormatDetail(spp, bps), kTilesSource, line);
}

[[noreturn]] void ThrowInvalidTag(const wchar_t* tag, int line)
{
    throw env::CExceptionUser(L"Invalid TIFF tag", tag, kTilesSource, line);
}

// Pixels per inch from the resolution in its unit; what is not a usable
// count (0, negative, not a number, beyond any scanner) keeps the default.
int32_t TilesResolutionInInches(double resolution)
{
    const double rounded = std::round(resolution);
    // A value such as 0.4 rounds to 0 and so gets the default, while 299.6 becomes 300. The upper
    // bound also keeps the conversion to int32_t in range.
    if (!std::isfinite(rounded) || rounded < 1 || rounded > 1e6)
        return kTilesDefaultResolution;
    return int32_t(rounded);
}

} // namespace

CTiles::CTiles(const std::wstring& path)
{
    Open(path);
}

CTiles::~CTiles()
{
    m_cachedTile.reset();
    m_cachedBand.reset();
    Close();
}

void CTiles::Close()
{
    // Clearing the handle makes a second call harmless, and a failed TIFFOpen leaves nothing to
    // close.
    if (m_tiff) {
        TIFFClose(m_tiff);
        m_tiff = nullptr;
    }
}

void CTiles::Open(const std::wstring& path)
{
    m_path = path;
    // The converter stays alive for the whole opening, including the tile and band constructors
    // that OpenChecked runs and that check for pending errors themselves.
    CLibTiffErrorConverter converter(0);
    env::CContextScope scope(L"Opening TIFF image", path, kTilesSource, OpeningImageLine);
    try {
        // Memory running out for a band or tile leaves as one of ours too.
        try {
            OpenChecked(path);
        }
        QV_CONVERT_EXCEPTIONS(kTilesSource, OpeningImageLine)
    } catch (...) {
        // Open is called from the constructor, and a constructor that throws gets no destructor
        // call, so the file has to be closed here.
        m_cachedTile.reset();
        m_cachedBand.reset();
        Close();
        throw;
    }
}

void CTiles::OpenChecked(const std::wstring& path)
{
    const std::wstring shortPath = file::CFileName(path).GetShortPath();
    m_tiff = TIFFOpen(plat::text::ToUtf8(shortPath).c_str(), "ru");
    // Checked before the handle, so that a pending libtiff error is thrown in preference to the
    // general message below.
    CLibTiffErrorConverter::ThrowPendingError();
    if (!m_tiff)
        throw env::CExceptionUser(L"Unable to open TIFF file", path, kTilesSource, UnableToOpenLine);

    TIFFGetField(m_tiff, TIFFTAG_IMAGEWIDTH, &m_imageWidth);
    TIFFGetField(m_tiff, TIFFTAG_IMAGELENGTH, &m_imageHeight);
    ReadResolution();

    if (TIFFIsTiled(m_tiff)) {
        TIFFGetField(m_tiff, TIFFTAG_TILEWIDTH, &m_tileWidth);
        TIFFGetField(m_tiff, TIFFTAG_TILELENGTH, &m_tileHeight);
        if (m_tileWidth == 0)
            ThrowInvalidTag(L"TIFFTAG_TILEWIDTH", TileWidthLine);
        if (m_tileHeight == 0)
            ThrowInvalidTag(L"TIFFTAG_TILELENGTH", TileHeightLine);
        m_tiled = true;
    } else {
        m_tileWidth = kStripServedTileSize;
        m_tileHeight = kStripServedTileSize;
        m_tiled = false;
    }
    // Rounds up so that a partial tile at the edge counts: width 600 with 256-pixel tiles gives 3.
    // The sum is 64-bit because a width near the 32-bit limit would wrap. A dimension of 0 gives
    // an empty grid, for which GetTile returns an empty pointer at every position.
    const uint64_t across = (uint64_t(m_imageWidth) + m_tileWidth - 1) / m_tileWidth;
    const uint64_t down = (uint64_t(m_imageHeight) + m_tileHeight - 1) / m_tileHeight;
    if (across > uint64_t(std::numeric_limits<int32_t>::max()) || down > uint64_t(std::numeric_limits<int32_t>::max()))
        ThrowInvalidTag(L"TIFFTAG_IMAGEWIDTH", TileGridLine);
    m_tilesAcross = int32_t(across);
    m_tilesDown = int32_t(down);

    // The pixel format is not known yet, so four bytes a pixel, the most a served pixel takes, is
    // assumed. The limit is thus checked before any pixel buffer is allocated.
    uint64_t bufferBytes = uint64_t(m_tileWidth) * m_tileHeight * 4;
    if (!m_tiled) {
        TIFFGetFieldDefaulted(m_tiff, TIFFTAG_ROWSPERSTRIP, &m_rowsPerStrip);
        if (m_rowsPerStrip == 0)
            ThrowInvalidTag(L"TIFFTAG_ROWSPERSTRIP", RowsPerStripLine);
        // 0xFFFFFFFF, or any count beyond the image: one strip of the image's height.
        m_rowsPerStrip = std::max<uint32_t>(1, std::min(m_rowsPerStrip, m_imageHeight));
        // The most rows one band's buffer holds (CTiffStrip::BufferRows).
        const uint64_t rps = m_rowsPerStrip;
        // A band starts at most rps - 1 rows into a strip, so it needs up to rps + 255 rows;
        // completing the last strip adds at most rps - 1 more, unless the image ends first. With
        // 10-row strips and 1000 rows this gives 276, enough for the 270 rows that band 1 takes.
        // Keep this bound in step with BufferRows.
        const uint64_t rows = std::max(rps + kStripServedTileSize - 1, std::min(2 * rps + kStripServedTileSize, uint64_t(m_imageHeight)));
        bufferBytes = std::max(bufferBytes, uint64_t(m_imageWidth) * rows * 4);
    }
    if (bufferBytes > kMaxTiffBufferBytes)
        throw env::CExceptionUser(L"Image too large to read",
                                  L"reading it takes a buffer of " + std::to_wstring(bufferBytes) +
                                      L" bytes, more than the limit of " + std::to_wstring(kMaxTiffBufferBytes) +
                                      L" bytes",
                                  kTilesSource, TooLargeLine);

    // Starting from 0 means that a value the file does not supply fails the checks below.
    uint16_t bitsPerSample = 0, samplesPerPixel = 0;
    TIFFGetField(m_tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    if (!TIFFGetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel)) {
        // Without the tag the TIFF default of one sample holds for palette
        // and grey images.
        uint16_t photometric = 0xFFFF;
        if (TIFFGetField(m_tiff, TIFFTAG_PHOTOMETRIC, &photometric) &&
            (photometric == PHOTOMETRIC_PALETTE || photometric == PHOTOMETRIC_MINISBLACK ||
             photometric == PHOTOMETRIC_MINISWHITE))
            samplesPerPixel = 1;
    }
    const uint16_t bps = bitsPerSample, spp = samplesPerPixel;
    if (bps != 1 && bps != 2 && bps != 4 && bps != 8 && bps != 16)
        ThrowPixelFormat(spp, bps, BitsPerSampleLine);
    if (spp != 1 && spp != 3 && spp != 4)
        ThrowPixelFormat(spp, bps, SamplesPerPixelLine);
    // Integer division gives 0 for samples narrower than a byte, and 16-bit colour gives 6 or 8;
    // both are refused below. What remains is 1, 2, 3 or 4, as the tile and band constructors
    // expect.
    m_bytesPerPixel = int32_t(bps / 8) * spp;

    if (spp == 1) {
        if (bps < 8)
            ThrowPixelFormat(spp, bps, SmallGreyLine);
        if (bps == 16) {
            // ReadTile later passes this same reducer to the tiles and bands it builds, so the
            // range gathered here governs how they are mapped.
            m_reducer = std::make_shared<CGreyscaleReducer>();
            // The sample range of the whole image, before any tile is served.
            for (int32_t row = 0; row < m_tilesDown; ++row) {
                // The objects are temporaries whose constructors do all the work, feeding samples
                // to the reducer. They need no remover because no bitmap is cut from them. They
                // bypass ReadTile, so they are neither cached nor counted in m_bandReads and
                // m_stripReads. A read that fails here fails the opening.
                if (m_tiled)
                    for (int32_t column = 0; column < m_tilesAcross; ++column)
                        CTiffTile(m_tiff, column, row, int32_t(m_tileWidth), int32_t(m_tileHeight), m_bytesPerPixel,
                                  m_reducer, nullptr);
                else
                    CTiffStrip(m_tiff, row, int32_t(m_tileHeight), m_rowsPerStrip, m_imageWidth, m_imageHeight,
                               m_bytesPerPixel, m_reducer, nullptr);
            }
            // Must come after the last sample and before the first GetTile, since a reducer that
            // is not ready makes tiles and bands gather instead of map.
            m_reducer->Finalise();
        } else
            PreparePalette();
    } else if (bps != 8) {
        // 16-bit colour, and colour samples narrower than a byte (which would
        // have no bytes per pixel), are not read.
        ThrowPixelFormat(spp, bps, ColourSampleLine);
    }
}

void CTiles::ReadResolution()
{
    uint16_t unit = RESUNIT_INCH;
    if (!TIFFGetField(m_tiff, TIFFTAG_RESOLUTIONUNIT, &unit))
        unit = RESUNIT_INCH;
    float resolution = 96.0f;
    TIFFGetField(m_tiff, TIFFTAG_XRESOLUTION, &resolution);
    // Only the horizontal resolution is used. A file giving 37.8 pixels per centimetre yields
    // 96.012, stored as 96. Any other unit leaves m_resolution at its initial 96.
    if (unit == RESUNIT_INCH)
        m_resolution = TilesResolutionInInches(double(resolution));
    else if (unit == RESUNIT_CENTIMETER)
        m_resolution = TilesResolutionInInches(double(resolution) * 2.54);
}

// Lets libtiff build its own colour table for the image and copies it, so palette and grey images
// are handled alike. White-is-zero images need no inversion here because libtiff's table already
// has it.
void CTiles::PreparePalette()
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(m_tiff, message))
        throw env::CExceptionUser(L"Invalid image for palette processing", L"", kTilesSource, PaletteRefusedLine);
    TIFFRGBAImage image;
    // When this call fails, libtiff has released what it set up, so TIFFRGBAImageEnd is called
    // only on the paths after success.
    if (!TIFFRGBAImageBegin(&image, m_tiff, 0, message)) {
        CLibTiffErrorConverter::ThrowPendingError();
        throw env::CExceptionUser(L"Invalid image for palette processing", L"TIFFRGBAImageBegin", kTilesSource,
                                  PaletteBeginLine);
    }
    // Both tables belong to image and go with TIFFRGBAImageEnd, so the colours have to be copied
    // before that call.
    uint32_t** map = nullptr;
    if (image.photometric == PHOTOMETRIC_PALETTE)
        map = image.PALmap;
    else if (image.photometric == PHOTOMETRIC_MINISWHITE || image.photometric == PHOTOMETRIC_MINISBLACK)
        map = image.BWmap;
    else {
        TIFFRGBAImageEnd(&image);
        throw env::CExceptionUser(L"Photometric format not supported", L"", kTilesSource, PhotometricLine);
    }
    if (!map) {
        TIFFRGBAImageEnd(&image);
        throw env::CExceptionUser(L"Invalid image for palette processing", L"TIFFRGBAImageBegin", kTilesSource,
                                  PaletteBeginLine);
    }
    std::vector<uint32_t> colours(256);
    for (size_t i = 0; i < colours.size(); ++i) {
        // The table has one entry per byte value, pointing to the pixels that byte holds; at 8
        // bits a sample that is a single pixel, hence index 0.
        const uint32_t packed = map[i][0];
        // libtiff packs red in the lowest byte, while the remover is given ARGB: opaque red
        // changes from 0xFF0000FF to 0xFFFF0000.
        colours[i] = 0xFF000000u | TIFFGetR(packed) << 16 | TIFFGetG(packed) << 8 | TIFFGetB(packed);
    }
    TIFFRGBAImageEnd(&image);
    // Throwing only after TIFFRGBAImageEnd keeps the tables from leaking.
    CLibTiffErrorConverter::ThrowPendingError();
    m_remover = std::make_shared<CLeastChangeColourRemover>(colours);
}

std::shared_ptr<plat::gdi::Bitmap> CTiles::GetTile(int32_t column, int32_t row)
{
    // A position outside the grid is not treated as a read failure, so m_readError keeps whatever
    // it held before.
    if (column < 0 || row < 0 || column >= m_tilesAcross || row >= m_tilesDown)
        return nullptr;
    // libtiff's own report of a strip or tile it could not read is the
    // cause the user needs.
    CLibTiffErrorConverter converter(0);
    // The inner try turns other exceptions into the env kind, so that the outer handler can
    // describe them too.
    try {
        try {
            std::shared_ptr<plat::gdi::Bitmap> bitmap = ReadTile(column, row);
            // A pending libtiff error fails the tile even when ReadTile returned a bitmap.
            CLibTiffErrorConverter::ThrowPendingError();
            if (bitmap && plat::gdi::IsIndexed(bitmap->Format())) {
                // Sixteen-bit images have only a reducer and 8-bit one-sample images only a
                // remover, so at most one of the two exists. Colour images have neither, and their
                // tiles are not indexed.
                std::shared_ptr<const CColourPalette> palette =
                    m_reducer ? m_reducer->GetPalette() : m_remover ? m_remover->GetPalette() : nullptr;
                if (palette)
                    ApplyPalette(*palette, *bitmap);
            }
            return bitmap;
        }
        QV_CONVERT_EXCEPTIONS(kTilesSource, GetTileLine)
    } catch (const env::CExceptionBase& e) {
        // The exception ends in this handler, so its trail must not stay behind for the thread's
        // next error.
        env::TakeContextTrail(env::ThreadContextTrail());
        std::wstring where;
        uint32_t firstStrile = 0, lastStrile = 0;
        if (m_tiled) {
            where = L"tile column " + std::to_wstring(column) + L", row " + std::to_wstring(row);
            firstStrile = lastStrile = TIFFComputeTile(m_tiff, uint32_t(column) * m_tileWidth, uint32_t(row) * m_tileHeight, 0, 0);
        } else {
            const uint64_t first = uint64_t(row) * m_tileHeight;
            // With 600 rows and 100-row strips, tile row 1 covers rows 256 to 511 and so strips 2
            // to 5; tile row 2 ends at row 599 and lies in strip 5 alone.
            const uint64_t last = std::min<uint64_t>(first + m_tileHeight, m_imageHeight) - 1;
            const uint64_t rps = std::max<uint32_t>(m_rowsPerStrip, 1);
            firstStrile = uint32_t(first / rps);
            lastStrile = uint32_t(last / rps);
            where = L"rows " + std::to_wstring(first) + L" to " + std::to_wstring(last) + L" (strip " +
                    std::to_wstring(firstStrile) +
                    (lastStrile != firstStrile ? L" to " + std::to_wstring(lastStrile) : L"") + L")";
        }
        std::wstring cause = e.GetProblem();
        if (!e.GetDetail().empty())
            cause += L": " + e.GetDetail();
        // libtiff says nothing of data that lies past the end of a mapped
        // file: the cause is found from the directory here.
        std::error_code error;
        // The overload taking an error code does not throw. If the size cannot be found, the loop
        // below is skipped and the message carries only the exception's own text.
        const uint64_t fileSize = std::filesystem::file_size(plat::text::ToUtf8(m_path), error);
        const uint32_t striles = m_tiled ? TIFFNumberOfTiles(m_tiff) : TIFFNumberOfStrips(m_tiff);
        const std::wstring kind = m_tiled ? L"tile" : L"strip";
        // A band may span hundreds of strips: each kind of damage is told
        // once, with how many it touches.
        uint32_t empty = 0, firstEmpty = 0, lastEmpty = 0, beyond = 0;
        std::wstring firstBeyond;
        for (uint32_t s = firstStrile; !error && s <= lastStrile && s < striles; ++s) {
            // The range test below subtracts rather than adds, because offset + bytes could
            // overflow. In a 1000-byte file, 200 bytes at offset 900 exceed the 100 left and count
            // as beyond the end.
            const uint64_t offset = TIFFGetStrileOffset(m_tiff, s), bytes = TIFFGetStrileByteCount(m_tiff, s);
            if (bytes == 0 || offset == 0) {
                if (empty++ == 0)
                    firstEmpty = s;
                lastEmpty = s;
            } else if (offset > fileSize || bytes > fileSize - offset) {
                if (beyond++ == 0)
                    firstBeyond = kind + L" " + std::to_wstring(s) + L"'s " + std::to_wstring(bytes) +
                                  L" bytes at offset " + std::to_wstring(offset) + L" lie past the end of the file (" +
                                  std::to_wstring(fileSize) + L" bytes)";
            }
        }
        if (empty == 1)
            cause += L"; " + kind + L" " + std::to_wstring(firstEmpty) + L" has no data";
        else if (empty > 1)
            cause += L"; " + std::to_wstring(empty) + L" " + kind + L"s from " + std::to_wstring(firstEmpty) + L" to " +
                     std::to_wstring(lastEmpty) + L" have no data";
        if (beyond > 0)
            cause += L"; " + firstBeyond;
        // The first such strip or tile is already described in full, so only the others are
        // counted: 3 in total reads as 2 more, and 2 in total takes the singular.
        if (beyond > 1)
            cause += L", and " + std::to_wstring(beyond - 1) + L" more " + kind +
                     (beyond > 2 ? L"s lie past it" : L" lies past it");
        // The text stays until another tile fails; a later success does not clear it, so the
        // returned pointer tells whether a given call failed.
        m_readError = m_path + L", " + where + L": " + cause;
        return nullptr;
    }
}

std::shared_ptr<plat::gdi::Bitmap> CTiles::ReadTile(int32_t column, int32_t row)
{
    if (m_tiled) {
        if (!m_cachedTile || m_cachedTile->GetPosition() != std::make_pair(column, row)) {
            // Dropping the old tile first means two buffers are not held at once. It also leaves
            // the cache empty if the constructor throws, so the next request reads again.
            m_cachedTile.reset();
            m_cachedTile = std::make_shared<CTiffTile>(m_tiff, column, row, int32_t(m_tileWidth),
                                                       int32_t(m_tileHeight), m_bytesPerPixel, m_reducer, m_remover);
        }
        return m_cachedTile->GetBitmap();
    }
    // All columns of one tile row share a band, so going down a column instead rereads a band's
    // strips for every tile.
    if (!m_cachedBand || m_cachedBand->GetBandIndex() != row) {
        m_cachedBand.reset();
        m_cachedBand = std::make_shared<CTiffStrip>(m_tiff, row, int32_t(m_tileHeight), m_rowsPerStrip, m_imageWidth,
                                                    m_imageHeight, m_bytesPerPixel, m_reducer, m_remover);
        // Counted only once the constructor has succeeded, so a band that failed to read appears
        // in neither counter.
        ++m_bandReads;
        m_stripReads += m_cachedBand->GetStripsRead();
    }
    return m_cachedBand->GetTileBitmap(column, int32_t(m_tileWidth));
}

} // namespace geotiff
