/*
 * Builds a drawing path as a flat list of move, line, curve and close elements, kept in the order
 * the calls arrive. m_open tells whether a figure is under way: LineTo starts one with a move when
 * it is false, and CloseFigure ends it. Polygons, rectangles and ellipses clear the flag first to
 * get a figure of their own, while lines and arcs carry on from the last point. That last point is
 * p[2] of a curve but p[0] of a move or line.
 */
#include <plat/gdi/GraphicsPath.h>

#include <algorithm>
#include <cmath>

namespace plat::gdi {

// Sets m_open only once a move is in the list, so code that finds it true may read
// m_elements.back() without checking for an empty list.
void GraphicsPath::LineTo(PointF p)
{
    if (!m_open) {
        m_elements.push_back({Op::Move, {p, {}, {}}});
        m_open = true;
    } else {
        m_elements.push_back({Op::Line, {p, {}, {}}});
    }
}

// Adding (0,0)-(10,0) and then (10,0)-(10,5) gives a move and two lines, since the second start
// equals the stored end exactly. If an open figure ends elsewhere, a line joins it to a.
Status GraphicsPath::AddLine(PointF a, PointF b)
{
    // A line that starts where the figure ends does not repeat the point.
    if (!m_open || !(m_elements.back().op != Op::Curve ? m_elements.back().p[0] == a : m_elements.back().p[2] == a))
        LineTo(a);
    LineTo(b);
    return Status::Ok;
}

Status GraphicsPath::AddLines(const PointF* points, int count)
{
    if (points == nullptr || count < 1)
        return Keep(Status::InvalidParameter);
    for (int i = 0; i < count; ++i)
        LineTo(points[i]);
    return Status::Ok;
}

Status GraphicsPath::AddPolygon(const PointF* points, int count)
{
    if (points == nullptr || count < 3)
        return Keep(Status::InvalidParameter);
    // Ends any earlier figure without a close element, so that figure stays open and the first
    // point here becomes a move.
    m_open = false;
    for (int i = 0; i < count; ++i)
        LineTo(points[i]);
    CloseFigure();
    return Status::Ok;
}

Status GraphicsPath::AddPolygon(const Point* points, int count)
{
    if (points == nullptr || count < 3)
        return Keep(Status::InvalidParameter);
    std::vector<PointF> f(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        f[size_t(i)] = PointF{float(points[i].X), float(points[i].Y)};
    return AddPolygon(f.data(), count);
}

Status GraphicsPath::AddRectangle(const RectF& r)
{
    const PointF pts[4] = {{r.X, r.Y}, {r.X + r.Width, r.Y}, {r.X + r.Width, r.Y + r.Height}, {r.X, r.Y + r.Height}};
    return AddPolygon(pts, 4);
}

Status GraphicsPath::AddEllipse(const RectF& r)
{
    // Four cubic arcs; 0.5523 is the usual control distance of a quarter circle.
    const float k = 0.5522847f;
    const float cx = r.X + r.Width / 2, cy = r.Y + r.Height / 2, rx = r.Width / 2, ry = r.Height / 2;
    m_open = false;
    LineTo({cx + rx, cy});
    // For a box of 100 by 100 at the origin this arc runs from (100,50) to (50,100), with its
    // first control point near (100,77.6).
    m_elements.push_back({Op::Curve, {{cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry}}});
    m_elements.push_back({Op::Curve, {{cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy}}});
    m_elements.push_back({Op::Curve, {{cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry}}});
    m_elements.push_back({Op::Curve, {{cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy}}});
    CloseFigure();
    return Status::Ok;
}

Status GraphicsPath::AddArc(const RectF& box, float startAngle, float sweepAngle)
{
    // The negated comparisons also reject a NaN width or height, which a plain <= 0 test would let
    // through.
    if (!(box.Width > 0) || !(box.Height > 0) || !std::isfinite(startAngle) || !std::isfinite(sweepAngle))
        return Keep(Status::InvalidParameter);
    constexpr double pi = 3.14159265358979323846;
    const double cx = box.X + box.Width / 2.0, cy = box.Y + box.Height / 2.0;
    const double rx = box.Width / 2.0, ry = box.Height / 2.0;
    const double sweep = std::clamp(static_cast<double>(sweepAngle), -360.0, 360.0) * pi / 180.0;
    double a = static_cast<double>(startAngle) * pi / 180.0;
    const auto at = [&](double angle) {
        return PointF{static_cast<float>(cx + rx * std::cos(angle)), static_cast<float>(cy + ry * std::sin(angle))};
    };
    // A piece of a circle of angle t has its control points at 4/3 tan(t/4)
    // along the tangents; the ellipse is that circle scaled by rx and ry.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (pi / 2.0) - 1e-9)));
    // A sweep of 270 degrees gives three pieces of 90; the 1e-9 keeps rounding from adding a
    // fourth. A zero sweep still counts as one piece, so the divisor is at least 1.
    const double step = sweep / pieces;
    // k takes the sign of step, so a negative sweep puts the control points on the other side
    // along the tangents.
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    const PointF first = at(a);
    // An end within rounding of the start needs no joining line.
    const auto near = [&](PointF p) { return std::abs(p.X - first.X) < 1e-4f && std::abs(p.Y - first.Y) < 1e-4f; };
    if (!m_open || !near(m_elements.back().op != Op::Curve ? m_elements.back().p[0] : m_elements.back().p[2]))
        LineTo(first);
    for (int i = 0; i < pieces; ++i) {
        const double b = a + step;
        const PointF c1{static_cast<float>(cx + rx * (std::cos(a) - k * std::sin(a))),
                        static_cast<float>(cy + ry * (std::sin(a) + k * std::cos(a)))};
        const PointF c2{static_cast<float>(cx + rx * (std::cos(b) + k * std::sin(b))),
                        static_cast<float>(cy + ry * (std::sin(b) - k * std::cos(b)))};
        m_elements.push_back({Op::Curve, {c1, c2, at(b)}});
        a = b;
    }
    return Status::Ok;
}

Status GraphicsPath::AddPath(const GraphicsPath& other)
{
    m_elements.insert(m_elements.end(), other.m_elements.begin(), other.m_elements.end());
    // The list now ends with the other path's elements, so its state decides whether the next line
    // continues that figure.
    m_open = other.m_open;
    return Status::Ok;
}

void GraphicsPath::CloseFigure()
{
    if (m_open) {
        m_elements.push_back({Op::Close, {}});
        m_open = false;
    }
}

void GraphicsPath::Reset()
{
    m_elements.clear();
    m_open = false;
}

void GraphicsPath::Transform(const Matrix& m)
{
    // Unused point slots are mapped too; the counting and bounds code picks the slots it reads by
    // op.
    for (auto& e : m_elements)
        for (auto& p : e.p)
            p = m.Transform(p);
}

// A close adds no point, so an ellipse counts 13: one for the move and three for each of its four
// curves.
int GraphicsPath::GetPointCount() const
{
    int n = 0;
    for (const auto& e : m_elements)
        n += e.op == Op::Curve ? 3 : e.op == Op::Close ? 0 : 1;
    return n;
}

// Control points are included, so the box encloses every curve but can be larger than the drawn
// shape. A path without points gives an all-zero rectangle.
RectF GraphicsPath::GetBounds() const
{
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& e : m_elements) {
        const int n = e.op == Op::Curve ? 3 : e.op == Op::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            const PointF& p = e.p[i];
            if (!any) {
                // The first point seeds both corners; starting from zero would stretch the box to
                // the origin.
                x0 = x1 = p.X;
                y0 = y1 = p.Y;
                any = true;
            } else {
                x0 = std::min(x0, p.X);
                y0 = std::min(y0, p.Y);
                x1 = std::max(x1, p.X);
                y1 = std::max(y1, p.Y);
            }
        }
    }
    return RectF{x0, y0, x1 - x0, y1 - y0};
}

} // namespace plat::gdi
