/*
 * Opens one VPF library folder and answers for its product, usage scale, tiles and coverages. The
 * constructor reads the header table at once, tiles are read when first asked for, and coverages
 * are opened one by one as the iterator advances over the "cat" table. Table rows count from 1,
 * and a column index of 0 means that the column does not exist, which is why lookups test for 0
 * before reading. Missing tables or values lead to defaults or empty results here instead of
 * errors.
 */
#include <vpf/Library.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

#include <env/ContextScope.h>
#include <plat/Text.h>
#include <vpf/Coverage.h>

namespace vpf {

namespace {

const wchar_t* const kLibraryUnit = L"Library";
constexpr int kLibraryLineOpen = 60;
constexpr int kLibraryLineTiles = 200;
constexpr int kLibraryLineCoverage = 260;
constexpr int32_t kLibraryReferenceScale = std::numeric_limits<int32_t>::max();

// The product that a header's product_type names (upper-cased), or the
// given type when it names none.
ProductType LibraryClassify(const std::wstring& upper, ProductType type)
{
    const wchar_t last = upper.empty() ? L'\0' : upper.back();
    // Only the start and the last character count, so whatever stands between them is ignored. An
    // ending without a case, as in "VMAP7", keeps the given type.
    if (upper.size() >= 4 && upper.compare(0, 4, L"VMAP") == 0) {
        switch (last) {
        case L'0': return PT_VMAP0;
        case L'1': return PT_VMAP1;
        case L'2': return PT_VMAP2;
        default: return type;
        }
    }
    if (upper == L"UVMAP")
        return PT_UVMAP;
    if (upper == L"DNC")
        return PT_DNC;
    if (upper == L"WVS")
        return PT_WVS;
    if (upper == L"VITD")
        return PT_VITD;
    if (upper == L"FFD")
        return PT_FFD;
    if (upper.size() >= 3 && upper.compare(0, 3, L"TOD") == 0) {
        switch (last) {
        case L'0': return PT_TOD0;
        case L'1': return PT_TOD1;
        case L'2': return PT_TOD2;
        case L'4': return PT_TOD4;
        default: return type;
        }
    }
    if (upper == L"DTOP")
        return PT_DTOP;
    return type;
}

// An empty name gives a null character, which matches no letter and so ends in the default branch
// of the callers' switches.
wchar_t LibraryInitial(const std::wstring& name)
{
    return name.empty() ? L'\0' : plat::text::ToLower(name.substr(0, 1))[0];
}

// The usage scale a product is drawn below when its header gives no scale.
int32_t LibraryScaleOfProduct(ProductType type, const std::wstring& name, int32_t scale)
{
    switch (type) {
    case PT_VMAP0: case PT_TOD0: return 10000000;
    case PT_VMAP1: case PT_TOD1: return 1000000;
    case PT_VMAP2: case PT_VITD: case PT_FFD: case PT_TOD2: case PT_DTOP: return 100000;
    case PT_UVMAP: case PT_TOD4: return 10000;
    case PT_WVS: return 100000000;
    case PT_DNC:
        // DNC libraries are named by their kind: approach, browse, coastal,
        // general, harbour.
        switch (LibraryInitial(name)) {
        case L'a': return 50000;
        case L'b': return 100000000;
        case L'c': return 250000;
        case L'g': return 500000;
        case L'h': return 10000;
        default: return 250000000;
        }
    // Hands back the caller's scale, so a library of unknown product keeps the value it had.
    default: return scale;
    }
}

// The text of a column of row 1, or empty when it is not present.
std::wstring LibraryFirstRowText(const CTable& table, const char* column)
{
    std::wstring text;
    const int c = table.ColumnIndex(column);
    // Clears the text on failure, so that callers can take empty as the one sign of no value.
    if (c == 0 || table.GetValue(text, 1, c) != VR_Present)
        text.clear();
    return text;
}

} // namespace

// PT_Unknown has a name of its own; a code outside the list gives an empty string.
std::wstring ProductName(int32_t code)
{
    switch (code) {
    case PT_Unknown: return L"VPF Unknown";
    case PT_VMAP0: return L"VPF VMAP0";
    case PT_VMAP1: return L"VPF VMAP1";
    case PT_VMAP2: return L"VPF VMAP2";
    case PT_UVMAP: return L"VPF UVMAP";
    case PT_DNC: return L"DNC";
    case PT_WVS: return L"VPF WVS";
    case PT_VITD: return L"VPF VITD";
    case PT_FFD: return L"VPF FFD";
    case PT_TOD0: return L"VPF TOD0";
    case PT_TOD1: return L"VPF TOD1";
    case PT_TOD2: return L"VPF TOD2";
    case PT_TOD4: return L"VPF TOD4";
    case PT_DTOP: return L"VPF DTOP";
    default: return std::wstring();
    }
}

bool IsReferenceLibraryName(const std::wstring& name)
{
    const std::wstring lower = plat::text::ToLower(name);
    return lower == L"browse" || lower == L"rference";
}

// Adds a slash between folder and name only where one is needed, and none after an empty folder.
// The name is stored before ReadHeader runs, because the scale of a DNC library depends on its
// first letter.
CLibrary::CLibrary(const std::wstring& databaseFolder, const std::wstring& name, const pvc::CGeoRect& extent,
                   std::shared_ptr<CCache> cache)
    : CTableOwner((databaseFolder.empty() || databaseFolder.back() == L'/' ? databaseFolder : databaseFolder + L'/') +
                      name,
                  std::move(cache)),
      m_extent(extent), m_name(name)
{
    env::CContextScope scope(L"Opening a VPF library", Folder(), kLibraryUnit, kLibraryLineOpen);
    ReadHeader();
}

CLibrary::~CLibrary() = default;

// Settles the usage scale from the first source that applies: a positive scale in the header, then
// a reference library name, then the product. The product type has to be found first because the
// last step uses it. Without an "lht" table the members keep their initial values.
void CLibrary::ReadHeader()
{
    CTable* lht = GetTable(L"lht");
    if (!lht)
        return;
    const std::wstring productType = LibraryFirstRowText(*lht, "product_type");
    if (!productType.empty())
        m_productType = LibraryClassify(plat::text::ToUpper(productType), m_productType);

    // The source scale, four times over: a library is drawn out to four
    // times its compilation scale. Computed in 64 bits and held to the
    // largest denominator; a negative scale counts as none.
    const int scaleColumn = lht->ColumnIndex("scale");
    int32_t scale = 0;
    if (scaleColumn != 0 && lht->GetValue(scale, 1, scaleColumn) == VR_Present && scale > 0) {
        // A scale of 50000 becomes 200000, while 600000000 would become 2400000000 and is held to
        // 2147483647.
        m_usageScale = static_cast<int32_t>(std::min<int64_t>(int64_t{scale} * 4, kLibraryReferenceScale));
        return;
    }
    if (IsReferenceLibraryName(LibraryFirstRowText(*lht, "library_name"))) {
        m_usageScale = kLibraryReferenceScale;
        return;
    }
    m_usageScale = LibraryScaleOfProduct(m_productType, m_name, m_usageScale);
}

// Products without a case, such as PT_VMAP0 and PT_TOD0, fall into class 1. For DNC the letter
// comes from the name given to the constructor, not from the header's library_name, and letters
// other than a, c, g and h also give 1.
int32_t CLibrary::ScaleClass() const
{
    switch (m_productType) {
    case PT_WVS: return 0;
    case PT_VMAP1: case PT_TOD1: return 2;
    case PT_VMAP2: case PT_TOD2: return 3;
    case PT_UVMAP: case PT_TOD4: return 4;
    case PT_DTOP: return 5;
    case PT_DNC:
        switch (LibraryInitial(m_name)) {
        case L'a': return 4;
        case L'c': return 3;
        case L'g': return 2;
        case L'h': return 5;
        default: return 1;
        }
    default: return 1;
    }
}

// Fills the list once and then returns the same member by reference. An empty result is not
// remembered as final: the next call tries again, so a tile folder that appears later is still
// found.
const std::vector<CLibrary::STile>& CLibrary::Tiles()
{
    if (!m_tiles.empty())
        return m_tiles;
    const std::wstring folder = Folder() + L"tileref/";
    env::CContextScope scope(L"Reading the tiles of a VPF library", folder, kLibraryUnit, kLibraryLineTiles);
    if (!m_tileReference) {
        std::error_code ignored;
        // The error code overload keeps a failed check from throwing; such a folder counts as
        // having no tiles. The table owner is created only after this test and is then kept for
        // later calls.
        if (!std::filesystem::is_directory(ResolvePathCase(plat::text::ToUtf8(folder)), ignored))
            return m_tiles;
        m_tileReference = std::make_unique<CTableOwner>(folder, SharedCache());
    }
    CTable* fbr = m_tileReference->GetTable(L"fbr");
    CTable* aft = m_tileReference->GetTable(L"tileref.aft");
    if (!fbr || !aft)
        return m_tiles;
    const int facColumn = aft->ColumnIndex("fac_id");
    const int idColumn = aft->ColumnIndex("id");
    const int nameColumn = aft->ColumnIndex("tile_name");
    if (facColumn == 0 || idColumn == 0 || nameColumn == 0)
        return m_tiles;
    for (int32_t row = 1; row <= aft->RowCount(); ++row) {
        int32_t face = 0;
        // The face number is the key into "fbr", so a row without one has no rectangle to look up.
        if (aft->GetValue(face, row, facColumn) != VR_Present)
            continue;
        STile tile;
        // A tile is kept only when its id, name and rectangle are all present; one gap drops that
        // row and the loop goes on.
        if (aft->GetValue(tile.id, row, idColumn) == VR_Present &&
            aft->GetValue(tile.name, row, nameColumn) == VR_Present &&
            fbr->GetBoundingRect(tile.rect, face) == VR_Present)
            m_tiles.push_back(std::move(tile));
    }
    return m_tiles;
}

// Stands before the first row, so Next must succeed once before there is a coverage. Without a
// "cat" table the first Next already returns false.
CLibrary::CCoverageIterator::CCoverageIterator(CLibrary* library) : m_library(library)
{
    m_cat = library->GetTable(L"cat");
}

CLibrary::CCoverageIterator::~CCoverageIterator() = default;

bool CLibrary::CCoverageIterator::Next()
{
    if (!m_cat)
        return false;
    // The old coverage is dropped and the row advanced before anything can fail. If opening a
    // coverage throws, the iterator holds none, and another call to Next goes on with the
    // following row.
    m_coverage = nullptr;
    m_name.clear();
    ++m_row;
    const int column = m_cat->ColumnIndex("coverage_name");
    std::wstring name;
    if (m_row > m_cat->RowCount() || column == 0 || m_cat->GetValue(name, m_row, column) != VR_Present) {
        // The walk ends at the first row without a name: later rows are
        // never visited.
        m_cat = nullptr;
        return false;
    }
    env::CContextScope scope(L"Opening a VPF coverage", name, kLibraryUnit, kLibraryLineCoverage);
    m_coverage = vc::CRefPtr<CCoverage>(new CCoverage(m_library.get(), name, m_library->SharedCache()));
    m_name = std::move(name);
    return true;
}

std::wstring CLibrary::CCoverageIterator::Description() const
{
    std::wstring text;
    // Before the first successful Next and after the end there is no coverage, so the column stays
    // 0 and the text empty.
    const int column = m_cat && m_coverage ? m_cat->ColumnIndex("description") : 0;
    if (column == 0 || m_cat->GetValue(text, m_row, column) != VR_Present)
        text.clear();
    return text;
}

// Returns -1 when there is no current coverage, no "level" column or no value in the row.
int32_t CLibrary::CCoverageIterator::Level() const
{
    int32_t level = -1;
    const int column = m_cat && m_coverage ? m_cat->ColumnIndex("level") : 0;
    if (column == 0 || m_cat->GetValue(level, m_row, column) != VR_Present)
        level = -1;
    return level;
}

} // namespace vpf
