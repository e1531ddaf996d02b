#include "com/WVSDisplaySettings.h"

#include "com/ComValueOut.h"
#include "com/DisplaySettingsSupport.h"

namespace chartcom {

using namespace plat::com;

namespace {

constexpr wchar_t kWvsCopyNotExact[] = L"Failed to copy WVS display settings exactly (contact Quarvane)";

} // namespace

HRESULT CWVSDisplaySettings::get_Show(VARIANT_BOOL* value) { return valueout::Flag(m_data.show, value); }

HRESULT CWVSDisplaySettings::put_Show(VARIANT_BOOL value)
{
    m_data.show = value != VARIANT_FALSE;
    return S_OK;
}

HRESULT CWVSDisplaySettings::Create(IWVSDisplaySettings** made)
{
    if (!made)
        return E_POINTER;
    *made = nullptr;
    return CreateNotAggregated(nullptr, IID_IWVSDisplaySettings, reinterpret_cast<void**>(made));
}

HRESULT CWVSDisplaySettings::Copy(IWVSDisplaySettings** copy)
{
    return ExactCopy<CWVSDisplaySettings>(
        copy, CLSID_WVSDisplaySettings, IID_IWVSDisplaySettings, kWvsCopyNotExact,
        [&](CWVSDisplaySettings& made) {
            made.m_data = m_data;
            return S_OK;
        },
        [&](const CWVSDisplaySettings& made) { return !made.m_data.Differs(m_data); });
}

} // namespace chartcom
