/*
 * Converts date text such as 2024-03-05T10:20:30 to a date-time, reading its fields as UTC.
 */
#include <nydrac/NydracDateTime.h>

#include <env/Exception.h>
#include <pvc/TimeZone.h>
#include <qvx/TryParseLong.h>

#include <cwctype>

namespace nydrac {

pvc::CDateTime ParseDateTime(const std::wstring& text)
{
    size_t first = 0, last = text.size();
    while (last > first && std::iswspace(static_cast<std::wint_t>(text[last - 1])))
        --last;
    while (first < last && std::iswspace(static_cast<std::wint_t>(text[first])))
        ++first;
    // Dropping dashes and colons lets both spellings share fixed offsets: the example becomes
    // 20240305T102030, with the T at index 8.
    std::wstring compact;
    for (size_t i = first; i < last; ++i)
        if (text[i] != L'-' && text[i] != L':')
            compact.push_back(text[i]);
    // Any other length, empty text included, gives a default date without an error. Only text of
    // the right length that lacks the T throws.
    if (compact.size() != 15)
        return {};
    if (compact[8] != L'T')
        throw env::CExceptionUser(L"Could not parse date", compact, L"NydracDateTime", 24);

    // Collected over all six fields, so one that is not a number makes the whole result a default
    // date.
    bool allNumbers = true;
    const auto field = [&](size_t at, size_t length) {
        qvx::ParseLongStatus status;
        const int32_t value = qvx::TryParseLong(compact.substr(at, length).c_str(), 0, status);
        allNumbers = allNumbers && status == qvx::ParseLongStatus::Number;
        return value;
    };
    const int year = field(0, 4), month = field(4, 2), day = field(6, 2);
    const int hour = field(9, 2), minute = field(11, 2), second = field(13, 2);
    if (!allNumbers)
        return {};
    return pvc::CDateTime::FromLocalFields(year, month, day, hour, minute, second, 0.0, pvc::CTimeZone::Utc(),
                                           pvc::DaylightModes::Automatic);
}

} // namespace nydrac
