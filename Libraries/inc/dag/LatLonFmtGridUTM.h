// The universal grids: UTM references (zone, latitude band or hemisphere,
// easting, northing) and MGRS references (zone, band, 100 km square letters,
// easting and northing within the square), one class per ellipsoid so that
// one format serves every datum on that ellipsoid.
//
// The projection is the transverse Mercator series of the national grids
// with scale 0.9996 on the zone's central meridian; against the exact
// projection it is good to about a centimetre near a zone's central meridian
// and to a few centimetres at its edges at ordinary latitudes. MGRS zones
// follow the Norway and Svalbard exceptions; UTM zones do not. An optional
// next-zone rule writes a point within 40 km of a zone's edge in the
// neighbouring zone.
#pragma once

#include <pvcui/LatLonFormatter.h>

#include <initializer_list>
#include <set>
#include <string>

namespace qvx { class CProfileString; }

namespace dag {

class CLatLonFmtGridUTM : public pvcui::CLatLonFormatter {
public:
    // Zone, band index (0..19 of "CDEFGHJKLMNPQRSTUVWX") and grid values.
    struct SGridValue {
        int zone = 0;
        int band = 0;
        double northing = 0.0;
        double easting = 0.0;
    };

    std::wstring Name() const override;
    bool IsNationalGrid() const override { return false; }
    bool SupportsDatum(const std::wstring& datumCode) const override { return m_datumCodes.count(datumCode) != 0; }
    // -80..84 degrees of latitude.
    bool IsValidAt(const pvc::CGeoPoint& point) const override;
    PartType DefaultPart() const override { return GridCoordinate4; }
    void Layout(CA& words) const override;
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override;
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override;
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override;
    // The universal grids keep no definition.
    void SerializeSettings(plat::mfc::CArchive&, bool) override {}
    virtual void Persist(qvx::CProfileString&, bool) {}

    // The zone of a position (degrees): plain zones of 6 degrees here.
    virtual int Zone(double latitude, double longitude) const;

    SGridValue GridFromGeo(double latitude, double longitude) const;
    // Latitude and longitude in degrees; no range checks.
    void GeoFromGrid(int zone, bool northern, double northing, double easting, double& latitude,
                     double& longitude) const;
    // The position (degrees) a reference names: the centre of its 1 m cell at
    // (northing, easting). A cell whose centre lies just beyond 80 S or 84 N
    // but whose area reaches the band names the part inside it, on the limit.
    // False for a cell wholly outside the band.
    bool CellPosition(int zone, bool northern, double northing, double easting, double& latitude,
                      double& longitude) const;
    double MeridianArc(double phi, double phi0) const;
    bool IsNextZone() const { return m_nextZone; }
    bool ShowsCentralMeridian() const { return m_centralMeridian; }
    double SemiMajorAxis() const { return m_a; }
    double SemiMinorAxis() const { return m_b; }

protected:
    CLatLonFmtGridUTM(double a, double b, std::initializer_list<const wchar_t*> datumCodes, bool centralMeridian,
                      bool nextZone);

    double m_a;
    double m_b;
    std::set<std::wstring> m_datumCodes;
    bool m_centralMeridian;
    bool m_nextZone;
};

class CLatLonFmtGridMGRS : public CLatLonFmtGridUTM {
public:
    std::wstring Name() const override;
    PartType DefaultPart() const override { return GridReferenceDigits1; }
    void Layout(CA& words) const override;
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override;
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override;
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override;
    // With the exceptions of south-west Norway and Svalbard.
    int Zone(double latitude, double longitude) const override;

    int RowOffset() const { return m_rowOffset; }

protected:
    CLatLonFmtGridMGRS(double a, double b, std::initializer_list<const wchar_t*> datumCodes, bool nextZone,
                       int rowOffset);

    int m_rowOffset;
};

class CLatLonFmtGridUTM_Bessel1841 : public CLatLonFmtGridUTM {
public:
    CLatLonFmtGridUTM_Bessel1841(bool centralMeridian, bool nextZone);
};
class CLatLonFmtGridUTM_Bessel1841Namibia : public CLatLonFmtGridUTM {
public:
    CLatLonFmtGridUTM_Bessel1841Namibia(bool centralMeridian, bool nextZone);
};
class CLatLonFmtGridUTM_GRS80 : public CLatLonFmtGridUTM {
public:
    CLatLonFmtGridUTM_GRS80(bool centralMeridian, bool nextZone);
};
class CLatLonFmtGridUTM_International1924 : public CLatLonFmtGridUTM {
public:
    CLatLonFmtGridUTM_International1924(bool centralMeridian, bool nextZone);
};
class CLatLonFmtGridUTM_WGS84 : public CLatLonFmtGridUTM {
public:
    CLatLonFmtGridUTM_WGS84(bool centralMeridian, bool nextZone);
};

class CLatLonFmtGridMGRS_Bessel1841 : public CLatLonFmtGridMGRS {
public:
    explicit CLatLonFmtGridMGRS_Bessel1841(bool nextZone);
};
class CLatLonFmtGridMGRS_Bessel1841Namibia : public CLatLonFmtGridMGRS {
public:
    explicit CLatLonFmtGridMGRS_Bessel1841Namibia(bool nextZone);
};
class CLatLonFmtGridMGRS_GRS80 : public CLatLonFmtGridMGRS {
public:
    explicit CLatLonFmtGridMGRS_GRS80(bool nextZone);
};
class CLatLonFmtGridMGRS_International1924 : public CLatLonFmtGridMGRS {
public:
    explicit CLatLonFmtGridMGRS_International1924(bool nextZone);
};
class CLatLonFmtGridMGRS_WGS84 : public CLatLonFmtGridMGRS {
public:
    explicit CLatLonFmtGridMGRS_WGS84(bool nextZone);
};

} // namespace dag
