#include <s57/store/CellDirectory.h>

#include <s57/catalogue/AgencyTable.h>
#include <s57/model/Cell.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/catalogue/ProductNames.h>
#include <s57/store/SencFolderName.h>
#include <s57/cellfile/SerializeByte.h>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <file/FolderListing.h>
#include <file/FolderOperations.h>
#include <file/Utf.h>
#include <file/WorkingFolder.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/Archive.h>
#include <plat/File.h>
#include <plat/MfcException.h>
#include <plat/Text.h>
#include <qvx/ProgressMonitor.h>

#include <algorithm>
#include <filesystem>

namespace s57 {
namespace {

const wchar_t* const kCellDirectoryUnit = L"CellDirectory.cpp";

// Opens a file of the file layer, turning its error into the family's file exception.
plat::fs::CFile OpenDirectoryFile(const file::CFileName& path, plat::fs::Access access, plat::fs::Share share,
                                  plat::fs::Disposition disposition, int line)
{
    try {
        return plat::fs::CFile(plat::text::ToUtf8(path.AsString()), access, share, disposition);
    } catch (const plat::fs::CFileError& e) {
        plat::mfc::CFileException fe(plat::mfc::CFileException::ErrnoToCause(e.Error()), e.Error(), path.AsString());
        if (e.IsSharingViolation())
            fe.m_cause = plat::mfc::CFileException::sharingViolation;
        throw env::CExceptionMFC_File(&fe, kCellDirectoryUnit, line);
    }
}

void WriteIdentifier(plat::mfc::CArchive& ar, const SCellIdentifier& id)
{
    ar.WriteString(id.name);
    WriteProductAndUsage(ar, SProductAndUsage::FromValue(id.productAndUsage));
}

SCellIdentifier ReadIdentifier(plat::mfc::CArchive& ar)
{
    SCellIdentifier id;
    id.name = ar.ReadStringW();
    id.productAndUsage = ReadProductAndUsage(ar).Value();
    return id;
}

int32_t ReadCount(plat::mfc::CArchive& ar)
{
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex, ar.GetFile().GetFilePath());
    return count;
}

// A whole decimal number from 1 to 4294967295, digits only.
bool ParseScale(const std::wstring& text, uint32_t& scale)
{
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
    }
    if (value == 0 || value > 0xFFFFFFFFull)
        return false;
    scale = static_cast<uint32_t>(value);
    return true;
}

// The identifier a cell folder's names spell: "<short>/<usage>/<CELL>/".
SCellIdentifier IdentifierFromFolderNames(const std::wstring& shortName, const std::wstring& usage,
                                          const std::wstring& cell)
{
    uint8_t product = 0;
    if (!ProductFromShortName(shortName, product) && shortName.size() > 1 && shortName.size() <= 4 &&
        shortName[0] == L'P') {
        uint32_t n = 0;
        if (ParseScale(shortName.substr(1), n) && n <= 255)
            product = static_cast<uint8_t>(n);
    }
    uint32_t usageValue = 0;
    if (!ParseScale(usage, usageValue) || usageValue > 255)
        usageValue = 0;
    return SCellIdentifier(plat::text::ToUpper(cell), static_cast<uint16_t>(product << 8 | usageValue));
}

// Folders of a folder (never symbolic links), case-blind alphabetical.
std::vector<std::filesystem::path> SubFolders(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& item : file::ListFolder(folder, ec)) {
        if (item.is_symlink(ec) || !item.is_directory(ec))
            continue;
        out.push_back(item.path());
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return plat::text::ToUpper(a.filename().wstring()) < plat::text::ToUpper(b.filename().wstring());
    });
    return out;
}

} // namespace

void CCellDirectoryEntry::Serialize(plat::mfc::CArchive& ar)
{
    const mfcx::CArchiveSchemaByte schema(ar, 1, 7);
    if (ar.IsStoring()) {
        WriteIdentifier(ar, identifier);
        ar << compilationScale;
        pvc::SerializeGeoRect(ar, extent);
        ar << edition << updateNumber;
        pvc::SerializeDateTime(ar, issueDate);
        SerializeAgencyCode(agency, ar);
        ar << wvsBandValue;
        SerializeByte(ar, verticalDatum);
        SerializeByte(ar, soundingDatum);
        pvc::SerializeGeoRect(ar, extentWithLights);
        ar << static_cast<int32_t>(coverageOutlines.size());
        for (geo::CGeoArea_Cylindrical& outline : coverageOutlines)
            outline.Serialize(ar);
        pvc::SerializeDateTime(ar, lastChangeDate);
        pvc::SerializeDateTime(ar, baseIssueDate);
        ar << flags;
        ar.WriteString(longName);
        pvc::SerializeDateTime(ar, permitExpiry);
        return;
    }
    *this = CCellDirectoryEntry();
    identifier = ReadIdentifier(ar);
    ar >> compilationScale;
    pvc::SerializeGeoRect(ar, extent);
    ar >> edition >> updateNumber;
    pvc::SerializeDateTime(ar, issueDate);
    if (schema >= 2) {
        SerializeAgencyCode(agency, ar);
        ar >> wvsBandValue;
        SerializeByte(ar, verticalDatum);
        SerializeByte(ar, soundingDatum);
    }
    if (schema >= 3) {
        pvc::SerializeGeoRect(ar, extentWithLights);
        const int32_t count = ReadCount(ar);
        // The count never sizes an allocation: a damaged record ends at the
        // end of its data.
        for (int32_t i = 0; i < count; ++i) {
            geo::CGeoArea_Cylindrical outline;
            outline.Serialize(ar);
            coverageOutlines.push_back(std::move(outline));
        }
    } else {
        extentWithLights = extent.Inflated(kLightsMargin, kLightsMargin);
    }
    if (schema >= 4) {
        pvc::SerializeDateTime(ar, lastChangeDate);
        pvc::SerializeDateTime(ar, baseIssueDate);
    }
    if (schema >= 5)
        ar >> flags;
    if (schema >= 6)
        longName = ar.ReadStringW();
    if (schema >= 7)
        pvc::SerializeDateTime(ar, permitExpiry);
}

CCellDirectoryEntry CCellDirectoryEntry::ReadEntryFile(const file::CFileName& path)
{
    CCellDirectoryEntry entry;
    try {
        plat::fs::CFile file =
            OpenDirectoryFile(path, plat::fs::Access::Read, plat::fs::Share::DenyWrite, plat::fs::Disposition::OpenExisting, 206);
        plat::mfc::CFileArchiveStream stream(file);
        plat::mfc::CArchive ar(stream, plat::mfc::CArchive::load);
        entry.Serialize(ar);
    }
    QV_CONVERT_EXCEPTIONS(kCellDirectoryUnit, 212)
    return entry;
}

namespace {

std::vector<uint8_t> EntryFileBytes(const CCellDirectoryEntry& entry)
{
    plat::mfc::CMemoryArchiveStream stream;
    {
        plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store);
        CCellDirectoryEntry copy = entry;
        copy.Serialize(ar);
        ar.Close();
    }
    return stream.Bytes();
}

} // namespace

void CCellDirectoryEntry::WriteEntryFile(const file::CFileName& path) const
{
    try {
        const std::vector<uint8_t> bytes = EntryFileBytes(*this);
        plat::fs::ReplaceFileContent(plat::text::ToUtf8(path.AsString()), bytes.data(), bytes.size());
    }
    QV_CONVERT_EXCEPTIONS(kCellDirectoryUnit, 228)
}

void CCellDirectoryEntry::WriteWorkingEntryFile(const file::CFileName& path) const
{
    try {
        const std::vector<uint8_t> bytes = EntryFileBytes(*this);
        plat::fs::CFile file(plat::text::ToUtf8(path.AsString()), plat::fs::Access::Write, plat::fs::Share::DenyWrite,
                             plat::fs::Disposition::CreateAlways);
        file.Write(bytes.data(), bytes.size());
        file.Close();
    }
    QV_CONVERT_EXCEPTIONS(kCellDirectoryUnit, 244)
}

CCellDirectory::CCellDirectory(const file::CFileName& path, Map map) : m_path(path), m_map(std::move(map)) {}

std::shared_ptr<CCellDirectory> CCellDirectory::Open(const file::CFolderName& sencFolder, const std::wstring& title)
{
    return OpenFile(GetSencDirectoryFileName(sencFolder, title));
}

std::shared_ptr<CCellDirectory> CCellDirectory::OpenFile(const file::CFileName& path)
{
    auto directory = std::make_shared<CCellDirectory>(path, Map());
    if (path.Exists())
        directory->Read();
    const file::CFileName fixes(path.GetFolderName().Combine(L"compscalefixes.txt"));
    if (fixes.Exists())
        directory->ApplyCompilationScaleFixes(fixes);
    return directory;
}

void CCellDirectory::Read()
{
    env::CContextScope scope(L"Opening a SENC directory file for reading", m_path.AsString(), kCellDirectoryUnit, 250);
    try {
        plat::fs::CFile file = OpenDirectoryFile(m_path, plat::fs::Access::Read, plat::fs::Share::DenyWrite,
                                                 plat::fs::Disposition::OpenExisting, 253);
        plat::mfc::CFileArchiveStream stream(file);
        plat::mfc::CArchive ar(stream, plat::mfc::CArchive::load);
        mfcx::CArchiveSchemaByte schema(ar, 1, 1);
        const int32_t count = ReadCount(ar);
        for (int32_t i = 0; i < count; ++i) {
            env::CContextScope entryScope(L"De-serializing a directory entry", env::IntToText(i), kCellDirectoryUnit,
                                          260);
            auto entry = std::make_shared<CCellDirectoryEntry>();
            entry->Serialize(ar);
            m_map.emplace(entry->identifier, std::move(entry)); // a repeated key keeps the first
        }
        const int32_t unreadable = ReadCount(ar);
        for (int32_t i = 0; i < unreadable; ++i)
            m_unreadable.insert(ReadIdentifier(ar));
    }
    QV_CONVERT_EXCEPTIONS(kCellDirectoryUnit, 270)
}

void CCellDirectory::ApplyCompilationScaleFixes(const file::CFileName& fixes)
{
    std::string bytes;
    try {
        plat::fs::CFile file(plat::text::ToUtf8(fixes.AsString()), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        char buffer[4096];
        for (size_t n; (n = file.Read(buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, n);
    } catch (const plat::fs::CFileError&) {
        return; // the corrections are optional
    }
    for (const std::wstring& line : SplitAnsiLines(bytes)) {
        const size_t tab = line.find(L'\t');
        if (tab == std::wstring::npos || line.find(L'\t', tab + 1) != std::wstring::npos)
            continue;
        uint32_t scale = 0;
        if (!ParseScale(line.substr(tab + 1), scale))
            continue;
        const std::wstring name = plat::text::ToUpper(line.substr(0, tab));
        for (auto& [id, entry] : m_map) {
            if (id.name != name)
                continue;
            auto fixed = std::make_shared<CCellDirectoryEntry>(*entry);
            fixed->compilationScale = scale;
            entry = std::move(fixed);
        }
    }
}

void FillEntryFromCell(CCellDirectoryEntry& entry, const CCell& cell)
{
    entry.identifier.productAndUsage = cell.GetProductAndUsage();
    entry.compilationScale = static_cast<uint32_t>(cell.GetCompilationScale());
    entry.extent = cell.GetExtent().IsEmpty() ? cell.GetSpatialIndex().CellExtent() : cell.GetExtent();
    entry.extentWithLights = cell.GetSpatialIndex().ExtentWithLights();
    entry.coverageOutlines = CCell::ToCoverageAreas(cell.GetCoverageOutlines());
    entry.edition = cell.GetEdition();
    entry.updateNumber = cell.GetUpdateNumber();
    entry.issueDate = cell.GetIssueDate();
    entry.agency = cell.GetAgency();
    entry.wvsBandValue = cell.GetProduct() == 25 ? cell.GetCompilationScale() : 0;
    entry.verticalDatum = cell.GetVerticalDatum();
    entry.soundingDatum = cell.GetSoundingDatum();
}

std::shared_ptr<CCellDirectory> CCellDirectory::Create(const file::CFolderName& sencFolder,
                                                       qvx::CProgressMonitor& monitor)
{
    env::CContextScope scope(L"Creating a SENC directory file", sencFolder.AsString(), kCellDirectoryUnit, 300);
    const CSencFolderName senc(sencFolder);
    auto directory = std::make_shared<CCellDirectory>(GetSencDirectoryFileName(sencFolder), Map());

    struct SCellFolder {
        std::wstring shortName, usage, cell;
        std::filesystem::path path;
    };
    std::vector<SCellFolder> folders;
    for (const auto& product : SubFolders(plat::text::ToUtf8(senc.GetCellsFolder().AsString())))
        for (const auto& usage : SubFolders(product))
            for (const auto& cell : SubFolders(usage))
                folders.push_back({product.filename().wstring(), usage.filename().wstring(), cell.filename().wstring(),
                                   cell});

    monitor.Start(static_cast<int>(folders.size()) + 1, L"Scanning cells");
    for (const SCellFolder& folder : folders) {
        monitor.Step(true);
        const SCellIdentifier fromFolders = IdentifierFromFolderNames(folder.shortName, folder.usage, folder.cell);
        const auto matchesFolder = [&folder](const SCellIdentifier& id) {
            return id.name == folder.cell && GetSencProductFolderName(id.Product()) == folder.shortName &&
                   std::to_wstring(id.Usage()) == folder.usage;
        };
        // An entry counts only when it names the folder it was found in.
        const auto keepIfInItsFolder = [&](std::shared_ptr<CCellDirectoryEntry> entry) {
            if (!matchesFolder(entry->identifier))
                return false;
            const SCellIdentifier id = entry->identifier;
            directory->m_map.emplace(id, std::move(entry));
            return true;
        };
        bool read = false;
        if (IsValidCellName(folder.cell)) {
            try {
                const file::CFileName entryFile(
                    plat::text::FromUtf8((folder.path / (folder.cell + L".entry")).string()));
                read = keepIfInItsFolder(
                    std::make_shared<CCellDirectoryEntry>(CCellDirectoryEntry::ReadEntryFile(entryFile)));
            } catch (const env::CExceptionCancel&) {
                throw;
            } catch (const env::CExceptionBase&) {
            }
        }
        if (!read && IsValidCellName(folder.cell)) {
            // No usable entry record (a SENC of version 2): the cell file.
            try {
                CCell cell;
                cell.ReadFile((folder.path / (folder.cell + L".current")).wstring());
                auto entry = std::make_shared<CCellDirectoryEntry>();
                entry->identifier.name = folder.cell;
                FillEntryFromCell(*entry, cell);
                read = keepIfInItsFolder(std::move(entry));
            } catch (const env::CExceptionCancel&) {
                throw;
            } catch (const env::CExceptionBase&) {
            } catch (const plat::mfc::CException&) {
            } catch (const plat::fs::CFileError&) {
            }
        }
        if (!read) {
            directory->m_unreadable.insert(fromFolders);
            monitor.Log(2, L"Unable to read cell " + folder.cell);
            env::TakeContextTrail(env::ThreadContextTrail());
        }
    }
    if (folders.empty())
        monitor.Log(0, L"No cells found");
    return directory;
}

void CCellDirectory::Save() const
{
    env::CContextScope scope(L"Saving a SENC directory file", m_path.AsString(), kCellDirectoryUnit, 346);
    const file::CFolderName directoryFolder = m_path.GetFolderName();
    const file::CFolderName working = directoryFolder.GetParent().CombineFolder(L"working");
    if (!directoryFolder.Exists())
        file::CreateFolderPath(directoryFolder);
    if (!working.Exists())
        file::CreateFolderPath(working);
    const file::CFileName temporary = file::MakeUniqueFileName(L"tmp", working, L"Quarvane");
    // Its native name is made now: the destructor, which may run while an
    // exception of memory running out goes by, needs no memory.
    struct SRemoveTemporary {
        std::filesystem::path path;
        ~SRemoveTemporary()
        {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    } removeTemporary{plat::text::ToUtf8(temporary.AsString())};
    try {
        plat::fs::CFile file = OpenDirectoryFile(temporary, plat::fs::Access::Write, plat::fs::Share::DenyWrite,
                                                 plat::fs::Disposition::CreateAlways, 364);
        {
            plat::mfc::CFileArchiveStream stream(file);
            plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store);
            uint8_t fileSchema = 1;
            mfcx::SerializeSchemaByte(ar, fileSchema, 1, 1);
            ar << static_cast<int32_t>(m_map.size());
            for (const auto& [id, entry] : m_map) {
                CCellDirectoryEntry copy = *entry;
                copy.Serialize(ar);
            }
            ar << static_cast<int32_t>(m_unreadable.size());
            for (const SCellIdentifier& id : m_unreadable)
                WriteIdentifier(ar, id);
            ar.Close();
        }
        file.Flush();
        file.Close();
    }
    QV_CONVERT_EXCEPTIONS(kCellDirectoryUnit, 382)
    file::MoveFileWithRetry(temporary, m_path);
}

std::shared_ptr<const CCellDirectoryEntry> CCellDirectory::Find(const SCellIdentifier& id) const
{
    const auto it = m_map.find(id);
    return it == m_map.end() ? nullptr : it->second;
}

} // namespace s57
