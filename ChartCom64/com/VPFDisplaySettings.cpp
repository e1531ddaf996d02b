#include "com/VPFDisplaySettings.h"

#include "com/ComValueOut.h"
#include "com/DisplaySettingsSupport.h"
#include "com/ReportComError.h"

namespace chartcom {

using namespace plat::com;

namespace {

constexpr wchar_t kVpfZoomFactorRange[] = L"Expecting a CompilationScaleZoomFactor value of 0.001..10";
constexpr wchar_t kVpfCopyNotExact[] = L"Failed to copy display settings exactly (contact Quarvane)";
constexpr double kVpfLeastZoomFactor = 0.001;
constexpr double kVpfGreatestZoomFactor = 10.0;

bool VpfFlagOf(VARIANT_BOOL value) { return value != VARIANT_FALSE; }

} // namespace

HRESULT CVPFDisplaySettings::FinalConstruct()
{
    const HRESULT hr = CVPFFeatureSet::Create(&m_featureSet);
    if (SUCCEEDED(hr))
        m_featureSetObject = static_cast<CVPFFeatureSet*>(m_featureSet.Get());
    return hr;
}

HRESULT CVPFDisplaySettings::get_TwoColourShadingForDepthZones(VARIANT_BOOL* value)
{
    return valueout::Flag(m_data.TwoColourShadingForDepthZones(), value);
}

HRESULT CVPFDisplaySettings::put_TwoColourShadingForDepthZones(VARIANT_BOOL value)
{
    m_data.SetTwoColourShadingForDepthZones(VpfFlagOf(value));
    return S_OK;
}

HRESULT CVPFDisplaySettings::get_ShallowPattern(VARIANT_BOOL* value)
{
    return valueout::Flag(m_data.ShallowPattern(), value);
}

HRESULT CVPFDisplaySettings::put_ShallowPattern(VARIANT_BOOL value)
{
    m_data.SetShallowPattern(VpfFlagOf(value));
    return S_OK;
}

HRESULT CVPFDisplaySettings::get_SimplifiedSymbols(VARIANT_BOOL* value)
{
    return valueout::Flag(m_data.SimplifiedSymbols(), value);
}

HRESULT CVPFDisplaySettings::put_SimplifiedSymbols(VARIANT_BOOL value)
{
    m_data.SetSimplifiedSymbols(VpfFlagOf(value));
    return S_OK;
}

HRESULT CVPFDisplaySettings::get_SafetyContourMetres(double* value)
{
    return valueout::Number(m_data.SafetyContourMetres().GetMetres(), value);
}

HRESULT CVPFDisplaySettings::put_SafetyContourMetres(double value)
{
    m_data.SetSafetyContourMetres(pvc::CDistance::Metres(value));
    return S_OK;
}

HRESULT CVPFDisplaySettings::get_ShallowContourMetres(double* value)
{
    return valueout::Number(m_data.ShallowContourMetres().GetMetres(), value);
}

HRESULT CVPFDisplaySettings::put_ShallowContourMetres(double value)
{
    m_data.SetShallowContourMetres(pvc::CDistance::Metres(value));
    return S_OK;
}

HRESULT CVPFDisplaySettings::get_DeepContourMetres(double* value)
{
    return valueout::Number(m_data.DeepContourMetres().GetMetres(), value);
}

HRESULT CVPFDisplaySettings::put_DeepContourMetres(double value)
{
    m_data.SetDeepContourMetres(pvc::CDistance::Metres(value));
    return S_OK;
}

HRESULT CVPFDisplaySettings::get_CompilationScaleZoomFactor(double* value)
{
    return valueout::Number(m_data.CompilationScaleZoomFactor(), value);
}

HRESULT CVPFDisplaySettings::put_CompilationScaleZoomFactor(double value)
{
    // Written so that a NaN fails the test as well.
    if (!(value >= kVpfLeastZoomFactor && value <= kVpfGreatestZoomFactor))
        return ReportComError(CLSID_VPFDisplaySettings, std::wstring(kVpfZoomFactorRange), IID_IVPFDisplaySettings,
                              E_INVALIDARG);
    m_data.SetCompilationScaleZoomFactor(value);
    return S_OK;
}

HRESULT CVPFDisplaySettings::get_FeatureSet(IVPFFeatureSet** value) { return HandOutHeld(m_featureSet, value); }

HRESULT CVPFDisplaySettings::put_FeatureSet(IVPFFeatureSet* value)
{
    return HoldGiven(value, m_featureSet, m_featureSetObject);
}

void CVPFDisplaySettings::FillFrom(const VpfDisplaySettingsData& data, uint32_t featureTypes)
{
    m_data = data;
    m_featureSetObject->SetMask(featureTypes);
}

HRESULT CVPFDisplaySettings::Create(IVPFDisplaySettings** made)
{
    if (!made)
        return E_POINTER;
    *made = nullptr;
    return CreateNotAggregated(nullptr, IID_IVPFDisplaySettings, reinterpret_cast<void**>(made));
}

HRESULT CVPFDisplaySettings::Copy(IVPFDisplaySettings** copy)
{
    return ExactCopy<CVPFDisplaySettings>(
        copy, CLSID_VPFDisplaySettings, IID_IVPFDisplaySettings, kVpfCopyNotExact,
        [&](CVPFDisplaySettings& made) {
            made.FillFrom(m_data, FeatureTypes());
            return S_OK;
        },
        [&](const CVPFDisplaySettings& made) {
            return made.m_data == m_data && made.FeatureTypes() == FeatureTypes();
        });
}

} // namespace chartcom
