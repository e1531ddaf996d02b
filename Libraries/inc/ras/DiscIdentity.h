// The identity of a chart disc (an installation or update CD): its
// description (the CD name) and issue date. Archived as the date (8 bytes)
// and then the description.
//
// Update CDs are named "UPDATE" or "WKnn_nn"; two Update CDs are told apart
// by their dates only. Dates less than one whole day apart count as the same
// day. The ordering (IsBefore) is a strict weak ordering: Chart CDs by name
// (natural order, case-blind) and then date, before every Update CD, and
// Update CDs by date.
#pragma once

#include <string>

#include <pvc/DateTime.h>

namespace plat::mfc {
class CArchive;
}

namespace pvcui {
class CDateTimeFormatter;
}

namespace ras {

struct CDiscIdentity {
    std::wstring description;
    pvc::CDateTime issueDate{0.0};

    void Serialize(plat::mfc::CArchive& ar);
    friend bool operator==(const CDiscIdentity&, const CDiscIdentity&) = default;

    // "UPDATE", or 7 characters beginning with "WK".
    bool IsUpdate() const;
    bool IsSame(const CDiscIdentity& other) const;
    bool IsBefore(const CDiscIdentity& other) const;
    bool IsBeforeOrSame(const CDiscIdentity& other) const { return IsBefore(other) || IsSame(other); }
    // The same Chart CD (names equal, case counts) in the same or a later
    // issue than the other: good enough where the other is asked for.
    bool IsSameSeriesNotOlder(const CDiscIdentity& other) const;
    // "<name> (<date>)".
    std::wstring GetText(const pvcui::CDateTimeFormatter& formatter) const;
    // "WKww_yy" of the date for an Update CD ("WK00_00" without a date); empty
    // for any other disc.
    std::wstring GetWeekText() const;

    // Whole days from the other date to this one, truncated toward zero; a
    // null date is earlier than any other (-1 / 1), two null dates 0.
    int DayDifference(const CDiscIdentity& other) const;
};

// The ARCS importer's name for it.
using CArcCdIdentity = CDiscIdentity;

// Orders ordered containers of identities by IsBefore.
struct CDiscIdentityLess {
    bool operator()(const CDiscIdentity& a, const CDiscIdentity& b) const { return a.IsBefore(b); }
};

} // namespace ras
