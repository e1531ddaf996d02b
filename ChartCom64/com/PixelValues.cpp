/*
 * Builds a filled PixelPoints collection, so that the caller gets either a complete object or
 * null.
 */
#include "com/PixelValues.h"

namespace chartcom {

using namespace plat::com;

HRESULT CPixelPoints::CreateFromPoints(const PixelPointList& points, IPixelPoints** made)
{
    if (!made)
        return E_POINTER;
    *made = nullptr;
    IPixelPoints* created = nullptr;
    const HRESULT hr = CreateNotAggregated(nullptr, IID_IPixelPoints, reinterpret_cast<void**>(&created));
    if (FAILED(hr))
        return hr;
    // The creation reference in created passes to the caller.
    static_cast<CPixelPoints*>(created)->SetValue(points);
    *made = created;
    return S_OK;
}

} // namespace chartcom
