// Transverse Mercator grids: the projection by the classic series in powers
// of the longitude difference (to the sixth power forward, the seventh
// inverse, with an iterated footpoint latitude) and the British and Irish
// national grids with their numeric and lettered references.
//
// Within the national grids (a few degrees from the central meridian) the
// series agree with the exact projection to a few millimetres; at 3 degrees
// from the central meridian (a UTM zone's edge) the error stays below about
// 2 cm at low latitudes and grows with the distance from the meridian. The
// inverse footpoint is iterated to 1 mm of meridian arc.
//
// The national grids accept a point in three steps: a geographic box, the
// grid rectangle, and an area polygon in grid metres that cuts off the
// neighbouring country (a point on a polygon edge is inside).
#pragma once

#include <dag/LatLonFmtGrid.h>
#include <qvx/PlanePolygon.h>

#include <string>
#include <vector>

namespace dag {

class CLatLonFmtGridTransMercator : public CLatLonFmtGrid {
public:
    // Ellipsoid axes a, b (metres), scale F0 on the central meridian, true
    // origin lat0, lon0 (degrees) with grid values N0, E0 (metres).
    CLatLonFmtGridTransMercator(const std::wstring& name, const std::wstring& datumCode, double a, double b, double F0,
                                double lat0, double lon0, double N0, double E0);

    std::wstring Name() const override { return m_name; }
    bool IsNationalGrid() const override { return true; }
    // Exact, case-sensitive comparison with the grid's datum code.
    bool SupportsDatum(const std::wstring& datumCode) const override { return datumCode == m_datumCode; }
    // name, datum code, 1, a, b, F0, lat0, lon0, N0, E0.
    void Persist(qvx::CProfileString& profile, bool write) override;

    std::wstring DatumId() const override { return m_datumCode; }
    // GridRefused for a point more than 60 degrees from the central meridian.
    void GridFromGeo(double& northing, double& easting, const pvc::CGeoPoint& point) const override;
    // Undefined beyond 11000 km of northing or 21000 km of easting.
    void GeoFromGrid(pvc::CGeoPoint& point, double northing, double easting) const override;
    double ScaleFactor() const override { return m_F0; }
    void Origin(pvc::CGeoPoint& point) const override;

    // Meridional arc from phi0 to phi (radians), scaled by F0, metres.
    double MeridianArc(double phi, double phi0) const;

    // The series on any ellipsoid; angles in radians, P the longitude
    // difference from the central meridian, R the northing above N0 and Y
    // the easting from E0.
    static double MeridianArc(double a, double b, double F0, double phi, double phi0);
    static void Forward(double a, double b, double F0, double phi0, double phi, double P, double& northingAboveN0,
                        double& eastingFromE0);
    static void Inverse(double a, double b, double F0, double phi0, double R, double Y, double& phi, double& P);

protected:
    std::wstring m_name;
    std::wstring m_datumCode;
    double m_a;
    double m_b;
    double m_F0;
    double m_lat0;
    double m_lon0;
    double m_N0;
    double m_E0;
};

// A national grid on the transverse Mercator series: the British and Irish
// grids are both of this kind and differ only in their numbers. A point is
// accepted in three steps: the grid's own geographic area (each country
// draws it its own way), the grid rectangle from the false origin, and the
// area polygon in grid metres. The two text forms of a national grid, two
// numbers and a reference of 100 km square letters with five-digit groups,
// are built here from the part types and squares each form names.
class CLatLonFmtGridNational : public CLatLonFmtGridTransMercator {
public:
    // The boxes and the grid rectangle of a national grid.
    struct SLimits {
        // Projected only within these latitudes and longitudes (degrees).
        double latMin, latMax, lonMin, lonMax;
        // Unprojected only within these northings and eastings (metres).
        double northingMin, northingMax, eastingMin, eastingMax;
        // The grid rectangle: 0..northing, 0..easting; whether its north and
        // east sides belong to it.
        double gridNorthing, gridEasting;
        bool gridEndsIncluded;
    };

    // Outside the projection box: GridRefused (a refusal is never (0, 0),
    // which is a point of the grid).
    void GridFromGeo(double& northing, double& easting, const pvc::CGeoPoint& point) const override;
    // Undefined outside the grid values box.
    void GeoFromGrid(pvc::CGeoPoint& point, double northing, double easting) const override;
    bool IsValidAt(const pvc::CGeoPoint& point) const override;

    // Grid rectangle, then polygon.
    bool IsInGrid(double northing, double easting) const;
    const qvx::CPlanePolygon& Polygon() const { return m_polygon; }

protected:
    CLatLonFmtGridNational(const std::wstring& name, const std::wstring& datumCode, double a, double b, double F0,
                           double lat0, double lon0, double N0, double E0, const SLimits& limits,
                           const std::vector<plat::gdi::Point>& polygon);

    // The country's geographic area.
    virtual bool IsInNationalArea(const pvc::CGeoPoint& point) const = 0;

    // Area tests and projection; the truncated grid values on success.
    bool Project(const pvc::CGeoPoint& point, int32_t& n, int32_t& e) const;
    // Grid rectangle and polygon, then the inverse and the area test.
    bool Unproject(pvc::CGeoPoint& point, double northing, double easting) const;

    // The numeric form: easting and northing in whole metres, `digits`
    // wide, in the parts named.
    void NumericLayout(CA& words, PartType east, PartType north) const;
    bool NumericToParts(CParts& parts, const pvc::CGeoPoint& point, PartType east, PartType north) const;
    bool NumericFromParts(pvc::CGeoPoint& point, const CParts& parts, PartType east, PartType north) const;
    void NumericFormat(std::wstring& text, const pvc::CGeoPoint& point, PartType east, PartType north, int digits,
                       bool latitude, bool longitude) const;

    // The 100 km squares of the reference form: square number
    // columns * row + column, counted from a lettering origin northOffset and
    // eastOffset metres south and west of the false origin. The text is the
    // prefix, the 500 km square's letter when a row holds more than five
    // squares, the 100 km square's letter, then the easting and northing
    // within the square in five-digit groups.
    struct SSquares {
        PartType part;
        int32_t columns;
        int32_t northOffset;
        int32_t eastOffset;
        const wchar_t* prefix;
    };
    void ReferenceLayout(CA& words, const SSquares& squares) const;
    bool ReferenceToParts(CParts& parts, const pvc::CGeoPoint& point, const SSquares& squares) const;
    bool ReferenceFromParts(pvc::CGeoPoint& point, const CParts& parts, const SSquares& squares) const;
    void ReferenceFormat(std::wstring& text, const pvc::CGeoPoint& point, const SSquares& squares, bool latitude,
                         bool longitude) const;

private:
    SLimits m_limits;
    qvx::CPlanePolygon m_polygon;
};

// The British grid: Airy 1830, true origin 49 N 2 W; projected within
// 48..63 N, 12 W..5 E, unprojected within N -100 km..1400 km,
// E -100 km..800 km; grid rectangle 1300 km by 800 km, sides included.
class CLatLonFmtGridTransMercatorOSGB : public CLatLonFmtGridNational {
public:
    explicit CLatLonFmtGridTransMercatorOSGB(const std::wstring& name);

    // 49..61 N, 10 W..3 E less a corner of France.
    static bool IsInArea(const pvc::CGeoPoint& point);

protected:
    bool IsInNationalArea(const pvc::CGeoPoint& point) const override { return IsInArea(point); }
    // Square letters from 500 km south and 1000 km west of the false origin.
    static constexpr SSquares kSquares {GridSquare2, 25, 500000, 1000000, L""};
};

// British grid as two seven-digit numbers: "0530000 0180000".
class CLatLonFmtGridTransMercatorBNGNum : public CLatLonFmtGridTransMercatorOSGB {
public:
    CLatLonFmtGridTransMercatorBNGNum();
    PartType DefaultPart() const override { return GridCoordinate4; }
    void Layout(CA& words) const override { NumericLayout(words, GridCoordinate3, GridCoordinate4); }
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override
    {
        return NumericToParts(parts, point, GridCoordinate3, GridCoordinate4);
    }
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override
    {
        return NumericFromParts(point, parts, GridCoordinate3, GridCoordinate4);
    }
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override
    {
        NumericFormat(text, point, GridCoordinate3, GridCoordinate4, 7, latitude, longitude);
    }
};

// British grid reference: two square letters, then five-digit easting and
// northing within the 100 km square: "TQ 30000 80000".
class CLatLonFmtGridTransMercatorBNGRef : public CLatLonFmtGridTransMercatorOSGB {
public:
    CLatLonFmtGridTransMercatorBNGRef();
    PartType DefaultPart() const override { return GridReferenceDigits2; }
    void Layout(CA& words) const override { ReferenceLayout(words, kSquares); }
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override
    {
        return ReferenceToParts(parts, point, kSquares);
    }
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override
    {
        return ReferenceFromParts(point, parts, kSquares);
    }
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override
    {
        ReferenceFormat(text, point, kSquares, latitude, longitude);
    }
};

// The Irish grid: modified Airy, true origin 53.5 N 8 W; projected within
// 50..57 N, 12 W..3 W, unprojected within N -100 km..600 km,
// E -100 km..500 km; grid rectangle 500 km by 400 km, north and east sides
// excluded.
class CLatLonFmtGridTransMercatorIrish : public CLatLonFmtGridNational {
public:
    CLatLonFmtGridTransMercatorIrish(const std::wstring& name, const std::wstring& datumCode);

    // 50..56 N, 12 W..5 W.
    static bool IsInArea(const pvc::CGeoPoint& point);

protected:
    bool IsInNationalArea(const pvc::CGeoPoint& point) const override { return IsInArea(point); }
    // "I" and one square letter, counted from the false origin.
    static constexpr SSquares kSquares {GridSquare1, 5, 0, 0, L"I"};
};

// Irish grid as two six-digit numbers: "315904 234671".
class CLatLonFmtGridTransMercatorINGNum : public CLatLonFmtGridTransMercatorIrish {
public:
    CLatLonFmtGridTransMercatorINGNum();
    PartType DefaultPart() const override { return GridCoordinate2; }
    void Layout(CA& words) const override { NumericLayout(words, GridCoordinate1, GridCoordinate2); }
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override
    {
        return NumericToParts(parts, point, GridCoordinate1, GridCoordinate2);
    }
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override
    {
        return NumericFromParts(point, parts, GridCoordinate1, GridCoordinate2);
    }
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override
    {
        NumericFormat(text, point, GridCoordinate1, GridCoordinate2, 6, latitude, longitude);
    }

protected:
    CLatLonFmtGridTransMercatorINGNum(const std::wstring& name, const std::wstring& datumCode);
};

// Irish grid reference: "I" and the square letter, then five-digit groups:
// "IO 15904 34671".
class CLatLonFmtGridTransMercatorINGRef : public CLatLonFmtGridTransMercatorIrish {
public:
    CLatLonFmtGridTransMercatorINGRef();
    PartType DefaultPart() const override { return GridReferenceDigits2; }
    void Layout(CA& words) const override { ReferenceLayout(words, kSquares); }
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override
    {
        return ReferenceToParts(parts, point, kSquares);
    }
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override
    {
        return ReferenceFromParts(point, parts, kSquares);
    }
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override
    {
        ReferenceFormat(text, point, kSquares, latitude, longitude);
    }

protected:
    CLatLonFmtGridTransMercatorINGRef(const std::wstring& name, const std::wstring& datumCode);
};

// The same grids on the datum "OSI".
class CLatLonFmtGridTransMercatorINGNumOSI : public CLatLonFmtGridTransMercatorINGNum {
public:
    CLatLonFmtGridTransMercatorINGNumOSI();
};

class CLatLonFmtGridTransMercatorINGRefOSI : public CLatLonFmtGridTransMercatorINGRef {
public:
    CLatLonFmtGridTransMercatorINGRefOSI();
};

// The letter of the 5 x 5 square at column c (west to east) and row r
// (south to north), 0..4 each; the letter I is never used.
wchar_t GridSquareLetter(int column, int row);

} // namespace dag
