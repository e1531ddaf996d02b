/*
 * Recognises an exchange set in a folder, a zip or a group of volumes and lists the cells its
 * catalogue names. Constructing a source only finds its folders and reads the serial line;
 * ReadCatalogue parses the catalogue on first need and keeps it, and GetCells and GetProducerText
 * draw on it. CZippedExchangeSetSource feeds the same parsers from memory through FromMemory and
 * can later unpack the set from the bytes it kept. Names from a catalogue or an archive pass
 * ResolveCatalogueFile or IsSafeEntryName before they serve as paths. CProductList reads the set's
 * own product list, against which installed editions can be compared.
 */
#include "senc/ExchangeSetSource.h"

#include "senc/InstallHelpers.h"
#include <s57/catalogue/AgencyTable.h>
#include <s57/model/Cell.h>
#include <s57/records/CatalogueRecord.h>
#include <s57/catalogue/ProductAndUsage.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/CaseBlindName.h>
#include <file/FolderListing.h>
#include <file/FileFinder.h>
#include <file/Csv.h>
#include <file/FileMapping.h>
#include <iso8211/DataDescriptiveRecord.h>
#include <plat/Text.h>
#include <pvc/SimpleDate.h>
#include <qvx/Logger.h>
#include <qvx/Unzipper.h>
#include <plat/File.h>

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace s57 {
namespace {

const wchar_t* const kExchangeSetSourceUnit = L"ExchangeSetSource";

std::wstring UpperText(const std::wstring& text)
{
    return plat::text::ToUpper(text);
}

// Carriage returns count as blanks, line feeds do not. Text of blanks alone gives an empty string,
// as the second loop stops where the first did.
std::wstring Trim(const std::wstring& text)
{
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == L' ' || text[a] == L'\t' || text[a] == L'\r'))
        ++a;
    while (b > a && (text[b - 1] == L' ' || text[b - 1] == L'\t' || text[b - 1] == L'\r'))
        --b;
    return text.substr(a, b - a);
}

// Compares whole components, not characters: "/data/ENC2" is not under "/data/ENC", though its
// text begins the same way. Both paths should be canonical, as links and ".." are not resolved
// here. A path counts as under itself.
bool IsUnder(const fs::path& child, const fs::path& parent)
{
    auto c = child.begin();
    for (auto p = parent.begin(); p != parent.end(); ++p, ++c) {
        if (p->empty())
            continue; // a trailing separator of the parent
        if (c == child.end() || *c != *p)
            return false;
    }
    return true;
}

// Eight characters: two letters or digits, a digit from 1 to 6, then five letters, digits or
// underscores. "GB5X01NE" passes, "GB7X01NE" fails on its third character. Lower case is accepted.
bool IsEncCellName(const std::wstring& name)
{
    if (name.size() != 8)
        return false;
    const std::wstring upper = UpperText(name);
    auto alnum = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'); };
    if (!alnum(upper[0]) || !alnum(upper[1]) || upper[2] < L'1' || upper[2] > L'6')
        return false;
    for (size_t i = 3; i < 8; ++i)
        if (!alnum(upper[i]) && upper[i] != L'_')
            return false;
    return true;
}

// Returns at most limit bytes and reports no error: a missing file gives an empty result and a
// longer one is cut off. Callers have to cope with both.
std::vector<uint8_t> ReadSmallFile(const fs::path& path, size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    char buffer[4096];
    while (in && bytes.size() < limit) {
        // The request shrinks to what the limit leaves: with a limit of 5000 the reads ask for
        // 4096 and then 904 bytes. The last read usually falls short and fails the stream, which
        // is why the count comes from gcount.
        in.read(buffer, static_cast<std::streamsize>(std::min(sizeof buffer, limit - bytes.size())));
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    }
    return bytes;
}

} // namespace

// Turns a file name from the catalogue into an existing file inside encRoot. An empty path is the
// answer to every refusal: an absolute name, a dotted or empty component, a control character, a
// file that is not there or one that lies outside the root.
fs::path ResolveCatalogueFile(const fs::path& encRoot, const std::wstring& file)
{
    std::wstring text = file;
    std::replace(text.begin(), text.end(), L'\\', L'/');
    // An absolute name or a drive letter would not be relative to encRoot. Backslashes have become
    // slashes by now, so one test covers both.
    if (text.empty() || text.front() == L'/' || (text.size() >= 2 && text[1] == L':'))
        return {};
    for (wchar_t c : text)
        if (c < 0x20 || c == 0x7F)
            return {};
    std::vector<std::wstring> components;
    size_t start = 0;
    for (;;) {
        const size_t slash = text.find(L'/', start);
        const std::wstring component = text.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
        // An empty component comes from a doubled or trailing slash: "A//B" and "A/" are both
        // refused. "GB5X01NE\0\GB5X01NE.000" yields three components and goes on.
        if (component.empty() || component == L"." || component == L"..")
            return {};
        components.push_back(component);
        if (slash == std::wstring::npos)
            break;
        start = slash + 1;
    }
    fs::path current = encRoot;
    for (const std::wstring& component : components) {
        // Each level is looked up without regard to case, so a catalogue in upper case finds files
        // stored in lower case on a case-sensitive file system.
        current = file::FindCaseBlind(current, component);
        if (current.empty())
            return {};
    }
    std::error_code ec;
    // Checking the components is not enough, since a link inside the set may lead out of it. The
    // canonical forms have links resolved, so IsUnder compares the real places. The second call
    // resets ec, and a failure of the first then shows as an empty path.
    const fs::path canonical = fs::canonical(current, ec);
    const fs::path root = fs::canonical(encRoot, ec);
    if (ec || canonical.empty() || !fs::is_regular_file(canonical, ec) || !IsUnder(canonical, root))
        return {};
    return current;
}

// Walks the name the way ResolveCatalogueFile does and returns the first symbolic link met, which
// lets a caller tell a path through a link from one that is simply missing. Empty when there is no
// link, when a component is not found or when the name has a dotted or empty component.
fs::path FindLinkOnCataloguePath(const fs::path& encRoot, const std::wstring& file)
{
    std::wstring text = file;
    std::replace(text.begin(), text.end(), L'\\', L'/');
    fs::path current = encRoot;
    size_t start = 0;
    while (start < text.size()) {
        const size_t slash = text.find(L'/', start);
        const std::wstring component = text.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
        start = slash == std::wstring::npos ? text.size() : slash + 1;
        if (component.empty() || component == L"." || component == L"..")
            return {};
        current = file::FindCaseBlind(current, component);
        std::error_code ec;
        // symlink_status looks at the link itself and not at its target, so a link that leads
        // nowhere still counts as present and is returned below.
        if (current.empty() || !fs::exists(fs::symlink_status(current, ec)))
            return {};
        if (fs::is_symlink(fs::symlink_status(current, ec)))
            return current;
    }
    return {};
}

uint16_t ProductAndUsageOfCellFile(const std::wstring& name, const fs::path& path, bool s63)
{
    // An ENC name carries the answer, so the file is not opened: "GB5X01NE" gives 0x0100 | 5 =
    // 0x0105.
    if (IsEncCellName(name))
        return static_cast<uint16_t>(0x0100 | (name[2] - L'0'));
    // An S-63 cell file is encrypted, so its header cannot supply what the name lacks.
    if (s63)
        throw env::CExceptionUser(L"S-63 cells must have ENC names", name, kExchangeSetSourceUnit, 150);
    SProductAndUsage value;
    CCell::LoadMin(value, install::TextOf(path));
    return value.Value();
}

// A folder that is no exchange set, or one that fails while being looked at, ends as kNone and
// does not throw. CExchangeSetVolumes relies on this to try every subfolder it finds.
CExchangeSetSource::CExchangeSetSource(const fs::path& path) : m_path(path)
{
    try {
        Locate();
    } catch (...) {
        m_kind = kNone;
    }
}

// Tries three layouts in turn: a folder that holds ENC_ROOT, the ENC_ROOT folder itself, and a
// flat folder with a catalogue in it. m_root is where SERIAL.ENC is looked for, m_encRoot where
// the catalogue and the cells are.
void CExchangeSetSource::Locate()
{
    std::error_code ec;
    if (!fs::is_directory(m_path, ec))
        return;
    const fs::path sub = file::FindCaseBlind(m_path, L"ENC_ROOT");
    if (!sub.empty() && fs::is_directory(sub, ec)) {
        m_root = m_path;
        m_encRoot = sub;
    } else if (UpperText(install::TextOf(m_path.filename())) == L"ENC_ROOT" ||
               (m_path.filename().empty() &&
                UpperText(install::TextOf(m_path.parent_path().filename())) == L"ENC_ROOT")) {
        m_encRoot = m_path;
        // A trailing separator leaves the file name empty and costs one more level:
        // "/set/ENC_ROOT/" has the parent "/set/ENC_ROOT" and only that one's parent is "/set".
        m_root = m_path.filename().empty() ? m_path.parent_path().parent_path() : m_path.parent_path();
    } else {
        // One match is enough to recognise the folder here. That there is exactly one catalogue is
        // checked by LocateCatalogue when it is read.
        bool hasCatalogue = false;
        for (const auto& item : file::ListFolder(m_path, ec))
            if (item.is_regular_file(ec) && file::PathMatchSpec(install::TextOf(item.path().filename()), L"catalog.*"))
                hasCatalogue = true;
        if (!hasCatalogue)
            return;
        m_root = m_encRoot = m_path;
    }
    // Standard unless a serial file says otherwise: ReadSerial replaces the kind with one of the
    // three S-63 ones.
    m_kind = kStandard;
    const fs::path serial = file::FindCaseBlind(m_root, L"SERIAL.ENC");
    if (!serial.empty() && fs::is_regular_file(serial, ec))
        ReadSerial(serial);
}

void CExchangeSetSource::ReadSerial(const fs::path& serial)
{
    const std::vector<uint8_t> bytes = ReadSmallFile(serial, 4096);
    ParseSerialLine(std::string(bytes.begin(), bytes.end()));
}

// Reads the fixed columns of the first line: the producer in columns 0 and 1, the media kind in
// the ten from column 20. "GB", 18 more characters and "UPDATE" give producer GB and kind
// kS63Update.
void CExchangeSetSource::ParseSerialLine(std::string line)
{
    line = line.substr(0, line.find_first_of("\r\n"));
    const std::wstring text = plat::text::FromAnsi(line);
    auto column = [&](size_t from, size_t count) {
        // substr throws when it starts beyond the end, so a short line gives empty columns.
        return from < text.size() ? Trim(text.substr(from, count)) : std::wstring();
    };
    m_producerCode = column(0, 2);
    m_mediaKind = column(20, 10);
    const std::wstring type = UpperText(m_mediaKind);
    // Anything other than UPDATE or REISSUE, an empty column included, counts as a base set. The
    // mere presence of a serial line thus makes the set an S-63 one.
    m_kind = type == L"UPDATE" ? kS63Update : type == L"REISSUE" ? kS63Reissue : kS63Base;
}

CExchangeSetSource CExchangeSetSource::ForDownloadedTransmittal(const fs::path& folder, bool encrypted)
{
    CExchangeSetSource source(folder);
    // A folder that was not recognised keeps kNone, so that callers still see there is no set. An
    // unencrypted transmittal keeps the kind found by Locate.
    if (encrypted && source.m_kind != kNone) {
        source.m_kind = kS63Base;
        source.m_kindTextOverride = L"Downloaded Transmittal";
        source.m_producerOverride = L"Chart update service";
    }
    return source;
}

// Goes by the serial line's text and not by m_kind, which ForDownloadedTransmittal may have
// overwritten. False when there was no serial file.
bool CExchangeSetSource::IsUpdateMedia() const
{
    return UpperText(m_mediaKind) == L"UPDATE";
}

std::wstring CExchangeSetSource::GetKindText() const
{
    if (!m_kindTextOverride.empty())
        return m_kindTextOverride;
    switch (m_kind) {
    case kStandard: return L"Standard Exchange Set";
    case kS63Base: return L"Base Exchange Set";
    case kS63Update: return L"Update Exchange Set";
    case kS63Reissue: return L"Reissue Exchange Set";
    default: return L"";
    }
}

// Takes the first source that answers: the override, the serial line's code, then the first two
// letters of the first cell in the catalogue ("GB5X01NE" gives GB). It is not const because the
// last of these may have to read the catalogue.
std::wstring CExchangeSetSource::GetProducerText()
{
    if (!m_producerOverride.empty())
        return m_producerOverride;
    std::wstring code = m_producerCode;
    if (code.empty()) {
        // A catalogue that cannot be read leaves the code empty and the answer "Unknown Producer";
        // a description should not fail for that.
        try {
            for (const SCatalogueEntry& e : ReadCatalogue())
                if (e.recordClass == SCatalogueEntry::EClass::CellFile && e.cellName.size() >= 2) {
                    code = e.cellName.substr(0, 2);
                    break;
                }
        } catch (const env::CExceptionBase&) {
        }
    }
    std::wstring text;
    if (code.empty() || !GetAgencyAuthority(GetAgencyCode(code), text) || text.empty())
        return L"Unknown Producer";
    return text;
}

// GetProducerText lets exceptions other than env's through. They are caught here and cost the
// producer's name only, as the kind is known without reading anything more.
std::wstring CExchangeSetSource::Describe()
{
    try {
        return GetProducerText() + L" " + GetKindText();
    } catch (...) {
        return GetKindText();
    }
}

// Both none and several are errors, since nothing in the folder tells which of two catalogues is
// the right one.
fs::path CExchangeSetSource::LocateCatalogue() const
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& item : file::ListFolder(m_encRoot, ec))
        if (item.is_regular_file(ec) && file::PathMatchSpec(install::TextOf(item.path().filename()), L"catalog.*"))
            found.push_back(item.path());
    if (found.empty())
        throw env::CExceptionUser(L"Unable to locate a catalog file", install::TextOf(m_encRoot),
                                  kExchangeSetSourceUnit, 262);
    if (found.size() > 1)
        throw env::CExceptionUser(L"Found multiple catalog files. There should only be one.",
                                  install::TextOf(m_encRoot), kExchangeSetSourceUnit, 265);
    return found.front();
}

const std::vector<SCatalogueEntry>& CExchangeSetSource::ReadCatalogue()
{
    // Set by ParseCatalogue on success only. After a failure the next call tries again and throws
    // again, while a catalogue without records counts as read.
    if (m_catalogueRead)
        return m_catalogue;
    const fs::path catalogue = LocateCatalogue();
    env::CContextScope scope(L"Reading the exchange set catalogue", install::TextOf(catalogue), kExchangeSetSourceUnit,
                             275);
    // The mapping ends with this call, so no entry may keep a pointer into its view.
    const file::CFileMapping mapping(file::CFileName(install::TextOf(catalogue)), false, 0, false);
    ParseCatalogue(static_cast<const uint8_t*>(mapping.GetView()), static_cast<size_t>(mapping.GetSize()));
    return m_catalogue;
}

// Builds a source with no folder behind it. m_encRoot stays empty, so the entries get no path and
// cell files cannot be reached through it. A null serialLine leaves the set standard; a line that
// is present, even an empty one, makes it S-63.
CExchangeSetSource CExchangeSetSource::FromMemory(const fs::path& path, const std::string* serialLine,
                                                  const std::vector<uint8_t>& catalogue)
{
    CExchangeSetSource source;
    source.m_path = source.m_root = path;
    source.m_kind = kStandard;
    if (serialLine)
        source.ParseSerialLine(*serialLine);
    try {
        source.ParseCatalogue(catalogue.data(), catalogue.size());
    } catch (const env::CExceptionBase&) {
        // Without the flag the next ReadCatalogue would look for a catalogue on disk, in a folder
        // that was never set.
        source.m_catalogueRead = true; // describes, lists no cells
    }
    return source;
}

// Walks an ISO 8211 file: the descriptive record first, whose length gives the offset of the first
// data record, then record after record. With 1000 bytes, a descriptive record of 300 and records
// of 400 and 300, the offset goes 300, 700, 1000 and the loop ends.
void CExchangeSetSource::ParseCatalogue(const uint8_t* data, size_t size)
{
    auto bad = [&](int line) {
        throw env::CExceptionUser(L"Catalogue file is not readable", install::TextOf(m_encRoot),
                                  kExchangeSetSourceUnit, line);
    };
    if (data == nullptr || size == 0)
        bad(289);
    iso8211::CDataDescriptiveRecord ddr(data, size);
    uint32_t offset = 0;
    // An offset equal to the size is accepted: the file then holds no data records and the
    // catalogue is empty.
    if (!ddr.CreateDataDescriptions() || !ddr.GetRecordLength(offset) || offset == 0 || offset > size)
        bad(293);
    // Collected in a local and moved to m_catalogue at the end, so a bad record halfway leaves the
    // member as it was.
    std::vector<SCatalogueEntry> entries;
    while (offset < size) {
        CCatalogueRecord record(data + offset, size - offset, ddr);
        uint32_t length = 0;
        // A zero length would keep the loop in place for ever, and one beyond the remaining bytes
        // would take the next record past the end of the data.
        if (!record.IsValid() || !record.GetRecordLength(length) || length == 0 || length > size - offset)
            bad(300);
        SCatalogueEntry e;
        e.file = record.GetFileName();
        e.longName = record.GetLongFileName();
        e.volume = record.GetVolume();
        e.comment = record.GetComment();
        e.crc = record.GetCrc();
        e.crcText = record.GetCrcText();
        e.extent = record.GetExtent();
        std::wstring cell;
        if (record.GetCellName(cell)) {
            e.recordClass = SCatalogueEntry::EClass::CellFile;
            e.cellName = UpperText(cell);
            // The extension is the update number: "GB5X01NE.003" gives 3 and ".000", the base
            // cell, gives 0. A name without a dot counts as 0, an extension that does not parse as
            // a number as -1.
            const size_t dot = e.file.find_last_of(L'.');
            int status = 0;
            const uint32_t number =
                dot == std::wstring::npos ? 0 : ParseUnsigned(status, e.file.c_str() + dot + 1, 10);
            e.fileUpdate = status == 0 ? static_cast<int32_t>(number) : -1;
        } else if (record.IsAsciiCellFile()) {
            e.recordClass = SCatalogueEntry::EClass::AsciiCellFile;
        }
        // Left empty when the name is refused or the file is missing. The entry is kept all the
        // same, so the cell is still listed.
        e.path = ResolveCatalogueFile(m_encRoot, e.file);
        entries.push_back(std::move(e));
        offset += length;
    }
    m_catalogue = std::move(entries);
    m_catalogueRead = true;
}

// Lists each cell once, in the order of the catalogue, although a base cell and its updates have
// an entry each. The first entry's file is the one looked at for product and usage.
std::vector<SCellIdentifier> CExchangeSetSource::GetCells(qvx::CLogger* logger)
{
    std::vector<SCellIdentifier> cells;
    std::set<std::wstring> seen;
    for (const SCatalogueEntry& e : ReadCatalogue()) {
        // The name is noted before it is checked, so an invalid one is logged once however many
        // files it has. The order of the two tests keeps other kinds of entry out of the set.
        if (e.recordClass != SCatalogueEntry::EClass::CellFile || !seen.insert(e.cellName).second)
            continue;
        if (!IsValidCellName(e.cellName)) {
            if (logger)
                logger->Log(0, L"Invalid cell name " + e.cellName);
            continue;
        }
        uint16_t value = 0;
        try {
            value = ProductAndUsageOfCellFile(e.cellName, e.path, IsS63());
        } catch (const env::CExceptionBase&) {
            value = 0; // the cell fails when it is read
        }
        cells.emplace_back(e.cellName, value);
    }
    return cells;
}

namespace {

// "..", absolute names, drive letters, empty components, control characters.
bool IsSafeEntryName(const std::wstring& name)
{
    if (name.empty() || name.front() == L'/' || name.front() == L'\\' || (name.size() >= 2 && name[1] == L':'))
        return false;
    std::wstring component;
    // Runs one step past the end with a slash in place of the missing character, so the last
    // component is tested like the others: "A/.." is refused on that extra step.
    for (size_t i = 0; i <= name.size(); ++i) {
        const wchar_t c = i < name.size() ? name[i] : L'/';
        if (c < 0x20 || c == 0x7F)
            return false;
        if (c == L'/' || c == L'\\') {
            // An empty component is refused in the middle, as in "A//B", but not at the very end,
            // so that a folder entry such as "ENC_ROOT/" passes.
            if (component == L".." || component == L"." || (component.empty() && i < name.size() - 1 && i > 0))
                return false;
            component.clear();
        } else {
            component += c;
        }
    }
    return true;
}

} // namespace

// Finds the set's place in the archive and reads the catalogue and the serial line without
// unpacking to disk. Anything that cannot be read or is ambiguous leaves the source not valid;
// env's exceptions do not leave the constructor.
CZippedExchangeSetSource::CZippedExchangeSetSource(const fs::path& zip) : m_zip(zip)
{
    try {
        const file::CFileMapping mapping(file::CFileName(install::TextOf(zip)), false, 0, false);
        // The unzipper takes its size as 32 bits, so a larger archive is turned away before the
        // cast could shorten the number.
        if (mapping.GetSize() == 0 || mapping.GetSize() > 0xFFFFFFFFull)
            return;
        const uint8_t* data = static_cast<const uint8_t*>(mapping.GetView());
        // Copied out of the mapping, which ends here, so that ExtractTo can work later even if the
        // file has gone or changed.
        m_bytes.assign(data, data + mapping.GetSize());
        CUnzipper unzipper(m_bytes.data(), static_cast<uint32_t>(m_bytes.size()));
        uint64_t catalogueIndex = 0;
        int catalogues = 0;
        for (uint64_t i = 0; i < unzipper.GetEntryCount() && i < kMaxEntries; ++i) {
            std::wstring name = unzipper.GetFileName(i);
            std::replace(name.begin(), name.end(), L'\\', L'/');
            const std::wstring last = name.substr(name.find_last_of(L'/') + 1);
            if (!last.empty() && file::PathMatchSpec(last, L"catalog.*")) {
                ++catalogues;
                catalogueIndex = i;
            }
        }
        // The index is of use only when exactly one catalogue was seen, as each match overwrites
        // it. ExtractToMemory takes a 16-bit index, and a larger one would wrap round to another
        // entry.
        if (catalogues != 1 || catalogueIndex > 0xFFFF)
            return;
        std::wstring catalogueName = unzipper.GetFileName(catalogueIndex);
        std::replace(catalogueName.begin(), catalogueName.end(), L'\\', L'/');
        const size_t slash = catalogueName.find_last_of(L'/');
        const std::wstring encRootPrefix = slash == std::wstring::npos ? L"" : catalogueName.substr(0, slash + 1);
        // The set's root: the parent of the catalogue's folder when that is
        // ENC_ROOT, else the catalogue's folder itself (as a folder of the
        // set unzipped is read).
        std::wstring parent = encRootPrefix;
        // "SET/ENC_ROOT/CATALOG.031" has the prefix "SET/ENC_ROOT/"; its last folder is ENC_ROOT,
        // so the parent becomes "SET/". "ENC_ROOT/CATALOG.031" gives an empty parent, and
        // "SET/CATALOG.031" keeps "SET/".
        if (!parent.empty()) {
            parent.pop_back();
            const size_t up = parent.find_last_of(L'/');
            const std::wstring folderName = up == std::wstring::npos ? parent : parent.substr(up + 1);
            if (UpperText(folderName) == L"ENC_ROOT")
                parent = up == std::wstring::npos ? L"" : parent.substr(0, up + 1);
            else
                parent = encRootPrefix;
        }
        m_rootPrefix = parent;
        std::vector<uint8_t> catalogue;
        // The last argument caps the unpacked catalogue at 64 MiB, whatever size the archive
        // claims.
        unzipper.ExtractToMemory(static_cast<uint16_t>(catalogueIndex), catalogue, 65535, 64u << 20);
        std::optional<std::string> serial;
        for (uint64_t i = 0; i < unzipper.GetEntryCount() && i <= 0xFFFF; ++i) {
            std::wstring name = unzipper.GetFileName(i);
            std::replace(name.begin(), name.end(), L'\\', L'/');
            if (UpperText(name) == UpperText(parent + L"SERIAL.ENC")) {
                std::vector<uint8_t> bytes;
                unzipper.ExtractToMemory(static_cast<uint16_t>(i), bytes, 4096, 4096);
                serial = std::string(bytes.begin(), bytes.end());
                break;
            }
        }
        m_source = CExchangeSetSource::FromMemory(zip, serial ? &*serial : nullptr, catalogue);
        // Reached only when every step above has succeeded.
        m_valid = true;
    } catch (const env::CExceptionBase&) {
        m_valid = false;
    }
}

// Unpacks the files below m_rootPrefix into the folder, keeping their relative paths. The first
// entry that fails stops the work, and the files written up to then stay where they are, for the
// caller to remove.
fs::path CZippedExchangeSetSource::ExtractTo(const fs::path& folder, uint64_t maxEntries, uint64_t maxUnpackedBytes)
{
    CUnzipper unzipper(m_bytes.data(), static_cast<uint32_t>(m_bytes.size()));
    // 0x10000 entries have the indices 0 to 65535, the most that the 16-bit index below can
    // address.
    if (unzipper.GetEntryCount() > maxEntries || unzipper.GetEntryCount() > 0x10000)
        throw env::CExceptionUser(L"Too many files in the zipped exchange set", install::TextOf(m_zip),
                                  kExchangeSetSourceUnit, 520);
    uint64_t total = 0;
    for (uint64_t i = 0; i < unzipper.GetEntryCount(); ++i) {
        std::wstring name = unzipper.GetFileName(i);
        // Tested for every entry, those outside the set included, so one bad name stops the
        // extraction. It also rules out an empty name, which name.back() below could not take.
        if (!IsSafeEntryName(name) || unzipper.IsSymbolicLink(i))
            throw env::CExceptionUser(L"Failed to extract file", name, kExchangeSetSourceUnit, 527);
        std::replace(name.begin(), name.end(), L'\\', L'/');
        if (name.compare(0, m_rootPrefix.size(), m_rootPrefix) != 0 || name.back() == L'/')
            continue; // outside the set, or a folder entry
        std::vector<uint8_t> bytes;
        try {
            // The limit is for the whole set, so each entry may use what the earlier ones left: of
            // 100 bytes, a first file of 60 leaves 40.
            unzipper.ExtractToMemory(static_cast<uint16_t>(i), bytes, 65535, maxUnpackedBytes - total);
        } catch (const env::CExceptionBase& e) {
            // The unzipper tells this case apart only by the wording of its detail. The phrase has
            // to match its message, or the general error would be passed on instead.
            if (e.GetDetail().find(L"larger than the limit") == std::wstring::npos)
                throw;
            throw env::CExceptionUser(L"The zipped exchange set unpacks to more than the limit", install::TextOf(m_zip),
                                      kExchangeSetSourceUnit, 536);
        }
        total += bytes.size();
        // With the prefix "SET/", the entry "SET/ENC_ROOT/CATALOG.031" lands in
        // "ENC_ROOT/CATALOG.031" below the folder.
        const fs::path target = folder / fs::path(name.substr(m_rootPrefix.size()));
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        // CreateNew refuses a file that exists, so neither a second entry of the same name nor a
        // file already in the folder is overwritten. A folder that could not be made shows up here
        // too, as ec is not looked at.
        plat::fs::CFile out(target.string(), plat::fs::Access::Write, plat::fs::Share::DenyWrite,
                            plat::fs::Disposition::CreateNew);
        out.Write(bytes.data(), bytes.size());
    }
    return folder;
}

CProductList::CProductList(const fs::path& root, qvx::CLogger* logger)
{
    const fs::path info = file::FindCaseBlind(root, L"INFO");
    const fs::path path = info.empty() ? fs::path() : file::FindCaseBlind(info, L"PRODUCTS.TXT");
    std::error_code ec;
    // The list is optional: without it nothing is logged and m_present is not set.
    if (path.empty() || !fs::is_regular_file(path, ec))
        return;
    m_present = true;
    file::CCsvFile csv(install::TextOf(path), L',');
    bool inEnc = false;
    for (auto it = csv.begin(); it != csv.end(); ++it) {
        const std::wstring& record = it.GetRecord();
        if (!record.empty() && record[0] == L':') {
            const std::wstring tag = UpperText(Trim(record.substr(0, record.find_first_of(L" ,"))));
            // Records starting with a colon are section tags, cut at the first space or comma.
            // Only :ENC and :ECS switch the section; any other tag leaves it as it was. Records
            // outside an ENC section are skipped.
            if (tag == L":ENC" || tag == L":ECS")
                inEnc = tag == L":ENC";
            continue;
        }
        if (!inEnc)
            continue;
        const std::vector<std::wstring>& f = *it;
        try {
            // Thrown to reach the handler below, which logs the record and goes on with the next.
            if (f.size() < 5)
                throw env::CExceptionUser(L"Too few fields", L"", kExchangeSetSourceUnit, 620);
            SProduct p;
            p.fileName = UpperText(Trim(f[0]));
            p.editionDate = pvc::SimpleDateFromText(Trim(f[1]));
            p.edition = std::stoi(Trim(f[2]));
            if (!Trim(f[3]).empty())
                p.updateDate = pvc::SimpleDateFromText(Trim(f[3]));
            // An empty field means no update has been issued and counts as 0; the edition above
            // has no such default and has to be a number.
            p.update = Trim(f[4]).empty() ? 0 : std::stoi(Trim(f[4]));
            if (f.size() >= 10 && !Trim(f[6]).empty() && !Trim(f[9]).empty())
                p.extent = pvc::CGeoRect::FromAngles(std::stod(Trim(f[8])), std::stod(Trim(f[6])), std::stod(Trim(f[9])),
                                                     std::stod(Trim(f[7])));
            // Shorter records are valid but say nothing of the flags. hasFlags tells "not stated"
            // from a stated no.
            if (f.size() >= 32) {
                p.hasFlags = true;
                p.compressed = Trim(f[30]) == L"1";
                p.encrypted = Trim(f[31]) == L"1";
            }
            // Stored only after every field has been read, so a bad record leaves no half-filled
            // product. A later record of the same file replaces the earlier one.
            m_products[p.fileName] = p;
        } catch (const env::CExceptionBase&) {
            if (logger)
                logger->Log(2, L"Unable to read product list record: " + record);
        } catch (const std::exception&) {
            // std::stoi and std::stod report bad or overflowing numbers with the standard
            // library's exceptions, which the handler above does not catch.
            if (logger)
                logger->Log(2, L"Unable to read product list record: " + record);
        }
    }
}

const CProductList::SProduct* CProductList::Find(const std::wstring& fileName) const
{
    const auto it = m_products.find(UpperText(fileName));
    return it == m_products.end() ? nullptr : &it->second;
}

void CProductList::CheckInstalled(const std::wstring& cellName, int32_t edition, int32_t update,
                                  qvx::CLogger& logger) const
{
    const std::wstring upper = UpperText(cellName);
    const SProduct* listed = nullptr;
    // The list has file names, the caller a cell name: "GB5X01NE" matches itself and
    // "GB5X01NE.000" but not "GB5X01NE2". With several matches the last one counts.
    for (const auto& [name, product] : m_products)
        if (name.compare(0, upper.size(), upper) == 0 && (name.size() == upper.size() || name[upper.size()] == L'.'))
            listed = &product;
    // Says nothing when the installed cell is level or ahead. The edition outranks the update:
    // against a listed 2.5, an installed 3.0 is newer and returns, while 2.3 is logged.
    if (!listed || edition > listed->edition || (edition == listed->edition && update >= listed->update))
        return;
    wchar_t text[256];
    std::swprintf(text, 256, L"%ls is at edition %d update %d; the product list gives %d.%d", upper.c_str(), edition,
                  update, listed->edition, listed->update);
    logger.Log(qvx::CLogger::CDestinationSet(0, 1), text);
}

CExchangeSetVolumes::CExchangeSetVolumes(const fs::path& folder)
{
    std::error_code ec;
    std::vector<fs::path> volumes;
    for (const auto& item : file::ListFolder(folder, ec)) {
        if (!item.is_directory(ec))
            continue;
        const CExchangeSetSource source(item.path());
        if (source.GetKind() == CExchangeSetSource::kNone)
            continue;
        volumes.push_back(item.path());
        m_anyS63 = m_anyS63 || source.IsS63();
        m_anyUpdate = m_anyUpdate || source.IsUpdateMedia();
    }
    // A listing has no order to rely on. Sorting by upper-case name gives a fixed one, which also
    // holds for the volumes that MEDIA.TXT leaves out.
    std::sort(volumes.begin(), volumes.end(), [](const fs::path& a, const fs::path& b) {
        return UpperText(install::TextOf(a.filename())) < UpperText(install::TextOf(b.filename()));
    });
    const fs::path media = file::FindCaseBlind(folder, L"MEDIA.TXT");
    if (!media.empty()) {
        const std::vector<uint8_t> bytes = ReadSmallFile(media, 1 << 20);
        const std::wstring text = UpperText(plat::text::FromAnsi(std::string(bytes.begin(), bytes.end())));
        auto isWordChar = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_'; };
        std::vector<std::pair<size_t, fs::path>> named;
        std::vector<fs::path> rest;
        for (const fs::path& v : volumes) {
            const std::wstring name = UpperText(install::TextOf(v.filename()));
            size_t at = std::wstring::npos;
            // A hit inside a longer word does not count, so "M1" is not found in "M10". The search
            // then goes on one character further, as the name may still stand alone later in the
            // text.
            for (size_t pos = text.find(name); pos != std::wstring::npos; pos = text.find(name, pos + 1)) {
                const bool startOk = pos == 0 || !isWordChar(text[pos - 1]);
                const bool endOk = pos + name.size() >= text.size() || !isWordChar(text[pos + name.size()]);
                if (startOk && endOk) {
                    at = pos;
                    break;
                }
            }
            if (at == std::wstring::npos)
                rest.push_back(v);
            else
                named.emplace_back(at, v);
        }
        std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        volumes.clear();
        for (auto& [at, v] : named)
            volumes.push_back(v);
        // For volumes A, B and C and a text that names C and then A, the result is C, A, B: the
        // named ones by position, then the rest still sorted by name.
        volumes.insert(volumes.end(), rest.begin(), rest.end());
    }
    m_volumes = std::move(volumes);
}

} // namespace s57
