// One notice to mariners held with a chart: its number (year, number within
// the year) and text. The element form written here is shared by the legacy
// catalogue records and by the notices of the present stub data.
#pragma once

#include <pvc/NoticesToMarinersNumber.h>

#include <string>
#include <vector>

namespace plat::mfc { class CArchive; }

namespace ras {

class CNoticeToMariners {
public:
    pvc::CNoticesToMarinersNumber number;   // (0, 0) when constructed
    std::wstring text;

    void Serialize(plat::mfc::CArchive& ar);
};

// One notice element: the text "S", a 32-bit version 1, year and number
// (32-bit each) and the notice text. Loading also reads the older form, in
// which the first text is the number itself ("2008/01234": the year is the
// first four characters, the number the last five) and the notice text
// follows; a version other than 1 fails with badSchema.
void WriteNotice(plat::mfc::CArchive& ar, const pvc::CNoticesToMarinersNumber& number, const std::wstring& text);
void ReadNotice(plat::mfc::CArchive& ar, pvc::CNoticesToMarinersNumber& number, std::wstring& text);

// The element count, then each notice. Loading grows the array as elements
// arrive, so a damaged count ends in endOfFile, never in a huge allocation.
void SerializeNotices(plat::mfc::CArchive& ar, std::vector<CNoticeToMariners>& notices);

} // namespace ras
