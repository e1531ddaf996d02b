/*
 * Keeps one VPF settings record and one feature set, and gives clients access to both over COM.
 * The feature set is held twice, as an interface pointer and as the class pointer behind it, and
 * the two must change together. FinalConstruct sets the pair before any other method uses it, and
 * Copy builds a second object through FillFrom and then compares the two by value.
 */
#include "com/VPFDisplaySettings.h"

#include "com/ComValueOut.h"
#include "com/DisplaySettingsSupport.h"
#include "com/ReportComError.h"

namespace chartcom {

using namespace plat::com;

namespace {

constexpr wchar_t kVpfZoomFactorRange[] = L"Expecting a CompilationScaleZoomFactor value of 0.001..10";
constexpr wchar_t kVpfCopyNotExact[] = L"Failed to copy display settings exactly (contact Quarvane)";
// These limits and the text of kVpfZoomFactorRange state the same range, so change them together.
constexpr double kVpfLeastZoomFactor = 0.001;
constexpr double kVpfGreatestZoomFactor = 10.0;

} // namespace

HRESULT CVPFDisplaySettings::FinalConstruct()
{
    const HRESULT hr = CVPFFeatureSet::Create(&m_featureSet);
    // FeatureTypes and FillFrom use this pointer without a null test, so construction must fail
    // when no set could be made.
    if (SUCCEEDED(hr))
        m_featureSetObject = static_cast<CVPFFeatureSet*>(m_featureSet.Get());
    return hr;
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
    // Both members are passed so that the mask is later read from the set just given.
    return HoldGiven(value, m_featureSet, m_featureSetObject);
}

void CVPFDisplaySettings::FillFrom(const VpfDisplaySettingsData& data, uint32_t featureTypes)
{
    m_data = data;
    // Writes into the set held now, so whoever else holds that set sees the new mask too.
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
            // Masks are compared, not pointers, because the copy has a different feature set
            // object by design.
            return made.m_data == m_data && made.FeatureTypes() == FeatureTypes();
        });
}

} // namespace chartcom
