#include "bsb/BsbPatch.h"

#include "bsb/DocumentationFile.h"

#include <ras/BsbRecordReader.h>

#include <plat/File.h>
#include <plat/MfcException.h>
#include <plat/Text.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ras {

namespace {

// Keyword lengths of the patch header: where the "/" of a record stands.
constexpr size_t kPatchShortKeyword = 2;    // NA/, ED/, ND/, SE/, NE/
constexpr size_t kPatchVersionKeyword = 3;  // VER/
constexpr size_t kPatchTileKeyword = 6;     // TL0001/

constexpr size_t kTileRecordNumbers = 7;

// The whole text of the first record of a keyword.
bool FindPatchRecord(plat::fs::CFile& file, const wchar_t* keyword, size_t length, std::wstring& text)
{
    CBsbRecordReader reader(file, keyword, length);
    return reader.FindNext() && reader.FindField(text, L"");
}

// The first record of a keyword read as a date; unset when missing or not
// a valid date.
pvc::CDateTime ReadPatchDate(plat::fs::CFile& file, const wchar_t* keyword)
{
    CBsbRecordReader reader(file, keyword, kPatchShortKeyword);
    pvc::CDateTime date;
    if (!reader.FindNext() || !reader.ReadDate(date, L""))
        return pvc::CDateTime();
    return date;
}

} // namespace

void ThrowBsbFileException(const plat::fs::CFileError& error, const std::wstring& path)
{
    if (error.IsSharingViolation())
        throw plat::mfc::CFileException(plat::mfc::CFileException::sharingViolation, error.Error(), path);
    plat::mfc::CFileException::ThrowOsError(error.Error() != 0 ? error.Error() : EIO, path);
}

int32_t CBsbPatch::CHeader::ParseSourceEdition(const std::wstring& text)
{
    const size_t end = text.find_first_of(L",\n");
    const std::wstring token = text.substr(0, end);
    size_t i = 0;
    while (i < token.size() && (token[i] == L' ' || token[i] == L'\t'))
        ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == L'+' || token[i] == L'-'))
        negative = token[i++] == L'-';
    int64_t value = 0;
    for (; i < token.size() && token[i] >= L'0' && token[i] <= L'9'; ++i) {
        value = value * 10 + (token[i] - L'0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return 0;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(value);
}

CBsbPatch::CTileRecord CBsbPatch::CHeader::MakeTileRecord(const std::vector<double>& numbers)
{
    if (numbers.size() < kTileRecordNumbers)
        throw plat::mfc::CInvalidArgException();
    CTileRecord record;
    for (size_t i = 0; i < kTileRecordNumbers; ++i) {
        // Cut towards zero; a number the 32-bit field cannot hold makes the
        // record unreadable rather than wrap.
        const double cut = std::trunc(numbers[i]);
        if (!std::isfinite(cut) || cut < std::numeric_limits<int32_t>::min() ||
            cut > std::numeric_limits<int32_t>::max())
            throw plat::mfc::CInvalidArgException();
        record.values[i] = static_cast<int32_t>(cut);
    }
    return record;
}

CBsbPatch::CHeader::CHeader(const std::wstring& path)
{
    try {
        plat::fs::CFile file(plat::text::ToUtf8(path), plat::fs::Access::Read, plat::fs::Share::DenyWrite);

        FindPatchRecord(file, L"NA", kPatchShortKeyword, m_name);
        m_editionDate = ReadPatchDate(file, L"ED");
        m_noticeDate = ReadPatchDate(file, L"ND");

        std::wstring text;
        if (FindPatchRecord(file, L"SE", kPatchShortKeyword, text))
            m_sourceEdition = ParseSourceEdition(text);
        if (FindPatchRecord(file, L"NE", kPatchShortKeyword, text))
            m_editionNumber.Parse(text);
        if (FindPatchRecord(file, L"VER", kPatchVersionKeyword, text))
            m_version = CDocumentationFile::ParseVersion(text);

        // Every "TL" record in file order; one whose numbers cannot be read
        // is passed over.
        CBsbRecordReader tiles(file, L"TL", kPatchTileKeyword);
        std::vector<double> numbers;
        while (tiles.FindNext()) {
            if (!tiles.ReadNumberList(numbers, L""))
                continue;
            m_tileRecords.push_back(MakeTileRecord(numbers));
        }
    } catch (const plat::fs::CFileError& e) {
        ThrowBsbFileException(e, path);
    }
}

CBsbPatch::CBsbPatch(const std::wstring& path) : CBsbPatchFileName(path), m_header(path)
{
}

} // namespace ras
