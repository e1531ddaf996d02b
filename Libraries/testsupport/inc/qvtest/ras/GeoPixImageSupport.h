// Fixtures of the raster image mapping tests: chart creators (north-up,
// rotated, with an inset, near 180 degrees, native datum apart from WGS84)
// and a panel built directly from linear maps for views the writer cannot
// make (world-wide small scales).
#pragma once

#include <ras/ChartData.h>
#include <ras/PolyMap.h>

#include <cmath>
#include <string>
#include <vector>

#include <qvtest/ras/MinimalChart.h>

namespace rastest {

// The minimal chart with a chosen reference (pixel (0, height)), rotation
// and optionally an inset panel (100..200 square) and a native datum whose
// positions lie (dLat, dLon) degrees from the WGS84 ones.
class CMappedChart : public CMinimalChart {
public:
    CMappedChart(const std::wstring& name, std::wstring folder, double lat, double lon, double rotationDegrees)
        : CMinimalChart(name, std::move(folder)), m_rotation(rotationDegrees)
    {
        reference.Set(lat, lon);
    }

    void GetLinearReference(int, int, pvc::CGeoPoint& position, double& rotation, double& scale) override
    {
        CArcCreate::GetLinearReference(0, 0, position, rotation, scale);
        position = m_nativeOffset ? m_native : reference;
        rotation = m_rotation;
        scale = linearScale;
    }
    void GetNativePolynomials(int p, int q, ras::CArcPolyCoef& pixelToGeo, ras::CArcPolyCoef& geoToPixel) override
    {
        if (!m_hasNative)
            return;
        m_nativeOffset = true;
        m_native.Set(reference.Lat() + m_dLat, reference.Lon() + m_dLon);
        CArcCreate::GetPolynomials(p, q, pixelToGeo, geoToPixel);
        m_nativeOffset = false;
    }
    void GetSubPanelCounts(std::vector<int32_t>& counts) override
    {
        counts.assign(m_inset ? 2 : 1, 1);
    }
    void GetPanelOutline(int panel, int subPanel, std::vector<plat::gdi::Point>& o) override
    {
        if (panel == 0)
            return CArcCreate::GetPanelOutline(panel, subPanel, o);
        o = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
    }

    void WithInset() { m_inset = true; }

    double linearScale = 10000.0;   // 2 m per chart pixel
    void WithNativeOffset(double dLat, double dLon)
    {
        m_hasNative = true;
        m_dLat = dLat;
        m_dLon = dLon;
    }

private:
    double m_rotation = 0.0;
    bool m_inset = false;
    bool m_hasNative = false;
    bool m_nativeOffset = false;
    double m_dLat = 0.0;
    double m_dLon = 0.0;
    pvc::CGeoPoint m_native;
};

// A panel of width x height chart pixels whose top-left pixel lies at
// (north, west) degrees, with secondsPerPixel of longitude along x and of
// latitude down y; one linear cell each way.
inline ras::CChartPanelGeometry LinearPanel(double north, double west, double secondsPerPixel, int32_t width,
                                            int32_t height, int32_t scale)
{
    ras::CChartPanelGeometry panel;
    panel.outline = qvx::CPlanePolygon(std::vector<plat::gdi::Point>{{0, 0}, {width, 0}, {width, height}, {0, height}});
    panel.scale = scale;
    ras::SPolyCoefBlock toGeo;
    toGeo.row[0][1] = secondsPerPixel;
    toGeo.row[0][ras::SPolyCoefBlock::kOffset] = west * 3600.0;
    toGeo.row[1][2] = -secondsPerPixel;
    toGeo.row[1][ras::SPolyCoefBlock::kOffset] = north * 3600.0;
    ras::SPolyCoefBlock toPixel;
    toPixel.x0 = west * 3600.0;
    toPixel.y0 = north * 3600.0;
    toPixel.row[0][1] = 1.0 / secondsPerPixel;
    toPixel.row[1][2] = -1.0 / secondsPerPixel;
    const double east = west + width * secondsPerPixel / 3600.0;
    const double south = north - height * secondsPerPixel / 3600.0;
    const pvc::CGeoRect rect = pvc::CGeoRect::FromAngles(north, south, east, west);
    panel.wgs84GeoToPixel.Build({ras::SGeoPolyCell{rect, toPixel}});
    panel.wgs84PixelToGeo.Build({ras::SPixelPolyCell{0, 0, width, height, toGeo}});
    panel.nativeGeoToPixel = panel.wgs84GeoToPixel;
    panel.nativePixelToGeo = panel.wgs84PixelToGeo;
    return panel;
}

} // namespace rastest
