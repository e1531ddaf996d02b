// GeoRect, a latitude/longitude box in degrees (extents of views, charts
// and cells). The four values are stored as given: no order, range or
// emptiness is checked.
#pragma once

#include "com/Atlx.h"

#include <ChartCom64.h>

#include <pvc/GeoRect.h>

namespace chartcom {

class CGeoRect : public atlx::CCoClassIDL<CGeoRect, IGeoRect, IID_IGeoRect, CLSID_GeoRect> {
public:
    plat::com::HRESULT get_LatN(double* value) override { return Get(m_latN, value); }
    plat::com::HRESULT put_LatN(double value) override { return Put(m_latN, value); }
    plat::com::HRESULT get_LatS(double* value) override { return Get(m_latS, value); }
    plat::com::HRESULT put_LatS(double value) override { return Put(m_latS, value); }
    plat::com::HRESULT get_LonE(double* value) override { return Get(m_lonE, value); }
    plat::com::HRESULT put_LonE(double value) override { return Put(m_lonE, value); }
    plat::com::HRESULT get_LonW(double* value) override { return Get(m_lonW, value); }
    plat::com::HRESULT put_LonW(double value) override { return Put(m_lonW, value); }

    // A new GeoRect holding the rectangle's north and south latitudes and
    // east and west longitudes in degrees, one reference for the caller.
    static plat::com::HRESULT CreateFromRect(const pvc::CGeoRect& rect, IGeoRect** made);

private:
    static plat::com::HRESULT Get(double field, double* value)
    {
        if (!value)
            return plat::com::E_POINTER;
        *value = field;
        return plat::com::S_OK;
    }
    static plat::com::HRESULT Put(double& field, double value)
    {
        field = value;
        return plat::com::S_OK;
    }

    double m_latN = 0.0;
    double m_latS = 0.0;
    double m_lonE = 0.0;
    double m_lonW = 0.0;
};

} // namespace chartcom
