/*
 * Paints a chart into a device context and answers which features and coverages lie at a pixel
 * rectangle. Draw and FeaturesAtPoint take the same path: an iterator over the chart yields
 * features, each goes into a drawing list, and one that cannot be added is reported to the cache
 * and skipped. Draw fills the member list and paints it; FeaturesAtPoint fills a list of its own
 * with hit records and searches that. Both return early while Ready() is false. A failure outside
 * a single feature ends up as the painted error text or as the failure of the hit list.
 */
#include <vpf/ChartDraw.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <geo/GeoPix.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Font.h>
#include <plat/gdi/Graphics.h>
#include <vc/DisplayColour.h>
#include <vpf/Coverage.h>
#include <vpf/PrimitivesFolder.h>

namespace vpf {

namespace {

const wchar_t* const kChartDrawUnit = L"ChartDraw";
constexpr int kChartDrawLineFind = 87;
constexpr int kChartDrawLineFindConvert = 122;
constexpr int kChartDrawLineBuild = 280;
constexpr int kChartDrawLineBuildConvert = 291;
const wchar_t* const kChartDrawErrorPrefix = L"Error: ";
const wchar_t* const kChartDrawErrorFamily = L"Arial";
constexpr int kChartDrawErrorColour = 1;
// The error text's em: 3 mm.
constexpr double kChartDrawErrorEmMetres = 0.003;

// Keeps the four lowest bits, so a mask of 0x1F selects the same types as 0xF.
FeatureTypeSet ChartDrawTypes(int mask)
{
    return FeatureTypeSet(static_cast<unsigned long>(mask) & 0xFu);
}

} // namespace

// Keeps one unreadable feature from ending the walk: it returns false and the caller goes on. Only
// CExceptionBase is caught here; other exceptions pass on to the caller.
bool AddFeatureOrReport(CDrawingList& list, CFeature& feature, CCache& cache)
{
    try {
        list.AddFeature(feature);
    } catch (const env::CExceptionBase& e) {
        // Takes the trail this failure left off the thread, so that it is not carried into a later
        // problem.
        env::TakeContextTrail(env::ThreadContextTrail());
        const std::wstring where = (feature.Coverage() ? feature.Coverage()->Folder() : std::wstring()) +
                                   feature.TableName() + L" row " + std::to_wstring(feature.Id());
        cache.ReportProblem(L"feature " + where,
                            L"Feature " + where + L" cannot be drawn and is skipped: " + DescribeReadFailure(e));
        return false;
    }
    return true;
}

CChartDraw::CChartDraw(std::unique_ptr<CDrawingList> drawingList)
    : m_palette(std::make_unique<CPalette>()), m_drawingList(std::move(drawingList))
{
}

CChartDraw::~CChartDraw()
{
    // The items name the library's symbols: the list goes first.
    m_drawingList.reset();
}

// Returns whether the library changed. The drawing list gets a bare pointer, and m_library is what
// keeps the library alive for it.
bool CChartDraw::SetPresentationLibrary(std::shared_ptr<CPresentationLibrary> library)
{
    if (library == m_library)
        return false;
    m_library = std::move(library);
    if (m_drawingList)
        m_drawingList->SetPresentationLibrary(m_library.get());
    return true;
}

// The new guide is built from the old one and the new chart; a null chart leaves the guide as it
// is.
void CChartDraw::SetVenc(std::shared_ptr<CVenc> venc, const CUsePolicy& policy)
{
    m_venc = std::move(venc);
    if (m_venc)
        m_guide = CIteratorGuide(*m_venc, m_guide, policy);
}

bool CChartDraw::SetDisplaySettings(const CDisplaySettings& settings)
{
    if (settings == m_settings)
        return false;
    m_settings = settings;
    return true;
}

// Values are compared with the stored ones, which stay when nothing counts as changed: from 0.5, a
// saturation of 0.5000005 returns false and 0.5 is kept.
bool CChartDraw::SetDisplayPalette(int type, double saturation, double luminance)
{
    if (type == m_paletteType && std::fabs(saturation - m_saturation) < 1e-6 &&
        std::fabs(luminance - m_luminance) < 1e-6)
        return false;
    m_paletteType = type;
    m_saturation = saturation;
    m_luminance = luminance;
    return true;
}

// A pixel of 0.00025 m gives 0.003 / 0.00025 = 12; a view without a pixel size gives 0 instead of
// a division by zero.
float CChartDraw::ErrorEmSize(const geo::CGeoPix& view)
{
    const double pixel = view.PixelSizeMetres().GetMetres();
    return pixel > 0 ? static_cast<float>(kChartDrawErrorEmMetres / pixel) : 0.0f;
}

void CChartDraw::Build(const geo::CGeoPix& view, int scaleClass)
{
    CDrawingList& list = *m_drawingList;
    CVencFeatureIterator walk(
        *m_venc, view.Extent(), m_guide, ChartDrawTypes(m_featureTypes), view.DisplayScale(),
        m_settings.CompilationScaleZoomFactor(),
        [&list](CLibrary* library) { CDrawingList::EnterLibrary(list, *library); }, scaleClass);
    // Must come before the first step of the walk: it resets the symbology and priority offset
    // that EnterLibrary sets, and a list that was never prepared ignores the features it is given.
    list.Prepare(false, view, m_settings);
    while (walk.Next())
        AddFeatureOrReport(list, *walk.Current(), *m_venc->Cache());
}

void CChartDraw::Draw(plat::gdi::DeviceContext& dc, const geo::CGeoPix& view, int scaleClass)
{
    // Cleared before the Ready check, so a message from an earlier draw does not outlive it.
    m_lastError.clear();
    if (!Ready())
        return;
    try {
        try {
            env::CContextScope scope(L"Building VPF drawing list", std::wstring(), kChartDrawUnit,
                                     kChartDrawLineBuild);
            Build(view, scaleClass);
        }
        QV_CONVERT_EXCEPTIONS(kChartDrawUnit, kChartDrawLineBuildConvert)
    } catch (const env::CExceptionBase& e) {
        m_lastError = e.GetProblem();
        env::TakeContextTrail(env::ThreadContextTrail());
    }

    plat::gdi::Graphics graphics(dc);
    graphics.SetSmoothingMode(plat::gdi::SmoothingMode::AntiAlias);
    graphics.SetTextRenderingHint(plat::gdi::TextRenderingHint::ClearTypeGridFit);
    graphics.SetPageUnit(plat::gdi::Unit::Pixel);
    // The features added before a failure are painted too.
    m_drawingList->Draw(graphics);
    if (m_lastError.empty())
        return;
    const float em = ErrorEmSize(view);
    const plat::gdi::SolidBrush brush(GetDisplayColourArgb(kChartDrawErrorColour));
    const plat::gdi::Font font(kChartDrawErrorFamily, em, plat::gdi::FontStyleRegular, plat::gdi::Unit::Point);
    graphics.DrawString(kChartDrawErrorPrefix + m_lastError, font, plat::gdi::RectF{3 * em, em, 0, 0}, nullptr,
                        brush);
}

// Cuts the rectangle to the view and then widens it by kSearchMargin, so features just outside
// whose symbols may reach in are found too. In a view of 800 by 600, {-5, 10, 20, 30} is cut to
// {0, 10, 20, 30}; one starting at x 900 would come out inverted and is replaced by an empty
// rectangle.
pvc::CGeoRect CChartDraw::SearchExtent(const plat::gdi::RectL& pixelRect, const geo::CGeoPix& view)
{
    const plat::gdi::Size size = view.GetSize();
    plat::gdi::RectL r{std::max(pixelRect.left, 0), std::max(pixelRect.top, 0),
                       std::min(pixelRect.right, size.Width), std::min(pixelRect.bottom, size.Height)};
    if (r.IsEmpty())
        r = {};
    return view.ExtentFromRect(r, {kSearchMargin, kSearchMargin, kSearchMargin, kSearchMargin});
}

void CChartDraw::FeaturesAtPoint(CFeatureHitList& hits, const plat::gdi::RectL& pixelRect,
                                 const geo::CGeoPix& view)
{
    hits.Clear();
    if (!Ready())
        return;
    try {
        try {
            env::CContextScope scope(L"Finding features at point", std::wstring(), kChartDrawUnit,
                                     kChartDrawLineFind);
            // A list of its own, so the items built for the last draw stay as they are.
            CDrawingList list;
            list.SetPresentationLibrary(m_library.get());
            CVencFeatureIterator walk(
                *m_venc, SearchExtent(pixelRect, view), m_guide, ChartDrawTypes(m_featureTypes),
                view.DisplayScale(), m_settings.CompilationScaleZoomFactor(),
                [&list](CLibrary* library) { CDrawingList::EnterLibrary(list, *library); },
                CVencFeatureIterator::kAnyScaleClass);
            // Here true asks for hit records; without them the hit iterator finds no feature for
            // its items.
            list.Prepare(true, view, m_settings);
            while (walk.Next())
                AddFeatureOrReport(list, *walk.Current(), *m_venc->Cache());
            // One pixel more on every side, held to the range of int: the
            // caller's rectangle may be anything.
            const auto grown = [](int value, int by) {
                return static_cast<int>(std::clamp<int64_t>(int64_t(value) + by, std::numeric_limits<int>::min(),
                                                            std::numeric_limits<int>::max()));
            };
            // A single pixel {10, 10, 11, 11} becomes {9, 9, 12, 12}.
            const plat::gdi::RectL hitRect{grown(pixelRect.left, -1), grown(pixelRect.top, -1),
                                           grown(pixelRect.right, 1), grown(pixelRect.bottom, 1)};
            CDrawingList::CHitIterator found(list, hitRect);
            while (found.Next()) {
                const CDrawingList::SHitRecord& r = found.HitRecord();
                hits.Add(found.Feature(), r.area, r.line, r.point, r.text, r.visible);
            }
        }
        QV_CONVERT_EXCEPTIONS(kChartDrawUnit, kChartDrawLineFindConvert)
    } catch (const env::CExceptionBase& e) {
        hits.SetFailure(e);
    }
}

void CChartDraw::CoveragesAtPoint(SCoveragesAtPoint& result, const plat::gdi::RectL& pixelRect,
                                  const geo::CGeoPix& view)
{
    result.Clear();
    if (!Ready())
        return;
    // Needs no drawing list: coverages come from the iterator by extent and scale, not by what is
    // painted.
    for (CVencCoverageIterator walk(*m_venc, SearchExtent(pixelRect, view), m_guide, view.DisplayScale(),
                                    m_settings.CompilationScaleZoomFactor());
         walk.Next();)
        result.Add(walk.Library(), walk.Coverage(), walk.Description());
}

} // namespace vpf
