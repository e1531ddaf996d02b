// GridPen, one pen of the graticule: colour, width, solid or dashed, shown
// or not, stored as given. Grid display settings hold their pens by
// reference, so one pen object may serve several places and several
// settings objects. Not creatable: grid settings make their pens, Copy and
// Clone make independent copies that must equal the original exactly.
#pragma once

#include "com/Cloneable.h"

#include <ChartCom64.h>

#include <vc/GeodeticGridDraw.h>

namespace chartcom {

class CGridPen : public atlx::CCoClassCloneable<CGridPen, IGridPen, IID_IGridPen, CLSID_GridPen> {
public:
    plat::com::HRESULT get_Colour(uint32_t* value) override;
    plat::com::HRESULT put_Colour(uint32_t value) override;
    plat::com::HRESULT get_Width(float* value) override;
    plat::com::HRESULT put_Width(float value) override;
    // PS_Dashed when dashed, else PS_Solid; a put of any other value than
    // PS_Dashed makes the pen solid.
    plat::com::HRESULT get_Style(PenStyle* value) override;
    plat::com::HRESULT put_Style(PenStyle value) override;
    plat::com::HRESULT get_Show(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT put_Show(plat::com::VARIANT_BOOL value) override;
    // A new pen equal to this one; E_FAIL and no pen when the copy is not
    // exact (a NaN width never is).
    plat::com::HRESULT Copy(IGridPen** copy) override;

    // The pen record, read and written whole in-process.
    const CGridPenData& Data() const { return m_data; }
    void SetData(const CGridPenData& data) { m_data = data; }

    // A new pen with the record's defaults (opaque black, 1.0, solid, shown).
    static plat::com::HRESULT Create(IGridPen** made);
    // A new pen holding the record, unchecked.
    static plat::com::HRESULT CreateFrom(const CGridPenData& data, IGridPen** made);

private:
    CGridPenData m_data;
};

} // namespace chartcom
