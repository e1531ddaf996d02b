// WVSDisplaySettings, the colours, widths and visibility with which a
// drawing object draws the single-file world shoreline: one shoreline
// settings record, every field stored as given. A drawing object holds the
// object and hands its record to the shoreline drawing at every drawing.
// Not creatable: drawing objects make one each, Copy and Clone make
// independent copies that must equal the original exactly.
#pragma once

#include "com/Cloneable.h"
#include "com/DisplaySettingsSupport.h"

#include <ChartCom64.h>

#include <cvc/WvsDrawingList.h>

// The shoreline record's colours and widths, each stored as given: one row
// a setting, X(name, record field, type).
#define QV_WVS_FIELD_SETTINGS(X)                                                                                       \
    X(LandColour, landColour, uint32_t)                                                                                \
    X(LandOutlineColour, landOutlineColour, uint32_t)                                                                  \
    X(LakeColour, lakeColour, uint32_t)                                                                                \
    X(BorderColour, borderColour, uint32_t)                                                                            \
    X(RiverColour, riverColour, uint32_t)                                                                              \
    X(LandOutlineWidth, landOutlineWidth, float)                                                                       \
    X(BorderWidth, borderWidth, float)                                                                                 \
    X(RiverWidth, riverWidth, float)                                                                                   \
    X(LakeOutlineColour, lakeOutlineColour, uint32_t)                                                                  \
    X(LakeOutlineWidth, lakeOutlineWidth, float)                                                                       \
    X(AntarcticaColour, antarcticaColour, uint32_t)                                                                    \
    X(AntarcticaOutlineColour, antarcticaOutlineColour, uint32_t)

namespace chartcom {

class CWVSDisplaySettings : public atlx::CCoClassCloneable<CWVSDisplaySettings, IWVSDisplaySettings,
                                                           IID_IWVSDisplaySettings, CLSID_WVSDisplaySettings> {
public:
    // The value object's defaults: pale green land, pale blue lakes.
    CWVSDisplaySettings() { m_data.InitValueObjectDefaults(); }

#define QV_WVS_ACCESSORS(name, field, type)                                                                            \
    plat::com::HRESULT get_##name(type* value) override                                                                \
    {                                                                                                                  \
        return GetSetting<SAsGivenSetting<type>>(m_data.field, value);                                                 \
    }                                                                                                                  \
    plat::com::HRESULT put_##name(type value) override                                                                 \
    {                                                                                                                  \
        m_data.field = value;                                                                                          \
        return plat::com::S_OK;                                                                                        \
    }
    QV_WVS_FIELD_SETTINGS(QV_WVS_ACCESSORS)
#undef QV_WVS_ACCESSORS

    plat::com::HRESULT get_Show(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT put_Show(plat::com::VARIANT_BOOL value) override;
    // A new object equal to this one; E_FAIL and no object when the copy
    // is not exact (a NaN width never is).
    plat::com::HRESULT Copy(IWVSDisplaySettings** copy) override;

    // What drawing objects use in-process: the record, and filling from one.
    const CWvsDisplaySettingsData& Settings() const { return m_data; }
    void SetSettings(const CWvsDisplaySettingsData& data) { m_data = data; }

    // A new object with the defaults, one reference for the caller.
    static plat::com::HRESULT Create(IWVSDisplaySettings** made);

private:
    CWvsDisplaySettingsData m_data;
};

} // namespace chartcom
