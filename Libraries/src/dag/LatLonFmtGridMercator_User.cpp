/*
 * Adds a user-defined area to the Mercator grid and leaves validity, parts and text to m_area,
 * passing itself along as the grid to work with. The projection itself stays in the base class.
 * The area depends on the base's false offsets, so it has to be set after they are known.
 */
#include <dag/LatLonFmtGridMercator_User.h>

#include <pvc/DatumTexts.h>
#include <qvx/ProfileString.h>

namespace dag {

CLatLonFmtGridMercator_User::CLatLonFmtGridMercator_User(const std::wstring& name)
    : CLatLonFmtGridMercator(name, GetTextTableEntry(0), 6378137.0, 6356752.314245179, 0.5, 0.5, 500000.0,
                             500000.0)
{
}

CLatLonFmtGridMercator_User::CLatLonFmtGridMercator_User(const std::wstring& name, const std::wstring& datumCode,
                                                         double a, double b, double k0, double lon0, double N0,
                                                         double E0)
    : CLatLonFmtGridMercator(name, datumCode, a, b, k0, lon0, N0, E0)
{
}

bool CLatLonFmtGridMercator_User::IsValidAt(const pvc::CGeoPoint& point) const
{
    // The parts are thrown away: a point counts as valid exactly when it can be turned into parts.
    CParts parts;
    return m_area.ValueToParts(*this, parts, point);
}

bool CLatLonFmtGridMercator_User::ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const
{
    return m_area.ValueToParts(*this, parts, point);
}

bool CLatLonFmtGridMercator_User::PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const
{
    return m_area.PartsToValue(*this, point, parts);
}

void CLatLonFmtGridMercator_User::Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude,
                                         bool longitude) const
{
    m_area.Format(*this, text, point, latitude, longitude);
}

void CLatLonFmtGridMercator_User::SetArea(double lat1, double lat2, double lon1, double lon2)
{
    m_area.SetArea(*this, lat1, lat2, lon1, lon2, m_N0, m_E0, 1000);
}

void CLatLonFmtGridMercator_User::Persist(qvx::CProfileString& profile, bool write)
{
    if (write) {
        // This version number belongs to the outer block; the base writes its own after the datum
        // code.
        profile << 1;
        CLatLonFmtGridMercator::Persist(profile, true);
        profile << m_area.minLat << m_area.maxLat << m_area.minLon << m_area.maxLon;
        return;
    }
    int version = 0;
    profile >> version;
    CLatLonFmtGridMercator::Persist(profile, false);
    double lat1 = 0.0, lat2 = 0.0, lon1 = 0.0, lon2 = 0.0;
    profile >> lat1 >> lat2 >> lon1 >> lon2;
    // Must come after the base has been read, because SetArea hands on m_N0 and m_E0, which would
    // otherwise still hold their old values.
    SetArea(lat1, lat2, lon1, lon2);
}

} // namespace dag
