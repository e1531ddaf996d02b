/*
 * Draws and measures symbols that are stored as a list of small commands over shared lists of
 * points, texts, sub-symbols and images. Construction first brings all lengths to units of 0.01 mm
 * and only then derives pen data and the nearest point from them. To draw, a context gets its pen
 * prepared and its transform set, each point is mapped to pixels once, and the commands run in
 * order, with pen and brush commands changing the context for those that follow. Sub-symbols
 * recurse with a context of their own. Texts share one cached font, which is dropped when the last
 * ticket on it goes.
 */
#include "preslib/PresLibSymbol.h"

#include <gdix/DrawSurface.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/GraphicsPath.h>
#include <plat/gdi/Matrix.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace s57 {

namespace {

// One inch holds 2540 units of 0.01 mm, and this is 1 / 2540. Multiplied by a resolution in dots
// per inch it gives pixels per unit.
constexpr double kPixelsPerSymbolUnitPerDpi = 0.0003937008;
constexpr double kRadiansPerDegree = 0.017453292;
// In symbol units, so 4.7625 mm. At 96 dpi that is 476.25 * 96 / 2540 = 18 pixels.
constexpr double kSymbolTextEmSize = 476.25;
constexpr int32_t kDefinitionUnitsPerInch = 2540;
constexpr float kSymbolMiterLimit = 3.0f;

// The one font all symbol texts share, the size it was made for, and the number of live tickets
// that keep it.
struct SSymbolTextFontState {
    std::unique_ptr<plat::gdi::Font> font;
    float emSize = 0;
    int liveObjects = 0;
};

SSymbolTextFontState& SymbolTextFontState()
{
    static SSymbolTextFontState state;
    return state;
}

// Rounding half away from zero treats both signs alike, so points mirrored about the pivot stay
// mirrored after scaling.
int32_t ScaleSymbolValue(int32_t value, double factor)
{
    return plat::gdi::RoundHalfAway(value * factor);
}

// The points a command uses: its first point and count (0 for none).
struct SPointRun {
    int32_t first = 0;
    int32_t count = 0;
};

// For filled shapes the run spans from the lowest first point to the highest end, gaps included: a
// polygon of 4 points at 0 and a circle at 10 give {0, 11}. Callers that need the exact points
// must walk the shapes themselves.
SPointRun PointRunOf(const SSymbolCommand& c)
{
    switch (static_cast<SymbolCommandKind>(c.kind)) {
    case SymbolCommandKind::Polyline:
    case SymbolCommandKind::ClosedPolyline:
    case SymbolCommandKind::FilledPolygon:
        return {c.a, c.b};
    case SymbolCommandKind::Circle:
    case SymbolCommandKind::Dot:
    case SymbolCommandKind::FilledCircle:
        return {c.a, 1};
    case SymbolCommandKind::SymbolUpright:
    case SymbolCommandKind::SymbolTangential:
    case SymbolCommandKind::SymbolPerpendicular:
    case SymbolCommandKind::TextCentred:
    case SymbolCommandKind::TextTop:
        return {c.b, 1};
    case SymbolCommandKind::Image:
        return {c.b, 3};
    case SymbolCommandKind::FilledShapes: {
        int32_t low = INT32_MAX;
        int32_t high = INT32_MIN;
        for (int32_t packed : {c.a, c.b, c.c}) {
            // A packed shape holds a first point and a count. A positive count is a polygon's
            // number of points, a negative one is a circle's radius with its sign turned and uses
            // one point, and 0 ends the list.
            const int32_t count = ShapeCount(packed);
            if (count == 0)
                break;
            const int32_t first = ShapeFirst(packed);
            low = std::min(low, first);
            high = std::max(high, first + (count > 0 ? count : 1));
        }
        // Without a shape, low is still above high, and the run comes out empty.
        return low <= high ? SPointRun{low, high - low} : SPointRun{};
    }
    default:
        return {};
    }
}

// Rewrites every point index of a command through the map.
void RenumberCommand(SSymbolCommand& c, const std::vector<int32_t>& newIndex)
{
    // An index outside the map is kept as it is. Since compaction only shrinks the list, such an
    // index stays out of range and the checks at drawing time still skip it.
    auto map = [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < newIndex.size() ? newIndex[i] : i; };
    switch (static_cast<SymbolCommandKind>(c.kind)) {
    case SymbolCommandKind::Polyline:
    case SymbolCommandKind::ClosedPolyline:
    case SymbolCommandKind::FilledPolygon:
    case SymbolCommandKind::Circle:
    case SymbolCommandKind::Dot:
    case SymbolCommandKind::FilledCircle:
        c.a = map(c.a);
        break;
    case SymbolCommandKind::SymbolUpright:
    case SymbolCommandKind::SymbolTangential:
    case SymbolCommandKind::SymbolPerpendicular:
    case SymbolCommandKind::TextCentred:
    case SymbolCommandKind::TextTop:
    case SymbolCommandKind::Image:
        // Only an image's first corner is stored. The other two follow it in the list, which holds
        // after renumbering because used neighbours stay neighbours.
        c.b = map(c.b);
        break;
    case SymbolCommandKind::FilledShapes:
        for (int32_t* packed : {&c.a, &c.b, &c.c}) {
            const int32_t count = ShapeCount(*packed);
            if (count == 0)
                break;
            *packed = PackShape(map(ShapeFirst(*packed)), count);
        }
        break;
    default:
        break;
    }
}

// The box has its upper-left corner one radius from the centre and sides of one diameter, all in
// pixels.
plat::gdi::RectF CircleBox(const plat::gdi::PointF& centre, double radius)
{
    const auto r = static_cast<float>(radius);
    return {centre.X - r, centre.Y - r, 2 * r, 2 * r};
}

// Each transparency step takes about a quarter off the opacity; 0 and any value outside 1 to 3
// paint opaque.
uint8_t BrushAlpha(int32_t transparency)
{
    switch (transparency) {
    case 1: return 192;
    case 2: return 128;
    case 3: return 64;
    default: return 255;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Draw context

CSymbolDrawContext::CSymbolDrawContext() : m_pen(0xFF000000u, 1.0f), m_brush(0xFF000000u) {}

double CSymbolDrawContext::ScaleOf(float resolution)
{
    return resolution * kPixelsPerSymbolUnitPerDpi;
}

// Stores the products that mapping a point needs, so that no trigonometry runs per point. The
// position is not part of it and is set by the callers.
void CSymbolDrawContext::Compute(double cosine, double sine, float resolution)
{
    m_resolution = resolution;
    m_cos = cosine;
    m_sin = sine;
    m_scale = ScaleOf(resolution);
    // A resolution of 0 gives a scale of 0; the inverse is then 0 too instead of a division by
    // zero.
    m_invScale = m_scale != 0 ? 1.0 / m_scale : 0.0;
    m_scaleCos = m_scale * m_cos;
    m_negScaleSin = -m_scale * m_sin;
    m_cosOverScale = m_cos * m_invScale;
    m_sinOverScale = m_sin * m_invScale;
}

void CSymbolDrawContext::SetTransform(plat::gdi::PointF position, float angle, float resolution)
{
    // The sine and cosine are computed again only when the angle or the resolution differs, so
    // placing a symbol repeatedly along the same direction costs just the new position.
    if (!m_valid || angle != m_angle || resolution != m_resolution) {
        m_angle = angle;
        const double radians = angle * kRadiansPerDegree;
        Compute(std::cos(radians), std::sin(radians), resolution);
        m_valid = true;
    }
    m_tx = position.X;
    m_ty = position.Y;
}

void CSymbolDrawContext::SetAligned(plat::gdi::PointF position, double cosine, double sine, float resolution)
{
    // The angle is kept only for reference here; the mapping uses the given cosine and sine
    // directly and so loses nothing to a conversion through degrees.
    m_angle = static_cast<float>(std::atan2(sine, cosine) / kRadiansPerDegree);
    Compute(cosine, sine, resolution);
    // An aligned context is not one of an angle: the next SetTransform
    // computes afresh.
    m_valid = false;
    m_tx = position.X;
    m_ty = position.Y;
}

plat::gdi::PointF CSymbolDrawContext::Map(plat::gdi::Point p) const
{
    // Turns, scales, then moves. With y growing downwards a positive angle turns clockwise: at 90
    // degrees and 254 dpi (scale 0.1) the point (100, 0) lands 10 pixels below the position.
    return {static_cast<float>(m_scaleCos * p.X + m_negScaleSin * p.Y + m_tx),
            static_cast<float>(m_scale * (m_sin * p.X + m_cos * p.Y) + m_ty)};
}

// ---------------------------------------------------------------------------
// Shared text font

const plat::gdi::Font* CSymbolTextFont::Get(float emSize)
{
    // The returned pointer stays good only until a call with another size or the release of the
    // last ticket, so it must be fetched anew for each use and not be kept.
    auto& state = SymbolTextFontState();
    if (!state.font || state.emSize != emSize) {
        state.font.reset();
        state.font = std::make_unique<plat::gdi::Font>(L"Arial", emSize, plat::gdi::FontStyleRegular,
                                                       plat::gdi::Unit::Pixel);
        // Set only after the font exists. If making it throws, the font is null and the next call
        // tries again whatever size is stored.
        state.emSize = emSize;
    }
    return state.font.get();
}

bool CSymbolTextFont::Exists()
{
    return SymbolTextFontState().font != nullptr;
}

int CSymbolTextFont::LiveObjects()
{
    return SymbolTextFontState().liveObjects;
}

// Only counts; the font itself is made at the first request for it.
void CSymbolTextFont::Acquire()
{
    ++SymbolTextFontState().liveObjects;
}

void CSymbolTextFont::Release()
{
    auto& state = SymbolTextFontState();
    // The last release frees the font and forgets its size. The counter is put back to 0 so that
    // it cannot stay negative and upset later counting.
    if (--state.liveObjects <= 0) {
        state.liveObjects = 0;
        state.font.reset();
        state.emSize = 0;
    }
}

// ---------------------------------------------------------------------------
// Construction

CSymbolTextFont::CTicket::CTicket()
{
    Acquire();
}

// A copy counts as a holder of its own. With a copy that did not count, the two destructors would
// release twice for one acquisition and drop the font too early.
CSymbolTextFont::CTicket::CTicket(const CTicket&)
{
    Acquire();
}

CSymbolTextFont::CTicket::~CTicket()
{
    Release();
}

CPresLibSymbol::CPresLibSymbol(const SKindValues& kind, std::wstring typeTag, std::wstring name,
                               const plat::gdi::RectL& box, std::wstring explanation, std::wstring commandText,
                               int32_t resolution, Points points, SubSymbols subSymbols, Texts texts,
                               Commands commands)
    : m_typeTag(std::move(typeTag)),
      m_name(std::move(name)),
      m_box(box),
      m_explanation(std::move(explanation)),
      m_commandText(std::move(commandText)),
      m_points(std::move(points)),
      m_subSymbols(std::move(subSymbols)),
      m_texts(std::move(texts)),
      m_commands(std::move(commands)),
      m_drawConnectingPieces(kind.drawConnectingPieces),
      m_minimumDistance(kind.minimumDistance),
      m_staggered(kind.staggered)
{
    // The order matters: the derived pen width and the nearest point below must come from values
    // already converted.
    Convert(resolution);
    Derive();
    if (kind.pointSymbol) {
        // The point of the box nearest to the pivot.
        auto nearest = [](int32_t low, int32_t high) { return low <= 0 && 0 <= high ? 0 : (high < 0 ? high : low); };
        // Each axis is settled alone: a range of 100 to 300 gives 100, -300 to -100 gives -100,
        // and a range that includes 0 gives 0.
        m_nearest = {nearest(m_box.left, m_box.right), nearest(m_box.top, m_box.bottom)};
    }
}

// The point symbol kind, the only one for which the nearest point is worked out.
CPresLibSymbol::CPresLibSymbol(std::wstring typeTag, std::wstring name, const plat::gdi::RectL& box,
                               std::wstring explanation, std::wstring commandText, int32_t resolution, Points points,
                               SubSymbols subSymbols, Texts texts, Commands commands)
    : CPresLibSymbol(SKindValues{true, false, false, 0}, std::move(typeTag), std::move(name), box,
                     std::move(explanation), std::move(commandText), resolution, std::move(points),
                     std::move(subSymbols), std::move(texts), std::move(commands))
{
}

CPresLibSymbol::CPresLibSymbol(std::wstring typeTag, std::wstring name, const plat::gdi::RectL& box,
                               std::wstring explanation, std::wstring commandText, int32_t resolution, Points points,
                               SubSymbols subSymbols, Texts texts, Commands commands, bool drawConnectingPieces)
    : CPresLibSymbol(SKindValues{false, drawConnectingPieces, false, 0}, std::move(typeTag), std::move(name), box,
                     std::move(explanation), std::move(commandText), resolution, std::move(points),
                     std::move(subSymbols), std::move(texts), std::move(commands))
{
    // Runs after the delegated constructor has finished, so the points, commands and derived pen
    // values are complete and in converted units.
    AnalyseDashMode();
}

// The minimum distance is given in the definition's own units and is converted together with the
// box and the points.
CPresLibSymbol::CPresLibSymbol(std::wstring typeTag, std::wstring name, const plat::gdi::RectL& box,
                               std::wstring explanation, std::wstring commandText, int32_t resolution, Points points,
                               SubSymbols subSymbols, Texts texts, Commands commands, bool staggered,
                               int32_t minimumDistance)
    : CPresLibSymbol(SKindValues{false, false, staggered, minimumDistance}, std::move(typeTag), std::move(name), box,
                     std::move(explanation), std::move(commandText), resolution, std::move(points),
                     std::move(subSymbols), std::move(texts), std::move(commands))
{
}

void CPresLibSymbol::Convert(int32_t resolution)
{
    // Definitions that do not come in 0.01 mm are brought to it; a
    // resolution that is no resolution leaves the values.
    if (resolution <= 0 || resolution == kDefinitionUnitsPerInch)
        return;
    // A definition at 300 units per inch gets a factor of about 8.467, which turns a value of 30
    // into 254.
    const double f = double(kDefinitionUnitsPerInch) / resolution;
    m_minimumDistance = ScaleSymbolValue(m_minimumDistance, f);
    m_box = {ScaleSymbolValue(m_box.left, f), ScaleSymbolValue(m_box.top, f), ScaleSymbolValue(m_box.right, f),
             ScaleSymbolValue(m_box.bottom, f)};
    for (plat::gdi::Point& p : m_points)
        p = {ScaleSymbolValue(p.X, f), ScaleSymbolValue(p.Y, f)};
    for (SSymbolCommand& c : m_commands) {
        // Only these kinds hold a length: a pen its width and a circle its radius. Elsewhere the
        // same fields are indices, counts, colours or transparencies, which scaling would corrupt.
        switch (static_cast<SymbolCommandKind>(c.kind)) {
        case SymbolCommandKind::Pen:
        case SymbolCommandKind::Circle:
        case SymbolCommandKind::FilledCircle:
            c.b = ScaleSymbolValue(c.b, f);
            break;
        case SymbolCommandKind::FilledShapes:
            for (int32_t* packed : {&c.a, &c.b, &c.c}) {
                const int32_t count = ShapeCount(*packed);
                if (count == 0)
                    break;
                // A negative count is a radius and is scaled, with the result held at -32767 or
                // above before it is packed. A positive count is a number of points and must stay.
                if (count < 0)
                    *packed = PackShape(ShapeFirst(*packed), std::max(-32767, ScaleSymbolValue(count, f)));
            }
            break;
        default:
            break;
        }
    }
}

void CPresLibSymbol::Derive()
{
    m_penColourCount = CountPenColours(m_commands);
    // Searches from the end for the last pen of the whole list. Texts are painted in its colour,
    // even those that come before it in the list.
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it)
        if (it->kind == static_cast<int32_t>(SymbolCommandKind::Pen)) {
            m_lastPenColour = it->a;
            m_lastPenWidth = it->b;
            break;
        }
}

// Counts distinct colours, not pen commands: colour 5 at width 30 and again at width 60 counts
// once.
int32_t CPresLibSymbol::CountPenColours(const Commands& commands)
{
    std::set<int32_t> colours;
    for (const SSymbolCommand& c : commands)
        if (c.kind == static_cast<int32_t>(SymbolCommandKind::Pen))
            colours.insert(c.a);
    return static_cast<int32_t>(colours.size());
}

// ---------------------------------------------------------------------------
// plat::gdi::Point sharing

void CPresLibSymbol::ShareIdenticalPointRuns(SSymbolCommand& command, const Points& points)
{
    // Redirects the command to the earliest run with equal points. In the list A B C A B, a
    // command on the 2 points at 3 is moved to 0. The list itself is not changed here; points no
    // longer used go when it is compacted.
    const SPointRun run = PointRunOf(command);
    // A run at 0 has nothing before it to share, and one that leaves the list cannot be compared.
    if (run.count <= 0 || run.first <= 0 || static_cast<size_t>(run.first) + run.count > points.size())
        return;
    for (int32_t i = 0; i < run.first; ++i) {
        if (static_cast<size_t>(i) + run.count > points.size())
            break;
        if (!std::equal(points.begin() + i, points.begin() + i + run.count, points.begin() + run.first))
            continue;
        // One shift fits all shapes of the command, because the span was compared as a whole, gaps
        // included, and the shapes keep their distances within it.
        const int32_t shift = i - run.first;
        if (command.kind == static_cast<int32_t>(SymbolCommandKind::FilledShapes)) {
            for (int32_t* packed : {&command.a, &command.b, &command.c}) {
                const int32_t count = ShapeCount(*packed);
                if (count == 0)
                    break;
                *packed = PackShape(ShapeFirst(*packed) + shift, count);
            }
        } else {
            switch (static_cast<SymbolCommandKind>(command.kind)) {
            case SymbolCommandKind::Polyline:
            case SymbolCommandKind::ClosedPolyline:
            case SymbolCommandKind::FilledPolygon:
            case SymbolCommandKind::Circle:
            case SymbolCommandKind::Dot:
            case SymbolCommandKind::FilledCircle:
                command.a = i;
                break;
            // Sub-symbols, texts and images keep their point index in the second value; the first
            // one selects the sub-symbol, text or image.
            default:
                command.b = i;
                break;
            }
        }
        return;
    }
}

// Removes the points no command uses and renumbers the commands to match. Both lists must belong
// together, since any other holder of indices into the points would be left with stale ones.
void CPresLibSymbol::CompactPoints(Points& points, Commands& commands)
{
    std::vector<bool> used(points.size(), false);
    for (const SSymbolCommand& c : commands) {
        // Shapes are marked one by one, since the combined span would also keep unused points
        // lying between them.
        if (c.kind == static_cast<int32_t>(SymbolCommandKind::FilledShapes)) {
            for (int32_t packed : {c.a, c.b, c.c}) {
                const int32_t count = ShapeCount(packed);
                if (count == 0)
                    break;
                const int32_t first = ShapeFirst(packed);
                for (int32_t i = first; i < first + (count > 0 ? count : 1); ++i)
                    if (i >= 0 && static_cast<size_t>(i) < used.size())
                        used[i] = true;
            }
            continue;
        }
        const SPointRun run = PointRunOf(c);
        for (int32_t i = run.first; i < run.first + run.count; ++i)
            if (i >= 0 && static_cast<size_t>(i) < used.size())
                used[i] = true;
    }
    if (std::all_of(used.begin(), used.end(), [](bool u) { return u; }))
        return;
    std::vector<int32_t> newIndex(points.size(), -1);
    size_t kept = 0;
    for (size_t i = 0; i < points.size(); ++i)
        if (used[i]) {
            // With point 1 of five unused, the new indices are 0, -1, 1, 2, 3. Points move down in
            // place and in order; the target never passes the source, so no point is overwritten
            // before it is read.
            newIndex[i] = static_cast<int32_t>(kept);
            points[kept++] = points[i];
        }
    points.resize(kept);
    for (SSymbolCommand& c : commands)
        RenumberCommand(c, newIndex);
}

// ---------------------------------------------------------------------------
// Drawing

void CPresLibSymbol::PreparePen(CSymbolDrawContext& context) const
{
    // Square caps reach half a pen width past a line's ends. With two or more pen colours the caps
    // are flat, so that a stroke does not run over a neighbour of another colour.
    context.m_pen.SetLineCap(m_penColourCount < 2 ? plat::gdi::LineCap::Square : plat::gdi::LineCap::Flat);
    context.m_pen.SetMiterLimit(kSymbolMiterLimit);
    context.m_pen.SetLineJoin(plat::gdi::LineJoin::Miter);
}

// Each call starts with a fresh context, so no pen or brush state carries over from one symbol to
// the next. The result is true even when nothing was painted.
bool CPresLibSymbol::DrawAt(CDrawSurface& surface, plat::gdi::PointF position, float angle, float resolution) const
{
    CSymbolDrawContext context;
    PreparePen(context);
    context.SetTransform(position, angle, resolution);
    Draw(surface, context);
    return true;
}

// Takes the direction as cosine and sine, so a caller that already has them, such as a parent
// symbol, needs no angle.
void CPresLibSymbol::DrawAligned(CDrawSurface& surface, plat::gdi::PointF position, double cosine, double sine,
                                 float resolution) const
{
    CSymbolDrawContext context;
    PreparePen(context);
    context.SetAligned(position, cosine, sine, resolution);
    Draw(surface, context);
}

void CPresLibSymbol::Draw(CDrawSurface& surface, CSymbolDrawContext& context) const
{
    // The mapped points keep the indices of the originals, which lets the commands address both
    // lists alike. The commands must run in list order, because each paints with the pen or brush
    // set last before it.
    context.m_points.resize(m_points.size());
    for (size_t i = 0; i < m_points.size(); ++i)
        context.m_points[i] = context.Map(m_points[i]);
    for (const SSymbolCommand& c : m_commands)
        DrawCommand(surface, context, c);
}

void CPresLibSymbol::DrawCommand(CDrawSurface& surface, CSymbolDrawContext& context,
                                 const SSymbolCommand& c) const
{
    plat::gdi::Graphics* g = surface.GetGraphics();
    const auto& pts = context.m_points;
    const auto pointCount = static_cast<int32_t>(pts.size());
    // A run of points inside the list, or nothing.
    auto run = [&](int32_t first, int32_t count) -> const plat::gdi::PointF* {
        // Comparing with the difference avoids an overflow of first + count. With 10 points, a run
        // of 2 at 8 passes (8 <= 8) and a run of 3 at 8 does not (8 <= 7).
        return first >= 0 && count > 0 && first <= pointCount - count ? pts.data() + first : nullptr;
    };
    auto at = [&](int32_t i) -> const plat::gdi::PointF* { return run(i, 1); };
    const double scale = context.Scale();
    switch (static_cast<SymbolCommandKind>(c.kind)) {
    case SymbolCommandKind::Pen:
        context.m_pen.SetColor(surface.GetColour(static_cast<uint32_t>(c.a), 255));
        // Pen widths scale with the symbol: 30 units at 96 dpi make about 1.13 pixels.
        context.m_pen.SetWidth(static_cast<float>(c.b * scale));
        break;
    case SymbolCommandKind::Brush:
        context.m_brush.SetColor(surface.GetColour(static_cast<uint32_t>(c.a), BrushAlpha(c.b)));
        break;
    case SymbolCommandKind::Polyline:
        if (const plat::gdi::PointF* p = run(c.a, c.b); p && g)
            g->DrawLines(context.m_pen, p, c.b);
        break;
    case SymbolCommandKind::ClosedPolyline:
        if (const plat::gdi::PointF* p = run(c.a, c.b); p && g)
            g->DrawPolygon(context.m_pen, p, c.b);
        break;
    case SymbolCommandKind::Circle:
        if (const plat::gdi::PointF* p = at(c.a); p && g)
            g->DrawEllipse(context.m_pen, CircleBox(*p, c.b * scale));
        break;
    case SymbolCommandKind::Dot:
        // A line one pixel long centred on the point, so the dot takes its thickness from the pen.
        if (const plat::gdi::PointF* p = at(c.a); p && g)
            g->DrawLine(context.m_pen, {p->X - 0.5f, p->Y}, {p->X + 0.5f, p->Y});
        break;
    case SymbolCommandKind::FilledPolygon:
        // The alternate mode leaves areas that the outline encloses twice unfilled.
        if (const plat::gdi::PointF* p = run(c.a, c.b); p && g)
            g->FillPolygon(context.m_brush, p, c.b, plat::gdi::FillMode::Alternate);
        break;
    case SymbolCommandKind::FilledCircle:
        if (const plat::gdi::PointF* p = at(c.a); p && g)
            g->FillEllipse(context.m_brush, CircleBox(*p, c.b * scale));
        break;
    case SymbolCommandKind::SymbolUpright:
    case SymbolCommandKind::SymbolTangential:
    case SymbolCommandKind::SymbolPerpendicular: {
        const plat::gdi::PointF* p = at(c.b);
        const CPresLibSymbol* sub =
            c.a >= 0 && static_cast<size_t>(c.a) < m_subSymbols.size() ? m_subSymbols[c.a] : nullptr;
        if (!p || !sub)
            break;
        // Upright ignores the parent's rotation and perpendicular takes it over. Tangential adds a
        // quarter turn, since (-sine, cosine) are the cosine and sine of the angle plus 90
        // degrees: a parent at 0 passes (0, 1).
        if (c.kind == static_cast<int32_t>(SymbolCommandKind::SymbolUpright))
            sub->DrawAt(surface, *p, 0.0f, context.Resolution());
        else if (c.kind == static_cast<int32_t>(SymbolCommandKind::SymbolPerpendicular))
            sub->DrawAligned(surface, *p, context.Cosine(), context.Sine(), context.Resolution());
        else
            sub->DrawAligned(surface, *p, -context.Sine(), context.Cosine(), context.Resolution());
        break;
    }
    case SymbolCommandKind::TextCentred:
    case SymbolCommandKind::TextTop:
        DrawText(surface, context, c);
        break;
    case SymbolCommandKind::Image:
        DrawImage(surface, context, c);
        break;
    case SymbolCommandKind::FilledShapes:
        FillShapes(surface, context, c);
        break;
    default:
        break;
    }
}

void CPresLibSymbol::DrawText(CDrawSurface& surface, CSymbolDrawContext& context, const SSymbolCommand& c) const
{
    plat::gdi::Graphics* g = surface.GetGraphics();
    if (!g || c.a < 0 || static_cast<size_t>(c.a) >= m_texts.size() || c.b < 0 ||
        static_cast<size_t>(c.b) >= context.m_points.size())
        return;
    const plat::gdi::PointF p = context.m_points[c.b];
    plat::gdi::StringFormat format;
    format.SetAlignment(plat::gdi::StringAlignment::Center);
    // Centred text has its middle at the point, the other kind its top edge; both are centred
    // horizontally.
    format.SetLineAlignment(c.kind == static_cast<int32_t>(SymbolCommandKind::TextCentred)
                                ? plat::gdi::StringAlignment::Center
                                : plat::gdi::StringAlignment::Near);
    const plat::gdi::SolidBrush brush(surface.GetColour(static_cast<uint32_t>(m_lastPenColour), 255));
    // The font size already holds the scale, so the matrix below must only turn and move; a scale
    // in it would count twice.
    const plat::gdi::Font* font = CSymbolTextFont::Get(static_cast<float>(kSymbolTextEmSize * context.Scale()));
    const plat::gdi::Matrix saved = g->GetTransform();
    const plat::gdi::TextRenderingHint hint = g->GetTextRenderingHint();
    g->SetTextRenderingHint(plat::gdi::TextRenderingHint::AntiAliasGridFit);
    plat::gdi::Matrix world = saved;
    // Prepended, so the text is first turned and moved to its point and then goes through the
    // transform the surface already had. That is why the string is drawn at the origin.
    world.Multiply(plat::gdi::Matrix(static_cast<float>(context.Cosine()), static_cast<float>(context.Sine()),
                                     static_cast<float>(-context.Sine()), static_cast<float>(context.Cosine()), p.X,
                                     p.Y),
                   plat::gdi::MatrixOrder::Prepend);
    g->SetTransform(world);
    g->DrawString(m_texts[c.a], *font, plat::gdi::RectF{0, 0, 0, 0}, &format, brush);
    // The graphics belongs to the surface, and later commands pass it points already in pixels, so
    // both settings must be put back.
    g->SetTextRenderingHint(hint);
    g->SetTransform(saved);
}

void CPresLibSymbol::DrawImage(CDrawSurface& surface, CSymbolDrawContext& context, const SSymbolCommand& c) const
{
    plat::gdi::Graphics* g = surface.GetGraphics();
    if (!g || c.a < 0 || static_cast<size_t>(c.a) >= m_images.size() || !m_images[c.a] || c.b < 0 ||
        static_cast<size_t>(c.b) + 3 > context.m_points.size())
        return;
    const plat::gdi::Bitmap& image = *m_images[c.a];
    const int w = image.Width();
    const int h = image.Height();
    if (w <= 0 || h <= 0)
        return;
    // The image's unit square onto the parallelogram of upper-left,
    // upper-right and lower-left corners.
    const plat::gdi::PointF ul = context.m_points[c.b];
    const plat::gdi::PointF ur = context.m_points[c.b + 1];
    const plat::gdi::PointF ll = context.m_points[c.b + 2];
    const plat::gdi::Matrix saved = g->GetTransform();
    plat::gdi::Matrix world = saved;
    // The edges are divided by the size in pixels, so that pixel (w, 0) lands on the upper-right
    // corner and (0, h) on the lower-left. An image 10 wide between x = 100 and x = 150 gets 5
    // units per pixel.
    world.Multiply(plat::gdi::Matrix((ur.X - ul.X) / w, (ur.Y - ul.Y) / w, (ll.X - ul.X) / h, (ll.Y - ul.Y) / h, ul.X,
                                     ul.Y),
                   plat::gdi::MatrixOrder::Prepend);
    g->SetTransform(world);
    g->DrawImage(image, plat::gdi::RectF{0, 0, float(w), float(h)});
    g->SetTransform(saved);
}

plat::gdi::GraphicsPath CPresLibSymbol::MakeShapesPath(const CSymbolDrawContext& context,
                                                       const SSymbolCommand& c) const
{
    const auto& pts = context.m_points;
    // All shapes go into one path, so under the alternate mode a shape inside another cuts a hole
    // in it. Filled one at a time they would cover each other.
    plat::gdi::GraphicsPath path(plat::gdi::FillMode::Alternate);
    for (int32_t packed : {c.a, c.b, c.c}) {
        const int32_t count = ShapeCount(packed);
        if (count == 0)
            break;
        const int32_t first = ShapeFirst(packed);
        if (count < 0) {
            // A shape outside the points is left out, while the ones after it are still added.
            if (first < 0 || static_cast<size_t>(first) >= pts.size())
                continue;
            path.AddEllipse(CircleBox(pts[first], -count * context.Scale()));
            continue;
        }
        if (first < 0 || static_cast<size_t>(first) + count > pts.size())
            continue;
        int32_t n = count;
        const plat::gdi::PointF& a = pts[first];
        const plat::gdi::PointF& z = pts[first + count - 1];
        const double dx = z.X - a.X;
        const double dy = z.Y - a.Y;
        // The polygon is closed by the path itself, so an end point that repeats the start is
        // dropped. The limit is on the squared distance, about 0.45 pixel: offsets of 0.2 and 0.3
        // give 0.13 and count as the same point.
        if (n > 1 && dx * dx + dy * dy < 0.2)
            --n;
        path.AddPolygon(pts.data() + first, n);
    }
    return path;
}

void CPresLibSymbol::FillShapes(CDrawSurface& surface, CSymbolDrawContext& context, const SSymbolCommand& c) const
{
    if (plat::gdi::Graphics* g = surface.GetGraphics())
        g->FillPath(context.m_brush, MakeShapesPath(context, c));
}

// ---------------------------------------------------------------------------
// Measures

plat::gdi::RectL CPresLibSymbol::GetPixelBounds(plat::gdi::PointF position, float angle, float resolution) const
{
    CSymbolDrawContext context;
    context.SetTransform(position, angle, resolution);
    // Under rotation any corner can become the outermost one, so all four are mapped. Only the
    // definition's box is measured, not the points or pen widths.
    const plat::gdi::PointF corners[4] = {context.Map({m_box.left, m_box.top}), context.Map({m_box.right, m_box.top}),
                               context.Map({m_box.right, m_box.bottom}), context.Map({m_box.left, m_box.bottom})};
    float minX = corners[0].X, maxX = corners[0].X, minY = corners[0].Y, maxY = corners[0].Y;
    for (const plat::gdi::PointF& p : corners) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    // Widened by 2 pixels at the left and top and 3 at the right and bottom: x from 10.4 to 20.4
    // becomes 8 to 23.
    return {plat::gdi::RoundHalfAway(minX - 2.0), plat::gdi::RoundHalfAway(minY - 2.0), plat::gdi::RoundHalfAway(maxX + 3.0),
            plat::gdi::RoundHalfAway(maxY + 3.0)};
}

plat::gdi::Point CPresLibSymbol::GetNearestPointOffset(float resolution) const
{
    if (m_nearest.X == 0 && m_nearest.Y == 0)
        return {0, 0};
    // No rotation is applied; the offset is that of the upright symbol. A nearest x of 100 gives
    // 3.78 at 96 dpi, rounded to 4.
    const double scale = resolution * kPixelsPerSymbolUnitPerDpi;
    return {plat::gdi::RoundHalfAway(m_nearest.X * scale), plat::gdi::RoundHalfAway(m_nearest.Y * scale)};
}

int32_t CPresLibSymbol::GetPixelHeight(float resolution) const
{
    // Adding 0.5 before the cut rounds a height that is not negative: 500 units at 96 dpi are
    // 18.9, which becomes 19. Rotation plays no part.
    return static_cast<int32_t>((m_box.bottom - m_box.top) * (resolution * kPixelsPerSymbolUnitPerDpi) + 0.5);
}

// Measures in symbol units, not pixels, so the result can be compared with the points and the box.
// A text or point index out of range gives an empty rectangle.
plat::gdi::RectL CPresLibSymbol::MeasureText(const SSymbolCommand& c) const
{
    if (c.a < 0 || static_cast<size_t>(c.a) >= m_texts.size() || c.b < 0 ||
        static_cast<size_t>(c.b) >= m_points.size())
        return {};
    // The desktop's graphics: an image context at the desktop resolution.
    auto desktop = plat::gdi::DeviceContext::CreateImage(1, 1);
    plat::gdi::Graphics g(*desktop);
    plat::gdi::StringFormat format;
    format.SetAlignment(plat::gdi::StringAlignment::Center);
    format.SetLineAlignment(c.kind == static_cast<int32_t>(SymbolCommandKind::TextCentred)
                                ? plat::gdi::StringAlignment::Center
                                : plat::gdi::StringAlignment::Near);
    // The unscaled size makes one font pixel equal one symbol unit. This replaces the shared font,
    // and the next drawing at another size makes its own again.
    const plat::gdi::Font* font = CSymbolTextFont::Get(static_cast<float>(kSymbolTextEmSize));
    const plat::gdi::Point at = m_points[c.b];
    plat::gdi::RectF box;
    // The layout rectangle has no size, so it sets no limit for wrapping, and the text is aligned
    // about the point itself.
    g.MeasureString(m_texts[c.a], *font, plat::gdi::RectF{float(at.X), float(at.Y), 0, 0}, &format, box);
    return {plat::gdi::RoundHalfAway(box.X), plat::gdi::RoundHalfAway(box.Y), plat::gdi::RoundHalfAway(box.X + box.Width),
            plat::gdi::RoundHalfAway(box.Y + box.Height)};
}

} // namespace s57
