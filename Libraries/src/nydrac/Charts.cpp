/*
 * Works out which chart versions to fetch, downloads them as zips and unpacks those into an
 * ENC_ROOT exchange set. CReconciler compares catalogues with a CHolding inside its constructor
 * and leaves a list in which a cell's versions run from oldest to newest. CDownloadCharts fetches
 * such a list cell by cell and puts the checked zips in the working folder, and MakeTransmittal
 * unpacks a folder of such zips. The zip's file name links the stages: ChartFileName writes cell,
 * edition, update and kind into it and ParseChartFileName reads them back, so the two must change
 * together.
 */
#include <nydrac/Charts.h>

#include <nydrac/LatestCatalogs.h>
#include <nydrac/Requests.h>

#include <env/ContextScope.h>
#include <plat/Text.h>
#include <env/Exception.h>
#include <file/FileFinder.h>
#include <file/FolderOperations.h>
#include <file/WorkingFolder.h>
#include <qvx/ItemsFromString.h>
#include <qvx/ProgressMonitor.h>
#include <qvx/Unzipper.h>
#include <s57/records/CellManifests.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/CellIdentifier.h>
#include <s57/store/SencFolderName.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>

namespace nydrac {

namespace {

// Leaves IsBase out on purpose: a catalogue can list one edition and update number twice, as a
// base and as an update. VersionsToDownload uses this to find such twins and keep one of them.
bool SameVersion(const CEncCellVersion& a, const CEncCellVersion& b)
{
    return a.Edition == b.Edition && a.UpdateNo == b.UpdateNo;
}

// Edition outranks update number: 3/0 is later than 2/9, and 2/9 is not later than itself.
bool IsLaterThan(const CEncCellVersion& v, int32_t edition, int32_t update)
{
    return v.Edition > edition || (v.Edition == edition && v.UpdateNo > update);
}

uint64_t TotalSize(const std::vector<SChartDownload>& list)
{
    // Summed in 64 bits, so that a long list of 32-bit sizes does not wrap and upset the
    // comparison of the two ways to update a cell.
    uint64_t total = 0;
    for (const SChartDownload& d : list)
        total += static_cast<uint32_t>(d.Version.Size);
    return total;
}

// 1 to 4 decimal digits.
bool IsVersionNumberText(const std::wstring& text)
{
    // The length bound matches the 9999 limit of IsFetchable, so the numbers in a name written for
    // a fetchable chart are accepted when it is read back.
    return !text.empty() && text.size() <= 4 &&
           std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// A chart file's answer may exceed the catalogue's size for it a little (a
// size given roughly, or none); far beyond it, the answer is no chart file.
constexpr uint64_t kChartSizeSlack = 16ull << 20;
// One unpacked entry of a chart zip; ENC cells are a few megabytes.
constexpr uint64_t kMaxChartEntryBytes = 512ull << 20;
// The members a chart zip's exchange set may hold: its catalogue file and
// the cell files (a base and its updates).
constexpr uint64_t kMaxChartMembers = 1001;

uint64_t MaxChartBytes(const SChartDownload& d)
{
    // A size of zero or less counts as not listed and leaves just the slack. A listed 1,000,000
    // bytes gives 2,000,000 + 16,777,216 = 18,777,216.
    const uint64_t listed = d.Version.Size > 0 ? static_cast<uint64_t>(d.Version.Size) : 0;
    return 2 * listed + kChartSizeSlack;
}

// What a chart zip may unpack to in all: ENC data packs two to four times.
constexpr uint64_t kChartUnpackedSlack = 64ull << 20;
constexpr uint64_t kChartUnpackedRatio = 16;

uint64_t MaxChartUnpackedBytes(const SChartDownload& d)
{
    // Scales with the listed size as MaxChartBytes does, but bounds what comes out of the zip: a
    // listed 1,000,000 bytes allows 16,000,000 + 67,108,864 = 83,108,864.
    const uint64_t listed = d.Version.Size > 0 ? static_cast<uint64_t>(d.Version.Size) : 0;
    return kChartUnpackedRatio * listed + kChartUnpackedSlack;
}

// The unpacked bound of a zip found in "Working/" with nothing said of its
// size: the largest a fetched one may have been.
constexpr uint64_t kMaxChartZipUnpackedBytes = 2ull << 30;

// Deletes the file; a file that cannot go is left (the caller is already
// failing with a better reason).
void RemoveQuietly(const file::CFileName& path)
{
    // The error_code overload reports a failed removal here instead of throwing. Callers run this
    // inside a catch block and mostly rethrow afterwards, so an exception from here would replace
    // the one being handled.
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(plat::text::ToUtf8(path.AsString())), ignored);
}

// Run drops what fails here before a path or URL is built from it. The number range also keeps
// negative values, whose minus sign ParseChartFileName would refuse, out of file names.
bool IsFetchable(const SChartDownload& d)
{
    return s57::IsValidCellName(d.CellName) && d.Version.Edition >= 0 && d.Version.Edition <= 9999 &&
           d.Version.UpdateNo >= 0 && d.Version.UpdateNo <= 9999;
}

} // namespace

// --- holdings

CHolding::CHolding(std::vector<SHeldCell> cells) : m_cells(std::move(cells))
{
    // The sort must come before the index is built, since m_byName stores positions in m_cells.
    // Being stable, it keeps entries of the same name in the order given, so the first one given
    // is the one Find returns.
    std::stable_sort(m_cells.begin(), m_cells.end(),
                     [](const SHeldCell& a, const SHeldCell& b) { return a.Name < b.Name; });
    m_byName.reserve(m_cells.size());
    for (size_t i = 0; i < m_cells.size(); ++i)
        m_byName.emplace(plat::text::ToUpper(m_cells[i].Name), i); // the first of a name stays
}

std::optional<SHeldCell> CHolding::Find(const std::wstring& name) const
{
    // Upper-cased the same way as the keys, so the lookup ignores case.
    const auto it = m_byName.find(plat::text::ToUpper(name));
    if (it == m_byName.end())
        return std::nullopt;
    return m_cells[it->second];
}

// Reads what is installed from the cell directory of the SENC folder. The result is the baseline
// CReconciler measures the catalogues against.
CHolding HoldingFromSenc(const file::CFolderName& senc)
{
    env::CContextScope scope(L"Reading local holding information from chart folder",
                             env::FormatNamedValue(L"sfn", senc.AsString()), L"HoldingFromSenc", 20);
    // Without a directory file nothing is held, which makes the reconciler start each chosen cell
    // from its base.
    if (!s57::GetSencDirectoryFileName(senc).Exists())
        return {};
    env::CContextScope reading(L"Reading cell directory", L"", L"HoldingFromSenc", 30);
    const auto directory = s57::CCellDirectory::Open(senc);
    std::vector<SHeldCell> cells;
    for (const auto& [id, entry] : *directory) {
        // A withdrawn cell counts as not held, so if a catalogue offers it again it is fetched
        // from its base and not as updates to the withdrawn data.
        if (!entry || entry->IsWithdrawn())
            continue;
        cells.push_back({id.name, entry->edition, entry->updateNumber});
    }
    return CHolding(std::move(cells));
}

// --- reconciliation

CReconciler::CReconciler(const SUpdateRequest& request, const CHolding& holding,
                         std::shared_ptr<const std::vector<CCatalog>> catalogs)
    : m_request(request), m_catalogs(std::move(catalogs)), m_holding(holding)
{
    // Runs the whole reconciliation, so a constructed object has its final list and a problem
    // shows up as an exception. The catalogue pointer must not be null, because the first check
    // dereferences it.
    env::CContextScope scope(L"NYDRA reconciler", L"", L"Reconcile", 30);
    CheckCatalogues();
    // Each chosen cell is reconciled as it is chosen (choosing never fails),
    // so no copy of the whole catalogue is kept on the way.
    for (const std::wstring& name : CollectCellNames()) {
        // The search covers every catalogue, requested or not; ChooseCatalogCell then narrows the
        // hits to requested providers.
        const std::optional<SCatalogCell> chosen = ChooseCatalogCell(FindCatalogCells(name));
        if (!chosen)
            continue;
        // An empty area or tag list means no restriction. When both are given the cell must meet
        // both, and for tags one match is enough.
        if (!m_request.Areas.empty() && !chosen->Cell.IntersectsAny(m_request.Areas))
            continue;
        if (!m_request.Tags.empty() &&
            std::none_of(chosen->Cell.Tags.begin(), chosen->Cell.Tags.end(),
                         [&](const std::wstring& tag) { return m_request.Tags.count(tag) > 0; }))
            continue;
        const SCatalogCell& cell = *chosen;
        const std::optional<SHeldCell> held = m_holding.Find(cell.Cell.Name);
        // The last listed version is taken as the newest, so the catalogue's order matters here. A
        // held cell that is up to date, or ahead of the catalogue, is skipped.
        if (held) {
            // A catalogue entry without versions offers nothing to fetch.
            if (cell.Cell.Versions.empty() || !IsLaterThan(cell.Cell.Versions.back(), held->Edition, held->UpdateNo))
                continue;
            const auto fromBase = VersionsToDownload(cell, held, Mode::FromBase);
            const auto incremental = VersionsToDownload(cell, held, Mode::Incremental);
            // Both lists lead to the newest version, so the smaller one wins. On a tie the
            // incremental list is taken, which is also the outcome when no base lies after the
            // held version, as the two lists are then equal.
            const auto& chosenList = TotalSize(fromBase) < TotalSize(incremental) ? fromBase : incremental;
            m_downloads.insert(m_downloads.end(), chosenList.begin(), chosenList.end());
        } else {
            // Nothing is held, so the list has to begin with a base. One cell without versions or
            // without a base ends the reconciliation with an exception, and no list is produced
            // for the others.
            const auto list = VersionsToDownload(cell, std::nullopt, Mode::FromBase);
            if (list.empty())
                throw env::CExceptionUser(L"Did not find base cell - found no downloads", cell.Provider.Name,
                                          L"Reconcile", 120);
            if (!list.front().Version.IsBase)
                throw env::CExceptionUser(L"Did not find base cell - found no base", cell.Provider.Name,
                                          L"Reconcile", 124);
            // Done after the base check, because the trimmed list may be empty or no longer start
            // with that base.
            const auto after = AfterLastWithdrawal(list);
            m_downloads.insert(m_downloads.end(), after.begin(), after.end());
        }
    }
}

// Stops before any cell is looked at if a requested provider has no catalogue. Without this the
// provider would simply contribute no cells, and the result would look like having nothing to
// update.
void CReconciler::CheckCatalogues() const
{
    bool noaa = false, primar = false, avcs = false, ukCoastal = false;
    for (const CCatalog& catalog : *m_catalogs) {
        const SProvider p = catalog.GetProvider();
        noaa = noaa || IsNoaa(p);
        primar = primar || IsPrimar(p);
        avcs = avcs || IsAvcs(p);
        ukCoastal = ukCoastal || IsUkCoastal(p);
    }
    // Throws, so the first missing provider in the order tested below is the one reported.
    const auto fail = [](const wchar_t* problem) {
        throw env::CExceptionUser(problem, L"During reconciliation", L"Reconcile", 60);
    };
    if (m_request.Noaa && !noaa)
        fail(L"Could not find NOAA chart catalog");
    if (m_request.Primar && !primar)
        fail(L"Could not find PRIMAR chart catalog");
    if (m_request.Avcs && !avcs)
        fail(L"Could not find AVCS chart catalog");
    if (m_request.UkCoastal && !ukCoastal)
        fail(L"Could not find UK Coastal chart catalog");
}

std::set<std::wstring> CReconciler::CollectCellNames() const
{
    // A set, so a cell listed by several requested providers is reconciled once, and the names
    // come out sorted.
    std::set<std::wstring> names;
    for (const CCatalog& catalog : *m_catalogs) {
        const SProvider p = catalog.GetProvider();
        const bool requested = (m_request.Noaa && IsNoaa(p)) || (m_request.Primar && IsPrimar(p)) ||
                               (m_request.Avcs && IsAvcs(p)) || (m_request.UkCoastal && IsUkCoastal(p));
        if (!requested)
            continue;
        for (const CEncCell& cell : catalog.GetCells())
            if (!cell.Suppressed)
                names.insert(cell.Name);
    }
    return names;
}

// Hits come in catalogue order, which decides between two catalogues of the same provider in
// ChooseCatalogCell.
std::vector<SCatalogCell> CReconciler::FindCatalogCells(const std::wstring& name) const
{
    std::vector<SCatalogCell> hits;
    for (const CCatalog& catalog : *m_catalogs)
        if (SCatalogCell hit = catalog.FindCell(name))
            hits.push_back(std::move(hit));
    return hits;
}

// Picks by provider rank and not by hit order: NOAA, UK Coastal, PRIMAR, then AVCS, counting just
// the requested ones. With hits from AVCS and PRIMAR and both requested, the PRIMAR cell is chosen
// even if the AVCS one was found first.
std::optional<SCatalogCell> CReconciler::ChooseCatalogCell(const std::vector<SCatalogCell>& hits) const
{
    const auto first = [&](bool requested, bool (*is)(const SProvider&)) -> std::optional<SCatalogCell> {
        if (requested)
            for (const SCatalogCell& hit : hits)
                if (is(hit.Provider))
                    return hit;
        return std::nullopt;
    };
    for (const auto& choice : {first(m_request.Noaa, &IsNoaa), first(m_request.UkCoastal, &IsUkCoastal),
                               first(m_request.Primar, &IsPrimar), first(m_request.Avcs, &IsAvcs)})
        if (choice)
            return choice;
    return std::nullopt;
}

// Builds the list for one cell, returned oldest first, which is the order in which updates apply.
// Example, oldest first: 1/0 base, 1/1 update, 1/2 base, 1/2 update, 1/3 update, with 1/1 held.
// FromBase gives 1/2 base, 1/3 update; Incremental gives 1/2 update, 1/3 update.
std::vector<SChartDownload> CReconciler::VersionsToDownload(const SCatalogCell& cell,
                                                            const std::optional<SHeldCell>& held, Mode mode)
{
    // The versions after the held one, newest first (all when none is held
    // or the catalogue does not list it).
    std::vector<CEncCellVersion> s;
    const auto& versions = cell.Cell.Versions;
    for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
        // The held version itself is left out. If it is listed twice, as base and update, the walk
        // stops at the newer entry and both are left out.
        if (held && it->Edition == held->Edition && it->UpdateNo == held->UpdateNo)
            break;
        s.push_back(*it);
    }
    if (mode == Mode::FromBase) {
        // s runs newest first, so this finds the newest base, and everything older is cut because
        // that base replaces it. With no base in s, the list stays whole and the caller has to
        // check its first entry.
        const auto base = std::find_if(s.begin(), s.end(), [](const CEncCellVersion& v) { return v.IsBase; });
        if (base != s.end()) {
            s.erase(base + 1, s.end());
            // The base is now last. If the entry just before it is the update of the same version,
            // the base already contains it, so that update is dropped: 1/3U, 1/2U, 1/2B becomes
            // 1/3U, 1/2B.
            if (s.size() >= 2 && SameVersion(s[s.size() - 2], s.back()))
                s.erase(s.end() - 2);
        }
    } else {
        // Walks from newest to oldest and prefers updates. A base is taken only where no update of
        // the same version stands next to it, as with a new edition.
        std::vector<CEncCellVersion> kept;
        for (size_t i = 0; i < s.size(); ++i) {
            if (!s[i].IsBase) {
                kept.push_back(s[i]);
                continue;
            }
            // The twin may stand on either side of the base. The older neighbour is looked up in
            // s, while the newer one has already been kept.
            const bool twinOlder = i + 1 < s.size() && SameVersion(s[i + 1], s[i]);
            const bool twinNewer = !kept.empty() && SameVersion(kept.back(), s[i]);
            if (twinOlder || twinNewer)
                continue;
            // A base without a twin cannot be bypassed, and it makes the older versions needless,
            // so the walk ends with it.
            kept.push_back(s[i]);
            break;
        }
        s = std::move(kept);
    }
    std::vector<SChartDownload> list;
    for (auto it = s.rbegin(); it != s.rend(); ++it)
        list.push_back({cell.Provider, cell.Cell.Name, *it});
    return list;
}

// Drops everything up to and including the last withdrawal. Versions 1/0, 1/1 withdrawn, 2/0 leave
// 2/0; a list that ends in a withdrawal leaves nothing, so a cell that is gone and not held is not
// fetched.
std::vector<SChartDownload> CReconciler::AfterLastWithdrawal(const std::vector<SChartDownload>& list)
{
    auto it = list.end();
    while (it != list.begin() && !(it - 1)->Version.IsWithdrawal)
        --it;
    return std::vector<SChartDownload>(it, list.end());
}

// --- chart downloads

std::wstring ChartFileName(const SChartDownload& d)
{
    // Edition 12, update 3 of cell US5NY19M becomes US5NY19M_12_3U.zip, or US5NY19M_12_3B.zip for
    // a base. The letter keeps base and update of the same version from sharing a file.
    return d.CellName + L"_" + std::to_wstring(d.Version.Edition) + L"_" + std::to_wstring(d.Version.UpdateNo) +
           (d.Version.IsBase ? L"B" : L"U") + L".zip";
}

CDownloadCharts::CDownloadCharts(std::wstring baseUrl, std::vector<SChartDownload> downloads, file::CFolderName root,
                                 std::wstring accessToken)
    : m_baseUrl(std::move(baseUrl)), m_downloads(std::move(downloads)), m_root(std::move(root)),
      m_accessToken(std::move(accessToken))
{
}

// The name alone decides the path, so a chart fetched by an earlier run is found again here.
file::CFileName CDownloadCharts::GetChartPath(const SChartDownload& download) const
{
    return GetWorkingFolder(m_root).Combine(ChartFileName(download));
}

CUrl CDownloadCharts::GetChartUrl(const SChartDownload& download) const
{
    return ChartDataUrl(m_baseUrl, download.Provider, download.CellName, download.Version);
}

// Handles the downloads one cell at a time. An exception ends the run, but cells finished before
// it have already been committed and are found in place next time.
void CDownloadCharts::Run(qvx::CProgressMonitor& monitor)
{
    env::CContextScope scope(L"Downloading charts", L"", L"DownloadCharts", 47);
    std::vector<SChartDownload> downloads;
    for (const SChartDownload& d : m_downloads) {
        // Names and numbers from the service become file and folder names.
        if (IsFetchable(d))
            downloads.push_back(d);
        else
            monitor.Log(0, L"Invalid cell name " + d.CellName);
    }
    // The grouping below relies on a cell's downloads being adjacent. The sort has to be stable,
    // since it must not disturb the order of versions within a cell.
    std::stable_sort(downloads.begin(), downloads.end(),
                     [](const SChartDownload& a, const SChartDownload& b) { return a.CellName < b.CellName; });
    file::CreateFolderPath(GetDownloadFolder(m_root));
    file::CreateFolderPath(GetWorkingFolder(m_root));
    file::CreateFolderPath(GetTransmittalsFolder(m_root));
    // Counts the filtered list, matching DownloadGroup, which makes one step per chart whether it
    // was fetched or found in place.
    monitor.Start(static_cast<int>(downloads.size()), L"Downloading charts");
    for (auto first = downloads.cbegin(); first != downloads.cend();) {
        const auto end = std::find_if(first, downloads.cend(),
                                      [&](const SChartDownload& d) { return d.CellName != first->CellName; });
        env::CContextScope cellScope(L"Downloading charts to update " + first->CellName, L"", L"DownloadCharts", 66);
        DownloadGroup(first, end, monitor);
        first = end;
    }
}

// Expects a non-empty range holding a single cell. Fetched zips gather in the download folder and
// move on together at Commit, so a failure halfway through does not leave the cell with part of
// its new charts.
void CDownloadCharts::DownloadGroup(std::vector<SChartDownload>::const_iterator first,
                                    std::vector<SChartDownload>::const_iterator end, qvx::CProgressMonitor& monitor)
{
    const file::CFolderName downloadFolder = GetDownloadFolder(m_root);
    file::CreateFolderPath(downloadFolder);
    file::CWorkingFolder folder(downloadFolder);
    for (auto it = first; it != end; ++it) {
        const file::CFileName finalPath = GetChartPath(*it);
        if (finalPath.Exists()) {
            // A zip found in place (left by an earlier client, or cut by a
            // disk fault) counts as fetched only when it passes the check a
            // fetched one does; otherwise it is fetched again.
            try {
                // Checked against the same bound as a fresh download of this chart. A
                // CExceptionUser leads to deletion and a new fetch; another kind of exception
                // passes through.
                CheckDownloadedChart(finalPath, MaxChartUnpackedBytes(*it));
                monitor.Step(true);
                continue;
            } catch (const env::CExceptionUser& e) {
                monitor.Log(0, L"Fetching " + finalPath.GetNameAndExtension() + L" again: " + e.GetProblem());
                RemoveQuietly(finalPath);
            }
        }
        // Headers are built anew for each request and carry the access token.
        CRequestHeaders headers;
        headers.SetAuthorization(L"NYDRA-token", m_accessToken);
        const file::CFileName temporary = folder.GetWorkingPath(finalPath);
        CDownloadFile download(temporary.AsString(), GetChartUrl(*it), headers, MaxChartBytes(*it));
        // The transfer reports to a monitor of its own, so its progress does not mix with the
        // count of charts kept by the caller's monitor.
        qvx::CProgressMonitor quiet;
        download.Run(quiet);
        // "Working/" is the record of what has been fetched: an answer that
        // is no sound chart zip never reaches it, so the next run asks again.
        try {
            CheckDownloadedChart(temporary, MaxChartUnpackedBytes(*it));
        } catch (...) {
            RemoveQuietly(temporary);
            throw;
        }
        // Registered after the check has passed, so Commit has no unchecked file to move.
        folder.Register(finalPath);
        monitor.Step(true);
    }
    // Every chart of the cell was found in place, so there is nothing to report or move.
    if (folder.IsEmpty())
        return;
    monitor.Log(0, L"Downloaded " + first->CellName);
    folder.Commit();
}

// --- transmittals

std::optional<SChartFileName> ParseChartFileName(const file::CFileName& path)
{
    // Reverses ChartFileName: US5NY19M_12_3U gives cell US5NY19M, edition 12, update 3, not a
    // base. Another shape gives nullopt, which makes UnzipDownloadedChart leave the zip alone. The
    // numbers stay text, as they go straight into folder names.
    const std::vector<std::wstring> parts = qvx::SplitString(path.GetTitle(), L"_", 1);
    if (parts.size() != 3 || parts[0].size() != 8 || !s57::IsValidCellName(parts[0]) || parts[2].empty())
        return std::nullopt;
    const wchar_t kind = parts[2].back();
    if (kind != L'B' && kind != L'U')
        return std::nullopt;
    SChartFileName name{parts[0], parts[1], parts[2].substr(0, parts[2].size() - 1), kind == L'B'};
    if (!IsVersionNumberText(name.Edition) || !IsVersionNumberText(name.Update))
        return std::nullopt;
    return name;
}

bool IsExchangeSetMember(const std::wstring& storedName)
{
    // Folders inside the zip are ignored and both separators are accepted, so
    // ENC_ROOT/US5NY19M.001 is judged as US5NY19M.001. The catalogue file needs its own test
    // because its name has seven characters before the dot, not eight.
    const size_t slash = storedName.find_last_of(L"/\\");
    const std::wstring name = plat::text::ToUpper(slash == std::wstring::npos ? storedName : storedName.substr(slash + 1));
    if (name == L"CATALOG.031")
        return true;
    const size_t dot = name.find(L'.');
    return dot == 8 && name.size() == 12 && s57::IsValidCellName(name.substr(0, 8)) &&
           std::all_of(name.begin() + 9, name.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

namespace {

// The entries of the zip that its exchange set holds, each checked for its
// stored name; the number and the total they declare are bounded.
std::vector<uint64_t> ChartZipMembers(CUnzipper& unzipper, const file::CFileName& zip, uint64_t maxUnpacked)
{
    // Looks at names and declared sizes before anything is unpacked, so a zip that breaks a bound
    // fails without writing a file. Callers then unpack just the returned entry numbers.
    std::vector<uint64_t> members;
    uint64_t total = 0;
    bool cellFile = false;
    for (uint64_t i = 0; i < unzipper.GetEntryCount(); ++i) {
        // Tested before the name filter, so one entry that may not be extracted rejects the whole
        // zip, even if it would have been skipped.
        if (!unzipper.IsExtractable(i))
            throw env::CExceptionUser(L"Chart zip entry not allowed",
                                      zip.GetNameAndExtension() + L": " + unzipper.GetFileName(i), L"DownloadCharts", 96);
        const std::wstring name = unzipper.GetFileName(i);
        if (!IsExchangeSetMember(name))
            continue; // never unpacked
        // With no separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
        // compared.
        cellFile = cellFile || !SameIgnoringCase(name.substr(name.find_last_of(L"/\\") + 1), L"CATALOG.031");
        const uint64_t size = unzipper.GetUnpackedSize(i);
        // total never exceeds maxUnpacked, so the subtraction cannot wrap, whereas total + size
        // might. With a bound of 100 and a total of 70, an entry of 30 fits and one of 31 throws.
        if (members.size() + 1 > kMaxChartMembers || size > kMaxChartEntryBytes || size > maxUnpacked - total)
            throw env::CExceptionUser(L"Chart zip too large",
                                      zip.GetNameAndExtension() + L": its cell files unpack to more than " +
                                          std::to_wstring(maxUnpacked) + L" bytes or " +
                                          std::to_wstring(kMaxChartMembers) + L" files (at " + name + L")",
                                      L"DownloadCharts", 100);
        total += size;
        members.push_back(i);
    }
    // The catalogue file alone does not make a chart, so a zip with nothing else of use is
    // refused.
    if (!cellFile)
        throw env::CExceptionUser(L"Chart zip holds no cell file", zip.GetNameAndExtension(), L"DownloadCharts", 104);
    // The data may not go on past the sizes declared either; the other
    // entries are never unpacked, so they count for nothing.
    unzipper.SetLimits(CUnzipper::kDefaultMaxEntries, total);
    return members;
}

} // namespace

// Throws if the zip is unfit and returns nothing otherwise. DownloadGroup applies it both to fresh
// downloads and to zips already in place.
void CheckDownloadedChart(const file::CFileName& zip, uint64_t maxUnpacked)
{
    env::CContextScope scope(L"Checking downloaded chart (" + zip.GetNameAndExtension() + L")",
                             env::FormatNamedValue(L"f", zip.AsString()), L"DownloadCharts", 90);
    CUnzipper unzipper(zip.AsString());
    // Every member unpacks with its checksum right, within bounds, none
    // of it kept in memory.
    for (const uint64_t i : ChartZipMembers(unzipper, zip, maxUnpacked))
        unzipper.VerifyEntry(i);
}

// Returns false, with nothing unpacked, for a zip whose name is not a chart's. If unpacking fails
// it throws, and files already extracted stay until MakeTransmittal next empties the folder.
bool UnzipDownloadedChart(const file::CFileName& zip, const file::CFolderName& encRoot)
{
    env::CContextScope scope(L"Unzipping downloaded chart (" + zip.AsString() + L")",
                             env::FormatNamedValue(L"f", zip.AsString()) + L" " +
                                 env::FormatNamedValue(L"into", encRoot.AsString()),
                             L"MakeTransmittal", 45);
    const std::optional<SChartFileName> name = ParseChartFileName(zip);
    if (!name)
        return false;
    // US5NY19M_12_3U.zip unpacks into US/US5NY19M/12/3 below encRoot. The parser has made sure the
    // cell name is eight characters long, so substr(0, 2) is in range.
    const file::CFolderName folder = encRoot.CombineFolder(name->CellName.substr(0, 2))
                                         .CombineFolder(name->CellName)
                                         .CombineFolder(name->Edition)
                                         .CombineFolder(name->Update);
    file::CreateFolderPath(folder);
    CUnzipper unzipper(zip.AsString());
    for (const uint64_t i : ChartZipMembers(unzipper, zip, kMaxChartZipUnpackedBytes))
        unzipper.ExtractFile(i, folder.AsString());
    return true;
}

// Returns the zips that went into the exchange set, so the caller can tell which were used. The
// first one that fails to unpack ends the run with its exception.
std::vector<file::CFileName> MakeTransmittal(const file::CFolderName& zipFolder,
                                             const file::CFolderName& transmittalRoot)
{
    env::CContextScope scope(L"Making transmittal",
                             env::FormatNamedValue(L"zipFolder", zipFolder.AsString()) + L" " +
                                 env::FormatNamedValue(L"transmittalRoot", transmittalRoot.AsString()),
                             L"MakeTransmittal", 18);
    file::CreateFolderPath(transmittalRoot);
    // Empties the folder so that cells of an earlier transmittal do not end up in this one.
    // transmittalRoot must therefore hold nothing worth keeping, and must not contain zipFolder.
    file::DeleteFolderContents(transmittalRoot, true, true);
    const file::CFolderName encRoot = transmittalRoot.CombineFolder(L"ENC_ROOT");
    std::vector<file::CFileName> unpacked;
    const file::CFileList zips(zipFolder.Combine(L"*.zip"), false, nullptr);
    for (auto it = zips.Begin(); !it.AtEnd(); ++it) {
        const file::CFileName zip(it.path);
        try {
            if (UnzipDownloadedChart(zip, encRoot))
                unpacked.push_back(zip);
        } catch (const env::CExceptionCancel&) {
            // A cancel says nothing about the zip, so this handler comes first and keeps the file
            // from being deleted below.
            throw;
        } catch (...) {
            // A zip that does not unpack no longer counts as downloaded: the
            // next run fetches it again.
            RemoveQuietly(zip);
            throw;
        }
    }
    // Written last, once the cell files it covers are in place. With no chart unpacked there is no
    // exchange set to describe.
    if (!unpacked.empty()) {
        qvx::CProgressMonitor quiet;
        s57::WriteExchangeSetCatalogue(std::filesystem::path(plat::text::ToUtf8(encRoot.GetWithoutBackslash())),
                                       quiet);
    }
    return unpacked;
}

} // namespace nydrac
