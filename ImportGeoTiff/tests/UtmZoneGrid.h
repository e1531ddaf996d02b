// A UTM zone (18 N on WGS84) as a projected grid of its own kind, as a
// datum and grid choice might hand it to the chart creation: neither
// transverse Mercator nor Mercator nor Lambert to it.
#pragma once

#include <dag/LatLonFmtGrid.h>
#include <dag/LatLonFmtGridUTM.h>

#include <string>

namespace geotiff_test {

class CUtmZoneGrid : public dag::CLatLonFmtGrid {
public:
    std::wstring Name() const override { return L"UTM zone 18N"; }
    bool IsNationalGrid() const override { return false; }
    bool SupportsDatum(const std::wstring& code) const override { return m_utm.SupportsDatum(code); }
    bool IsValidAt(const pvc::CGeoPoint& point) const override { return m_utm.IsValidAt(point); }
    PartType DefaultPart() const override { return m_utm.DefaultPart(); }
    void Layout(CA& words) const override { m_utm.Layout(words); }
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override
    {
        return m_utm.ValueToParts(parts, point);
    }
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override
    {
        return m_utm.PartsToValue(point, parts);
    }
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override
    {
        m_utm.Format(text, point, latitude, longitude);
    }
    std::wstring DatumId() const override { return L"WGE"; }
    void GridFromGeo(double& northing, double& easting, const pvc::CGeoPoint& point) const override
    {
        const auto value = m_utm.GridFromGeo(point.Lat(), point.Lon());
        northing = value.northing;
        easting = value.easting;
    }
    void GeoFromGrid(pvc::CGeoPoint& point, double northing, double easting) const override
    {
        double lat = 0.0, lon = 0.0;
        m_utm.GeoFromGrid(18, true, northing, easting, lat, lon);
        point = pvc::CGeoPoint(lat, lon);
    }
    double ScaleFactor() const override { return 0.9996; }
    void Origin(pvc::CGeoPoint& point) const override { point = pvc::CGeoPoint(0.0, -75.0); }

private:
    dag::CLatLonFmtGridUTM_WGS84 m_utm{false, false};
};

} // namespace geotiff_test
