/*
 * Refreshes the provider catalogues kept under a root folder and turns a catalogue into a cell
 * directory in a senc folder. Run asks for the provider list, then sends the date of each kept XML
 * file with the request, so that a full catalogue comes only when there is a newer one. A new zip
 * is unpacked into Working, parsed there and only then moved over the kept file. Parsed catalogues
 * are collected in m_read, the kind of list CReadCatalogs takes to avoid parsing again.
 * SaveCatalogToSenc writes the directory before its date, and IsCatalogSavedInSenc checks for
 * both.
 */
#include <nydrac/LatestCatalogs.h>

#include <nydrac/Requests.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileFinder.h>
#include <file/FolderOperations.h>
#include <file/WorkingFolder.h>
#include <plat/Text.h>
#include <qvx/ProgressMonitor.h>
#include <qvx/Unzipper.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/CellIdentifier.h>
#include <s57/store/SencFolderName.h>

#include <algorithm>
#include <cwctype>
#include <optional>
#include <filesystem>

namespace nydrac {

file::CFolderName GetCatalogsFolder(const file::CFolderName& root) { return root.CombineFolder(L"Catalogs"); }
file::CFolderName GetDownloadFolder(const file::CFolderName& root) { return root.CombineFolder(L"Download"); }
file::CFolderName GetWorkingFolder(const file::CFolderName& root) { return root.CombineFolder(L"Working"); }
file::CFolderName GetTransmittalsFolder(const file::CFolderName& root)
{
    return root.CombineFolder(L"Transmittals");
}

// The Id becomes a file name, so an invalid one throws here before a path is built from it.
file::CFileName GetCatalogFileForProvider(const file::CFolderName& root, const SProvider& provider)
{
    CheckProviderId(provider.Id);
    return GetCatalogsFolder(root).Combine(provider.Id + L".xml");
}

// Null means that the path is not a regular file or that its status could not be read; the error
// code is not looked at. Run takes null as no catalogue held, MoveCatalog as a failure.
std::shared_ptr<CCatalog> ReadCatalogFile(const file::CFileName& path, const std::wstring& shownName)
{
    env::CContextScope scope(L"Reading catalog file", env::FormatNamedValue(L"f", path.AsString()),
                             L"GetLatestCatalogs", 123);
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path.AsString()), error))
        return nullptr;
    auto catalog = std::make_shared<CCatalog>();
    catalog->Read(path.AsString(), shownName);
    return catalog;
}

// The bound grows with the zip but stops at kMaxCatalogXmlBytes. A size of 0 still leaves the
// slack. The product is formed before the cap is applied, so zipBytes must be small enough for it
// to fit in 64 bits.
uint64_t MaxUnpackedCatalogBytes(uint64_t zipBytes)
{
    return std::min(kMaxCatalogXmlBytes, kCatalogXmlSlack + kMaxCatalogRatio * zipBytes);
}

// Unpacks the single entry into Working under the entry's own name and returns that path; the zip
// itself stays for the caller to delete. The entry is checked for count, name and declared size
// before anything on the disk changes, so a zip refused by these checks leaves an earlier file in
// place.
file::CFileName UnzipCatalog(const file::CFileName& zip, const file::CFolderName& root, const std::wstring& shownName)
{
    env::CContextScope scope(L"Unzipping catalog file", env::FormatNamedValue(L"downloaded", zip.AsString()),
                             L"UnzipCatalog", 14);
    const std::wstring shown = shownName.empty() ? zip.AsString() : shownName;
    CUnzipper unzipper(zip.AsString(), std::nullopt, shownName);
    if (unzipper.GetEntryCount() != 1)
        throw env::CExceptionUser(L"Catalog zip wrong number of files", shown, L"UnzipCatalog", 20);
    const std::wstring name = unzipper.GetFileName(0);
    // Checked before the old copy at that path is deleted.
    if (!unzipper.IsExtractable(0))
        throw env::CExceptionUser(L"Catalog zip entry not allowed", shown + L": " + name, L"UnzipCatalog", 22);
    // If the zip's size cannot be read, 0 is used, which gives the lowest bound instead of none.
    std::error_code sizeError;
    const uintmax_t zipBytes = std::filesystem::file_size(plat::text::ToUtf8(zip.AsString()), sizeError);
    const uint64_t maxUnpacked = MaxUnpackedCatalogBytes(sizeError ? 0 : zipBytes);
    if (unzipper.GetUnpackedSize(0) > maxUnpacked)
        throw env::CExceptionUser(L"Catalog zip entry too large",
                                  shown + L": " + name + L" unpacks to " +
                                      std::to_wstring(unzipper.GetUnpackedSize(0)) + L" bytes, more than " +
                                      std::to_wstring(maxUnpacked),
                                  L"UnzipCatalog", 24);
    // The entry's data may not go on past its declared size either.
    unzipper.SetLimits(1, maxUnpacked);
    const file::CFolderName working = GetWorkingFolder(root);
    const file::CFileName result = working.Combine(name);
    // symlink_status does not follow links, so only a real file left at this path is deleted, not
    // a link or a folder.
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(result.AsString(), error)))
        result.Delete();
    unzipper.ExtractFile(0, working.AsString());
    return result;
}

// Cleans up after UnzipCatalog or MoveCatalog has thrown. The caller may not have received the
// unpacked path, so the zip is opened again to learn the entry's name. Failures to open or remove
// are swallowed because Run calls this inside a catch block and must rethrow the first error, not
// a later one.
void DiscardUnpackedCatalog(const file::CFileName& zip, const file::CFolderName& root)
{
    std::error_code ignored;
    const std::filesystem::path zipPath(plat::text::ToUtf8(zip.AsString()));
    try {
        CUnzipper unzipper(zip.AsString());
        // The same conditions as in UnzipCatalog: an entry it would have refused was not
        // extracted, so there is no file of that name to remove.
        if (unzipper.GetEntryCount() == 1 && unzipper.IsExtractable(0)) {
            const std::filesystem::path unpacked(
                plat::text::ToUtf8(GetWorkingFolder(root).Combine(unzipper.GetFileName(0))));
            if (std::filesystem::is_regular_file(std::filesystem::symlink_status(unpacked, ignored)))
                std::filesystem::remove(unpacked, ignored);
        }
    } catch (const env::CExceptionBase&) {
        // A zip that does not open unpacked nothing.
    }
    // The zip goes last, because its entry name was needed above and the unzipper that had it open
    // is now destroyed.
    std::filesystem::remove(zipPath, ignored);
}

CGetLatestCatalogs::CGetLatestCatalogs(std::wstring baseUrl, file::CFolderName root, std::vector<std::wstring> wanted)
    : m_baseUrl(std::move(baseUrl)), m_root(std::move(root)), m_wanted(std::move(wanted))
{
}

// A provider that is gone through takes two progress steps on every path, skipped or not, so a new
// branch has to keep that count. An exception for one provider ends the whole run, but catalogues
// already moved stay in place and in m_read.
void CGetLatestCatalogs::Run(qvx::CProgressMonitor& monitor)
{
    env::CContextScope scope(L"Getting latest Chart Catalogs", L"", L"GetLatestCatalogs", 26);
    monitor.Start(8, L"Getting chart providers");
    monitor.Step(true);
    const std::vector<SProvider> providers = RequestProviders(m_parser.Get(), m_baseUrl);
    monitor.Step(true);
    for (const SProvider& provider : providers) {
        // An empty list of wanted Ids selects every provider.
        const bool wanted = m_wanted.empty() || std::any_of(m_wanted.begin(), m_wanted.end(), [&](const auto& id) {
                                return SameIgnoringCase(id, provider.Id);
                            });
        if (!wanted) {
            monitor.Step(true);
            monitor.Step(true);
            continue;
        }
        // Cancelling is looked at between providers only; a catalogue already being fetched is
        // finished and moved first.
        if (monitor.IsCancelRequested())
            break;
        if (!IsValidProviderId(provider.Id)) {
            // The service's Id would name files and settings: never used.
            monitor.Log(0, L"Invalid provider Id " + provider.Id);
            monitor.Step(true);
            monitor.Step(true);
            continue;
        }
        const file::CFileName kept = GetCatalogFileForProvider(m_root, provider);
        const std::shared_ptr<CCatalog> held = ReadCatalogFile(kept);
        // With no kept file the date is null, and CRequestCatalog then sends no If-Modified-Since
        // header, which asks for the full catalogue.
        const pvc::CDateTime heldDate = held ? held->GetUpdate() : pvc::CDateTime();
        monitor.Step(true);
        const CRequestCatalog request(m_baseUrl, provider, m_root, heldDate);
        if (request.NotModified()) {
            // The catalogue already parsed for its date is handed on, so an unchanged file is read
            // once.
            m_unchanged.push_back(provider.Id);
            if (held)
                m_read.emplace_back(kept.AsString(), held);
            monitor.Log(0, provider.Name + L" catalogue up to date");
            monitor.Step(true);
            continue;
        }
        const file::CFileName zip(request.GetPath());
        // What refuses the catalogue names it as the user can find it again:
        // the provider and the address it came from.
        const std::wstring shown = L"catalogue of " + provider.Name + L" from " + request.GetUrl();
        try {
            const file::CFileName unpacked = UnzipCatalog(zip, m_root, shown);
            MoveCatalog(unpacked, kept, shown + L" (" + unpacked.GetNameAndExtension() + L")");
        } catch (...) {
            // Nothing of a catalogue that was refused is kept: the next run
            // asks for it again (the kept one's date is unchanged).
            DiscardUnpackedCatalog(zip, m_root);
            throw;
        }
        // MoveCatalog has just filled m_moved. Moving it out leaves it null for the next provider.
        m_read.emplace_back(kept.AsString(), std::move(m_moved));
        monitor.Log(0, provider.Name + L" catalogue downloaded");
        zip.Delete();
        monitor.Step(true);
    }
}

// Reading comes before moving, so a file that cannot be parsed does not replace the kept
// catalogue. m_moved is set only after the move has returned, and carries the parsed object so
// that Run need not read the file again.
void CGetLatestCatalogs::MoveCatalog(const file::CFileName& unpacked, const file::CFileName& catalogFile,
                                     const std::wstring& shownName)
{
    env::CContextScope scope(L"Moving unzipped catalog to catalog folder",
                             env::FormatNamedValue(L"unzippedCat", unpacked.AsString()) + L" " +
                                 env::FormatNamedValue(L"catalogFileForProvider", catalogFile.AsString()),
                             L"GetLatestCatalogs", 92);
    std::shared_ptr<CCatalog> proved = ReadCatalogFile(unpacked, shownName);
    if (!proved)
        throw env::CExceptionUser(L"Could not read catalog file",
                                  env::FormatNamedValue(L"unzippedCat", unpacked.AsString()), L"GetLatestCatalogs",
                                  101);
    file::MoveFileWithRetry(unpacked, catalogFile);
    m_moved = std::move(proved);
}

// True only for providers the service answered with not modified during Run. Skipped, invalid and
// newly downloaded ones give false.
bool CGetLatestCatalogs::WasUnchanged(const std::wstring& providerId) const
{
    return std::any_of(m_unchanged.begin(), m_unchanged.end(),
                       [&](const std::wstring& id) { return SameIgnoringCase(id, providerId); });
}

// The files in the Catalogs folder decide what is loaded; an entry of alreadyRead without a
// matching file is ignored. A matching entry saves the parse, and any other file is read from the
// disk.
CReadCatalogs::CReadCatalogs(const file::CFolderName& root, SReadCatalogFiles alreadyRead)
{
    const auto same = [](const std::wstring& a, const std::wstring& b) {
        // The comparison works on the text of the paths: a/./b.xml equals a/b.xml, but links are
        // not resolved and no file is touched.
        return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
    };
    auto catalogs = std::make_shared<std::vector<CCatalog>>();
    const file::CFileList files(GetCatalogsFolder(root).Combine(L"*.xml"), false, nullptr);
    for (auto it = files.Begin(); !it.AtEnd(); ++it) {
        const auto read = std::find_if(alreadyRead.begin(), alreadyRead.end(), [&](const auto& entry) {
            return entry.second && same(entry.first, it.path);
        });
        if (read != alreadyRead.end()) {
            // A count of 1 means that this list is the sole owner, so the catalogue can be moved
            // out. If the caller kept its own pointer the count is at least 2, and moving would
            // empty the caller's catalogue, so it is copied.
            if (read->second.use_count() == 1)
                catalogs->push_back(std::move(*read->second));
            else
                catalogs->push_back(*read->second);
            // Clearing the pointer keeps the entry from matching again, since the search skips
            // null ones, and frees the memory before the next file is read.
            read->second.reset();
            continue;
        }
        CCatalog catalog;
        catalog.Read(it.path);
        catalogs->push_back(std::move(catalog));
    }
    m_catalogs = std::move(catalogs);
}

// Cells without a latest version or with an invalid name are left out, and the rest are still
// saved. An invalid provider Id throws before anything is written, because it names the directory
// file.
void SaveCatalogToSenc(const file::CFolderName& senc, const CCatalog& catalog, qvx::CProgressMonitor& monitor)
{
    const SProvider provider = catalog.GetProvider();
    if (!IsValidProviderId(provider.Id))
        throw env::CExceptionUser(L"Invalid provider Id " + provider.Id, provider.Id, L"SaveCatalogToSenc", 20);
    // Taken once, so that all entries of this save carry the same change date.
    const pvc::CDateTime started = pvc::CDateTime::Now();
    const CXencMetaData meta(senc.Combine(L"metadata.senc"));

    // Stays empty unless an AVCS catalogue has a paysf tag in its folio group. Empty means that no
    // cell gets the folio flag and no PAYS metadata is written.
    std::wstring paysTag;
    if (IsAvcs(provider)) {
        for (const auto& [name, group] : catalog.GetTagGroups()) {
            if (!SameIgnoringCase(name, L"folio"))
                continue;
            for (const auto& [id, def] : group.TagDefs)
                if (SameIgnoringCase(def.Name, L"paysf"))
                    paysTag = def.ID;
        }
    }

    monitor.Start(static_cast<int>(catalog.GetCells().size()), L"Loading Nydra Catalogue");
    s57::CCellDirectory::Map entries;
    for (const CEncCell& cell : catalog.GetCells()) {
        monitor.Step(true);
        CEncCellVersion latest;
        if (!cell.GetLatestVersion(latest))
            continue;
        if (!s57::IsValidCellName(cell.Name)) {
            monitor.Log(0, L"Invalid cell name " + cell.Name);
            continue;
        }
        auto entry = std::make_shared<s57::CCellDirectoryEntry>();
        entry->identifier = s57::SCellIdentifier::FromName(cell.Name, 1);
        entry->edition = latest.Edition;
        entry->updateNumber = latest.UpdateNo;
        entry->SetFlag(s57::CCellDirectoryEntry::kFlagWithdrawn, latest.IsWithdrawal);
        entry->SetFlag(s57::CCellDirectoryEntry::kFlagPaysFolio, !paysTag.empty() && cell.Tags.count(paysTag) > 0);
        entry->SetFlag(s57::CCellDirectoryEntry::kFlagSuppressed, cell.Suppressed);
        entry->compilationScale = cell.Scale;
        entry->longName = cell.Title;
        entry->lastChangeDate = started;
        // The extent is the union of the bounding rectangles of the coverage areas, while the
        // outlines themselves are kept beside it. Nothing about lights is read here, so both
        // extents start out equal.
        pvc::CGeoRect extent;
        for (const geo::CGeoArea_Cylindrical& area : cell.GetCoverageAreas()) {
            extent = extent.Union(area.BoundingRect());
            entry->coverageOutlines.push_back(area);
        }
        entry->extent = extent;
        entry->extentWithLights = extent;
        // Entries are keyed by identifier, so a later cell with the same identifier replaces the
        // earlier one.
        entries[entry->identifier] = entry;
    }

    const s57::CCellDirectory directory(s57::GetSencDirectoryFileName(senc, provider.Id), std::move(entries));
    directory.Save();
    // The date is what marks the catalogue as saved, so it is written after the directory. Written
    // first, a failed save could pass for a finished one in IsCatalogSavedInSenc.
    s57::SetCatalogDate(meta, provider.Id, catalog.GetUpdate());
    s57::SetCatalogDescription(meta, provider.Id, provider.Description);
    monitor.Log(0, provider.Description + L" catalogue saved");
    if (!paysTag.empty()) {
        s57::SetCatalogDate(meta, L"PAYS", catalog.GetUpdate());
        s57::SetCatalogDescription(meta, L"PAYS", provider.Description);
        monitor.Log(0, L"PAYS catalogue saved");
    }
}

// Needs both the directory file and a matching date in the metadata. An invalid provider Id gives
// false here, where SaveCatalogToSenc throws.
bool IsCatalogSavedInSenc(const file::CFolderName& senc, const CCatalog& catalog)
{
    const SProvider provider = catalog.GetProvider();
    if (!IsValidProviderId(provider.Id) || !s57::GetSencDirectoryFileName(senc, provider.Id).Exists())
        return false;
    const file::CFileName metadata = senc.Combine(L"metadata.senc");
    if (!metadata.Exists())
        return false;
    return s57::HasCatalogDate(CXencMetaData(metadata.AsString()), provider.Id, catalog.GetUpdate());
}

} // namespace nydrac
