// A hydrographic office's horizontal datums, read from three comma-separated
// tables in one folder: "Ellipsoids.csv" (a header line, then name, a text,
// semi-major axis, inverse flattening, a text), "Areas.csv" (validity areas,
// one vertex a line, a line with a code starting the next area) and
// "Datums.csv" (six header lines, then one datum a line with its ellipsoid,
// shift, rotations, scale, code and two sample positions). Every datum line
// becomes one datum object for each of its validity areas, and the datum is
// valid only inside that area. Any fault of the tables ends the whole load
// with an env::CExceptionUser whose context trail names the file, the line
// and the datum or area concerned; no partial list is ever returned.
#pragma once

#include <dag/HorizontalDatumThreeTerm.h>

#include <pvc/GeoPoint.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace geotiff {

// The office abbreviation of the outer context text, "Loading <office>
// Horizontal Datum information".
extern const wchar_t* const HorDatumTablesOffice;

class CHorDatumTables {
public:
    // The numbers of a record before they are read.
    static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

    struct SEllipsoid {
        std::wstring name;
        std::wstring text2;
        double semiMajorAxis = 0.0;      // metres
        double inverseFlattening = 0.0;
        std::wstring text5;
    };

    struct SArea {
        std::wstring name;
        std::wstring code;
        std::wstring text3;
        std::wstring region;
        bool world = false;              // region "World" in any letter case
        double dX = kUnset, dY = kUnset, dZ = kUnset;   // shift published for the area, metres
        double accuracy = kUnset;         // of that shift, metres
        std::vector<pvc::CGeoPoint> vertices;
    };

    struct SDatum {
        std::wstring name;               // short name
        std::wstring description;        // long name
        std::wstring variant;            // what follows the common stem of the descriptions
        std::wstring ellipsoid;
        double dX = kUnset, dY = kUnset, dZ = kUnset;      // metres
        double rX = kUnset, rY = kUnset, rZ = kUnset;      // seconds of arc
        double scale = kUnset;                           // parts per million
        std::wstring code;               // three letters, or three and a variant letter
        pvc::CGeoPoint firstSample;      // undefined when the datum has none
        pvc::CGeoPoint secondSample;
    };

    // Ellipsoids by name; areas under the first three characters of their
    // code (the whole code when shorter); datums under their code. Equal
    // keys keep file order.
    using EllipsoidMap = std::map<std::wstring, SEllipsoid>;
    using AreaMap = std::multimap<std::wstring, SArea>;
    using DatumMap = std::multimap<std::wstring, SDatum>;

    // Loads the tables of the folder (its text ends with the separator, the
    // file names are appended to it as they are) and builds the datums.
    explicit CHorDatumTables(const std::wstring& folder);

    const std::wstring& GetFolder() const { return m_folder; }
    // In code order, file order within a code, and one datum per selected
    // area in the areas' order.
    const dag::HorDatumList& GetDatums() const { return m_datums; }

    static EllipsoidMap LoadEllipsoids(const std::wstring& path);
    static AreaMap LoadAreas(const std::wstring& path);
    static DatumMap LoadDatums(const std::wstring& path);

    // The areas of a datum, in stored order: among the areas stored under
    // the datum's base code (a four-character code's first three letters),
    // those whose published shift lies within 0.1 m (0.01 m^2) of the best
    // match, provided the best lies within 0.1 m of the datum's own shift;
    // of these, only those holding the first sample position when any does.
    static AreaMap SelectAreas(const AreaMap& areas, const SDatum& datum);

private:
    std::wstring m_folder;
    dag::HorDatumList m_datums;
};

// The datums of the tables in the folder (CHorDatumTables).
dag::HorDatumList LoadHorDatumTables(const std::wstring& folder);

// A vertex of Areas.csv from its eight texts: degrees, minutes, seconds and
// hemisphere ("N", "S", or "N/S" at latitude 0 only) of the latitude, then
// of the longitude ("E", "W", or "E/W" at 0 or 180 degrees only), letters in
// any case. A number text that is not wholly a decimal number reads as 0.
pvc::CGeoPoint ParseAreaVertex(const std::wstring& latDegrees, const std::wstring& latMinutes,
                               const std::wstring& latSeconds, const std::wstring& latHemisphere,
                               const std::wstring& lonDegrees, const std::wstring& lonMinutes,
                               const std::wstring& lonSeconds, const std::wstring& lonHemisphere);

// A sample position of Datums.csv: "<degrees> <minutes> N|S" and
// "<degrees> <minutes> E|W", blanks between the tokens.
pvc::CGeoPoint ParseSamplePosition(const std::wstring& latitude, const std::wstring& longitude);

} // namespace geotiff
