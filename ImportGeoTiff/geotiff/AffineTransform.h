// The six-term affine transform between the pixels of an image and map
// coordinates, with its inverse worked out once, and the least-squares fit
// of such a transform to an image's ground control points.
#pragma once

#include <cstdint>
#include <utility>

#include <gdal.h>

namespace geotiff {

class CAffineTransform {
public:
    // All twelve terms 0: no transform.
    CAffineTransform() = default;
    // The forward terms; the inverse terms follow from them.
    CAffineTransform(double scaleX, double scaleY, double rotX, double rotY, double originX, double originY);

    // Map X and Y of a pixel (column, row).
    std::pair<double, double> PixelToMap(int32_t column, int32_t row) const;
    // The pixel (column, row) of a map position, each rounded half away from
    // zero. A value beyond 32 bits saturates at the limit and a value that
    // is not a number (a transform without inverse) gives the minimum.
    std::pair<int32_t, int32_t> MapToPixel(double x, double y) const;

    bool IsZero() const;

    double ScaleX = 0.0;  // map X per column
    double ScaleY = 0.0;  // map Y per row
    double RotX = 0.0;    // map X per row
    double RotY = 0.0;    // map Y per column
    double OriginX = 0.0; // map X of pixel (0, 0)
    double OriginY = 0.0; // map Y of pixel (0, 0)
    double InvXX = 0.0;   // column per map X
    double InvXY = 0.0;   // column per map Y (subtracted)
    double InvX0 = 0.0;   // column offset
    double InvYY = 0.0;   // row per map Y
    double InvYX = 0.0;   // row per map X (subtracted)
    double InvY0 = 0.0;   // row offset
};

// Pixel or line to a whole pixel: half away from zero, saturated at the
// 32-bit limits, the minimum for a value that is not a number.
int32_t RoundToPixel(double value);

// Fits the six terms, in GDAL's geotransform order (origin X, X per column,
// X per row, origin Y, Y per column, Y per row), to the control points'
// pixel, line, X and Y by least squares. Throws env::CExceptionUser for
// fewer than two points, points that fix no plane ("Failed
// sm.LUFactorisation") and a fit whose error is not below one pixel's
// extent on the map. The six values are written before that last check.
void FitTransformFromGcps(double transform[6], const GDAL_GCP* points, int count);

} // namespace geotiff
