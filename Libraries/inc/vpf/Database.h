// A VPF database: the tables of its folder, its name from the database
// header table "dht", and the walk over the libraries its library attribute
// table "lat" lists. Reference libraries ("browse", "rference") appear in
// every database of a product set; a walk over several databases shares one
// flag, so that only the first reference library met is walked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <vc/ReferenceCount.h>
#include <vpf/Cache.h>
#include <vpf/Library.h>
#include <vpf/TableOwner.h>

namespace vpf {

class CDatabase : public CTableOwner, public vc::CReferenceCount<CDatabase> {
public:
    // folder: the database folder ('/' is added when missing); cache: the
    // VENC's file-image cache, or null to read files directly.
    CDatabase(const std::wstring& folder, std::shared_ptr<CCache> cache);
    ~CDatabase() override;

    // "database_name" of the first "dht" row; empty when unreadable.
    const std::wstring& DatabaseName() const { return m_databaseName; }

    class CLibraryIterator {
    public:
        // referenceFlag: a byte the caller owns, 0 at the start of a
        // traversal and shared by the iterators of all its databases; null
        // gives the iterator a flag of its own.
        CLibraryIterator(CDatabase* database, uint8_t* referenceFlag);
        ~CLibraryIterator();
        CLibraryIterator(const CLibraryIterator&) = delete;
        CLibraryIterator& operator=(const CLibraryIterator&) = delete;

        // The next "lat" row; a reference library after the traversal's
        // first is stepped over together with its row's name test.
        bool Next();
        // The library of the current row (made on first request and held
        // until the next step), or null when its name or rectangle cannot
        // be read.
        CLibrary* Current();
        // "library_name" of the current row; empty when unreadable.
        std::wstring CurrentName() const;
        // The current "lat" row (1-based; 0 before the first step).
        int32_t Row() const { return m_row; }

    private:
        vc::CRefPtr<CDatabase> m_database;
        CTable* m_lat = nullptr;
        int32_t m_row = 0;
        vc::CRefPtr<CLibrary> m_current;
        uint8_t m_ownFlag = 0;
        uint8_t* m_referenceFlag;
    };

private:
    std::wstring m_databaseName;
};

} // namespace vpf
