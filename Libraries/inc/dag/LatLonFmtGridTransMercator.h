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

// The British grid: Airy 1830, true origin 49 N 2 W.
class CLatLonFmtGridTransMercatorOSGB : public CLatLonFmtGridTransMercator {
public:
    explicit CLatLonFmtGridTransMercatorOSGB(const std::wstring& name);

    // 48..63 N, 12 W..5 E, else GridRefused.
    void GridFromGeo(double& northing, double& easting, const pvc::CGeoPoint& point) const override;
    // Undefined outside N -100 km..1400 km, E -100 km..800 km.
    void GeoFromGrid(pvc::CGeoPoint& point, double northing, double easting) const override;
    bool IsValidAt(const pvc::CGeoPoint& point) const override;

    // 49..61 N, 10 W..3 E less a corner of France.
    static bool IsInArea(const pvc::CGeoPoint& point);
    // Grid rectangle, then polygon.
    bool IsInGrid(double northing, double easting) const;
    const qvx::CPlanePolygon& Polygon() const { return m_polygon; }

protected:
    // Area tests and projection; the truncated grid values on success.
    bool Project(const pvc::CGeoPoint& point, int32_t& n, int32_t& e) const;
    // Grid rectangle and polygon, then the inverse and the area test.
    bool Unproject(pvc::CGeoPoint& point, double northing, double easting) const;

private:
    qvx::CPlanePolygon m_polygon;
};

// British grid as two seven-digit numbers: "0530000 0180000".
class CLatLonFmtGridTransMercatorBNGNum : public CLatLonFmtGridTransMercatorOSGB {
public:
    CLatLonFmtGridTransMercatorBNGNum();
    PartType DefaultPart() const override { return GridCoordinate4; }
    void Layout(CA& words) const override;
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override;
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override;
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override;
};

// British grid reference: two square letters, then five-digit easting and
// northing within the 100 km square: "TQ 30000 80000".
class CLatLonFmtGridTransMercatorBNGRef : public CLatLonFmtGridTransMercatorOSGB {
public:
    CLatLonFmtGridTransMercatorBNGRef();
    PartType DefaultPart() const override { return GridReferenceDigits2; }
    void Layout(CA& words) const override;
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override;
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override;
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override;
};

// The Irish grid: modified Airy, true origin 53.5 N 8 W.
class CLatLonFmtGridTransMercatorIrish : public CLatLonFmtGridTransMercator {
public:
    CLatLonFmtGridTransMercatorIrish(const std::wstring& name, const std::wstring& datumCode);

    // 50..57 N, 12 W..3 W, else GridRefused. (A refusal is never (0, 0),
    // which is a point of the grid.)
    void GridFromGeo(double& northing, double& easting, const pvc::CGeoPoint& point) const override;
    // Undefined outside N -100 km..600 km, E -100 km..500 km.
    void GeoFromGrid(pvc::CGeoPoint& point, double northing, double easting) const override;
    bool IsValidAt(const pvc::CGeoPoint& point) const override;

    // 50..56 N, 12 W..5 W.
    static bool IsInArea(const pvc::CGeoPoint& point);
    bool IsInGrid(double northing, double easting) const;
    const qvx::CPlanePolygon& Polygon() const { return m_polygon; }

protected:
    bool Project(const pvc::CGeoPoint& point, int32_t& n, int32_t& e) const;
    bool Unproject(pvc::CGeoPoint& point, double northing, double easting) const;

private:
    qvx::CPlanePolygon m_polygon;
};

// Irish grid as two six-digit numbers: "315904 234671".
class CLatLonFmtGridTransMercatorINGNum : public CLatLonFmtGridTransMercatorIrish {
public:
    CLatLonFmtGridTransMercatorINGNum();
    PartType DefaultPart() const override { return GridCoordinate2; }
    void Layout(CA& words) const override;
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override;
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override;
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override;

protected:
    CLatLonFmtGridTransMercatorINGNum(const std::wstring& name, const std::wstring& datumCode);
};

// Irish grid reference: "I" and the square letter, then five-digit groups:
// "IO 15904 34671".
class CLatLonFmtGridTransMercatorINGRef : public CLatLonFmtGridTransMercatorIrish {
public:
    CLatLonFmtGridTransMercatorINGRef();
    PartType DefaultPart() const override { return GridReferenceDigits2; }
    void Layout(CA& words) const override;
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override;
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override;
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override;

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
