#include "com/GeoLine.h"

#include "com/GeoPoint.h"

#include <cmath>
#include <limits>

namespace chartcom {

using namespace plat::com;

namespace {

// An end that moved less than this since the last computation keeps the
// computed length and bearings.
const pvc::CDistance kEndTolerance = pvc::CDistance::Metres(0.005);

double NormalisedBearing(double degrees)
{
    double bearing = std::fmod(degrees, 360.0);
    if (bearing < 0.0)
        bearing += 360.0;
    return bearing;
}

// The bearing of travel on arrival at the end: the bearing from the end
// towards the start, turned round.
double ArrivalBearing(const geo::CGeoLine& line, const pvc::CGeoPoint& start, const pvc::CGeoPoint& end)
{
    return NormalisedBearing(line.Bearing(end, start).Degrees() + 180.0);
}

bool Moved(const pvc::CGeoPoint& now, const pvc::CGeoPoint& computed)
{
    return !now.IsDefined() || !computed.IsDefined() || now.IsFurtherThan(computed, kEndTolerance);
}

} // namespace

CGeoLine::~CGeoLine()
{
    if (m_point1)
        m_point1->Release();
    if (m_point2)
        m_point2->Release();
}

HRESULT CGeoLine::FinalConstruct()
{
    const HRESULT hr = ResetEndPoint(m_point1, 0.0, 0.0);
    return FAILED(hr) ? hr : ResetEndPoint(m_point2, 0.0, 0.0);
}

HRESULT CGeoLine::ResetEndPoint(IGeoPoint*& slot, double lat, double lon)
{
    IGeoPoint* made = nullptr;
    const HRESULT hr = CGeoPoint::Create(lat, lon, &made);
    if (FAILED(hr))
        return hr;
    if (slot)
        slot->Release();
    slot = made;
    return S_OK;
}

HRESULT CGeoLine::GetEnd(IGeoPoint* held, IGeoPoint** point)
{
    if (!point)
        return E_POINTER;
    *point = held;
    if (held)
        held->AddRef();
    return S_OK;
}

HRESULT CGeoLine::PutEnd(IGeoPoint*& slot, IGeoPoint* point)
{
    // The position is read through the point's implementation, so only a
    // point of this server will do.
    if (!point || !atlx::Resolve<CGeoPoint>(point))
        return E_INVALIDARG;
    point->AddRef();
    if (slot)
        slot->Release();
    slot = point;
    Update();
    return S_OK;
}

pvc::CGeoPoint CGeoLine::Position(IGeoPoint* end) const
{
    const CGeoPoint* point = atlx::Resolve<CGeoPoint>(end);
    return point ? point->GetPosition() : pvc::CGeoPoint();
}

HRESULT CGeoLine::get_LineType(GeoLineType* type)
{
    if (!type)
        return E_POINTER;
    *type = m_lineType;
    return S_OK;
}

HRESULT CGeoLine::put_LineType(GeoLineType type)
{
    if (type != m_lineType) {
        m_lineType = type;
        Update();
    }
    return S_OK;
}

HRESULT CGeoLine::SetPoint1(double LatGeodeticDegrees, double LonDegrees)
{
    const HRESULT hr = ResetEndPoint(m_point1, LatGeodeticDegrees, LonDegrees);
    if (SUCCEEDED(hr))
        Update();
    return hr;
}

HRESULT CGeoLine::SetPoint2(double LatGeodeticDegrees, double LonDegrees)
{
    const HRESULT hr = ResetEndPoint(m_point2, LatGeodeticDegrees, LonDegrees);
    if (SUCCEEDED(hr))
        Update();
    return hr;
}

void CGeoLine::Update()
{
    const pvc::CGeoPoint start = Position(m_point1);
    const pvc::CGeoPoint end = Position(m_point2);
    if (!Moved(start, m_computed1) && !Moved(end, m_computed2) && m_lineType == m_computedType)
        return;
    ++m_recomputations;
    m_computed1 = start;
    m_computed2 = end;
    m_computedType = m_lineType;
    if (!start.IsDefined() || !end.IsDefined()) {
        // No position, no length: never a made-up value.
        m_length = m_startBearing = m_endBearing = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    if (m_lineType == GL_GreatCircle) {
        const geo::CGeoLine_GreatCircle line(start, end);
        m_length = line.Length(start, end).GetMetres();
        m_startBearing = line.Bearing(start, end).Degrees();
        m_endBearing = ArrivalBearing(line, start, end);
    } else {
        const geo::CGeoLine_Rhumb line(start, end);
        m_length = line.Length(start, end).GetMetres();
        m_startBearing = line.Bearing(start, end).Degrees();
        m_endBearing = ArrivalBearing(line, start, end);
    }
    // Ends in one place have no direction between them: the end bearing
    // is not turned round from the start's.
    if (m_length == 0.0)
        m_endBearing = m_startBearing;
}

HRESULT CGeoLine::get_LengthInMetres(double* metres)
{
    if (!metres)
        return E_POINTER;
    Update();
    *metres = m_length;
    return S_OK;
}

HRESULT CGeoLine::get_BearingStart(double* degrees)
{
    if (!degrees)
        return E_POINTER;
    Update();
    *degrees = m_startBearing;
    return S_OK;
}

HRESULT CGeoLine::get_BearingEnd(double* degrees)
{
    if (!degrees)
        return E_POINTER;
    Update();
    *degrees = m_endBearing;
    return S_OK;
}

HRESULT CGeoLine::CreateFromBearingAndLength(GeoLineType LineType, IGeoPoint* pStart, double bearing,
                                             double lengthInMeters)
{
    if (!pStart || !atlx::Resolve<CGeoPoint>(pStart))
        return E_INVALIDARG;
    if (LineType != GL_GreatCircle && LineType != GL_Rhumb)
        return E_INVALIDARG;
    const pvc::CGeoPoint start = Position(pStart);
    const double normalised = NormalisedBearing(bearing);
    if (!start.IsDefined() || !std::isfinite(normalised) || !std::isfinite(lengthInMeters))
        return E_INVALIDARG;
    const pvc::CBrg course(normalised);
    const pvc::CDistance length = pvc::CDistance::Metres(lengthInMeters);
    pvc::CGeoPoint end;
    double endBearing = 0.0;
    if (LineType == GL_GreatCircle) {
        const geo::CGeoLine_GreatCircle line(start, course, length);
        end = line.Point2();
        if (end.IsDefined())
            endBearing = ArrivalBearing(line, line.Point1(), end);
    } else {
        // A rhumb line runs into a pole, never through it.
        const double reach = geo::MeridianDistance(start.Lat(pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians)) +
                             lengthInMeters * course.Cos();
        if (std::fabs(reach) > geo::MeridianDistance(M_PI / 2.0))
            return E_INVALIDARG;
        const geo::CGeoLine_Rhumb line(start, course, length);
        end = line.Point2();
        if (end.IsDefined())
            endBearing = ArrivalBearing(line, line.Point1(), end);
    }
    // A rhumb line cannot pass a pole nor run more than half the world
    // east or west: there is no such line to make.
    if (!end.IsDefined())
        return E_INVALIDARG;
    IGeoPoint* made = nullptr;
    const HRESULT hr = CGeoPoint::Create(end.Lat(), end.Lon(), &made);
    if (FAILED(hr))
        return hr;
    pStart->AddRef();
    if (m_point1)
        m_point1->Release();
    m_point1 = pStart;
    if (m_point2)
        m_point2->Release();
    m_point2 = made;
    m_lineType = LineType;
    m_length = lengthInMeters;
    m_startBearing = normalised;
    m_endBearing = endBearing;
    // Not current: the next query computes length and bearings from the ends.
    m_computed1.SetUndefined();
    m_computed2.SetUndefined();
    m_computedType = LineType;
    return S_OK;
}

geo::CGeoLine_GreatCircle CGeoLine::BuildGreatCircle() const
{
    return geo::CGeoLine_GreatCircle(Position(m_point1), Position(m_point2));
}

geo::CGeoLine_Rhumb CGeoLine::BuildRhumbLine() const
{
    return geo::CGeoLine_Rhumb(Position(m_point1), Position(m_point2));
}

} // namespace chartcom
