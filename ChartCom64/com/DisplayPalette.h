// The DisplayPalette object: the client's choice of colour scheme for chart
// drawing (palette type, saturation, luminance). It stores what it is given
// without checks and does no colour work; the draw objects read its values
// at each Draw.
#pragma once

#include "com/Atlx.h"

#include <ChartCom64.h>

namespace chartcom {

class CDisplayPalette
    : public atlx::CCoClassIDL<CDisplayPalette, IDisplayPalette, IID_IDisplayPalette, CLSID_DisplayPalette> {
public:
    plat::com::HRESULT get_PalType(PaletteType* value) override;
    plat::com::HRESULT put_PalType(PaletteType value) override;
    plat::com::HRESULT get_Saturation(double* value) override;
    plat::com::HRESULT put_Saturation(double value) override;
    plat::com::HRESULT get_Luminance(double* value) override;
    plat::com::HRESULT put_Luminance(double value) override;

    // What a draw object reads through the palette it holds.
    int32_t PaletteTypeValue() const { return m_paletteType; }
    double SaturationValue() const { return m_saturation; }
    double LuminanceValue() const { return m_luminance; }

private:
    int32_t m_paletteType = PalDayBright;
    double m_saturation = 1.0;
    double m_luminance = 1.0;
};

} // namespace chartcom
