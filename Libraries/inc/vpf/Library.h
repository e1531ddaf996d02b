// One library of a VPF database: the product it belongs to (from its library
// header table "lht"), the scale range it is drawn in, its coverages (the
// coverage attribute table "cat") and, for a tiled product, its tiles (the
// "tileref" coverage). A library is made by the database's library iterator
// with the name and extent its library attribute table gives; its folder is
// the database folder followed by that name, and it reads through the
// database's file-image cache. A library folder that is absent, or that has
// no "lht", is a world vector shoreline library drawn below 1:1,000,000.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pvc/GeoRect.h>
#include <vc/ReferenceCount.h>
#include <vpf/Cache.h>
#include <vpf/TableOwner.h>

namespace vpf {

class CCoverage;

// The VPF product of a library. Codes 6, 7, 10 to 16, 21, 23 and 24 are
// not used; an opened library never reports PT_Unknown.
enum ProductType : int32_t {
    PT_Unknown = 0,
    PT_VMAP0 = 1,
    PT_VMAP1 = 2,
    PT_VMAP2 = 3,
    PT_UVMAP = 4,
    PT_DNC = 5,
    PT_WVS = 8,
    PT_VITD = 9,
    PT_FFD = 17,
    PT_TOD0 = 18,
    PT_TOD1 = 19,
    PT_TOD2 = 20,
    PT_TOD4 = 22,
    PT_DTOP = 25,
};

// The display name of a product code ("DNC", "VPF VMAP1", ...); empty for a
// code that names no product.
std::wstring ProductName(int32_t code);

// True for the names a reference library goes by ("browse", "rference"),
// compared without regard to case.
bool IsReferenceLibraryName(const std::wstring& name);

class CLibrary : public vc::CReferenceCount<CLibrary>, public CTableOwner {
public:
    struct STile {
        int32_t id = 0;
        std::wstring name;   // the tile's folder under each coverage folder
        pvc::CGeoRect rect;
    };

    // databaseFolder: the database's folder ('/' is added when missing);
    // name and extent: as the library attribute table gives them.
    CLibrary(const std::wstring& databaseFolder, const std::wstring& name, const pvc::CGeoRect& extent,
             std::shared_ptr<CCache> cache);
    ~CLibrary() override;

    // The product (named with the enumeration's qualified name, which the
    // operation's own name hides inside the class).
    vpf::ProductType ProductType() const { return m_productType; }
    // The scale denominator below which the library is drawn (never
    // negative; 2,147,483,647 for a reference library).
    int32_t UsageScale() const { return m_usageScale; }
    // 0 (world shoreline) to 5 (harbour): the order libraries are drawn in.
    int32_t ScaleClass() const;
    const pvc::CGeoRect& Extent() const { return m_extent; }
    const std::wstring& Name() const { return m_name; }

    // The tiles of the "tileref" coverage with a readable id, name and face
    // rectangle, in table order; empty for an untiled library. Built on the
    // first call that finds any; an empty answer is looked for again.
    const std::vector<STile>& Tiles();

    // The coverages of the "cat" table in row order, up to the first row
    // without a coverage name. The iterator and each coverage hold the
    // library.
    class CCoverageIterator {
    public:
        explicit CCoverageIterator(CLibrary* library);
        ~CCoverageIterator();
        CCoverageIterator(const CCoverageIterator&) = delete;
        CCoverageIterator& operator=(const CCoverageIterator&) = delete;

        bool Next();
        // The current coverage (held by the iterator until the next step),
        // or null before the first and after the last.
        CCoverage* Coverage() const { return m_coverage.get(); }
        const std::wstring& Name() const { return m_name; }
        // "description" of the current row; empty when absent or null.
        std::wstring Description() const;
        // "level" (topology level 0 to 3) of the current row; -1 when
        // absent or null.
        int32_t Level() const;

    private:
        vc::CRefPtr<CLibrary> m_library;
        CTable* m_cat = nullptr;
        int32_t m_row = 0;
        vc::CRefPtr<CCoverage> m_coverage;
        std::wstring m_name;
    };

private:
    void ReadHeader();

    pvc::CGeoRect m_extent;
    std::wstring m_name;
    std::vector<STile> m_tiles;
    std::unique_ptr<CTableOwner> m_tileReference;
    vpf::ProductType m_productType = PT_WVS;
    int32_t m_usageScale = 1000000;
};

} // namespace vpf
