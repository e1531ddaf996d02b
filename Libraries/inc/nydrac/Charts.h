// Choosing and fetching charts: what the SENC holds, what of a provider's
// catalogue it lacks (nothing, the updates after the held version, or a base
// with its updates), the download of exactly those files into the service's
// "Working/" folder cell by cell, and the exchange set built from them.
#pragma once

#include <nydrac/Catalog.h>
#include <nydrac/Http.h>
#include <winx/Task.h>

#include <file/FileName.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace nydrac {

// One installed cell at its edition and last applied update.
struct SHeldCell {
    std::wstring Name;
    int32_t Edition = 0;
    int32_t UpdateNo = 0;
};

// The cells a SENC holds, by name in ordinal order.
class CHolding {
public:
    CHolding() = default;
    explicit CHolding(std::vector<SHeldCell> cells);
    // The first held cell of the name, ignoring case.
    std::optional<SHeldCell> Find(const std::wstring& name) const;
    const std::vector<SHeldCell>& Get() const { return m_cells; }

private:
    std::vector<SHeldCell> m_cells;
    // Upper-case name -> position of the first held cell of the name, so a
    // SENC of many cells is not searched whole for each catalogue cell.
    std::unordered_map<std::wstring, size_t> m_byName;
};

// The SENC's directory without its withdrawn entries; an empty holding when
// the SENC has no directory file.
CHolding HoldingFromSenc(const file::CFolderName& senc);

struct SUpdateRequest {
    bool Noaa = false;
    bool Primar = false;
    bool Avcs = false;
    bool UkCoastal = false;
    std::vector<geo::CGeoArea_Cylindrical> Areas; // when not empty: cells meeting one of them
    std::set<std::wstring> Tags;                  // when not empty: cells carrying one of them
};

// Decides, in its constructor, the chart files to fetch for the request:
// per catalogue cell of a requested provider, in name order, oldest first.
class CReconciler {
public:
    CReconciler(const SUpdateRequest& request, const CHolding& holding,
                std::shared_ptr<const std::vector<CCatalog>> catalogs);
    std::vector<SChartDownload> GetDownloads() const { return m_downloads; }

    enum class Mode { FromBase, Incremental };

private:
    void CheckCatalogues() const;
    std::set<std::wstring> CollectCellNames() const;
    std::vector<SCatalogCell> FindCatalogCells(const std::wstring& name) const;
    std::optional<SCatalogCell> ChooseCatalogCell(const std::vector<SCatalogCell>& hits) const;
    static std::vector<SChartDownload> VersionsToDownload(const SCatalogCell& cell,
                                                          const std::optional<SHeldCell>& held, Mode mode);
    static std::vector<SChartDownload> AfterLastWithdrawal(const std::vector<SChartDownload>& list);

    SUpdateRequest m_request;
    std::shared_ptr<const std::vector<CCatalog>> m_catalogs;
    CHolding m_holding;
    std::vector<SChartDownload> m_downloads;
};

// "<cell>_<edition>_<update>B.zip" (B for a base, U for an update).
std::wstring ChartFileName(const SChartDownload& download);

// Fetches the files, grouped by cell, into "Working/" through "Download/"; a
// file already in "Working/" is not fetched again when it passes the check
// of a fetched one (else it is deleted and fetched). A file's answer far beyond
// the catalogue's size for it is refused as it arrives, and one that is no
// sound chart zip (CheckDownloadedChart) is deleted, failing the run.
// "Downloaded <cell>" is logged for a cell of which a file was fetched. The
// access token goes only into the requests' Authorization line.
class CDownloadCharts : public winx::CTask {
public:
    CDownloadCharts(std::wstring baseUrl, std::vector<SChartDownload> downloads, file::CFolderName root,
                    std::wstring accessToken);

    void Run(qvx::CProgressMonitor& monitor) override;
    void DownloadGroup(std::vector<SChartDownload>::const_iterator first,
                       std::vector<SChartDownload>::const_iterator end, qvx::CProgressMonitor& monitor);
    file::CFileName GetChartPath(const SChartDownload& download) const;
    CUrl GetChartUrl(const SChartDownload& download) const;

private:
    std::wstring m_baseUrl;
    std::vector<SChartDownload> m_downloads;
    file::CFolderName m_root;
    std::wstring m_accessToken;
};

struct SChartFileName {
    std::wstring CellName;
    std::wstring Edition;
    std::wstring Update;
    bool IsBase = false;
};

// The parts of a chart file name, or nothing when the name is none: a valid
// cell name, 1 to 4 decimal digits for edition and update, "B" or "U".
std::optional<SChartFileName> ParseChartFileName(const file::CFileName& path);
// Whether a zip entry's stored name is one an exchange set holds: its
// catalogue file (CATALOG.031) or a cell file (a cell name and a three-digit
// extension), in any folder and letter case.
bool IsExchangeSetMember(const std::wstring& storedName);
// Proves a downloaded chart zip before it counts as downloaded: it opens,
// every entry's stored name stays below the folder it unpacks into ("Chart
// zip entry not allowed"), it holds a cell file ("Chart zip holds no cell
// file"), its exchange set's members are at most 1001 and unpack to at most
// maxUnpacked bytes in all ("Chart zip too large"), and each of them unpacks
// with a sound checksum (the reader's error). Other entries are never
// unpacked. Each failure names the zip.
void CheckDownloadedChart(const file::CFileName& zip, uint64_t maxUnpacked);
// Unpacks the exchange set's members of one chart zip (CheckDownloadedChart,
// within 2 GiB) into ENC_ROOT/<producer>/<cell>/<edition>/<update>/; false
// (nothing done) for a zip whose name is no chart file name.
bool UnzipDownloadedChart(const file::CFileName& zip, const file::CFolderName& encRoot);
// Builds the transmittal (an exchange set under ENC_ROOT with its
// CATALOG.031) from the chart zips of the folder; the zips unpacked. A zip
// that fails to open or unpack is deleted before its error passes on.
std::vector<file::CFileName> MakeTransmittal(const file::CFolderName& zipFolder,
                                             const file::CFolderName& transmittalRoot);

} // namespace nydrac
