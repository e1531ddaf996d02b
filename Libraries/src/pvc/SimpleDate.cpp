#include <pvc/SimpleDate.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <pvc/TimeZone.h>

namespace pvc {

CDateTime SimpleDateFromText(const std::wstring& text)
{
    env::CContextScope scope(L"Reading a string yyyymmdd as a date", text, L"SimpleDate", 12);
    CDateTime out;
    bool digits = text.size() == 8;
    for (wchar_t c : text)
        digits = digits && c >= L'0' && c <= L'9';
    // A day the calendar does not have (month 13, 31 April) does not read back as itself.
    if (!digits || !CDateTime::ParseIsoWithoutDefault(out, text + L"T120000Z") || out.IsNull() ||
        out.ToIsoText(CTimeZone::Utc(), IsoFields::Year | IsoFields::Month | IsoFields::Day | IsoFields::Century) != text)
        throw env::CExceptionUser(L"Unable to convert a date string", text, L"SimpleDate", 16);
    return out;
}

} // namespace pvc
