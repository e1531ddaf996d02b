/*
 * Moves three independent settings between client arguments and member fields; getters refuse a
 * null pointer, setters always succeed, and call order is free.
 */
#include "com/DisplayPalette.h"

namespace chartcom {

using plat::com::E_POINTER;
using plat::com::HRESULT;
using plat::com::S_OK;

HRESULT CDisplayPalette::get_PalType(PaletteType* value)
{
    if (!value)
        return E_POINTER;
    *value = static_cast<PaletteType>(m_paletteType);
    return S_OK;
}

HRESULT CDisplayPalette::put_PalType(PaletteType value)
{
    // Kept as a plain integer, so a number outside the enum survives and get_PalType casts it
    // back.
    m_paletteType = static_cast<int32_t>(value);
    return S_OK;
}

HRESULT CDisplayPalette::get_Saturation(double* value)
{
    if (!value)
        return E_POINTER;
    *value = m_saturation;
    return S_OK;
}

HRESULT CDisplayPalette::put_Saturation(double value)
{
    m_saturation = value;
    return S_OK;
}

HRESULT CDisplayPalette::get_Luminance(double* value)
{
    if (!value)
        return E_POINTER;
    *value = m_luminance;
    return S_OK;
}

HRESULT CDisplayPalette::put_Luminance(double value)
{
    // No clamping: -0.5 reads back as -0.5, replacing the initial 1.0.
    m_luminance = value;
    return S_OK;
}

} // namespace chartcom
