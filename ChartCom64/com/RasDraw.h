// RasDraw, the client's view of one raster chart of a RasManager's store:
// it opens a chart (or opens it centred on a position of a panel), draws
// the part of the chart its device rectangle selects onto the client's
// device context with the held DisplayPalette's value, and answers which
// panel, mapping and datum lie under a pixel. The drawing is the raster
// draw target's (ras::CChartDibDraw); this class adds the COM members, the
// store subscription and the idle decoding.
//
// The implementation subscribes to the store state it last opened a chart
// from: a changed manual shift published by that state reloads the shown
// chart inside the call that changed it. When the manager's host replaces
// its state, the subscription moves to the new state while the object keeps
// showing its chart from the old one until the client opens a chart again.
// Leaving a state therefore also leaves the host's current state, which is
// where a moved subscription lies. While it exists the implementation is
// one of the library's idle interests: ILibrary.DoIdle decodes one waiting
// tile per call.
#pragma once

#include "com/Atlx.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>
#include <preslib/LoadTimeObjects.h>
#include <qvx/Publisher.h>
#include <ras/ChartDibDraw.h>
#include <ras/Renc.h>

#include <memory>
#include <string>

namespace ras {
class CRencHost;
}

namespace chartcom {

class CRasDraw : public atlx::CCoClassIDLErrorSupport<CRasDraw, IRasDraw, IID_IRasDraw, CLSID_RasDraw> {
public:
    class CRasDrawImpl : public ras::CChartDibDraw, public qvx::CSubscriber<ras::CRenc>, public s57::CIdleInterest {
    public:
        CRasDrawImpl();
        ~CRasDrawImpl() override;

        // Shows the chart of the state (an empty identifier closes the shown
        // chart) and moves the subscription to that state. Throws
        // "RasManager not properly initialized" for an empty state and what
        // the state throws for an unknown chart.
        void Open(const std::shared_ptr<ras::CRenc>& state, const std::shared_ptr<ras::CRencHost>& host,
                  const std::wstring& identifier);
        void OnPublished(ras::CRenc& state) override;
        bool OnIdle() override;

        const std::shared_ptr<ras::CRenc>& State() const { return m_state; }

    private:
        // Ends the subscription in the kept state and in its host's current
        // state, and drops the kept state.
        void Detach();

        std::shared_ptr<ras::CRenc> m_state;
        std::weak_ptr<ras::CRencHost> m_host;
        std::wstring m_identifier;
    };

    CRasDraw();
    ~CRasDraw() override;
    plat::com::HRESULT FinalConstruct();

    plat::com::HRESULT OpenChart(IRasManager* manager, plat::com::BSTR identifier) override;
    plat::com::HRESULT get_ChartIdentifier(plat::com::BSTR* value) override;
    plat::com::HRESULT get_DisplayFullSize(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT put_DisplayFullSize(plat::com::VARIANT_BOOL value) override;
    plat::com::HRESULT get_HasUpdates(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT get_DisplayUpdates(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT put_DisplayUpdates(plat::com::VARIANT_BOOL value) override;
    plat::com::HRESULT get_IndicateUpdates(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT put_IndicateUpdates(plat::com::VARIANT_BOOL value) override;
    plat::com::HRESULT get_DisplayPalette(IDisplayPalette** palette) override;
    plat::com::HRESULT put_DisplayPalette(IDisplayPalette* palette) override;
    plat::com::HRESULT get_PermanentMessage(plat::com::BSTR* value) override;
    plat::com::HRESULT get_WarningMessage(plat::com::BSTR* value) override;
    plat::com::HRESULT get_UpdateMessage(plat::com::BSTR* value) override;
    plat::com::HRESULT get_VisibleGeoPix(IGeoPixCollection** mappings) override;
    plat::com::HRESULT get_PixelSizeMetres(double* metres) override;
    plat::com::HRESULT get_ChartSize(IPixelSize** size) override;
    plat::com::HRESULT PanelAtPoint(IPixelPoint* pixel, IRasPanelIdentifier** panel) override;
    plat::com::HRESULT GeoPix(IPixelPoint* pixel, IGeoPix** mapping) override;
    plat::com::HRESULT HorizontalDatum(IPixelPoint* pixel, IHorizontalDatum** datum) override;
    plat::com::HRESULT Draw(uint32_t hDC) override;
    plat::com::HRESULT PanelNotes(IRasPanelIdentifier* panelid, IRasPanelNotes** notes) override;
    plat::com::HRESULT GetRect(IPixelRect** rect) override;
    plat::com::HRESULT SetRect(IPixelRect* rect) override;
    plat::com::HRESULT OpenAtPositionOnPanel(IRasManager* manager, IRasChartPanelIdentifier* chartAndPanel,
                                             IGeoPoint* geoPt) override;
    plat::com::HRESULT get_Magnify(uint32_t* percent) override;
    plat::com::HRESULT put_Magnify(uint32_t percent) override;

    CRasDrawImpl& Impl() { return *m_impl; }

private:
    std::unique_ptr<CRasDrawImpl> m_impl;
    plat::com::CComPtr<IRasManager> m_manager;
    plat::com::CComPtr<IDisplayPalette> m_palette;
};

} // namespace chartcom
