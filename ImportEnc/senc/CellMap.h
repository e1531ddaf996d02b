// The cell map: the files of one or more exchange-set sources grouped by
// cell, each cell's update requests in applying order. Built before an
// import and read-only afterwards, shared by the cell runners. The source
// reader gives a request's bytes after the checks the source calls for:
// the file must be in the set, its catalogue CRC must match, and for S-63
// sources its signature must verify (before anything reads or decrypts the
// bytes) and an encrypted cell is decrypted with the user's cell permit.
#pragma once

#include "senc/ExchangeSetSource.h"

#include <s57/store/CellIdentifier.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <s63/S63Permit.h>

#include <pvc/DateTime.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qvx {
class CLogger;
}

namespace s57 {

struct SUpdateRequest {
    int32_t fileUpdate = -1;      // the number the extension spells (0 for the base); -1 unknown
    int16_t edition = -1;         // COMT "EDTN=", else the path .../<CELL>/<e>/<u>/; -1 unknown
    int16_t update = -1;          // COMT "UPDN=", else the path; -1 unknown
    uint32_t expectedCrc = 0;     // the catalogue's CRC value (see crcText)
    std::wstring crcText;         // the catalogue's CRCS as it stands; blank: no check
    std::filesystem::path file;   // resolved; empty when the catalogue names nothing usable
    std::filesystem::path folder; // where the file's auxiliary files lie
    std::wstring longName;        // catalogue LFIL
    std::wstring relativeName;    // FILE as the catalogue gives it, upper-cased
};

struct SCellEntry {
    SCellIdentifier identifier;
    std::wstring sourceText;
    std::vector<SUpdateRequest> requests;
    std::shared_ptr<CExchangeSetSource> source;
    size_t PendingUpdates() const { return requests.size(); }
};

// A request's bytes and what the permit said about them.
struct SLoadedFile {
    std::vector<uint8_t> bytes;
    pvc::CDateTime permitExpiry; // null unless the file was decrypted
};

class CSourceReader {
public:
    // Reads the permits of every S-63 source once, here.
    CSourceReader(const CCellUpdateLogAndCheckSettings& settings, const s63::CAuthenticationSettings& authentication,
                  const std::vector<std::shared_ptr<CExchangeSetSource>>& sources, qvx::CLogger* logger);

    // Thread-safe. An S-63 file is decrypted when its source's product list
    // marks it encrypted or lists no record for it. Throws env::CExceptionUser for a missing file, a failed
    // CRC (at the "Catalogue CRC" action 2), a failed signature, a missing
    // permit or a cell that does not decrypt.
    SLoadedFile Load(const SUpdateRequest& request, const SCellEntry& entry, qvx::CLogger& logger) const;

    // Checks a file the catalogue lists beside the cells (a text or picture
    // file) against the catalogue's CRC as Load checks a cell file; a file it
    // gives no CRC passes. Thread-safe.
    void CheckListedFile(const std::filesystem::path& file, qvx::CLogger& logger) const;
    // The CRCs of the catalogues' other files, by the file's canonical path.
    void SetListedFileCrcs(std::map<std::filesystem::path, std::wstring> crcs) { m_listedFileCrcs = std::move(crcs); }

    const s63::CAuthenticationSettings& GetAuthentication() const { return m_authentication; }
    // The product list of the entry's source; null when it has none.
    const CProductList* FindProductList(const SCellEntry& entry) const;

private:
    void CheckCatalogueCrc(const std::filesystem::path& file, const std::wstring& crcText, qvx::CLogger& logger) const;
    std::filesystem::path FindSignatureFile(const SUpdateRequest& request, const SCellEntry& entry) const;

    CCellUpdateLogAndCheckSettings m_settings;
    s63::CAuthenticationSettings m_authentication;
    std::map<std::filesystem::path, std::map<std::wstring, s63::SCellPermit>> m_permits; // by source root
    std::map<std::filesystem::path, std::wstring> m_permitErrors;                        // by source root
    std::map<std::filesystem::path, CProductList> m_productLists;                        // by source root
    std::map<std::filesystem::path, std::wstring> m_listedFileCrcs;
};

class CCellMap {
public:
    using Map = std::map<SCellIdentifier, std::shared_ptr<const SCellEntry>>;

    // From a single exchange set, a folder of volumes or a zipped set (which
    // is extracted into the SENC's working area and removed with the map).
    // An empty selection takes every cell; names are compared upper-cased.
    // Throws "Not a valid source of S57 data".
    CCellMap(const std::filesystem::path& path, const s63::CAuthenticationSettings& authentication,
             const std::set<std::wstring>& selection, qvx::CLogger& logger,
             const CCellUpdateLogAndCheckSettings& settings = CCellUpdateLogAndCheckSettings::Defaults());

    // From one source already made (a downloaded transmittal, which says
    // itself whether it is encrypted). Throws "Not a valid source of S57
    // data" for a source of no kind.
    CCellMap(std::shared_ptr<CExchangeSetSource> source, const s63::CAuthenticationSettings& authentication,
             const std::set<std::wstring>& selection, qvx::CLogger& logger,
             const CCellUpdateLogAndCheckSettings& settings = CCellUpdateLogAndCheckSettings::Defaults());

    const Map& GetCells() const { return m_cells; }
    const CSourceReader& GetReader() const { return *m_reader; }
    const std::vector<std::shared_ptr<CExchangeSetSource>>& GetSources() const { return m_sources; }
    const std::filesystem::path& GetExtractionFolder() const { return m_extraction; }

    ~CCellMap();
    CCellMap(const CCellMap&) = delete;
    CCellMap& operator=(const CCellMap&) = delete;

private:
    void Build(const std::filesystem::path& path, const s63::CAuthenticationSettings& authentication,
               const std::set<std::wstring>& selection, qvx::CLogger& logger,
               const CCellUpdateLogAndCheckSettings& settings);
    void MapSources(const s63::CAuthenticationSettings& authentication, const std::set<std::wstring>& selection,
                    qvx::CLogger& logger, const CCellUpdateLogAndCheckSettings& settings);
    void AddSource(const std::shared_ptr<CExchangeSetSource>& source, const std::set<std::wstring>& selection,
                   std::set<std::wstring>& seenFiles, qvx::CLogger& logger);

    std::vector<std::shared_ptr<CExchangeSetSource>> m_sources;
    std::map<std::filesystem::path, std::wstring> m_listedFileCrcs; // handed to the reader once built
    Map m_cells;
    std::unique_ptr<CSourceReader> m_reader;
    std::filesystem::path m_extraction;
};

// The edition and update number of a request: COMT "EDTN=" and "UPDN=",
// else the folders .../<CELL>/<e>/<u>/ of the file when both are decimal.
void ParseEditionAndUpdate(const std::wstring& comment, const std::filesystem::path& file, const std::wstring& cellName,
                           int16_t& edition, int16_t& update);

} // namespace s57
