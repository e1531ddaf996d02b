/*
 * Draws a graticule of parallels and meridians, with degree labels, over a chart view. The setters
 * write to pending copies and raise a dirty flag; Update moves these to the current set, which is
 * the one Draw reads. Each visible draw rebuilds the drawing list from the view's extent and
 * scale: lines are projected to pixel polylines, sorted by value into three lists, and labelled
 * near the left or top edge. Then the lists are stroked, one pen each, and the labels go on top.
 * Line positions are in minutes, so 5400 is a pole and 10800 the 180 degree meridian.
 */
#include <vc/GeodeticGridDraw.h>

#include <vc/DisplayColour.h>
#include <vc/Edge.h>
#include <vc/GeoPix_Edge_Line.h>
#include <vc/Node.h>

#include <geo/LineSegmentF.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Font.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Pen.h>
#include <pvc/Angle.h>

#include <cmath>
#include <cstdio>

CGridDisplaySettingsData::CGridDisplaySettingsData()
{
    const uint32_t green = GetDisplayColourArgb(11, 128, true);
    primary = CGridPenData{green, 3.0f, false, true};
    secondary = CGridPenData{green, 1.0f, false, true};
    tertiary = CGridPenData{green, 1.0f, true, true};
    labelColour = green;
}

std::shared_ptr<plat::gdi::Pen> CGridPenData::CreatePen(const CDisplayPaletteData& palette) const
{
    auto pen = std::make_shared<plat::gdi::Pen>(palette.Apply(colour), width);
    if (dashed)
        pen->SetDashPattern({10.0f, 10.0f});
    return pen;
}

namespace vc {

namespace {

// Latitude limits in minutes, and a factor applied to the display scale before the meridian
// spacing is chosen, so that meridians thin out where they converge.
struct SGraticuleBand {
    double south;
    double north;
    double factor;
};

// The bands touch without gaps and stop just short of the poles. At scale 50,000 the middle band
// gives a meridian every 5 minutes, while 80 to 86 degrees looks up 50,000 * 4 = 200,000 and gets
// one every 15.
constexpr SGraticuleBand kGraticuleBands[11] = {
    {-5399.94, -5399, 30000}, {-5399, -5390, 2000}, {-5390, -5340, 200}, {-5340, -5160, 30},
    {-5160, -4800, 4},        {-4800, 4800, 1},     {4800, 5160, 4},     {5160, 5340, 30},
    {5340, 5390, 200},        {5390, 5399, 2000},   {5399, 5399.94, 30000},
};

// Returns minutes. The comparisons are strict, so a scale of exactly 100,000 still gets 5. A
// widest of 1800 also marks the latitude case, which takes 600 where longitude takes 900.
double GraticuleSpacing(double scale, double widest)
{
    if (scale > 100'000'000)
        return widest;
    if (scale > 10'000'000)
        return widest == 1800 ? 600 : 900;
    if (scale > 3'000'000)
        return 300;
    if (scale > 1'000'000)
        return 60;
    if (scale > 300'000)
        return 30;
    if (scale > 100'000)
        return 15;
    if (scale > 30'000)
        return 5;
    return 1;
}

pvc::CGeoPos GraticulePos(double latMinutes, double lonMinutes)
{
    return pvc::CGeoPos(pvc::LatToUnits(latMinutes, pvc::AngleUnits::Minutes),
                        pvc::LonToUnits(lonMinutes, pvc::AngleUnits::Minutes));
}

double GraticuleMinutes(int32_t units)
{
    return static_cast<double>(units) / 1e7 * 60.0;
}

} // namespace

double GraticuleLatitudeSpacing(double scale)
{
    return GraticuleSpacing(scale, 1800);
}

double GraticuleLongitudeSpacing(double scale)
{
    return GraticuleSpacing(scale, 2700);
}

// ---------------------------------------------------------------------------
// Drawing list

CGeodeticGridDraw::CDrawingList::CDrawingList()
{
    m_minor.reserve(2160);
    m_wholeDegree.reserve(540);
    m_major.reserve(54);
    m_labels.reserve(20);
}

// Sorts by value in minutes: 1200, or 20 degrees, is major as a latitude, but as a longitude it
// leaves 300 when divided by 900 and counts as a whole degree.
std::vector<geo::CPixelPolyLines>& CGeodeticGridDraw::CDrawingList::ListFor(double value, bool isLatitude)
{
    if (value != std::floor(value) || std::fmod(value, 60.0) != 0.0)
        return m_minor;
    if (std::fmod(value, isLatitude ? 600.0 : 900.0) != 0.0)
        return m_wholeDegree;
    return m_major;
}

void CGeodeticGridDraw::CDrawingList::Build(const plat::gdi::RectL& rect, const geo::CGeoPix& view, bool labels)
{
    m_minor.clear();
    m_wholeDegree.clear();
    m_major.clear();
    m_labels.clear();

    const pvc::CGeoRect extent = view.ExtentFromRect(rect, plat::gdi::RectL{10, 10, 10, 10});
    if (extent.IsEmpty())
        return;
    const double north = GraticuleMinutes(extent.latN);
    const double south = GraticuleMinutes(extent.latS);
    double west = -10800;
    double east = 10800;
    // An extent across the 180 degree meridian has its east below its west; it falls back to the
    // full circle, as does one of 360 degrees, so that west stays below east in the loops.
    if (!(extent.lonE < extent.lonW || extent.WidthUnits() >= 3'600'000'000u)) {
        west = GraticuleMinutes(extent.lonW);
        east = GraticuleMinutes(extent.lonE);
    }
    const double scale = view.DisplayScale();

    const double h = GraticuleLatitudeSpacing(scale);
    // Rounding goes inwards, and the limit of 5399.946 keeps the poles out: at a spacing of 1 the
    // last parallel is 5399, at 1800 it is floor(2.99997) = 2, or 60 degrees.
    const int64_t top = static_cast<int64_t>(std::floor(std::min(5399.946, north) / h));
    const int64_t bottom = static_cast<int64_t>(std::ceil(std::max(-5399.946, south) / h));
    for (int64_t k = bottom; k <= top; ++k)
        AddParallel(view, double(k) * h, west, east, labels);

    for (const SGraticuleBand& band : kGraticuleBands) {
        if (!(band.south <= north && band.north >= south))
            continue;
        const double a = GraticuleLongitudeSpacing(scale * band.factor);
        // The uneven limits let 10800 in and keep -10800 out, so a band gets the 180 degree
        // meridian once: at a spacing of 2700 the full circle runs from k = -3 to 4.
        const int64_t first = static_cast<int64_t>(std::ceil(std::max(-10799.4, west) / a));
        const int64_t last = static_cast<int64_t>(std::floor(std::min(10800.6, east) / a));
        for (int64_t k = first; k <= last; ++k)
            AddMeridian(view, double(k) * a, std::max(band.south, south), std::min(north, band.north), labels);
    }
}

void CGeodeticGridDraw::CDrawingList::AddParallel(const geo::CGeoPix& view, double latitude, double west, double east,
                                                  bool labels)
{
    const double span = east - west;
    if (span == 0.0)
        return;
    CRefPtr<CNode> start(new CNode(GraticulePos(latitude, west)));
    CRefPtr<CNode> end = span >= 21600 ? start : CRefPtr<CNode>(new CNode(GraticulePos(latitude, east)));
    // One interior position every 120 degrees: no piece reaches 180 degrees,
    // so no piece is taken the short way round the wrong side.
    std::vector<pvc::CGeoPos> interior;
    // Dividing by 7260 instead of 7200 saves a full circle a third point on top of its end: 21600
    // / 7260 truncates to 2, which leaves three pieces of 7200.
    const int64_t count = static_cast<int64_t>(std::trunc(span / 7260.0));
    for (int64_t i = 1; i <= count; ++i)
        interior.push_back(GraticulePos(latitude, west + 7200.0 * double(i)));
    CRefPtr<CEdge> edge(new CEdge(std::move(interior), start.get(), end.get(), pvc::CGeoRect(), true));
    std::vector<geo::CPixelPolyLines>& list = ListFor(latitude, true);
    // Appended before projecting, because AddLabel reads the points of the list's last entry.
    list.emplace_back();
    CGeoPix_Edge_Line line(*edge, true);
    view.ProjectVectorChartLine(list.back(), line);
    if (labels && latitude == std::floor(latitude))
        AddLabel(view, latitude, true, list);
}

void CGeodeticGridDraw::CDrawingList::AddMeridian(const geo::CGeoPix& view, double longitude, double from, double to,
                                                  bool labels)
{
    // Happens when the extent just touches a band: a north limit of 4800 also matches the band
    // that starts at 4800.
    if (from == to)
        return;
    CRefPtr<CNode> start(new CNode(GraticulePos(from, longitude)));
    CRefPtr<CNode> end(new CNode(GraticulePos(to, longitude)));
    CRefPtr<CEdge> edge(new CEdge(start.get(), end.get(), pvc::CGeoRect()));
    std::vector<geo::CPixelPolyLines>& list = ListFor(longitude, false);
    list.emplace_back();
    CGeoPix_Edge_Line line(*edge, true);
    view.ProjectVectorChartLine(list.back(), line);
    if (labels && longitude == std::floor(longitude))
        AddLabel(view, longitude, false, list);
}

// Finds where the newest polyline crosses a vertical line near the left edge or, failing that, a
// horizontal one near the top, and puts the text there, turned along the line. A line that crosses
// neither gets no label.
void CGeodeticGridDraw::CDrawingList::AddLabel(const geo::CGeoPix& view, double value, bool isLatitude,
                                               std::vector<geo::CPixelPolyLines>& list)
{
    if (list.empty())
        return;
    const plat::gdi::RectL r = view.ViewportRect();
    const float left = float(r.left), top = float(r.top), right = float(r.right), bottom = float(r.bottom);
    const double pixelSize = view.PixelSizeMetres().GetMetres();
    if (!(pixelSize > 0.0))
        return;
    // Half an inch in pixels: a pixel of 0.000254 m is 0.01 inch, so t is 50.
    const float t = static_cast<float>(0.5 / (pixelSize / 0.0254));

    // The search reaches 3000 pixels beyond the viewport; a -1 left in the other coordinate means
    // no point was found on that side.
    plat::gdi::PointF a{left - 3000.0f, -1.0f}, b{right + 3000.0f, -1.0f};
    plat::gdi::PointF c{-1.0f, top - 3000.0f}, d{-1.0f, bottom + 3000.0f};
    for (const plat::gdi::PointF& p : list.back().m_points) {
        if (p.X < t) {
            if (p.X > a.X)
                a = p;
        } else if (p.X < b.X) {
            b = p;
        }
        if (p.Y < t) {
            if (p.Y > c.Y)
                c = p;
        } else if (p.Y < d.Y) {
            d = p;
        }
    }
    const bool acrossLeft = a.Y != -1.0f && b.Y != -1.0f;
    const bool acrossTop = c.X != -1.0f && d.X != -1.0f;
    if (!acrossLeft && !acrossTop)
        return;

    plat::gdi::PointF at;
    bool placed = false;
    // The left edge is tried first. Staying more than 2t from the corner keeps left and top labels
    // apart there.
    if (acrossLeft && CLineSegmentF(a, b).Intersect(CLineSegmentF(t, top, t, bottom), &at) && at.Y > 2.0f * t)
        placed = true;
    if (!placed && acrossTop && CLineSegmentF(c, d).Intersect(CLineSegmentF(left, t, right, t), &at) &&
        at.X > 2.0f * t)
        placed = true;
    if (!placed)
        return;

    // The sign goes into the letter: latitude -4530 reads 75 degrees 30 minutes S, and zero counts
    // as N or E.
    const double magnitude = std::fabs(value);
    const int degrees = static_cast<int>(magnitude / 60.0);
    const int minutes = static_cast<int>(std::fmod(magnitude, 60.0));
    const wchar_t hemisphere = isLatitude ? (value >= 0 ? L'N' : L'S') : (value >= 0 ? L'E' : L'W');
    wchar_t text[64];
    std::swprintf(text, 64, L"%d\u00B0 %02d' %lc", degrees, minutes, hemisphere);

    pvc::CGeoPos pos;
    view.PixelToGeoPos(pos, at);
    plat::gdi::PointF pixel;
    pvc::CBrg screen;
    pvc::CDistance length;
    // The bearing is square to the line, north for a parallel and west for a meridian, so its
    // screen direction is the way up for text that runs along the line.
    view.PointExPos(pixel, screen, length, pos, pvc::CBrg(isLatitude ? 0.0 : 270.0));
    double rotation = screen.Degrees();
    // Text that would stand on its head is turned half round: 170 becomes 350.
    if (!pvc::AngleMagnitudeLess(rotation, 90.0))
        rotation = pvc::NormaliseDegrees360(rotation + 180.0);

    // Takes the nearest quarter turn and moves the anchor two pixels towards the foot of the text,
    // off the line. A rotation of 350 gives 395, normalised to 35, hence case 0.
    const int q = static_cast<int>(pvc::NormaliseDegrees360(rotation + 45.0) / 90.0);
    switch (q) {
    case 0:
        at.Y += 2.0f;
        break;
    case 1:
        at.X -= 2.0f;
        break;
    case 2:
        at.Y -= 2.0f;
        break;
    default:
        at.X += 2.0f;
        break;
    }
    m_labels.push_back(CLabel{text, at.X, at.Y, rotation});
}

void CGeodeticGridDraw::CDrawingList::Draw(plat::gdi::Graphics& graphics, const CDisplayPaletteData& palette,
                                           const CGridPenData& primary, const CGridPenData& secondary,
                                           const CGridPenData& tertiary, uint32_t labelColour) const
{
    const auto strokes = [&](const std::vector<geo::CPixelPolyLines>& list, const CGridPenData& data) {
        if (!data.show)
            return;
        const std::shared_ptr<plat::gdi::Pen> pen = data.CreatePen(palette);
        for (const geo::CPixelPolyLines& lines : list)
            lines.Draw(graphics, *pen);
    };
    // The major lines come last and so lie on top at crossings. A pen with show off drops its
    // lines, but their labels are still drawn.
    strokes(m_minor, tertiary);
    strokes(m_wholeDegree, secondary);
    strokes(m_major, primary);

    // An unknown family falls back to the default sans-serif face.
    const plat::gdi::Font font(L"Arial", 8.0f, plat::gdi::FontStyleRegular, plat::gdi::Unit::Point);
    const plat::gdi::SolidBrush brush(palette.Apply(labelColour));
    plat::gdi::StringFormat format;
    format.SetAlignment(plat::gdi::StringAlignment::Center);
    for (const CLabel& label : m_labels) {
        if (pvc::AngleMagnitude(label.rotation) < 1.0) {
            graphics.DrawString(label.text, font, plat::gdi::PointF{label.x, label.y}, &format, brush);
            continue;
        }
        const plat::gdi::TextRenderingHint hint = graphics.GetTextRenderingHint();
        // The calls take effect in reverse: the anchor moves to the origin, is turned and moves
        // back, so the text rotates about its own anchor.
        graphics.TranslateTransform(label.x, label.y);
        graphics.RotateTransform(static_cast<float>(label.rotation));
        graphics.TranslateTransform(-label.x, -label.y);
        graphics.SetTextRenderingHint(plat::gdi::TextRenderingHint::AntiAlias);
        graphics.DrawString(label.text, font, plat::gdi::PointF{label.x, label.y}, &format, brush);
        // Clears the whole transform, so one set by the caller does not outlast a turned label.
        graphics.ResetTransform();
        graphics.SetTextRenderingHint(hint);
    }
}

// ---------------------------------------------------------------------------
// Settings

CGeodeticGridDraw::CGeodeticGridDraw() : m_list(std::make_shared<CDrawingList>()) {}

bool CGeodeticGridDraw::SetSettings(const CGridDisplaySettingsData& settings)
{
    if (settings == m_pending)
        return false;
    m_pending = settings;
    m_dirty = true;
    return true;
}

bool CGeodeticGridDraw::SetShow(bool show)
{
    if (m_pending.show == show)
        return false;
    m_pending.show = show;
    m_dirty = true;
    return true;
}

bool CGeodeticGridDraw::SetDisplayPalette(const CDisplayPaletteData& palette)
{
    if (palette.m_mode == m_pendingPalette.m_mode && std::fabs(palette.m_saturation - m_pendingPalette.m_saturation) < 1e-6 &&
        std::fabs(palette.m_luminance - m_pendingPalette.m_luminance) < 1e-6)
        return false;
    m_pendingPalette = palette;
    m_dirty = true;
    return true;
}

// Setters have no effect on drawing until this has run.
void CGeodeticGridDraw::Update()
{
    if (!m_dirty)
        return;
    m_current = m_pending;
    m_currentPalette = m_pendingPalette;
    m_dirty = false;
}

void CGeodeticGridDraw::Draw(plat::gdi::Graphics& graphics, const plat::gdi::RectL& rect, const geo::CGeoPix& view)
{
    if (!m_current.show)
        return;
    m_list->Build(rect, view, m_current.showLabels);
    graphics.SetSmoothingMode(plat::gdi::SmoothingMode::AntiAlias);
    graphics.SetTextRenderingHint(plat::gdi::TextRenderingHint::ClearTypeGridFit);
    // The list holds pixel coordinates, so the page unit has to match before it is drawn.
    graphics.SetPageUnit(plat::gdi::Unit::Pixel);
    m_list->Draw(graphics, m_currentPalette, m_current.primary, m_current.secondary, m_current.tertiary,
                 m_current.labelColour);
}

void CGeodeticGridDraw::Draw(plat::gdi::DeviceContext& dc, const plat::gdi::RectL& rect, const geo::CGeoPix& view)
{
    if (!m_current.show)
        return;
    plat::gdi::Graphics graphics(dc);
    Draw(graphics, rect, view);
}

} // namespace vc
