// The co-ordinate side of a GeoTIFF chart being created: where each panel
// image sits in the chart raster, and the georeferencing of every panel.
// Each panel's area is sampled on a 25 x 25 lattice of chart pixels, every
// sample is converted exactly into a position in the panel's own datum and
// in WGS84, and polynomial pairs pixel -> position and position -> pixel are
// fitted to those samples by least squares, once per datum. The pairs leave
// in the chart writer's form (ras::CArcPolyCoef; positions in seconds of
// arc). This class answers the writer's hooks about datums, projections,
// scales and polynomials; the pixels, the palette and the sizes come from the
// subclass (ras::CChartCreate_GeoTiff).
//
// Chart positions are integer pixels of the reduced images; rectangles keep
// left and top inside and right and bottom outside.
#pragma once

#include "geotiff/AffineTransform.h"
#include "geotiff/GeoTiffPanel.h"

#include <plat/gdi/Types.h>
#include <pvc/GeoPoint.h>
#include <ras/ArcCreate.h>
#include <ras/ArcPolyCoef.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dag {
class CHorDatum;
class CLatLonFmtGrid;
} // namespace dag

namespace ras {

class CChartCreate_GeoTiffBase : public CArcCreate {
public:
    // The writer's projection kinds this creation gives.
    enum : int32_t { ProjectionMercator = 0, ProjectionTransverseMercator = 1, ProjectionLambertConical = 3,
                     ProjectionGeographic = 6 };
    // From this scale on, each outline edge is handed over as three points.
    static constexpr int32_t kOutlineSplitScale = 3500001;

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
                     int32_t scale, bool hasCoordinateSystem = true);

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

    // Where one input panel sits in the chart. Image pixel (x + offset x,
    // y + offset y) of the reduced image is chart pixel (x, y).
    struct SPanelPlacement {
        CGeoTiffPanel panel;
        int32_t reduction = 1;
        int32_t offsetX = 0;
        int32_t offsetY = 0;
        // Where this panel gives the chart's pixels.
        plat::gdi::RectL visible;
        // The area its georeferencing is sampled over.
        plat::gdi::RectL georeferenced;
        // The panel boundary handed to the writer.
        std::vector<plat::gdi::Point> outline;
    };

    explicit CChartCreate_GeoTiffBase(const std::wstring& chartName);
    ~CChartCreate_GeoTiffBase() override;

    // The panel on its sheet, before the chart frame: the panel of a GML
    // file from its extent and boundary (through its grid, or as degrees
    // without one) and its sheet position; a single image from its reduced
    // size. content: the reduced image's non-white rectangle. The grid's
    // refusals pass through.
    static SPanelPlacement PlaceOnSheet(const CGeoTiffPanel& panel, int32_t reduction,
                                        const plat::gdi::RectL& content);
    // Moves the panels into the chart frame (the union of their visible
    // rectangles, whose top-left corner becomes (0, 0)) and gives its size.
    static plat::gdi::Size FrameChart(const std::vector<SPanelPlacement*>& panels);
    // A panel outline as handed to the writer: the stored one, or, from
    // kOutlineSplitScale on, every edge as its start and its two thirds.
    static std::vector<plat::gdi::Point> SplitOutline(const std::vector<plat::gdi::Point>& outline, int32_t scale);

    // One output panel per placement, in order: the descriptor's datum and
    // grid, the projection kind from the grid, and the transform and scale
    // of the image opened again. Throws env::CExceptionUser "Geotiff file
    // does not use a supported projected co-ordinate system" for a grid
    // other than transverse Mercator, Mercator or Lambert conical; the
    // image's and the fit's failures pass through.
    void SetUpCoordinateSystems(const std::vector<const SPanelPlacement*>& panels);
    const std::vector<std::shared_ptr<COutputPanel>>& GetOutputPanels() const { return m_outputPanels; }

    // --- the writer's hooks answered here
    int GetPixel(int32_t column, int32_t row, bool fullResolution) override;
    void GetDayPalette(std::vector<uint32_t>& colours) override;
    int GetOverviewReduction() override { return m_nOverviewReduction; }
    dag::CHorDatumID GetHorizontalDatum(int panel, int subPanel) override;
    pvc::CGeoPoint GetManualWGS84Shift(int panel, int subPanel) override;
    int32_t GetScale(int panel, int subPanel) override;
    void GetPolynomials(int panel, int subPanel, CArcPolyCoef& pixelToGeo, CArcPolyCoef& geoToPixel) override;
    void GetNativePolynomials(int panel, int subPanel, CArcPolyCoef& pixelToGeo, CArcPolyCoef& geoToPixel) override;
    void GetEllipsoid(int panel, int subPanel, std::wstring& name, double& semiMajorAxis,
                      double& eccentricitySquared) override;
    int GetProjection(int panel, int subPanel) override;
    void GetMercatorParameters(int panel, int subPanel, pvc::CGeoPoint& reference, double& skew) override;
    void GetTransverseMercatorParameters(int panel, int subPanel, double& scaleFactor, pvc::CGeoPoint& reference,
                                         double& skew) override;

    // --- what the subclass supplies
    // Palette index of chart pixel (x, y) moved by (dx, dy).
    virtual int GetSourcePixelIndex(int32_t x, int32_t y, int32_t dx, int32_t dy) = 0;
    virtual void BuildPalette() = 0;
    virtual void CopyPalette(std::vector<uint32_t>& colours) = 0;
    virtual int32_t GetPanelReduction(int panel) = 0;

protected:
    // The output panel of a writer panel index; throws
    // CInvalidArgException outside the list.
    const COutputPanel& OutputPanel(int panel) const;

    std::vector<uint32_t> m_palette;
    int32_t m_nOverviewReduction = 6;
    std::vector<std::shared_ptr<COutputPanel>> m_outputPanels;
};

} // namespace ras
