#include <pvc/GeomagneticModel.h>

#include <cmath>
#include <new>

namespace pvc {

namespace {

constexpr double ReferenceRadiusKm = 6371.2;
// WGS84 axes squared, in km^2 (6378.137^2 and 6356.7523142^2).
constexpr double A2 = 40680631.59076899;
constexpr double B2 = 40408299.98408706;
constexpr double Pi = 3.14159265358979323846;
constexpr double DegToRad = Pi / 180.0;

} // namespace

CGeomagneticModel& CGeomagneticModel::Instance()
{
    static CGeomagneticModel model;
    return model;
}

bool CGeomagneticModel::Load()
{
    if (m_loaded)
        return true;
    try {
        for (int model = 0; model < GeomagneticModelCount; ++model) {
            std::vector<double> mainField(GeomagneticVectorSize);
            std::vector<double> secular(GeomagneticVectorSize);
            int i = 0;
            for (const SGeomagneticCoefficient& t : GeomagneticModels[model].terms) {
                mainField[i] = t.g;
                secular[i] = t.gDot;
                ++i;
                if (t.m > 0) {
                    mainField[i] = t.h;
                    secular[i] = t.hDot;
                    ++i;
                }
            }
            m_main[model].swap(mainField);
            m_secular[model].swap(secular);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_loaded = true;
    return true;
}

int CGeomagneticModel::ModelFor(double decimalYear)
{
    int model = 0;
    while (model + 1 < GeomagneticModelCount && decimalYear >= GeomagneticModels[model + 1].epoch)
        ++model;
    return model;
}

std::vector<double> CGeomagneticModel::CoefficientsAt(double decimalYear, int model) const
{
    std::vector<double> c(GeomagneticVectorSize);
    if (model < 0 || model >= GeomagneticModelCount)
        model = ModelFor(decimalYear);
    const double dt = decimalYear - GeomagneticModels[model].epoch;
    for (int i = 0; i < GeomagneticVectorSize; ++i)
        c[i] = m_main[model][i] + dt * m_secular[model][i];
    return c;
}

SMagneticField CGeomagneticModel::FieldAt(double latitude, double longitude, const std::vector<double>& c)
{
    if (c.size() < static_cast<size_t>(GeomagneticVectorSize)) {
        const double nan = std::nan("");
        return SMagneticField{nan, nan, nan};
    }
    // Legendre values are kept scaled by (n + 1), which the radial component
    // needs, so p[] and q[] use the recurrences of the classic field program.
    double p[GeomagneticTerms + 1] = {};
    double q[GeomagneticTerms + 1] = {};
    double sl[GeomagneticDegree + 1] = {};
    double cl[GeomagneticDegree + 1] = {};

    double slat = std::sin(latitude * DegToRad);
    // Keep the cosine away from 0 so that the east component stays finite at a pole.
    const double cosLat = (90.0 - latitude < 0.001 || latitude + 90.0 < 0.001) ? 89.999 : latitude;
    double clat = std::cos(cosLat * DegToRad);
    sl[1] = std::sin(longitude * DegToRad);
    cl[1] = std::cos(longitude * DegToRad);

    // Geodetic to geocentric at elevation 0.
    const double aa = A2 * clat * clat;
    const double bb = B2 * slat * slat;
    const double cc = aa + bb;
    const double dd = std::sqrt(cc);
    const double r = std::sqrt((A2 * aa + B2 * bb) / cc);
    const double cd = dd / r;
    const double sd = (A2 - B2) / dd * slat * clat / r;
    const double slatGeodetic = slat;
    slat = slat * cd - clat * sd;
    clat = clat * cd + slatGeodetic * sd;

    const double ratio = ReferenceRadiusKm / r;

    p[1] = 2.0 * slat;
    p[2] = 2.0 * clat;
    p[3] = 4.5 * slat * slat - 1.5;
    p[4] = 3.0 * std::sqrt(3.0) * clat * slat;
    q[1] = -clat;
    q[2] = slat;
    q[3] = -3.0 * clat * slat;
    q[4] = std::sqrt(3.0) * (slat * slat - clat * clat);

    double x = 0.0, y = 0.0, z = 0.0;
    int n = 1, m = 0;
    int ci = 0;  // next coefficient in c
    double rr = std::pow(ratio, n + 2);
    for (int k = 1; k <= GeomagneticTerms; ++k) {
        if (m > n) {
            ++n;
            m = 0;
            rr = std::pow(ratio, n + 2);
        }
        const double fn = n;
        const double fm = m;
        if (k >= 5) {
            if (m == n) {
                const double a = std::sqrt(1.0 - 0.5 / fm);
                const int j = k - n - 1;
                p[k] = (1.0 + 1.0 / fm) * a * clat * p[j];
                q[k] = a * (clat * q[j] + slat / fm * p[j]);
                sl[m] = sl[m - 1] * cl[1] + cl[m - 1] * sl[1];
                cl[m] = cl[m - 1] * cl[1] - sl[m - 1] * sl[1];
            } else {
                const double a = std::sqrt(fn * fn - fm * fm);
                const double b = std::sqrt((fn - 1.0) * (fn - 1.0) - fm * fm) / a;
                const double cc2 = (2.0 * fn - 1.0) / a;
                const int i = k - n;
                const int j = k - 2 * n + 1;
                p[k] = (fn + 1.0) * (cc2 * slat / fn * p[i] - b / (fn - 1.0) * p[j]);
                q[k] = cc2 * (slat * q[i] - clat / fn * p[i]) - b * q[j];
            }
        }
        const double g = rr * c[ci++];
        if (m == 0) {
            x += g * q[k];
            z -= g * p[k];
        } else {
            const double h = rr * c[ci++];
            const double comb = g * cl[m] + h * sl[m];
            x += comb * q[k];
            z -= comb * p[k];
            if (clat > 0.0)
                y += (g * sl[m] - h * cl[m]) * fm * p[k] / ((fn + 1.0) * clat);
            else
                y += (g * sl[m] - h * cl[m]) * q[k] * slat;
        }
        ++m;
    }

    SMagneticField field;
    field.x = x * cd + z * sd;
    field.y = y;
    field.z = z * cd - x * sd;
    return field;
}

double CGeomagneticModel::Declination(const SMagneticField& field)
{
    const double h = std::sqrt(field.x * field.x + field.y * field.y);
    const double f = std::sqrt(h * h + field.z * field.z);
    // At a dip pole the horizontal field vanishes and the declination has no
    // meaning; the direction of what is left of it is the continuous choice.
    if (f < 0.0001 || h < 0.0001)
        return std::atan2(field.y, field.x);
    // Equal to the half-angle form 2 atan2(Y, H + X) wherever that is defined,
    // and exact for a weak field pointing roughly south, where H + X is small
    // (near the south magnetic pole the field can point 150 degrees and more
    // from north).
    return std::atan2(field.y, field.x);
}

GeomagneticModelSpan CGeomagneticModel::SpanOf(double decimalYear)
{
    const SGeomagneticModelData& model = ModelDataFor(decimalYear);
    if (!(decimalYear >= model.epoch))
        return GeomagneticModelSpan::Before;
    if (decimalYear >= model.validUntil)
        return GeomagneticModelSpan::After;
    return GeomagneticModelSpan::Within;
}

} // namespace pvc
