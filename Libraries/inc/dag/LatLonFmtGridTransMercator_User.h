// User-defined grids: a transverse Mercator grid whose ellipsoid, scale,
// origin, false origin, datum code and geographic box the user chooses,
// written as a seven-digit easting and northing ("0512345 5543210"). The
// projection and its accuracy are those of the transverse Mercator grids.
//
// A user grid accepts a point inside its box whose grid values lie within
// grid ranges derived from the box: the box's span on the grid widened on
// each side by a quarter of that span (by a thousandth for the Mercator
// user grid). A negative grid value is written as its value plus 10000000
// and read back as negative when it exceeds half of (maximum + 10000000).
// The definition is a settings text (Persist); the ranges are never stored
// but always derived again by SetArea.
#pragma once

#include <dag/LatLonFmtGridTransMercator.h>

#include <cstdint>
#include <string>

namespace dag {

// The box and grid ranges that every user grid shares, with the part,
// text and parse rules that follow from them.
class CUserGridArea {
public:
    // Degrees; the box never crosses the 180th meridian.
    double maxLat = 1.0;
    double minLat = 0.0;
    double maxLon = 1.0;
    double minLon = 0.0;
    // Metres.
    int32_t maxN = 500000;
    int32_t minN = 500000;
    int32_t maxE = 500000;
    int32_t minE = 500000;

    bool IsInBox(const pvc::CGeoPoint& point) const;
    bool IsInGridRange(double northing, double easting) const;
    // Orders and clamps the box and derives the ranges from the grid's
    // projection of its origin and of the box edges through it; the margin
    // on each side is the span divided by marginDivisor.
    void SetArea(const CLatLonFmtGrid& grid, double lat1, double lat2, double lon1, double lon2, double falseNorthing,
                 double falseEasting, int marginDivisor);

    static void Layout(pvcui::CLatLonFormatter::CA& words);
    bool ValueToParts(const CLatLonFmtGrid& grid, pvcui::CLatLonFormatter::CParts& parts,
                      const pvc::CGeoPoint& point) const;
    bool PartsToValue(const CLatLonFmtGrid& grid, pvc::CGeoPoint& point,
                      const pvcui::CLatLonFormatter::CParts& parts) const;
    void Format(const CLatLonFmtGrid& grid, std::wstring& text, const pvc::CGeoPoint& point, bool latitude,
                bool longitude) const;
};

class CLatLonFmtGridTransMercator_User : public CLatLonFmtGridTransMercator {
public:
    // WGS84 ellipsoid on "WGE", F0 0.996, origin 0.5 N 0.5 E at
    // (500000, 500000), box 0..1 N 0..1 E, all ranges 500000.
    explicit CLatLonFmtGridTransMercator_User(const std::wstring& name);
    // The given ellipsoid, scale, true origin and false origin; the second
    // text is the datum code; the box and ranges as above.
    CLatLonFmtGridTransMercator_User(const std::wstring& name, const std::wstring& datumCode, double a, double b,
                                     double F0, double lat0, double lon0, double N0, double E0);

    bool IsValidAt(const pvc::CGeoPoint& point) const override;
    PartType DefaultPart() const override { return GridCoordinate4; }
    void Layout(CA& words) const override { CUserGridArea::Layout(words); }
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override;
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override;
    bool IsUserDefined() const override { return true; }
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override;
    // 1, the transverse Mercator record, minLat, maxLat, minLon, maxLon. A
    // record whose first integer is not 1 is not read and leaves the grid
    // as it was.
    void Persist(qvx::CProfileString& profile, bool write) override;

    void SetArea(double lat1, double lat2, double lon1, double lon2);
    bool IsInBox(const pvc::CGeoPoint& point) const { return m_area.IsInBox(point); }
    bool IsInGridRange(double northing, double easting) const { return m_area.IsInGridRange(northing, easting); }
    const CUserGridArea& Area() const { return m_area; }

private:
    CUserGridArea m_area;
};

} // namespace dag
