#include <ras/GeoPix_Image.h>

#include <geo/GeoLine.h>

namespace ras {

// Line and area projection: not yet built; every operation gives empty
// outputs and false.

bool CGeoPix_Image::ProjectVectorChartLine(geo::CPixelPolyLines& lines, geo::CVectorChartLine&) const
{
    lines.Clear();
    return false;
}

bool CGeoPix_Image::Line(geo::CPixelPolyLines& lines, const geo::CGeoLine& line) const
{
    return Line(lines, line, 0);
}

bool CGeoPix_Image::Line(geo::CPixelPolyLines& lines, const geo::CGeoLine&, int32_t) const
{
    lines.Clear();
    return false;
}

bool CGeoPix_Image::AreaParametricWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& edges,
                                            const geo::CGeoArea_Parametric&) const
{
    polygons.Clear();
    edges.Clear();
    return false;
}

bool CGeoPix_Image::AreaCylindricalWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& edges,
                                             const geo::CGeoArea_Cylindrical&) const
{
    polygons.Clear();
    edges.Clear();
    return false;
}

bool CGeoPix_Image::AreaRhumbWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& edges,
                                       const geo::CGeoArea_Rhumb&) const
{
    polygons.Clear();
    edges.Clear();
    return false;
}

bool CGeoPix_Image::ProjectVectorChartAreaWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& outline,
                                                    geo::CVectorChartArea&) const
{
    polygons.Clear();
    outline.Clear();
    return false;
}

bool CGeoPix_Image::ProjectVectorChartArea(CPixelPolygons& polygons, geo::CVectorChartArea&) const
{
    polygons.Clear();
    return false;
}

bool CGeoPix_Image::AreaParametric(CPixelPolygons& polygons, const geo::CGeoArea_Parametric&) const
{
    polygons.Clear();
    return false;
}

bool CGeoPix_Image::AreaCylindrical(CPixelPolygons& polygons, const geo::CGeoArea_Cylindrical&) const
{
    polygons.Clear();
    return false;
}

bool CGeoPix_Image::AreaRhumb(CPixelPolygons& polygons, const geo::CGeoArea_Rhumb&) const
{
    polygons.Clear();
    return false;
}

} // namespace ras
