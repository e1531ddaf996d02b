/*
 * Keeps a set of feature types as bits of one mask, with FeatureTypeBit choosing the bit for Add,
 * Remove and Contains alike.
 */
#include "com/VPFFeatureSet.h"

#include "com/ComValueOut.h"

namespace chartcom {

using namespace plat::com;

namespace {

// The bit every value outside the enumeration shares.
constexpr uint32_t kOtherTypeBit = 5;

// Type 2 gives 1 << 2 = 4; an unknown 9 gives 1 << 5 = 32. Unknown values therefore share one
// membership: removing any of them removes them all.
uint32_t FeatureTypeBit(VPFFeatureType type)
{
    const bool known = type >= FT_Node && type <= FT_Face;
    return uint32_t(1) << (known ? static_cast<uint32_t>(type) : kOtherTypeBit);
}

} // namespace

HRESULT CVPFFeatureSet::Add(VPFFeatureType type)
{
    m_mask |= FeatureTypeBit(type);
    return S_OK;
}

HRESULT CVPFFeatureSet::Remove(VPFFeatureType type)
{
    m_mask &= ~FeatureTypeBit(type);
    return S_OK;
}

HRESULT CVPFFeatureSet::Contains(VPFFeatureType type, VARIANT_BOOL* value)
{
    return valueout::Flag((m_mask & FeatureTypeBit(type)) != 0, value);
}

HRESULT CVPFFeatureSet::Create(IVPFFeatureSet** made)
{
    if (!made)
        return E_POINTER;
    *made = nullptr;
    return CreateNotAggregated(nullptr, IID_IVPFFeatureSet, reinterpret_cast<void**>(made));
}

} // namespace chartcom
