/*
 * Stores notice numbers and texts in an archive and reads them back, accepting both the versioned
 * layout it writes and an older one. The first string decides: the marker S introduces a version,
 * year and number, while anything else is itself the old textual notice number. The list routine
 * puts a count in front and runs the same per-notice code in both directions.
 */
#include <ras/NoticeToMariners.h>

#include <plat/Archive.h>
#include <plat/MfcException.h>

#include <algorithm>
#include <climits>

namespace ras {

namespace {

constexpr int32_t kNoticeVersion = 1;

// A decimal integer that stops at the first character that is not a digit
// (leading blanks and a sign allowed, as the C library reads it).
int32_t LegacyNoticeNumberPart(const std::wstring& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    int64_t value = 0;
    // The value stops growing at 2147483648, one past INT32_MAX, so a long run of digits cannot
    // overflow and -2147483648 still fits.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - L'0'), int64_t(INT32_MAX) + 1);
    if (negative)
        value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

void WriteNotice(plat::mfc::CArchive& ar, const pvc::CNoticesToMarinersNumber& number, const std::wstring& text)
{
    ar.WriteString(L"S");
    ar << kNoticeVersion << number.year << number.number;
    ar.WriteString(text);
}

void ReadNotice(plat::mfc::CArchive& ar, pvc::CNoticesToMarinersNumber& number, std::wstring& text)
{
    const std::wstring first = ar.ReadStringW();
    if (first == L"S") {
        int32_t version = 0;
        ar >> version;
        if (version != kNoticeVersion)
            throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badSchema, ar.GetFile().GetFilePath());
        ar >> number.year >> number.number;
    } else {
        // The year is read from the first four characters and the number from the last five:
        // 2004/00123 gives 2004 and 123.
        number.year = LegacyNoticeNumberPart(first.substr(0, 4));
        number.number = LegacyNoticeNumberPart(first.size() > 5 ? first.substr(first.size() - 5) : first);
    }
    text = ar.ReadStringW();
}

void CNoticeToMariners::Serialize(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring())
        WriteNotice(ar, number, text);
    else
        ReadNotice(ar, number, text);
}

void SerializeNotices(plat::mfc::CArchive& ar, std::vector<CNoticeToMariners>& notices)
{
    if (ar.IsStoring()) {
        ar.WriteCount(notices.size());
        for (auto& notice : notices)
            notice.Serialize(ar);
        return;
    }
    const uint64_t count = ar.ReadCount();
    std::vector<CNoticeToMariners> read;
    // The count comes from the archive, so it reserves room for 256 entries at most; beyond that
    // the vector grows as notices are actually read.
    read.reserve(static_cast<size_t>(std::min<uint64_t>(count, 256)));
    for (uint64_t i = 0; i < count; ++i) {
        CNoticeToMariners notice;
        notice.Serialize(ar);
        read.push_back(std::move(notice));
    }
    // Swapping last leaves the caller's list as it was if a read throws.
    notices.swap(read);
}

} // namespace ras
