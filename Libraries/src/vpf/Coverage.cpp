/*
 * Ties a coverage to its folder below the library's and walks the folders that hold its
 * primitives. The iterator's constructor picks the tiles that meet the filter; Next then makes one
 * primitives folder at a time and lets go of the one before. An untiled coverage yields just its
 * own folder, whatever the filter.
 */
#include <vpf/Coverage.h>

#include <algorithm>
#include <filesystem>

#include <plat/Text.h>

namespace vpf {

CCoverage::CCoverage(CLibrary* library, const std::wstring& name, std::shared_ptr<CCache> cache)
    : CTableOwner(library->Folder() + name, std::move(cache)), m_library(library), m_name(name)
{
}

CCoverage::~CCoverage() = default;

namespace {

const wchar_t* const kCoveragePrimitiveTables[] = {L"end", L"cnd", L"edg", L"fac", L"txt"};

} // namespace

// One of the tables is enough. Errors go into ec and count as not found, and the folder must end
// with a separator because the table name is joined on directly.
bool CCoverage::CFolderIterator::HoldsOwnPrimitives(const std::wstring& folder)
{
    std::error_code ec;
    for (const wchar_t* table : kCoveragePrimitiveTables)
        if (std::filesystem::is_regular_file(ResolvePathCase(plat::text::ToUtf8(folder + table)), ec))
            return true;
    return false;
}

std::wstring CCoverage::CFolderIterator::TileFolder(std::wstring tileName)
{
    std::replace(tileName.begin(), tileName.end(), L'\\', L'/');
    return tileName;
}

CCoverage::CFolderIterator::CFolderIterator(CCoverage* coverage, const pvc::CGeoRect& filter) : m_coverage(coverage)
{
    const std::vector<CLibrary::STile>& tiles = coverage->Library()->Tiles();
    // A coverage that keeps its primitives in its own folder (the tile
    // and library references of a tiled library) is untiled whatever the
    // library's tiles.
    m_tiled = !tiles.empty() && !HoldsOwnPrimitives(coverage->Folder());
    if (!m_tiled)
        return;
    for (const CLibrary::STile& tile : tiles) {
        if (!tile.rect.Intersects(filter))
            continue;
        m_tiles.emplace_back(tile.id, TileFolder(tile.name));
    }
}

CCoverage::CFolderIterator::~CFolderIterator() = default;

bool CCoverage::CFolderIterator::Next()
{
    m_current = nullptr;
    ++m_index;
    if (!m_tiled) {
        // Untiled: index 0 stands for the one folder, and each later call ends the walk.
        if (m_index != 0)
            return false;
        m_current = vc::CRefPtr<CPrimitivesFolder>(new CPrimitivesFolder(m_coverage.get(), m_coverage->SharedCache()));
        return true;
    }
    if (m_index >= static_cast<int32_t>(m_tiles.size())) {
        // Held at the end, so further calls keep returning false and the index does not run on.
        m_index = static_cast<int32_t>(m_tiles.size());
        return false;
    }
    const auto& [id, name] = m_tiles[static_cast<size_t>(m_index)];
    m_current = vc::CRefPtr<CPrimitivesFolder>(
        new CPrimitivesFolder(id, m_coverage->Folder() + name, m_coverage.get(), m_coverage->SharedCache()));
    return true;
}

} // namespace vpf
