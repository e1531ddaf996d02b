// The user-defined Mercator grid: a Mercator projection with the user's
// ellipsoid, scale, central meridian, false origin, datum code and box,
// written as a seven-digit easting and northing like the user-defined
// transverse Mercator grid (whose box, range and text rules it shares; its
// grid ranges are widened by a thousandth of the box's span on each side).
#pragma once

#include <dag/LatLonFmtGridMercator.h>
#include <dag/LatLonFmtGridTransMercator_User.h>

#include <string>

namespace dag {

class CLatLonFmtGridMercator_User : public CLatLonFmtGridMercator {
public:
    // WGS84 ellipsoid on "WGE", k0 0.5, central meridian 0.5 E at
    // (500000, 500000), box 0..1 N 0..1 E, all ranges 500000.
    explicit CLatLonFmtGridMercator_User(const std::wstring& name);
    // The given ellipsoid, scale, central meridian and false origin; the
    // second text is the datum code; the box and ranges as above.
    CLatLonFmtGridMercator_User(const std::wstring& name, const std::wstring& datumCode, double a, double b, double k0,
                                double lon0, double N0, double E0);

    bool IsValidAt(const pvc::CGeoPoint& point) const override;
    PartType DefaultPart() const override { return GridCoordinate4; }
    void Layout(CA& words) const override { CUserGridArea::Layout(words); }
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override;
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override;
    bool IsUserDefined() const override { return true; }
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override;
    // 1, the Mercator record, minLat, maxLat, minLon, maxLon.
    void Persist(qvx::CProfileString& profile, bool write) override;

    void SetArea(double lat1, double lat2, double lon1, double lon2);
    bool IsInBox(const pvc::CGeoPoint& point) const { return m_area.IsInBox(point); }
    bool IsInGridRange(double northing, double easting) const { return m_area.IsInGridRange(northing, easting); }
    const CUserGridArea& Area() const { return m_area; }

private:
    CUserGridArea m_area;
};

} // namespace dag
