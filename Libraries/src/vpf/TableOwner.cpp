/*
 * Opens the tables and thematic indexes of one folder on first request and keeps them by name,
 * failures included, so a missing one is tried just once. The owner holds what it returns.
 */
#include <vpf/TableOwner.h>

namespace vpf {

CTableOwner::CTableOwner(const std::wstring& folder, std::shared_ptr<CCache> cache)
    : m_folder(folder), m_cache(std::move(cache))
{
    // An empty folder stays empty, so names are then used as they are.
    if (!m_folder.empty() && m_folder.back() != L'/')
        m_folder += L'/';
}

CTableOwner::~CTableOwner() = default;

CTable* CTableOwner::GetTable(const std::wstring& name)
{
    const auto found = m_tables.find(name);
    if (found != m_tables.end())
        return found->second.get();
    auto table = std::make_unique<CTable>(m_folder + name, m_cache.get());
    // Null also covers tables without records, which report no columns.
    if (table->ColumnCount() == 0)
        table.reset();
    return m_tables.emplace(name, std::move(table)).first->second.get();
}

CThematicIndex* CTableOwner::GetThematicIndex(const std::wstring& name)
{
    const auto found = m_indexes.find(name);
    if (found != m_indexes.end())
        return found->second.get();
    auto index = CThematicIndex::Open(m_folder + name, m_cache.get());
    if (index->EntryCount() == 0)
        index.reset();
    return m_indexes.emplace(name, std::move(index)).first->second.get();
}

} // namespace vpf
