/*
 * Opens a database folder, reads its name from the first row of the dht table and walks the
 * libraries listed in the lat table. Next only moves to a row; Current opens that row's library on
 * first use and keeps it until the next step.
 */
#include <vpf/Database.h>

#include <env/ContextScope.h>

namespace vpf {

namespace {

const wchar_t* const kDatabaseUnit = L"Database";
constexpr int kDatabaseLineOpen = 20;
constexpr int kDatabaseLineLibrary = 80;

} // namespace

CDatabase::CDatabase(const std::wstring& folder, std::shared_ptr<CCache> cache) : CTableOwner(folder, std::move(cache))
{
    env::CContextScope scope(L"Opening a VPF database", Folder(), kDatabaseUnit, kDatabaseLineOpen);
    // A missing table, column or value leaves the name empty instead of failing the opening.
    CTable* dht = GetTable(L"dht");
    const int column = dht ? dht->ColumnIndex("database_name") : 0;
    if (column == 0 || dht->GetValue(m_databaseName, 1, column) != VR_Present)
        m_databaseName.clear();
}

CDatabase::~CDatabase() = default;

// Iterators given the same flag share it, so a reference library met by one counts as a repeat in
// the others; with null the iterator uses a flag of its own.
CDatabase::CLibraryIterator::CLibraryIterator(CDatabase* database, uint8_t* referenceFlag)
    : m_database(database), m_referenceFlag(referenceFlag ? referenceFlag : &m_ownFlag)
{
    m_lat = database->GetTable(L"lat");
}

CDatabase::CLibraryIterator::~CLibraryIterator() = default;

bool CDatabase::CLibraryIterator::Next()
{
    m_current = nullptr;
    if (!m_lat || m_row > m_lat->RowCount())
        return false;
    if (++m_row > m_lat->RowCount())
        return false;
    if (IsReferenceLibraryName(CurrentName())) {
        if (*m_referenceFlag) {
            // A later reference library repeats the first: its row is
            // stepped over and the next one taken as it stands.
            if (++m_row > m_lat->RowCount())
                return false;
        } else {
            *m_referenceFlag = 1;
        }
    }
    return true;
}

std::wstring CDatabase::CLibraryIterator::CurrentName() const
{
    std::wstring name;
    const int column = m_lat ? m_lat->ColumnIndex("library_name") : 0;
    if (column == 0 || m_lat->GetValue(name, m_row, column) != VR_Present)
        name.clear();
    return name;
}

// Null when the row lacks a name or an extent; Next can still go on to the following row. Repeated
// calls on one row return the same library.
CLibrary* CDatabase::CLibraryIterator::Current()
{
    if (m_current)
        return m_current.get();
    const int column = m_lat ? m_lat->ColumnIndex("library_name") : 0;
    std::wstring name;
    pvc::CGeoRect extent;
    if (column == 0 || m_lat->GetValue(name, m_row, column) != VR_Present ||
        m_lat->GetBoundingRect(extent, m_row) != VR_Present)
        return nullptr;
    env::CContextScope scope(L"Opening a library of a VPF database", name, kDatabaseUnit, kDatabaseLineLibrary);
    m_current = vc::CRefPtr<CLibrary>(new CLibrary(m_database->Folder(), name, extent, m_database->SharedCache()));
    return m_current.get();
}

} // namespace vpf
