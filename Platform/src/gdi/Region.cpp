/*
 * Keeps a region as an ordered list of steps, each a shape (a path, everything, nothing or a
 * nested region) with the mode that joins it to the result so far. Combine and Transform only edit
 * that list; questions are answered later, by playing the steps through cairo onto an 8-bit
 * coverage surface and reading its bytes. The first step counts as Replace whatever mode it
 * carries. Bounds limits how much is rasterised, and WholePixelBox lets IsVisible and GetBounds
 * skip the surface for plain intersections of whole-pixel rectangles.
 */
#include <plat/gdi/Region.h>

#include "CairoPaths.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

namespace plat::gdi {

namespace {

// Regions are tested over at most this many pixels a side; wider windows are
// clamped (a drawing surface is never that large).
constexpr int MaxWindow = 1 << 12;
constexpr double Huge = 1e9;

struct Box {
    double x0, y0, x1, y1;
    // Written as a negation so that NaN corners count as empty, as does the inverted box left by
    // intersecting disjoint boxes (0..10 with 20..30 gives 20..10).
    bool empty() const { return !(x1 > x0 && y1 > y0); }
};

Box Bounds(const Region& region);

Box StepBounds(const Region::Step& s)
{
    if (s.infinite)
        return {-Huge, -Huge, Huge, Huge};
    if (s.empty)
        return {0, 0, 0, 0};
    if (s.sub)
        return Bounds(*s.sub);
    const RectF r = s.path.GetBounds();
    return {r.X, r.Y, double(r.X) + r.Width, double(r.Y) + r.Height};
}

// Folds the steps into one box without rasterising. The box may be larger than the region: Exclude
// leaves it alone and Xor is treated as Union, so 0..10 less 0..5 still gives 0..10. Exact answers
// need the pixels inside it.
Box Bounds(const Region& region)
{
    Box b{0, 0, 0, 0};
    bool first = true;
    for (const auto& s : region.Steps()) {
        const Box e = StepBounds(s);
        const CombineMode mode = first ? CombineMode::Replace : s.mode;
        first = false;
        switch (mode) {
        case CombineMode::Replace:
        case CombineMode::Complement: b = e; break;
        case CombineMode::Intersect:
            b = {std::max(b.x0, e.x0), std::max(b.y0, e.y0), std::min(b.x1, e.x1), std::min(b.y1, e.y1)};
            break;
        case CombineMode::Union:
        case CombineMode::Xor:
            // An empty box must not take part in the min and max: its zeros would stretch 50..60
            // to 0..60.
            if (b.empty())
                b = e;
            else if (!e.empty())
                b = {std::min(b.x0, e.x0), std::min(b.y0, e.y0), std::max(b.x1, e.x1), std::max(b.y1, e.y1)};
            break;
        case CombineMode::Exclude: break;
        }
    }
    return b;
}

// Draws one step's shape in opaque black with the operator the caller has set, so the same code
// adds, cuts or masks. An empty step draws nothing and leaves the surface as it was.
void FillStep(cairo_t* cr, const Region::Step& s)
{
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    if (s.infinite) {
        cairo_paint(cr);
    } else if (s.sub) {
        const cairo_operator_t op = cairo_get_operator(cr);
        // The nested region gets a group of its own because PaintRegion starts by clearing its
        // target, which would wipe the coverage gathered so far. The finished group is then
        // applied as a single shape.
        cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
        detail::PaintRegion(cr, *s.sub);
        cairo_pop_group_to_source(cr);
        cairo_set_operator(cr, op);
        cairo_paint(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
    } else if (!s.empty) {
        cairo_new_path(cr);
        detail::AppendPath(cr, s.path);
        cairo_set_fill_rule(cr, s.path.GetFillMode() == FillMode::Alternate ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
}

// The whole-pixel window around a rectangle, rounded outwards: X 2.5 with width 1 ends at 3.5 and
// gives pixels 2 and 3. A negative size becomes 0.
Rect WindowOf(const RectF& r)
{
    // Origins far out are kept (a region can lie anywhere); the size is
    // capped, which only matters for questions about huge rectangles.
    const double lim = double(1 << 30);
    const double x0 = std::clamp(std::floor(double(r.X)), -lim, lim);
    const double y0 = std::clamp(std::floor(double(r.Y)), -lim, lim);
    const double x1 = std::clamp(std::ceil(double(r.X) + r.Width), -lim, lim);
    const double y1 = std::clamp(std::ceil(double(r.Y) + r.Height), -lim, lim);
    const double w = std::min(x1 - x0, double(MaxWindow)), h = std::min(y1 - y0, double(MaxWindow));
    return Rect{int32_t(x0), int32_t(y0), int32_t(std::max(w, 0.0)), int32_t(std::max(h, 0.0))};
}

bool AnyCoverage(cairo_surface_t* s)
{
    cairo_surface_flush(s);
    const uint8_t* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (d[size_t(y) * size_t(stride) + size_t(x)])
                return true;
    return false;
}

} // namespace

namespace detail {

// Adds to cairo's current path without starting a new one, so FillStep clears it first. A curve
// holds its control points in p[0] and p[1] and its end in p[2].
void AppendPath(cairo_t* cr, const GraphicsPath& path)
{
    for (const auto& e : path.Elements()) {
        switch (e.op) {
        case GraphicsPath::Op::Move: cairo_move_to(cr, e.p[0].X, e.p[0].Y); break;
        case GraphicsPath::Op::Line: cairo_line_to(cr, e.p[0].X, e.p[0].Y); break;
        case GraphicsPath::Op::Curve: cairo_curve_to(cr, e.p[0].X, e.p[0].Y, e.p[1].X, e.p[1].Y, e.p[2].X, e.p[2].Y); break;
        case GraphicsPath::Op::Close: cairo_close_path(cr); break;
        }
    }
}

// Replays the steps, each mode mapped to a cairo operator over the coverage already there, after
// clearing the old contents. Antialiasing is off, so a path covers a pixel wholly or not at all,
// and readers can take a non-zero byte as inside.
void PaintRegion(cairo_t* cr, const Region& region)
{
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    bool first = true;
    for (const auto& s : region.Steps()) {
        const CombineMode mode = first ? CombineMode::Replace : s.mode;
        first = false;
        switch (mode) {
        case CombineMode::Replace:
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            FillStep(cr, s);
            break;
        case CombineMode::Union:
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            FillStep(cr, s);
            break;
        case CombineMode::Intersect:
            // FillStep draws nothing for an empty step, so the old coverage is cleared here to
            // make the intersection empty.
            if (s.empty) {
                cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
                cairo_paint(cr);
            } else {
                // Cairo does not bound DEST_IN by the shape, so pixels outside it are cleared too,
                // as an intersection needs.
                cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
                FillStep(cr, s);
            }
            break;
        case CombineMode::Exclude:
            cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
            FillStep(cr, s);
            break;
        case CombineMode::Xor:
            cairo_set_operator(cr, CAIRO_OPERATOR_XOR);
            FillStep(cr, s);
            break;
        case CombineMode::Complement: {
            // The new shape less what was there: keep the old coverage aside.
            cairo_surface_t* target = cairo_get_target(cr);
            cairo_surface_t* old = cairo_surface_create_similar_image(target, CAIRO_FORMAT_A8,
                cairo_image_surface_get_width(target), cairo_image_surface_get_height(target));
            cairo_t* c2 = cairo_create(old);
            cairo_set_source_surface(c2, target, 0, 0);
            cairo_set_operator(c2, CAIRO_OPERATOR_SOURCE);
            cairo_paint(c2);
            cairo_destroy(c2);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            FillStep(cr, s);
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            // The saved copy is in surface pixels, so it is applied without the context's matrix;
            // otherwise it would land shifted by the window's origin. The matrix goes back for the
            // steps that follow.
            cairo_identity_matrix(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
            cairo_mask_surface(cr, old, 0, 0);
            cairo_set_matrix(cr, &m);
            cairo_surface_destroy(old);
            break;
        }
        }
    }
    cairo_restore(cr);
}

// Paints the region into a new A8 surface whose pixel (0, 0) is the window's top left corner. The
// caller destroys the surface; an empty window gives null.
cairo_surface_t* RasteriseRegion(const Region& region, const Rect& window)
{
    if (window.Width <= 0 || window.Height <= 0)
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, window.Width, window.Height);
    cairo_t* cr = cairo_create(s);
    cairo_translate(cr, -window.X, -window.Y);
    PaintRegion(cr, region);
    cairo_destroy(cr);
    return s;
}

namespace {

// A whole number within the range of pixel coordinates.
bool WholePixelCoordinate(float v, int64_t& out)
{
    if (!(v >= -1e9f && v <= 1e9f) || v != std::floor(v))
        return false;
    out = static_cast<int64_t>(v);
    return true;
}

// The path's bounds when it is one axis-aligned rectangle with whole-pixel
// corners.
bool WholePixelRectangle(const GraphicsPath& path, int64_t box[4])
{
    PointF points[5];
    size_t count = 0;
    int moves = 0;
    for (const GraphicsPath::Element& e : path.Elements()) {
        if (e.op == GraphicsPath::Op::Curve || (e.op == GraphicsPath::Op::Move && ++moves > 1))
            return false;
        if (e.op == GraphicsPath::Op::Close)
            continue;
        if (count == 5)
            return false;
        points[count++] = e.p[0];
    }
    // A figure drawn back to its start repeats the first corner; the copy is dropped.
    if (count == 5 && points[4].X == points[0].X && points[4].Y == points[0].Y)
        --count;
    if (count != 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        const PointF a = points[i], b = points[(i + 1) % 4];
        // Corners that differ in both axes make a slanted side and equal corners make none; both
        // are refused. From (0,0) to (4,0) only X differs, so that side passes.
        if ((a.X == b.X) == (a.Y == b.Y)) // each side runs along one axis
            return false;
    }
    return WholePixelCoordinate(std::min(points[0].X, points[2].X), box[0]) &&
           WholePixelCoordinate(std::min(points[0].Y, points[2].Y), box[1]) &&
           WholePixelCoordinate(std::max(points[0].X, points[2].X), box[2]) &&
           WholePixelCoordinate(std::max(points[0].Y, points[2].Y), box[3]);
}

} // namespace

// Intersects the rectangles exactly into left, top, right and bottom, the last two exclusive.
// False means the shortcut does not apply, not that the region is empty. On true the box is
// inverted if the rectangles do not meet, so callers must compare the edges.
bool WholePixelBox(const Region& region, int64_t box[4])
{
    if (!region.IsIntersectionOnly())
        return false;
    constexpr int64_t kFar = int64_t(1) << 40;
    box[0] = box[1] = -kFar;
    box[2] = box[3] = kFar;
    for (const Region::Step& step : region.Steps()) {
        if (step.infinite)
            continue;
        int64_t r[4];
        if (!WholePixelRectangle(step.path, r))
            return false;
        box[0] = std::max(box[0], r[0]);
        box[1] = std::max(box[1], r[1]);
        box[2] = std::min(box[2], r[2]);
        box[3] = std::min(box[3], r[3]);
    }
    return true;
}

} // namespace detail

Region::Region()
{
    MakeInfinite();
}

Region::Region(const RectF& rect)
{
    GraphicsPath p;
    p.AddRectangle(rect);
    m_steps.push_back({CombineMode::Replace, false, !(rect.Width > 0 && rect.Height > 0), std::move(p), nullptr});
}

Region::Region(const Rect& r) : Region(RectF{float(r.X), float(r.Y), float(r.Width), float(r.Height)}) {}

Region::Region(const GraphicsPath& path)
{
    m_steps.push_back({CombineMode::Replace, false, path.IsEmpty(), path, nullptr});
}

void Region::MakeInfinite()
{
    m_steps.clear();
    m_steps.push_back({CombineMode::Replace, true, false, GraphicsPath(), nullptr});
}

void Region::MakeEmpty()
{
    m_steps.clear();
    m_steps.push_back({CombineMode::Replace, false, true, GraphicsPath(), nullptr});
}

Status Region::Combine(const Region& other, CombineMode mode)
{
    if (mode == CombineMode::Replace) {
        m_steps = other.m_steps;
        return Status::Ok;
    }
    if (mode == CombineMode::Intersect && other.IsIntersectionOnly()) {
        // An intersection of intersections is one list of steps, which the
        // whole-pixel shortcuts can read (an infinite step adds nothing).
        for (const Step& step : other.m_steps) {
            if (step.infinite)
                continue;
            Step s = step;
            s.mode = mode;
            m_steps.push_back(std::move(s));
        }
        return Status::Ok;
    }
    // A lone step can be copied straight in: as a first step its own mode was ignored, so it
    // simply takes the new one.
    if (other.m_steps.size() == 1) {
        Step s = other.m_steps.front();
        s.mode = mode;
        m_steps.push_back(std::move(s));
        return Status::Ok;
    }
    // Several steps must stay together as one shape. For A joined with (B less C), appending the
    // steps one by one would also cut C out of A.
    m_steps.push_back({mode, false, false, GraphicsPath(), std::make_shared<Region>(other)});
    return Status::Ok;
}

void Region::Transform(const Matrix& m)
{
    for (auto& s : m_steps) {
        s.path.Transform(m);
        if (s.sub) {
            // Copies of a region share the nested one through this pointer, so a copy is
            // transformed and the others keep their shape.
            auto copy = std::make_shared<Region>(*s.sub);
            copy->Transform(m);
            s.sub = std::move(copy);
        }
    }
}

bool Region::IsVisible(const RectF& rect) const
{
    if (!(rect.Width > 0 && rect.Height > 0))
        return false;
    const Rect w = WindowOf(rect);
    // A box of whole pixels answers without being rasterised.
    int64_t box[4];
    if (detail::WholePixelBox(*this, box))
        return w.Width > 0 && w.Height > 0 &&
               std::max<int64_t>(w.X, box[0]) < std::min<int64_t>(int64_t {w.X} + w.Width, box[2]) &&
               std::max<int64_t>(w.Y, box[1]) < std::min<int64_t>(int64_t {w.Y} + w.Height, box[3]);
    cairo_surface_t* s = detail::RasteriseRegion(*this, w);
    if (!s)
        return false;
    const bool any = AnyCoverage(s);
    cairo_surface_destroy(s);
    return any;
}

bool Region::IsVisible(PointF p) const
{
    // Floor rather than a cast, so that -0.5 falls in pixel -1 and not 0.
    const float x = std::floor(p.X), y = std::floor(p.Y);
    return IsVisible(RectF{x, y, 1, 1});
}

bool Region::IsInfinite() const
{
    return m_steps.size() == 1 && m_steps.front().infinite;
}

bool Region::IsEmpty() const
{
    if (IsInfinite())
        return false;
    const Box b = Bounds(*this);
    if (b.empty())
        return true;
    // A non-empty box still has to be checked against the pixels: a rectangle less itself keeps
    // its box but covers nothing.
    return !IsVisible(RectF{float(b.x0), float(b.y0), float(b.x1 - b.x0), float(b.y1 - b.y0)});
}

Rect Region::GetBounds() const
{
    // Rectangles on whole pixels (a clip to the view, a window) intersect
    // exactly: nothing to rasterise.
    int64_t box[4];
    constexpr int64_t kReach = int64_t(1) << 30;
    // Edges inside 2^30 keep the width and height within int, at most 2^31 - 2. An infinite region
    // fails here with its edges at 2^40 and is rasterised instead.
    if (detail::WholePixelBox(*this, box) && box[0] > -kReach && box[1] > -kReach && box[2] < kReach &&
        box[3] < kReach) {
        if (box[2] <= box[0] || box[3] <= box[1])
            return Rect{};
        return Rect{int(box[0]), int(box[1]), int(box[2] - box[0]), int(box[3] - box[1])};
    }
    const Box b = Bounds(*this);
    if (b.empty())
        return Rect{};
    const Rect w = WindowOf(RectF{float(b.x0), float(b.y0), float(b.x1 - b.x0), float(b.y1 - b.y0)});
    cairo_surface_t* s = detail::RasteriseRegion(*this, w);
    if (!s)
        return Rect{};
    cairo_surface_flush(s);
    const uint8_t* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    int x0 = std::numeric_limits<int>::max(), y0 = x0, x1 = std::numeric_limits<int>::min(), y1 = x1;
    for (int y = 0; y < w.Height; ++y)
        for (int x = 0; x < w.Width; ++x)
            if (d[size_t(y) * size_t(stride) + size_t(x)]) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    cairo_surface_destroy(s);
    if (x1 < x0)
        return Rect{};
    // x1 and y1 are the last covered pixels, hence the added 1: columns 3 to 7 are 5 wide.
    return Rect{w.X + x0, w.Y + y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Breaks the region into rectangles, joining rows with the same runs into one band. A 10 by 2 bar
// at the origin with a 4 by 3 bar under its left end gives {0,0,10,2} and {0,2,4,3}.
std::vector<Rect> Region::GetRegionScans() const
{
    std::vector<Rect> scans;
    const Box b = Bounds(*this);
    if (b.empty())
        return scans;
    const Rect w = WindowOf(RectF{float(b.x0), float(b.y0), float(b.x1 - b.x0), float(b.y1 - b.y0)});
    cairo_surface_t* s = detail::RasteriseRegion(*this, w);
    if (!s)
        return scans;
    cairo_surface_flush(s);
    const uint8_t* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // The rectangles of the band being grown start at bandStart.
    size_t bandStart = 0;
    std::vector<std::pair<int, int>> runs, bandRuns;
    for (int y = 0; y < w.Height; ++y) {
        const uint8_t* row = d + size_t(y) * size_t(stride);
        // A row like the one above continues its band (or its gap).
        if (y > 0 && std::memcmp(row, row - stride, size_t(w.Width)) == 0) {
            if (!bandRuns.empty())
                for (size_t i = bandStart; i < scans.size(); ++i)
                    ++scans[i].Height;
            continue;
        }
        runs.clear();
        for (int x = 0; x < w.Width;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < w.Width && row[x])
                ++x;
            runs.emplace_back(x0, x);
        }
        if (!runs.empty() && runs == bandRuns && bandStart < scans.size() &&
            scans.back().Y + scans.back().Height == w.Y + y) {
            for (size_t i = bandStart; i < scans.size(); ++i)
                ++scans[i].Height;
            continue;
        }
        // A new band starts here. A blank row adds no rectangles, so the blank rows after it
        // extend nothing and the next covered row opens a fresh band.
        bandStart = scans.size();
        bandRuns = runs;
        for (const auto& [x0, x1] : runs)
            scans.push_back(Rect{w.X + x0, w.Y + y, x1 - x0, 1});
    }
    cairo_surface_destroy(s);
    return scans;
}

// Tells whether the steps form one flat intersection, which WholePixelBox and Combine rely on. The
// first step's mode is ignored. Empty and nested steps are refused because their path does not
// describe their shape.
bool Region::IsIntersectionOnly() const
{
    for (size_t i = 0; i < m_steps.size(); ++i) {
        const Step& s = m_steps[i];
        if (i > 0 && s.mode != CombineMode::Intersect)
            return false;
        if (s.empty || s.sub)
            return false;
    }
    return true;
}

} // namespace plat::gdi
