// GridDisplaySettings, how a drawing object draws the graticule: whether
// the grid and its labels are shown, the label colour and three pens. The
// pens are GridPen objects held by reference: a pen handed out is the very
// object the settings use, and a pen given is held, not copied. The record
// the grid drawing takes is made from the pens held at that moment. Not
// creatable: drawing objects make one each and fill it from their grid
// drawing's record; Copy and Clone make copies that share no pen.
#pragma once

#include "com/Cloneable.h"
#include "com/GridPen.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>
#include <vc/GeodeticGridDraw.h>

#include <array>

namespace chartcom {

class CGridDisplaySettings : public atlx::CCoClassCloneable<CGridDisplaySettings, IGridDisplaySettings,
                                                            IID_IGridDisplaySettings, CLSID_GridDisplaySettings> {
public:
    // The three default pens.
    plat::com::HRESULT FinalConstruct();

    // The held pens themselves; a put holds the given pen (one of this
    // server's, else E_INVALIDARG) in that place.
    plat::com::HRESULT get_GridPen1(IGridPen** pen) override { return GetPen(0, pen); }
    plat::com::HRESULT put_GridPen1(IGridPen* pen) override { return PutPen(0, pen); }
    plat::com::HRESULT get_GridPen2(IGridPen** pen) override { return GetPen(1, pen); }
    plat::com::HRESULT put_GridPen2(IGridPen* pen) override { return PutPen(1, pen); }
    plat::com::HRESULT get_GridPen3(IGridPen** pen) override { return GetPen(2, pen); }
    plat::com::HRESULT put_GridPen3(IGridPen* pen) override { return PutPen(2, pen); }
    plat::com::HRESULT get_Show(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT put_Show(plat::com::VARIANT_BOOL value) override;
    plat::com::HRESULT get_LabelColour(uint32_t* value) override;
    plat::com::HRESULT put_LabelColour(uint32_t value) override;
    plat::com::HRESULT get_ShowLabels(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT put_ShowLabels(plat::com::VARIANT_BOOL value) override;
    // A new object with the same switches and label colour and a new pen in
    // each place holding that place's pen record.
    plat::com::HRESULT Copy(IGridDisplaySettings** copy) override;

    // The grid drawing's record: the switches, the label colour and the
    // records of the pens held now.
    GridDrawSettingsData ToRecord() const;
    // The switches and label colour from a record, and its three pen
    // records written into the pens held in their places.
    void FromRecord(const GridDrawSettingsData& record);

    // A new object (three default pens, grid and labels hidden, label
    // colour opaque black), one reference for the caller.
    static plat::com::HRESULT Create(IGridDisplaySettings** made);

private:
    plat::com::HRESULT GetPen(size_t place, IGridPen** pen) const;
    plat::com::HRESULT PutPen(size_t place, IGridPen* pen);

    std::array<plat::com::CComPtr<IGridPen>, 3> m_pens;
    std::array<CGridPen*, 3> m_penObjects{}; // the objects behind m_pens
    bool m_show = false;
    bool m_showLabels = false;
    uint32_t m_labelColour = 0xFF000000;
};

} // namespace chartcom
