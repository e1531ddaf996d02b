// The importer's read view of a SENC: its cell directory, reloaded after
// each change, grouped by band (the product-and-usage ordering key) for the
// main dialog and the cells list. It never writes.
#pragma once

#include <s57/store/CellDirectory.h>

#include <file/FileName.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace s57 {

class CSenc {
public:
    // Opens the directory; a missing directory file gives an empty SENC, an
    // unreadable one throws.
    explicit CSenc(const file::CFolderName& sencFolder);

    void Reload();

    // The ordering keys (ProductAndUsageKey) of the cells present, ascending.
    std::vector<uint16_t> GetInstalledKeys() const;

    std::shared_ptr<const CCellDirectoryEntry> FindCellEntry(const SCellIdentifier& id) const;
    const CCellDirectory& GetDirectory() const { return *m_directory; }

    // The identifiers of the cells whose key is one of the given keys, in
    // directory order.
    class CCellIterator {
    public:
        CCellIterator(const CSenc& senc, const std::vector<uint16_t>& keys);
        // Moves to the next cell; false at the end.
        bool Next();
        const SCellIdentifier& Get() const { return m_current->first; }

    private:
        std::shared_ptr<const CCellDirectory> m_directory; // the state the walk began on
        std::set<uint16_t> m_keys;
        CCellDirectory::const_iterator m_next;
        CCellDirectory::const_iterator m_current;
    };

private:
    file::CFolderName m_folder;
    std::shared_ptr<const CCellDirectory> m_directory;
};

} // namespace s57
