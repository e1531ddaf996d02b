// The navy grid: a position as its distance north and east of an origin in
// data miles (1828.8 m), the quadrant named by a colour ("Red" north-west,
// "White" north-east, "Blue" south-east, "Green" south-west), written as
// "White 076.765 061.864" (east or west, then north or south, in thousandths
// of a data mile). North is the meridian arc along the origin's meridian of
// the point's transverse parametric latitude; east comes from a series in
// the cosine of the parametric latitude times the sine of the longitude
// difference. Values must lie strictly within 1000 data miles of the origin;
// a round trip within 500 data miles returns to about 1e-6 degree.
//
// The user gives a reference point and the grid values it is to have; the
// grid solves its origin from them by at most 30 corrective steps to 0.0001
// data mile. The definition is a settings text (Persist); the origin is not
// stored but solved again on reading.
#pragma once

#include <pvcui/LatLonFormatter.h>

#include <string>

namespace qvx { class CProfileString; }

namespace dag {

class CLatLonFmtGridNavy_User : public pvcui::CLatLonFormatter {
public:
    // The data mile in metres, as the grid computes with it.
    static constexpr double DataMile = 1828.7999999999997;

    // WGS84 ellipsoid on "WGE", origin and reference point 1 N 1 E, offsets 0.
    explicit CLatLonFmtGridNavy_User(const std::wstring& name);

    std::wstring Name() const override { return m_name; }
    bool IsNationalGrid() const override { return true; }
    bool SupportsDatum(const std::wstring& datumCode) const override { return datumCode == m_datumCode; }
    bool IsValidAt(const pvc::CGeoPoint& point) const override;
    PartType DefaultPart() const override { return GridNavy4; }
    void Layout(CA& words) const override;
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override;
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override;
    bool IsUserDefined() const override { return true; }
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override;
    // The Persist text as one wide string.
    void SerializeSettings(plat::mfc::CArchive& ar, bool storing) override;
    // name, datum code, 1, a, b, reference latitude, reference longitude,
    // north offset, east offset; reading solves the origin again.
    virtual void Persist(qvx::CProfileString& profile, bool write);

    // Meridian arc to the latitude (radians), metres.
    double MeridianArc(double latitude) const;
    // Data miles; both always written; true when both lie within 1000.
    bool GridFromGeo(double& north, double& east, const pvc::CGeoPoint& point) const;
    // False (point untouched) unless both lie strictly within 1000.
    bool GeoFromGrid(pvc::CGeoPoint& point, double north, double east) const;
    // Solves the origin so that the reference point gets the offsets.
    bool SetReference(const pvc::CGeoPoint& reference, double north, double east);

    void Origin(pvc::CGeoPoint& point) const { point.Set(m_lat0, m_lon0); }
    std::wstring DatumId() const { return m_datumCode; }

private:
    std::wstring m_name;
    std::wstring m_datumCode;
    double m_a;
    double m_b;
    double m_lat0;
    double m_lon0;
    double m_northOffset;
    double m_eastOffset;
    double m_refLat;
    double m_refLon;
};

} // namespace dag
