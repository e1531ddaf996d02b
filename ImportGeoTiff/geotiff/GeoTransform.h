// The transforms an auxiliary ".aux.xml" file describes: polynomial
// coefficients, lists of control points, or a composite of several. They
// keep the values exactly as read, with their spatial reference; nothing
// here evaluates them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace geotiff {

// The content of a SpatialReference element; a missing element reads as
// empty text, 0 or false.
struct SSpatialReference {
    std::wstring WKT;
    double XOrigin = 0.0;
    double YOrigin = 0.0;
    double XYScale = 0.0;
    double ZOrigin = 0.0;
    double ZScale = 0.0;
    double MOrigin = 0.0;
    double MScale = 0.0;
    double XYTolerance = 0.0;
    double ZTolerance = 0.0;
    double MTolerance = 0.0;
    bool HighPrecision = false;
};

class CGeoTransform {
public:
    virtual ~CGeoTransform() = default;
    virtual std::wstring GetSpatialReferenceWkt() const = 0;
};

class CGeoTransformCoefficients : public CGeoTransform {
public:
    std::wstring GetSpatialReferenceWkt() const override { return spatialReference.WKT; }

    SSpatialReference spatialReference;
    int32_t polynomialOrder = 0;
    double CoeffX[3] = {};
    double CoeffY[3] = {};
    double InverseCoeffX[3] = {};
    double InverseCoeffY[3] = {};
};

class CGeoTransformGCPs : public CGeoTransform {
public:
    std::wstring GetSpatialReferenceWkt() const override { return spatialReference.WKT; }

    SSpatialReference spatialReference;
    int32_t polynomialOrder = 0;
    // Control-point values in document order.
    std::vector<double> sourceGCPs;
    std::vector<double> targetGCPs;
};

class CGeoTransformComposite : public CGeoTransform {
public:
    // The first part's text; empty without parts.
    std::wstring GetSpatialReferenceWkt() const override
    {
        return parts.empty() || !parts.front() ? std::wstring() : parts.front()->GetSpatialReferenceWkt();
    }

    std::vector<std::shared_ptr<CGeoTransform>> parts;
};

} // namespace geotiff
