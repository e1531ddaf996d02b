// The SENC's cell directory: every cell with what readers need without
// opening the cell files (extent, edition, dates, coverage outlines, flags).
// Writers never edit it: every run ends by rebuilding it from the cell
// folders, where each cell keeps its own entry record ("<CELL>.entry"), and
// saving it through a temporary file, so a reader sees the old directory or
// the new one. The update service writes provider directories in the same
// format.
//
// Directory file (MFC archive): schema byte 1; int32 N; N entry records in
// identifier order; int32 M; M unreadable cells (name text + the 4-byte
// product-and-usage form). An entry record is a schema byte (1..7) and the
// fields that schema has; a reader of an older record keeps new-entry
// values for the rest (the extent with lights, before schema 3, is the
// extent grown by 1666666 units of 1e-7 degree on every side).
#pragma once

#include <s57/store/CellIdentifier.h>

#include <file/FileName.h>
#include <geo/GeoArea_Cylindrical.h>
#include <pvc/DateTime.h>
#include <pvc/GeoRect.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace plat::mfc {
class CArchive;
}
namespace qvx {
class CProgressMonitor;
}

namespace s57 {

class CCell;

class CCellDirectoryEntry {
public:
    static constexpr uint8_t kFlagWithdrawn = 0x01;
    static constexpr uint8_t kFlagPaysFolio = 0x02;
    static constexpr uint8_t kFlagSuppressed = 0x04;
    // Units of 1e-7 degree by which the extent grows into the extent with
    // lights of a record older than schema 3.
    static constexpr int32_t kLightsMargin = 1666666;

    SCellIdentifier identifier;                               // schema 1
    uint32_t compilationScale = 0;
    pvc::CGeoRect extent;
    int32_t edition = 0;
    int32_t updateNumber = 0;
    pvc::CDateTime issueDate;                                 // "Corrected To"
    uint16_t agency = 0;                                      // schema 2
    int32_t wvsBandValue = 0;                                 // compilation scale for product 25, else 0
    uint8_t verticalDatum = 0;
    uint8_t soundingDatum = 0;
    pvc::CGeoRect extentWithLights;                           // schema 3
    std::vector<geo::CGeoArea_Cylindrical> coverageOutlines;
    pvc::CDateTime lastChangeDate;                            // schema 4
    pvc::CDateTime baseIssueDate;
    uint8_t flags = 0;                                        // schema 5
    std::wstring longName;                                    // schema 6
    pvc::CDateTime permitExpiry;                              // schema 7: "Permit To"

    bool IsWithdrawn() const { return (flags & kFlagWithdrawn) != 0; }
    bool IsPaysFolio() const { return (flags & kFlagPaysFolio) != 0; }
    bool IsSuppressed() const { return (flags & kFlagSuppressed) != 0; }
    void SetFlag(uint8_t flag, bool on) { flags = on ? uint8_t(flags | flag) : uint8_t(flags & ~flag); }

    // Stores schema 7; loads schemas 1 to 7 (mfcx::CArchiveSchemaException
    // outside them).
    void Serialize(plat::mfc::CArchive& ar);

    // The entry file of one cell holds this record alone.
    static CCellDirectoryEntry ReadEntryFile(const file::CFileName& path);
    // Replaces the file as one step, on the disk when it returns.
    void WriteEntryFile(const file::CFileName& path) const;
    // Writes a new file (one there is replaced), left to its writer to force
    // to the disk: an installer's working file, flushed before it is moved
    // into place.
    void WriteWorkingEntryFile(const file::CFileName& path) const;
};

// The fields a built or read cell gives: product and usage (the entry's
// name is kept: a cell does not hold it), compilation scale, the cell's
// extent (the index's cell extent while the cell has none), the index's
// extent with lights, the coverage outlines, edition,
// update number, issue date, agency, both datums and the WVS band value
// (the compilation scale for product 25, else 0).
void FillEntryFromCell(CCellDirectoryEntry& entry, const CCell& cell);

class CCellDirectory {
public:
    using Map = std::map<SCellIdentifier, std::shared_ptr<const CCellDirectoryEntry>>;
    using const_iterator = Map::const_iterator;

    CCellDirectory(const file::CFileName& path, Map map);

    // The SENC's directory file of that title; a missing file gives an empty
    // directory, a file that cannot be read throws.
    static std::shared_ptr<CCellDirectory> Open(const file::CFolderName& sencFolder,
                                                const std::wstring& title = L"quarvane");
    // Reads a directory file at any path (the provider directories of the
    // update service, tests).
    static std::shared_ptr<CCellDirectory> OpenFile(const file::CFileName& path);
    // A new directory of the SENC, built by scanning its cell folders: each
    // cell's ".entry", else (SENCs of version 2) its ".current" cell file; an
    // unreadable cell is listed as such and never fails the scan.
    static std::shared_ptr<CCellDirectory> Create(const file::CFolderName& sencFolder, qvx::CProgressMonitor& monitor);

    // Writes the directory through a temporary file in the SENC's working
    // folder and moves it over the live file; a failed save leaves the live
    // file as it was.
    void Save() const;

    std::shared_ptr<const CCellDirectoryEntry> Find(const SCellIdentifier& id) const;
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }
    size_t size() const { return m_map.size(); }
    const Map& GetEntries() const { return m_map; }
    // Cells that are in the SENC but could not be read.
    const std::set<SCellIdentifier>& GetUnreadable() const { return m_unreadable; }
    void AddUnreadable(const SCellIdentifier& id) { m_unreadable.insert(id); }
    const file::CFileName& GetPath() const { return m_path; }

private:
    void Read();
    void ApplyCompilationScaleFixes(const file::CFileName& fixes);

    file::CFileName m_path;
    Map m_map;
    std::set<SCellIdentifier> m_unreadable;
};

} // namespace s57
