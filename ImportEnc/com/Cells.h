// The server's small objects around a transmittal's cells: a Cells object
// lists the cells of one exchange set for EnumCells and hands each out as a
// new Cell object; a CellsForUpdate object is the set of names a client
// fills and passes to InstallCells.
#pragma once

#include "com/ServerObject.h"

#include <s57/store/CellIdentifier.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace importenc {

class CCell final : public CServerObject<ICell, IID_ICell> {
public:
    explicit CCell(s57::SCellIdentifier cell) : m_cell(std::move(cell)) {}

    plat::com::HRESULT get_Name(plat::com::BSTR* pVal) override;
    // product * 256 + intended usage.
    plat::com::HRESULT get_NavPurpose(int32_t* pVal) override;
    plat::com::HRESULT get_NavPurposeString(plat::com::BSTR* pVal) override;

private:
    s57::SCellIdentifier m_cell;
};

class CCells final : public CServerObject<ICells, IID_ICells, true> {
public:
    CCells() = default;
    explicit CCells(std::vector<s57::SCellIdentifier> cells) : m_cells(std::move(cells)) {}

    // Appends the cells the catalogue of the single exchange set at path
    // lists, in its order; throws "Not a valid transmittal" (the path as
    // detail) for anything else, or the catalogue's own failure.
    void Fill(const std::filesystem::path& path);

    // Counts from 1: 0 or above Count "Invalid index"; an index that is no
    // unsigned 32-bit number "Invalid index type" (DISP_E_EXCEPTION).
    plat::com::HRESULT get_Item(plat::com::VARIANT vtIndex, ICell** pCell) override;
    plat::com::HRESULT get_Count(int32_t* pVal) override;
    // A variant enumerator over a new Cell object per entry.
    plat::com::HRESULT get__NewEnum(plat::com::IUnknown** pVal) override;

private:
    std::vector<s57::SCellIdentifier> m_cells;
};

class CCellsForUpdate final : public CServerObject<ICellsForUpdate, IID_ICellsForUpdate> {
public:
    // The name as given (no test: the job selects only catalogue cells by it).
    plat::com::HRESULT Add(plat::com::BSTR sCellName) override;

    const std::set<std::wstring>& GetNames() const { return m_names; }

    // The object behind an interface a client passed, when it is one of
    // this server's CellsForUpdate objects and still lives; else null.
    static CCellsForUpdate* Resolve(ICellsForUpdate* cells);

protected:
    void* FindInterface(const plat::com::GUID& iid) override;

private:
    std::set<std::wstring> m_names;
};

// The server's CellsForUpdate class object (creatable, no aggregation).
plat::com::IClassFactory& CellsForUpdateClassObject();

} // namespace importenc
