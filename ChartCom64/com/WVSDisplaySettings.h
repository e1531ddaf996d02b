// WVSDisplaySettings, the colours, widths and visibility with which a
// drawing object draws the single-file world shoreline: one shoreline
// settings record, every field stored as given. A drawing object holds the
// object and hands its record to the shoreline drawing at every drawing.
// Not creatable: drawing objects make one each, Copy and Clone make
// independent copies that must equal the original exactly.
#pragma once

#include "com/Cloneable.h"

#include <ChartCom64.h>

#include <cvc/WvsDrawingList.h>

namespace chartcom {

class CWVSDisplaySettings : public atlx::CCoClassCloneable<CWVSDisplaySettings, IWVSDisplaySettings,
                                                           IID_IWVSDisplaySettings, CLSID_WVSDisplaySettings> {
public:
    // The value object's defaults: pale green land, pale blue lakes.
    CWVSDisplaySettings() { m_data.InitValueObjectDefaults(); }

    plat::com::HRESULT get_LandColour(uint32_t* value) override { return Get(m_data.landColour, value); }
    plat::com::HRESULT put_LandColour(uint32_t value) override { return Put(m_data.landColour, value); }
    plat::com::HRESULT get_LandOutlineColour(uint32_t* value) override { return Get(m_data.landOutlineColour, value); }
    plat::com::HRESULT put_LandOutlineColour(uint32_t value) override { return Put(m_data.landOutlineColour, value); }
    plat::com::HRESULT get_LakeColour(uint32_t* value) override { return Get(m_data.lakeColour, value); }
    plat::com::HRESULT put_LakeColour(uint32_t value) override { return Put(m_data.lakeColour, value); }
    plat::com::HRESULT get_BorderColour(uint32_t* value) override { return Get(m_data.borderColour, value); }
    plat::com::HRESULT put_BorderColour(uint32_t value) override { return Put(m_data.borderColour, value); }
    plat::com::HRESULT get_RiverColour(uint32_t* value) override { return Get(m_data.riverColour, value); }
    plat::com::HRESULT put_RiverColour(uint32_t value) override { return Put(m_data.riverColour, value); }
    plat::com::HRESULT get_LandOutlineWidth(float* value) override { return Get(m_data.landOutlineWidth, value); }
    plat::com::HRESULT put_LandOutlineWidth(float value) override { return Put(m_data.landOutlineWidth, value); }
    plat::com::HRESULT get_BorderWidth(float* value) override { return Get(m_data.borderWidth, value); }
    plat::com::HRESULT put_BorderWidth(float value) override { return Put(m_data.borderWidth, value); }
    plat::com::HRESULT get_RiverWidth(float* value) override { return Get(m_data.riverWidth, value); }
    plat::com::HRESULT put_RiverWidth(float value) override { return Put(m_data.riverWidth, value); }
    plat::com::HRESULT get_Show(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT put_Show(plat::com::VARIANT_BOOL value) override;
    // A new object equal to this one; E_FAIL and no object when the copy
    // is not exact (a NaN width never is).
    plat::com::HRESULT Copy(IWVSDisplaySettings** copy) override;
    plat::com::HRESULT get_LakeOutlineColour(uint32_t* value) override { return Get(m_data.lakeOutlineColour, value); }
    plat::com::HRESULT put_LakeOutlineColour(uint32_t value) override { return Put(m_data.lakeOutlineColour, value); }
    plat::com::HRESULT get_LakeOutlineWidth(float* value) override { return Get(m_data.lakeOutlineWidth, value); }
    plat::com::HRESULT put_LakeOutlineWidth(float value) override { return Put(m_data.lakeOutlineWidth, value); }
    plat::com::HRESULT get_AntarcticaColour(uint32_t* value) override { return Get(m_data.antarcticaColour, value); }
    plat::com::HRESULT put_AntarcticaColour(uint32_t value) override { return Put(m_data.antarcticaColour, value); }
    plat::com::HRESULT get_AntarcticaOutlineColour(uint32_t* value) override
    {
        return Get(m_data.antarcticaOutlineColour, value);
    }
    plat::com::HRESULT put_AntarcticaOutlineColour(uint32_t value) override
    {
        return Put(m_data.antarcticaOutlineColour, value);
    }

    // What drawing objects use in-process: the record, and filling from one.
    const CWvsDisplaySettingsData& Settings() const { return m_data; }
    void SetSettings(const CWvsDisplaySettingsData& data) { m_data = data; }

    // A new object with the defaults, one reference for the caller.
    static plat::com::HRESULT Create(IWVSDisplaySettings** made);

private:
    template <class T>
    static plat::com::HRESULT Get(T field, T* value)
    {
        if (!value)
            return plat::com::E_POINTER;
        *value = field;
        return plat::com::S_OK;
    }
    template <class T>
    static plat::com::HRESULT Put(T& field, T value)
    {
        field = value;
        return plat::com::S_OK;
    }

    CWvsDisplaySettingsData m_data;
};

} // namespace chartcom
