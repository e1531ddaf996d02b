#include "geotiff/GeoTiffTiles.h"

#include <gdix/StatusEnum.h>

#include <env/Exception.h>

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>

#include <env/ContextScope.h>

#include <plat/Thread.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace ras {

namespace {

const wchar_t* const kGeoTiffTilesSource = L"GeoTiffTiles.cpp";
constexpr int kReadTileLine = 90;

// Whether every side of the image and of its tiles keeps at least one
// pixel when divided by the factor.
bool GeoTiffTilesKeepPixels(geotiff::SImageExtent size, geotiff::SImageExtent tile, uint64_t factor)
{
    return size.width / factor >= 1 && size.height / factor >= 1 && tile.width / factor >= 1 &&
           tile.height / factor >= 1;
}

} // namespace

int32_t CGeoTiffTiles::ComputeReduction(geotiff::SImageExtent size, geotiff::SImageExtent tile, int32_t dpi,
                                        int32_t maximumDpi)
{
    // Compared unsigned, as the resolution and the maximum are counts: a
    // negative maximum asks for no reduction. The products are 64-bit, so
    // no claimed resolution wraps them.
    const uint64_t resolution = uint32_t(dpi);
    const uint64_t maximum = uint32_t(maximumDpi);
    uint64_t d = 1;
    while ((size.width / d > uint64_t(kMaximumSide) || size.height / d > uint64_t(kMaximumSide)) &&
           GeoTiffTilesKeepPixels(size, tile, 2 * d))
        d *= 2;
    while (d * maximum * 2 <= resolution && GeoTiffTilesKeepPixels(size, tile, 2 * d))
        d *= 2;
    if (d > 1 && d * maximum * 3 / 2 <= resolution && GeoTiffTilesKeepPixels(size, tile, d * 3 / 2))
        d = d * 3 / 2;
    return int32_t(d);
}

CGeoTiffTiles::CGeoTiffTiles(const std::wstring& path, int32_t maximumDpi)
    : geotiff::CTiles(path)
{
    const geotiff::SImageExtent size = geotiff::CTiles::GetImageSize();
    const geotiff::SImageExtent tile = geotiff::CTiles::GetTileSize();
    m_reduction = ComputeReduction(size, tile, geotiff::CTiles::GetDpi(), maximumDpi);
    const uint32_t d = uint32_t(m_reduction);
    m_width = int32_t(size.width / d);
    m_height = int32_t(size.height / d);
    m_tileWidth = int32_t(tile.width / d);
    m_tileHeight = int32_t(tile.height / d);
    if (d == 1) {
        m_tilesAcross = geotiff::CTiles::GetTileCount().across;
        m_tilesDown = geotiff::CTiles::GetTileCount().down;
    } else {
        m_tilesAcross = int32_t((int64_t(m_width) + m_tileWidth - 1) / m_tileWidth);
        m_tilesDown = int32_t((int64_t(m_height) + m_tileHeight - 1) / m_tileHeight);
    }
    // A factor that does not divide the tile size makes reduced tiles that
    // straddle the image's tiles: two rows of them are kept, so walks row by
    // row (or back up) read every image tile once.
    if (uint32_t(m_tileWidth) * d != tile.width || uint32_t(m_tileHeight) * d != tile.height)
        m_sourceTileLimit = 2 * size_t(geotiff::CTiles::GetTileCount().across) + 4;
    if (d > 1) {
        // At least one: a tile larger than the budget is still kept while
        // it is used, not made again for each request.
        SetKeptTileBytes(kReducedTileBytes);
        m_keptTiles.resize(size_t(m_tilesAcross) * size_t(m_tilesDown));
    }
}

CGeoTiffTiles::~CGeoTiffTiles()
{
    CloseScratch();
}

void CGeoTiffTiles::SetKeptTileBytes(size_t bytes)
{
    if (m_reduction > 1)
        m_reducedTileLimit = std::max<size_t>(1, bytes / (size_t(m_tileWidth) * size_t(m_tileHeight) * 4));
}

void CGeoTiffTiles::CloseScratch()
{
    if (m_scratch >= 0)
        ::close(m_scratch);
    m_scratch = -1;
}

std::shared_ptr<plat::gdi::Bitmap> CGeoTiffTiles::SourceTile(int32_t column, int32_t row)
{
    for (auto it = m_sourceTiles.rbegin(); it != m_sourceTiles.rend(); ++it)
        if (it->column == column && it->row == row)
            return it->bitmap;
    std::shared_ptr<plat::gdi::Bitmap> bitmap = geotiff::CTiles::GetTile(column, row);
    if (bitmap && m_sourceTileLimit > 0) {
        m_sourceTiles.push_back({column, row, bitmap});
        if (m_sourceTiles.size() > m_sourceTileLimit)
            m_sourceTiles.pop_front();
    }
    return bitmap;
}

std::shared_ptr<plat::gdi::Bitmap> CGeoTiffTiles::ReadTile(int32_t column, int32_t row)
{
    std::shared_ptr<plat::gdi::Bitmap> bitmap = GetTile(column, row);
    if (!bitmap)
        throw env::CExceptionUser(L"Unable to read the TIFF image",
                                  GetReadError().empty() ? L"tile column " + std::to_wstring(column) + L", row " +
                                                               std::to_wstring(row)
                                                         : GetReadError(),
                                  kGeoTiffTilesSource, kReadTileLine);
    return bitmap;
}

std::shared_ptr<plat::gdi::Bitmap> CGeoTiffTiles::GetTile(int32_t column, int32_t row)
{
    if (m_reduction == 1)
        return geotiff::CTiles::GetTile(column, row);
    if (column < 0 || row < 0 || column >= m_tilesAcross || row >= m_tilesDown)
        return nullptr;
    const size_t index = size_t(row) * size_t(m_tilesAcross) + size_t(column);
    SKeptTile& kept = m_keptTiles[index];
    if (!kept.bitmap && kept.offset < 0)
        MakeReducedRow(column, row);
    if (!kept.bitmap && kept.offset >= 0)
        if (std::shared_ptr<plat::gdi::Bitmap> read = ReadScratchTile(kept.offset))
            KeepReducedTile(index, std::move(read));
    if (kept.bitmap)
        return std::make_shared<plat::gdi::Bitmap>(*kept.bitmap);
    // Not made beside the others (its image could not be read, or drawing
    // it failed): made here, where a failure is met as on one thread.
    std::shared_ptr<plat::gdi::Bitmap> reduced = MakeReducedTile(column, row);
    ++m_reducedTilesMade;
    if (reduced)
        KeepReducedTile(index, std::make_shared<plat::gdi::Bitmap>(*reduced));
    return reduced;
}

void CGeoTiffTiles::KeepReducedTile(size_t index, std::shared_ptr<plat::gdi::Bitmap> bitmap)
{
    m_keptTiles[index].bitmap = std::move(bitmap);
    m_inMemory.push_back(index);
    while (m_inMemory.size() > m_reducedTileLimit) {
        SKeptTile& oldest = m_keptTiles[m_inMemory.front()];
        m_inMemory.pop_front();
        if (oldest.offset < 0 && oldest.bitmap) {
            if (!m_scratchTried) {
                m_scratchTried = true;
                std::error_code error;
                const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
                if (!error) {
                    std::string pattern = (temporary / "qv-geotiff-tiles-XXXXXX").string();
                    m_scratch = ::mkostemp(pattern.data(), O_CLOEXEC);
                    if (m_scratch >= 0)
                        ::unlink(pattern.c_str());
                }
            }
            if (m_scratch >= 0) {
                const plat::gdi::Bitmap& b = *oldest.bitmap;
                const size_t bytes = size_t(b.Stride()) * size_t(b.Height());
                if (::pwrite(m_scratch, b.Scan0(), bytes, m_scratchEnd) == ssize_t(bytes)) {
                    oldest.offset = m_scratchEnd;
                    m_scratchEnd += int64_t(bytes);
                } else {
                    // A full disk: no more tiles go there; those dropped
                    // from now on are made again.
                    CloseScratch();
                }
            }
        }
        oldest.bitmap.reset();
    }
}

std::shared_ptr<plat::gdi::Bitmap> CGeoTiffTiles::ReadScratchTile(int64_t offset) const
{
    if (m_scratch < 0)
        return nullptr;
    auto bitmap = std::make_shared<plat::gdi::Bitmap>(m_tileWidth, m_tileHeight, plat::gdi::PixelFormat::Argb32);
    if (bitmap->TakeStatus() != plat::gdi::Status::Ok)
        return nullptr;
    const size_t bytes = size_t(bitmap->Stride()) * size_t(bitmap->Height());
    if (::pread(m_scratch, bitmap->Scan0(), bytes, offset) != ssize_t(bytes))
        return nullptr;
    return bitmap;
}

void CGeoTiffTiles::MakeReducedRow(int32_t column, int32_t row)
{
    // The images, in the order one thread would read them; a tile whose
    // image cannot be read ends the row here (GetTile meets it in its turn).
    std::vector<int32_t> columns;
    std::vector<SReductionSource> sources;
    for (int32_t c = column; c < m_tilesAcross; ++c) {
        const size_t index = size_t(row) * size_t(m_tilesAcross) + size_t(c);
        if (m_keptTiles[index].bitmap || m_keptTiles[index].offset >= 0)
            continue;
        SReductionSource source;
        env::CContextTrail& trail = env::ThreadContextTrail();
        const size_t trailLength = trail.size();
        try {
            source = ReductionSource(c, row);
        } catch (...) {
            if (c == column)
                throw;
            trail.resize(std::min(trail.size(), trailLength));
            break;
        }
        if (!source.bitmap)
            break;
        columns.push_back(c);
        sources.push_back(std::move(source));
    }
    std::vector<std::shared_ptr<plat::gdi::Bitmap>> made(sources.size());
    plat::thread::RunOnWorkers(sources.size(), sources.size() > 1, [&](size_t i) {
        env::CContextTrail& trail = env::ThreadContextTrail();
        const size_t trailLength = trail.size();
        try {
            made[i] = DrawReducedTile(sources[i]);
        } catch (...) {
            trail.resize(std::min(trail.size(), trailLength));
            made[i] = nullptr;
        }
        sources[i].bitmap.reset();
    });
    // The tile asked for last, so that it is in memory when this returns.
    for (size_t k = 0; k < made.size(); ++k) {
        const size_t i = (k + 1) % made.size();
        if (made[i] && ++m_reducedTilesMade)
            KeepReducedTile(size_t(row) * size_t(m_tilesAcross) + size_t(columns[i]), std::move(made[i]));
    }
}

std::shared_ptr<plat::gdi::Bitmap> CGeoTiffTiles::MakeReducedTile(int32_t column, int32_t row)
{
    const SReductionSource source = ReductionSource(column, row);
    if (!source.bitmap)
        return nullptr;
    return DrawReducedTile(source);
}

CGeoTiffTiles::SReductionSource CGeoTiffTiles::ReductionSource(int32_t column, int32_t row)
{
    // The image pixels the reduced tile stands for: exactly d x d of them
    // per reduced pixel, so reduced pixel (x, y) is image pixel (d x, d y)
    // on, as the chart's georeferencing takes it. Only pixels of the image
    // are drawn, so the filter meets the image's own edge there, not the
    // empty rest of its last tiles.
    const int64_t d = m_reduction;
    const geotiff::SImageExtent size = geotiff::CTiles::GetImageSize();
    const geotiff::SImageExtent tile = geotiff::CTiles::GetTileSize();
    const geotiff::STileCount grid = geotiff::CTiles::GetTileCount();
    const int64_t left = int64_t(column) * m_tileWidth * d;
    const int64_t top = int64_t(row) * m_tileHeight * d;
    const int64_t width = std::min<int64_t>(int64_t(m_tileWidth) * d, int64_t(size.width) - left);
    const int64_t height = std::min<int64_t>(int64_t(m_tileHeight) * d, int64_t(size.height) - top);

    SReductionSource result;
    result.width = width;
    result.height = height;
    if (left % tile.width == 0 && top % tile.height == 0 && width == tile.width && height == tile.height) {
        result.bitmap = SourceTile(int32_t(left / tile.width), int32_t(top / tile.height));
        return result;
    }
    // The image tiles under the area, copied into one picture of it.
    auto source = std::make_shared<plat::gdi::Bitmap>(int(width), int(height), plat::gdi::PixelFormat::Argb32);
    gdix::CheckStatus(source->TakeStatus());
    const int32_t firstColumn = int32_t(left / tile.width);
    const int32_t lastColumn = int32_t(std::min<int64_t>((left + width - 1) / tile.width, grid.across - 1));
    const int32_t firstRow = int32_t(top / tile.height);
    const int32_t lastRow = int32_t(std::min<int64_t>((top + height - 1) / tile.height, grid.down - 1));
    for (int32_t r = firstRow; r <= lastRow; ++r)
        for (int32_t c = firstColumn; c <= lastColumn; ++c) {
            std::shared_ptr<plat::gdi::Bitmap> part = SourceTile(c, r);
            if (!part)
                return result;
            plat::gdi::BitmapData data;
            gdix::CheckStatus(part->LockBits({0, 0, part->Width(), part->Height()}, plat::gdi::ImageLockMode::Read,
                                             plat::gdi::PixelFormat::Argb32, data));
            const int64_t partLeft = int64_t(c) * tile.width, partTop = int64_t(r) * tile.height;
            const int64_t x0 = std::max(left, partLeft), x1 = std::min(left + width, partLeft + part->Width());
            const int64_t y0 = std::max(top, partTop), y1 = std::min(top + height, partTop + part->Height());
            for (int64_t y = y0; y < y1; ++y)
                std::memcpy(source->Row(int(y - top)) + (x0 - left) * 4,
                            data.Scan0 + size_t(y - partTop) * size_t(data.Stride) + size_t(x0 - partLeft) * 4,
                            size_t(x1 - x0) * 4);
            part->UnlockBits(data);
        }
    result.bitmap = std::move(source);
    return result;
}

std::shared_ptr<plat::gdi::Bitmap> CGeoTiffTiles::DrawReducedTile(const SReductionSource& source) const
{
    const int64_t d = m_reduction;
    auto reduced = std::make_shared<plat::gdi::Bitmap>(m_tileWidth, m_tileHeight, plat::gdi::PixelFormat::Argb32);
    gdix::CheckStatus(reduced->TakeStatus());
    std::unique_ptr<plat::gdi::DeviceContext> dc = plat::gdi::DeviceContext::ForBitmap(*reduced);
    {
        plat::gdi::Graphics graphics(*dc);
        gdix::CheckStatus(graphics.SetInterpolationMode(plat::gdi::InterpolationMode::HighQualityBicubic));
        const plat::gdi::RectF dest {0, 0, float(double(source.width) / double(d)),
                                     float(double(source.height) / double(d))};
        gdix::CheckStatus(graphics.DrawImage(*source.bitmap, dest));
        gdix::CheckStatus(graphics.GetLastStatus());
    }
    gdix::CheckStatus(dc->Close());
    return reduced;
}

} // namespace ras
