// The database of latitude/longitude formats that positions are written
// with: a numbered list of formats, the selected number, a flag that keeps
// positions on WGS84, and the database's character substitution table for
// reading positions. This class knows one datum, WGS84 (code "WGE").
//
// Extending it (the datum-aware database of the datum and grid layer):
// derive, override the eight virtual operations (format for a datum, the two
// datum conversions, the display choice, the two lists and the caption),
// read the selection through CurrentFormatter()/SelectedFormat and the flag
// through UseWgs84(). FormatPosition calls the virtual FormatterForDatum and
// Caption, so a subclass decides both.
//
// The list and the table are fixed after construction and read without a
// lock; the selected number and the flag are plain values changed by the
// owner on its thread.
#pragma once

#include <pvcui/CharacterSubstitutionTable.h>
#include <pvcui/LatLonFormatter.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pvcui {

using LatLonFormatterPtr = std::shared_ptr<CLatLonFormatter>;

class CLatLonFormatterDB {
public:
    // Format number and format; a later pair with the same number replaces
    // an earlier one, and numbers not given stay empty.
    using Entry = std::pair<int, LatLonFormatterPtr>;

    explicit CLatLonFormatterDB(const std::vector<Entry>& entries = {});
    virtual ~CLatLonFormatterDB();
    CLatLonFormatterDB(const CLatLonFormatterDB&) = delete;
    CLatLonFormatterDB& operator=(const CLatLonFormatterDB&) = delete;

    // The format at the number when there is one, else the first format of
    // the list, else the process-wide fallback (DMMSS_SS); never empty.
    LatLonFormatterPtr GetFormatter(int number) const;
    LatLonFormatterPtr CurrentFormatter() const { return GetFormatter(SelectedFormat); }

    bool UseWgs84() const { return m_useWgs84; }
    void SetUseWgs84(bool use) { m_useWgs84 = use; }
    int GetCurrentFormatIndex() const { return SelectedFormat; }
    void SetCurrentFormatIndex(int number) { SelectedFormat = number; }
    const CCharacterSubstitutionTable& Table() const { return m_table; }
    // The formats by number (positions may be empty).
    const std::vector<LatLonFormatterPtr>& Formatters() const { return m_formatters; }

    // --- operations a datum-aware database overrides
    // The current format for "WGE", else an empty pointer.
    virtual LatLonFormatterPtr FormatterForDatum(const pvc::CGeoPoint& point, const std::wstring& datumCode) const;
    // Copies the point; true only for "WGE".
    virtual bool Wgs84ToDatum(pvc::CGeoPoint& result, const pvc::CGeoPoint& wgs84Point,
                              const std::wstring& datumCode) const;
    // The point, datum and format a position is shown with.
    virtual void ChooseDisplay(pvc::CGeoPoint& result, std::wstring& datumCode, LatLonFormatterPtr& formatter,
                               const pvc::CGeoPoint& point) const;
    virtual bool DatumToWgs84(pvc::CGeoPoint& result, const pvc::CGeoPoint& datumPoint,
                              const std::wstring& datumCode) const;
    // Each format once by name, with "WGE" and "<name> (WGS84)".
    virtual void ListFormatters(std::vector<LatLonFormatterPtr>& formatters, std::vector<std::wstring>& datumCodes,
                                std::vector<std::wstring>& titles) const;
    // Exactly WGS84: "WGE", "WGS84", "World Geodetic System 1984 (WGS84)".
    virtual void ListDatums(std::vector<std::wstring>& codes, std::vector<std::wstring>& shortNames,
                            std::vector<std::wstring>& longNames) const;
    // A national grid's own name, else the WGS84 name (long or short).
    virtual std::wstring Caption(const CLatLonFormatter& formatter, const std::wstring& datumCode,
                                 const std::wstring& notNamed, bool longName) const;

    // Writes the position and the caption that goes with it.
    void FormatPosition(std::wstring& text, std::wstring& caption, const pvc::CGeoPoint& point,
                        const std::wstring& datumCode, const std::wstring& notNamed, bool latitude = true,
                        bool longitude = true) const;

    // The selected format number; written without a range check.
    int SelectedFormat = 2;

protected:
    static std::wstring Wgs84Code();
    static std::wstring Wgs84ShortName();
    static std::wstring Wgs84LongName();

private:
    bool m_useWgs84 = true;
    std::vector<LatLonFormatterPtr> m_formatters;
    CCharacterSubstitutionTable m_table;
};

// The process-wide fallback format: DMMSS_SS with ".", "'", '"' and the
// symbol after the fraction; handed out without ownership.
LatLonFormatterPtr FallbackLatLonFormatter();

// The seven geodetic formats at their usual numbers (0 DMMSS_S, 1 DMM_MMM,
// 2 DMMSS_SS, 3 D_DDDDD, 5 DMM_MMMM, 6 D_DDDDDD; 4 DMM_M5 only when asked).
// typographic: "·", "′", "″" with the symbol before the fraction, else
// ".", "'", '"' with the symbol after it.
std::vector<CLatLonFormatterDB::Entry> GeodeticFormatEntries(bool withM5, bool typographic = false);

// The geodetic formats of the chart SDK's position database, in the order
// it offers them: 2 DMMSS_SS, 0 DMMSS_S, 5 DMM_MMMM, 1 DMM_MMM, [4 DMM_M5
// with the extra format], 6 D_DDDDDD, 3 D_DDDDD. The formats are those of
// GeodeticFormatEntries: with Unicode marks the typographic ones, else the
// plain ".", "'", '"' with the symbol after the fraction.
std::vector<CLatLonFormatterDB::Entry> MakeGeodeticFormatters(bool unicodeMarks, bool extraFormat);

} // namespace pvcui
