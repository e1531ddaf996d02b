/*
 * Wraps a geographic rectangle in a new COM object; *made stays null unless creation succeeds, and
 * the caller then owns the one reference, which it must release.
 */
#include "com/GeoRect.h"

namespace chartcom {

using namespace plat::com;

HRESULT CGeoRect::CreateFromRect(const pvc::CGeoRect& rect, IGeoRect** made)
{
    if (!made)
        return E_POINTER;
    *made = nullptr;
    IGeoRect* created = nullptr;
    const HRESULT hr = CreateNotAggregated(nullptr, IID_IGeoRect, reinterpret_cast<void**>(&created));
    if (FAILED(hr))
        return hr;
    CGeoRect* object = static_cast<CGeoRect*>(created);
    object->m_latN = rect.LatN();
    object->m_latS = rect.LatS();
    object->m_lonE = rect.LonE();
    object->m_lonW = rect.LonW();
    *made = created;
    return S_OK;
}

} // namespace chartcom
