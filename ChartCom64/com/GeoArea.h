// GeoArea, a closed area given by its vertices (a point collection of this
// server, shared with whoever else holds it), the kind of line between them
// and the vertices whose corners are rounded. The SDK builds great-circle or
// rhumb areas from it and hands out outlines through it.
#pragma once

#include "com/Atlx.h"

#include <ChartCom64.h>

#include <geo/GeoArea_Parametric.h>
#include <geo/GeoArea_Rhumb.h>
#include <pvc/GeoPoint.h>

#include <cstdint>
#include <vector>

namespace chartcom {

class CGeoArea : public atlx::CCoClassIDL<CGeoArea, IGeoArea, IID_IGeoArea, CLSID_GeoArea> {
public:
    ~CGeoArea() override;
    plat::com::HRESULT FinalConstruct();

    plat::com::HRESULT get_Points(IGeoPoints** points) override;
    plat::com::HRESULT put_Points(IGeoPoints* points) override;
    plat::com::HRESULT get_LineType(GeoLineType* type) override;
    plat::com::HRESULT put_LineType(GeoLineType type) override;
    plat::com::HRESULT get_PointsString(plat::com::BSTR* text) override;
    plat::com::HRESULT put_PointsString(plat::com::BSTR text) override;
    plat::com::HRESULT get_RoundedCornersString(plat::com::BSTR* text) override;
    plat::com::HRESULT put_RoundedCornersString(plat::com::BSTR text) override;

    // The position values of the vertices, in order.
    std::vector<pvc::CGeoPoint> GetPositions() const;
    const std::vector<int32_t>& RoundedCorners() const { return m_roundedCorners; }

    // The area on the parametric sphere or of rhumb lines. Vertices without
    // a position are left out, and the rounded corners follow the vertices
    // they name.
    geo::CGeoArea_Parametric BuildGreatCircleArea() const;
    geo::CGeoArea_Rhumb BuildRhumbArea() const;
    // The vertices become the start points of the outline's edges, in
    // order, in the area's own collection; the line type becomes GL_Rhumb.
    plat::com::HRESULT SetFromOutline(const std::vector<geo::CGeoArea_Parametric::CArcPoint>& outline);

private:
    IGeoPoints* m_points = nullptr;
    GeoLineType m_lineType = GL_Rhumb;
    std::vector<int32_t> m_roundedCorners;
};

} // namespace chartcom
