// The side files that georeference an image GDAL finds nothing in: the
// auxiliary ".aux.xml" file with its geodata transform and spatial
// reference, and the ".tfwx" world file with the six affine terms. Every
// number text goes through one rule (xml::ParseNumberText).
#pragma once

#include "geotiff/GeoTransform.h"

#include <xml/Dom.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace geotiff {

// The transform the whole auxiliary file describes: a composite of its
// polynomial transforms, a single one, or an empty pointer when it has
// neither. Text that does not load fails with "Failed to load XML".
std::shared_ptr<CGeoTransform> ParseAuxXmlTransform(const std::wstring& text);
// A polynomial transform element: the control-point form when it has
// SourceGCPs, else the coefficient form.
std::shared_ptr<CGeoTransform> ParsePolynomialXform(const xml::CDomNode& element);
// Exactly three Double values of a coefficient element.
std::array<double, 3> ReadCoefficients(const xml::CDomNode& element);
SSpatialReference ReadSpatialReference(const xml::CDomNode& element);
int32_t ReadXmlInt(const xml::CDomNode& node);
double ReadXmlDouble(const xml::CDomNode& node);
double ParseNumberText(const std::wstring& text);
// The six terms of a world file in GDAL's geotransform order, the origin
// moved from the centre of the upper-left pixel to its outer corner.
void ReadWorldFile(const std::wstring& path, double transform[6]);

} // namespace geotiff
