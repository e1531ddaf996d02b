// Complex line styles: the dash-mode decision taken when a line-style
// definition is built, and the drawing of a style along pixel polylines in
// general mode (whole copies per segment with dashed connecting pieces) or
// in dash mode (one dashed line, the symbols and texts placed by the
// distance travelled along the line).
#include "preslib/PresLibSymbol.h"

#include <geo/PixelPolyLines.h>
#include <gdix/DrawSurface.h>
#include <plat/gdi/Graphics.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace s57 {

namespace {

// The connecting pieces: 12 pen widths on, 6 off, starting 3 widths into
// the first dash.
constexpr float kConnectingDashOn = 12.0f;
constexpr float kConnectingDashOff = 6.0f;
constexpr float kConnectingDashOffset = -3.0f;
// What general mode adds to a segment's remaining length so that a last
// copy that ends exactly at the segment's end is still drawn.
constexpr double kCopyLengthSlack = 0.1;

void UniteBox(plat::gdi::RectL& box, bool& any, const plat::gdi::RectL& more)
{
    if (!any) {
        box = more;
        any = true;
        return;
    }
    box.left = std::min(box.left, more.left);
    box.top = std::min(box.top, more.top);
    box.right = std::max(box.right, more.right);
    box.bottom = std::max(box.bottom, more.bottom);
}

bool IsSymbolCall(int32_t kind)
{
    return kind == static_cast<int32_t>(SymbolCommandKind::SymbolUpright) ||
           kind == static_cast<int32_t>(SymbolCommandKind::SymbolTangential) ||
           kind == static_cast<int32_t>(SymbolCommandKind::SymbolPerpendicular);
}

bool IsTextCommand(int32_t kind)
{
    return kind == static_cast<int32_t>(SymbolCommandKind::TextCentred) ||
           kind == static_cast<int32_t>(SymbolCommandKind::TextTop);
}

} // namespace

// ---------------------------------------------------------------------------
// Dash-mode decision

void CPresLibSymbol::AnalyseDashMode()
{
    m_repeatLength = 0;
    for (const plat::gdi::Point& p : m_points)
        m_repeatLength = std::max(m_repeatLength, p.X);

    Commands placed;          // the symbol calls and texts, in order
    plat::gdi::RectL reach{}; // what they cover, symbol units
    bool reaches = false;
    std::map<int32_t, int32_t> dashes; // start x to end x
    bool mixed = false;
    bool raised = false;
    bool longLines = false;
    const auto pointCount = static_cast<int32_t>(m_points.size());
    for (const SSymbolCommand& c : m_commands) {
        if (c.kind == static_cast<int32_t>(SymbolCommandKind::Pen)) {
            mixed = mixed || !placed.empty();
        } else if (c.kind == static_cast<int32_t>(SymbolCommandKind::Polyline)) {
            if (c.a < 0 || c.b <= 0 || c.a > pointCount - c.b) {
                longLines = true;
                continue;
            }
            for (int32_t i = c.a; i < c.a + c.b; ++i)
                raised = raised || m_points[i].Y != 0;
            if (c.b == 2) {
                const int32_t x1 = m_points[c.a].X;
                const int32_t x2 = m_points[c.a + 1].X;
                dashes[std::min(x1, x2)] = std::max(x1, x2);
            } else {
                longLines = true;
            }
        } else if (IsSymbolCall(c.kind)) {
            placed.push_back(c);
            const CPresLibSymbol* sub =
                c.a >= 0 && static_cast<size_t>(c.a) < m_subSymbols.size() ? m_subSymbols[c.a] : nullptr;
            if (sub && c.b >= 0 && c.b < pointCount) {
                // The sub-symbol's pixel-bounds rule in symbol units, upright
                // at scale 1.
                const plat::gdi::Point at = m_points[c.b];
                const plat::gdi::RectL& box = sub->Box();
                UniteBox(reach, reaches,
                         {at.X + box.left - 2, at.Y + box.top - 2, at.X + box.right + 3, at.Y + box.bottom + 3});
            }
        } else if (IsTextCommand(c.kind)) {
            placed.push_back(c);
            if (c.a >= 0 && static_cast<size_t>(c.a) < m_texts.size() && c.b >= 0 && c.b < pointCount)
                UniteBox(reach, reaches, MeasureText(c));
        } else {
            mixed = true;
        }
    }
    if (placed.empty())
        return;
    if (reaches) {
        bool any = true;
        UniteBox(m_box, any, reach);
        m_repeatLength = std::max(m_repeatLength, reach.right);
    }
    if (mixed || raised || longLines)
        return;

    m_dashMode = true;
    m_commands = std::move(placed);
    if (!dashes.empty()) {
        // A width of 0 (one device pixel) counts as one unit.
        const float w = static_cast<float>(std::max(m_lastPenWidth, 1));
        std::vector<float> ends;
        for (const auto& [start, end] : dashes) {
            ends.push_back(static_cast<float>(start) / w);
            ends.push_back(static_cast<float>(end) / w);
        }
        const float next = static_cast<float>(m_repeatLength) / w + ends.front();
        if (next > ends.back())
            ends.push_back(next);
        m_dashOffset = ends.front();
        m_dashes.clear();
        for (size_t i = 1; i < ends.size(); ++i)
            m_dashes.push_back(ends[i] - ends[i - 1]);
    }
    CompactPoints(m_points, m_commands);
}

// ---------------------------------------------------------------------------
// Pens

void CPresLibSymbol::SetConnectingPen(const CDrawSurface& surface, plat::gdi::Pen& pen, float width) const
{
    pen.SetColor(surface.GetColour(static_cast<uint32_t>(m_lastPenColour), 255));
    pen.SetWidth(width);
    pen.SetDashOffset(kConnectingDashOffset);
    pen.SetDashPattern({kConnectingDashOn, kConnectingDashOff});
}

plat::gdi::Pen CPresLibSymbol::MakeDashModePen(const CDrawSurface& surface, double scale) const
{
    const auto width = static_cast<float>(m_lastPenWidth * scale);
    plat::gdi::Pen pen(surface.GetColour(static_cast<uint32_t>(m_lastPenColour), 255), width);
    if (!m_dashes.empty()) {
        // Dash lengths count in widths of at least one pixel: a thinner pen
        // gets its lengths multiplied by its width.
        const float unit = width > 0 && width < 1 ? width : 1.0f;
        std::vector<float> pattern;
        pattern.reserve(m_dashes.size());
        for (float d : m_dashes)
            pattern.push_back(d * unit);
        // A pattern holding a length of 0 or below is refused and the line
        // stays solid.
        pen.SetDashPattern(pattern);
        pen.SetDashOffset(-m_dashOffset * unit);
    }
    return pen;
}

// ---------------------------------------------------------------------------
// Drawing along polylines

bool CPresLibSymbol::DrawAlongPolylines(CDrawSurface& surface, const geo::CPixelPolyLines& polylines,
                                        float resolution) const
{
    if (polylines.m_points.size() < 2)
        return false;
    CSymbolDrawContext context;
    PreparePen(context);
    size_t first = 0;
    for (int32_t count : polylines.m_counts) {
        // A count that runs past the points ends the list.
        if (count < 0 || first + static_cast<size_t>(count) > polylines.m_points.size())
            break;
        const plat::gdi::PointF* points = polylines.m_points.data() + first;
        if (m_dashMode)
            DrawDashedAlongPolyline(surface, context, points, count, resolution);
        else
            DrawRepeatedAlongPolyline(surface, context, points, count, resolution);
        first += static_cast<size_t>(count);
    }
    return true;
}

bool CPresLibSymbol::DrawRepeatedAlongPolyline(CDrawSurface& surface, CSymbolDrawContext& context,
                                               const plat::gdi::PointF* points, int32_t count,
                                               float resolution) const
{
    if (!points || count < 2)
        return false;
    plat::gdi::Graphics* g = surface.GetGraphics();
    const double s = CSymbolDrawContext::ScaleOf(resolution);
    // A repeat of no length gives no copy: the whole line is connecting
    // pieces.
    const double repeat = s * m_repeatLength;
    plat::gdi::Pen connecting(0xFF000000u, 1.0f);
    bool connectingReady = false;
    std::vector<plat::gdi::PointF> run;
    auto drawRun = [&] {
        if (!connectingReady) {
            SetConnectingPen(surface, connecting, static_cast<float>(m_lastPenWidth * s));
            connectingReady = true;
        }
        if (g && run.size() >= 2)
            g->DrawLines(connecting, run.data(), static_cast<int>(run.size()));
    };
    for (int32_t i = 0; i + 1 < count; ++i) {
        const plat::gdi::PointF p = points[i];
        const plat::gdi::PointF q = points[i + 1];
        const double dx = q.X - p.X;
        const double dy = q.Y - p.Y;
        const double h = std::hypot(dx, dy);
        if (repeat > 0 && h >= repeat) {
            const double c = dx / h;
            const double n = dy / h;
            const double m = (h - std::trunc(h / repeat) * repeat) / 2;
            auto along = [&](double t) {
                return plat::gdi::PointF{static_cast<float>(p.X + t * c), static_cast<float>(p.Y + t * n)};
            };
            double remaining = h - (m - kCopyLengthSlack);
            int copies = 0;
            for (; remaining >= repeat; remaining -= repeat, ++copies) {
                context.SetAligned(along(m + copies * repeat), c, n, resolution);
                Draw(surface, context);
            }
            if (m_drawConnectingPieces) {
                if (run.empty())
                    run.push_back(p);
                run.push_back(along(m));
                drawRun();
                run.clear();
                run.push_back(along(m + copies * repeat));
                run.push_back(q);
            }
        } else if (m_drawConnectingPieces) {
            if (run.empty())
                run.push_back(p);
            run.push_back(q);
        }
    }
    if (!run.empty())
        drawRun();
    return true;
}

bool CPresLibSymbol::DrawDashedAlongPolyline(CDrawSurface& surface, CSymbolDrawContext& context,
                                             const plat::gdi::PointF* points, int32_t count,
                                             float resolution) const
{
    if (!points || count < 2)
        return false;
    const double s = CSymbolDrawContext::ScaleOf(resolution);
    if (plat::gdi::Graphics* g = surface.GetGraphics()) {
        const plat::gdi::Pen pen = MakeDashModePen(surface, s);
        g->DrawLines(pen, points, count);
    }
    const double repeat = s * m_repeatLength;
    const auto pointCount = static_cast<int32_t>(m_points.size());
    // The distance from the current repeat's origin to the end of the
    // segment, and the next command to place.
    double travelled = 0;
    size_t next = 0;
    // Without a repeat length every command is placed once per polyline.
    bool placedAll = m_commands.empty();
    for (int32_t i = 0; i + 1 < count && !placedAll; ++i) {
        const plat::gdi::PointF p = points[i];
        const plat::gdi::PointF q = points[i + 1];
        const double dx = q.X - p.X;
        const double dy = q.Y - p.Y;
        const double h = std::hypot(dx, dy);
        if (!(h > 0))
            continue;
        const double c = dx / h;
        const double n = dy / h;
        // The repeat's origin as if the line were straight up to here.
        double ox = p.X - travelled * c;
        double oy = p.Y - travelled * n;
        context.SetAligned({static_cast<float>(ox), static_cast<float>(oy)}, c, n, resolution);
        travelled += h;
        bool mapped = false;
        while (!placedAll) {
            const SSymbolCommand& command = m_commands[next];
            const int32_t x = command.b >= 0 && command.b < pointCount ? m_points[command.b].X : 0;
            if (x * s > travelled)
                break;
            if (!mapped) {
                context.m_points.resize(m_points.size());
                for (size_t k = 0; k < m_points.size(); ++k)
                    context.m_points[k] = context.Map(m_points[k]);
                mapped = true;
            }
            DrawCommand(surface, context, command);
            if (++next < m_commands.size())
                continue;
            if (!(repeat > 0)) {
                placedAll = true;
                break;
            }
            next = 0;
            ox += repeat * c;
            oy += repeat * n;
            travelled -= repeat;
            context.SetAligned({static_cast<float>(ox), static_cast<float>(oy)}, c, n, resolution);
            mapped = false;
        }
    }
    return true;
}

} // namespace s57
