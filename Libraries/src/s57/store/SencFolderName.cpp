/*
 * Turns a SENC folder and a cell identifier into the paths of that cell's files, and creates and
 * recognises such folders. The cells folder and the working folder share one layout below them:
 * product, usage, then the upper-case cell name, which is checked before it becomes part of a
 * path. Create writes the marker file last, and IsSenc looks for that marker. The catalogue
 * functions at the end store dates and descriptions in the metadata, and writer and reader must
 * build keys and date texts in the same way.
 */
#include <s57/store/SencFolderName.h>

#include <s57/catalogue/ProductAndUsage.h>
#include <s57/catalogue/ProductNames.h>
#include <s57/store/SencMetaData.h>
#include <s63/Certificates.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FolderListing.h>
#include <file/FolderOperations.h>
#include <file/MarkerFile.h>
#include <plat/Text.h>
#include <pvc/TimeZone.h>

#include <cwchar>
#include <filesystem>

namespace s57 {
namespace {

const wchar_t* const kSencFolderNameUnit = L"SencFolderName";

// Lower case is refused here, so the caller has to upper-case the name first, as IsValidCellName
// does.
bool IsCellNameCharacter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

// Dots and slashes are not in the set, so a title stays one path component inside the directory
// folder.
bool IsDirectoryTitleCharacter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_' ||
           c == L'{' || c == L'}' || c == L'-';
}

// A folder that does not exist holds nothing; one that cannot be listed
// (no right to read it, a file in its place) may hold anything, so it is
// refused with the system's reason rather than read as empty.
bool FolderHoldsAnything(const file::CFolderName& folder)
{
    std::error_code ec;
    const bool empty = file::IsEmptyFolder(plat::text::ToUtf8(folder.AsString()), ec);
    // A missing folder also sets the error code, so this test must come before the general one, or
    // creating a SENC in a new folder would fail.
    if (ec == std::errc::no_such_file_or_directory)
        return false;
    if (ec)
        throw env::CExceptionUser(L"Cannot create SENC - Unable to read folder",
                                  folder.AsString() + L": " + plat::text::FromUtf8(ec.message()), kSencFolderNameUnit,
                                  39);
    return !empty;
}

// Tag names come from outside (catalogue names of the update service): the
// characters that would end or open a tag, and line breaks, are dropped.
std::wstring SafeTagPart(const std::wstring& name)
{
    // The result becomes part of a metadata key. For example, "A/B" gives "AB", so a key has to be
    // looked up through this function too.
    std::wstring out;
    for (wchar_t c : name)
        if (c != L'<' && c != L'>' && c != L'\r' && c != L'\n' && c != L'/')
            out += c;
    return out;
}

} // namespace

// Accepts one to eight characters in either case, because the check runs on an upper-cased copy.
// Callers that build paths must therefore upper-case the name themselves.
bool IsValidCellName(const std::wstring& name)
{
    if (name.empty() || name.size() > 8)
        return false;
    for (wchar_t c : plat::text::ToUpper(name))
        if (!IsCellNameCharacter(c))
            return false;
    return true;
}

// The third character of an eight-character name is the usage: "GB50382A" gives 5. Other lengths,
// or a third character outside 1 to 6, give 0xFF.
uint8_t UsageFromCellName(const std::wstring& name)
{
    if (name.size() == 8 && name[2] >= L'1' && name[2] <= L'6')
        return static_cast<uint8_t>(name[2] - L'0');
    return 0xFF;
}

// Packs the product into the high byte and the usage into the low byte: product 1 with "gb50382a"
// becomes "GB50382A" and 0x0105. The name is not validated here; CellFolderUnder throws on a bad
// one when a path is built.
SCellIdentifier SCellIdentifier::FromName(const std::wstring& cellName, uint8_t product)
{
    const std::wstring upper = plat::text::ToUpper(cellName);
    return SCellIdentifier(upper, static_cast<uint16_t>(product << 8 | UsageFromCellName(upper)));
}

// Sorts by the key derived from product and usage, then by name. The raw value comes last, so that
// two identifiers with equal keys and names but different values remain distinct in sorted
// containers.
bool operator<(const SCellIdentifier& a, const SCellIdentifier& b)
{
    const uint16_t ka = ProductAndUsageKey(SProductAndUsage::FromValue(a.productAndUsage));
    const uint16_t kb = ProductAndUsageKey(SProductAndUsage::FromValue(b.productAndUsage));
    if (ka != kb)
        return ka < kb;
    if (a.name != b.name)
        return a.name < b.name;
    return a.productAndUsage < b.productAndUsage;
}

std::wstring DescribeCellIdentifier(const SCellIdentifier& id)
{
    wchar_t value[16];
    // A 16-bit value takes four hex digits, so the text is nine characters, as in " (0x0105)", and
    // fits the buffer with its terminator.
    std::swprintf(value, 16, L" (0x%04X)", id.productAndUsage);
    return id.name + value;
}

bool IsAbsoluteSencPath(const std::wstring& path)
{
    return !path.empty() && path.front() == L'/';
}

bool CSencFolderName::IsSenc() const
{
    return m_folder.Exists() && file::MarkerFileOpens(GetMarkerFile());
}

void CSencFolderName::Create() const
{
    env::CContextScope scope(L"Creating a new senc folder", m_folder.AsString(), kSencFolderNameUnit, 101);
    // A relative name was made absolute on construction; an empty one stays
    // empty and would put the SENC's folders wherever the process runs.
    if (!IsAbsoluteSencPath(m_folder.AsString()))
        throw env::CExceptionUser(L"Cannot create SENC - The folder must be an absolute path",
                                  env::FormatNamedValue(L"m_folder", m_folder.AsString()), kSencFolderNameUnit, 102);
    // Tested before emptiness, so that a folder already in use gets this message and not the one
    // about a folder that is not empty.
    if (file::MarkerFileOpens(GetMarkerFile()))
        throw env::CExceptionUser(L"This folder is already being used a senc",
                                  env::FormatNamedValue(L"m_folder", m_folder.AsString()), kSencFolderNameUnit, 104);
    if (FolderHoldsAnything(m_folder))
        throw env::CExceptionUser(L"Cannot create SENC - Folder is not empty",
                                  env::FormatNamedValue(L"m_folder", m_folder.AsString()), kSencFolderNameUnit, 107);
    file::CreateFolderPath(GetCellsFolder());
    file::CreateFolderPath(GetWorkingFolder());
    file::CreateFolderPath(GetDirectoryFolder());
    CSencMetaData(m_folder).SetVersionNumber(GetCurrentSencVersion());
    // The marker comes after the folders and the version number. If an earlier step throws, no
    // marker is written and IsSenc does not take the half-made folder for a SENC.
    file::WriteMarkerFile(GetMarkerFile());
}

// Throws unless the title has 1 to 64 permitted characters. The title "quarvane" gives the file
// "quarvane.directory" in the directory folder.
file::CFileName GetSencDirectoryFileName(const file::CFolderName& sencFolder, const std::wstring& title)
{
    bool valid = !title.empty() && title.size() <= 64;
    for (wchar_t c : title)
        valid = valid && IsDirectoryTitleCharacter(c);
    if (!valid)
        throw env::CExceptionUser(L"Invalid directory name", title, kSencFolderNameUnit, 128);
    return CSencFolderName(sencFolder).GetDirectoryFolder().Combine(title + L".directory");
}

std::wstring GetSencProductFolderName(uint8_t product)
{
    const std::wstring shortName = ProductShortName(product);
    // A product without a short name still gets its own folder: number 77 would give "P77".
    return shortName.empty() ? L"P" + std::to_wstring(product) : shortName;
}

namespace {

// The name is checked before any part of the path is joined, so an invalid one throws in each
// function that builds on this. "gb50382a" with usage 5 ends in "5/GB50382A" below the product
// folder.
file::CFolderName CellFolderUnder(const file::CFolderName& base, const SCellIdentifier& id)
{
    if (!IsValidCellName(id.name))
        throw env::CExceptionUser(L"Invalid cell name", id.name, kSencFolderNameUnit, 143);
    return base.CombineFolder(GetSencProductFolderName(id.Product()))
        .CombineFolder(std::to_wstring(id.Usage()))
        .CombineFolder(plat::text::ToUpper(id.name));
}

file::CFileName CellFile(const file::CFolderName& sencFolder, const SCellIdentifier& id, const wchar_t* extension)
{
    // The file name is upper-cased just as its folder is, so identifiers that differ only in case
    // lead to one file even where the file system tells cases apart.
    return GetSencCellFolder(sencFolder, id).Combine(plat::text::ToUpper(id.name) + extension);
}

} // namespace

file::CFolderName GetSencCellFolder(const file::CFolderName& sencFolder, const SCellIdentifier& id)
{
    return CellFolderUnder(CSencFolderName(sencFolder).GetCellsFolder(), id);
}

file::CFolderName GetSencCellAuxFolder(const file::CFolderName& sencFolder, const SCellIdentifier& id)
{
    // This literal is a name on disk, repeated in GetSencWorkingAuxFolder. Changing it would leave
    // folders already written unfound.
    return GetSencCellFolder(sencFolder, id).CombineFolder(L"auxillary");
}

file::CFolderName GetSencWorkingCellFolder(const file::CFolderName& sencFolder, const SCellIdentifier& id)
{
    return CellFolderUnder(CSencFolderName(sencFolder).GetWorkingFolder(), id);
}

file::CFolderName GetSencWorkingAuxFolder(const file::CFolderName& sencFolder, const SCellIdentifier& id)
{
    return GetSencWorkingCellFolder(sencFolder, id).CombineFolder(L"auxillary");
}

file::CFileName GetSencCurrentFileName(const file::CFolderName& sencFolder, const SCellIdentifier& id)
{
    return CellFile(sencFolder, id, L".current");
}

file::CFileName GetSencPreviousFileName(const file::CFolderName& sencFolder, const SCellIdentifier& id)
{
    return CellFile(sencFolder, id, L".previous");
}

file::CFileName GetSencCoverageFileName(const file::CFolderName& sencFolder, const SCellIdentifier& id)
{
    return CellFile(sencFolder, id, L".coverage");
}

file::CFileName GetSencEntryFileName(const file::CFolderName& sencFolder, const SCellIdentifier& id)
{
    return CellFile(sencFolder, id, L".entry");
}

void WriteSchemeCertificates(const file::CFolderName& sencFolder)
{
    s63::InstallBuiltInCertificates(CSencFolderName(sencFolder).GetCertificatesFolder());
}

namespace {

std::wstring CatalogDateText(const pvc::CDateTime& date)
{
    // UTC keeps the text independent of the machine's time zone, which matters because
    // HasCatalogDate compares texts. A null date becomes an empty text.
    return date.IsNull() ? std::wstring()
                         : pvc::CDateTime::ToIsoText(date, pvc::CTimeZone::Utc(), pvc::CDateTime::IsoFieldsDefault());
}

} // namespace

void SetCatalogDate(const CXencMetaData& meta, const std::wstring& name, const pvc::CDateTime& date)
{
    meta.SetValue((L"CatalogDate." + SafeTagPart(name)).c_str(), CatalogDateText(date));
}

// Dates that format to the same text count as equal. A null date matches a stored empty value but
// not a missing key.
bool HasCatalogDate(const CXencMetaData& meta, const std::wstring& name, const pvc::CDateTime& date)
{
    // A value the writer never makes stands for a missing key.
    return meta.GetValue((L"CatalogDate." + SafeTagPart(name)).c_str(), L"\n") == CatalogDateText(date);
}

// The value loses only '>', while the name goes through the stricter SafeTagPart.
void SetCatalogDescription(const CXencMetaData& meta, const std::wstring& name, const std::wstring& text)
{
    std::wstring clean;
    for (wchar_t c : text)
        if (c != L'>')
            clean += c;
    meta.SetValue((L"CatalogDescription." + SafeTagPart(name)).c_str(), clean);
}

} // namespace s57
