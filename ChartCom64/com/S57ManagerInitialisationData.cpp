/*
 * Keeps the settings a client gives before an S-57 open and turns them into the presentation
 * libraries that the open draws with. The property methods move values between COM types and one
 * plain record, while the colour list is copied from a held collection object when that is put and
 * again at GetValues. MakePresentationLibraries builds the library pair from such a record and
 * passes its colours to SetColourValues, which applies them one by one.
 */
#include "com/S57ManagerInitialisationData.h"

#include "com/ComValueOut.h"

#include "preslib/PresentationLibraries.h"

#include <plat/com/Variant.h>

namespace chartcom {

using namespace plat::com;

namespace {

// The S-52 library with the AML library beside it; no drawing cache slot.
constexpr int32_t kManagerLibraryType = 11;
constexpr int32_t kManagerCacheSlot = 0;

} // namespace

HRESULT CS57ManagerInitialisationData::get_SencPath(BSTR* value)
{
    return valueout::Text(m_values.sencFolder, value);
}

HRESULT CS57ManagerInitialisationData::put_SencPath(BSTR value)
{
    m_values.sencFolder = FromBstr(value);
    return S_OK;
}

HRESULT CS57ManagerInitialisationData::get_PresentationLibraryFileName(BSTR* value)
{
    return valueout::Text(m_values.presentationLibraryFile, value);
}

HRESULT CS57ManagerInitialisationData::put_PresentationLibraryFileName(BSTR value)
{
    m_values.presentationLibraryFile = FromBstr(value);
    return S_OK;
}

HRESULT CS57ManagerInitialisationData::get_ColourValues(IS57ColourValues** value)
{
    if (!value)
        return E_INVALIDARG;
    *value = nullptr;
    // Made on the first request, so a client can add colours without putting a collection of its
    // own. Later gets hand out the same object, and GetValues picks up what was added to it.
    if (!m_colourValues) {
        IS57ColourValues* made = nullptr;
        const HRESULT hr =
            CS57ColourValues::CreateNotAggregated(nullptr, IID_IS57ColourValues, reinterpret_cast<void**>(&made));
        if (FAILED(hr))
            return hr;
        // Attach takes over the reference that creation returned. The raw pointer set next counts
        // none and is valid only while m_colourValues holds the object, so the two must change
        // together.
        m_colourValues.Attach(made);
        m_colourValuesObject = static_cast<CS57ColourValues*>(made);
    }
    return m_colourValues.QueryInterface(IID_IS57ColourValues, value);
}

HRESULT CS57ManagerInitialisationData::put_ColourValues(IS57ColourValues* value)
{
    if (!value)
        return E_INVALIDARG;
    // The class pointer is needed to read the colours, so an object that does not resolve is
    // refused before a member changes; the earlier collection then stays in use.
    CS57ColourValues* object = atlx::Resolve<CS57ColourValues>(value);
    if (!object)
        return E_INVALIDARG;
    m_colourValues = value;
    m_colourValuesObject = object;
    RefreshColourValues();
    return S_OK;
}

HRESULT CS57ManagerInitialisationData::get_ReadOnly(VARIANT_BOOL* value)
{
    return valueout::Flag(m_values.readOnly, value);
}

HRESULT CS57ManagerInitialisationData::put_ReadOnly(VARIANT_BOOL value)
{
    m_values.readOnly = value != 0;
    return S_OK;
}

HRESULT CS57ManagerInitialisationData::get_WVSPath(BSTR* value)
{
    return valueout::Text(m_values.wvsPath, value);
}

HRESULT CS57ManagerInitialisationData::put_WVSPath(BSTR value)
{
    m_values.wvsPath = FromBstr(value);
    return S_OK;
}

void CS57ManagerInitialisationData::RefreshColourValues()
{
    if (!m_colourValuesObject)
        return;
    m_values.colourValues = m_colourValuesObject->GetValues();
}

// The reference is to the object's own record: a later put or GetValues changes what its holder
// reads.
const CS57ManagerInitialisationData::SValues& CS57ManagerInitialisationData::GetValues()
{
    RefreshColourValues();
    return m_values;
}

std::shared_ptr<s57::CPresentationLibraries> MakePresentationLibraries(
    const CS57ManagerInitialisationData::SValues& values, qvx::CProgressMonitor& monitor,
    std::vector<SColourValue>* refused)
{
    auto libraries = std::make_shared<s57::CPresentationLibraries>(kManagerLibraryType, monitor, kManagerCacheSlot,
                                                                   values.presentationLibraryFile);
    std::vector<SColourValue> notSet = SetColourValues(*libraries->GetBase(), values.colourValues);
    // The caller's list is replaced, not added to, so it comes back empty when no colour was
    // refused.
    if (refused)
        *refused = std::move(notSet);
    return libraries;
}

std::vector<SColourValue> SetColourValues(s57::CPresentationLibrary& library, const std::vector<SColourValue>& values)
{
    std::vector<SColourValue> refused;
    // A refusal does not end the loop: if the second of three values is refused, the third is
    // still tried.
    for (const SColourValue& value : values)
        if (!library.SetColour(value.colourToken, value.dayColour, value.twilightColour, value.nightColour))
            refused.push_back(value);
    return refused;
}

} // namespace chartcom
