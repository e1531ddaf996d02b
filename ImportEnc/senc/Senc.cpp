/*
 * Keeps one loaded cell directory and answers key and cell queries from it. Reload swaps in a
 * newly opened directory instead of altering the old one, so a CCellIterator, which shares the
 * pointer, finishes its walk on the state it began with.
 */
#include "senc/Senc.h"

#include <s57/catalogue/ProductAndUsage.h>

namespace s57 {

namespace {

uint16_t SencKeyOf(const SCellIdentifier& id)
{
    return ProductAndUsageKey(SProductAndUsage::FromValue(id.productAndUsage));
}

} // namespace

CSenc::CSenc(const file::CFolderName& sencFolder) : m_folder(sencFolder)
{
    Reload();
}

void CSenc::Reload()
{
    m_directory = CCellDirectory::Open(m_folder);
}

std::vector<uint16_t> CSenc::GetInstalledKeys() const
{
    // The set drops duplicates and sorts: keys 3, 1, 3 come back as 1, 3.
    std::set<uint16_t> keys;
    for (const auto& [id, entry] : *m_directory)
        keys.insert(SencKeyOf(id));
    return {keys.begin(), keys.end()};
}

std::shared_ptr<const CCellDirectoryEntry> CSenc::FindCellEntry(const SCellIdentifier& id) const
{
    return m_directory->Find(id);
}

// m_current starts at the end, so Get is valid only after Next has returned true.
CSenc::CCellIterator::CCellIterator(const CSenc& senc, const std::vector<uint16_t>& keys)
    : m_directory(senc.m_directory), m_keys(keys.begin(), keys.end()), m_next(m_directory->begin()),
      m_current(m_directory->end())
{
}

bool CSenc::CCellIterator::Next()
{
    while (m_next != m_directory->end()) {
        const auto candidate = m_next++;
        if (m_keys.count(SencKeyOf(candidate->first))) {
            m_current = candidate;
            return true;
        }
    }
    m_current = m_directory->end();
    return false;
}

} // namespace s57
