#include "com/GridPen.h"

#include "com/ComValueOut.h"
#include "com/DisplaySettingsSupport.h"

namespace chartcom {

using namespace plat::com;

namespace {

constexpr wchar_t kPenCopyNotExact[] = L"Failed to copy grid pen settings exactly (contact Quarvane)";

} // namespace

HRESULT CGridPen::get_Colour(uint32_t* value) { return valueout::Number(m_data.colour, value); }

HRESULT CGridPen::put_Colour(uint32_t value)
{
    m_data.colour = value;
    return S_OK;
}

HRESULT CGridPen::get_Width(float* value) { return valueout::Number(m_data.width, value); }

HRESULT CGridPen::put_Width(float value)
{
    m_data.width = value;
    return S_OK;
}

HRESULT CGridPen::get_Style(PenStyle* value) { return valueout::Number(m_data.dashed ? PS_Dashed : PS_Solid, value); }

HRESULT CGridPen::put_Style(PenStyle value)
{
    m_data.dashed = value == PS_Dashed;
    return S_OK;
}

HRESULT CGridPen::get_Show(VARIANT_BOOL* value) { return valueout::Flag(m_data.show, value); }

HRESULT CGridPen::put_Show(VARIANT_BOOL value)
{
    m_data.show = value != VARIANT_FALSE;
    return S_OK;
}

HRESULT CGridPen::Create(IGridPen** made)
{
    if (!made)
        return E_POINTER;
    *made = nullptr;
    return CreateNotAggregated(nullptr, IID_IGridPen, reinterpret_cast<void**>(made));
}

HRESULT CGridPen::CreateFrom(const CGridPenData& data, IGridPen** made)
{
    const HRESULT hr = Create(made);
    if (SUCCEEDED(hr))
        static_cast<CGridPen*>(*made)->m_data = data;
    return hr;
}

HRESULT CGridPen::Copy(IGridPen** copy)
{
    return ExactCopy<CGridPen>(
        copy, CLSID_GridPen, IID_IGridPen, kPenCopyNotExact,
        [&](CGridPen& made) {
            made.m_data = m_data;
            return S_OK;
        },
        [&](const CGridPen& made) { return !made.m_data.Differs(m_data); });
}

} // namespace chartcom
