/*
 * Holds position formatters by number and serves WGS 84 as its single datum. Conversions therefore
 * copy the point and report whether the datum code was the WGS 84 one. The formatter number is the
 * index into the list, gaps stay null, and a lookup that finds nothing falls back to another
 * formatter. The free functions at the end build the numbered geodetic set that can be handed to
 * the constructor.
 */
#include <pvcui/LatLonFormatterDB.h>

#include <pvc/DatumTexts.h>
#include <pvcui/LatLonFmtGeodetic.h>

namespace pvcui {

// Negative numbers are skipped, and a later entry with a repeated number replaces the earlier one.
CLatLonFormatterDB::CLatLonFormatterDB(const std::vector<Entry>& entries)
{
    MakeDatabaseTable(m_table);
    // Set after the table has been filled, so these values stand whatever MakeDatabaseTable put
    // there. Numbers without a hemisphere letter then read as north and east when positive.
    m_table.LatitudePositiveNorth = true;
    m_table.LongitudePositiveEast = true;
    for (const auto& [number, formatter] : entries) {
        if (number < 0)
            continue;
        const size_t index = static_cast<size_t>(number);
        // Growing the list leaves null slots for unused numbers: entries 0 and 5 alone give six
        // slots with 1 to 4 empty. Code that walks the list has to test each slot.
        if (m_formatters.size() <= index)
            m_formatters.resize(index + 1);
        m_formatters[index] = formatter;
    }
}

CLatLonFormatterDB::~CLatLonFormatterDB() = default;

std::wstring CLatLonFormatterDB::Wgs84Code() { return GetTextTableEntry(0); }
std::wstring CLatLonFormatterDB::Wgs84ShortName() { return GetTextTableEntry(1); }
std::wstring CLatLonFormatterDB::Wgs84LongName() { return GetTextTableEntry(2); }

// The object is static and built on first use, so the pointer carries a deleter that does nothing;
// the default one would delete an object that was never allocated with new.
LatLonFormatterPtr FallbackLatLonFormatter()
{
    static CLatLonFmtGeodeticDMMSS_SS fallback(L'.', L'\'', L'"', false);
    return LatLonFormatterPtr(&fallback, [](CLatLonFormatter*) {});
}

// Tries the requested slot, then the first filled one, then the static fallback, so the result is
// not null. With only slots 1 and 3 filled, number 3 gives its own formatter, while 2 and 9 both
// give slot 1.
LatLonFormatterPtr CLatLonFormatterDB::GetFormatter(int number) const
{
    if (number >= 0 && static_cast<size_t>(number) < m_formatters.size() && m_formatters[number])
        return m_formatters[number];
    for (const auto& formatter : m_formatters)
        if (formatter)
            return formatter;
    return FallbackLatLonFormatter();
}

// A null result means the datum is not handled here, and FormatPosition relies on that to choose a
// substitute.
LatLonFormatterPtr CLatLonFormatterDB::FormatterForDatum(const pvc::CGeoPoint&, const std::wstring& datumCode) const
{
    return datumCode == Wgs84Code() ? CurrentFormatter() : LatLonFormatterPtr();
}

// The result is written even when false is returned, so only the return value tells whether the
// datum was known.
bool CLatLonFormatterDB::Wgs84ToDatum(pvc::CGeoPoint& result, const pvc::CGeoPoint& wgs84Point,
                                      const std::wstring& datumCode) const
{
    result = wgs84Point;
    return datumCode == Wgs84Code();
}

// Code and formatter match each other: passing this code to FormatterForDatum leads to
// CurrentFormatter as well.
void CLatLonFormatterDB::ChooseDisplay(pvc::CGeoPoint& result, std::wstring& datumCode, LatLonFormatterPtr& formatter,
                                       const pvc::CGeoPoint& point) const
{
    result = point;
    datumCode = Wgs84Code();
    formatter = CurrentFormatter();
}

bool CLatLonFormatterDB::DatumToWgs84(pvc::CGeoPoint& result, const pvc::CGeoPoint& datumPoint,
                                      const std::wstring& datumCode) const
{
    result = datumPoint;
    return datumCode == Wgs84Code();
}

// Fills three parallel lists in which one index describes one choice. Formatters sharing a name
// appear once, and the lowest number wins.
void CLatLonFormatterDB::ListFormatters(std::vector<LatLonFormatterPtr>& formatters,
                                        std::vector<std::wstring>& datumCodes, std::vector<std::wstring>& titles) const
{
    formatters.clear();
    datumCodes.clear();
    titles.clear();
    std::vector<std::wstring> names;
    for (const auto& formatter : m_formatters) {
        if (!formatter)
            continue;
        const std::wstring name = formatter->Name();
        bool listed = false;
        for (const auto& n : names)
            listed = listed || n == name;
        if (listed)
            continue;
        names.push_back(name);
        formatters.push_back(formatter);
        datumCodes.push_back(Wgs84Code());
        titles.push_back(name + L" (" + Wgs84ShortName() + L")");
    }
}

void CLatLonFormatterDB::ListDatums(std::vector<std::wstring>& codes, std::vector<std::wstring>& shortNames,
                                    std::vector<std::wstring>& longNames) const
{
    codes.assign(1, Wgs84Code());
    shortNames.assign(1, Wgs84ShortName());
    longNames.assign(1, Wgs84LongName());
}

// A regional formatter is captioned by its own name whichever length is asked for.
std::wstring CLatLonFormatterDB::Caption(const CLatLonFormatter& formatter, const std::wstring&, const std::wstring&,
                                         bool longName) const
{
    if (formatter.IsRegional())
        return formatter.Name();
    return longName ? Wgs84LongName() : Wgs84ShortName();
}

void CLatLonFormatterDB::FormatPosition(std::wstring& text, std::wstring& caption, const pvc::CGeoPoint& point,
                                        const std::wstring& datumCode, const std::wstring& notNamed, bool latitude,
                                        bool longitude) const
{
    // Null for any datum other than WGS 84; the current formatter then steps in, because it is
    // dereferenced below.
    LatLonFormatterPtr formatter = FormatterForDatum(point, datumCode);
    if (!formatter)
        formatter = CurrentFormatter();
    caption = Caption(*formatter, datumCode, notNamed, true);
    FormatLatLon(point, text, *formatter, latitude, longitude);
}

// The numbers are fixed per shape, so leaving out number 4 does not shift 5 and 6. Typographic
// marks also put the symbol before the fraction: 30′·345 instead of 30.345'.
std::vector<CLatLonFormatterDB::Entry> GeodeticFormatEntries(bool withM5, bool typographic)
{
    const wchar_t point = typographic ? L'\u00B7' : L'.';
    const wchar_t minute = typographic ? L'\u2032' : L'\'';
    const wchar_t second = typographic ? L'\u2033' : L'"';
    const bool before = typographic;
    std::vector<CLatLonFormatterDB::Entry> entries{
        {0, std::make_shared<CLatLonFmtGeodeticDMMSS_S>(point, minute, second, before)},
        {1, std::make_shared<CLatLonFmtGeodeticDMM_MMM>(point, minute, before)},
        {2, std::make_shared<CLatLonFmtGeodeticDMMSS_SS>(point, minute, second, before)},
        {3, std::make_shared<CLatLonFmtGeodeticD_DDDDD>(point, before)},
    };
    if (withM5)
        entries.push_back({4, std::make_shared<CLatLonFmtGeodeticDMM_M5>(point, minute, before)});
    entries.push_back({5, std::make_shared<CLatLonFmtGeodeticDMM_MMMM>(point, minute, before)});
    entries.push_back({6, std::make_shared<CLatLonFmtGeodeticD_DDDDDD>(point, before)});
    return entries;
}

// The two flags go on in swapped order, since GeodeticFormatEntries takes the extra format first.
std::vector<CLatLonFormatterDB::Entry> MakeGeodeticFormatters(bool unicodeMarks, bool extraFormat)
{
    const std::vector<CLatLonFormatterDB::Entry> byNumber = GeodeticFormatEntries(extraFormat, unicodeMarks);
    std::vector<CLatLonFormatterDB::Entry> ordered;
    ordered.reserve(byNumber.size());
    // Sets the order of the returned list only. Each entry keeps its number, so a
    // CLatLonFormatterDB built from it has the same slots as from the unsorted list. Number 4
    // simply matches nothing when it was left out.
    for (const int number : {2, 0, 5, 1, 4, 6, 3})
        for (const CLatLonFormatterDB::Entry& entry : byNumber)
            if (entry.first == number)
                ordered.push_back(entry);
    return ordered;
}

} // namespace pvcui
