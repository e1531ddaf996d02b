// VPFDisplaySettings, how a drawing object draws VPF data: the
// symbolisation switches, the three depth contours (metres, stored as
// given), the compilation scale zoom factor (0.001 to 10) and the feature
// set of the types to draw, held by reference. Not creatable: drawing
// objects make one each and fill it from their VPF drawing; Copy and Clone
// make copies with a feature set of their own that must equal the original.
#pragma once

#include "com/Cloneable.h"
#include "com/DisplaySettingsSupport.h"
#include "com/VPFFeatureSet.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>
#include <vpf/DisplaySettings.h>

// The settings read and put through the record's accessor of the same name
// (name() and Setname()), put unchecked: one row a setting, X(name, form)
// with the form of DisplaySettingsSupport.h. The zoom factor, checked on
// its way in, is written out below.
#define QV_VPF_ACCESSOR_SETTINGS(X)                                                                                    \
    X(TwoColourShadingForDepthZones, SFlagSetting)                                                                     \
    X(ShallowPattern, SFlagSetting)                                                                                    \
    X(SimplifiedSymbols, SFlagSetting)                                                                                 \
    X(SafetyContourMetres, SMetresSetting)                                                                             \
    X(ShallowContourMetres, SMetresSetting)                                                                            \
    X(DeepContourMetres, SMetresSetting)

namespace chartcom {

// The VPF display settings record the drawing takes.
using VpfDisplaySettingsData = vpf::CDisplaySettings;

class CVPFDisplaySettings : public atlx::CCoClassCloneable<CVPFDisplaySettings, IVPFDisplaySettings,
                                                           IID_IVPFDisplaySettings, CLSID_VPFDisplaySettings> {
public:
    // The empty feature set.
    plat::com::HRESULT FinalConstruct();

#define QV_VPF_ACCESSORS(name, form)                                                                                   \
    plat::com::HRESULT get_##name(form::Com* value) override { return GetSetting<form>(m_data.name(), value); }        \
    plat::com::HRESULT put_##name(form::Com value) override                                                            \
    {                                                                                                                  \
        m_data.Set##name(form::In(value));                                                                             \
        return plat::com::S_OK;                                                                                        \
    }
    QV_VPF_ACCESSOR_SETTINGS(QV_VPF_ACCESSORS)
#undef QV_VPF_ACCESSORS

    // 0.001 to 10, ends included; anything else (NaN too) is refused and
    // the factor kept.
    plat::com::HRESULT get_CompilationScaleZoomFactor(double* value) override;
    plat::com::HRESULT put_CompilationScaleZoomFactor(double value) override;
    // A new object with equal settings and a feature set of its own with
    // the same types; E_FAIL and no object when the copy is not exact.
    plat::com::HRESULT Copy(IVPFDisplaySettings** copy) override;
    // The held feature set itself; a put holds the given set (one of this
    // server's, else E_INVALIDARG).
    plat::com::HRESULT get_FeatureSet(IVPFFeatureSet** value) override;
    plat::com::HRESULT put_FeatureSet(IVPFFeatureSet* value) override;

    // What drawing objects use in-process.
    const VpfDisplaySettingsData& Settings() const { return m_data; }
    // The type mask of the feature set held now.
    uint32_t FeatureTypes() const { return m_featureSetObject->Mask(); }
    // The record copied in, the mask written into the held feature set.
    void FillFrom(const VpfDisplaySettingsData& data, uint32_t featureTypes);

    // A new object with the defaults and an empty feature set, one
    // reference for the caller.
    static plat::com::HRESULT Create(IVPFDisplaySettings** made);

private:
    VpfDisplaySettingsData m_data;
    plat::com::CComPtr<IVPFFeatureSet> m_featureSet;
    CVPFFeatureSet* m_featureSetObject = nullptr; // the object behind m_featureSet
};

} // namespace chartcom
