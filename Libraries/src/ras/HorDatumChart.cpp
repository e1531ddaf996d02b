/*
 * Converts positions between WGS84 and a chart panel's native datum by way of the panel's pixels:
 * one datum's map turns the position into a pixel, and the other datum's map turns that pixel back
 * into a position. The constructor takes the four maps from the panel and derives from its outline
 * an extent in each datum and an error distance. The maps work in seconds of arc and points in
 * degrees, hence the factor 3600 on the way in. Two free functions choose the datum object for a
 * panel and read its shift state.
 */
#include <ras/HorDatumChart.h>

#include <pvc/Angle.h>

#include <cmath>

#include "GeoPix_ImageSupport.h"

namespace ras {

namespace {

void HorDatumChartPixelOf(const CGeoPolyMap& map, double lonSeconds, double latSeconds, double& x, double& y)
{
    // The same wrapped longitude serves look-up and evaluation: 190 degrees is 684000 seconds and
    // becomes -612000, or -170 degrees.
    const double lon = geopiximage::WrapSecondsForEvaluation(lonSeconds);
    map.Blocks()[static_cast<size_t>(map.FindBlock(lon, latSeconds))].Evaluate(lon, latSeconds, x, y);
}

void HorDatumChartSecondsOf(const CPixelPolyMap& map, double x, double y, double& lon, double& lat)
{
    map.Blocks()[static_cast<size_t>(map.FindBlock(x, y))].Evaluate(x, y, lon, lat);
}

pvc::CGeoPoint HorDatumChartConvert(const CGeoPolyMap& toPixel, const CPixelPolyMap& fromPixel,
                                    const pvc::CGeoPoint& point)
{
    if (point.IsUndefined())
        return point;
    double x = 0.0, y = 0.0, lon = 0.0, lat = 0.0;
    // The pixel is kept as a fraction; rounding it would add up to half a pixel of error to the
    // result.
    HorDatumChartPixelOf(toPixel, point.Lon() * 3600.0, point.Lat() * 3600.0, x, y);
    HorDatumChartSecondsOf(fromPixel, x, y, lon, lat);
    return geopiximage::PointFromSeconds(lon, lat);
}

pvc::CGeoPos HorDatumChartPosOf(const CPixelPolyMap& map, const plat::gdi::Point& vertex)
{
    double lon = 0.0, lat = 0.0;
    HorDatumChartSecondsOf(map, vertex.X, vertex.Y, lon, lat);
    // The maps give longitude first, CGeoPos takes latitude first.
    return pvc::CGeoPos(pvc::LatToUnits(lat / 3600.0), pvc::LonToUnits(lon / 3600.0));
}

pvc::CGeoRect HorDatumChartJoin(const pvc::CGeoRect& extent, const pvc::CGeoRect& piece)
{
    // The first piece replaces the empty extent, so the result does not depend on what a union
    // with an empty rectangle gives.
    return extent.IsEmpty() ? piece : extent.Union(piece);
}

std::wstring HorDatumChartCode(const dag::CHorDatumID& id)
{
    std::wstring code = id.Code();
    const wchar_t letter = id.SubAreaLetter();
    // A space or a zero stands for no sub-area; otherwise code "EUR" with letter A becomes "EURA".
    if (letter != L' ' && letter != 0)
        code += letter;
    return code;
}

} // namespace

CHorDatumChart::CHorDatumChart(const CChartPanelGeometry& panel)
    : dag::CHorDatum(HorDatumChartCode(panel.datum), panel.datum.LongDescription(), panel.datum.ShortDescription(),
                     panel.datum.Region(), panel.datum.Variant()),
      m_wgs84GeoToPixel(panel.wgs84GeoToPixel),
      m_wgs84PixelToGeo(panel.wgs84PixelToGeo),
      m_nativeGeoToPixel(panel.nativeGeoToPixel),
      m_nativePixelToGeo(panel.nativePixelToGeo),
      m_shiftState(panel.shiftState)
{
    const auto& vertices = panel.outline.GetVertices();
    if (!vertices.empty()) {
        // Starting from the last vertex closes the outline: vertices A, B, C give the edges C-A,
        // A-B and B-C.
        pvc::CGeoPos previousWgs84 = HorDatumChartPosOf(m_wgs84PixelToGeo, vertices.back());
        pvc::CGeoPos previousNative = HorDatumChartPosOf(m_nativePixelToGeo, vertices.back());
        for (const auto& vertex : vertices) {
            const pvc::CGeoPos wgs84 = HorDatumChartPosOf(m_wgs84PixelToGeo, vertex);
            const pvc::CGeoPos native = HorDatumChartPosOf(m_nativePixelToGeo, vertex);
            m_wgs84Extent = HorDatumChartJoin(m_wgs84Extent, pvc::CGeoRect::FromCorners(wgs84, previousWgs84));
            m_nativeExtent = HorDatumChartJoin(m_nativeExtent, pvc::CGeoRect::FromCorners(native, previousNative));
            previousWgs84 = wgs84;
            previousNative = native;
        }
    }

    const plat::gdi::RectL bounds = panel.outline.GetBounds();
    // Added in 64 bits, since the sum of two edges can exceed 32. The halving drops any fraction:
    // 10 and 21 give 15.
    const double cx = static_cast<double>((int64_t{bounds.left} + bounds.right) / 2);
    const double cy = static_cast<double>((int64_t{bounds.top} + bounds.bottom) / 2);
    double d0u = 0, d1u = 0, d0v = 0, d1v = 0;
    m_nativePixelToGeo.Blocks()[static_cast<size_t>(m_nativePixelToGeo.FindBlock(cx, cy))].Derivatives(
        cx, cy, d0u, d1u, d0v, d1v);
    // The length of the latitude gradient at the centre, in seconds per pixel; dividing by 60
    // gives minutes of latitude, each about a nautical mile. Slopes of 3 and 4 give 5 seconds,
    // about 0.083 miles.
    m_errorDistance = pvc::CDistance(std::sqrt(d1u * d1u + d1v * d1v) / 60.0, pvc::DistanceUnits::NauticalMiles);
}

CHorDatumChart::~CHorDatumChart() = default;

bool CHorDatumChart::EllipsoidDifference(double& da, double& dfE4) const
{
    // The conversion uses maps instead of ellipsoid parameters, so there is no difference to
    // report.
    da = 0.0;
    dfE4 = 0.0;
    return false;
}

pvc::CGeoPoint CHorDatumChart::FromWGS84(const pvc::CGeoPoint& wgs84) const
{
    return HorDatumChartConvert(m_wgs84GeoToPixel, m_nativePixelToGeo, wgs84);
}

pvc::CGeoPoint CHorDatumChart::ToWGS84(const pvc::CGeoPoint& local) const
{
    // A round trip passes through all four maps, so it need not return exactly to its starting
    // point.
    return HorDatumChartConvert(m_nativeGeoToPixel, m_wgs84PixelToGeo, local);
}

bool CHorDatumChart::IsInExtent(const pvc::CGeoPoint& point, bool pointIsWGS84) const
{
    // The flag must match the datum of the point, since the point is tested as given, without
    // conversion.
    const pvc::CGeoRect& extent = pointIsWGS84 ? m_wgs84Extent : m_nativeExtent;
    double lat = 0.0, lon = 0.0;
    if (extent.IsEmpty() || !dag::ReadExtentDegrees(point, lat, lon))
        return false;
    return extent.ContainsPoint(point);
}

std::shared_ptr<const dag::CHorDatum> MakePanelDatum(const CChartPanelGeometry& panel)
{
    // A WGS84 panel needs no detour through pixels and gets the plain datum.
    if (panel.datum == dag::CHorDatumID::WGS84())
        return std::make_shared<const dag::CHorDatumWGS84>();
    return std::make_shared<const CHorDatumChart>(panel);
}

WGS84ShiftState DatumWGS84ShiftState(const dag::CHorDatum& datum)
{
    if (const auto* chart = dynamic_cast<const CHorDatumChart*>(&datum))
        return chart->GetWGS84ShiftState();
    // Any other kind of datum, including the plain WGS84 one made above, reports ChartShift.
    return ChartShift;
}

} // namespace ras
