// VPFFeatureSet, the VPF feature types a drawing shows: a mask with bit n
// for type n (node 0, text 1, edge 2, face 3) and one shared bit, 5, for
// every value outside the enumeration, which no feature type matches.
// Creatable by its CLSID (it has no ProgID), not aggregatable; VPF display
// settings hold one by reference, so a client's later Add or Remove changes
// what they select.
#pragma once

#include "com/Atlx.h"

#include <ChartCom64.h>

#include <cstdint>

namespace chartcom {

class CVPFFeatureSet : public atlx::CCoClassIDL<CVPFFeatureSet, IVPFFeatureSet, IID_IVPFFeatureSet, CLSID_VPFFeatureSet> {
public:
    plat::com::HRESULT Add(VPFFeatureType type) override;
    plat::com::HRESULT Remove(VPFFeatureType type) override;
    plat::com::HRESULT Contains(VPFFeatureType type, plat::com::VARIANT_BOOL* value) override;

    // The mask, read and written in-process.
    uint32_t Mask() const { return m_mask; }
    void SetMask(uint32_t mask) { m_mask = mask; }

    // A new, empty set, one reference for the caller.
    static plat::com::HRESULT Create(IVPFFeatureSet** made);

private:
    uint32_t m_mask = 0;
};

} // namespace chartcom
