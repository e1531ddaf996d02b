/*
 * Answers the questions a client asks of one drawn-feature record and builds the collections that
 * carry such records. Each object works on its own copy, so asking for slaves copies their records
 * into a new collection, whose items can be asked for slaves in turn.
 */
#include "com/S57DrawnFeatures.h"

#include "com/S57Features.h"

namespace chartcom {

using namespace plat::com;

HRESULT CS57DrawnFeature::get_FeatureID(IS57FeatureIdentifier** value)
{
    if (!value)
        return E_INVALIDARG;
    *value = nullptr;
    IS57FeatureIdentifier* made = nullptr;
    const HRESULT hr =
        CS57FeatureIdentifier::CreateNotAggregated(nullptr, IID_IS57FeatureIdentifier, reinterpret_cast<void**>(&made));
    if (FAILED(hr))
        return hr;
    // The cast holds because the object was just made by this same class. It is filled before the
    // caller's pointer is set, so a failed creation leaves that pointer null.
    static_cast<CS57FeatureIdentifier*>(made)->SetValue(m_record.identifier);
    *value = made;
    return S_OK;
}

HRESULT CS57DrawnFeature::get_Visible(VARIANT_BOOL* value)
{
    if (!value)
        return E_POINTER;
    *value = m_record.invisibilityReason == s57::SFeatureInfo::Visible ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CS57DrawnFeature::get_DisplayPriorityPoint(int32_t* value)
{
    if (!value)
        return E_POINTER;
    *value = m_record.pointPriority;
    return S_OK;
}

HRESULT CS57DrawnFeature::get_DisplayPriorityLine(int32_t* value)
{
    if (!value)
        return E_POINTER;
    *value = m_record.linePriority;
    return S_OK;
}

HRESULT CS57DrawnFeature::get_DisplayPriorityArea(int32_t* value)
{
    if (!value)
        return E_POINTER;
    *value = m_record.areaPriority;
    return S_OK;
}

HRESULT CS57DrawnFeature::get_Slaves(IS57DrawnFeatures** value)
{
    if (!value)
        return E_POINTER;
    // A record without slaves gives an empty collection, not a null one.
    return CS57DrawnFeatures::CreateFrom(m_record.slaves, value);
}

HRESULT CS57DrawnFeatures::CreateFrom(const std::vector<s57::SFeatureInfo>& records, IS57DrawnFeatures** made)
{
    if (!made)
        return E_POINTER;
    *made = nullptr;
    IS57DrawnFeatures* created = nullptr;
    const HRESULT hr = CreateNotAggregated(nullptr, IID_IS57DrawnFeatures, reinterpret_cast<void**>(&created));
    if (FAILED(hr))
        return hr;
    // Copies the whole list, so the caller may drop its records afterwards.
    static_cast<CS57DrawnFeatures*>(created)->SetValue(records);
    *made = created;
    return S_OK;
}

} // namespace chartcom
