// One sub-panel of an HCRF panel-header file: its name, projection and
// ellipsoid, horizontal and vertical datums, units, a position in minutes,
// two optional angles, four georeferencing polynomials (geographic to pixel
// and back, on the chart's datum and on WGS84) and its outline, each vertex
// with the pixel position polynomial 1 gives it.
//
// Sub-panel record (251 bytes and the mark; a longer record is skipped up to
// its mark), four polynomial records (598 bytes; '9' first: absent), the
// vertex list (17-byte latitude/longitude records) and the registration list
// (27-byte records, passed over), each closed by the mark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <pvc/GeoPoint.h>
#include <ras/ArcPolyCoef.h>
#include <ras/MsgObject.h>
#include <ras/ScnsChart.h>

namespace ras {

class CArcSubPanel : public CMsgObject {
public:
    static constexpr size_t kRecordSize = 251;
    static constexpr size_t kPolynomialRecordSize = 598;
    static constexpr size_t kVertexRecordSize = 17;
    static constexpr size_t kRegistrationRecordSize = 27;

    // Projection kinds by code: "MC" 0, "TC" 1, "PH" 2, "LE" 3, "PG" 4,
    // anything else 6.
    static int ProjectionKind(const std::wstring& code);

    // Reads one sub-panel from the data at `position` (moved behind it). On
    // a shortage or an out-of-range position the message says why and the
    // result is false. sourceKind: the chart's CNativeFormat value.
    bool Parse(const uint8_t* data, size_t size, size_t& position, int32_t sourceKind);

    int32_t m_number = 0;
    int32_t m_subPanelCount = 0;
    std::wstring m_name;
    std::wstring m_ellipsoid;
    double m_semiMajorAxis = 6378137.0;
    double m_eccentricitySquared = 0.00669437999013;
    int32_t m_scale = 0;
    std::wstring m_projectionName;
    int m_projectionKind = 6;
    pvc::CGeoPoint m_referencePoint;
    double m_scaleFactor = 1.0;
    double m_extraParameter = 0.0;
    std::wstring m_datumCode;
    wchar_t m_datumCharacter = L' ';
    std::wstring m_firstUnits;
    std::wstring m_firstVerticalDatum;
    std::wstring m_secondUnits;
    std::wstring m_secondVerticalDatum;
    bool m_firstAngleGiven = false;
    bool m_secondAngleGiven = false;
    pvc::CGeoPoint m_position{0.0, 0.0}; // minutes of arc read as a point
    double m_firstAngle = 0.0;           // degrees, [0, 360)
    double m_secondAngle = 0.0;
    bool m_hasWgs84Polynomials = false;
    bool m_datumIsWgs84 = false;
    // Geographic to pixel and pixel to geographic on the chart's datum, then
    // the same on WGS84. Geographic values: longitude, latitude in seconds.
    CArcPolyCoef m_polynomials[4];
    std::vector<CScnsVertex> m_outline;

private:
    bool Shortage();
};

} // namespace ras
