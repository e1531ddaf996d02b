// One coverage of a VPF library: the tables of the coverage folder (the
// library folder followed by the coverage name) and the walk over its
// primitive folders, one per tile of the library that meets a filter
// rectangle, or the coverage folder itself (tile id -1) when the library
// has no tiles or the coverage folder holds primitive tables of its own
// (the tile and library reference coverages). A coverage holds its library, so a feature or primitive
// folder kept past the walk that made it never points at a deleted library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <pvc/GeoRect.h>
#include <vc/ReferenceCount.h>
#include <vpf/Cache.h>
#include <vpf/Library.h>
#include <vpf/PrimitivesFolder.h>
#include <vpf/TableOwner.h>

namespace vpf {

class CCoverage : public vc::CReferenceCount<CCoverage>, public CTableOwner {
public:
    CCoverage(CLibrary* library, const std::wstring& name, std::shared_ptr<CCache> cache);
    ~CCoverage() override;

    CLibrary* Library() const { return m_library.get(); }
    const std::wstring& Name() const { return m_name; }

    class CFolderIterator {
    public:
        CFolderIterator(CCoverage* coverage, const pvc::CGeoRect& filter);
        ~CFolderIterator();
        CFolderIterator(const CFolderIterator&) = delete;
        CFolderIterator& operator=(const CFolderIterator&) = delete;

        bool Next();
        // The current folder (held by the iterator until the next step), or
        // null before the first and after the last.
        CPrimitivesFolder* Current() const { return m_current.get(); }
        bool IsTiled() const { return m_tiled; }
        // True when the folder (ending in its separator) holds a primitive
        // table ("end", "cnd", "edg", "fac" or "txt", in any case).
        static bool HoldsOwnPrimitives(const std::wstring& folder);
        // The folder of a tile under each coverage folder, from the name
        // the tile reference table gives: a relative path, whose '\'
        // separators (media made for Windows) become '/'.
        static std::wstring TileFolder(std::wstring tileName);

    private:
        vc::CRefPtr<CCoverage> m_coverage;
        bool m_tiled = false;
        int32_t m_index = -1;
        vc::CRefPtr<CPrimitivesFolder> m_current;
        std::vector<std::pair<int32_t, std::wstring>> m_tiles;
    };

private:
    vc::CRefPtr<CLibrary> m_library;
    std::wstring m_name;
};

} // namespace vpf
