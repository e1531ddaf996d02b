// GeoPix, the client's face of a view mapping between geographic positions
// and the pixels of a drawing surface. It shares the mapping with the draw
// object that made it, so it follows every later change of that mapping,
// and keeps it alive after the draw object is gone. Clients cannot create
// one. The point-in-view flag is the in-view answer of the last point
// conversion made through this object.
#pragma once

#include "com/Atlx.h"

#include <ChartCom64.h>

#include <memory>

namespace geo {
class CGeoPix;
}

namespace chartcom {

class CGeoPix : public atlx::CCoClassNoIDL<CGeoPix, IGeoPix, IID_IGeoPix, CLSID_GeoPix> {
public:
    plat::com::HRESULT GeoPointFromPixelPoint(IPixelPoint* pixelPt, IGeoPoint** geoPt) override;
    plat::com::HRESULT get_Extent(IGeoRect** rect) override;
    plat::com::HRESULT ExtentFromRect(IPixelRect* rect, IGeoRect** extent) override;
    plat::com::HRESULT get_DisplayScale(int32_t* scale) override;
    plat::com::HRESULT get_DirectionOfUp(double* degrees) override;
    plat::com::HRESULT get_UseSmallSymbology(plat::com::VARIANT_BOOL* small) override;
    plat::com::HRESULT Point(IGeoPoint* geoPt, IPixelPoint** pixel) override;
    plat::com::HRESULT PointEx(IGeoPoint* geoPt, double brgGeo, double* brgPixel, double* distOnePixel,
                               IPixelPoint** pixel) override;
    plat::com::HRESULT Line(IGeoLine* line, IPolyLines** lines) override;
    plat::com::HRESULT Area(IGeoArea* area, IPolyAreas** areas) override;
    // The region's handle is the client's, who deletes it.
    plat::com::HRESULT ClipRegionDevicePoints(IPixelRect* rect, uint32_t lHDC, uint32_t* lhRgn) override;
    plat::com::HRESULT ClipRegionLogicalPoints(IPixelRect* rect, uint32_t* lhRgn) override;
    plat::com::HRESULT get_PointInView(plat::com::VARIANT_BOOL* inView) override;

    void SetMapping(std::shared_ptr<geo::CGeoPix> mapping) { m_mapping = std::move(mapping); }
    void SetValue(std::shared_ptr<geo::CGeoPix> mapping) { SetMapping(std::move(mapping)); }
    const std::shared_ptr<geo::CGeoPix>& Mapping() const { return m_mapping; }

    // A new GeoPix sharing the mapping, one reference for the caller.
    static plat::com::HRESULT Create(std::shared_ptr<geo::CGeoPix> mapping, IGeoPix** made);

private:
    std::shared_ptr<geo::CGeoPix> m_mapping;
    bool m_pointInView = false;
};

} // namespace chartcom
