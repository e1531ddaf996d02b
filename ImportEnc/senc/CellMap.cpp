/*
 * Turns a path or an opened exchange set into a map from each cell to its ordered update requests,
 * and reads the requested files with their checks and decryption. CCellMap settles its sources,
 * extracting a zip first, collects requests from their catalogues in AddSource, sorts them, and
 * then builds the CSourceReader, which takes over the CRCs listed for the other files. Load checks
 * the CRC, then for S-63 the signature, and only then looks for a permit and decrypts. The map
 * owns the extraction folder and deletes it when destroyed, so files from a zip must be loaded
 * while the map lives.
 */
#include "senc/CellMap.h"

#include "senc/InstallHelpers.h"
#include <s63/S63Signature.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileMapping.h>
#include <file/FolderListing.h>
#include <file/FolderOperations.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <pvc/TimeZone.h>
#include <qvx/Crc32.h>
#include <qvx/Logger.h>
#include <winx/ErrorText.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace fs = std::filesystem;

namespace s57 {
namespace {

const wchar_t* const kCellMapUnit = L"CellMap";

// Takes one to four digits and nothing else, so the result is at most 9999 and fits an int16_t.
// "0012" gives 12; an empty text, "-1" and "12345" are refused and leave value as it was.
bool ParseSmallNumber(const std::wstring& text, int16_t& value)
{
    if (text.empty() || text.size() > 4)
        return false;
    int v = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
        v = v * 10 + (c - L'0');
    }
    value = static_cast<int16_t>(v);
    return true;
}

// The number after "KEY=" in a comment, up to a blank, comma or semicolon.
bool CommentValue(const std::wstring& comment, const wchar_t* key, int16_t& value)
{
    // Only the comment is upper-cased, so the key must be passed in capitals. In "edtn=5,updn=12"
    // the key "UPDN=" gives 12. A key with no digit behind it yields an empty text, which
    // ParseSmallNumber refuses.
    const std::wstring upper = plat::text::ToUpper(comment);
    const size_t at = upper.find(key);
    if (at == std::wstring::npos)
        return false;
    const size_t start = at + std::wcslen(key);
    size_t end = start;
    while (end < upper.size() && upper[end] >= L'0' && upper[end] <= L'9')
        ++end;
    return ParseSmallNumber(upper.substr(start, end - start), value);
}

// Copies the bytes out of the mapping, so the file is released on return and the caller owns a
// buffer it can replace, as Load does when it decrypts.
std::vector<uint8_t> ReadWholeFile(const fs::path& path)
{
    const file::CFileMapping mapping(file::CFileName(install::TextOf(path)), false, 0, false);
    const uint8_t* data = static_cast<const uint8_t*>(mapping.GetView());
    return std::vector<uint8_t>(data, data + mapping.GetSize());
}

std::wstring Hex8(uint32_t value)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%08X", value);
    return text;
}

} // namespace

// The comment has precedence over the path, and the two numbers are settled separately: with
// "EDTN=3" as the comment and a file in <CELL>/2/1/, the edition is 3 and the update 1. A number
// found in neither place stays -1; MapSources sorts an edition of -1 behind the known ones.
void ParseEditionAndUpdate(const std::wstring& comment, const fs::path& file, const std::wstring& cellName,
                           int16_t& edition, int16_t& update)
{
    edition = update = -1;
    const bool e = CommentValue(comment, L"EDTN=", edition);
    const bool u = CommentValue(comment, L"UPDN=", update);
    if (e && u)
        return;
    // .../<CELL>/<edition>/<update>/<file>
    const fs::path updateFolder = file.parent_path();
    const fs::path editionFolder = updateFolder.parent_path();
    int16_t pathEdition = -1, pathUpdate = -1;
    // The path counts only as a whole: the cell's own folder above, then two numeric folder names.
    // If one part does not fit, neither number is taken from it. An empty path fails at the cell
    // name.
    if (plat::text::ToUpper(install::TextOf(editionFolder.parent_path().filename())) == plat::text::ToUpper(cellName) &&
        ParseSmallNumber(install::TextOf(editionFolder.filename()), pathEdition) &&
        ParseSmallNumber(install::TextOf(updateFolder.filename()), pathUpdate)) {
        if (!e)
            edition = pathEdition;
        if (!u)
            update = pathUpdate;
    }
}

CSourceReader::CSourceReader(const CCellUpdateLogAndCheckSettings& settings,
                             const s63::CAuthenticationSettings& authentication,
                             const std::vector<std::shared_ptr<CExchangeSetSource>>& sources, qvx::CLogger* logger)
    : m_settings(settings), m_authentication(authentication)
{
    // Product lists and permits are kept per source root, and only for S-63 sources; Load and
    // FindProductList look them up by the same root.
    for (const auto& source : sources) {
        if (!source->IsS63())
            continue;
        m_productLists[source->GetRoot()] = CProductList(source->GetRoot(), logger);
        // A failure to read the permits is stored, not thrown, so that the other sources, and
        // files the product list marks as not encrypted, can still be loaded.
        try {
            m_permits[source->GetRoot()] =
                m_authentication.ReadPermits(file::CFolderName(install::TextOf(source->GetRoot())), logger);
        } catch (const env::CExceptionBase& e) {
            m_permitErrors[source->GetRoot()] = e.GetProblem(); // every encrypted cell of it fails with this
        }
    }
}

// Looks in the catalogue first and falls back to listing the update file's folder; an empty path
// means that neither has a signature.
fs::path CSourceReader::FindSignatureFile(const SUpdateRequest& request, const SCellEntry& entry) const
{
    const std::wstring extension = plat::text::ToUpper(install::TextOf(request.file.extension()));
    const fs::path folder = request.file.parent_path();
    // A signature lies beside the update file with the same extension and a title that fits the
    // cell. The last condition keeps the cell's own file from being taken for its signature.
    auto matches = [&](const fs::path& candidate) {
        return !candidate.empty() && candidate.parent_path() == folder &&
               plat::text::ToUpper(install::TextOf(candidate.extension())) == extension &&
               s63::IsSignatureTitleFor(install::TextOf(candidate.stem()), entry.identifier.name) &&
               plat::text::ToUpper(install::TextOf(candidate.stem())) != plat::text::ToUpper(entry.identifier.name);
    };
    // A catalogue that cannot be read is no failure here, as the folder is searched next.
    try {
        for (const SCatalogueEntry& e : entry.source->ReadCatalogue())
            if (e.recordClass == SCatalogueEntry::EClass::AsciiCellFile && matches(e.path))
                return e.path;
    } catch (const env::CExceptionBase&) {
    }
    std::error_code ec;
    std::vector<fs::path> found;
    for (const auto& item : file::ListFolder(folder, ec))
        if (item.is_regular_file(ec) && matches(item.path()))
            found.push_back(item.path());
    // The order of a folder listing is not defined; sorting makes the choice the same on every run
    // when several files match.
    std::sort(found.begin(), found.end());
    return found.empty() ? fs::path() : found.front();
}

// Null stands for three cases: the entry has no source, its source has no list because it is not
// S-63, or the list is not present.
const CProductList* CSourceReader::FindProductList(const SCellEntry& entry) const
{
    if (!entry.source)
        return nullptr;
    const auto found = m_productLists.find(entry.source->GetRoot());
    return found == m_productLists.end() || !found->second.IsPresent() ? nullptr : &found->second;
}

void CSourceReader::CheckCatalogueCrc(const fs::path& file, const std::wstring& crcText, qvx::CLogger& logger) const
{
    // A CRCS of blanks is none; anything else must be the CRC, one to eight
    // hexadecimal digits and nothing more, or the check fails as for a wrong one.
    if (crcText.find_first_not_of(L' ') == std::wstring::npos)
        return;
    // The form is checked first because wcstoul would also accept a sign or "0x" and would stop
    // silently at the first wrong character, reading "12G4" as 0x12. Eight digits at most keep the
    // value within 32 bits.
    const bool wellFormed = crcText.size() <= 8 && std::all_of(crcText.begin(), crcText.end(), [](wchar_t c) {
                                return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f');
                            });
    const uint32_t expected = wellFormed ? static_cast<uint32_t>(std::wcstoul(crcText.c_str(), nullptr, 16)) : 0;
    uint32_t actual = 0;
    // A file that cannot be opened or read ends in the same error as a missing one.
    try {
        plat::fs::CFile f(file.string(), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        actual = qvx::CalculateCrc32(f, 65536, true);
    } catch (const plat::fs::CFileError&) {
        throw env::CExceptionUser(L"Could not find the update file in the transmittal", install::TextOf(file),
                                  kCellMapUnit, 160);
    }
    // The form is tested by itself because a malformed text leaves expected at 0, which would
    // match a file whose CRC really is 0. The configured action decides what a failed check leads
    // to; the message shows a malformed text as it was given.
    if (!wellFormed || actual != expected)
        CheckCellUpdateResult(m_settings.Action(CCellUpdateLogAndCheckSettings::kCatalogueCrc),
                              L"CRC check failed for " + install::TextOf(file.filename()),
                              L"expected(" + (wellFormed ? Hex8(expected) : crcText) + L") actual(" + Hex8(actual) +
                                  L")",
                              logger);
}

// The path is resolved the same way as the keys AddSource stored, so different spellings of one
// file meet. A file that is not listed, or cannot be resolved, is left without a check.
void CSourceReader::CheckListedFile(const fs::path& file, qvx::CLogger& logger) const
{
    std::error_code ec;
    const auto found = m_listedFileCrcs.find(fs::canonical(file, ec));
    if (!ec && found != m_listedFileCrcs.end())
        CheckCatalogueCrc(file, found->second, logger);
}

SLoadedFile CSourceReader::Load(const SUpdateRequest& request, const SCellEntry& entry, qvx::CLogger& logger) const
{
    std::error_code ec;
    if (request.file.empty() && entry.source) {
        // A listed file is never read through a link; say so rather than
        // that the file is missing.
        const fs::path link = FindLinkOnCataloguePath(entry.source->GetEncRoot(), request.relativeName);
        if (!link.empty())
            throw env::CExceptionUser(fs::is_directory(link, ec)
                                          ? L"The folder of the update file is a symbolic link and was skipped"
                                          : L"The update file is a symbolic link and was skipped",
                                      install::TextOf(link), kCellMapUnit, 149);
    }
    if (request.file.empty() || !fs::is_regular_file(request.file, ec))
        throw env::CExceptionUser(L"Could not find the update file in the transmittal",
                                  request.file.empty() ? request.relativeName : install::TextOf(request.file),
                                  kCellMapUnit, 150);
    const std::wstring fileName = install::TextOf(request.file.filename());
    // The CRC is taken over the file as it lies in the exchange set, so for an encrypted cell it
    // covers the encrypted bytes.
    CheckCatalogueCrc(request.file, request.crcText, logger);
    SLoadedFile loaded;
    loaded.bytes = ReadWholeFile(request.file);
    // Data that is not S-63 needs neither signature nor permit and is returned as read, with
    // permitExpiry left at its default.
    if (!entry.source || !entry.source->IsS63())
        return loaded;

    // Authenticate before anything reads or decrypts the bytes.
    const fs::path signature = FindSignatureFile(request, entry);
    if (signature.empty())
        throw env::CExceptionUser(L"Signature file missing for " + fileName, install::TextOf(request.file),
                                  kCellMapUnit, 177);
    // Verifies the buffer already in memory, the same one that is decrypted or returned below, so
    // the file is not read again between check and use.
    s63::VerifyCellSignature(loaded.bytes.data(), loaded.bytes.size(), ReadWholeFile(signature),
                             m_authentication.GetSchemeAdministratorKey(), install::TextOf(request.file),
                             install::TextOf(signature));

    // A file counts as plain only when the product list names it, has flags for it and marks it as
    // not encrypted. Missing from the list or without flags, it is treated as encrypted and needs
    // a permit.
    const auto list = m_productLists.find(entry.source->GetRoot());
    const CProductList::SProduct* product =
        list == m_productLists.end() ? nullptr : list->second.Find(install::TextOf(request.file.filename()));
    if (product && product->hasFlags && !product->encrypted)
        return loaded; // authenticated, stored plain
    // Comes after the plain case, so unreadable permits stop only the files that need one.
    const auto error = m_permitErrors.find(entry.source->GetRoot());
    if (error != m_permitErrors.end())
        throw env::CExceptionUser(error->second, L"", kCellMapUnit, 184);
    const auto table = m_permits.find(entry.source->GetRoot());
    const auto permit = table == m_permits.end() ? decltype(table->second.end()){} : table->second.find(entry.identifier.name);
    // The table is tested first: without one, permit is a value-initialized iterator that must not
    // be compared with a real table's end.
    if (table == m_permits.end() || permit == table->second.end())
        throw env::CExceptionUser(L"No valid cell permit for " + entry.identifier.name, L"", kCellMapUnit, 189);
    loaded.bytes = s63::DecryptCell(loaded.bytes, permit->second);
    loaded.permitExpiry = permit->second.expiry;
    // A permit is good through its expiry day (UTC).
    if (permit->second.expiry.Value() + 1.0 <= pvc::CDateTime::Now().Value()) {
        std::wstring text;
        FormatString2(text, L"Cell permit for %1 expired on %2", entry.identifier.name,
                      permit->second.expiry.ToIsoText(pvc::CTimeZone::Utc(), pvc::IsoFields::Year | pvc::IsoFields::Month |
                                                                                pvc::IsoFields::Day |
                                                                                pvc::IsoFields::Separators |
                                                                                pvc::IsoFields::Century));
        logger.Log(qvx::CLogger::CDestinationSet(0, 1), text);
    }
    return loaded;
}

CCellMap::CCellMap(const fs::path& path, const s63::CAuthenticationSettings& authentication,
                   const std::set<std::wstring>& selection, qvx::CLogger& logger,
                   const CCellUpdateLogAndCheckSettings& settings)
{
    // The destructor does not run for an object whose constructor throws, so a folder extracted
    // before the failure has to be removed here.
    try {
        Build(path, authentication, selection, logger, settings);
    } catch (...) {
        if (!m_extraction.empty())
            file::DeleteFolderAndContents(file::CFolderName(plat::text::FromUtf8(m_extraction.string())));
        throw;
    }
}

// Takes a source the caller has already opened. Nothing is extracted, so m_extraction stays empty
// and the destructor deletes nothing.
CCellMap::CCellMap(std::shared_ptr<CExchangeSetSource> source, const s63::CAuthenticationSettings& authentication,
                   const std::set<std::wstring>& selection, qvx::CLogger& logger,
                   const CCellUpdateLogAndCheckSettings& settings)
{
    if (!source || source->GetKind() == CExchangeSetSource::kNone)
        throw env::CExceptionUser(L"Not a valid source of S57 data", source ? install::TextOf(source->GetPath()) : L"",
                                  kCellMapUnit, 244);
    logger.Log(qvx::CLogger::CDestinationSet(0, 1), L"Updating from single Exchange Set");
    m_sources.push_back(std::move(source));
    MapSources(authentication, selection, logger, settings);
}

void CCellMap::Build(const fs::path& path, const s63::CAuthenticationSettings& authentication,
                     const std::set<std::wstring>& selection, qvx::CLogger& logger,
                     const CCellUpdateLogAndCheckSettings& settings)
{
    // Built before the path is known to be a folder; its kind is consulted only when the path is
    // not a regular file.
    auto single = std::make_shared<CExchangeSetSource>(path);
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        logger.Log(qvx::CLogger::CDestinationSet(0, 1), L"Updating from zipped Exchange Set");
        CZippedExchangeSetSource zipped(path);
        // Extraction needs the SENC folder to work in, so a zip is refused when the authentication
        // settings carry none, even if the archive itself is valid.
        if (!zipped.IsValid() || authentication.GetSencFolder().IsEmpty())
            throw env::CExceptionUser(L"Not a valid source of S57 data", install::TextOf(path), kCellMapUnit, 214);
        const file::CFolderName working = authentication.GetSencFolder().CombineFolder(L"working");
        file::CreateFolderPath(working);
        // Set before the extraction starts, so that a half-extracted folder is also removed when
        // ExtractTo throws or the content turns out to be no exchange set.
        m_extraction = plat::text::ToUtf8(file::MakeUniqueFolderName(working, L"zip").GetWithoutBackslash());
        auto extracted = std::make_shared<CExchangeSetSource>(zipped.ExtractTo(m_extraction));
        if (extracted->GetKind() == CExchangeSetSource::kNone)
            throw env::CExceptionUser(L"Not a valid source of S57 data", install::TextOf(path), kCellMapUnit, 222);
        m_sources.push_back(extracted);
    } else if (single->GetKind() != CExchangeSetSource::kNone) {
        logger.Log(qvx::CLogger::CDestinationSet(0, 1), L"Updating from single Exchange Set");
        m_sources.push_back(single);
    } else {
        logger.Log(qvx::CLogger::CDestinationSet(0, 1), L"Updating from multiple Exchange Sets");
        // The order of the volumes matters: when two list the same file, the earlier one supplies
        // it.
        const CExchangeSetVolumes volumes(path);
        if (volumes.Count() == 0)
            throw env::CExceptionUser(L"Not a valid source of S57 data", install::TextOf(path), kCellMapUnit, 223);
        for (const fs::path& volume : volumes.GetVolumes())
            m_sources.push_back(std::make_shared<CExchangeSetSource>(volume));
    }
    MapSources(authentication, selection, logger, settings);
}

void CCellMap::MapSources(const s63::CAuthenticationSettings& authentication, const std::set<std::wstring>& selection,
                          qvx::CLogger& logger, const CCellUpdateLogAndCheckSettings& settings)
{
    std::set<std::wstring> upperSelection;
    for (const std::wstring& name : selection)
        upperSelection.insert(plat::text::ToUpper(name));
    // Shared by all sources, which is what lets AddSource recognise a file that an earlier volume
    // has already supplied.
    std::set<std::wstring> seenFiles;
    for (const auto& source : m_sources)
        AddSource(source, upperSelection, seenFiles, logger);
    for (auto& [id, entry] : m_cells) {
        // The map holds its entries as pointers to const. They are changed only here and in
        // AddSource, while the map is being built.
        auto sorted = std::const_pointer_cast<SCellEntry>(entry);
        std::stable_sort(sorted->requests.begin(), sorted->requests.end(),
                         [](const SUpdateRequest& a, const SUpdateRequest& b) {
                             // 0x7FFF + 1 is 32768, one above the largest int16_t, so an unknown
                             // edition sorts behind every known one. As (edition, fileUpdate), the
                             // requests (2,1), (-1,1), (2,0) become (2,0), (2,1), (-1,1); equal
                             // ones keep their catalogue order.
                             const int ea = a.edition < 0 ? 0x7FFF + 1 : a.edition; // unknown: the current edition
                             const int eb = b.edition < 0 ? 0x7FFF + 1 : b.edition;
                             if (ea != eb)
                                 return ea < eb;
                             return a.fileUpdate < b.fileUpdate;
                         });
    }
    // Made only after every source has been added, because the CRC table moved into the reader on
    // the next line must be complete by then.
    m_reader = std::make_unique<CSourceReader>(settings, authentication, m_sources, &logger);
    m_reader->SetListedFileCrcs(std::move(m_listedFileCrcs));
}

CCellMap::~CCellMap()
{
    if (!m_extraction.empty())
        file::DeleteFolderAndContents(file::CFolderName(plat::text::FromUtf8(m_extraction.string())));
}

void CCellMap::AddSource(const std::shared_ptr<CExchangeSetSource>& source, const std::set<std::wstring>& selection,
                         std::set<std::wstring>& seenFiles, qvx::CLogger& logger)
{
    std::map<std::wstring, uint16_t> products;
    // GetCells supplies the product and usage that the catalogue entries lack; its names also
    // decide which entries are accepted below.
    for (const SCellIdentifier& id : source->GetCells(&logger))
        products[id.name] = id.productAndUsage;
    for (const SCatalogueEntry& e : source->ReadCatalogue()) {
        // Entries other than cell files make no request. Their CRC is kept under the resolved path
        // for CheckListedFile, and emplace keeps the first one if a file is listed twice.
        if (e.recordClass != SCatalogueEntry::EClass::CellFile) {
            // A listed name that is a link is never copied, and its CRC must
            // not stand for the file it leads to.
            std::error_code ec;
            const bool plain = !e.path.empty() && fs::is_regular_file(fs::symlink_status(e.path, ec));
            const fs::path canonical = plain ? fs::canonical(e.path, ec) : fs::path();
            if (!canonical.empty() && !ec)
                m_listedFileCrcs.emplace(canonical, e.crcText);
            continue;
        }
        const auto product = products.find(e.cellName);
        if (product == products.end())
            continue; // an invalid name, already reported
        // An empty selection takes every cell. MapSources has upper-cased the selected names,
        // while e.cellName is compared as it stands.
        if (!selection.empty() && selection.count(e.cellName) == 0)
            continue;
        // Upper-cased so that volumes spelling the same relative name in different case still
        // count as one file.
        const std::wstring relative = plat::text::ToUpper(e.file);
        if (!seenFiles.insert(relative).second)
            continue; // the same file from an earlier volume
        SUpdateRequest request;
        request.fileUpdate = e.fileUpdate;
        request.expectedCrc = e.crc;
        request.crcText = e.crcText;
        request.file = e.path;
        // An entry whose file was not found still becomes a request, with an empty path; Load then
        // reports it by its relative name instead of the update silently dropping out.
        request.folder = e.path.empty() ? fs::path() : e.path.parent_path();
        request.longName = e.longName;
        request.relativeName = relative;
        ParseEditionAndUpdate(e.comment, e.path, e.cellName, request.edition, request.update);
        const SCellIdentifier id(e.cellName, product->second);
        auto& slot = m_cells[id];
        // The first source that brings a cell sets the entry's source and source text. Requests
        // from later volumes join that entry, and Load takes the product list and permits by its
        // source.
        if (!slot) {
            auto entry = std::make_shared<SCellEntry>();
            entry->identifier = id;
            entry->sourceText = source->GetSourceText();
            entry->source = source;
            slot = entry;
        }
        std::const_pointer_cast<SCellEntry>(slot)->requests.push_back(std::move(request));
    }
}

} // namespace s57
