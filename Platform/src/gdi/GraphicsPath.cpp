#include <plat/gdi/GraphicsPath.h>

#include <algorithm>

namespace plat::gdi {

void GraphicsPath::LineTo(PointF p)
{
    if (!m_open) {
        m_elements.push_back({Op::Move, {p, {}, {}}});
        m_open = true;
    } else {
        m_elements.push_back({Op::Line, {p, {}, {}}});
    }
}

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
    m_elements.push_back({Op::Curve, {{cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry}}});
    m_elements.push_back({Op::Curve, {{cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy}}});
    m_elements.push_back({Op::Curve, {{cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry}}});
    m_elements.push_back({Op::Curve, {{cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy}}});
    CloseFigure();
    return Status::Ok;
}

Status GraphicsPath::AddPath(const GraphicsPath& other)
{
    m_elements.insert(m_elements.end(), other.m_elements.begin(), other.m_elements.end());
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
    for (auto& e : m_elements)
        for (auto& p : e.p)
            p = m.Transform(p);
}

int GraphicsPath::GetPointCount() const
{
    int n = 0;
    for (const auto& e : m_elements)
        n += e.op == Op::Curve ? 3 : e.op == Op::Close ? 0 : 1;
    return n;
}

RectF GraphicsPath::GetBounds() const
{
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& e : m_elements) {
        const int n = e.op == Op::Curve ? 3 : e.op == Op::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            const PointF& p = e.p[i];
            if (!any) {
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
