/*
 * Draws a world shoreline chart of land, Antarctica, lakes, borders and rivers. CWvsChartDraw
 * collects settings, palette and directory, and Update passes them on to the drawing list when
 * something has changed. On each draw the list queries the directory for the view, projects the
 * matching features into pixel buffers sorted by kind, and paints those buffers in a fixed order.
 * Draw does not call Update, so changes show only once Update has run.
 */
#include <cvc/WvsDrawingList.h>

#include <cvc/SpatialIndex.h>
#include <env/ContextScope.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Pen.h>

#include <cmath>

void CWvsDisplaySettingsData::InitValueObjectDefaults()
{
    *this = CWvsDisplaySettingsData();
    landColour = 0xFFC4FFC4;
    antarcticaColour = 0xFFC4FFC4;
    lakeColour = 0xFFC4C4FF;
}

// SetSettings drops new settings when this returns false, so a field left out of the comparison
// could be changed without any effect on the chart.
bool CWvsDisplaySettingsData::Differs(const CWvsDisplaySettingsData& o) const
{
    return backgroundColour != o.backgroundColour || landColour != o.landColour ||
           landOutlineColour != o.landOutlineColour || antarcticaColour != o.antarcticaColour ||
           antarcticaOutlineColour != o.antarcticaOutlineColour || lakeColour != o.lakeColour ||
           lakeOutlineColour != o.lakeOutlineColour || borderColour != o.borderColour ||
           riverColour != o.riverColour || landOutlineWidth != o.landOutlineWidth ||
           lakeOutlineWidth != o.lakeOutlineWidth || borderWidth != o.borderWidth || riverWidth != o.riverWidth ||
           show != o.show;
}

namespace cvc {

namespace {

constexpr const wchar_t* kWvsDrawingListUnit = L"WvsDrawingList";
// The lines the two draws name in a context trail.
constexpr int kWvsDrawingListDrawOnDcLine = 182;
constexpr int kWvsDrawingListDrawOnGraphicsLine = 192;

// S-57 object classes drawn from the shoreline file.
constexpr uint16_t kWvsClassCanals = 23;
constexpr uint16_t kWvsClassLake = 69;
constexpr uint16_t kWvsClassLand = 71;
constexpr uint16_t kWvsClassRivers = 114;
constexpr uint16_t kWvsClassBorder = 45002;

// Land whose south border lies south of 60 degrees south is Antarctic.
constexpr int32_t kWvsAntarcticSouth = -600000000;

// Bands are half open and meet without overlap, so a scale selects at most one level. A scale of
// 4,000,000 belongs to level 4 and not to level 5.
struct SWvsScaleBand {
    uint32_t upper;   // exclusive
    uint32_t lower;   // inclusive
};
constexpr SWvsScaleBand kWvsScaleBands[7] = {
    {4294967295u, 64000000u}, {64000000u, 32000000u}, {32000000u, 16000000u}, {16000000u, 8000000u},
    {8000000u, 4000000u},     {4000000u, 1000000u},   {1000000u, 0u},
};

bool WvsVisible(uint32_t argb) { return (argb >> 24) != 0; }

template <class TBuffer>
void WvsResetList(std::vector<TBuffer>& list, size_t reserve)
{
    // clear keeps the capacity, so repeated draws do not have to grow the list again.
    list.clear();
    if (list.capacity() < reserve)
        list.reserve(reserve);
}

template <class TBuffer>
void WvsDropEmptyLast(std::vector<TBuffer>& list)
{
    if (!list.empty() && list.back().m_points.empty())
        list.pop_back();
}

// Each part of a line or area outline into its own buffer.
void WvsProjectParts(CFeaturePartsLine& parts, const geo::CGeoPix& view, std::vector<geo::CPixelPolyLines>& list)
{
    // The projection writes into the last buffer, so the list must not be empty on entry. A new
    // buffer is added only when the projection returns true; otherwise the same one serves the
    // next part.
    for (bool more = parts.NextPart(); more; more = parts.NextPart())
        if (view.ProjectVectorChartLine(list.back(), parts))
            list.emplace_back();
}

} // namespace

bool WvsCellSetDrawn(uint32_t key, uint32_t scale)
{
    // The key holds the level in its upper 16 bits and the product code in the lower 16. Cell sets
    // of another product, or with a level outside the table, are drawn at any scale.
    const uint32_t level = key >> 16;
    if ((key & 0xFFFF) != kWvsProductCode || level >= 7)
        return true;
    const SWvsScaleBand& band = kWvsScaleBands[level];
    return band.lower <= scale && scale < band.upper;
}

// ---------------------------------------------------------------------------
// Drawing list

CWvsDrawingList::CWvsDrawingList() = default;

void CWvsDrawingList::Build(const geo::CGeoPix& view)
{
    WvsResetList(m_landAreas, 1000);
    WvsResetList(m_antarcticAreas, 300);
    WvsResetList(m_lakeAreas, 1000);
    WvsResetList(m_landOutlines, 500);
    WvsResetList(m_antarcticOutlines, 100);
    WvsResetList(m_lakeOutlines, 100);
    WvsResetList(m_borders, 1000);
    WvsResetList(m_rivers, 1000);
    if (!m_directory)
        return;
    // Each list needs one buffer in place before the walk, because AddFeature projects into
    // back().
    m_landAreas.emplace_back();
    m_antarcticAreas.emplace_back();
    m_lakeAreas.emplace_back();
    m_landOutlines.emplace_back();
    m_antarcticOutlines.emplace_back();
    m_lakeOutlines.emplace_back();
    m_borders.emplace_back();
    m_rivers.emplace_back();

    const pvc::CGeoRect query = view.Extent();
    const uint32_t scale = view.DisplayScale();
    CDirectory::CIterator it(*m_directory, query);
    while (it.NextCellSet()) {
        if (!WvsCellSetDrawn(it.Key(), scale))
            continue;
        while (it.NextCell()) {
            // Vertex positions are looked up in the cell that holds the feature, so the reader is
            // made anew for each cell.
            const CCylindricalPositionReader positions(it.Cell());
            while (it.NextFeature())
                AddFeature(it.Feature(), view, positions);
        }
    }

    // Removes the spare buffer that was waiting for a next part which never came.
    WvsDropEmptyLast(m_landAreas);
    WvsDropEmptyLast(m_antarcticAreas);
    WvsDropEmptyLast(m_lakeAreas);
    WvsDropEmptyLast(m_landOutlines);
    WvsDropEmptyLast(m_antarcticOutlines);
    WvsDropEmptyLast(m_lakeOutlines);
    WvsDropEmptyLast(m_borders);
    WvsDropEmptyLast(m_rivers);
}

void CWvsDrawingList::AddFeature(const CFeatureHandle& feature, const geo::CGeoPix& view,
                                 const CCylindricalPositionReader& positions)
{
    const uint16_t primitive = feature.Primitive();
    const uint16_t objectClass = feature.ObjectClass();
    // Primitive 2 is a line and 3 an area. Canals and rivers occur as both: as lines they join the
    // rivers, as areas they are filled and outlined like lakes.
    if (primitive == 2) {
        std::vector<geo::CPixelPolyLines>* list = nullptr;
        if (objectClass == kWvsClassCanals || objectClass == kWvsClassRivers)
            list = &m_rivers;
        else if (objectClass == kWvsClassBorder)
            list = &m_borders;
        if (!list)
            return;
        CFeatureHandle::CLine line(feature, positions);
        WvsProjectParts(line, view, *list);
        return;
    }
    if (primitive != 3)
        return;
    std::vector<CPixelPolygons>* areas = nullptr;
    std::vector<geo::CPixelPolyLines>* outlines = nullptr;
    if (objectClass == kWvsClassCanals || objectClass == kWvsClassLake || objectClass == kWvsClassRivers) {
        areas = &m_lakeAreas;
        outlines = &m_lakeOutlines;
    } else if (objectClass == kWvsClassLand) {
        // The comparison is strict, so land whose south border is exactly at 60 degrees south
        // counts as ordinary land.
        const bool antarctic = feature.Bounds().latS < kWvsAntarcticSouth;
        areas = antarctic ? &m_antarcticAreas : &m_landAreas;
        outlines = antarctic ? &m_antarcticOutlines : &m_landOutlines;
    }
    if (!areas)
        return;
    CFeatureHandle::CArea rings(feature, positions);
    for (bool more = rings.NextRing(); more; more = rings.NextRing())
        if (view.ProjectVectorChartArea(areas->back(), rings))
            areas->emplace_back();
    // The outline is projected from the feature's own part table instead of the rings, since the
    // ring walk shortens parts outside the widened clip to one vertex and so does not follow the
    // true shore there.
    CFeatureHandle::CAreaOutline outline(feature, positions);
    WvsProjectParts(outline, view, *outlines);
}

void CWvsDrawingList::Draw(plat::gdi::DeviceContext& dc, const plat::gdi::RectL& rect, const geo::CGeoPix& view)
{
    env::CContextScope scope(L"Cellular VectorChart drawing list draw", L"", kWvsDrawingListUnit,
                             kWvsDrawingListDrawOnDcLine);
    // A hidden chart returns before Build, which saves the directory query and the projection.
    if (!m_settings.show)
        return;
    Build(view);
    plat::gdi::Graphics graphics(dc);
    Paint(graphics, rect);
}

void CWvsDrawingList::Draw(plat::gdi::Graphics& graphics, const plat::gdi::RectL& rect, const geo::CGeoPix& view)
{
    env::CContextScope scope(L"Cellular VectorChart drawing list draw", L"", kWvsDrawingListUnit,
                             kWvsDrawingListDrawOnGraphicsLine);
    if (!m_settings.show)
        return;
    Build(view);
    Paint(graphics, rect);
}

void CWvsDrawingList::Paint(plat::gdi::Graphics& graphics, const plat::gdi::RectL& rect) const
{
    using namespace plat::gdi;
    const CWvsDisplaySettingsData& s = m_settings;
    graphics.SetPageUnit(Unit::Pixel);
    graphics.SetSmoothingMode(SmoothingMode::AntiAlias);
    graphics.SetCompositingMode(CompositingMode::SourceOver);
    graphics.SetTextRenderingHint(TextRenderingHint::ClearTypeGridFit);

    // The rectangle is grown by one pixel on each side: for 0 to 100 it starts at -1 and is 102
    // wide.
    if (WvsVisible(s.backgroundColour))
        graphics.FillRectangle(SolidBrush(s.backgroundColour),
                               RectF{float(rect.left - 1), float(rect.top - 1), float(rect.right - rect.left + 2),
                                     float(rect.bottom - rect.top + 2)});

    // Fills without anti-aliasing, so that neighbouring areas meet without
    // a seam.
    const SmoothingMode smoothing = graphics.GetSmoothingMode();
    graphics.SetSmoothingMode(SmoothingMode::None);
    const auto fill = [&](const std::vector<CPixelPolygons>& list, uint32_t colour) {
        if (!WvsVisible(colour))
            return;
        const SolidBrush brush(colour);
        for (const CPixelPolygons& polygons : list)
            polygons.Fill(graphics, brush);
    };
    // Order matters: lakes are filled after land so that they show on top of it, and the lines
    // below are stroked over all the fills.
    fill(m_landAreas, s.landColour);
    fill(m_antarcticAreas, s.antarcticaColour);
    fill(m_lakeAreas, s.lakeColour);
    graphics.SetSmoothingMode(smoothing);

    const auto stroke = [&](const std::vector<geo::CPixelPolyLines>& list, uint32_t colour, float width) {
        // Written as a negated test so that a width that is not a number is refused as well.
        if (!WvsVisible(colour) || !(width > 0))
            return;
        const Pen pen(colour, width);
        for (const geo::CPixelPolyLines& lines : list)
            lines.Draw(graphics, pen);
    };
    // Antarctic outlines have a colour of their own but share the land outline's width, and they
    // are stroked only while the land outline is visible.
    if (WvsVisible(s.landOutlineColour) && s.landOutlineWidth > 0) {
        stroke(m_landOutlines, s.landOutlineColour, s.landOutlineWidth);
        stroke(m_antarcticOutlines, s.antarcticaOutlineColour, s.landOutlineWidth);
    }
    stroke(m_lakeOutlines, s.lakeOutlineColour, s.lakeOutlineWidth);
    stroke(m_borders, s.borderColour, s.borderWidth);
    stroke(m_rivers, s.riverColour, s.riverWidth);
}

// ---------------------------------------------------------------------------
// Chart drawing

CWvsChartDraw::CWvsChartDraw() : m_list(std::make_shared<CWvsDrawingList>()) {}

CWvsChartDraw::~CWvsChartDraw() = default;

void CWvsChartDraw::SetDirectory(std::shared_ptr<const CDirectory> directory)
{
    m_directory = std::move(directory);
    m_dirty = true;
}

bool CWvsChartDraw::SetDisplayPalette(const CDisplayPaletteData& palette)
{
    // Saturation and luminance are compared with a small tolerance, so rounding noise does not
    // mark the chart as changed. The result tells the caller whether the palette was taken over.
    if (palette.m_mode == m_palette.m_mode && std::fabs(palette.m_saturation - m_palette.m_saturation) < 1e-6 &&
        std::fabs(palette.m_luminance - m_palette.m_luminance) < 1e-6)
        return false;
    m_palette = palette;
    m_dirty = true;
    return true;
}

void CWvsChartDraw::SetSettings(const CWvsDisplaySettingsData& settings)
{
    if (!settings.Differs(m_settings))
        return;
    m_settings = settings;
    m_dirty = true;
}

void CWvsChartDraw::SetOffsets(const plat::gdi::Point& areaSymbolOffsets, int32_t horizontalDpi)
{
    m_offsets = areaSymbolOffsets;
    m_dpi = horizontalDpi;
}

void CWvsChartDraw::Update()
{
    if (!m_dirty)
        return;
    m_list->SetDirectory(m_directory);
    // The changes below go into a copy. m_settings keeps what the caller set, which is what
    // SetSettings compares against next time.
    CWvsDisplaySettingsData s = m_settings;
    // An area whose outline is switched off is still stroked one pixel wide
    // in its own fill colour.
    if (!(s.lakeOutlineWidth > 0) || !WvsVisible(s.lakeOutlineColour)) {
        // With lakes in opaque blue and an outline width of 0, the list receives a blue outline 1
        // pixel wide.
        s.lakeOutlineColour = s.lakeColour;
        s.lakeOutlineWidth = 1.0f;
    }
    if (!(s.landOutlineWidth > 0) || !WvsVisible(s.landOutlineColour)) {
        s.landOutlineColour = s.landColour;
        s.landOutlineWidth = 1.0f;
    }
    if (!WvsVisible(s.antarcticaOutlineColour)) {
        s.antarcticaOutlineColour = s.antarcticaColour;
        s.landOutlineWidth = 1.0f;
    }
    // The palette comes after the substitutions above, so a borrowed fill colour is converted once
    // and still matches its fill. Done earlier, the copied colours would need care not to be
    // converted twice.
    for (uint32_t* colour : {&s.backgroundColour, &s.landColour, &s.landOutlineColour, &s.antarcticaColour,
                             &s.antarcticaOutlineColour, &s.lakeColour, &s.lakeOutlineColour, &s.borderColour,
                             &s.riverColour})
        *colour = m_palette.Apply(*colour);
    m_list->SetSettings(s);
    m_dirty = false;
}

void CWvsChartDraw::Draw(plat::gdi::DeviceContext& dc, const plat::gdi::RectL& rect, const geo::CGeoPix& view)
{
    // The local pointer keeps the list alive until the draw is finished, independent of the
    // member.
    const std::shared_ptr<CWvsDrawingList> list = m_list;
    list->Draw(dc, rect, view);
}

void CWvsChartDraw::Draw(plat::gdi::Graphics& graphics, const plat::gdi::RectL& rect, const geo::CGeoPix& view)
{
    const std::shared_ptr<CWvsDrawingList> list = m_list;
    list->Draw(graphics, rect, view);
}

} // namespace cvc
