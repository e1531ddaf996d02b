// The georeferencing of the panels of a GeoTIFF chart being created: each
// panel's area is sampled on a 25 x 25 lattice of chart pixels, every sample
// is converted exactly into a position in the panel's own datum and in
// WGS84, and polynomial pairs pixel -> position and position -> pixel are
// fitted to those samples by least squares, once per datum. The pairs leave
// in the chart writer's form (ras::CArcPolyCoef; positions in seconds of
// arc).
#pragma once

#include "geotiff/AffineTransform.h"

#include <plat/gdi/Types.h>
#include <pvc/GeoPoint.h>
#include <ras/ArcPolyCoef.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace dag {
class CHorDatum;
class CLatLonFmtGrid;
} // namespace dag

namespace ras {

class CChartCreate_GeoTiffBase {
public:
    // The fits between chart pixels and positions of one datum. Each
    // polynomial takes and gives values less the minima of the samples.
    class CPolynomialFit {
    public:
        // Minima 0, every coefficient 0, nothing fitted.
        CPolynomialFit();

        // Fits the four polynomials to the samples: position k belongs to
        // pixel k. Two lists of different length, an empty one or one with
        // a position that is not defined leave every flag false.
        void Fit(const std::vector<pvc::CGeoPoint>& positions, const std::vector<plat::gdi::Point>& pixels);

        // Least squares z = c(u, v) over the first c.size() terms (3 to 12)
        // of 1, u, v, u², uv, v², u³, u²v, uv², v³, v⁴, v⁵. false, with c
        // unchanged, for a term count outside 3..12, lists of different
        // lengths or fewer than 5 samples, a value that is not finite, a
        // variable that does not vary, a solve that fails or misses the
        // residual limit of 1e-10 on the normalised normal equations, or
        // coefficients that are not finite.
        static bool FitPolynomial(std::vector<double>& c, const std::vector<double>& u,
                                  const std::vector<double>& v, const std::vector<double>& z);

        // Chart pixel (x, y) -> (longitude, latitude) in seconds of arc;
        // not valid unless all four polynomials were fitted.
        CArcPolyCoef GetPixelToGeo() const;
        // (longitude, latitude) in seconds of arc -> chart pixel (x, y).
        CArcPolyCoef GetGeoToPixel() const;

        // 8 longitude + 4 latitude + 2 y + 1 x, each 1 when fitted.
        int FitCode() const;
        bool IsFitted() const { return m_bLatitude && m_bLongitude && m_bX && m_bY; }

        double m_minX = 0.0;
        double m_minY = 0.0;
        double m_minLatitude = 0.0;   // seconds of arc
        double m_minLongitude = 0.0;  // seconds of arc
        std::vector<double> m_latitude;   // 12 terms of (x, y)
        std::vector<double> m_longitude;  // 10 terms of (x, y)
        std::vector<double> m_x;          // 10 terms of (longitude, latitude)
        std::vector<double> m_y;          // 12 terms of (longitude, latitude)
        bool m_bLatitude = false;
        bool m_bLongitude = false;
        bool m_bX = false;
        bool m_bY = false;
    };

    // One panel of the chart: its datum, projection and grid, and the fits
    // in its datum and in WGS84.
    class COutputPanel {
    public:
        // Samples the georeferenced rectangle (chart pixels) and fits both
        // datums. A chart pixel (x, y) is the image pixel ((x + offset x) x
        // reduction, (y + offset y) x reduction). Throws env::CExceptionUser
        // "Failed to create geographical to pixel conversion" for a
        // rectangle under 25 pixels across or down, a failed fit (the detail
        // ends with the fit code) and a fitted pair that misses its own
        // samples by more than half a pixel; the grid's and the datum's
        // exceptions pass through.
        COutputPanel(std::shared_ptr<const dag::CHorDatum> datum, int32_t projectionKind,
                     std::shared_ptr<dag::CLatLonFmtGrid> grid, const geotiff::CAffineTransform& transform,
                     int32_t reduction, const plat::gdi::RectL& georeferenced, int32_t offsetX, int32_t offsetY,
                     int32_t scale);

        // The 625 chart pixels of the lattice over the rectangle, column
        // i outer and row j inner; the rectangle is at least 25 x 25.
        static std::vector<plat::gdi::Point> SampleLattice(const plat::gdi::RectL& georeferenced);

        std::shared_ptr<const dag::CHorDatum> m_datum;  // may be empty
        int32_t m_nProjectionKind = 0;
        std::shared_ptr<dag::CLatLonFmtGrid> m_grid;    // empty for a geographic image
        geotiff::CAffineTransform m_transform;
        int32_t m_nReduction = 1;
        CPolynomialFit m_datumLocal;
        CPolynomialFit m_datumWGS84;  // not fitted without a datum
        // Local minus WGS84 latitude and longitude, degrees, averaged over
        // the samples; (0, 0) without a datum.
        pvc::CGeoPoint m_meanDatumShift;
        int32_t m_nScale = 0;
    };
};

} // namespace ras
