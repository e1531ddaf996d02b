/*
 * Serves the cells of a transmittal to COM clients and collects cell names for an update. Fill
 * reads the catalogue into m_cells; get_Item and get__NewEnum then wrap copies of its entries in
 * new CCell objects, so asking twice for one index makes two objects. An enumerator holds its own
 * variants and does not see later changes to the collection. For updates, Resolve leads from an
 * interface pointer back to the server's own CCellsForUpdate.
 */
#include "com/Cells.h"

#include "senc/ExchangeSetSource.h"
#include "senc/InstallHelpers.h"

#include <s57/catalogue/ProductAndUsage.h>

#include <plat/com/RefCounted.h>

#include <env/Exception.h>

#include <memory>
#include <new>

namespace importenc {

namespace {

constexpr const wchar_t* kCellsUnit = L"Cells.cpp";

// Answered only by this server's CellsForUpdate objects, so that the
// Manager can tell one from a client's own implementation of the interface.
constexpr plat::com::GUID kIidCellsForUpdateObject{0x6c0f1a3e, 0x5d2b, 0x4f8a,
                                                   {0x9b, 0x61, 0x3e, 0x27, 0xc4, 0x0d, 0x8a, 0x15}};

// Both index failures of get_Item pass the same code, so the text is what tells them apart.
plat::com::HRESULT CellsError(const wchar_t* text)
{
    return plat::com::ReportError(L"", text, IID_ICells, plat::com::DISP_E_EXCEPTION);
}

// A variant enumerator over its own copy of the values.
class CVariantEnumerator final : public plat::com::CRefCounted<plat::com::IEnumVARIANT, plat::com::IID_IEnumVARIANT> {
public:
    // The vector's elements start zeroed, which makes them empty variants; VariantCopy needs that,
    // because it clears its destination first. Copying an object variant adds a reference, so the
    // caller still clears its own values.
    explicit CVariantEnumerator(const std::vector<plat::com::VARIANT>& values, size_t position = 0)
        : m_values(values.size()), m_position(position)
    {
        ++ServerObjectCount();
        for (size_t i = 0; i < values.size(); ++i)
            plat::com::VariantCopy(&m_values[i], &values[i]);
    }
    CVariantEnumerator(const CVariantEnumerator&) = delete;
    CVariantEnumerator& operator=(const CVariantEnumerator&) = delete;

    plat::com::HRESULT Next(uint32_t count, plat::com::VARIANT* items, uint32_t* fetched) override
    {
        // The count may be left out for a single item, since S_OK or S_FALSE already says whether
        // it was given.
        if (!items || (count > 1 && !fetched))
            return plat::com::E_POINTER;
        uint32_t given = 0;
        for (; given < count && m_position < m_values.size(); ++given, ++m_position) {
            // The client's slots may hold uninitialised memory, which VariantCopy would otherwise
            // try to clear.
            plat::com::VariantInit(&items[given]);
            plat::com::VariantCopy(&items[given], &m_values[m_position]);
        }
        if (fetched)
            *fetched = given;
        // With three values and the position at 2, Next(5) gives one item, sets fetched to 1 and
        // returns S_FALSE.
        return given == count ? plat::com::S_OK : plat::com::S_FALSE;
    }
    plat::com::HRESULT Skip(uint32_t count) override
    {
        const size_t left = m_values.size() - m_position;
        // Capping the step keeps m_position at or below the size, so the subtraction above cannot
        // wrap. With five values and the position at 3, Skip(4) stops at 5 and returns S_FALSE.
        m_position += std::min<size_t>(count, left);
        return count <= left ? plat::com::S_OK : plat::com::S_FALSE;
    }
    plat::com::HRESULT Reset() override
    {
        m_position = 0;
        return plat::com::S_OK;
    }
    // The copy starts at the current position, not at the beginning, and moves independently
    // afterwards.
    plat::com::HRESULT Clone(plat::com::IEnumVARIANT** copy) override
    {
        if (!copy)
            return plat::com::E_POINTER;
        *copy = new (std::nothrow) CVariantEnumerator(m_values, m_position);
        if (!*copy)
            return plat::com::E_OUTOFMEMORY;
        (*copy)->AddRef();
        return plat::com::S_OK;
    }

private:
    ~CVariantEnumerator() override
    {
        for (plat::com::VARIANT& v : m_values)
            plat::com::VariantClear(&v);
        --ServerObjectCount();
    }

    std::vector<plat::com::VARIANT> m_values;
    size_t m_position;
};

} // namespace

plat::com::HRESULT CCell::get_Name(plat::com::BSTR* pVal)
{
    if (!pVal)
        return plat::com::E_POINTER;
    *pVal = plat::com::ToBstr(m_cell.name);
    return plat::com::S_OK;
}

plat::com::HRESULT CCell::get_NavPurpose(int32_t* pVal)
{
    if (!pVal)
        return plat::com::E_POINTER;
    *pVal = m_cell.productAndUsage;
    return plat::com::S_OK;
}

plat::com::HRESULT CCell::get_NavPurposeString(plat::com::BSTR* pVal)
{
    if (!pVal)
        return plat::com::E_POINTER;
    *pVal = plat::com::ToBstr(s57::DescribeProductAndUsage(s57::SProductAndUsage::FromValue(m_cell.productAndUsage)));
    return plat::com::S_OK;
}

// Appends to m_cells without clearing it, so a second call adds to the cells of the first. A path
// of no known kind throws before the catalogue is read.
void CCells::Fill(const std::filesystem::path& path)
{
    s57::CExchangeSetSource source(path);
    if (source.GetKind() == s57::CExchangeSetSource::kNone)
        throw env::CExceptionUser(L"Not a valid transmittal", s57::install::TextOf(path), kCellsUnit, 40);
    source.ReadCatalogue();
    for (s57::SCellIdentifier& cell : source.GetCells())
        m_cells.push_back(std::move(cell));
}

plat::com::HRESULT CCells::get_Item(plat::com::VARIANT vtIndex, ICell** pCell)
{
    if (!pCell)
        return plat::com::E_POINTER;
    *pCell = nullptr;
    plat::com::CComVariant index;
    // The conversion lets a client pass the index in any variant type that converts to an unsigned
    // number.
    if (plat::com::FAILED(plat::com::VariantChangeType(&index, &vtIndex, 0, plat::com::VT_UI4)))
        return CellsError(L"Invalid index type");
    // Indexes count from 1: with three cells, 1 to 3 are valid and 3 reads m_cells[2]. Zero must
    // be refused here, or the subtraction below would wrap.
    if (index.ulVal == 0 || index.ulVal > m_cells.size())
        return CellsError(L"Invalid index");
    CCell* cell = new (std::nothrow) CCell(m_cells[index.ulVal - 1]);
    if (!cell)
        return plat::com::E_OUTOFMEMORY;
    return HandOut(cell, pCell);
}

plat::com::HRESULT CCells::get_Count(int32_t* pVal)
{
    if (!pVal)
        return plat::com::E_POINTER;
    *pVal = static_cast<int32_t>(m_cells.size());
    return plat::com::S_OK;
}

plat::com::HRESULT CCells::get__NewEnum(plat::com::IUnknown** pVal)
{
    if (!pVal)
        return plat::com::E_POINTER;
    *pVal = nullptr;
    std::vector<plat::com::VARIANT> values(m_cells.size());
    for (size_t i = 0; i < m_cells.size(); ++i) {
        CCell* cell = new (std::nothrow) CCell(m_cells[i]);
        if (!cell) {
            // Slots not yet filled are still empty variants, so clearing the whole vector releases
            // just the cells made so far.
            for (plat::com::VARIANT& v : values)
                plat::com::VariantClear(&v);
            return plat::com::E_OUTOFMEMORY;
        }
        // This reference belongs to the variant, and VariantClear gives it back.
        cell->AddRef();
        values[i].vt = plat::com::VT_DISPATCH;
        values[i].pdispVal = cell;
    }
    auto* enumerator = new (std::nothrow) CVariantEnumerator(values);
    // The enumerator has taken its own references by now, so the local ones are dropped whether or
    // not its allocation succeeded.
    for (plat::com::VARIANT& v : values)
        plat::com::VariantClear(&v);
    if (!enumerator)
        return plat::com::E_OUTOFMEMORY;
    enumerator->AddRef();
    *pVal = enumerator;
    return plat::com::S_OK;
}

plat::com::HRESULT CCellsForUpdate::Add(plat::com::BSTR sCellName)
{
    m_names.insert(plat::com::FromBstr(sCellName));
    return plat::com::S_OK;
}

void* CCellsForUpdate::FindInterface(const plat::com::GUID& iid)
{
    // The pointer leaves as void*, so it must be exactly a CCellsForUpdate*, the type Resolve
    // casts it back to.
    if (plat::com::SameGuid(iid, kIidCellsForUpdateObject))
        return this;
    return CServerObject::FindInterface(iid);
}

CCellsForUpdate* CCellsForUpdate::Resolve(ICellsForUpdate* cells)
{
    if (!cells)
        return nullptr;
    void* object = nullptr;
    if (plat::com::FAILED(cells->QueryInterface(kIidCellsForUpdateObject, &object)) || !object)
        return nullptr;
    auto* resolved = static_cast<CCellsForUpdate*>(object);
    // The query's reference is given back at once, so the result is borrowed: it is valid while
    // the caller keeps its own reference to cells.
    resolved->Release();
    return resolved;
}

plat::com::IClassFactory& CellsForUpdateClassObject()
{
    // One factory serves the whole process, constructed on the first call.
    static CServerClassObject<CCellsForUpdate> factory;
    return factory;
}

} // namespace importenc
