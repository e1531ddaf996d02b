/*
 * Draws one open chart into a view rectangle and converts pixels in that view to panels,
 * geographic mappings and datums. Setters record the new state, discard what no longer fits and
 * call Rebuild, which creates the missing parts and passes the view to the tile drawing and the
 * panel mappings alike. Both must always get the same size mode, magnification and rectangle, or
 * positions would not match the picture. Mappings and datums are parallel lists in the order of
 * the chart's panels.
 */
#include <ras/ChartDibDraw.h>

#include <algorithm>
#include <optional>

#include <dag/HorizontalDatum.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Palette.h>
#include <pvc/GeoPoint.h>
#include <ras/ChartData.h>
#include <ras/ChartDraw.h>
#include <ras/GeoPix_Image.h>
#include <ras/HorDatumChart.h>
#include <vc/DisplayColour.h>

namespace ras {

namespace {

constexpr int32_t kChartDibDisplayWhite = 18;
constexpr double kChartDibPixelSizeWithoutChart = 0.0002; // metres

} // namespace

CChartDibDraw::CChartDibDraw() = default;

CChartDibDraw::~CChartDibDraw() = default;

// The tile drawing was built on the old chart and palette, so it is discarded first, then the
// palette, and the chart is exchanged last. Opening the chart that is already open changes
// nothing.
void CChartDibDraw::OpenChart(CChartDataHandle handle)
{
    if (handle.Get() == m_chart.Get())
        return;
    m_draw.reset();
    m_palette.reset();
    LoadChart(std::move(handle));
    Rebuild();
}

// Fills both lists in the order of m_panels, as one index is used for both. An empty handle closes
// the chart and leaves the lists empty.
void CChartDibDraw::LoadChart(CChartDataHandle handle)
{
    m_panelMappings.clear();
    m_panelDatums.clear();
    m_chart = std::move(handle);
    if (!m_chart) {
        // A closed chart has no size: a client scrolls nothing.
        m_chartSize = plat::gdi::Size{};
        return;
    }
    const CChartData& chart = *m_chart.Get();
    m_panelMappings.reserve(chart.m_panels.size());
    m_panelDatums.reserve(chart.m_panels.size());
    for (const CChartPanelGeometry& panel : chart.m_panels) {
        m_panelMappings.push_back(std::make_shared<CGeoPix_Image>(panel, chart.m_overviewFactor));
        m_panelDatums.push_back(MakePanelDatum(panel));
    }
}

// Creates just what is missing, so moving the view is cheap: palette and tile drawing are reused
// and merely get the new rectangle. Without a chart it does nothing, and the recorded settings
// wait for the next one.
void CChartDibDraw::Rebuild()
{
    if (!m_chart)
        return;
    const CChartData& chart = *m_chart.Get();
    if (!m_palette) {
        m_palette = chart.CreatePalette();
        if (m_palette)
            chart.ApplyPaletteSettings(*m_palette, m_paletteSettings);
    }
    if (!m_draw) {
        auto draw = std::make_unique<CChartDraw>(chart, m_fullSize);
        draw->Prepare(m_paletteSettings, m_palette.get());
        draw->SetMagnify(m_magnify);
        m_chartSize = draw->ScaledImageSize();
        // Stored last, so an exception during preparation leaves no half-prepared drawing behind
        // and the next Rebuild tries again.
        m_draw = std::move(draw);
    }
    for (const auto& mapping : m_panelMappings) {
        mapping->SetFullSize(m_fullSize);
        mapping->SetClipMargin(kClipMargin);
        mapping->SetMagnify(m_magnify);
    }
    m_draw->SetViewSize(m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
    m_draw->ScrollTo(m_rect.left, m_rect.top);
    for (const auto& mapping : m_panelMappings)
        mapping->SetViewRect(m_rect);
}

// Returns whether the rectangle changed, so a caller can tell if there is anything new to show.
bool CChartDibDraw::SetRect(const plat::gdi::RectL& rect)
{
    if (rect == m_rect)
        return false;
    m_rect = rect;
    Rebuild();
    return true;
}

void CChartDibDraw::SetDisplayFullSize(bool fullSize)
{
    if (fullSize == m_fullSize)
        return;
    m_fullSize = fullSize;
    // The size mode is fixed when the tile drawing is constructed, so it needs a new one. The
    // palette does not depend on it and stays.
    m_draw.reset();
    Rebuild();
}

// Kept within the tile drawing's range, so that the panel mappings place
// positions at the magnification the tiles are really drawn at.
void CChartDibDraw::SetMagnify(int32_t magnification)
{
    magnification = std::clamp(magnification, CChartDraw::kMinMagnify, CChartDraw::kMaxMagnify);
    if (magnification == m_magnify)
        return;
    m_magnify = magnification;
    m_draw.reset();
    Rebuild();
}

// The palette is changed in place and the drawing prepared again with it, without a rebuild.
// Before a chart is open the settings are just stored, and Rebuild applies them later.
void CChartDibDraw::SetPaletteSettings(const SDisplayParams& settings)
{
    m_paletteSettings = settings;
    if (m_draw && m_palette && m_chart) {
        m_chart->ApplyPaletteSettings(*m_palette, settings);
        m_draw->Prepare(settings, m_palette.get());
    }
}

void CChartDibDraw::Draw(plat::gdi::DeviceContext& dc)
{
    plat::gdi::Graphics graphics(dc);
    Draw(graphics);
    graphics.Flush();
}

void CChartDibDraw::Draw(plat::gdi::Graphics& graphics)
{
    using namespace plat::gdi;
    const int32_t width = m_rect.right - m_rect.left;
    const int32_t height = m_rect.bottom - m_rect.top;
    // Without a chart the area is filled from 0,0 with the view's width and height, not from the
    // view's scroll position.
    if (!m_draw) {
        graphics.FillRectangle(SolidBrush(GetDisplayColourArgb(kChartDibDisplayWhite)),
                               RectF {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)});
        return;
    }
    m_draw->SetDisplayUpdates(m_displayUpdates);
    const GraphicsState saved = graphics.Save();
    DeviceContext& dc = graphics.GetDeviceContext();
    // Declared outside the block because the logical palette must exist for as long as it is
    // selected into the device context. The previous one is selected back before this function
    // ends and destroys it.
    std::optional<LogicalPalette> logical;
    const LogicalPalette* previous = nullptr;
    if (m_palette) {
        logical.emplace(m_palette->MakeLogicalPalette());
        previous = SelectPalette(dc, &*logical, true);
    }
    // The rectangle in the caller's coordinates: the drawing's transform
    // takes it to the device.
    graphics.SetClip(Rect {m_rect.left, m_rect.top, width, height});
    m_draw->Draw(graphics);
    // Framed after the tiles, so the lines lie on top of them, and still under the same clip.
    if (m_indicateUpdates && m_chart)
        m_chart->FrameUpdatedAreas(graphics, m_fullSize, m_magnify);
    if (logical)
        SelectPalette(dc, previous, false);
    graphics.Restore(saved);
}

bool CChartDibDraw::DecodeNextTile()
{
    return m_draw && m_draw->DecodeNextTile();
}

std::wstring CChartDibDraw::ChartIdentifier() const
{
    return m_chart ? m_chart->m_chart.m_chartNumber : std::wstring();
}

bool CChartDibDraw::HasUpdates() const
{
    // Goes by the listed rectangles, not by the correction date: a dated chart without updated
    // tiles reports false.
    return m_chart && !m_chart->m_fullUpdateRects.empty();
}

// Gives the nominal size of a full-size pixel; neither the overview mode nor the magnification
// enters into it.
pvc::CDistance CChartDibDraw::PixelSizeMetres() const
{
    return m_chart ? m_chart->m_nominalPixelSize : pvc::CDistance::Metres(kChartDibPixelSizeWithoutChart);
}

// Searches from the last panel to the first, as an inset comes after the panel around it and must
// win where both could answer. The unsigned index is compared before it is decremented, so the
// loop ends after panel 0. Returns -1 if no panel accepts the point.
int CChartDibDraw::PanelIndexAtPoint(const plat::gdi::Point& pixel) const
{
    const plat::gdi::PointF point {static_cast<float>(pixel.X), static_cast<float>(pixel.Y)};
    for (size_t i = m_panelMappings.size(); i-- > 0;) {
        pvc::CGeoPoint position;
        if (m_panelMappings[i]->GeoPointFromPixelPoint(position, point))
            return static_cast<int>(i);
    }
    return -1;
}

bool CChartDibDraw::PanelAtPoint(const plat::gdi::Point& pixel, int32_t& panelNumber) const
{
    const int index = PanelIndexAtPoint(pixel);
    if (index < 0)
        return false;
    panelNumber = kFirstPanelNumber + index;
    return true;
}

std::shared_ptr<geo::CGeoPix> CChartDibDraw::GeoPix(const plat::gdi::Point& pixel) const
{
    const int index = PanelIndexAtPoint(pixel);
    return index < 0 ? nullptr : m_panelMappings[static_cast<size_t>(index)];
}

std::shared_ptr<const dag::CHorDatum> CChartDibDraw::HorizontalDatum(const plat::gdi::Point& pixel) const
{
    const int index = PanelIndexAtPoint(pixel);
    return index < 0 ? nullptr : m_panelDatums[static_cast<size_t>(index)];
}

std::shared_ptr<geo::CGeoPix> CChartDibDraw::PanelGeoPix(int32_t panelNumber) const
{
    // Subtracting in 64 bits keeps an extreme panel number from overflowing before the range is
    // checked.
    const int64_t index = int64_t {panelNumber} - kFirstPanelNumber;
    if (index < 0 || index >= static_cast<int64_t>(m_panelMappings.size()))
        return nullptr;
    return m_panelMappings[static_cast<size_t>(index)];
}

// Replaces the caller's list with the mappings whose extent is not empty, in the same
// last-to-first order as the point search.
void CChartDibDraw::VisibleGeoPix(std::vector<std::shared_ptr<geo::CGeoPix>>& mappings) const
{
    mappings.clear();
    for (size_t i = m_panelMappings.size(); i-- > 0;)
        if (!m_panelMappings[i]->Extent().IsEmpty())
            mappings.push_back(m_panelMappings[i]);
}

const CPanelNoteContainer* CChartDibDraw::PanelNotes(int32_t panelNumber) const
{
    return m_chart ? m_chart->PanelNotes(panelNumber) : nullptr;
}

} // namespace ras
