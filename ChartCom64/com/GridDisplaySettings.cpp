#include "com/GridDisplaySettings.h"

#include "com/ComValueOut.h"
#include "com/DisplaySettingsSupport.h"

namespace chartcom {

using namespace plat::com;

HRESULT CGridDisplaySettings::FinalConstruct()
{
    for (size_t place = 0; place < m_pens.size(); ++place) {
        const HRESULT hr = CGridPen::Create(&m_pens[place]);
        if (FAILED(hr))
            return hr;
        m_penObjects[place] = static_cast<CGridPen*>(m_pens[place].Get());
    }
    return S_OK;
}

HRESULT CGridDisplaySettings::GetPen(size_t place, IGridPen** pen) const { return HandOutHeld(m_pens[place], pen); }

HRESULT CGridDisplaySettings::PutPen(size_t place, IGridPen* pen)
{
    return HoldGiven(pen, m_pens[place], m_penObjects[place]);
}

HRESULT CGridDisplaySettings::get_Show(VARIANT_BOOL* value) { return valueout::Flag(m_show, value); }

HRESULT CGridDisplaySettings::put_Show(VARIANT_BOOL value)
{
    m_show = value != VARIANT_FALSE;
    return S_OK;
}

HRESULT CGridDisplaySettings::get_LabelColour(uint32_t* value) { return valueout::Number(m_labelColour, value); }

HRESULT CGridDisplaySettings::put_LabelColour(uint32_t value)
{
    m_labelColour = value;
    return S_OK;
}

HRESULT CGridDisplaySettings::get_ShowLabels(VARIANT_BOOL* value) { return valueout::Flag(m_showLabels, value); }

HRESULT CGridDisplaySettings::put_ShowLabels(VARIANT_BOOL value)
{
    m_showLabels = value != VARIANT_FALSE;
    return S_OK;
}

GridDrawSettingsData CGridDisplaySettings::ToRecord() const
{
    GridDrawSettingsData record;
    record.show = m_show;
    record.showLabels = m_showLabels;
    record.primary = m_penObjects[0]->Data();
    record.secondary = m_penObjects[1]->Data();
    record.tertiary = m_penObjects[2]->Data();
    record.labelColour = m_labelColour;
    return record;
}

void CGridDisplaySettings::FromRecord(const GridDrawSettingsData& record)
{
    m_show = record.show;
    m_showLabels = record.showLabels;
    m_labelColour = record.labelColour;
    m_penObjects[0]->SetData(record.primary);
    m_penObjects[1]->SetData(record.secondary);
    m_penObjects[2]->SetData(record.tertiary);
}

HRESULT CGridDisplaySettings::Create(IGridDisplaySettings** made)
{
    if (!made)
        return E_POINTER;
    *made = nullptr;
    return CreateNotAggregated(nullptr, IID_IGridDisplaySettings, reinterpret_cast<void**>(made));
}

HRESULT CGridDisplaySettings::Copy(IGridDisplaySettings** copy)
{
    if (!copy)
        return E_INVALIDARG;
    *copy = nullptr;
    CComPtr<IGridDisplaySettings> made;
    HRESULT hr = Create(&made);
    if (FAILED(hr))
        return hr;
    auto& object = *static_cast<CGridDisplaySettings*>(made.Get());
    object.m_show = m_show;
    object.m_showLabels = m_showLabels;
    object.m_labelColour = m_labelColour;
    // Each place a new pen of its own, also where this object's pens would
    // fail their own exact copy (there is no check on the grid settings).
    for (size_t place = 0; place < m_pens.size(); ++place) {
        CComPtr<IGridPen> pen;
        hr = CGridPen::CreateFrom(m_penObjects[place]->Data(), &pen);
        if (FAILED(hr))
            return hr;
        object.m_penObjects[place] = static_cast<CGridPen*>(pen.Get());
        object.m_pens[place] = pen;
    }
    *copy = made.Detach();
    return S_OK;
}

} // namespace chartcom
