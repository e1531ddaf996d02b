/*
 * Puts a raster draw target behind COM members, which check their pointers, resolve interfaces to
 * this server's own classes and pass the work to one implementation object. Opening takes the
 * current state from the manager's host, fetches the chart and remembers its identifier, with
 * which a later publication loads the chart again. Rectangle, magnification and display flags live
 * in the draw target and are set through the members. The palette is a separate object that the
 * client may edit at any time; Draw compares it with the target's settings and copies it over
 * before drawing.
 */
#include "com/RasDraw.h"

#include "com/DisplayPalette.h"
#include "com/GeoPix.h"
#include "com/GeoPoint.h"
#include "com/PixelValues.h"
#include "com/RasManager.h"
#include "com/RasValues.h"
#include "com/ReportComError.h"

#include <env/Exception.h>
#include <geo/GeoPix.h>
#include <plat/com/Variant.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <ras/PanelNoteContainer.h>
#include <ras/RencHost.h>

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace chartcom {

using namespace plat::com;

namespace {

// The unit name and line numbers below go into exceptions and error reports as fixed values; they
// do not follow the real lines when this code is edited.
constexpr const wchar_t* kRasDrawUnit = L"RasDraw.cpp";
constexpr int kLineNotInitialised = 56;
constexpr int kLineNoChart = 72;
constexpr int kLineOpenChart = 329;
constexpr int kLineOpenAtPosition = 519;
constexpr int kLineDraw = 560;

constexpr const wchar_t* kNotInitialised = L"RasManager not properly initialized";
constexpr const wchar_t* kLogicalError = L"Logical error";
constexpr const wchar_t* kEmptyChart = L"CRenc2::Chart() should not return an empty ptr";
constexpr const wchar_t* kInvalidManager = L"Invalid ras manager";
constexpr const wchar_t* kInvalidPanelId = L"Invalid panel ID";
constexpr const wchar_t* kInvalidPosition = L"Invalid position";
constexpr const wchar_t* kFailedToOpen = L"Failed to open chart";
constexpr const wchar_t* kNoSuchPanel = L"Invalid Panel ID";
constexpr const wchar_t* kNotOnPanel = L"GeoPoint not on the panel";

// Converts character by character, so "ab12c" is looked up as "AB12C" and a client may type either
// case.
std::wstring ChartNumberUpperCase(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towupper(c));
    return text;
}

HRESULT DrawFlagOut(bool flag, VARIANT_BOOL* value)
{
    if (!value)
        return E_POINTER;
    *value = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// A message as a BSTR; null when there is none or it is empty.
HRESULT DrawMessageOut(const std::optional<std::wstring>& message, BSTR* value)
{
    if (!value)
        return E_POINTER;
    *value = message && !message->empty() ? ToBstr(*message) : nullptr;
    return S_OK;
}

// A pixel point's position rounded half away from zero.
plat::gdi::Point RoundedPixelOf(const CPixelPoint& pixel)
{
    // For example (10.5, -10.5) becomes (11, -11).
    return plat::gdi::Point{int32_t(std::lround(pixel.Value().X)), int32_t(std::lround(pixel.Value().Y))};
}

// Runs work that may throw, such as Open, under the class, interface and unit shared by these
// members; only the line number differs between callers.
template <class Work>
HRESULT GuardedDraw(int line, Work&& work)
{
    return GuardedComMethod(CLSID_RasDraw, IID_IRasDraw, kRasDrawUnit, line, ComErrorText::Problem, E_FAIL,
                            std::forward<Work>(work));
}

} // namespace

// --- the drawing implementation

CRasDraw::CRasDrawImpl::CRasDrawImpl() { s57::LoadTimeObjects().IdleInterests().insert(this); }

// The object leaves the idle set first and then its subscriptions, so neither keeps a pointer to
// it after it is deleted.
CRasDraw::CRasDrawImpl::~CRasDrawImpl()
{
    s57::LoadTimeObjects().IdleInterests().erase(this);
    Detach();
}

void CRasDraw::CRasDrawImpl::Detach()
{
    // While the host still has the state the chart was opened from, both calls below reach the
    // same state, so Unsubscribe has to accept a subscriber that is no longer there.
    if (m_state)
        m_state->Unsubscribe(this);
    // The host is held weakly: when it is already gone, only the kept state is left to leave.
    if (const auto host = m_host.lock())
        if (const auto current = host->Renc())
            current->Unsubscribe(this);
    m_state.reset();
    m_host.reset();
}

void CRasDraw::CRasDrawImpl::Open(const std::shared_ptr<ras::CRenc>& state,
                                  const std::shared_ptr<ras::CRencHost>& host, const std::wstring& identifier)
{
    if (!state)
        throw env::CExceptionUser(kNotInitialised, L"", kRasDrawUnit, kLineNotInitialised);
    // The chart is fetched before any member changes, so an exception here leaves the shown chart,
    // its identifier and the subscription as they were.
    ras::CChartDataHandle chart;
    if (!identifier.empty()) {
        chart = state->Chart(identifier);
        if (!chart)
            throw env::CExceptionUser(kLogicalError, kEmptyChart, kRasDrawUnit, kLineNoChart);
    }
    // Opening another chart from the same state keeps the subscription; only a different state
    // ends the old one and starts a new one.
    if (state != m_state) {
        Detach();
        m_state = state;
        m_host = host;
        m_state->Subscribe(this);
    }
    // With an empty identifier the handle is still empty here, and OnPublished will then ignore
    // publications.
    m_identifier = identifier;
    OpenChart(std::move(chart));
}

void CRasDraw::CRasDrawImpl::OnPublished(ras::CRenc& state)
{
    if (m_identifier.empty())
        return;
    // When the state returns no chart for the identifier, the chart already shown stays open.
    if (ras::CChartDataHandle chart = state.Chart(m_identifier))
        OpenChart(std::move(chart));
}

// DecodeNextTile is called only while TileDrawing is true; its result is passed on to the idle
// caller.
bool CRasDraw::CRasDrawImpl::OnIdle() { return TileDrawing() && DecodeNextTile(); }

// --- the COM object

CRasDraw::CRasDraw() : m_impl(std::make_unique<CRasDrawImpl>()) {}

CRasDraw::~CRasDraw()
{
    // The implementation goes first, so it unsubscribes while the manager is still held. Left to
    // the implicit member destruction, which runs in reverse order of declaration, the manager
    // would be released before it.
    m_impl.reset();
    m_palette.Reset();
    m_manager.Reset();
}

HRESULT CRasDraw::FinalConstruct()
{
    IDisplayPalette* palette = nullptr;
    const HRESULT hr =
        CDisplayPalette::CreateNotAggregated(nullptr, IID_IDisplayPalette, reinterpret_cast<void**>(&palette));
    if (FAILED(hr))
        return hr;
    // The new palette starts with the draw target's own settings, so a first Draw with an
    // untouched palette finds nothing to change.
    const ras::SDisplayParams& initial = m_impl->GetPaletteSettings();
    palette->put_PalType(static_cast<PaletteType>(initial.ePal));
    palette->put_Saturation(initial.saturation);
    palette->put_Luminance(initial.luminance);
    // The smart pointer takes its own reference, and the creation reference is then given up;
    // without that Release the palette would never be freed.
    m_palette = CComPtr<IDisplayPalette>(palette);
    palette->Release();
    return S_OK;
}

HRESULT CRasDraw::OpenChart(IRasManager* manager, BSTR identifier)
{
    if (!manager)
        return E_INVALIDARG;
    CRasManager* impl = atlx::Resolve<CRasManager>(manager);
    if (!impl)
        return E_INVALIDARG;
    const HRESULT hr = GuardedDraw(kLineOpenChart, [&] {
        m_impl->Open(impl->Host()->Renc(), impl->Host(), ChartNumberUpperCase(FromBstr(identifier)));
        return S_OK;
    });
    // The manager is replaced only after a successful open, so a failed call keeps the earlier
    // one.
    if (SUCCEEDED(hr) && m_manager.Get() != manager)
        m_manager = CComPtr<IRasManager>(manager);
    return hr;
}

HRESULT CRasDraw::get_ChartIdentifier(BSTR* value)
{
    if (!value)
        return E_POINTER;
    *value = ToBstr(m_impl->ChartIdentifier());
    return S_OK;
}

HRESULT CRasDraw::get_DisplayFullSize(VARIANT_BOOL* value) { return DrawFlagOut(m_impl->DisplayFullSize(), value); }

HRESULT CRasDraw::put_DisplayFullSize(VARIANT_BOOL value)
{
    return GuardedDraw(kLineDraw, [&] {
        // Any nonzero value counts as true, not just VARIANT_TRUE, which is -1.
        m_impl->SetDisplayFullSize(value != 0);
        return S_OK;
    });
}

HRESULT CRasDraw::get_HasUpdates(VARIANT_BOOL* value) { return DrawFlagOut(m_impl->HasUpdates(), value); }
HRESULT CRasDraw::get_DisplayUpdates(VARIANT_BOOL* value) { return DrawFlagOut(m_impl->DisplayUpdates(), value); }

HRESULT CRasDraw::put_DisplayUpdates(VARIANT_BOOL value)
{
    m_impl->SetDisplayUpdates(value != 0);
    return S_OK;
}

HRESULT CRasDraw::get_IndicateUpdates(VARIANT_BOOL* value) { return DrawFlagOut(m_impl->IndicateUpdates(), value); }

HRESULT CRasDraw::put_IndicateUpdates(VARIANT_BOOL value)
{
    m_impl->SetIndicateUpdates(value != 0);
    return S_OK;
}

// Hands out the held palette itself, not a copy, with a reference for the caller; what the client
// changes on it takes effect at the next Draw.
HRESULT CRasDraw::get_DisplayPalette(IDisplayPalette** palette)
{
    if (!palette)
        return E_POINTER;
    *palette = m_palette.Get();
    if (*palette)
        (*palette)->AddRef();
    return S_OK;
}

HRESULT CRasDraw::put_DisplayPalette(IDisplayPalette* palette)
{
    // Only a palette of this server: its value is read at each Draw.
    if (!atlx::Resolve<CDisplayPalette>(palette))
        return E_INVALIDARG;
    m_palette = CComPtr<IDisplayPalette>(palette);
    return S_OK;
}

HRESULT CRasDraw::get_PermanentMessage(BSTR* value) { return DrawMessageOut(m_impl->PermanentMessage(), value); }
HRESULT CRasDraw::get_WarningMessage(BSTR* value) { return DrawMessageOut(m_impl->WarningMessage(), value); }
HRESULT CRasDraw::get_UpdateMessage(BSTR* value) { return DrawMessageOut(m_impl->UpdateMessage(), value); }

// The result is written only when the collection is complete: if one item fails, the partly filled
// collection is released and the caller's pointer stays null.
HRESULT CRasDraw::get_VisibleGeoPix(IGeoPixCollection** mappings)
{
    if (!mappings)
        return E_INVALIDARG;
    *mappings = nullptr;
    IGeoPixCollection* made = nullptr;
    HRESULT hr =
        CGeoPixCollection::CreateNotAggregated(nullptr, IID_IGeoPixCollection, reinterpret_cast<void**>(&made));
    if (FAILED(hr))
        return hr;
    std::vector<std::shared_ptr<geo::CGeoPix>> visible;
    m_impl->VisibleGeoPix(visible);
    for (auto& mapping : visible) {
        IGeoPix* item = nullptr;
        hr = CGeoPix::Create(std::move(mapping), &item);
        if (FAILED(hr)) {
            made->Release();
            return hr;
        }
        // The creation reference is released right after this call, so the collection must hold a
        // reference of its own.
        static_cast<CGeoPixCollection*>(made)->Append(item);
        item->Release();
    }
    *mappings = made;
    return S_OK;
}

HRESULT CRasDraw::get_PixelSizeMetres(double* metres)
{
    if (!metres)
        return E_POINTER;
    *metres = m_impl->PixelSizeMetres().GetMetres();
    return S_OK;
}

HRESULT CRasDraw::get_ChartSize(IPixelSize** size)
{
    if (!size)
        return E_INVALIDARG;
    return CreateHolding<CPixelSize>(IID_IPixelSize, m_impl->ChartSize(), size);
}

// The members asking about a pixel write a null result when no panel of
// the open chart holds it.
HRESULT CRasDraw::PanelAtPoint(IPixelPoint* pixel, IRasPanelIdentifier** panel)
{
    const CPixelPoint* point = atlx::Resolve<CPixelPoint>(pixel);
    if (!point || !panel)
        return E_INVALIDARG;
    *panel = nullptr;
    int32_t number = 0;
    // A pixel outside the panels is not an error: the call succeeds and the result stays null.
    if (!m_impl->PanelAtPoint(RoundedPixelOf(*point), number))
        return S_OK;
    return CreateHolding<CRasPanelIdentifier>(IID_IRasPanelIdentifier, number, panel);
}

HRESULT CRasDraw::GeoPix(IPixelPoint* pixel, IGeoPix** mapping)
{
    const CPixelPoint* point = atlx::Resolve<CPixelPoint>(pixel);
    if (!point || !mapping)
        return E_INVALIDARG;
    *mapping = nullptr;
    std::shared_ptr<geo::CGeoPix> found = m_impl->GeoPix(RoundedPixelOf(*point));
    if (!found)
        return S_OK;
    return CGeoPix::Create(std::move(found), mapping);
}

HRESULT CRasDraw::HorizontalDatum(IPixelPoint* pixel, IHorizontalDatum** datum)
{
    const CPixelPoint* point = atlx::Resolve<CPixelPoint>(pixel);
    if (!point || !datum)
        return E_INVALIDARG;
    *datum = nullptr;
    std::shared_ptr<const dag::CHorDatum> found = m_impl->HorizontalDatum(RoundedPixelOf(*point));
    if (!found)
        return S_OK;
    return CreateHolding<CHorizontalDatum>(IID_IHorizontalDatum, found, datum);
}

HRESULT CRasDraw::Draw(uint32_t hDC)
{
    plat::gdi::DeviceContext* dc = plat::gdi::DeviceContext::FromHandle(hDC);
    if (!dc)
        return E_INVALIDARG;
    // The palette is resolved at each call because the client may have put another one since the
    // last Draw.
    const CDisplayPalette* palette = atlx::Resolve<CDisplayPalette>(m_palette.Get());
    return GuardedDraw(kLineDraw, [&] {
        if (palette) {
            const ras::SDisplayParams& held = m_impl->GetPaletteSettings();
            // Settings are passed on only for a real difference. A saturation of 0.5 against
            // 0.5000001 is within the tolerance and counts as equal, so rounding noise does not
            // reset the target's palette.
            if (held.ePal != palette->PaletteTypeValue() ||
                std::fabs(held.saturation - palette->SaturationValue()) >= 1e-6 ||
                std::fabs(held.luminance - palette->LuminanceValue()) >= 1e-6) {
                // Starting from a copy of the held settings keeps any field that the palette
                // object does not supply.
                ras::SDisplayParams settings = held;
                settings.ePal = palette->PaletteTypeValue();
                settings.saturation = palette->SaturationValue();
                settings.luminance = palette->LuminanceValue();
                m_impl->SetPaletteSettings(settings);
            }
        }
        // The rectangle's part of the chart at the context's origin: the
        // view a client's window shows. Without a chart drawing the target
        // fills that view itself.
        plat::gdi::Graphics graphics(*dc);
        if (m_impl->TileDrawing()) {
            const plat::gdi::RectL& rect = m_impl->GetRect();
            // With the rectangle's corner at (300, 200), chart pixel (350, 260) lands at (50, 60)
            // on the context.
            graphics.TranslateTransform(float(-rect.left), float(-rect.top));
        }
        m_impl->Draw(graphics);
        graphics.Flush();
        return S_OK;
    });
}

HRESULT CRasDraw::PanelNotes(IRasPanelIdentifier* panelid, IRasPanelNotes** notes)
{
    const CRasPanelIdentifier* panel = atlx::Resolve<CRasPanelIdentifier>(panelid);
    if (!panel || !notes)
        return E_INVALIDARG;
    *notes = nullptr;
    IRasPanelNotes* made = nullptr;
    const HRESULT hr = CRasPanelNotes::CreateNotAggregated(nullptr, IID_IRasPanelNotes, reinterpret_cast<void**>(&made));
    if (FAILED(hr))
        return hr;
    // A panel without a note container gives an empty collection and S_OK, not an error; null
    // entries in a container are skipped.
    if (const ras::CPanelNoteContainer* container = m_impl->PanelNotes(panel->Value()))
        for (const auto& note : container->Notes())
            if (note)
                static_cast<CRasPanelNotes*>(made)->Append(CRasPanelNote::FromNote(*note));
    *notes = made;
    return S_OK;
}

HRESULT CRasDraw::GetRect(IPixelRect** rect)
{
    if (!rect)
        return E_INVALIDARG;
    const plat::gdi::RectL& r = m_impl->GetRect();
    // The target keeps edges while the client sees a size: left 100 and right 900 become Left 100
    // and Width 800. SetRect converts the other way.
    return CreateHolding<CPixelRect>(IID_IPixelRect, plat::gdi::Rect{r.left, r.top, r.right - r.left, r.bottom - r.top},
                                     rect);
}

HRESULT CRasDraw::SetRect(IPixelRect* rect)
{
    const CPixelRect* pixels = atlx::Resolve<CPixelRect>(rect);
    if (!pixels)
        return E_INVALIDARG;
    const plat::gdi::Rect& r = pixels->Value();
    return GuardedDraw(kLineDraw, [&] {
        m_impl->SetRect(plat::gdi::RectL{r.X, r.Y, r.X + r.Width, r.Y + r.Height});
        return S_OK;
    });
}

// Opens the chart first and then moves the rectangle, keeping its size, so that the position lies
// in its middle or, near a chart edge, as close to that as the edge allows. Each rejected argument
// has its own message; null pointers are tested before foreign objects, and within each round the
// order is manager, panel, position.
HRESULT CRasDraw::OpenAtPositionOnPanel(IRasManager* manager, IRasChartPanelIdentifier* chartAndPanel, IGeoPoint* geoPt)
{
    if (!manager)
        return ReportComError(CLSID_RasDraw, std::wstring(kInvalidManager), IID_IRasDraw, E_INVALIDARG);
    if (!chartAndPanel)
        return ReportComError(CLSID_RasDraw, std::wstring(kInvalidPanelId), IID_IRasDraw, E_INVALIDARG);
    if (!geoPt)
        return ReportComError(CLSID_RasDraw, std::wstring(kInvalidPosition), IID_IRasDraw, E_INVALIDARG);
    const CRasChartPanelIdentifier* identifier = atlx::Resolve<CRasChartPanelIdentifier>(chartAndPanel);
    CRasManager* impl = atlx::Resolve<CRasManager>(manager);
    const CGeoPoint* point = atlx::Resolve<CGeoPoint>(geoPt);
    if (!impl)
        return ReportComError(CLSID_RasDraw, std::wstring(kInvalidManager), IID_IRasDraw, E_INVALIDARG);
    if (!identifier)
        return ReportComError(CLSID_RasDraw, std::wstring(kInvalidPanelId), IID_IRasDraw, E_INVALIDARG);
    if (!point)
        return ReportComError(CLSID_RasDraw, std::wstring(kInvalidPosition), IID_IRasDraw, E_INVALIDARG);
    const pvc::CChartPanelIdentifier value = identifier->Value();

    HRESULT hr = GuardedDraw(kLineOpenChart, [&] {
        m_impl->Open(impl->Host()->Renc(), impl->Host(), ChartNumberUpperCase(value.Chart()));
        return S_OK;
    });
    // The report from the guarded open is replaced by one that names the chart as the client wrote
    // it, before the upper-casing.
    if (FAILED(hr))
        return ReportComError(CLSID_RasDraw, kFailedToOpen + value.Chart(), IID_IRasDraw, E_FAIL);

    // The chart is already open from here on: an unknown panel or a position outside it reports an
    // error, but the new chart stays open with its rectangle not moved by this call.
    return GuardedDraw(kLineOpenAtPosition, [&] {
        const std::shared_ptr<geo::CGeoPix> mapping = m_impl->PanelGeoPix(value.Panel());
        if (!mapping)
            return ReportComError(CLSID_RasDraw, std::wstring(kNoSuchPanel), IID_IRasDraw, E_FAIL);
        plat::gdi::PointF pixel;
        // The test mode makes the conversion fail for a position outside the panel's image instead
        // of giving a pixel beyond it.
        if (!mapping->Point(pixel, point->GetPosition(), geo::CGeoPix::PointTestInImage))
            return ReportComError(CLSID_RasDraw, std::wstring(kNotOnPanel), IID_IRasDraw, E_FAIL);
        const int32_t x = int32_t(std::lround(pixel.X));
        const int32_t y = int32_t(std::lround(pixel.Y));
        const plat::gdi::RectL& current = m_impl->GetRect();
        const int32_t w = current.right - current.left;
        const int32_t h = current.bottom - current.top;
        const plat::gdi::Size chart = m_impl->ChartSize();
        // Right and bottom are derived from left and top, not from the centre, so an odd width or
        // height does not lose a pixel to the halving.
        plat::gdi::RectL view{x - w / 2, y - h / 2, 0, 0};
        view.right = view.left + w;
        view.bottom = view.top + h;
        // For a chart of 5000 by 4000, a view of 800 by 600 and pixel (4900, 100), the centred
        // view is left 4500, top -200, right 5300, bottom 400. The checks shift it to top 0 and
        // bottom 600, then to right 5000 and left 4200.
        if (view.left < 0)
            view.left = 0, view.right = w;
        if (view.top < 0)
            view.top = 0, view.bottom = h;
        if (view.right > chart.Width)
            view.right = chart.Width, view.left = chart.Width - w;
        if (view.bottom > chart.Height)
            view.bottom = chart.Height, view.top = chart.Height - h;
        m_impl->SetRect(view);
        return S_OK;
    });
}

// The target counts magnification in 256ths, so 256 reads as 100 percent and 320 as 125.
HRESULT CRasDraw::get_Magnify(uint32_t* percent)
{
    if (!percent)
        return E_POINTER;
    *percent = uint32_t(std::lround(double(m_impl->Magnify()) / 256.0 * 100.0));
    return S_OK;
}

HRESULT CRasDraw::put_Magnify(uint32_t percent)
{
    int32_t value = int32_t(percent);
    // A value between steps goes up to the next multiple of 25: 101 becomes 125, while 100 stays.
    if (value % 25 != 0)
        value = (value / 25) * 25 + 25;
    // Both limits are multiples of 25 themselves, so clamping after the rounding keeps the step.
    value = std::clamp(value, 25, 4000);
    // 25 percent gives 64, 100 gives 256 and 4000 gives 10240; get_Magnify turns these back into
    // the same percentages.
    const int32_t magnification = int32_t(std::lround(value * 2.56));
    // Values that round to the present step, such as 110 when 125 is set, end here without
    // touching the target.
    if (magnification == m_impl->Magnify())
        return S_OK;
    return GuardedDraw(kLineDraw, [&] {
        m_impl->SetMagnify(magnification);
        return S_OK;
    });
}

} // namespace chartcom
