// The area projections of a view that walks its own clip vertices: vector
// chart, parametric, cylindrical and rhumb areas, each with and without its
// edges, all run by the area drivers (GeoPixAreaDrivers.h) on the view
// itself, so that every such view projects areas by one rule. A view
// derives from CAreaDrivenView<View, Base> (Base its own base, whose
// constructors are kept), befriends geo::CAreaDrivers, declares
// "extern template class geo::CAreaDrivenView<View, Base>;" after itself
// and instantiates it where its ProjectPieceWithEdges is defined, after
// including GeoPixAreaDrivers.h.
#pragma once

class CPixelPolygons;

namespace geo {

class CGeoArea_Cylindrical;
class CGeoArea_Parametric;
class CGeoArea_Rhumb;
class CPixelPolyLines;
class CVectorChartArea;
template <class TView>
struct CAreaDrivers;

template <class TView, class TBase>
class CAreaDrivenView : public TBase {
public:
    using TBase::TBase;

    bool ProjectVectorChartAreaWithEdges(CPixelPolygons& polygons, CPixelPolyLines& outline,
                                         CVectorChartArea& area) const override;
    bool ProjectVectorChartArea(CPixelPolygons& polygons, CVectorChartArea& area) const override;
    bool AreaParametric(CPixelPolygons& polygons, const CGeoArea_Parametric& area) const override;
    bool AreaParametricWithEdges(CPixelPolygons& polygons, CPixelPolyLines& edges,
                                 const CGeoArea_Parametric& area) const override;
    bool AreaCylindrical(CPixelPolygons& polygons, const CGeoArea_Cylindrical& area) const override;
    bool AreaCylindricalWithEdges(CPixelPolygons& polygons, CPixelPolyLines& edges,
                                  const CGeoArea_Cylindrical& area) const override;
    bool AreaRhumb(CPixelPolygons& polygons, const CGeoArea_Rhumb& area) const override;
    bool AreaRhumbWithEdges(CPixelPolygons& polygons, CPixelPolyLines& edges,
                            const CGeoArea_Rhumb& area) const override;

protected:
    CAreaDrivenView() = default;
    CAreaDrivenView(const CAreaDrivenView&) = default;

private:
    const TView& View() const { return static_cast<const TView&>(*this); }
};

} // namespace geo
