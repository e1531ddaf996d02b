// The features the S-52 portrayal drew, or considered and hid, under one
// pixel, as FeaturesAtPoint hands them out: S57DrawnFeature holds one
// drawn-feature record (identifier, visibility, the three display
// priorities and the slaves' records), S57DrawnFeatures a list of them.
// Both hold copies only, so they outlive the SENC, the draw object and the
// manager; every getter that gives an object makes a new one.
#pragma once

#include "com/Atlx.h"
#include "com/Collections.h"

#include <ChartCom64.h>

#include "portrayal/FeatureInfo.h"

#include <vector>

namespace chartcom {

class CS57DrawnFeature
    : public atlx::CCoClassNoIDL<CS57DrawnFeature, IS57DrawnFeature, IID_IS57DrawnFeature, CLSID_S57DrawnFeature> {
public:
    // A new S57FeatureIdentifier; E_INVALIDARG for a null out pointer.
    plat::com::HRESULT get_FeatureID(IS57FeatureIdentifier** value) override;
    // True when the record's visibility code is 0.
    plat::com::HRESULT get_Visible(plat::com::VARIANT_BOOL* value) override;
    // The priorities as signed bytes, so 255 reads -1.
    plat::com::HRESULT get_DisplayPriorityPoint(int32_t* value) override;
    plat::com::HRESULT get_DisplayPriorityLine(int32_t* value) override;
    plat::com::HRESULT get_DisplayPriorityArea(int32_t* value) override;
    // A new collection of the slaves' records in the record's order.
    plat::com::HRESULT get_Slaves(IS57DrawnFeatures** value) override;

    const s57::SFeatureInfo& Value() const { return m_record; }
    void SetValue(const s57::SFeatureInfo& record) { m_record = record; }

private:
    s57::SFeatureInfo m_record;
};

class CS57DrawnFeatures
    : public atlx::CCoCollectionClassNoIDL<CS57DrawnFeatures, IS57DrawnFeatures, IID_IS57DrawnFeatures,
                                           CLSID_S57DrawnFeatures, std::vector<s57::SFeatureInfo>, IS57DrawnFeature,
                                           atlx::CCollectionCopy<s57::SFeatureInfo, CS57DrawnFeature,
                                                                 IS57DrawnFeature, IID_IS57DrawnFeature>> {
public:
    void Append(s57::SFeatureInfo record) { m_items.push_back(std::move(record)); }
    void SetValue(const std::vector<s57::SFeatureInfo>& records) { m_items = records; }

    // A new collection holding copies of the records, one reference for the
    // caller (null on failure, whose HRESULT is returned).
    static plat::com::HRESULT CreateFrom(const std::vector<s57::SFeatureInfo>& records, IS57DrawnFeatures** made);
};

} // namespace chartcom
