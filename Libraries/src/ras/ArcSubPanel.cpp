/*
 * Decodes one sub-panel section of a fixed-column chart file, addressing the fields by column
 * offset. Parse moves a single position forward through the general record, the polynomial
 * records, the outline vertices and the registration records, with end-of-record marks between
 * these groups. The polynomials have to be read before the outline, because the outline's pixel
 * positions are computed from the first of them. Too little data ends the parse through Shortage,
 * and the members and the position read so far then stay changed.
 */
#include <ras/ArcSubPanel.h>

#include <cmath>
#include <cstdint>

#include <env/ContextScope.h>
#include <geo/GeoArea_Rhumb.h>
#include <ras/CodeTables.h>
#include <ras/HcrfFields.h>
#include <ras/NativeFormat.h>

namespace ras {

namespace {

constexpr const wchar_t* kArcSubPanelSource = L"Arc2SubPanel";

// A pixel coordinate from a polynomial: out-of-range values saturate, NaN is 0.
int32_t SubPanelPixelOf(double value)
{
    // The cast below truncates toward zero, so the added half rounds: 10.6 becomes 11.1 and then
    // 11.
    const double v = value + 0.5;
    if (std::isnan(v))
        return 0;
    // The range tests must come before the cast, since converting a double that does not fit
    // int32_t is undefined behaviour.
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

double SubPanelAngle(const char* field)
{
    // fmod keeps the sign of its first argument, so a negative angle needs the turn added below:
    // -90 minutes is -1.5 degrees and becomes 358.5.
    double degrees = std::fmod(hcrf::ReadRealField(field, 6) / 60.0, 360.0);
    if (degrees < 0.0)
        degrees += 360.0;
    return degrees;
}

// Skips to the end-of-record mark at or after the position and past it.
bool SubPanelSkipPastMark(const uint8_t* data, size_t size, size_t& position)
{
    // Stops while a whole mark still fits, so a successful search never leaves the position beyond
    // the data, which the unsigned subtractions in Parse rely on.
    while (position + hcrf::kEorSize <= size) {
        if (hcrf::IsEOR(reinterpret_cast<const char*>(data) + position, size - position)) {
            position += hcrf::kEorSize;
            return true;
        }
        ++position;
    }
    return false;
}

} // namespace

int CArcSubPanel::ProjectionKind(const std::wstring& code)
{
    // The number chosen here decides in Parse which projection parameters are read.
    if (code == L"MC")
        return 0;
    if (code == L"TC")
        return 1;
    if (code == L"PH")
        return 2;
    if (code == L"LE")
        return 3;
    if (code == L"PG")
        return 4;
    return 6;
}

bool CArcSubPanel::Shortage()
{
    SetMessage(env::TranslateText(L"Unexpected record size in file", kArcSubPanelSource, 60));
    return false;
}

bool CArcSubPanel::Parse(const uint8_t* data, size_t size, size_t& position, int32_t sourceKind)
{
    // The position is tested first because size - position is unsigned and would wrap to a huge
    // value.
    if (position > size || size - position < kRecordSize + hcrf::kEorSize)
        return Shortage();
    const char* r = reinterpret_cast<const char*>(data) + position;

    m_number = hcrf::ReadIntField(r, 1);
    m_subPanelCount = hcrf::ReadIntField(r + 1, 1);
    m_name = hcrf::ReadTextField(r + 2, 100);
    m_projectionName = hcrf::LookUpCode(kCodeTableProjections, r + 102, 2);
    m_projectionKind = ProjectionKind(hcrf::ReadCodeField(r + 102, 2));
    m_ellipsoid = hcrf::ReadTextField(r + 104, 30);
    m_semiMajorAxis = hcrf::ReadRealField(r + 134, 13);
    m_eccentricitySquared = hcrf::ReadRealField(r + 147, 12);
    m_scale = hcrf::ReadIntField(r + 159, 8);
    // What the columns from 167 on hold depends on the projection: a latitude for kinds 0 and 4, a
    // scale factor for kind 1. Other kinds leave these members as they were.
    switch (m_projectionKind) {
    case 0:
        m_referencePoint = hcrf::ReadLatLonFields(r + 167, nullptr);
        m_extraParameter = hcrf::ReadRealField(r + 203, 12);
        break;
    case 1:
        m_scaleFactor = hcrf::ReadRealField(r + 167, 12);
        m_referencePoint = hcrf::ReadLatLonFields(nullptr, r + 179);
        m_extraParameter = hcrf::ReadRealField(r + 203, 12);
        break;
    case 4: m_referencePoint = hcrf::ReadLatLonFields(r + 167, r + 179); break;
    default: break;
    }
    m_datumCode = hcrf::ReadTextField(r + 215, 3);
    // Both spellings end up as one code, so the flag below is set for either.
    if (m_datumCode == L"WGD")
        m_datumCode = L"WGE";
    m_datumIsWgs84 = m_datumCode == L"WGE";
    m_datumCharacter = static_cast<unsigned char>(r[218]);
    m_firstUnits = hcrf::LookUpCode(kCodeTableDepthUnits, r + 219, 1);
    m_firstVerticalDatum = hcrf::LookUpCode(kCodeTableSoundingDatums, r + 220, 2);
    m_secondUnits = hcrf::LookUpCode(kCodeTableDepthUnits, r + 222, 1);
    m_secondVerticalDatum = hcrf::LookUpCode(kCodeTableSoundingDatums, r + 223, 2);
    // A 9 in either sign column means that no position is given, and m_position is left alone.
    // Otherwise the sign stands apart from the minutes: '-' with 90 gives -1.5 degrees.
    if (r[225] != '9' && r[232] != '9') {
        const double lat = hcrf::ReadRealField(r + 226, 6) * (r[225] == '-' ? -1.0 : 1.0);
        const double lon = hcrf::ReadRealField(r + 233, 6) * (r[232] == '-' ? -1.0 : 1.0);
        m_position.Set(lat / 60.0, lon / 60.0);
        if (m_position.IsUndefined() || std::fabs(m_position.Lon()) > 180.0) {
            SetMessage(env::TranslateText(L"File data out of range", kArcSubPanelSource, 112));
            return false;
        }
    }
    // A blank first column means that the angle is absent; the flag tells this apart from an angle
    // of zero.
    m_firstAngleGiven = r[239] != ' ';
    m_secondAngleGiven = r[245] != ' ';
    if (m_firstAngleGiven)
        m_firstAngle = SubPanelAngle(r + 239);
    if (m_secondAngleGiven)
        m_secondAngle = SubPanelAngle(r + 245);

    // Passing the fixed columns first keeps the search for the mark out of the fields.
    position += kRecordSize;
    if (!SubPanelSkipPastMark(data, size, position))
        return Shortage();

    for (CArcPolyCoef& polynomial : m_polynomials) {
        if (size - position < kPolynomialRecordSize + hcrf::kEorSize)
            return Shortage();
        const char* p = reinterpret_cast<const char*>(data) + position;
        // Cleared first, so that coefficients of an earlier parse do not survive when this record
        // starts with a 9.
        polynomial = CArcPolyCoef();
        if (p[0] != '9') {
            SPolyCoefBlock& block = polynomial.GetBlock();
            block.x0 = hcrf::ReadRealField(p, 23);
            block.y0 = hcrf::ReadRealField(p + 23, 23);
            block.row[0][SPolyCoefBlock::kOffset] = hcrf::ReadRealField(p + 46, 23);
            block.row[1][SPolyCoefBlock::kOffset] = hcrf::ReadRealField(p + 69, 23);
            // Four fields of 23 characters fill the first 92 columns, and ten more reach column
            // 322, where the twelve of the second row start.
            for (int k = 0; k < 10; ++k)
                block.row[0][k] = hcrf::ReadRealField(p + 92 + 23 * k, 23);
            for (int k = 0; k < 12; ++k)
                block.row[1][k] = hcrf::ReadRealField(p + 322 + 23 * k, 23);
            polynomial.SetValid();
        }
        position += kPolynomialRecordSize;
        if (!SubPanelSkipPastMark(data, size, position))
            return Shortage();
    }
    m_hasWgs84Polynomials = m_polynomials[3].IsValid() && m_polynomials[2].IsValid();
    m_outline.clear();

    std::vector<pvc::CGeoPoint> points;
    // The vertices carry no count; the mark alone ends the list.
    while (!hcrf::IsEOR(reinterpret_cast<const char*>(data) + position, size - position)) {
        if (size - position < kVertexRecordSize + hcrf::kEorSize)
            return Shortage();
        const char* v = reinterpret_cast<const char*>(data) + position;
        points.push_back(hcrf::ReadLatLonFields(v, v + 8));
        position += kVertexRecordSize;
    }
    position += hcrf::kEorSize;

    const geo::CGeoArea_Rhumb area = sourceKind == CNativeFormat::Seafarer
                                         ? geo::CGeoArea_Rhumb::FromPointsClockwise(points)
                                         : geo::CGeoArea_Rhumb::FromPointsAutoCut(points);
    // The polynomials take seconds of arc, so degrees are multiplied by 3600, and 648000 below is
    // 180 degrees.
    const double centre = area.rect.IsEmpty() ? 0.0 : area.rect.Centre().Lon() * 3600.0;
    for (const auto& arc : area.arcs) {
        double lon = arc.vertex.Lon() * 3600.0;
        // A vertex more than 180 degrees from the centre lies across the date line and is moved to
        // the edge on the centre's side: with the centre at 179 degrees, a vertex at -180 is
        // evaluated at +180.
        if (std::fabs(lon - centre) > 648000.0)
            lon = centre > 0.0 ? 648000.0 : -648000.0;
        const double lat = arc.vertex.Lat() * 3600.0;
        double column = 0.0;
        double row = 0.0;
        m_polynomials[0].Evaluate(lon, lat, column, row);
        CScnsVertex vertex;
        vertex.x = SubPanelPixelOf(column);
        vertex.y = SubPanelPixelOf(row);
        vertex.point = arc.vertex;
        m_outline.push_back(vertex);
    }

    if (size - position < hcrf::kEorSize)
        return Shortage();
    if (hcrf::IsEOR(reinterpret_cast<const char*>(data) + position, size - position)) {
        position += hcrf::kEorSize;
        return true;
    }
    // Registration records are stepped over without being stored, so that the position ends behind
    // this sub-panel.
    while (!hcrf::IsEOR(reinterpret_cast<const char*>(data) + position, size - position)) {
        if (size - position < kRegistrationRecordSize + hcrf::kEorSize)
            return Shortage();
        position += kRegistrationRecordSize;
    }
    position += hcrf::kEorSize;
    return true;
}

} // namespace ras
