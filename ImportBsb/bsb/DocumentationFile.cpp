/*
 * Turns the records of a BSB documentation file into typed values. A query builds a record reader
 * for one keyword on the open file, steps to a record and takes a sub-field's text, which the
 * static parsers or the kind table then convert. GetPanelKeys combines the panel kinds with the
 * chart number to form store keys. The file-name helpers need no open file, so a caller can check
 * a number and locate the file before constructing the object.
 */
#include "bsb/DocumentationFile.h"

#include <ras/BsbChartName.h>
#include <ras/BsbRecordReader.h>

#include <plat/Text.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <system_error>

namespace ras {

namespace {

constexpr size_t kDocumentationKeywordLength = 3;

struct SKappKeyword {
    const wchar_t* text;
    KappType type;
};

// The texts must be upper case: KappTypeFromText raises only its input and then compares exactly.
constexpr SKappKeyword kKappKeywords[] = {
    {L"INDEX", KappType::Index},         {L"BASE", KappType::Base},
    {L"INSET", KappType::Inset},         {L"EXTENSION", KappType::Extension},
    {L"CONTINUATION", KappType::Continuation}, {L"PLAN", KappType::Plan},
    {L"DEPARTMENT", KappType::Department}, {L"GRAPHIC", KappType::Graphic},
};

} // namespace

KappType KappTypeFromText(const std::wstring& text)
{
    const std::wstring upper = plat::text::ToUpper(text);
    for (const auto& keyword : kKappKeywords)
        if (upper == keyword.text)
            return keyword.type;
    return KappType::Unknown;
}

bool IsSafeBsbFileName(const std::wstring& name)
{
    // Two dots are refused anywhere in the name, so "a..b" fails too, while the single dot of
    // "123_1.KAP" passes.
    if (name.empty() || name == L"." || name.find(L"..") != std::wstring::npos)
        return false;
    for (const wchar_t c : name)
        if (c == L'/' || c == L'\\' || c == L':' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::wstring FindFileIgnoringCase(const std::wstring& folder, const std::wstring& name)
{
    // The two parts are joined as they are, so the folder must already end in a separator.
    const std::wstring exact = folder + name;
    std::error_code error;
    // With the error code a failed check does not throw; it counts as not found and the folder
    // scan follows.
    if (std::filesystem::exists(plat::text::ToUtf8(exact), error))
        return exact;
    const std::wstring wanted = plat::text::ToUpper(name);
    std::filesystem::directory_iterator it(plat::text::ToUtf8(folder), error);
    // An unreadable folder or a failing step ends the scan through the error code. Where several
    // entries differ only in case, the directory's own order decides which one is returned.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::wstring entry = plat::text::FromUtf8(it->path().filename().string());
        if (plat::text::ToUpper(entry) == wanted)
            return folder + entry;
    }
    return exact;
}

CDocumentationFile::CDocumentationFile(const std::wstring& path)
    : plat::fs::CFile(plat::text::ToUtf8(path), plat::fs::Access::Read, plat::fs::Share::DenyWrite)
{
}

bool CDocumentationFile::FindText(const std::wstring& keyword, const std::wstring& field, std::wstring& value)
{
    CBsbRecordReader reader(*this, keyword, kDocumentationKeywordLength);
    return reader.FindNext() && reader.FindField(value, field);
}

void CDocumentationFile::GetChartNameAndNumber(std::wstring& name, std::wstring& number)
{
    CBsbRecordReader reader(*this, L"CHT", kDocumentationKeywordLength);
    if (!reader.FindNext())
        return;
    std::wstring value;
    if (reader.FindField(value, L"NA"))
        name = value;
    if (reader.FindField(value, L"NU"))
        number = value;
}

bool CDocumentationFile::GetEditionDate(pvc::CDateTime& date)
{
    CBsbRecordReader reader(*this, L"CED", kDocumentationKeywordLength);
    return reader.FindNext() && reader.ReadDate(date, L"ED");
}

int32_t CDocumentationFile::ParseSourceEdition(const std::wstring& text)
{
    size_t start = 0;
    // A sign may come first; zeros after it are skipped, but not the one of
    // a "0x" prefix.
    std::wstring sign;
    // The sign is kept apart so that the zeros behind it can go: "-0012" leaves "12" and gives
    // -12. "000x1F" loses two zeros, keeps "0x1F" and gives 31.
    if (start < text.size() && (text[start] == L'+' || text[start] == L'-'))
        sign = text.substr(start++, 1);
    while (start < text.size() && text[start] == L'0' &&
           !(start + 1 < text.size() && (text[start + 1] == L'x' || text[start + 1] == L'X')))
        ++start;
    const std::wstring rest = text.substr(start);
    // Nothing is left of an empty text, a lone sign or a run of zeros.
    if (rest.empty())
        return 0;
    int base = 10;
    std::wstring digits = rest;
    // A bare "0x" is too short for this branch; it stays decimal and fails the digit check below
    // at the "x".
    if (rest.size() > 2 && rest[0] == L'0' && (rest[1] == L'x' || rest[1] == L'X')) {
        base = 16;
        digits = rest.substr(2);
    }
    if (digits.empty())
        return 0;
    // wcstoll alone would also take leading spaces, a second sign or a second "0x"; this check
    // refuses them, and non-ASCII digits as well.
    for (const wchar_t c : digits)
        if (!(base == 10 ? std::iswdigit(c) : std::iswxdigit(c)) || c > 0x7F)
            return 0;
    // wcstoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(digits.c_str(), &end, base);
    if (errno == ERANGE || *end != L'\0')
        return 0;
    // The value has no sign of its own, so negating it cannot overflow. The range is tested after
    // the sign is applied: "-2147483648" is kept, "2147483648" gives 0.
    const long long signedValue = sign == L"-" ? -value : value;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return 0;
    return static_cast<int32_t>(signedValue);
}

int32_t CDocumentationFile::GetSourceEdition()
{
    std::wstring text;
    if (!FindText(L"CED", L"SE", text))
        return 0;
    return ParseSourceEdition(text);
}

CEditionNumber CDocumentationFile::GetNoticeEdition()
{
    std::wstring text;
    CEditionNumber edition;
    if (FindText(L"NTM", L"NE", text))
        edition.Parse(text);
    return edition;
}

int32_t CDocumentationFile::ParseVersion(const std::wstring& text)
{
    // Only the text before the first comma or line break counts; without one, the whole text is
    // taken.
    const size_t end = text.find_first_of(L",\r\n");
    const std::string narrow = plat::text::ToUtf8(text.substr(0, end));
    char* stop = nullptr;
    const double value = std::strtod(narrow.c_str(), &stop);
    // strtod also accepts "inf" and "nan", which must not reach the conversion to an integer.
    if (stop == narrow.c_str() || !std::isfinite(value))
        return 0;
    // The small nudge away from zero makes up for binary rounding: 2.3 * 100 comes out just under
    // 230 and would be cut to 229. Real extra digits still drop, so 3.456 gives 345.
    const double scaled = std::trunc(value * 100.0 + (value >= 0 ? 1e-9 : -1e-9));
    if (scaled < INT32_MIN || scaled > INT32_MAX)
        return 0;
    return static_cast<int32_t>(scaled);
}

int32_t CDocumentationFile::GetVersion()
{
    std::wstring text;
    if (!FindText(L"VER", L"", text))
        return 0;
    return ParseVersion(text);
}

bool CDocumentationFile::GetCreationTime(pvc::CDateTime& time)
{
    plat::fs::CFileStatus status;
    if (!plat::fs::GetFileStatus(Path(), status))
        return false;
    time = pvc::CDateTime::FromFileTime(status.m_ctime.ToFileTimeTicks());
    return true;
}

void CDocumentationFile::GetPanelFiles(std::vector<std::wstring>& files)
{
    files.clear();
    CBsbRecordReader reader(*this, L"K", kDocumentationKeywordLength);
    while (reader.FindNext()) {
        std::wstring value;
        // A record without FN still adds an entry, so that an index means the same K record here
        // as in GetPanelTypes.
        if (!reader.FindField(value, L"FN"))
            value.clear();
        files.push_back(value);
    }
}

void CDocumentationFile::GetPanelTypes(std::vector<KappType>& types)
{
    types.clear();
    CBsbRecordReader reader(*this, L"K", kDocumentationKeywordLength);
    while (reader.FindNext()) {
        std::wstring value;
        types.push_back(reader.FindField(value, L"TY") ? KappTypeFromText(value) : KappType::Unknown);
    }
}

void CDocumentationFile::GetPanelKeys(std::list<std::wstring>& keys)
{
    keys.clear();
    std::vector<KappType> types;
    GetPanelTypes(types);
    std::wstring name, number;
    GetChartNameAndNumber(name, number);
    // The index counts skipped panels too: with Base, Graphic, Plan the keys are made from 0 and
    // 2, so a key stays tied to its record's position.
    for (size_t i = 0; i < types.size(); ++i) {
        if (types[i] == KappType::Graphic || types[i] == KappType::Unknown)
            continue;
        keys.push_back(plat::text::ToUpper(MakeBsbChartName(number, static_cast<uint32_t>(i))));
    }
}

} // namespace ras
