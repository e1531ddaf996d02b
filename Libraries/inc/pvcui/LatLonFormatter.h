// The interface of every way the system writes and reads a position: the
// geodetic latitude/longitude formats (LatLonFmtGeodetic.h) and the
// projected grids of the datum and grid layer, which implement it too.
//
// A format turns a CGeoPoint into integer parts (CPartsOfValue over the part
// codes 165..217 below), describes its text as a layout of words, turns
// parts back into a point and writes the position as text.
//
// Implementing a grid: derive from CLatLonFormatter, use the grid part codes
// (199..216) for the grid's own parts and LiteralText (217) for literal
// words, build the layout with CA::AddPart / CA::AddText and write numbers
// with pvcui::FormatZeroPadded. A format must not change after construction
// (it is shared between threads through shared pointers); SerializeSettings
// is for the user-defined grids, which keep their parameters.
#pragma once

#include <mfcx/MultiWordFormatter.h>
#include <pvc/GeoPoint.h>

#include <memory>
#include <string>

namespace pvcui {

class CLatLonFormatter : public mfcx::CMultiWordFormatter {
public:
    enum PartType : int32_t {
        LatDegrees = 165,
        LatDegreeFraction5 = 167,
        LatDegreeFraction6 = 168,
        LatMinutes = 170,
        LatMinuteFraction5Steps = 172,   // hundredths of a minute in steps of 5
        LatMinuteFraction3 = 174,
        LatMinuteFraction4 = 175,
        LatSeconds = 177,
        LatSecondFraction1 = 178,
        LatSecondFraction2 = 179,
        LatHemisphere = 181,             // 0 north, 1 south
        LonDegrees = 182,
        LonDegreeFraction5 = 184,
        LonDegreeFraction6 = 185,
        LonMinutes = 187,
        LonMinuteFraction5Steps = 189,
        LonMinuteFraction3 = 191,
        LonMinuteFraction4 = 192,
        LonSeconds = 194,
        LonSecondFraction1 = 195,
        LonSecondFraction2 = 196,
        LonHemisphere = 198,             // 0 east, 1 west
        // Grid parts (datum and grid layer).
        GridZone1 = 199,
        GridZone2 = 200,
        GridLatitudeBand = 201,
        GridSquare1 = 202,
        GridSquare2 = 203,
        GridSquare3 = 204,
        GridReferenceDigits1 = 205,
        GridReferenceDigits2 = 206,
        GridCoordinate1 = 207,
        GridCoordinate2 = 208,
        GridCoordinate3 = 209,
        GridCoordinate4 = 210,
        GridCoordinate5 = 211,
        GridNavy1 = 212,
        GridNavy2 = 213,
        GridNavy3 = 214,
        GridNavy4 = 215,
        GridNavy5 = 216,
        LiteralText = 217,
        // Offset from a latitude code to its longitude code.
        LonOffset = 17
    };

    using CParts = CPartsOfValue<PartType, 165, 217>;

    // Display name of the format.
    virtual std::wstring Name() const = 0;
    // True for a national or user-defined projected grid, whose own name is
    // the caption of a position instead of a datum name.
    virtual bool IsNationalGrid() const = 0;
    // Whether the format can be used on the datum with this code ("WGE", ...).
    virtual bool SupportsDatum(const std::wstring& datumCode) const = 0;
    // Whether the format can express this position.
    virtual bool IsValidAt(const pvc::CGeoPoint& point) const = 0;
    // A part type the format designates (182 for the geodetic formats).
    virtual PartType DefaultPart() const = 0;
    // Appends the format's words to the list.
    virtual void Layout(CA& words) const = 0;
    virtual bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const = 0;
    virtual bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const = 0;
    // Stores or loads the format's own settings; nothing by default.
    virtual void SerializeSettings(plat::mfc::CArchive& ar, bool storing);
    virtual bool IsUserDefined() const { return false; }
    // Writes the latitude and/or the longitude word of the position.
    virtual void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const = 0;

    // The names the formatter database asks by: a regional format is listed
    // whatever the datum filter and names a position by its own name; a
    // format can format a point it can express.
    bool IsRegional() const { return IsNationalGrid(); }
    bool CanFormat(const pvc::CGeoPoint& point) const { return IsValidAt(point); }
};

// Writes the position with the formatter and returns the text.
std::wstring& FormatLatLon(const pvc::CGeoPoint& point, std::wstring& text, const CLatLonFormatter& formatter,
                           bool latitude = true, bool longitude = true);

} // namespace pvcui
