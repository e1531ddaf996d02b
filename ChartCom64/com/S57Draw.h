// S57Draw, the client's drawing object for vector charts: it is given the
// S57Manager of an open SENC and, if wanted, a VPFManager, holds the view
// (drawing rectangle, view mapping, projection), the palette and the
// settings objects, and draws onto the client's device context, in order:
// the background fill, the world vector shoreline (the manager's shoreline
// SENC, else its single shoreline file), the S-57 charts (or, without a
// SENC, the VPF libraries of the selection), the graticule and the
// annotations. Around the S-52 layers a client registered, the OnDrawLayer
// event fires and the VPF data of a layer's scale class is drawn between
// them. It also answers which features lie and how deep it is under a
// pixel, and highlights features.
//
// Drawing lists are kept by the drawing objects and marked stale by view,
// settings, palette, highlight and store changes; the client's next Draw
// rebuilds what is stale. While Draw runs (an OnDrawLayer handler calls
// back), every member that would change what is being drawn, or read the
// chart draw's query state, answers E_FAIL and changes nothing.
#pragma once

#include "com/Atlx.h"
#include "com/ConnectionPoint.h"

#include <ChartCom64.h>

#include <cvc/WvsDrawingList.h>
#include <plat/com/ComPtr.h>
#include <plat/gdi/Types.h>
#include <qvx/Publisher.h>
#include <s57/store/SencState.h>
#include <vc/DisplayScaleRange.h>
#include <vc/GeodeticGridDraw.h>
#include <vpf/ChartDraw.h>

#include "portrayal/ChartDraw.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace geo {
class CGeoPix;
}
namespace plat::gdi {
class Graphics;
}

namespace chartcom {

class CGeoPix;

// The S-52 settings a new S57Draw draws with: the record's defaults with
// every AML usage switched on and the viewing groups 70000 to 99999 on.
s57::CChartDisplaySettings DefaultChartDrawSettings();
// The product-and-usage values of product 25 (world vector shoreline) in
// the presentation tables' list of bands.
std::vector<uint16_t> WvsUsages();

// What the VPF side of a draw object takes from a VPF manager: the open
// VENC, the VPF presentation library and the libraries selected in its
// iterator guide (with the guide's selection-changed report).
class IVpfDrawSource {
public:
    virtual ~IVpfDrawSource() = default;
    virtual std::shared_ptr<vpf::CVenc> DrawVenc() const = 0;
    virtual std::shared_ptr<vpf::CPresentationLibrary> DrawPresentationLibrary() const = 0;
    virtual vpf::CIteratorGuide DrawSelection() const = 0;
    // Whether the selection changed since the report was last cleared; the
    // call clears it.
    virtual bool TakeSelectionChanged() = 0;
    // Without a VENC: the subscriber waits for the source's next VENC, which
    // takes it over; it stops waiting when it goes away first.
    virtual void WaitForVenc(qvx::CSubscriber<vpf::CVenc>*) {}
    virtual void StopWaiting(qvx::CSubscriber<vpf::CVenc>*) {}
};

class CS57Draw : public atlx::CCoClassIDLErrorSupport<CS57Draw, IS57Draw, IID_IS57Draw, CLSID_S57Draw>,
                 public plat::com::IConnectionPointContainer,
                 public s57::CDrawingList::CDrawCallback {
    using Base = atlx::CCoClassIDLErrorSupport<CS57Draw, IS57Draw, IID_IS57Draw, CLSID_S57Draw>;

public:
    // The S-52 drawing of one SENC: a chart draw with its own area interest,
    // bound to a SENC (or none, when nothing is drawn).
    class CChartDrawImpl : public s57::CChartDraw, public s57::CSencAreaInterest {
    public:
        CChartDrawImpl();
        ~CChartDrawImpl() override;

        // Nothing for the SENC already bound; otherwise the interest leaves
        // the old SENC and the draw is marked stale.
        void BindSenc(const std::shared_ptr<s57::CSenc>& senc);
        // Bound to a SENC whose folder still holds its marker.
        bool HasSencToDraw() const;
        void OnStateReplaced(std::nullptr_t) override { Invalidate(); }

    protected:
        std::unique_ptr<s57::CSpatialIterator_Usages> CreateCellIterator(const s57::CCellQuery& query) override;
        s57::CSencAreaInterest& AreaInterest() override { return *this; }
    };

    // The VPF drawing: subscribed to the VENC it draws, following its
    // subscription when the VENC's subscribers move to another VENC, and
    // leaving it wherever it lies when it is given another VENC or destroyed.
    class CChartDrawVPFImpl : public vpf::CChartDraw, public qvx::CSubscriber<vpf::CVenc> {
    public:
        CChartDrawVPFImpl();
        ~CChartDrawVPFImpl() override;

        // A null VENC waits for the source's next one (the source's holder
        // must outlive this draw).
        void SetVpfVenc(std::shared_ptr<vpf::CVenc> venc, IVpfDrawSource* source = nullptr);
        // Keeps the selected databases and libraries; the scale classes of
        // the selected libraries become the set drawn.
        void SetVpfSelection(const vpf::CIteratorGuide& selection);
        void OnPublished(vpf::CVenc& venc) override;

        const std::set<int32_t>& ScaleClasses() const { return m_scaleClasses; }
        const std::shared_ptr<vpf::CVenc>& SubscribedVenc() const { return m_venc; }
        // Set by a publication of the VENC; cleared by the next draw.
        bool IsStale() const { return m_stale; }
        void ClearStale() { m_stale = false; }
        // Whether the VENC published, or another VENC was given, since the
        // selection was last taken (its libraries may be new objects); the
        // call clears it, as taking a selection does.
        bool TakeSelectionDue() { return std::exchange(m_selectionDue, false); }

    private:
        void StopWaiting();

        std::shared_ptr<vpf::CVenc> m_venc;
        IVpfDrawSource* m_waitingOn = nullptr;
        std::set<int32_t> m_scaleClasses;
        bool m_stale = true;
        bool m_selectionDue = false;
    };

    // A layer registration: whether VPF data is drawn with the layer, and
    // the client's action, if it gave one.
    struct SLayerRegistration {
        bool drawVpf = false;
        std::optional<int32_t> action;
    };
    // {product, intended usage, layer}.
    using LayerKey = std::tuple<int32_t, uint8_t, uint8_t>;

    CS57Draw();
    ~CS57Draw() override;
    plat::com::HRESULT FinalConstruct();

    plat::com::HRESULT QueryInterface(const plat::com::GUID& iid, void** object) override
    {
        return Base::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return Base::AddRef(); }
    uint32_t Release() override { return Base::Release(); }
    void* FindOtherInterface(const plat::com::GUID& iid);
    plat::com::HRESULT FindConnectionPoint(const plat::com::GUID& iid, plat::com::IConnectionPoint** point) override;

    plat::com::HRESULT SetManager(IS57Manager* pMgr) override;
    plat::com::HRESULT Draw(uint32_t lHDC) override;
    plat::com::HRESULT get_DisplayScale(int32_t* pVal) override;
    plat::com::HRESULT SetDisplayScale(int32_t nDisplayScale, IPixelPoint* ipPixelPt) override;
    plat::com::HRESULT CalculateNewDisplayScale(plat::com::VARIANT_BOOL* pbAllowed, int32_t* pnScaleOut,
                                                int32_t nScaleOld, int32_t nChange,
                                                int32_t nSmallestChangeAllowed) override;
    plat::com::HRESULT get_GeoPix(IGeoPix** pVal) override;
    plat::com::HRESULT SetDrawLayerCallback(S57CallBackDrawAction callBackDrawAction,
                                            IS57ProductAndUsage* iproductAndUsage, unsigned char Layer) override;
    plat::com::HRESULT get_PositionOfCentre(IGeoPoint** GeoPoint) override;
    plat::com::HRESULT SetPosition(IGeoPoint* geoPt, IPixelPoint* pixelPt, plat::com::VARIANT_BOOL* bRes) override;
    plat::com::HRESULT SetPositionAndScale(IGeoRect* GeoRect, plat::com::VARIANT_BOOL* bRes) override;
    plat::com::HRESULT get_DisplaySettings(IS57DisplaySettings** pVal) override;
    plat::com::HRESULT put_DisplaySettings(IS57DisplaySettings* newVal) override;
    plat::com::HRESULT get_PixelSizeMetres(double* sz) override;
    plat::com::HRESULT put_PixelSizeMetres(double sz) override;
    plat::com::HRESULT get_DirectionOfUp(double* pVal) override;
    plat::com::HRESULT SetDirectionOfUp(double Degrees, IPixelPoint* ipPixelPt, plat::com::VARIANT_BOOL* pVal) override;
    plat::com::HRESULT get_GeoExtent(IGeoRect** pVal) override;
    plat::com::HRESULT FeaturesAtPoint(IPixelPoint* pixelPt, IS57DrawnFeatures** pVal) override;
    plat::com::HRESULT get_DisplayPalette(IDisplayPalette** pVal) override;
    plat::com::HRESULT put_DisplayPalette(IDisplayPalette* newVal) override;
    plat::com::HRESULT get_ShowPreviousCells(plat::com::VARIANT_BOOL* pVal) override;
    plat::com::HRESULT put_ShowPreviousCells(plat::com::VARIANT_BOOL newVal) override;
    plat::com::HRESULT AdjustAreaSymbolOffsets(int32_t cx, int32_t cy) override;
    plat::com::HRESULT SetPositionAndScaleExact(IGeoRect* GeoRect, plat::com::VARIANT_BOOL* bRes) override;
    plat::com::HRESULT GetSize(IPixelSize** sz) override;
    plat::com::HRESULT SetSize(IPixelSize* sz) override;
    plat::com::HRESULT DepthAtPoint(IPixelPoint* pixelPt, double* depthInMetres,
                                    plat::com::VARIANT_BOOL* succeeded) override;
    plat::com::HRESULT get_ProjectionType(S57Projection* projection) override;
    plat::com::HRESULT put_ProjectionType(S57Projection projection) override;
    plat::com::HRESULT get_Scalebar(ScaleBarUnits* pVal) override;
    plat::com::HRESULT put_Scalebar(ScaleBarUnits newVal) override;
    plat::com::HRESULT get_DrawGrid(plat::com::VARIANT_BOOL* pVal) override;
    plat::com::HRESULT put_DrawGrid(plat::com::VARIANT_BOOL newVal) override;
    plat::com::HRESULT get_WVSDisplaySettings(IWVSDisplaySettings** pVal) override;
    plat::com::HRESULT put_WVSDisplaySettings(IWVSDisplaySettings* newVal) override;
    plat::com::HRESULT get_GridDisplaySettings(IGridDisplaySettings** pVal) override;
    plat::com::HRESULT put_GridDisplaySettings(IGridDisplaySettings* newVal) override;
    plat::com::HRESULT HighlightFeature(IS57FeatureIdentifier* FeatureID, plat::com::VARIANT_BOOL bClear) override;
    plat::com::HRESULT HighlightSounding(IS57FeatureIdentifier* FeatureID, double depthMetres,
                                         plat::com::VARIANT_BOOL bClear) override;
    plat::com::HRESULT get_BackgroundColour(uint32_t* Colour) override;
    plat::com::HRESULT put_BackgroundColour(uint32_t Colour) override;
    plat::com::HRESULT SetVPFManager(IVPFManager* pMgr) override;
    plat::com::HRESULT VPFFeaturesAtPoint(IPixelPoint* pixelPt, plat::com::BSTR* pXML) override;
    plat::com::HRESULT VPFCoveragesAtPoint(IPixelPoint* pixelPt, plat::com::BSTR* pXML) override;
    plat::com::HRESULT get_VPFDisplaySettings(IVPFDisplaySettings** pVal) override;
    plat::com::HRESULT put_VPFDisplaySettings(IVPFDisplaySettings* newVal) override;

    // The layer callback of the main chart draw's drawing list.
    void DrawLayer(s57::CLayerSurface& surface) override;

    // What the feature pages take from the draw object.
    std::shared_ptr<s57::CSenc> GetSenc() const { return m_main->Senc(); }
    std::vector<s57::SFeatureInfo> FeaturesAtPixel(const plat::gdi::Point& pixel);
    bool UseSimplifiedSymbols() const { return m_main->Settings().SimplifiedSymbols; }
    bool UseSymbolisedAreaBoundaries() const { return m_main->Settings().SymbolisedAreaBoundaries; }
    // A Draw is running (an OnDrawLayer handler calls back).
    bool IsDrawing() const { return m_drawing; }

    // Binds a VPF source as SetVPFManager does with a VPF manager's; used by
    // SetVPFManager and by tests of the VPF side.
    void BindVpfSource(std::shared_ptr<IVpfDrawSource> source);
    // The VPF queries' answers at a pixel of the current view, as the two
    // members return them.
    std::wstring VpfFeaturesAtPixel(const plat::gdi::Point& pixel);
    std::wstring VpfCoveragesAtPixel(const plat::gdi::Point& pixel);

    // For tests.
    CChartDrawImpl& MainChartDraw() { return *m_main; }
    CChartDrawImpl& BackgroundChartDraw() { return *m_background; }
    CChartDrawVPFImpl& VpfDraw() { return *m_vpf; }
    const std::map<LayerKey, SLayerRegistration>& LayerRegistrations() const { return m_registrations; }
    const geo::CGeoPix& ViewMapping() const { return *m_view; }
    const plat::gdi::Point& AreaSymbolOffsets() const { return m_offsets; }

private:
    // E_FAIL with the reason while Draw runs.
    plat::com::HRESULT RefuseWhileDrawing() const;
    // Holds a settings object of this server in place of the one held,
    // unless a Draw is running.
    template <class Impl, class Itf>
    plat::com::HRESULT PutHeldSettings(plat::com::CComPtr<Itf>& held, Itf* newVal)
    {
        if (!atlx::Resolve<Impl>(newVal))
            return plat::com::E_INVALIDARG;
        if (m_drawing)
            return RefuseWhileDrawing();
        held = plat::com::CComPtr<Itf>(newVal);
        return plat::com::S_OK;
    }
    template <class Work>
    plat::com::HRESULT Guarded(int line, Work&& work);
    void Invalidate();
    // The view mapping changed (a setter answered true): invalidates.
    bool ViewChanged(bool changed);
    void ReplaceGeoPix(std::shared_ptr<geo::CGeoPix> mapping);
    plat::gdi::Point CentrePixel() const;
    bool FitRect(const pvc::CGeoRect& rect);
    plat::com::HRESULT Highlight(IS57FeatureIdentifier* id, double depth, plat::com::VARIANT_BOOL clear);
    void RegisterLayer(const LayerKey& key);
    // The drawing steps of Draw.
    void TakePaletteAndSettings();
    void DrawCharts(plat::gdi::DeviceContext& dc);
    void DrawAnnotations(plat::gdi::DeviceContext& dc);
    void DrawVpfLayer(plat::gdi::Graphics& graphics, int32_t scaleClass);
    void FireEvent(plat::gdi::Graphics& graphics, int32_t action, IS57ProductAndUsage* productAndUsage,
                   uint8_t layer);
    // The one-pixel hit test of the main chart draw; the nodes point into
    // cells the interest keeps pinned until the next query or draw.
    std::vector<s57::SDrawnFeature> HitTree(const plat::gdi::Point& pixel);
    plat::gdi::Point RoundedPixel(IPixelPoint* pixel, bool& valid) const;

    std::unique_ptr<CChartDrawImpl> m_main;
    std::unique_ptr<CChartDrawImpl> m_background;
    std::unique_ptr<cvc::CWvsChartDraw> m_wvs;
    std::unique_ptr<CChartDrawVPFImpl> m_vpf;
    std::unique_ptr<vc::CGeodeticGridDraw> m_grid;
    plat::com::CComPtr<IS57Manager> m_manager;
    plat::com::CComPtr<IVPFManager> m_vpfManager;
    std::shared_ptr<IVpfDrawSource> m_vpfSource;
    plat::com::CComPtr<IDisplayPalette> m_palette;
    plat::com::CComPtr<IS57DisplaySettings> m_settings;
    plat::com::CComPtr<IGeoPix> m_geoPixObject;
    CGeoPix* m_geoPixImpl = nullptr; // the object behind m_geoPixObject
    plat::com::CComPtr<IWVSDisplaySettings> m_wvsSettings;
    plat::com::CComPtr<IGridDisplaySettings> m_gridSettings;
    plat::com::CComPtr<IVPFDisplaySettings> m_vpfSettings;
    std::map<LayerKey, SLayerRegistration> m_registrations;
    std::shared_ptr<geo::CGeoPix> m_view;
    vc::CDisplayScaleSteps m_scaleSteps{1000, 250000000};
    plat::gdi::RectL m_rect{0, 0, 1000, 1000};
    plat::gdi::Point m_offsets{0, 0};
    int32_t m_projection = S57Projection_Cylindrical;
    int32_t m_scaleBarUnits = SBU_NauticalMiles;
    uint32_t m_backgroundColour = 0x00FFFFFF;
    bool m_drawing = false;
    // The event sink of the layer being drawn: its product-and-usage object.
    atlx::CConnectionPoint m_events{*static_cast<IS57Draw*>(this), *this, DIID__IS57DrawEvents};
};

} // namespace chartcom
