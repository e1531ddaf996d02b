/*
 * Paints a chart view into a device context in a fixed order: optional fill, shoreline background,
 * charts, grid, then annotations. A manager has to be given first, through SetManager or
 * SetVPFManager, which bind the drawers to the data. Draw then copies palette and settings from
 * the held COM objects into the drawers, so what a client edits takes effect at its next call. The
 * drawers share the mapping m_view, and view methods invalidate them when it changes. Registered
 * layers come back through DrawLayer, which mixes in VPF data and fires events; m_drawing makes
 * calls such as SetPosition fail from inside such an event.
 */
#include "com/S57Draw.h"

#include "com/DisplayPalette.h"
#include "com/GeoPix.h"
#include "com/GeoPoint.h"
#include "com/GeoRect.h"
#include "com/GridDisplaySettings.h"
#include "com/PixelValues.h"
#include "com/RasValues.h"
#include "com/ReportComError.h"
#include "com/S57DisplaySettings.h"
#include "com/S57DrawnFeatures.h"
#include "com/S57Features.h"
#include "com/S57Manager.h"
#include "com/S57DrawVpfSource.h"
#include "com/S57Values.h"
#include "com/VPFAtPoint.h"
#include "com/VPFDisplaySettings.h"
#include "com/VPFManager.h"
#include "com/WVSDisplaySettings.h"

#include "preslib/PresentationLibraries.h"

#include "senc/FeatureDepth.h"
#include "senc/Senc.h"
#include "senc/SencIterator.h"

#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <geo/GeoPix.h>
#include <plat/com/Variant.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/HandleTable.h>
#include <pvc/Brg.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/model/Feature.h>
#include <s57/store/SencFolderName.h>
#include <vc/ChartAnnotations.h>
#include <vc/GeoPix_Cyl.h>
#include <vc/GeoPix_MercatorWGS84.h>
#include <vc/GeoPix_Tan.h>
#include <vpf/Library.h>

#include <cmath>
#include <cstdlib>

namespace chartcom {

using namespace plat::com;

namespace {

// This name and the numbers below are passed on by the guarded calls. They are constants, so
// moving code does not alter them.
constexpr const wchar_t* kS57DrawUnit = L"S57Draw.cpp";
constexpr int kLineSetManager = 212;
constexpr int kLineS57Draw = 410;
constexpr int kLineView = 655;
constexpr int kLineFeatures = 1121;
constexpr int kLineDepth = 1177;
constexpr int kLineVpf = 1290;
constexpr int kLineVpfFeatures = 1314;
constexpr int kLineVpfCoverages = 1326;

constexpr const wchar_t* kNoManager =
    L"SetManager/SetVPFManager has not been successfully called on this S57Draw object";
constexpr const wchar_t* kManagerAlreadySet = L"Manager already set";
constexpr const wchar_t* kManagerNotInitialised = L"Manager not initialized";
constexpr const wchar_t* kDrawing = L"The S57Draw object is drawing: it cannot be changed from its OnDrawLayer event";

// Product codes as they stand in the high byte of a 16-bit product-and-usage value; RegisterLayer
// packs that value and DrawLayer unpacks it.
constexpr uint8_t kDrawEncProduct = 1;
constexpr uint8_t kDrawWvsProduct = 25;
constexpr int32_t kNoDataGroup = 11050;
constexpr int32_t kScaleBarGroup = 11030;
constexpr int32_t kNorthArrowGroup = 11040;
constexpr uint32_t kSoundingClass = 129;
constexpr uint32_t kNoBackgroundFill = 0x00FFFFFF;
constexpr int32_t kClipMargin = 20;
constexpr uint32_t kInitialScale = 50000000;
constexpr double kInitialLatitude = 50.84;
constexpr double kInitialLongitude = -1.31;
// Palettes that differ by no more than this count as the same in TakePaletteAndSettings, so
// rounding in the stored figures does not make the drawers take new colours.
constexpr double kPaletteTolerance = 1e-6;
// The dispatch id under which sinks receive OnDrawLayer. It has to agree with the event interface
// the sinks implement.
constexpr plat::com::DISPID kOnDrawLayer = 1;

// Built once, on first use, and shared by the two mappings that take a coverage. It ends at 89
// degrees north and south because Mercator ordinates grow without limit towards the poles.
const pvc::CGeoRect& S57DrawViewCoverage()
{
    static const pvc::CGeoRect coverage = pvc::CGeoRect::FromAngles(89.0, -89.0, 180.0, -180.0);
    return coverage;
}

std::shared_ptr<geo::CGeoPix> MakeS57DrawViewMapping(int32_t projection)
{
    switch (projection) {
    case S57Projection_Cylindrical:
        return std::make_shared<vc::CGeoPix_Cyl>(S57DrawViewCoverage());
    case S57Projection_Mercator:
        return std::make_shared<vc::CGeoPix_MercatorWGS84>(S57DrawViewCoverage());
    case S57Projection_PolarStereographic:
        return std::make_shared<vc::CGeoPix_Tan>();
    // An unknown projection gives no mapping. put_ProjectionType tests for this and refuses the
    // value before it touches the view.
    default:
        return nullptr;
    }
}

HRESULT S57DrawFlagOut(bool flag, VARIANT_BOOL* value)
{
    if (!value)
        return E_POINTER;
    *value = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Adds a reference for the caller. If nothing is held, the caller gets a null pointer together
// with S_OK.
template <class Itf>
HRESULT S57DrawHeldOut(const CComPtr<Itf>& held, Itf** out)
{
    if (!out)
        return E_POINTER;
    *out = held.Get();
    if (*out)
        (*out)->AddRef();
    return S_OK;
}

// Does not check the range, so the group has to be an id inside the table; the callers pass the
// constants above.
bool S57DrawHasGroup(const s57::CChartDisplaySettings& settings, int32_t group)
{
    return settings.ViewingGroups.test(size_t(group));
}

// The enabled flag of the first usage of the shoreline product; false when
// the settings list none.
bool S57DrawWvsSwitch(const s57::CChartDisplaySettings& settings)
{
    for (const s57::CChartDisplaySettings::SUsage& usage : settings.Usages)
        if (usage.value.product == kDrawWvsProduct)
            return usage.enabled;
    return false;
}

// The rectangle of a GeoRect's four values in degrees.
pvc::CGeoRect S57DrawRectOf(IGeoRect& rect)
{
    // Read through the interface, so a rectangle object from elsewhere works too. FromAngles takes
    // north, south, east, west in that order.
    double n = 0, s = 0, e = 0, w = 0;
    rect.get_LatN(&n);
    rect.get_LatS(&s);
    rect.get_LonE(&e);
    rect.get_LonW(&w);
    return pvc::CGeoRect::FromAngles(n, s, e, w);
}

// Gives all shoreline usages the same flag. The first entry therefore speaks for the whole list,
// which is what S57DrawWvsSwitch relies on when it reads the flag back.
std::vector<s57::CChartDisplaySettings::SUsage> S57DrawWvsEntries(bool enabled)
{
    std::vector<s57::CChartDisplaySettings::SUsage> entries;
    for (const uint16_t value : WvsUsages())
        entries.push_back({s57::SProductAndUsage::FromValue(value), enabled});
    return entries;
}

} // namespace

// Starts from the record's defaults and switches on the AML products; the other usages keep the
// flag they have by default. FinalConstruct gives the result to the main drawer.
s57::CChartDisplaySettings DefaultChartDrawSettings()
{
    s57::CChartDisplaySettings settings;
    for (s57::CChartDisplaySettings::SUsage& usage : settings.Usages)
        if (s57::IsAmlProduct(usage.value.product))
            usage.enabled = true;
    settings.SetExtraViewingGroups(true);
    return settings;
}

std::vector<uint16_t> WvsUsages()
{
    // Taken from the product table, so a band added there for this product is picked up here
    // without a change.
    std::vector<uint16_t> values;
    for (const s57::SProductAndUsage& band : s57::GetProductUsageTable().AllBands())
        if (band.product == kDrawWvsProduct)
            values.push_back(band.Value());
    return values;
}

// --- the S-52 chart draw

CS57Draw::CChartDrawImpl::CChartDrawImpl() = default;

// Ends the registration made by BindSenc, so that the SENC does not go on notifying a drawer that
// no longer exists.
CS57Draw::CChartDrawImpl::~CChartDrawImpl() { Unregister(); }

// Moves the drawer to another SENC. The old registration ends while the old SENC is still held,
// and the new one is made after the switch. A null SENC is allowed and leaves the drawer unbound.
// Giving the SENC already held does nothing, so its drawing is not thrown away.
void CS57Draw::CChartDrawImpl::BindSenc(const std::shared_ptr<s57::CSenc>& senc)
{
    if (senc == Senc())
        return;
    Unregister();
    SetSenc(senc);
    if (senc)
        Register(*senc);
    Invalidate();
}

// True only if the SENC has a state whose folder is named and is a SENC folder. DrawCharts uses
// the answer to choose between SENC data and the fallback, so a manager without an open folder
// does not stop the drawing.
bool CS57Draw::CChartDrawImpl::HasSencToDraw() const
{
    if (!Senc())
        return false;
    const std::shared_ptr<s57::CSencState> state = Senc()->GetState();
    return state && !state->GetFolder().IsEmpty() && ::IsSencFolder(state->GetFolder());
}

std::unique_ptr<s57::CSpatialIterator_Usages> CS57Draw::CChartDrawImpl::CreateCellIterator(const s57::CCellQuery& query)
{
    if (!Senc())
        return nullptr;
    // The state is fetched at the time of the call, so each iterator starts from what the SENC
    // holds at that moment.
    return std::make_unique<s57::CSencSpatialIterator>(Senc()->GetState(), query);
}

// --- the VPF draw

CS57Draw::CChartDrawVPFImpl::CChartDrawVPFImpl() : vpf::CChartDraw(std::make_unique<vpf::CDrawingList>()) {}

// The source's waiting list and the VENC's subscriber list both refer to this object, so it has to
// leave both before it goes.
CS57Draw::CChartDrawVPFImpl::~CChartDrawVPFImpl()
{
    StopWaiting();
    if (m_venc)
        m_venc->Unsubscribe(this);
    m_venc.reset();
}

// May be called when nothing is awaited. m_waitingOn is a plain pointer, so the source has to live
// until this has run; the destructor of CS57Draw keeps that order.
void CS57Draw::CChartDrawVPFImpl::StopWaiting()
{
    if (m_waitingOn)
        m_waitingOn->StopWaiting(this);
    m_waitingOn = nullptr;
}

// Leaves the old VENC or waiting list, then either subscribes to the new VENC or, if there is none
// yet, waits on the source for one. The drawer is never in both lists. With neither VENC nor
// source it is simply unbound.
void CS57Draw::CChartDrawVPFImpl::SetVpfVenc(std::shared_ptr<vpf::CVenc> venc, IVpfDrawSource* source)
{
    StopWaiting();
    if (m_venc)
        m_venc->Unsubscribe(this);
    m_venc = std::move(venc);
    if (m_venc) {
        m_venc->Subscribe(this);
    } else if (source) {
        source->WaitForVenc(this);
        m_waitingOn = source;
    }
    SetVenc(m_venc);
    // A selection names databases and libraries of one VENC, so it has to be taken again after a
    // change of VENC. TakePaletteAndSettings does that at the next drawing.
    m_selectionDue = true;
    m_stale = true;
}

void CS57Draw::CChartDrawVPFImpl::SetVpfSelection(const vpf::CIteratorGuide& selection)
{
    SetIteratorGuide(selection);
    m_selectionDue = false;
    // Collects the scale classes of the libraries in use; DrawCharts makes one pass for each, and
    // DrawVpfLayer skips a class that is not listed. A library without an object has nothing to
    // draw and adds no class.
    m_scaleClasses.clear();
    for (const auto& [databaseName, database] : selection.Databases()) {
        if (!database.IsUsed())
            continue;
        for (const auto& [libraryName, library] : database.Libraries())
            if (library.IsUsed() && library.Object())
                m_scaleClasses.insert(library.Object()->ScaleClass());
    }
    m_stale = true;
}

// Covers two cases. After a takeover the drawer moves to the publishing VENC; after any other
// publication it stays where it is. In both, the selection and the drawing are out of date.
void CS57Draw::CChartDrawVPFImpl::OnPublished(vpf::CVenc& venc)
{
    // The subscribers of the VENC held came over to this one: the
    // subscription lies here now, and so does the data to draw.
    if (venc.ChangeState() == vpf::CVenc::CS_TakenOver && &venc != m_venc.get()) {
        // A waiting subscriber was handed over by its source.
        m_waitingOn = nullptr;
        // The notification brings only a reference; shared_from_this turns it into ownership, so
        // the VENC lives as long as the drawer uses it. There is no Subscribe call because the
        // subscription has already moved.
        m_venc = venc.shared_from_this();
        SetVenc(m_venc, vpf::CUsePolicy());
        // The guide in use is set again for the new VENC and serves until the selection marked as
        // due below is taken.
        SetIteratorGuide(IteratorGuide());
    }
    m_selectionDue = true;
    m_stale = true;
}

// --- the COM object

CS57Draw::CS57Draw()
    : m_main(std::make_unique<CChartDrawImpl>()), m_background(std::make_unique<CChartDrawImpl>()),
      m_wvs(std::make_unique<cvc::CWvsChartDraw>()), m_vpf(std::make_unique<CChartDrawVPFImpl>()),
      m_grid(std::make_unique<vc::CGeodeticGridDraw>()), m_view(MakeS57DrawViewMapping(S57Projection_Cylindrical))
{
    // Size comes before scale and position, because those two are anchored at the centre pixel of
    // the view rectangle.
    m_view->SetClipMargin(kClipMargin);
    m_view->SetSize(plat::gdi::Size{m_rect.right - m_rect.left, m_rect.bottom - m_rect.top});
    m_view->SetDisplayScale(kInitialScale, CentrePixel());
    m_view->SetPosition(pvc::CGeoPoint(kInitialLatitude, kInitialLongitude), CentrePixel());
}

CS57Draw::~CS57Draw()
{
    // Released by hand because the order matters: drawers go before the managers and the source
    // whose data they are bound to. Default destruction would follow the order of declaration
    // instead.
    m_palette.Reset();
    m_settings.Reset();
    m_wvsSettings.Reset();
    m_gridSettings.Reset();
    m_vpfSettings.Reset();
    m_main.reset();
    m_background.reset();
    m_grid.reset();
    // The VPF draw leaves its VENC, or its source's waiting list, while the
    // source still lives.
    m_vpf.reset();
    m_manager.Reset();
    m_vpfManager.Reset();
    m_vpfSource.reset();
    m_geoPixObject.Reset();
    m_wvs.reset();
}

// Creates the settings objects and gives each drawer matching start values, so that what a client
// reads agrees with what would be drawn. A failure returns at once; what has been made by then is
// released by the destructor.
HRESULT CS57Draw::FinalConstruct()
{
    const s57::SColourScheme scheme{PalDayBright, 1.0, 1.0};
    m_main->SetColourScheme(scheme);
    IDisplayPalette* palette = nullptr;
    HRESULT hr = CDisplayPalette::CreateNotAggregated(nullptr, IID_IDisplayPalette, reinterpret_cast<void**>(&palette));
    if (FAILED(hr))
        return hr;
    // The smart pointer takes a reference of its own, so the one from creation is given back on
    // the next line. The plain pointer stays usable because the member now holds the object. The
    // objects below follow the same pattern.
    m_palette = CComPtr<IDisplayPalette>(palette);
    palette->Release();
    palette->put_PalType(static_cast<PaletteType>(scheme.palette));
    palette->put_Saturation(scheme.saturation);
    palette->put_Luminance(scheme.luminance);

    m_main->SetDisplaySettings(DefaultChartDrawSettings());
    IS57DisplaySettings* settings = nullptr;
    // Made from the settings the drawer already has, so the two start equal and the first drawing
    // finds nothing changed.
    hr = CS57DisplaySettings::CreateFrom(m_main->Settings(), &settings);
    if (FAILED(hr))
        return hr;
    m_settings = CComPtr<IS57DisplaySettings>(settings);
    settings->Release();

    m_background->SetColourScheme(scheme);
    s57::CChartDisplaySettings background;
    // The background has a settings record of its own that lists shoreline usages only. Clients
    // cannot reach it; TakePaletteAndSettings changes just its usages, so the group switched off
    // below stays off.
    background.SetUsages(S57DrawWvsEntries(true));
    background.SetViewingGroup(kNoDataGroup, false);
    m_background->SetDisplaySettings(background);

    const CDisplayPaletteData paletteData{scheme.palette, scheme.saturation, scheme.luminance};
    IWVSDisplaySettings* wvs = nullptr;
    hr = CWVSDisplaySettings::Create(&wvs);
    if (FAILED(hr))
        return hr;
    m_wvsSettings = CComPtr<IWVSDisplaySettings>(wvs);
    wvs->Release();
    m_wvs->SetDisplayPalette(paletteData);

    m_grid->SetDisplayPalette(paletteData);
    // The grid starts hidden. This comes before the settings object is filled from the drawer, so
    // get_DrawGrid reports it as hidden too.
    m_grid->SetShow(false);
    m_grid->Update();
    IGridDisplaySettings* grid = nullptr;
    hr = CGridDisplaySettings::Create(&grid);
    if (FAILED(hr))
        return hr;
    m_gridSettings = CComPtr<IGridDisplaySettings>(grid);
    grid->Release();
    static_cast<CGridDisplaySettings*>(grid)->FromRecord(m_grid->CurrentSettings());

    m_vpf->SetDisplayPalette(scheme.palette, scheme.saturation, scheme.luminance);
    IVPFDisplaySettings* vpfSettings = nullptr;
    hr = CVPFDisplaySettings::Create(&vpfSettings);
    if (FAILED(hr))
        return hr;
    m_vpfSettings = CComPtr<IVPFDisplaySettings>(vpfSettings);
    vpfSettings->Release();
    // The VPF settings object takes its start values from the drawer, including the feature types,
    // which are kept apart from the other settings.
    static_cast<CVPFDisplaySettings*>(vpfSettings)
        ->FillFrom(m_vpf->DisplaySettings(), uint32_t(m_vpf->FeatureTypes()));
    return S_OK;
}

void* CS57Draw::FindOtherInterface(const GUID& iid)
{
    if (SameGuid(iid, IID_IConnectionPointContainer))
        return static_cast<IConnectionPointContainer*>(this);
    return Base::FindOtherInterface(iid);
}

HRESULT CS57Draw::FindConnectionPoint(const GUID& iid, IConnectionPoint** point)
{
    // The output is cleared before the interface is compared, so a refused request leaves a null
    // pointer behind. Only the event interface of this class has a connection point.
    if (!point)
        return E_POINTER;
    *point = nullptr;
    if (!SameGuid(iid, DIID__IS57DrawEvents))
        return CONNECT_E_NOCONNECTION;
    return m_events.QueryInterface(IID_IConnectionPoint, reinterpret_cast<void**>(point));
}

// Reached when m_drawing is set, which a client meets when it calls back from its OnDrawLayer
// sink. Changing the view or the data there would pull them away from the drawing in progress.
HRESULT CS57Draw::RefuseWhileDrawing() const
{
    return ReportComError(CLSID_S57Draw, std::wstring(kDrawing), IID_IS57Draw, E_FAIL);
}

template <class Work>
HRESULT CS57Draw::Guarded(int line, Work&& work)
{
    return GuardedComMethod(CLSID_S57Draw, IID_IS57Draw, kS57DrawUnit, line, ComErrorText::Problem, E_FAIL,
                            std::forward<Work>(work));
}

// The shoreline drawer m_wvs is left out because DrawCharts updates it before each use.
void CS57Draw::Invalidate()
{
    m_main->Invalidate();
    m_background->Invalidate();
    m_grid->Invalidate();
    m_vpf->Invalidate();
}

// Hands the flag back so a caller can both invalidate and report in one expression. An unchanged
// view keeps the prepared drawings.
bool CS57Draw::ViewChanged(bool changed)
{
    if (changed)
        Invalidate();
    return changed;
}

plat::gdi::Point CS57Draw::CentrePixel() const
{
    // Integer division: a view of 801 by 600 pixels has its centre at {400, 300}.
    return {(m_rect.left + m_rect.right) / 2, (m_rect.top + m_rect.bottom) / 2};
}

// Gives {-1, -1} for a null or foreign object. A real pixel can have the same coordinates, so
// valid tells the two apart. Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
plat::gdi::Point CS57Draw::RoundedPixel(IPixelPoint* pixel, bool& valid) const
{
    valid = false;
    const CPixelPoint* point = atlx::Resolve<CPixelPoint>(pixel);
    if (!point)
        return {-1, -1};
    valid = true;
    return {plat::gdi::RoundHalfAway(point->Value().X), plat::gdi::RoundHalfAway(point->Value().Y)};
}

void CS57Draw::ReplaceGeoPix(std::shared_ptr<geo::CGeoPix> mapping)
{
    const plat::gdi::Point centre{-1, -1};
    if (m_view) {
        // The new mapping takes over pixel size, direction, position and scale, so a change of
        // projection keeps the view where it was. The old mapping is read here and must not be
        // replaced before these calls.
        mapping->SetClipMargin(kClipMargin);
        mapping->SetPixelSizeMetres(m_view->PixelSizeMetres());
        mapping->SetDirectionOfUp(m_view->DirectionOfUp(), centre);
        mapping->SetPosition(m_view->PositionOfCentre(), centre);
        mapping->SetDisplayScale(m_view->DisplayScale(), centre);
        mapping->SetSize(plat::gdi::Size{m_rect.right - m_rect.left, m_rect.bottom - m_rect.top});
    }
    // A GeoPix object given out earlier is pointed at the new mapping. Without this, clients
    // holding it would go on converting with the old projection.
    m_view = std::move(mapping);
    if (m_geoPixImpl)
        m_geoPixImpl->SetMapping(m_view);
}

// --- managers

HRESULT CS57Draw::SetManager(IS57Manager* pMgr)
{
    if (!pMgr)
        return E_INVALIDARG;
    if (m_drawing)
        return RefuseWhileDrawing();
    // Setting the same manager twice is harmless, but a different one is refused: a draw object
    // keeps its first manager for life.
    if (m_manager.Get() == pMgr)
        return S_OK;
    if (m_manager)
        return ReportComError(CLSID_S57Draw, std::wstring(kManagerAlreadySet), IID_IS57Draw, E_FAIL);
    CS57Manager* manager = atlx::Resolve<CS57Manager>(pMgr);
    if (!manager)
        return E_INVALIDARG;
    return Guarded(kLineSetManager, [&] {
        // A manager with a shoreline directory has the background drawn by m_wvs. The background
        // drawer then stays unbound, HasSencToDraw is false for it, and DrawCharts takes the other
        // branch.
        const bool singleFile = manager->WvsDirectory() != nullptr;
        if (!singleFile)
            m_background->BindSenc(manager->WvsSenc());
        m_wvs->SetDirectory(manager->WvsDirectory());
        m_main->BindSenc(manager->Senc());
        const std::shared_ptr<s57::CPresentationLibraries>& libraries = manager->PresentationLibraries();
        // m_manager is still unset at this point, so after this failure the call can be made
        // again.
        if (!libraries)
            return ReportComError(CLSID_S57Draw, std::wstring(kManagerNotInitialised), IID_IS57Draw, E_FAIL);
        const s57::SPresentationLibraryPair pair{libraries->GetBase(), libraries->GetSecond()};
        m_main->SetPresentationLibraries(pair);
        if (!singleFile)
            m_background->SetPresentationLibraries(pair);
        // Set last, because a held manager is what Draw takes as the sign that binding has
        // succeeded.
        m_manager = CComPtr<IS57Manager>(pMgr);
        return S_OK;
    });
}

void CS57Draw::RegisterLayer(const LayerKey& key)
{
    // Packs product and usage into 16 bits with the product on top: product 1, usage 3 gives 1 *
    // 256 + 3 = 259. DrawLayer takes the value apart in the same way.
    const uint16_t value = uint16_t(std::get<1>(key) + 256 * std::get<0>(key));
    m_main->WorkerDrawingList().SetLayerCallback(value, std::get<2>(key), this);
    // A list prepared earlier knows nothing of the new callback, so it has to be built again.
    m_main->Invalidate();
}

void CS57Draw::BindVpfSource(std::shared_ptr<IVpfDrawSource> source)
{
    // The source must not be null. The VENC is set before the selection because SetVpfVenc marks
    // the selection as due, and SetVpfSelection clears that mark.
    m_vpf->SetPresentationLibrary(source->DrawPresentationLibrary());
    m_vpf->SetVpfVenc(source->DrawVenc(), source.get());
    m_vpf->SetVpfSelection(source->DrawSelection());
    // Called only to clear the source's flag. The selection has just been taken, and a flag left
    // standing would cause it to be taken again at the next drawing.
    source->TakeSelectionChanged();
    if (const CVPFDisplaySettings* settings = atlx::Resolve<CVPFDisplaySettings>(m_vpfSettings.Get())) {
        m_vpf->SetFeatureTypes(int(settings->FeatureTypes()));
        m_vpf->SetDisplaySettings(settings->Settings());
    }
    // Asks for a callback at layer 0 of usages 1 to 5, so that VPF data is painted between the
    // S-57 layers. The usage also serves as the VPF scale class. An entry a client has already
    // registered keeps its action, since only drawVpf is set.
    for (uint8_t usage = 1; usage <= 5; ++usage) {
        const LayerKey key{kDrawEncProduct, usage, 0};
        m_registrations[key].drawVpf = true;
        RegisterLayer(key);
    }
    // From here on the member keeps the source alive. The VPF drawer may be waiting on it through
    // a plain pointer.
    m_vpfSource = std::move(source);
}

// --- drawing

void CS57Draw::TakePaletteAndSettings()
{
    if (const CDisplayPalette* palette = atlx::Resolve<CDisplayPalette>(m_palette.Get())) {
        const s57::SColourScheme scheme{palette->PaletteTypeValue(), palette->SaturationValue(),
                                        palette->LuminanceValue()};
        // Compared with what the main drawer uses. The drawers take a new scheme together, so one
        // comparison is enough for all of them.
        if (!scheme.SameAs(m_main->ColourScheme(), kPaletteTolerance)) {
            const CDisplayPaletteData data{scheme.palette, scheme.saturation, scheme.luminance};
            m_main->SetColourScheme(scheme);
            m_background->SetColourScheme(scheme);
            m_grid->SetDisplayPalette(data);
            m_wvs->SetDisplayPalette(data);
            m_vpf->SetDisplayPalette(scheme.palette, scheme.saturation, scheme.luminance);
        }
    }
    if (CS57DisplaySettings* settings = atlx::Resolve<CS57DisplaySettings>(m_settings.Get())) {
        // Synchronise has to come before Settings() is read, since it is what brings the client's
        // collection edits into the record. An unchanged object costs only the comparison.
        if (settings->HasChanged()) {
            settings->Synchronise();
            m_main->SetDisplaySettings(settings->Settings());
        }
        // The client's one settings object also steers the background. Its shoreline flag is
        // carried over only when it differs, so the background is not set anew at each drawing. A
        // list without a shoreline usage counts as off.
        const bool wvs = S57DrawWvsSwitch(m_main->Settings());
        if (wvs != S57DrawWvsSwitch(m_background->Settings())) {
            s57::CChartDisplaySettings background = m_background->Settings();
            background.SetUsages(S57DrawWvsEntries(wvs));
            m_background->SetDisplaySettings(background);
        }
    }
    // Shoreline and grid settings carry no change mark, so they are handed over at every drawing.
    if (const CWVSDisplaySettings* wvs = atlx::Resolve<CWVSDisplaySettings>(m_wvsSettings.Get()))
        m_wvs->SetSettings(wvs->Settings());
    if (const CGridDisplaySettings* grid = atlx::Resolve<CGridDisplaySettings>(m_gridSettings.Get()))
        m_grid->SetSettings(grid->ToRecord());
    if (m_vpfSource) {
        // Each open of the source's store brings its symbol set anew.
        m_vpf->SetPresentationLibrary(m_vpfSource->DrawPresentationLibrary());
        if (const CVPFDisplaySettings* vpf = atlx::Resolve<CVPFDisplaySettings>(m_vpfSettings.Get())) {
            m_vpf->SetFeatureTypes(int(vpf->FeatureTypes()));
            m_vpf->SetDisplaySettings(vpf->Settings());
        }
        // A manager that opened a VENC while the draw held one it closed
        // since: the draw follows it (another open moved the draw along).
        std::shared_ptr<vpf::CVenc> venc = m_vpfSource->DrawVenc();
        // This has to come before the selection is looked at below, because a change of VENC makes
        // the selection due.
        if (venc && venc != m_vpf->SubscribedVenc())
            m_vpf->SetVpfVenc(std::move(venc), m_vpfSource.get());
        // Fetched into a variable first, because the call also clears the source's flag. Inside
        // the condition it would be skipped whenever the selection was due anyway, and the flag
        // would cause a second, needless renewal at the next drawing.
        const bool changed = m_vpfSource->TakeSelectionChanged();
        if (m_vpf->TakeSelectionDue() || changed)
            m_vpf->SetVpfSelection(m_vpfSource->DrawSelection());
    }
}

void CS57Draw::DrawCharts(plat::gdi::DeviceContext& dc)
{
    const int32_t dpi = int32_t(std::lround(dc.Dpi()));
    const plat::gdi::PointF offsets{float(m_offsets.X), float(m_offsets.Y)};
    // Background first, so that charts cover it. It comes from a SENC if one is open, otherwise
    // from the shoreline drawer.
    if (m_background->HasSencToDraw()) {
        m_background->PrepareDraw(offsets, dpi);
        m_background->Draw(dc, m_rect, m_rect, *m_view, true);
        m_background->AfterDraw(true);
    } else {
        m_wvs->SetOffsets(m_offsets, dpi);
        m_wvs->Update();
        m_wvs->Draw(dc, m_rect, *m_view);
    }
    if (m_main->HasSencToDraw()) {
        m_main->PrepareDraw(offsets, dpi);
        m_main->Draw(dc, m_rect, m_rect, *m_view, true);
        m_main->AfterDraw(true);
    } else if (m_vpfSource) {
        // One pass for each scale class, with the drawer prepared anew before each.
        for (const int32_t scaleClass : m_vpf->ScaleClasses()) {
            m_vpf->Prepare();
            m_vpf->Draw(dc, *m_view, scaleClass);
        }
    }
    // Cleared even when no VPF data was painted, since this drawing has dealt with whatever had
    // changed.
    m_vpf->ClearStale();
}

void CS57Draw::DrawAnnotations(plat::gdi::DeviceContext& dc)
{
    const s57::CChartDisplaySettings& settings = m_main->Settings();
    const s57::SColourScheme& scheme = m_main->ColourScheme();
    plat::gdi::Graphics graphics(dc);
    graphics.SetPageUnit(plat::gdi::Unit::Pixel);
    const vc::CChartAnnotations annotations(scheme.palette, scheme.saturation, scheme.luminance);
    if (S57DrawHasGroup(settings, kScaleBarGroup))
        annotations.DrawScaleBar(graphics, m_rect, *m_view, true,
                                 m_scaleBarUnits == SBU_NauticalMiles ? pvc::DistanceUnits::NauticalMiles
                                                                      : pvc::DistanceUnits::Kilometres);
    // The arrow turns against the view: with 30 degrees at the top of the picture, north lies at
    // 330.
    if (S57DrawHasGroup(settings, kNorthArrowGroup))
        annotations.DrawNorthArrow(graphics, pvc::CBrg(360.0 - m_view->DirectionOfUp().Degrees()));
    // Needs both the client's setting and a factor from the drawer, which gives none when there is
    // nothing to indicate.
    if (settings.OverscaleIndicator)
        if (const std::optional<double> factor = m_main->OverscaleFactor(m_view->DisplayScale()))
            annotations.DrawOverscale(graphics, m_rect, *factor);
    // OverlapDrawn tells about the charts just painted, so annotations have to follow DrawCharts.
    if (m_main->OverlapDrawn())
        annotations.DrawOverlap(graphics, m_rect);
    graphics.Flush();
}

HRESULT CS57Draw::Draw(uint32_t lHDC)
{
    if (m_drawing)
        return RefuseWhileDrawing();
    // Either manager is enough; with only a VPF manager the S-57 drawer simply has nothing to
    // draw.
    if (!m_manager && !m_vpfSource)
        return ReportComError(CLSID_S57Draw, std::wstring(kNoManager), IID_IS57Draw, E_FAIL);
    // Set outside the guarded work and cleared after it, so the early return for a bad handle
    // clears it as well. If it stayed set, the object would refuse every later change.
    m_drawing = true;
    const HRESULT hr = Guarded(kLineS57Draw, [&] {
        // Runs before the handle is checked, so the settings are taken even when the call then
        // fails with E_INVALIDARG.
        TakePaletteAndSettings();
        plat::gdi::DeviceContext* dc = lHDC ? plat::gdi::DeviceContext::FromHandle(lHDC) : nullptr;
        if (!dc)
            return E_INVALIDARG;
        // This colour has an alpha of zero, so filling with it would paint nothing; the fill is
        // skipped and the caller's picture stays underneath.
        if (m_backgroundColour != kNoBackgroundFill) {
            plat::gdi::Graphics graphics(*dc);
            graphics.SetPageUnit(plat::gdi::Unit::Pixel);
            const plat::gdi::SolidBrush brush{plat::gdi::ARGB{m_backgroundColour}};
            graphics.FillRectangle(brush, plat::gdi::RectF{float(m_rect.left), float(m_rect.top),
                                                           float(m_rect.right - m_rect.left),
                                                           float(m_rect.bottom - m_rect.top)});
            graphics.Flush();
        }
        DrawCharts(*dc);
        // The offsets apply to one drawing only. They are cleared once the charts are painted, so
        // a call that fails earlier keeps them for the next one.
        m_offsets = {0, 0};
        m_grid->Prepare();
        m_grid->Draw(*dc, m_rect, *m_view);
        DrawAnnotations(*dc);
        return S_OK;
    });
    m_drawing = false;
    return hr;
}

// --- the layer callback and its event

void CS57Draw::FireEvent(plat::gdi::Graphics& graphics, int32_t action, IS57ProductAndUsage* productAndUsage,
                         uint8_t layer)
{
    // Whatever has been drawn so far must be on the context before the sink paints there, or it
    // could land on top of the sink's work.
    graphics.Flush();
    // A handle of the context for this event only: a sink that keeps it
    // finds nothing afterwards.
    plat::gdi::detail::CHandleRegistration registration;
    const uint32_t handle = registration.Get(&graphics.GetDeviceContext(), plat::gdi::detail::HandleKind::DeviceContext);
    std::vector<VARIANT> arguments(4);
    arguments[0].vt = VT_I4;
    arguments[0].lVal = int32_t(handle);
    arguments[1].vt = VT_I4;
    arguments[1].lVal = action;
    arguments[2].vt = VT_DISPATCH;
    // The pointer is only lent to the event: DrawLayer holds the reference until the event has
    // returned.
    arguments[2].pdispVal = productAndUsage;
    arguments[3].vt = VT_UI1;
    arguments[3].bVal = layer;
    m_events.Fire(kOnDrawLayer, std::move(arguments));
}

void CS57Draw::DrawVpfLayer(plat::gdi::Graphics& graphics, int32_t scaleClass)
{
    // Does nothing without a source, or when no library in use has this scale class, so DrawLayer
    // can call it for each registered usage.
    if (!m_vpfSource || !m_vpf->ScaleClasses().count(scaleClass))
        return;
    m_vpf->Prepare();
    // The VPF drawer paints straight onto the device context. The flush keeps earlier layers
    // underneath.
    graphics.Flush();
    m_vpf->Draw(graphics.GetDeviceContext(), *m_view, scaleClass);
}

// Called by the main drawer for one layer. It paints the layer through the base class, adds VPF
// data where registered, and fires the client's event before, after or in place of it.
void CS57Draw::DrawLayer(s57::CLayerSurface& surface)
{
    if (m_registrations.empty()) {
        CDrawCallback::DrawLayer(surface);
        return;
    }
    const uint16_t value = ProductAndUsage();
    // Undoes the packing of RegisterLayer: 259 gives product 1 and usage 3.
    const uint8_t product = uint8_t(value >> 8);
    const uint8_t usage = uint8_t(value & 0xFF);
    const uint8_t layer = DisplayPriority();
    // The key includes the layer, so a registration for one layer leaves the other layers of the
    // same usage to the base class.
    const auto found = m_registrations.find(LayerKey{product, usage, layer});
    if (found == m_registrations.end()) {
        CDrawCallback::DrawLayer(surface);
        return;
    }
    // A reference into the registrations. It stays good while events run, because
    // SetDrawLayerCallback refuses to change them during a drawing.
    const SLayerRegistration& registration = found->second;
    // For product 1 the VPF data is also left out whenever BandFlag is not zero, even though the
    // layer is registered for it.
    const bool vpfHere = registration.drawVpf && !(product == kDrawEncProduct && BandFlag() != 0);
    plat::gdi::Graphics& graphics = surface.Graphics();
    // Entries made by BindVpfSource have no action until a client sets one, so they draw without
    // an event. An empty layer fires no event either, but its VPF data is still painted.
    if (!registration.action || IsLayerEmpty()) {
        CDrawCallback::DrawLayer(surface);
        if (vpfHere)
            DrawVpfLayer(graphics, usage);
        return;
    }
    IS57ProductAndUsage* made = nullptr;
    if (FAILED(CS57ProductAndUsage::CreateNotAggregated(nullptr, IID_IS57ProductAndUsage,
                                                        reinterpret_cast<void**>(&made))))
        return;
    CComPtr<IS57ProductAndUsage> productAndUsage(made);
    made->Release();
    static_cast<CS57ProductAndUsage*>(made)->SetValue(value);
    const int32_t action = *registration.action;
    switch (action) {
    // The sink takes the place of the layer: neither the S-57 content nor the VPF data is painted.
    case CB_NoS57Layer:
        FireEvent(graphics, CB_NoS57Layer, made, layer);
        break;
    case CB_BeforeS57Layer:
        FireEvent(graphics, CB_BeforeS57Layer, made, layer);
        CDrawCallback::DrawLayer(surface);
        if (vpfHere)
            DrawVpfLayer(graphics, usage);
        break;
    case CB_AfterS57Layer:
        // VPF data counts as part of the layer, so it is painted before the event and the sink
        // draws on top of both.
        CDrawCallback::DrawLayer(surface);
        if (vpfHere)
            DrawVpfLayer(graphics, usage);
        FireEvent(graphics, CB_AfterS57Layer, made, layer);
        break;
    case CB_BeforeAndAfterS57Layer:
        // The two events carry the plain before and after codes, not the combined one, so a sink
        // can tell which of the two calls it is in.
        FireEvent(graphics, CB_BeforeS57Layer, made, layer);
        CDrawCallback::DrawLayer(surface);
        if (vpfHere)
            DrawVpfLayer(graphics, usage);
        FireEvent(graphics, CB_AfterS57Layer, made, layer);
        break;
    default:
        break;
    }
}

HRESULT CS57Draw::SetDrawLayerCallback(S57CallBackDrawAction callBackDrawAction, IS57ProductAndUsage* iproductAndUsage,
                                       unsigned char Layer)
{
    if (!iproductAndUsage)
        return E_INVALIDARG;
    if (m_drawing)
        return RefuseWhileDrawing();
    S57Product product{};
    unsigned char usage = 0;
    // Read through the interface, so the object need not be one of this server's.
    iproductAndUsage->get_Product(&product);
    iproductAndUsage->get_IntendedUsage(&usage);
    const LayerKey key{int32_t(product), uint8_t(usage), uint8_t(Layer)};
    // Changes only the action. An existing entry keeps its drawVpf flag, so a client can register
    // a layer that BindVpfSource set up without losing the VPF data there.
    m_registrations[key].action = int32_t(callBackDrawAction);
    RegisterLayer(key);
    return S_OK;
}

// --- view

HRESULT CS57Draw::get_DisplayScale(int32_t* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = int32_t(m_view->DisplayScale());
    return S_OK;
}

HRESULT CS57Draw::SetDisplayScale(int32_t nDisplayScale, IPixelPoint* ipPixelPt)
{
    if (m_drawing)
        return RefuseWhileDrawing();
    bool valid = false;
    // The pixel is the point that should stay in place. If it is missing, or given as {-1, -1},
    // the centre of the view is used, so valid is not looked at.
    plat::gdi::Point pixel = RoundedPixel(ipPixelPt, valid);
    if (pixel.X == -1 && pixel.Y == -1)
        pixel = CentrePixel();
    return Guarded(kLineView, [&] {
        ViewChanged(m_view->SetDisplayScale(uint32_t(nDisplayScale), pixel));
        return S_OK;
    });
}

HRESULT CS57Draw::CalculateNewDisplayScale(VARIANT_BOOL* pbAllowed, int32_t* pnScaleOut, int32_t nScaleOld,
                                           int32_t nChange, int32_t nSmallestChangeAllowed)
{
    // A change below the smallest allowed returns S_OK without writing the outputs, and this is
    // decided before they are checked for null. With a change of 1 and a smallest of 2, the
    // caller's variables keep their values. The widening to 64 bits lets the lowest int32_t be
    // negated without overflow.
    if (std::abs(int64_t(nChange)) < std::abs(int64_t(nSmallestChangeAllowed)))
        return S_OK;
    if (!pbAllowed || !pnScaleOut)
        return E_POINTER;
    bool allowed = false;
    uint32_t scale = 0;
    m_scaleSteps.NextScale(allowed, scale, uint32_t(nScaleOld), nChange, nSmallestChangeAllowed);
    *pbAllowed = allowed ? VARIANT_TRUE : VARIANT_FALSE;
    *pnScaleOut = int32_t(scale);
    return S_OK;
}

HRESULT CS57Draw::get_GeoPix(IGeoPix** pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = nullptr;
    // Made on first request and kept, so each caller gets the same object. The plain pointer
    // beside it lets ReplaceGeoPix give the object a new mapping later.
    if (!m_geoPixObject) {
        IGeoPix* made = nullptr;
        const HRESULT hr = CGeoPix::Create(m_view, &made);
        if (FAILED(hr))
            return hr;
        m_geoPixObject = CComPtr<IGeoPix>(made);
        made->Release();
        m_geoPixImpl = static_cast<CGeoPix*>(made);
    }
    return m_geoPixObject->QueryInterface(IID_IGeoPix, reinterpret_cast<void**>(pVal));
}

HRESULT CS57Draw::get_PositionOfCentre(IGeoPoint** GeoPoint)
{
    if (!GeoPoint)
        return E_POINTER;
    const pvc::CGeoPoint centre = m_view->PositionOfCentre();
    return CGeoPoint::Create(centre.Lat(), centre.Lon(), GeoPoint);
}

HRESULT CS57Draw::SetPosition(IGeoPoint* geoPt, IPixelPoint* pixelPt, VARIANT_BOOL* bRes)
{
    const CGeoPoint* point = atlx::Resolve<CGeoPoint>(geoPt);
    if (!point || !bRes)
        return E_INVALIDARG;
    if (m_drawing)
        return RefuseWhileDrawing();
    *bRes = VARIANT_FALSE;
    const pvc::CGeoPoint position = point->GetPosition();
    // An undefined position is not an error: the view stays as it is and the result is false.
    if (position.IsUndefined())
        return S_OK;
    bool valid = false;
    // A missing pixel is passed on as {-1, -1}, the same value ReplaceGeoPix uses for the centre.
    const plat::gdi::Point pixel = RoundedPixel(pixelPt, valid);
    return Guarded(kLineView, [&] {
        *bRes = ViewChanged(m_view->SetPosition(position, pixel)) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

// Looks for a scale at which the rectangle fits, starting too large on purpose and stepping from
// there. It stops at the first step whose extent contains the rectangle. If none does, the view
// stays at the last step tried.
bool CS57Draw::FitRect(const pvc::CGeoRect& rect)
{
    const pvc::CGeoPoint centre = rect.CentrePoint();
    const double size = rect.HalfDiagonal().GetMetres();
    const double width = m_rect.right - m_rect.left, height = m_rect.bottom - m_rect.top;
    // The view's size on the display in metres, taken as the side of a square of equal area. A
    // view without area gives 0, and the estimate below then stays 0 so that nothing is divided by
    // it.
    const double view = std::sqrt(width * height) * m_view->PixelSizeMetres().GetMetres();
    const double estimate = view != 0.0 ? size * 1.4 / view : 0.0;
    // Starts at a quarter of the estimate. For a half diagonal of 10000 m in a view of 1000 by
    // 1000 pixels of 0.00025 m, the view is 0.25 m, the estimate 10000 * 1.4 / 0.25 = 56000 and
    // the start 14000. Clamp then brings the result into the range of the scale steps, 0 included.
    uint32_t start = uint32_t(uint64_t(estimate + 0.5)) >> 2;
    start = m_scaleSteps.Clamp(start);
    bool changed = false;
    for (int32_t i = 0; i <= 6; ++i) {
        bool allowed = false;
        uint32_t scale = start;
        // Each pass steps i places from the same start, not from the scale before it, so there are
        // at most seven attempts.
        m_scaleSteps.NextScale(allowed, scale, start, i, i);
        if (!allowed)
            break;
        changed |= m_view->SetDisplayScale(scale, CentrePixel());
        // The position is set again after each change of scale, so the extent tested below is
        // centred on the rectangle.
        changed |= m_view->SetPosition(centre, CentrePixel());
        if (m_view->Extent().ContainsRect(rect))
            break;
    }
    return ViewChanged(changed);
}

HRESULT CS57Draw::SetPositionAndScale(IGeoRect* GeoRect, VARIANT_BOOL* bRes)
{
    if (!GeoRect || !bRes)
        return E_INVALIDARG;
    if (m_drawing)
        return RefuseWhileDrawing();
    const pvc::CGeoRect rect = S57DrawRectOf(*GeoRect);
    return Guarded(kLineView, [&] {
        *bRes = FitRect(rect) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CS57Draw::SetPositionAndScaleExact(IGeoRect* GeoRect, VARIANT_BOOL* bRes)
{
    if (!GeoRect || !bRes)
        return E_INVALIDARG;
    if (m_drawing)
        return RefuseWhileDrawing();
    const pvc::CGeoRect rect = S57DrawRectOf(*GeoRect);
    return Guarded(kLineView, [&] {
        bool fitted = false;
        // Only mappings of the cylindrical family can fit a rectangle exactly. With another
        // projection the view stays as it is and the caller gets false with S_OK.
        if (auto* cylindrical = dynamic_cast<vc::CGeoPix_Cylindrical*>(m_view.get()))
            fitted = cylindrical->SetPositionAndScaleExact(rect);
        *bRes = ViewChanged(fitted) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CS57Draw::get_PixelSizeMetres(double* sz)
{
    if (!sz)
        return E_POINTER;
    *sz = m_view->PixelSizeMetres().GetMetres();
    return S_OK;
}

HRESULT CS57Draw::put_PixelSizeMetres(double sz)
{
    if (m_drawing)
        return RefuseWhileDrawing();
    return Guarded(kLineView, [&] {
        ViewChanged(m_view->SetPixelSizeMetres(pvc::CDistance::Metres(sz)));
        return S_OK;
    });
}

HRESULT CS57Draw::get_DirectionOfUp(double* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_view->DirectionOfUp().Degrees();
    return S_OK;
}

HRESULT CS57Draw::SetDirectionOfUp(double Degrees, IPixelPoint* ipPixelPt, VARIANT_BOOL* pVal)
{
    if (!pVal)
        return E_POINTER;
    if (m_drawing)
        return RefuseWhileDrawing();
    bool valid = false;
    // A missing pixel means a turn about the centre, as in SetDisplayScale.
    plat::gdi::Point pixel = RoundedPixel(ipPixelPt, valid);
    if (pixel.X == -1 && pixel.Y == -1)
        pixel = CentrePixel();
    return Guarded(kLineView, [&] {
        *pVal = ViewChanged(m_view->SetDirectionOfUp(pvc::CBrg(Degrees), pixel)) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CS57Draw::get_GeoExtent(IGeoRect** pVal)
{
    if (!pVal)
        return E_POINTER;
    return CGeoRect::CreateFromRect(m_view->Extent(), pVal);
}

HRESULT CS57Draw::GetSize(IPixelSize** sz)
{
    if (!sz)
        return E_INVALIDARG;
    return CreateHolding<CPixelSize>(IID_IPixelSize,
                                     plat::gdi::Size{m_rect.right - m_rect.left, m_rect.bottom - m_rect.top}, sz);
}

HRESULT CS57Draw::SetSize(IPixelSize* sz)
{
    const CPixelSize* size = atlx::Resolve<CPixelSize>(sz);
    if (!size)
        return E_INVALIDARG;
    if (m_drawing)
        return RefuseWhileDrawing();
    // The view rectangle always starts at {0, 0}, so right and bottom are also its width and
    // height.
    const plat::gdi::RectL rect{0, 0, size->Value().Width, size->Value().Height};
    // Setting the same size again keeps the prepared drawings.
    if (rect.left == m_rect.left && rect.top == m_rect.top && rect.right == m_rect.right &&
        rect.bottom == m_rect.bottom)
        return S_OK;
    return Guarded(kLineView, [&] {
        m_rect = rect;
        m_view->SetSize(plat::gdi::Size{rect.right - rect.left, rect.bottom - rect.top});
        Invalidate();
        return S_OK;
    });
}

HRESULT CS57Draw::get_ProjectionType(S57Projection* projection)
{
    if (!projection)
        return E_POINTER;
    *projection = static_cast<S57Projection>(m_projection);
    return S_OK;
}

HRESULT CS57Draw::put_ProjectionType(S57Projection projection)
{
    if (m_drawing)
        return RefuseWhileDrawing();
    // Made before anything is changed, so an unknown projection leaves the view as it was.
    std::shared_ptr<geo::CGeoPix> mapping = MakeS57DrawViewMapping(projection);
    if (!mapping)
        return E_INVALIDARG;
    return Guarded(kLineView, [&] {
        ReplaceGeoPix(std::move(mapping));
        m_projection = projection;
        Invalidate();
        return S_OK;
    });
}

HRESULT CS57Draw::AdjustAreaSymbolOffsets(int32_t cx, int32_t cy)
{
    if (m_drawing)
        return RefuseWhileDrawing();
    // A second call replaces the first; the offsets do not add up. Draw uses them once and sets
    // them back to zero.
    m_offsets = {cx, cy};
    return S_OK;
}

// --- settings objects

HRESULT CS57Draw::get_DisplaySettings(IS57DisplaySettings** pVal)
{
    if (!pVal)
        return E_POINTER;
    // Hands out the held object itself, so a client's edits to it are found by HasChanged at the
    // next drawing without another put.
    return m_settings->QueryInterface(IID_IS57DisplaySettings, reinterpret_cast<void**>(pVal));
}

HRESULT CS57Draw::put_DisplaySettings(IS57DisplaySettings* newVal)
{
    CS57DisplaySettings* settings = atlx::Resolve<CS57DisplaySettings>(newVal);
    if (!settings)
        return E_INVALIDARG;
    if (m_drawing)
        return RefuseWhileDrawing();
    m_settings = CComPtr<IS57DisplaySettings>(newVal);
    // The object may have no mark of its own, for instance when it was just filled from a record.
    // Marking it makes sure the next drawing takes it in place of the settings used so far.
    settings->SetChanged();
    return S_OK;
}

HRESULT CS57Draw::get_DisplayPalette(IDisplayPalette** pVal) { return S57DrawHeldOut(m_palette, pVal); }

HRESULT CS57Draw::put_DisplayPalette(IDisplayPalette* newVal)
{
    if (!atlx::Resolve<CDisplayPalette>(newVal))
        return E_INVALIDARG;
    if (m_drawing)
        return RefuseWhileDrawing();
    // Needs no change mark, since each drawing compares the palette's values with those in use.
    m_palette = CComPtr<IDisplayPalette>(newVal);
    return S_OK;
}

HRESULT CS57Draw::get_ShowPreviousCells(VARIANT_BOOL* pVal) { return S57DrawFlagOut(m_main->ShowPreviousCells(), pVal); }

HRESULT CS57Draw::put_ShowPreviousCells(VARIANT_BOOL newVal)
{
    if (m_drawing)
        return RefuseWhileDrawing();
    m_main->SetShowPreviousCells(newVal != 0);
    return S_OK;
}

HRESULT CS57Draw::get_Scalebar(ScaleBarUnits* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = static_cast<ScaleBarUnits>(m_scaleBarUnits);
    return S_OK;
}

HRESULT CS57Draw::put_Scalebar(ScaleBarUnits newVal)
{
    if (m_drawing)
        return RefuseWhileDrawing();
    m_scaleBarUnits = newVal;
    m_main->Invalidate();
    return S_OK;
}

HRESULT CS57Draw::get_DrawGrid(VARIANT_BOOL* pVal) { return m_gridSettings->get_Show(pVal); }

HRESULT CS57Draw::put_DrawGrid(VARIANT_BOOL newVal)
{
    if (m_drawing)
        return RefuseWhileDrawing();
    // The switch lives in the held grid settings object and reaches the grid drawer at the next
    // drawing. Putting another grid settings object therefore replaces the switch as well.
    return m_gridSettings->put_Show(newVal);
}

HRESULT CS57Draw::get_WVSDisplaySettings(IWVSDisplaySettings** pVal) { return S57DrawHeldOut(m_wvsSettings, pVal); }

HRESULT CS57Draw::put_WVSDisplaySettings(IWVSDisplaySettings* newVal)
{
    return PutHeldSettings<CWVSDisplaySettings>(m_wvsSettings, newVal);
}

HRESULT CS57Draw::get_GridDisplaySettings(IGridDisplaySettings** pVal) { return S57DrawHeldOut(m_gridSettings, pVal); }

HRESULT CS57Draw::put_GridDisplaySettings(IGridDisplaySettings* newVal)
{
    return PutHeldSettings<CGridDisplaySettings>(m_gridSettings, newVal);
}

HRESULT CS57Draw::get_VPFDisplaySettings(IVPFDisplaySettings** pVal) { return S57DrawHeldOut(m_vpfSettings, pVal); }

HRESULT CS57Draw::put_VPFDisplaySettings(IVPFDisplaySettings* newVal)
{
    return PutHeldSettings<CVPFDisplaySettings>(m_vpfSettings, newVal);
}

HRESULT CS57Draw::get_BackgroundColour(uint32_t* Colour)
{
    if (!Colour)
        return E_POINTER;
    *Colour = m_backgroundColour;
    return S_OK;
}

HRESULT CS57Draw::put_BackgroundColour(uint32_t Colour)
{
    if (m_drawing)
        return RefuseWhileDrawing();
    m_backgroundColour = Colour;
    return S_OK;
}

// --- highlights

HRESULT CS57Draw::Highlight(IS57FeatureIdentifier* id, double depth, VARIANT_BOOL clear)
{
    if (m_drawing)
        return RefuseWhileDrawing();
    // Starts empty when clearing is asked for, otherwise from the present set. A null id with
    // clear set therefore removes all highlights. A foreign id returns before the set is stored,
    // so nothing changes.
    s57::HighlightedFeatureSet features;
    if (clear == VARIANT_FALSE)
        features = m_main->HighlightedFeatures();
    if (id) {
        const CS57FeatureIdentifier* identifier = atlx::Resolve<CS57FeatureIdentifier>(id);
        if (!identifier)
            return E_INVALIDARG;
        const s57::SFeatureIdentifier& feature = identifier->GetIdentifier();
        bool held = false;
        // Compares the feature only, not the depth. If a feature is highlighted at 5.0 and then
        // again at 7.5 without clearing, the entry with 5.0 stays.
        for (const s57::SHighlightedFeature& h : features)
            held |= h.feature == feature;
        if (!held)
            features.insert(s57::SHighlightedFeature{feature, depth});
    }
    m_main->SetHighlightedFeatures(features);
    return S_OK;
}

HRESULT CS57Draw::HighlightFeature(IS57FeatureIdentifier* FeatureID, VARIANT_BOOL bClear)
{
    // Not-a-number stands for "no depth given", since each depth a caller could pass is a possible
    // sounding.
    return Highlight(FeatureID, std::numeric_limits<double>::quiet_NaN(), bClear);
}

HRESULT CS57Draw::HighlightSounding(IS57FeatureIdentifier* FeatureID, double depthMetres, VARIANT_BOOL bClear)
{
    return Highlight(FeatureID, depthMetres, bClear);
}

// --- what lies under a pixel

std::vector<s57::SDrawnFeature> CS57Draw::HitTree(const plat::gdi::Point& pixel)
{
    std::vector<s57::SDrawnFeature> tree;
    // Asks for a rectangle one pixel wide and high: {10, 20} becomes 10, 20, 11, 21.
    m_main->QueryDrawnFeatures(tree, plat::gdi::RectL{pixel.X, pixel.Y, pixel.X + 1, pixel.Y + 1}, *m_view, true,
                               m_main.get(), true);
    return tree;
}

std::vector<s57::SFeatureInfo> CS57Draw::FeaturesAtPixel(const plat::gdi::Point& pixel)
{
    std::vector<s57::SFeatureInfo> records;
    for (const s57::SDrawnFeature& node : HitTree(pixel))
        records.push_back(s57::SFeatureInfo::FromHit(node));
    return records;
}

HRESULT CS57Draw::FeaturesAtPoint(IPixelPoint* pixelPt, IS57DrawnFeatures** pVal)
{
    bool valid = false;
    const plat::gdi::Point pixel = RoundedPixel(pixelPt, valid);
    if (!valid || !pVal)
        return E_INVALIDARG;
    *pVal = nullptr;
    // The output has been cleared by now, so a refused call leaves a null pointer and not an old
    // value.
    if (m_drawing)
        return RefuseWhileDrawing();
    return Guarded(kLineFeatures, [&] {
        const std::vector<s57::SFeatureInfo> records = FeaturesAtPixel(pixel);
        return CS57DrawnFeatures::CreateFrom(records, pVal);
    });
}

HRESULT CS57Draw::DepthAtPoint(IPixelPoint* pixelPt, double* depthInMetres, VARIANT_BOOL* succeeded)
{
    bool valid = false;
    const plat::gdi::Point pixel = RoundedPixel(pixelPt, valid);
    if (!valid || !depthInMetres || !succeeded)
        return E_INVALIDARG;
    *depthInMetres = 0;
    *succeeded = VARIANT_FALSE;
    if (m_drawing)
        return RefuseWhileDrawing();
    bool found = false;
    double depth = 0;
    // Handled here and not through the class's own guard, because an error during the search is
    // reported as "no depth found" with S_OK, not as a failed call.
    try {
        env::Guarded(kS57DrawUnit, kLineDepth, [&] {
            // The first drawn feature that has a depth decides, in the order of the hit tree; the
            // ones after it are not looked at.
            for (const s57::SDrawnFeature& node : HitTree(pixel)) {
                if (!node.feature || node.state != s57::CDrawingList::kDrawn)
                    continue;
                // A sounding object can hold many points, so its depth comes from the node that
                // was hit. Other features give theirs through ObjectDepth, which may have none,
                // and the search then goes on.
                if (node.feature->ObjectCode() == kSoundingClass) {
                    depth = node.depth.GetMetres();
                    found = true;
                } else if (const std::optional<double> featureDepth = s57::ObjectDepth(*node.feature)) {
                    depth = *featureDepth;
                    found = true;
                }
                if (found)
                    break;
            }
        });
    } catch (const env::CExceptionBase& e) {
        (void)ComErrorTextOf(e, ComErrorText::Problem);
        // Drops a depth found before the exception, so the outputs keep the zero and false set at
        // the start.
        found = false;
    } catch (...) {
        found = false;
    }
    if (found) {
        *depthInMetres = depth;
        *succeeded = VARIANT_TRUE;
    }
    return S_OK;
}

// --- VPF

HRESULT CS57Draw::SetVPFManager(IVPFManager* pMgr)
{
    if (!pMgr)
        return E_INVALIDARG;
    if (m_drawing)
        return RefuseWhileDrawing();
    CVPFManager* manager = atlx::Resolve<CVPFManager>(pMgr);
    // Compares the objects behind the interfaces. Once a manager is set, anything else, even an
    // object of another server, is answered with "already set"; before that a foreign object gives
    // E_INVALIDARG.
    if (m_vpfManager && manager == atlx::Resolve<CVPFManager>(m_vpfManager.Get()))
        return S_OK;
    if (m_vpfManager)
        return ReportComError(CLSID_S57Draw, std::wstring(kManagerAlreadySet), IID_IS57Draw, E_FAIL);
    // Only a VPF manager of this server can be reached.
    if (!manager)
        return E_INVALIDARG;
    return Guarded(kLineVpf, [&] {
        // The source gets a counted pointer along with the reference, so the manager lives as long
        // as the source does.
        BindVpfSource(std::make_shared<CS57DrawVpfManagerSource>(CComPtr<IVPFManager>(pMgr), *manager));
        // Set only after binding has succeeded, so a call that failed can be made again.
        m_vpfManager = CComPtr<IVPFManager>(pMgr);
        return S_OK;
    });
}

std::wstring CS57Draw::VpfFeaturesAtPixel(const plat::gdi::Point& pixel)
{
    vpf::CFeatureHitList hits;
    // The same one-pixel rectangle as in HitTree, here put to the VPF drawer.
    m_vpf->FeaturesAtPoint(hits, plat::gdi::RectL{pixel.X, pixel.Y, pixel.X + 1, pixel.Y + 1}, *m_view);
    return VPFFeaturesAtPointXml(hits);
}

std::wstring CS57Draw::VpfCoveragesAtPixel(const plat::gdi::Point& pixel)
{
    vpf::SCoveragesAtPoint found;
    m_vpf->CoveragesAtPoint(found, plat::gdi::RectL{pixel.X, pixel.Y, pixel.X + 1, pixel.Y + 1}, *m_view);
    return VPFCoveragesAtPointXml(found);
}

HRESULT CS57Draw::VPFFeaturesAtPoint(IPixelPoint* pixelPt, BSTR* pXML)
{
    bool valid = false;
    const plat::gdi::Point pixel = RoundedPixel(pixelPt, valid);
    if (!valid || !pXML)
        return E_INVALIDARG;
    *pXML = nullptr;
    // The output was set to null above, so a failed search leaves the caller no text to free.
    return Guarded(kLineVpfFeatures, [&] {
        *pXML = ToBstr(VpfFeaturesAtPixel(pixel));
        return S_OK;
    });
}

HRESULT CS57Draw::VPFCoveragesAtPoint(IPixelPoint* pixelPt, BSTR* pXML)
{
    bool valid = false;
    const plat::gdi::Point pixel = RoundedPixel(pixelPt, valid);
    if (!valid || !pXML)
        return E_INVALIDARG;
    *pXML = nullptr;
    return Guarded(kLineVpfCoverages, [&] {
        *pXML = ToBstr(VpfCoveragesAtPixel(pixel));
        return S_OK;
    });
}

} // namespace chartcom
