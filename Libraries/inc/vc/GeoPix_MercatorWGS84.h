// The Mercator view on the WGS84 ellipsoid: y proportional to the isometric
// latitude, conformal everywhere (see GeoPix_Cylindrical.h). Created when a
// client asks for the Mercator projection.
#pragma once

#include <vc/GeoPix_Cylindrical.h>

namespace vc {

class CGeoPix_MercatorWGS84 : public CGeoPix_Cylindrical {
public:
    // An empty coverage is the whole world.
    explicit CGeoPix_MercatorWGS84(const pvc::CGeoRect& coverage = pvc::CGeoRect())
        : CGeoPix_Cylindrical(coverage, EProjection::MercatorWGS84) {}

    std::unique_ptr<geo::CGeoPix> Clone() const override { return std::make_unique<CGeoPix_MercatorWGS84>(*this); }
};

} // namespace vc
