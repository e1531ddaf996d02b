// Field conversions of the HCRF records that chart files are made of: 8-bit
// text in fixed-width fields, each record closed by the mark 0x0B 0x0D 0x0A
// (a record may be longer than the part a reader knows; the reader then skips
// to the mark). Numbers are read in the invariant locale; a field never
// reads beyond its width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <pvc/DateTime.h>
#include <pvc/GeoPoint.h>
#include <pvc/NoticesToMarinersNumber.h>

namespace hcrf {

constexpr size_t kEorSize = 3;

// The field's bytes without trailing blanks, from the 8-bit code page.
std::wstring ReadTextField(const char* field, size_t width);
// Leading white space, an optional sign, then decimal digits up to the first
// other character; 0 without digits. Clamped to the 32-bit range.
int32_t ReadIntField(const char* field, size_t width);
// Leading white space, an optional sign, then hexadecimal digits (either
// case) up to the first other character; 0 without digits. Read modulo 2^32,
// as an unsigned 32-bit check value is.
uint32_t ReadHexField(const char* field, size_t width);
// Leading white space, then as much as forms a decimal number (full stop,
// optional exponent); 0 without a number.
double ReadRealField(const char* field, size_t width);
// YYYYMMDD: that calendar day at midday UTC.
pvc::CDateTime ReadDateField(const char* field);
// Year (4) then number (5).
pvc::CNoticesToMarinersNumber ReadNoticeNumberField(const char* field);
// Latitude: sign, degrees 2, minutes 2, thousandths of a minute 3 (8
// characters); longitude the same with 3 degree digits (9). '-' is negative,
// any other sign character positive. A field given as null counts as 0. The
// point is folded over the pole and wrapped as pvc::CGeoPoint::Set does.
double ReadLatitudeField(const char* field);
double ReadLongitudeField(const char* field);
pvc::CGeoPoint ReadLatLonFields(const char* latitude, const char* longitude);
// The catalogue's name for the latitude (8) and longitude (9) pair.
inline pvc::CGeoPoint ReadPositionField(const char* latitude, const char* longitude)
{
    return ReadLatLonFields(latitude, longitude);
}
// The three bytes at the position (with `available` bytes from it) are the
// end-of-record mark.
bool IsEOR(const char* position, size_t available);


// The names of an HCRF CD's files and folders: 0-10 chart file extensions
// (".CHR" ".P" ".N" ".PAL" ".HDR" ".CHI" ".LOR" ".LOI" ".UPR" ".UPI" ".TXT"),
// 13-16 the catalogue files and CD record ("CHART.PTR" "CHART.CAT"
// "PLAN.CAT" "README.CDV"), 17-19 the chart folders' prefixes, 20-23 the
// CD's folders ("TEMP_NM/" "CHARTCAT/" "GENERAL/" "RASCHTS/", each ending in
// the path separator). Any other index (11 and 12 among them) gives an empty
// text.
enum : int {
    kNameChr = 0, kNameP, kNameN, kNamePal, kNameHdr, kNameChi, kNameLor, kNameLoi, kNameUpr, kNameUpi, kNameTxt,
    kNameChartPtr = 13, kNameChartCat, kNamePlanCat, kNameReadmeCdv, kNameHcrfA, kNameHcrfB, kNameHcrfZ,
    kNameTempNm, kNameChartCatFolder, kNameGeneralFolder, kNameRasChtsFolder
};
std::wstring GetName(int index);

} // namespace hcrf
