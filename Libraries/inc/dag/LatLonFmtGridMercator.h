// The normal ellipsoidal Mercator projection as a projected grid: northing
// from the isometric latitude (a series in e^2 sin^2 phi truncated after
// its second power: a millimetre off at 75 degrees, 1.5 mm at 80), easting proportional to the longitude difference from the
// central meridian. The inverse is a Newton iteration of at most ten steps
// whose tolerance loosens towards the poles. Not a complete format by itself;
// the user-defined Mercator grid completes it.
#pragma once

#include <dag/LatLonFmtGrid.h>

#include <string>

namespace dag {

class CLatLonFmtGridMercator : public CLatLonFmtGrid {
public:
    // Axes a, b (metres), scale k0 on the equator, central meridian lon0
    // (degrees), false origin N0, E0 (metres).
    CLatLonFmtGridMercator(const std::wstring& name, const std::wstring& datumCode, double a, double b, double k0,
                           double lon0, double N0, double E0);

    std::wstring Name() const override { return m_name; }
    bool IsNationalGrid() const override { return true; }
    bool SupportsDatum(const std::wstring& datumCode) const override { return datumCode == m_datumCode; }
    // name, datum code, 1, a, b, k0, 0.0, lon0, N0, E0 (the shape of the
    // transverse Mercator record with 0 for the latitude of origin).
    void Persist(qvx::CProfileString& profile, bool write) override;

    std::wstring DatumId() const override { return m_datumCode; }
    void GridFromGeo(double& northing, double& easting, const pvc::CGeoPoint& point) const override;
    // Undefined beyond 100000 km of northing or 21000 km of easting.
    void GeoFromGrid(pvc::CGeoPoint& point, double northing, double easting) const override;
    double ScaleFactor() const override { return m_k0; }
    void Origin(pvc::CGeoPoint& point) const override;

    void FalseOrigin(double& N0, double& E0) const;

protected:
    std::wstring m_name;
    std::wstring m_datumCode;
    double m_a;
    double m_b;
    double m_lon0;
    double m_N0;
    double m_E0;
    double m_k0;
    double m_e2;
};

// The scale factor of the Mercator projection at the latitude (degrees) on
// the ellipsoid with axes a and b: cos(phi) / sqrt(1 - e^2 sin^2(phi)).
double MercatorScaleFactor(double a, double b, double latitude);

} // namespace dag
