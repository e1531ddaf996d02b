// The update service's mock as the update runs meet it (MockService.h),
// with nothing of the installer's test support, so that the window tests
// and the tests that run ImportEnc itself serve it too: the provider list
// (NOAA and AVCS), a provider's catalogue made from a table of cells and
// versions, chart files zipped as the service sends them, the sample cells
// on offer, and an access token in the user's settings that must only ever
// go into the requests.
#pragma once

#include "MockService.h"

#include <qvx/ProfilePrivate.h>
#include <qvx/Zipper.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace updatetest {

inline const std::string kRunNoaaId = "A3E4EC10-F52A-4CF9-8D20-E2D33F06E713";
inline const std::string kRunAvcsId = "B8465D21-EFEF-49AD-8851-7513D4896921";
inline const std::wstring kRunToken = L"SECRET-TOKEN-5F1C";
inline const std::filesystem::path kRunS57 = std::filesystem::path(QV_SHARED_DATA) / "s57";
inline const std::filesystem::path kRunUs4 = kRunS57 / "noaa_US4MD81M" / "US4MD81M";
inline const std::filesystem::path kRunUs5 = kRunS57 / "noaa_US5HA24M" / "US5HA24M";

// A zip of the named entries, in this order.
inline std::string RunZipOf(const std::vector<std::pair<std::wstring, std::string>>& entries)
{
    CZipper zipper;
    for (const auto& [name, bytes] : entries)
        zipper.AddNamedBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), name);
    std::vector<uint8_t> out;
    zipper.WriteToMemory(out);
    return std::string(out.begin(), out.end());
}

inline std::string RunZipOf(const std::wstring& name, const std::string& bytes)
{
    return RunZipOf({{name, bytes}});
}

struct SRunCell {
    std::string name;
    std::vector<std::pair<int, int>> versions; // edition, update; update 0 is a base
    bool suppressed = false;
};

// A catalogue of the cells (NOAA's unless told), dated by its last update.
inline std::string RunCatalogXml(const std::vector<SRunCell>& cells, const std::string& to,
                                 const std::string& id = kRunNoaaId)
{
    const bool avcs = id == kRunAvcsId;
    std::string xml = "<?xml version=\"1.0\"?><Catalog Version=\"3\"><Provider><Id>" + id + "</Id><Name>" +
                      (avcs ? "AVCS" : "NOAA") + "</Name><Description>charts</Description><Encrypted>" +
                      (avcs ? "true" : "false") + "</Encrypted></Provider><Update><From>2025-07-22T00:00:00</From><To>" +
                      to + "</To></Update><Cells>";
    for (const SRunCell& cell : cells) {
        xml += "<Cell><Name>" + cell.name + "</Name><Suppressed>" + (cell.suppressed ? "true" : "false") +
               "</Suppressed><Coverages/><Versions>";
        for (const auto& [edition, update] : cell.versions)
            xml += "<Version><Edition>" + std::to_string(edition) + "</Edition><UpdateNo>" + std::to_string(update) +
                   "</UpdateNo><IsBase>" + (update == 0 ? "true" : "false") +
                   "</IsBase><Size>1</Size><IsWithdrawal>false</IsWithdrawal></Version>";
        xml += "</Versions></Cell>";
    }
    return xml + "</Cells></Catalog>";
}

// A large catalogue's cells for the measurements: count cells named
// "US5" and five digits (at most 100,000), each with a base and, every
// other one, an update.
inline std::vector<SRunCell> ManyRunCells(size_t count)
{
    std::vector<SRunCell> cells;
    cells.reserve(count);
    for (size_t i = 0; i < count && i < 100000; ++i) {
        std::string digits = std::to_string(i);
        digits.insert(0, 5 - digits.size(), '0');
        SRunCell cell{"US5" + digits, {{1, 0}}};
        if (i % 2)
            cell.versions.push_back({1, 1});
        cells.push_back(std::move(cell));
    }
    return cells;
}

// The provider list: NOAA and AVCS.
inline void ServeProviders(nydractest::CMockService& mock)
{
    mock.Route("/svc/provider/list?APIVersion=1.0", 200,
               "<?xml version=\"1.0\"?><ProviderListResponse><Providers><Provider><Id>" + kRunNoaaId +
                   "</Id><Name>NOAA</Name><Description>NOAA charts</Description></Provider><Provider><Id>" +
                   kRunAvcsId + "</Id><Name>AVCS</Name><Description>AVCS charts</Description></Provider>"
                                "</Providers></ProviderListResponse>");
}

// The catalogue the service sends; unchanged (304) when asked with a date.
inline void ServeCatalogue(nydractest::CMockService& mock, const std::vector<SRunCell>& cells, const std::string& to,
                           bool notModifiedIfSince, const std::string& id = kRunNoaaId)
{
    mock.Route("/svc/Catalog/Get/" + id + "?APIVersion=1.0", 200, RunZipOf(L"catalog.xml", RunCatalogXml(cells, to, id)),
               notModifiedIfSince ? ", \"not_modified_if_since\": true" : "");
}

// The chart zip of a version: the provider's data path answers with the
// status, with a zip of the entries when it is 200.
inline void ServeChartZip(nydractest::CMockService& mock, const std::string& cell, int edition, int update,
                          const std::vector<std::pair<std::wstring, std::string>>& entries,
                          const std::string& id = kRunNoaaId, int status = 200)
{
    mock.Route("/svc/Data/Download/" + id + "/" + cell + "/" + std::to_string(edition) + "/" +
                   std::to_string(update) + "/" + (update == 0 ? "1" : "0") + "?APIVersion=1.0",
               status, status == 200 ? RunZipOf(entries) : "");
}

// One NOAA chart file, zipped under the name given.
inline void ServeChartBytes(nydractest::CMockService& mock, const std::string& cell, int edition, int update,
                            const std::wstring& fileName, const std::string& bytes)
{
    ServeChartZip(mock, cell, edition, update, {{fileName, bytes}});
}

inline void ServeChart(nydractest::CMockService& mock, const std::string& cell, int edition, int update,
                       const std::filesystem::path& file)
{
    ServeChartBytes(mock, cell, edition, update, file.filename().wstring(), nydractest::ReadBytes(file));
}

// US5HA24M 8/0 and US4MD81M 31/0-31/2 offered, ecdis_chart1's AA5C1WOO
// suppressed.
inline const std::vector<SRunCell> kOffered = {
    {"US5HA24M", {{8, 0}}},
    {"US4MD81M", {{31, 0}, {31, 1}, {31, 2}}},
    {"AA5C1WOO", {{1, 0}}, true},
};

// The user's access token, in the current hives.
inline void WriteRunToken()
{
    qvx::CProfilePrivate(L"Web").SetString(L"Access token", kRunToken);
}

inline void ServeSampleCharts(nydractest::CMockService& mock)
{
    ServeChart(mock, "US5HA24M", 8, 0, kRunUs5 / "US5HA24M.000");
    for (int u = 0; u <= 3; ++u)
        ServeChart(mock, "US4MD81M", 31, u, kRunUs4 / ("US4MD81M.00" + std::to_string(u)));
}

// How many chart downloads the mock was asked for so far.
inline size_t DownloadRequestsOf(const nydractest::CMockService& mock)
{
    const std::string requests = mock.Requests();
    size_t n = 0;
    for (size_t at = requests.find("/svc/Data/Download/"); at != std::string::npos;
         at = requests.find("/svc/Data/Download/", at + 1))
        ++n;
    return n;
}

} // namespace updatetest
