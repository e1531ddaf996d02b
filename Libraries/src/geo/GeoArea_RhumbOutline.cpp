#include <geo/GeoArea_Rhumb.h>

#include "GeoMath.h"

#include "GeoArea_RhumbSupport.h"

#include <qvx/AppRegistry.h>
#include <qvx/ProfilePrivateDebug.h>

#include <algorithm>
#include <cmath>

namespace geo {

using namespace rhumb_detail;

namespace {

using detail::Pi;


// (180/pi) asin(0.05 i) / (0.05 i), three decimals; entry 0 is the limit.
constexpr double StepTable[21] = {57.296, 57.32,  57.392, 57.513, 57.685, 57.91,  58.192,
                                  58.535, 58.945, 59.43,  60.0,   60.667, 61.45,  62.372,
                                  63.467, 64.787, 66.413, 68.484, 71.286, 75.584, 90.0};

double g_smoothnessFactor = 0.0;   // 0 until first read

} // namespace

double LimitRhumbCircleSmoothness(double s)
{
    if (!(s >= 0.1))
        return std::isnan(s) ? 0.5 : 0.1;
    return std::min(s, 1.0);
}

double ReadRhumbCircleSmoothness()
{
    double s = 0.5;
    // A program that named no registry key has no profile to read.
    if (!qvx::GetCompanyName().empty()) {
        qvx::CProfilePrivateDebug debug;
        s = debug.GetDouble(L"Rhumb circle smoothness", 0.5, true);
    }
    return LimitRhumbCircleSmoothness(s);
}

double RhumbCircleSmoothnessFactor()
{
    // Not guarded: two first readers store the same value.
    if (g_smoothnessFactor == 0.0)
        g_smoothnessFactor = ReadRhumbCircleSmoothness() / 2.0;
    return g_smoothnessFactor;
}

double RhumbArcStepAngle(double p, double R, double k)
{
    double v = (R == 0.0 ? 0.0 : p / R) * k;
    if (!(v >= 0.0))
        v = 0.0;
    if (v >= 0.5)
        return 360.0;
    const double f = std::sqrt(v);
    const int i = std::min(20, static_cast<int>(20.0 * f + 0.5));
    return 4.0 * f * StepTable[i];
}

void CGeoArea_Rhumb::DensifyArc(const CArcPoint& a, std::vector<pvc::CGeoPoint>& out, const pvc::CGeoPoint& b,
                                const pvc::CDistance& resolution)
{
    if (!a.isArc) {
        DensifyRhumbLine(out, a.vertex, b, resolution);
        return;
    }
    const pvc::CGeoPoint& c = a.centre;
    const double R = a.Radius().GetMetres();
    // A positive resolution finer than the point tolerance would ask for
    // points no one can tell apart, and without bound as it nears 0.
    double p = resolution.GetMetres();
    if (p > 0.0)
        p = std::max(p, RhumbPointTolerance().GetMetres());
    const double theta = RhumbArcStepAngle(p, R, RhumbCircleSmoothnessFactor());
    const double brgA = Bearing(c, a.vertex), brgB = Bearing(c, b);
    double sweep = a.clockwise ? brgB - brgA : brgA - brgB;
    if (sweep < 0.0)
        sweep += 360.0;
    sweep = std::fmod(sweep, 360.0);
    if (Same(a.vertex, b) && !Same(a.through, a.vertex) && !Same(a.through, b))
        sweep = 360.0;
    const int64_t count = theta < 1e-10 ? 0 : static_cast<int64_t>(sweep / theta);
    out.reserve(out.size() + static_cast<size_t>(std::max<int64_t>(count, 0)) + 2);
    double step = pvc::CBrg::Normalise(theta, pvc::AngleUnits::Degrees).Degrees();
    if (!a.clockwise)
        step = pvc::CBrg::Normalise(theta, pvc::AngleUnits::Degrees).Reverse().Degrees();
    for (int64_t j = 1; j < count; ++j) {
        double turn = std::fmod(static_cast<double>(j) * step, 360.0);
        if (turn < 0.0)
            turn += 360.0;
        double brg = brgA + turn;
        if (brg >= 360.0)
            brg -= 360.0;
        out.push_back(End(c, brg, R));
    }
    out.push_back(b);
}

void CGeoArea_Rhumb::OutlinePoints(std::vector<pvc::CGeoPoint>& out, const pvc::CDistance& resolution) const
{
    out.clear();
    out.reserve(arcs.size() * 2);
    const size_t n = arcs.size();
    for (size_t i = 0; i < n; ++i)
        DensifyArc(arcs[i == 0 ? n - 1 : i - 1], out, arcs[i].vertex, resolution);
}

void DensifyRhumbLine(std::vector<pvc::CGeoPoint>& out, const pvc::CGeoPoint& p, const pvc::CGeoPoint& q,
                      const pvc::CDistance& resolution)
{
    double dLon = std::fabs(Lon(p) - Lon(q));
    if (dLon > 180.0)
        dLon = 360.0 - dLon;
    const double dLat = std::fabs(Lat(p) - Lat(q));
    const double latMax = std::max(std::fabs(Lat(p)), std::fabs(Lat(q)));
    // Angle of the course to the nearer axis, 0..pi/4: lines along a
    // meridian or a parallel are straight on the chart at any latitude.
    double v = std::fabs(std::atan(dLat / dLon));
    if (std::isnan(v))
        v = 0.0;   // p and q coincide
    if (v > Pi / 4.0)
        v = Pi / 2.0 - v;
    const double w = (v / (Pi / 4.0)) * (latMax / 90.0);
    const double L = Length(p, q);
    // A resolution below the point tolerance would halve a line into
    // points no caller can tell apart.
    const double res = std::max(resolution.GetMetres(), RhumbPointTolerance().GetMetres());
    auto halve = [&]() {
        const pvc::CGeoPoint m = CGeoLine_Rhumb(p, q).Midpoint(p, q);
        DensifyRhumbLine(out, p, m, resolution);
        DensifyRhumbLine(out, m, q, resolution);
    };
    if (L * w > res * 100000.0) {
        halve();
        return;
    }
    if (latMax * dLat > 200.0) {
        if (v > 1e-5)
            halve();
        else
            out.push_back(q);
        return;
    }
    if (v > 1e-5)
        out.push_back(CGeoLine_Rhumb(p, q).Midpoint(p, q));
    out.push_back(q);
}

} // namespace geo
