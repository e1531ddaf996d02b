// The latitude/longitude view: x proportional to longitude scaled by the
// longitude scale factor, y proportional to latitude (see
// GeoPix_Cylindrical.h). Created when a client asks for the cylindrical
// projection.
#pragma once

#include <vc/GeoPix_Cylindrical.h>

namespace vc {

class CGeoPix_Cyl : public CGeoPix_Cylindrical {
public:
    // An empty coverage is the whole world.
    explicit CGeoPix_Cyl(const pvc::CGeoRect& coverage = pvc::CGeoRect())
        : CGeoPix_Cylindrical(coverage, EProjection::Cyl) {}

    std::unique_ptr<geo::CGeoPix> Clone() const override { return std::make_unique<CGeoPix_Cyl>(*this); }
};

} // namespace vc
