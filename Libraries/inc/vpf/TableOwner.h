// The tables and thematic indexes of one VPF folder (a library, a coverage,
// a primitives folder, a tile reference folder), each opened by file name at
// most once and kept for the owner's life. A table without column
// definitions, or an index without directory entries, is remembered as
// absent, so a missing file is looked for only once.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <vpf/Cache.h>
#include <vpf/Table.h>
#include <vpf/ThematicIndex.h>

namespace vpf {

class CTableOwner {
public:
    // folder: the folder's path ('/' is appended when missing); cache: the
    // VENC's file-image cache, or null to read files directly.
    CTableOwner(const std::wstring& folder, std::shared_ptr<CCache> cache);
    virtual ~CTableOwner();
    CTableOwner(const CTableOwner&) = delete;
    CTableOwner& operator=(const CTableOwner&) = delete;

    // The table or index of that file name in the folder, or null.
    CTable* GetTable(const std::wstring& name);
    CThematicIndex* GetThematicIndex(const std::wstring& name);

    const std::wstring& Folder() const { return m_folder; }
    CCache* Cache() const { return m_cache.get(); }
    // The cache as shared with the objects made under this folder.
    const std::shared_ptr<CCache>& SharedCache() const { return m_cache; }

private:
    std::wstring m_folder;
    std::map<std::wstring, std::unique_ptr<CTable>> m_tables;
    std::map<std::wstring, std::unique_ptr<CThematicIndex>> m_indexes;
    std::shared_ptr<CCache> m_cache;
};

} // namespace vpf
