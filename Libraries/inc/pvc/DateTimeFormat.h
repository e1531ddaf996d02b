// The texts a date-time is written with on a wide text stream: the default
// form, the UTC date and time "dd/mm/yyyy hh:mm:ss", and a date-only form in
// a time zone, "dd/mm/yyyy". A null date-time reads "Uninitialised". A
// stream holds one of them by shared pointer; they never change once built.
#pragma once

#include <pvc/DateTime.h>

#include <string>

namespace pvc {

class CDateTime::CFmt {
public:
    virtual std::wstring Format(const CDateTime& t) const = 0;
    virtual ~CFmt() = default;
};

// "%02d/%02d/%04d %02d:%02d:%02d" in UTC, without milliseconds.
class CDateTime::CIosDefaultFormatter : public CDateTime::CFmt {
public:
    std::wstring Format(const CDateTime& t) const override;
};

// "%02d/%02d/%04d" in the formatter's zone.
class CDateTime::CFmtDate : public CDateTime::CFmt {
public:
    explicit CFmtDate(const CTimeZone& zone) : m_zone(zone) {}
    std::wstring Format(const CDateTime& t) const override;
    const CTimeZone& TimeZone() const { return m_zone; }

private:
    CTimeZone m_zone;
};

} // namespace pvc
