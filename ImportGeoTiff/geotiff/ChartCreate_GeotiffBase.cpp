/*
 * Places panel images in the chart raster, fits polynomials between chart pixels and geographic
 * positions, and answers the writer's hooks from the results. PlaceOnSheet takes one panel at a
 * time, FrameChart then needs them together to find the chart's corner, and SetUpCoordinateSystems
 * builds from the framed placements one output panel each, in the same order, which the hooks look
 * up by panel index. An output panel samples its image on a lattice and fits the local datum and,
 * when it has a datum, WGS84 too. Georeferencing that cannot be used is thrown as a user exception
 * while the output panel is made, before a hook can read it.
 */
#include "geotiff/ChartCreate_GeotiffBase.h"

#include "geotiff/GeoTiffFile.h"
#include "geotiff/LeastSquares.h"

#include <dag/HorizontalDatum.h>
#include <dag/LatLonFmtGrid.h>
#include <dag/LatLonFmtGridLambertConical.h>
#include <dag/LatLonFmtGridMercator.h>
#include <dag/LatLonFmtGridTransMercator.h>
#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/MfcException.h>
#include <qvx/LocaleNumberFormat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>
#include <limits>

namespace ras {

namespace {

const wchar_t* const kChartCreateGeoTiffBaseSource = L"ChartCreate_GeotiffBase.cpp";
constexpr int kFitLocalLine = 161;
constexpr int kFitLocalSamplesLine = 165;
constexpr int kFitWgs84Line = 177;
constexpr int kFitWgs84SamplesLine = 181;
constexpr int kFitSizeLine = 193;
constexpr int kFitPlaceLine = 196;
constexpr int kUnsupportedProjectionLine = 270;
const wchar_t* const kFitConversionProblem = L"Failed to create geographical to pixel conversion";
constexpr int kCoordinateSystemLine = 257;
constexpr int kCoordinateReadingImageLine = 255;
constexpr int kUnsupportedGridLine = 273;

// WGS84's flattening as the chart records give ellipsoids.
constexpr double kChartWgs84Flattening = 0.0033528106647475126;
constexpr double kChartWgs84SemiMajor = 6378137.0;

// Samples along each side, 625 in all. It is also the least width and height of a panel in chart
// pixels, because COutputPanel refuses a lattice step below one pixel; the text of that refusal
// names 25 too.
constexpr int kFitLattice = 25;
// Sizes the exponent tables and the term array on FitPolynomial's stack, so a longer coefficient
// list needs this raised first.
constexpr int kFitMaxTerms = 12;
// Exponents of u and v of the terms 1, u, v, u², uv, v², u³, u²v, uv², v³,
// v⁴, v⁵.
constexpr std::array<int, kFitMaxTerms> kFitPowerU{0, 1, 0, 2, 1, 0, 3, 2, 1, 0, 0, 0};
// Read in step with kFitPowerU: index 7 has exponents 2 and 1, the term u²v. The index is also the
// coefficient number given to CArcPolyCoef, so the order cannot change here alone. A list of 10
// coefficients stops at v³; one of 12 adds v⁴ and v⁵.
constexpr std::array<int, kFitMaxTerms> kFitPowerV{0, 0, 1, 0, 1, 2, 0, 1, 2, 3, 4, 5};
// The largest exponent in the two tables; the power arrays have one place more, for exponent 0.
constexpr int kFitMaxPower = 5;
// The normal equations' residual limit.
constexpr double kFitResidualLimit = 1e-10;
// How far a fitted pair may miss its own samples, chart pixels.
constexpr double kFitSampleLimit = 0.5;

// Builds the powers once by repeated multiplication, then picks them through the exponent tables.
// For u = 2, v = 3 and count 6 the terms are 1, 2, 3, 4, 6, 9. count must not exceed kFitMaxTerms.
void FitTerms(double u, double v, size_t count, double* terms)
{
    double pu[kFitMaxPower + 1], pv[kFitMaxPower + 1];
    pu[0] = pv[0] = 1.0;
    for (int k = 1; k <= kFitMaxPower; ++k) {
        pu[k] = pu[k - 1] * u;
        pv[k] = pv[k - 1] * v;
    }
    for (size_t k = 0; k < count; ++k)
        terms[k] = pu[kFitPowerU[k]] * pv[kFitPowerV[k]];
}

struct SFitRange {
    double min = 0.0, max = 0.0, mean = 0.0;
};

// The list must not be empty, since front() and the division by the size need a value;
// FitPolynomial has turned away short lists before it calls this.
SFitRange FitRangeOf(const std::vector<double>& values)
{
    SFitRange r{values.front(), values.front(), 0.0};
    double sum = 0.0;
    for (double value : values) {
        r.min = std::min(r.min, value);
        r.max = std::max(r.max, value);
        sum += value;
    }
    r.mean = sum / static_cast<double>(values.size());
    return r;
}

bool FitValuesFinite(const std::vector<double>& values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The coefficients of u^i v^j of (alpha u + beta)^p, i = 0..p.
std::array<double, kFitMaxPower + 1> PowerOfLinear(double alpha, double beta, int p)
{
    std::array<double, kFitMaxPower + 1> c{};
    c[0] = 1.0;
    // Each pass multiplies the polynomial so far by (alpha u + beta). With alpha 2, beta 3 and p =
    // 2, the first pass gives {3, 2} and the second {9, 12, 4}, that is 9 + 12u + 4u².
    for (int n = 1; n <= p; ++n) {
        // Downwards, so that c[i - 1] still holds the value of the pass before.
        for (int i = n; i > 0; --i)
            c[i] = c[i] * beta + c[i - 1] * alpha;
        c[0] *= beta;
    }
    return c;
}

// Packs two fitted polynomials into one pair. Row 0 gives the first output and row 1 the second,
// and the rows may differ in length, as the 10 longitude and 12 latitude coefficients do. The
// shifts are the minima that Fit took off its samples, so the pair works on plain coordinates.
CArcPolyCoef MakePolyCoefPair(double in0, double in1, const std::vector<double>& row0, double out0,
                      const std::vector<double>& row1, double out1)
{
    CArcPolyCoef pair;
    pair.SetShift(true, in0, in1);
    pair.SetShift(false, out0, out1);
    for (size_t k = 0; k < row0.size(); ++k)
        pair.SetCoefficient(0, static_cast<int>(k), row0[k]);
    for (size_t k = 0; k < row1.size(); ++k)
        pair.SetCoefficient(1, static_cast<int>(k), row1[k]);
    // An unfitted CPolynomialFit returns a default pair that has not passed through this call.
    pair.SetValid();
    return pair;
}

// The image pixel of a chart pixel, within 32 bits.
int32_t PanelImageCoordinate(int32_t chart, int32_t offset, int32_t reduction)
{
    // Widened before the addition, so that chart plus offset cannot overflow. Chart pixel 310 with
    // offset -300 and reduction 4 gives image pixel 40.
    const int64_t value = (int64_t{chart} + offset) * reduction;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The farthest, in chart pixels, that a fitted pair puts a sample from its
// pixel: the sample's own position through position -> pixel, and its
// pixel through pixel -> position -> pixel. NaN when any is not a number.
double WorstSampleDistance(const CChartCreate_GeoTiffBase::CPolynomialFit& fit,
                           const std::vector<pvc::CGeoPoint>& positions, const std::vector<plat::gdi::Point>& pixels)
{
    const CArcPolyCoef toGeo = fit.GetPixelToGeo();
    const CArcPolyCoef toPixel = fit.GetGeoToPixel();
    double worst = 0.0;
    for (size_t k = 0; k < pixels.size(); ++k) {
        const double x = pixels[k].X, y = pixels[k].Y;
        double px = 0.0, py = 0.0, lon = 0.0, lat = 0.0, rx = 0.0, ry = 0.0;
        // Longitude goes first and both are in seconds, as Fit supplied them; other units or
        // another order would make the distance meaningless.
        toPixel.Evaluate(positions[k].Lon(pvc::AngleUnits::Seconds),
                         positions[k].Lat(pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Seconds), px, py);
        toGeo.Evaluate(x, y, lon, lat);
        toPixel.Evaluate(lon, lat, rx, ry);
        const double d = std::max(std::hypot(px - x, py - y), std::hypot(rx - x, ry - y));
        // A NaN has to leave here, because std::max(worst, d) would keep worst and lose it.
        if (std::isnan(d))
            return d;
        worst = std::max(worst, d);
    }
    return worst;
}

void CheckPairMeetsSamples(const CChartCreate_GeoTiffBase::CPolynomialFit& fit,
                           const std::vector<pvc::CGeoPoint>& positions, const std::vector<plat::gdi::Point>& pixels,
                           const wchar_t* name, int line)
{
    const double worst = WorstSampleDistance(fit, positions, pixels);
    // Written so that a NaN fails the comparison and goes on to the exception. A distance of
    // exactly 0.5 still passes.
    if (worst <= kFitSampleLimit)
        return;
    throw env::CExceptionUser(kFitConversionProblem,
                              std::wstring(L"CChartCreate_GeoTiffBase::COutputPanel ") + name + L" " +
                                  env::FormatNamedValue(L"worst sample distance in pixels",
                                                        qvx::FormatDecimalForLocale(worst, 3)),
                              kChartCreateGeoTiffBaseSource, line);
}

// Reports which polynomials were found: the exception's detail ends in the FitCode, where 15 would
// mean all four.
void CheckPanelFit(const CChartCreate_GeoTiffBase::CPolynomialFit& fit, const wchar_t* name, int line)
{
    if (fit.IsFitted())
        return;
    throw env::CExceptionUser(kFitConversionProblem,
                              std::wstring(L"CChartCreate_GeoTiffBase::COutputPanel ") + name + L" " +
                                  qvx::FormatIntegerForLocale(fit.FitCode()),
                              kChartCreateGeoTiffBaseSource, line);
}

} // namespace

// ---------------------------------------------------------------------------
// Polynomial fit

CChartCreate_GeoTiffBase::CPolynomialFit::CPolynomialFit()
    : m_latitude(12, 0.0), m_longitude(10, 0.0), m_x(10, 0.0), m_y(12, 0.0)
{
}

void CChartCreate_GeoTiffBase::CPolynomialFit::Fit(const std::vector<pvc::CGeoPoint>& positions,
                                                   const std::vector<plat::gdi::Point>& pixels)
{
    // Cleared first, so that each early return below leaves the object unfitted, even if an
    // earlier call had succeeded.
    m_bLatitude = m_bLongitude = m_bX = m_bY = false;
    if (positions.empty() || positions.size() != pixels.size())
        return;
    const size_t n = positions.size();
    std::vector<double> x(n), y(n), lat(n), lon(n);
    for (size_t k = 0; k < n; ++k) {
        x[k] = pixels[k].X;
        y[k] = pixels[k].Y;
        lat[k] = positions[k].Lat(pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Seconds);
        lon[k] = positions[k].Lon(pvc::AngleUnits::Seconds);
    }
    // An undefined position (a grid inverse that failed, a latitude beyond
    // a pole) reads as NaN, which every later comparison would let through.
    if (!FitValuesFinite(lat) || !FitValuesFinite(lon))
        return;
    // The minima are kept as the shifts of the coefficient pairs, and the fit sees values counted
    // from zero: latitudes from 180000 to 180900 seconds become 0 to 900.
    m_minX = *std::min_element(x.begin(), x.end());
    m_minY = *std::min_element(y.begin(), y.end());
    m_minLatitude = *std::min_element(lat.begin(), lat.end());
    m_minLongitude = *std::min_element(lon.begin(), lon.end());
    for (size_t k = 0; k < n; ++k) {
        x[k] -= m_minX;
        y[k] -= m_minY;
        lat[k] -= m_minLatitude;
        lon[k] -= m_minLongitude;
    }
    // The four fits run whatever the others give, so FitCode can tell exactly which failed. Both
    // inverse fits take longitude as u and latitude as v, the order in which GetGeoToPixel sets
    // the input shifts. As v is the row or the latitude, the extra fourth and fifth powers of
    // m_latitude and m_y follow the north-south direction.
    m_bLatitude = FitPolynomial(m_latitude, x, y, lat);
    m_bLongitude = FitPolynomial(m_longitude, x, y, lon);
    m_bX = FitPolynomial(m_x, lon, lat, x);
    m_bY = FitPolynomial(m_y, lon, lat, y);
}

// Fits z as a polynomial in u and v by least squares. The size of c on entry chooses the number of
// terms; c is replaced on success and left as it was on failure.
bool CChartCreate_GeoTiffBase::CPolynomialFit::FitPolynomial(std::vector<double>& c, const std::vector<double>& u,
                                                             const std::vector<double>& v,
                                                             const std::vector<double>& z)
{
    const size_t terms = c.size();
    const size_t n = u.size();
    if (terms < 3 || terms > kFitMaxTerms || v.size() != n || z.size() != n || n < 5)
        return false;
    if (!FitValuesFinite(u) || !FitValuesFinite(v) || !FitValuesFinite(z))
        return false;
    const SFitRange ru = FitRangeOf(u), rv = FitRangeOf(v), rz = FitRangeOf(z);
    // The ranges are divisors below, so a list of equal values is refused; that includes z, for
    // example when the samples all share one latitude.
    if (!(ru.min < ru.max) || !(rv.min < rv.max) || !(rz.min < rz.max))
        return false;
    const double Ru = ru.max - ru.min, Rv = rv.max - rv.min, Rz = rz.max - rz.min;
    // Chosen so that the mean of the samples maps to 1 and their spread to a width of 1. For u
    // from 0 to 100 with mean 50, cu is -50 and the normalised values run from 0.5 to 1.5, which
    // keeps the high powers in the sums of similar size.
    const double cu = ru.mean - Ru, cv = rv.mean - Rv, cz = rz.mean - Rz;

    // Normal equations of the normalised samples.
    std::vector<double> a(terms * terms, 0.0), b(terms, 0.0);
    double t[kFitMaxTerms];
    for (size_t k = 0; k < n; ++k) {
        FitTerms((u[k] - cu) / Ru, (v[k] - cv) / Rv, terms, t);
        const double zk = (z[k] - cz) / Rz;
        // Adds this sample's share to the matrix of term products and to the right-hand side; the
        // samples themselves need not be kept for the solution.
        for (size_t i = 0; i < terms; ++i) {
            for (size_t j = 0; j < terms; ++j)
                a[i * terms + j] += t[i] * t[j];
            b[i] += t[i] * zk;
        }
    }
    std::vector<double> s;
    double norm = 0.0;
    // The negated comparison also turns away a norm that is not a number.
    if (!geotiff::SolveLeastSquares(a, terms, terms, b, s, norm) || !(norm <= kFitResidualLimit))
        return false;
    // The solution is put back into the equations and its residual taken afresh, which needs a and
    // b still to hold the sums made above.
    double worst = 0.0;
    for (size_t i = 0; i < terms; ++i) {
        double r = -b[i];
        for (size_t j = 0; j < terms; ++j)
            r += a[i * terms + j] * s[j];
        worst = std::max(worst, std::fabs(r));
        // Tested on its own because std::max passes over a NaN residual and would leave worst
        // looking small.
        if (!std::isfinite(r))
            return false;
    }
    if (!(worst <= kFitResidualLimit))
        return false;

    // Back to (u, v): substitute u' = (u - cu) / Ru and v' = (v - cv) / Rv
    // and collect u^i v^j; the terms of the list only give terms of the list.
    double collected[kFitMaxPower + 1][kFitMaxPower + 1] = {};
    // Term k spreads over its own and lower powers. The uv term, for instance, adds to uv, u, v
    // and the constant. The array is indexed by the two exponents, so shares from different terms
    // meet in one place.
    for (size_t k = 0; k < terms; ++k) {
        const auto pu = PowerOfLinear(1.0 / Ru, -cu / Ru, kFitPowerU[k]);
        const auto pv = PowerOfLinear(1.0 / Rv, -cv / Rv, kFitPowerV[k]);
        for (int i = 0; i <= kFitPowerU[k]; ++i)
            for (int j = 0; j <= kFitPowerV[k]; ++j)
                collected[i][j] += s[k] * pu[i] * pv[j];
    }
    std::vector<double> result(terms);
    // Undoes z' = (z - cz) / Rz: the scale applies to every coefficient, the offset cz to the
    // constant one alone.
    for (size_t k = 0; k < terms; ++k)
        result[k] = collected[kFitPowerU[k]][kFitPowerV[k]] * Rz;
    result[0] += cz;
    if (!FitValuesFinite(result))
        return false;
    // Assigned last, so that a refusal above cannot leave c half changed.
    c = std::move(result);
    return true;
}

CArcPolyCoef CChartCreate_GeoTiffBase::CPolynomialFit::GetPixelToGeo() const
{
    if (!IsFitted())
        return {};
    // Pixels in, longitude as row 0 and latitude as row 1; WorstSampleDistance reads the outputs
    // in that order.
    return MakePolyCoefPair(m_minX, m_minY, m_longitude, m_minLongitude, m_latitude, m_minLatitude);
}

CArcPolyCoef CChartCreate_GeoTiffBase::CPolynomialFit::GetGeoToPixel() const
{
    if (!IsFitted())
        return {};
    return MakePolyCoefPair(m_minLongitude, m_minLatitude, m_x, m_minX, m_y, m_minY);
}

// One bit for each polynomial: longitude 8, latitude 4, y 2, x 1. A code of 13 says that only y
// failed.
int CChartCreate_GeoTiffBase::CPolynomialFit::FitCode() const
{
    return 8 * int{m_bLongitude} + 4 * int{m_bLatitude} + 2 * int{m_bY} + int{m_bX};
}

// ---------------------------------------------------------------------------
// Output panel

std::vector<plat::gdi::Point> CChartCreate_GeoTiffBase::COutputPanel::SampleLattice(
    const plat::gdi::RectL& georeferenced)
{
    // The rectangle is cut into 25 by 25 cells with one sample in each. Within its cell a sample
    // moves right as j grows and down as i grows, so the samples of one column of cells do not
    // share a single x. With a width of 2500, fx is 100 and column 0 has x = 2 for j = 0 and x =
    // 98 for j = 24. The last sample still lies inside the rectangle.
    const double fx = (static_cast<double>(georeferenced.right) - georeferenced.left) / kFitLattice;
    const double fy = (static_cast<double>(georeferenced.bottom) - georeferenced.top) / kFitLattice;
    std::vector<plat::gdi::Point> samples;
    samples.reserve(kFitLattice * kFitLattice);
    for (int i = 0; i < kFitLattice; ++i)
        for (int j = 0; j < kFitLattice; ++j) {
            const double x = georeferenced.left + i * fx + (j * fx + fx / 2.0) / kFitLattice;
            const double y = georeferenced.top + j * fy + (i * fy + fy / 2.0) / kFitLattice;
            // Cutting to whole pixels costs no accuracy, since COutputPanel works out the position
            // of the cut pixel itself.
            samples.push_back({static_cast<int32_t>(std::trunc(x)), static_cast<int32_t>(std::trunc(y))});
        }
    return samples;
}

CChartCreate_GeoTiffBase::COutputPanel::COutputPanel(std::shared_ptr<const dag::CHorDatum> datum,
                                                     int32_t projectionKind,
                                                     std::shared_ptr<dag::CLatLonFmtGrid> grid,
                                                     const geotiff::CAffineTransform& transform, int32_t reduction,
                                                     const plat::gdi::RectL& georeferenced, int32_t offsetX,
                                                     int32_t offsetY, int32_t scale, bool hasCoordinateSystem)
    : m_datum(std::move(datum)), m_nProjectionKind(projectionKind), m_grid(std::move(grid)), m_transform(transform),
      m_nReduction(reduction), m_nScale(scale)
{
    const double fx = (static_cast<double>(georeferenced.right) - georeferenced.left) / kFitLattice;
    const double fy = (static_cast<double>(georeferenced.bottom) - georeferenced.top) / kFitLattice;
    // Measured in reduced chart pixels: a single image 90 pixels wide at reduction 4 counts as 22,
    // a step of 0.88, and is refused. A rectangle whose right lies left of its left is refused
    // here as well.
    if (fx < 1.0 || fy < 1.0)
        throw env::CExceptionUser(kFitConversionProblem, L"Image must be at least 25 pixels wide and 25 pixels high",
                                  kChartCreateGeoTiffBaseSource, kFitSizeLine);

    const std::vector<plat::gdi::Point> samples = SampleLattice(georeferenced);
    std::vector<pvc::CGeoPoint> local, wgs84;
    local.reserve(samples.size());
    wgs84.reserve(samples.size());
    double sumLat = 0.0, sumLon = 0.0;
    for (const plat::gdi::Point& sample : samples) {
        // From chart pixel back to a pixel of the unreduced image, because the transform belongs
        // to the full image.
        const auto [X, Y] = m_transform.PixelToMap(PanelImageCoordinate(sample.X, offsetX, m_nReduction),
                                                   PanelImageCoordinate(sample.Y, offsetY, m_nReduction));
        pvc::CGeoPoint position;
        // With a grid, X and Y are easting and northing and the grid turns them into a position;
        // without one they are already longitude and latitude in degrees. The range test on Y is
        // also false for NaN.
        if (m_grid)
            m_grid->GeoFromGrid(position, Y, X);
        else if (Y >= -90.0 && Y <= 90.0 && std::isfinite(X))
            position = pvc::CGeoPoint(Y, X);
        // A latitude beyond a pole stays undefined rather than folded over
        // it, and the fit refuses it.
        local.push_back(position);
        // Without a datum the position stands for both, so the sums of differences gain nothing
        // from it.
        wgs84.push_back(m_datum ? m_datum->ToWGS84(position) : position);
        sumLat += local.back().Lat() - wgs84.back().Lat();
        // A shift of a few seconds, also where the two sit either side of
        // 180 degrees.
        sumLon += std::remainder(local.back().Lon() - wgs84.back().Lon(), 360.0);
    }
    // Say why no fit can be made in the user's words, before the fit fails
    // on positions that have none.
    for (size_t i = 0; i < local.size(); ++i) {
        if (!local[i].IsUndefined())
            continue;
        // The same undefined position has two explanations. Without a coordinate system the
        // numbers may be no latitudes at all, so the user is asked for a datum and grid rather
        // than told of a pole.
        if (!hasCoordinateSystem)
            throw env::CExceptionUser(
                L"The image has no coordinate system",
                L"Its positions cannot be read as latitudes and longitudes. Give its datum and grid on the datum "
                L"page of ImportGeoTiff, or add the coordinate system to the file",
                kChartCreateGeoTiffBaseSource, kFitPlaceLine);
        // The undefined position cannot supply the latitude for the message, so it is computed
        // again from the same pixel.
        const auto [X, Y] = m_transform.PixelToMap(PanelImageCoordinate(samples[i].X, offsetX, m_nReduction),
                                                   PanelImageCoordinate(samples[i].Y, offsetY, m_nReduction));
        wchar_t latitude[32];
        std::swprintf(latitude, 32, L"%.6f", Y);
        throw env::CExceptionUser(
            L"A position of the image lies beyond the pole",
            env::FormatNamedValue(L"latitude", latitude) + L" " +
                env::FormatNamedValue(L"pixel", std::to_wstring(samples[i].X) + L"," + std::to_wstring(samples[i].Y)) +
                L". Latitudes run from -90 to 90 degrees: correct the image's georeferencing, or crop the rows "
                L"beyond the pole",
            kChartCreateGeoTiffBaseSource, kFitPlaceLine);
    }
    const double count = static_cast<double>(samples.size());
    // The mean of local minus WGS84 over the lattice, in degrees, which GetManualWGS84Shift hands
    // out.
    m_meanDatumShift = m_datum ? pvc::CGeoPoint(sumLat / count, sumLon / count) : pvc::CGeoPoint(0.0, 0.0);

    m_datumLocal.Fit(local, samples);
    CheckPanelFit(m_datumLocal, L"m_datumLocal", kFitLocalLine);
    CheckPairMeetsSamples(m_datumLocal, local, samples, L"m_datumLocal", kFitLocalSamplesLine);
    // Without a datum m_datumWGS84 stays unfitted, and GetPolynomials then leaves its arguments
    // untouched.
    if (m_datum) {
        m_datumWGS84.Fit(wgs84, samples);
        CheckPanelFit(m_datumWGS84, L"m_datumWGS84", kFitWgs84Line);
        CheckPairMeetsSamples(m_datumWGS84, wgs84, samples, L"m_datumWGS84", kFitWgs84SamplesLine);
    }
}

// ---------------------------------------------------------------------------
// Placement

namespace {

plat::gdi::RectL MovedRect(const plat::gdi::RectL& r, int32_t dx, int32_t dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The union as UnionRect forms it: an empty rectangle adds nothing.
plat::gdi::RectL UnitedRect(const plat::gdi::RectL& a, const plat::gdi::RectL& b)
{
    // FrameChart starts from an empty rectangle at the origin. Were that counted, a lone panel
    // from 300 to 500 would give a union from 0 to 500, with a blank margin.
    if (a.IsEmpty())
        return b.IsEmpty() ? plat::gdi::RectL{} : b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// A position of a GML panel as a pixel of the panel's reduced image.
plat::gdi::Point SheetPixel(const CGeoTiffPanel& panel, const pvc::CGeoPoint& position, int32_t reduction)
{
    // Longitude and latitude serve as map coordinates unless the panel has a grid, which
    // overwrites them with its own. The pixel is then divided as an integer: image column 1003 at
    // reduction 4 becomes 250.
    double x = position.Lon(), y = position.Lat();
    if (panel.m_grid)
        panel.m_grid->GridFromGeo(y, x, position);
    const auto [column, row] = panel.m_transform.MapToPixel(x, y);
    return {column / reduction, row / reduction};
}

} // namespace

CChartCreate_GeoTiffBase::SPanelPlacement CChartCreate_GeoTiffBase::PlaceOnSheet(const CGeoTiffPanel& panel,
                                                                                 int32_t reduction,
                                                                                 const plat::gdi::RectL& content)
{
    SPanelPlacement placed;
    placed.panel = panel;
    // The reduction is a divisor from here on, so zero or less counts as 1.
    placed.reduction = std::max(reduction, 1);
    const int32_t f = placed.reduction;
    plat::gdi::RectL R;
    int32_t px = 0, py = 0;
    // A panel with an extent gets its rectangle, outline and place from its geographic data; any
    // other takes the whole image, with its sheet position left at 0, 0.
    if (!panel.m_extent.IsEmpty()) {
        const plat::gdi::Point nw =
            SheetPixel(panel, pvc::CGeoPoint(panel.m_extent.LatN(), panel.m_extent.LonW()), f);
        const plat::gdi::Point se =
            SheetPixel(panel, pvc::CGeoPoint(panel.m_extent.LatS(), panel.m_extent.LonE()), f);
        R = {nw.X, nw.Y, se.X, se.Y};
        for (const pvc::CGeoPoint& vertex : panel.m_boundary)
            placed.outline.push_back(SheetPixel(panel, vertex, f));
        // A closed boundary repeats its first vertex at the end. SplitOutline joins the last point
        // to the first by itself, so the repeat would make an edge of no length.
        if (placed.outline.size() > 1 && placed.outline.back() == placed.outline.front())
            placed.outline.pop_back();
        px = panel.m_x;
        py = panel.m_y;
    } else {
        // A single image, in reduced pixels like everything else of it.
        const int32_t w = panel.m_width / f, h = panel.m_height / f;
        R = {0, 0, w, h};
        placed.outline = {{0, h}, {0, 0}, {w, 0}, {w, h}};
    }
    const plat::gdi::Point p0 = placed.outline.empty() ? plat::gdi::Point{R.left, R.top} : placed.outline.front();
    // The shift brings the first outline point to (px, -py): sheet heights grow upwards, pixel
    // rows downwards. For a single image that point is the bottom-left corner, so a reduced image
    // of 500 by 400 gets sx 0 and sy -400 and lies in rows -400 to 0.
    const int32_t sx = px - p0.X, sy = -py - p0.Y;
    placed.georeferenced = MovedRect(R, sx, sy);
    for (plat::gdi::Point& point : placed.outline)
        point = {point.X + sx, point.Y + sy};
    // The image's top-left corner on the sheet, kept in the offset until
    // the chart frame is known.
    placed.offsetX = sx;
    placed.offsetY = sy;
    // Follows the buffer's content rectangle, while georeferenced follows the extent; the two may
    // differ, and pixels are looked up by this one.
    placed.visible = MovedRect(content, sx, sy);
    return placed;
}

// Moves the placements from sheet to chart coordinates, where the top-left corner of the united
// visible parts is 0, 0, and returns the chart's size. The corner depends on every panel, so the
// union is finished before the first one moves.
plat::gdi::Size CChartCreate_GeoTiffBase::FrameChart(const std::vector<SPanelPlacement*>& panels)
{
    plat::gdi::RectL U;
    for (const SPanelPlacement* panel : panels)
        U = UnitedRect(U, panel->visible);
    for (SPanelPlacement* panel : panels) {
        // Here the offset changes meaning, from the image's place on the sheet to what is added to
        // a chart pixel to reach the image pixel. An image at sheet column 500 with U.left 200
        // gets 200 - 500 = -300. A second call on the same placements would therefore spoil them.
        panel->offsetX = U.left - panel->offsetX;
        panel->offsetY = U.top - panel->offsetY;
        panel->visible = MovedRect(panel->visible, -U.left, -U.top);
        panel->georeferenced = MovedRect(panel->georeferenced, -U.left, -U.top);
        for (plat::gdi::Point& point : panel->outline)
            point = {point.X - U.left, point.Y - U.top};
    }
    return {U.right - U.left, U.bottom - U.top};
}

std::vector<plat::gdi::Point> CChartCreate_GeoTiffBase::SplitOutline(const std::vector<plat::gdi::Point>& outline,
                                                                     int32_t scale)
{
    // Below the limit the outline goes out as it came; from the limit up, each edge is cut into
    // three, so 4 corners become 12 points.
    if (scale < kOutlineSplitScale)
        return outline;
    std::vector<plat::gdi::Point> points;
    points.reserve(outline.size() * 3);
    for (size_t k = 0; k < outline.size(); ++k) {
        const plat::gdi::Point a = outline[k];
        // The modulo joins the last point to the first, which closes the outline.
        const plat::gdi::Point b = outline[(k + 1) % outline.size()];
        // In 64 bits, because the difference of two coordinates and its double may not fit in 32.
        // The edge from (0, 0) to (90, 30) yields (0, 0), (30, 10) and (60, 20).
        const int64_t dx = int64_t{b.X} - a.X, dy = int64_t{b.Y} - a.Y;
        points.push_back(a);
        points.push_back({static_cast<int32_t>(a.X + dx / 3), static_cast<int32_t>(a.Y + dy / 3)});
        points.push_back({static_cast<int32_t>(a.X + 2 * dx / 3), static_cast<int32_t>(a.Y + 2 * dy / 3)});
    }
    return points;
}

// ---------------------------------------------------------------------------
// Co-ordinate systems and the writer's hooks

CChartCreate_GeoTiffBase::CChartCreate_GeoTiffBase(const std::wstring& chartName) : CArcCreate(chartName) {}

CChartCreate_GeoTiffBase::~CChartCreate_GeoTiffBase() = default;

// Appends one output panel for each placement, in order, so that index i means the same panel
// here, in GetPanelReduction and in the hooks. It expects framed placements and is meant to run
// once, since a second run would append again.
void CChartCreate_GeoTiffBase::SetUpCoordinateSystems(const std::vector<const SPanelPlacement*>& panels)
{
    for (size_t i = 0; i < panels.size(); ++i) {
        const SPanelPlacement& placed = *panels[i];
        const CGeoTiffPanel& d = placed.panel;
        // A refusal of the georeferencing names the image it came from.
        env::CContextScope reading(L"Reading " + d.m_path, L"", kChartCreateGeoTiffBaseSource, kCoordinateReadingImageLine);
        env::CContextScope scope(L"Setting up co-ordinate system", L"", kChartCreateGeoTiffBaseSource,
                                 kCoordinateSystemLine);
        // What the file itself gives, to refuse in the user's words what
        // the reading below refuses by its model.
        const int32_t model = geotiff::CGeoTiffFile(d.m_path, true, false, geotiff::CGeoTiffFile::ModelAny).m_eModel;
        // Has to come before the second reading, which asks for a geographic model and would
        // refuse the projected file in less helpful words.
        if (!d.m_grid && model == geotiff::CGeoTiffFile::ModelProjected)
            throw env::CExceptionUser(
                L"The image's projection is not one the importer takes",
                d.m_path + L": its grid is not Transverse Mercator, Mercator or Lambert conformal conic (web "
                           L"Mercator, EPSG:3857, is not taken). Give the datum and grid on the datum page of "
                           L"ImportGeoTiff, or reproject the image",
                kChartCreateGeoTiffBaseSource, kUnsupportedProjectionLine);
        const geotiff::CGeoTiffFile image(d.m_path, true, false,
                                          d.m_grid ? geotiff::CGeoTiffFile::ModelProjected
                                                   : geotiff::CGeoTiffFile::ModelGeographic);
        // GetProjection later returns this kind. It is read off the class of the panel's grid,
        // which may differ from what the file holds; a panel without a grid is geographic.
        int32_t kind = ProjectionGeographic;
        if (d.m_grid) {
            if (dynamic_cast<const dag::CLatLonFmtGridTransMercator*>(d.m_grid.get()))
                kind = ProjectionTransverseMercator;
            else if (dynamic_cast<const dag::CLatLonFmtGridMercator*>(d.m_grid.get()))
                kind = ProjectionMercator;
            else if (dynamic_cast<const dag::CLatLonFmtGridLambertConical*>(d.m_grid.get()))
                kind = ProjectionLambertConical;
            else
                throw env::CExceptionUser(L"Geotiff file does not use a supported projected co-ordinate system",
                                          L"Expected TransverseMercator, Mercator or LambertConical",
                                          kChartCreateGeoTiffBaseSource, kUnsupportedGridLine);
        }
        // The last argument picks the wording for positions that cannot be read: it is false only
        // when the panel has no grid and the file reports no particular model.
        m_outputPanels.push_back(std::make_shared<COutputPanel>(
            d.m_datum, kind, d.m_grid, image.m_transform, GetPanelReduction(static_cast<int>(i)),
            placed.georeferenced, placed.offsetX, placed.offsetY, image.m_nMapScale,
            d.m_grid != nullptr || model != geotiff::CGeoTiffFile::ModelAny));
    }
}

// The hooks below reach their panel through here, so a bad index, or a call before
// SetUpCoordinateSystems, ends in an exception rather than a read past the vector.
const CChartCreate_GeoTiffBase::COutputPanel& CChartCreate_GeoTiffBase::OutputPanel(int panel) const
{
    if (panel < 0 || static_cast<size_t>(panel) >= m_outputPanels.size())
        throw plat::mfc::CInvalidArgException();
    return *m_outputPanels[static_cast<size_t>(panel)];
}

int CChartCreate_GeoTiffBase::GetPixel(int32_t column, int32_t row, bool fullResolution)
{
    if (fullResolution)
        return GetSourcePixelIndex(column, row, 0, 0);
    // An overview pixel takes the index of a single chart pixel and mixes no neighbours: with an
    // overview reduction of 4, column 10 asks for chart column 40.
    return GetSourcePixelIndex(column * m_nOverviewReduction, row * m_nOverviewReduction, 0, 0);
}

void CChartCreate_GeoTiffBase::GetDayPalette(std::vector<uint32_t>& colours)
{
    // The palette must be built before it is copied. The copy also stays in m_palette, whose size
    // CChartCreate_GeoTiff reads to explain a refusal by the writer.
    BuildPalette();
    CopyPalette(m_palette);
    colours = m_palette;
}

dag::CHorDatumID CChartCreate_GeoTiffBase::GetHorizontalDatum(int panel, int /*subPanel*/)
{
    const COutputPanel& output = OutputPanel(panel);
    // A panel without a datum is looked up under the code UND.
    return dag::FindHorDatumIdentity(output.m_datum ? output.m_datum->GetCode() : std::wstring(L"UND"), L' ');
}

pvc::CGeoPoint CChartCreate_GeoTiffBase::GetManualWGS84Shift(int panel, int /*subPanel*/)
{
    return OutputPanel(panel).m_meanDatumShift;
}

int32_t CChartCreate_GeoTiffBase::GetScale(int panel, int /*subPanel*/)
{
    return OutputPanel(panel).m_nScale;
}

void CChartCreate_GeoTiffBase::GetPolynomials(int panel, int /*subPanel*/, CArcPolyCoef& pixelToGeo,
                                              CArcPolyCoef& geoToPixel)
{
    const CPolynomialFit& fit = OutputPanel(panel).m_datumWGS84;
    // The arguments keep the caller's values when there is no WGS84 fit, as for a panel without a
    // datum.
    if (fit.IsFitted()) {
        pixelToGeo = fit.GetPixelToGeo();
        geoToPixel = fit.GetGeoToPixel();
    }
}

void CChartCreate_GeoTiffBase::GetNativePolynomials(int panel, int /*subPanel*/, CArcPolyCoef& pixelToGeo,
                                                    CArcPolyCoef& geoToPixel)
{
    // The fit in the image's own datum. It exists for every output panel, because the constructor
    // of COutputPanel throws when it fails.
    const CPolynomialFit& fit = OutputPanel(panel).m_datumLocal;
    if (fit.IsFitted()) {
        pixelToGeo = fit.GetPixelToGeo();
        geoToPixel = fit.GetGeoToPixel();
    }
}

void CChartCreate_GeoTiffBase::GetEllipsoid(int panel, int /*subPanel*/, std::wstring& name, double& semiMajorAxis,
                                            double& eccentricitySquared)
{
    const COutputPanel& output = OutputPanel(panel);
    // Without a datum the name comes back empty and the two numbers keep what the caller put in
    // them; the numbers also stay when the datum gives no ellipsoid difference.
    if (!output.m_datum) {
        name.clear();
        return;
    }
    name = output.m_datum->GetName(1, false);
    double da = 0.0, dfE4 = 0.0;
    if (!output.m_datum->EllipsoidDifference(da, dfE4))
        return;
    // The differences are WGS84 minus local, the flattening's multiplied by 10000. With da = -69.4
    // and dfE4 = -0.37264639 the axis is 6378206.4 and f is 0.0033900753, which makes the squared
    // eccentricity about 0.00676866.
    semiMajorAxis = kChartWgs84SemiMajor - da;
    const double f = kChartWgs84Flattening - dfE4 * 0.0001;
    eccentricitySquared = (2.0 - f) * f;
}

int CChartCreate_GeoTiffBase::GetProjection(int panel, int /*subPanel*/)
{
    return OutputPanel(panel).m_nProjectionKind;
}

void CChartCreate_GeoTiffBase::GetMercatorParameters(int panel, int /*subPanel*/, pvc::CGeoPoint& reference,
                                                     double& skew)
{
    const COutputPanel& output = OutputPanel(panel);
    // Without a grid the reference keeps the caller's value, while the skew is set to zero either
    // way. The grid's kind is not checked here; GetProjection tells it.
    if (output.m_grid)
        output.m_grid->Origin(reference);
    skew = 0.0;
}

void CChartCreate_GeoTiffBase::GetTransverseMercatorParameters(int panel, int /*subPanel*/, double& scaleFactor,
                                                               pvc::CGeoPoint& reference, double& skew)
{
    const COutputPanel& output = OutputPanel(panel);
    // Scale factor and origin come from the grid together; without one both keep the caller's
    // values.
    if (output.m_grid) {
        scaleFactor = output.m_grid->ScaleFactor();
        output.m_grid->Origin(reference);
    }
    skew = 0.0;
}

} // namespace ras
