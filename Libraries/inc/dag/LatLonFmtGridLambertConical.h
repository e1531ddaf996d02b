// Lambert conformal conic grids with one standard parallel (the latitude of
// origin, where the scale is k0): the projection in closed form, the six
// national grids of Algeria, Morocco and Tunisia (a north and a south zone
// each, with a geographic area test and an area polygon in grid metres), and
// the user-defined Lambert grid.
//
// The forward projection is exact; the inverse takes the conformal latitude
// in closed form and returns to the geodetic latitude by a series to the
// fourth power of e^2, good to well below a millimetre. Grid values at or
// beyond the apex of the cone have no position: the inverse leaves the point
// undefined there, as it does for a degenerate cone (latitude of origin 0).
#pragma once

#include <dag/LatLonFmtGrid.h>
#include <dag/LatLonFmtGridTransMercator_User.h>
#include <qvx/PlanePolygon.h>

#include <string>
#include <vector>

namespace dag {

class CLatLonFmtGridLambertConical : public CLatLonFmtGrid {
public:
    CLatLonFmtGridLambertConical(const std::wstring& name, const std::wstring& datumCode, double a, double b,
                                 double k0, double lat0, double lon0, double N0, double E0);

    // Copies the parameters and derives the cone.
    void Init(const std::wstring& name, const std::wstring& datumCode, double a, double b, double k0, double lat0,
              double lon0, double N0, double E0);

    std::wstring Name() const override { return m_name; }
    bool IsNationalGrid() const override { return true; }
    bool SupportsDatum(const std::wstring& datumCode) const override { return datumCode == m_datumCode; }
    // name, datum code, 1, a, b, k0, lat0, lon0, N0, E0.
    void Persist(qvx::CProfileString& profile, bool write) override;

    std::wstring DatumId() const override { return m_datumCode; }
    void GridFromGeo(double& northing, double& easting, const pvc::CGeoPoint& point) const override;
    // Undefined beyond 11000 km of northing or 21000 km of easting, and at
    // or beyond the apex.
    void GeoFromGrid(pvc::CGeoPoint& point, double northing, double easting) const override;
    double ScaleFactor() const override { return m_k0; }
    void Origin(pvc::CGeoPoint& point) const override;

    void FalseOrigin(double& N0, double& E0) const;

protected:
    std::wstring m_name;
    std::wstring m_datumCode;
    double m_a = 0.0;
    double m_b = 0.0;
    double m_k0 = 0.0;
    double m_lat0 = 0.0;
    double m_lon0 = 0.0;
    double m_N0 = 0.0;
    double m_E0 = 0.0;
    double m_e2 = 0.0;
    double m_e = 0.0;
    double m_n = 0.0;
    double m_invN = 0.0;
    double m_rho0 = 0.0;
    double m_F = 0.0;
    double m_c1 = 0.0, m_c2 = 0.0, m_c3 = 0.0, m_c4 = 0.0;
};

// The national grids: constants, area test, polygon and the integer rules of
// their texts (some show a negative value shifted by 1000000).
class CLatLonFmtGridLambertConicalNational : public CLatLonFmtGridLambertConical {
public:
    bool IsValidAt(const pvc::CGeoPoint& point) const override;
    PartType DefaultPart() const override;
    void Layout(CA& words) const override;
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override;
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override;
    // Easting, " ", northing, then the zone's suffix (" (N Algerie)") when
    // both are written.
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override;

    virtual bool IsInArea(const pvc::CGeoPoint& point) const = 0;
    const qvx::CPlanePolygon& Polygon() const { return m_polygon; }
    const std::wstring& Suffix() const { return m_suffix; }

protected:
    enum class Shift { None, Easting, Northing };

    CLatLonFmtGridLambertConicalNational(const std::wstring& name, const std::wstring& datumCode, double k0,
                                         double lat0, double lon0, const std::wstring& suffix,
                                         const std::vector<plat::gdi::Point>& polygon, Shift shift,
                                         bool sevenDigits);

private:
    bool Project(const pvc::CGeoPoint& point, int32_t& n, int32_t& e) const;

    qvx::CPlanePolygon m_polygon;
    std::wstring m_suffix;
    Shift m_shift;
    bool m_sevenDigits;
};

class CLatLonFmtGridLambertConicalNAlgerie : public CLatLonFmtGridLambertConicalNational {
public:
    CLatLonFmtGridLambertConicalNAlgerie();
    bool IsInArea(const pvc::CGeoPoint& point) const override;
};
class CLatLonFmtGridLambertConicalSAlgerie : public CLatLonFmtGridLambertConicalNational {
public:
    CLatLonFmtGridLambertConicalSAlgerie();
    bool IsInArea(const pvc::CGeoPoint& point) const override;
};
class CLatLonFmtGridLambertConicalNMaroc : public CLatLonFmtGridLambertConicalNational {
public:
    CLatLonFmtGridLambertConicalNMaroc();
    bool IsInArea(const pvc::CGeoPoint& point) const override;
};
class CLatLonFmtGridLambertConicalSMaroc : public CLatLonFmtGridLambertConicalNational {
public:
    CLatLonFmtGridLambertConicalSMaroc();
    bool IsInArea(const pvc::CGeoPoint& point) const override;
};
class CLatLonFmtGridLambertConicalNTunisie : public CLatLonFmtGridLambertConicalNational {
public:
    CLatLonFmtGridLambertConicalNTunisie();
    bool IsInArea(const pvc::CGeoPoint& point) const override;
};
class CLatLonFmtGridLambertConicalSTunisie : public CLatLonFmtGridLambertConicalNational {
public:
    CLatLonFmtGridLambertConicalSTunisie();
    bool IsInArea(const pvc::CGeoPoint& point) const override;
};

// The user-defined Lambert grid: seven-digit easting and northing within a
// box and the grid ranges derived from it (a quarter of the span as margin).
class CLatLonFmtGridLambertConical_User : public CLatLonFmtGridLambertConical {
public:
    // WGS84 ellipsoid on "WGE", k0 0.996, origin 0.5 N 0.5 E at
    // (500000, 500000), box 0..1 N 0..1 E, all ranges 500000.
    explicit CLatLonFmtGridLambertConical_User(const std::wstring& name);
    // The given ellipsoid, scale, true origin and false origin; the second
    // text is the datum code; the box and ranges as above.
    CLatLonFmtGridLambertConical_User(const std::wstring& name, const std::wstring& datumCode, double a, double b,
                                      double k0, double lat0, double lon0, double N0, double E0);

    bool IsValidAt(const pvc::CGeoPoint& point) const override;
    PartType DefaultPart() const override { return GridCoordinate4; }
    void Layout(CA& words) const override { CUserGridArea::Layout(words); }
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override;
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override;
    bool IsUserDefined() const override { return true; }
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override;
    // 1, the Lambert record, south, north, west, east.
    void Persist(qvx::CProfileString& profile, bool write) override;

    void SetArea(double lat1, double lat2, double lon1, double lon2);
    bool IsInBox(const pvc::CGeoPoint& point) const { return m_area.IsInBox(point); }
    const CUserGridArea& Area() const { return m_area; }

private:
    CUserGridArea m_area;
};

} // namespace dag
