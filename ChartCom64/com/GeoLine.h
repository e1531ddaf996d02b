// GeoLine, a path between two points of this server along a great circle
// or a rhumb line on the WGS84 ellipsoid, with its length and its bearings
// at both ends. The end points are shared with whoever else holds them; the
// line notices a moved end at its next length or bearing query, when the
// end has moved more than 5 mm since the last computation.
#pragma once

#include "com/Atlx.h"

#include <ChartCom64.h>

#include <geo/GeoLine_GreatCircle.h>
#include <geo/GeoLine_Rhumb.h>
#include <pvc/GeoPoint.h>

namespace chartcom {

class CGeoLine : public atlx::CCoClassIDL<CGeoLine, IGeoLine, IID_IGeoLine, CLSID_GeoLine> {
public:
    ~CGeoLine() override;
    plat::com::HRESULT FinalConstruct();

    plat::com::HRESULT get_Point1(IGeoPoint** point) override { return GetEnd(m_point1, point); }
    plat::com::HRESULT put_Point1(IGeoPoint* point) override { return PutEnd(m_point1, point); }
    plat::com::HRESULT get_Point2(IGeoPoint** point) override { return GetEnd(m_point2, point); }
    plat::com::HRESULT put_Point2(IGeoPoint* point) override { return PutEnd(m_point2, point); }
    plat::com::HRESULT get_LineType(GeoLineType* type) override;
    plat::com::HRESULT put_LineType(GeoLineType type) override;
    plat::com::HRESULT SetPoint1(double LatGeodeticDegrees, double LonDegrees) override;
    plat::com::HRESULT SetPoint2(double LatGeodeticDegrees, double LonDegrees) override;
    plat::com::HRESULT get_LengthInMetres(double* metres) override;
    plat::com::HRESULT CreateFromBearingAndLength(GeoLineType LineType, IGeoPoint* pStart, double bearing,
                                                  double lengthInMeters) override;
    plat::com::HRESULT get_BearingStart(double* degrees) override;
    plat::com::HRESULT get_BearingEnd(double* degrees) override;

    // The lines between the position values of the two ends.
    geo::CGeoLine_GreatCircle BuildGreatCircle() const;
    geo::CGeoLine_GreatCircle BuildGreatCircleLine() const { return BuildGreatCircle(); }
    geo::CGeoLine_Rhumb BuildRhumbLine() const;

    // Brings length and bearings up to date with the ends and the line type.
    void Update();
    // How often length and bearings were computed (for tests).
    int Recomputations() const { return m_recomputations; }

private:
    static plat::com::HRESULT GetEnd(IGeoPoint* held, IGeoPoint** point);
    plat::com::HRESULT PutEnd(IGeoPoint*& slot, IGeoPoint* point);
    // Replaces the point in a slot by a new one at a latitude and longitude.
    plat::com::HRESULT ResetEndPoint(IGeoPoint*& slot, double lat, double lon);
    pvc::CGeoPoint Position(IGeoPoint* end) const;

    IGeoPoint* m_point1 = nullptr;
    IGeoPoint* m_point2 = nullptr;
    GeoLineType m_lineType = GL_Rhumb;
    double m_length = 0.0;
    double m_startBearing = 0.0;
    double m_endBearing = 0.0;
    // What length and bearings were last computed for.
    pvc::CGeoPoint m_computed1;
    pvc::CGeoPoint m_computed2;
    GeoLineType m_computedType = GL_Rhumb;
    int m_recomputations = 0;
};

} // namespace chartcom
