/*
 * Answers pixel questions about a tiled image: the palette index at a shifted position, and the
 * rectangle that holds the content. GetIndex checks the bounds, then has the palette match the
 * colour that GetColour finds. GetColour looks in a bounded cache of locked tiles and calls
 * FetchTile on a miss, so even a plain read can change the cache and the last-hit index.
 */
#include "geotiff/CreateBufferGeoTiff.h"

#include <gdix/ChartPalette.h>

#include <plat/gdi/Bitmap.h>
#include <qvx/ProfilePrivateDebug.h>

#include <algorithm>
#include <utility>

namespace ras {

namespace {

const wchar_t* const kTrimWhitespaceSetting = L"Trim whitespace from geotiff";
constexpr COLORREF kCreateBufferWhite = 0xFFFFFFu;
constexpr int32_t kContentMargin = 2;

} // namespace

CCreateBufferGeoTiff::CCreateBufferGeoTiff(std::shared_ptr<CGeoTiffTiles> tiles, gdix::CChartPalette& palette)
    : m_palette(&palette), m_tiles(std::move(tiles)), m_width(m_tiles->GetWidth()), m_height(m_tiles->GetHeight())
{
}

const CCreateBufferGeoTiff::SCachedTile& CCreateBufferGeoTiff::FetchTile(int32_t x, int32_t y)
{
    // The check comes before the push, so the cache can hold kCacheLimit + 1 tiles. The front
    // entry is the one fetched longest ago, even if it was used since.
    if (m_cache.size() > kCacheLimit)
        m_cache.erase(m_cache.begin());
    const int32_t tileWidth = m_tiles->GetTileWidth(), tileHeight = m_tiles->GetTileHeight();
    const int32_t column = x / tileWidth, row = y / tileHeight;
    gdix::CBitmapLockbits lock(m_tiles->ReadTile(column, row), plat::gdi::PixelFormat::Argb32);
    // The rectangle spans a full tile even where the image ends inside it. With tiles 256 wide, x
    // = 300 gives column 1 and the span 256 to 512, 512 being outside.
    const plat::gdi::RectL rect {column * tileWidth, row * tileHeight, (column + 1) * tileWidth,
                                 (row + 1) * tileHeight};
    m_cache.push_back({rect, std::move(lock)});
    // Erasing the front shifts the indices, so the last hit is set anew.
    m_lastHit = m_cache.size() - 1;
    return m_cache.back();
}

COLORREF CCreateBufferGeoTiff::GetColour(int32_t x, int32_t y)
{
    // The tile of the last answer first: the writer's walk stays in one
    // tile for many pixels, also in tiles fetched long ago. No two tiles
    // overlap, so this finds what the search newest-first would.
    if (m_lastHit < m_cache.size()) {
        const SCachedTile& last = m_cache[m_lastHit];
        if (Contains(last.rect, x, y))
            return last.lock.GetPixel(x - last.rect.left, y - last.rect.top);
    }
    for (size_t i = m_cache.size(); i-- > 0;)
        if (Contains(m_cache[i].rect, x, y)) {
            m_lastHit = i;
            return m_cache[i].lock.GetPixel(x - m_cache[i].rect.left, y - m_cache[i].rect.top);
        }
    const SCachedTile& tile = FetchTile(x, y);
    return tile.lock.GetPixel(x - tile.rect.left, y - tile.rect.top);
}

uint8_t CCreateBufferGeoTiff::GetIndex(int32_t x, int32_t y, int32_t dx, int32_t dy)
{
    // Summed in 64 bits so that a large offset cannot overflow before the bounds check.
    const int64_t px = int64_t(x) + dx, py = int64_t(y) + dy;
    if (px < 0 || py < 0 || px >= m_width || py >= m_height)
        return uint8_t(m_palette->GetWhiteIndex());
    return m_palette->NearestIndex(GetColour(int32_t(px), int32_t(py)));
}

plat::gdi::RectL CCreateBufferGeoTiff::GetContentRect()
{
    const int32_t w = m_width, h = m_height;
    if (!qvx::CProfilePrivateDebug().GetBool(kTrimWhitespaceSetting, true, true) || w <= 0 || h <= 0)
        return {0, 0, w, h};
    const auto rowHolds = [&](int32_t y) {
        for (int32_t x = 0; x < w; ++x)
            if (IsContent(x, y))
                return true;
        return false;
    };
    int32_t top = 0;
    while (top < h && !rowHolds(top))
        ++top;
    if (top == h)  // all white: the whole image
        return {0, 0, w, h};
    int32_t bottom = h - 1;
    while (bottom > top && !rowHolds(bottom))
        --bottom;
    // Columns are scanned over the rows that hold content only: the rest
    // is white.
    const auto columnHolds = [&](int32_t x) {
        for (int32_t y = top; y <= bottom; ++y)
            if (IsContent(x, y))
                return true;
        return false;
    };
    int32_t left = 0;
    while (left < w && !columnHolds(left))
        ++left;
    int32_t right = w - 1;
    while (right > left && !columnHolds(right))
        --right;
    // right and bottom are the last content pixels, so + 1 turns them into outside edges after
    // clamping. With w = 100, left = 1 and right = 90, the result spans 0 to 93.
    return {std::max(left - kContentMargin, 0), std::max(top - kContentMargin, 0),
            std::min(w - 1, right + kContentMargin) + 1, std::min(h - 1, bottom + kContentMargin) + 1};
}

} // namespace ras
