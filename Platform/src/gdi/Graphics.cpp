/*
 * Draws lines, shapes, images and text on a device context's cairo surface. Drawing methods hand a
 * lambda to Run, which sets clip, matrix, antialiasing and operator on the one shared context,
 * calls the lambda and restores the context; WriteOpaqueRows instead writes pixels straight to the
 * surface. The setters touch no cairo state: they store members that are read at the next drawing.
 * The clip is kept in device pixels, with a cached mask and bounds that must be dropped when it
 * changes. Keep records a failure until GetLastStatus reads it.
 */
#include <plat/gdi/Graphics.h>

#include <plat/Text.h>

#include "CairoPaths.h"
#include "PangoText.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace plat::gdi {

// One entry of the Save stack. Save fills it with a positional brace list, so the field order here
// has to match the order there, and a new piece of state needs a field here and a line in both
// Save and Restore.
struct Graphics::SavedState {
    GraphicsState id;
    Matrix world;
    // Already in device pixels, so Restore can put it back without regard to the transform. An
    // empty optional means that no clip is set.
    std::optional<Region> clip;
    SmoothingMode smoothing;
    InterpolationMode interpolation;
    TextRenderingHint textHint;
    CompositingMode compositing;
    Unit pageUnit;
};

namespace {

cairo_matrix_t ToCairo(const Matrix& m)
{
    const double* e = m.Elements();
    cairo_matrix_t c;
    cairo_matrix_init(&c, e[0], e[1], e[2], e[3], e[4], e[5]);
    return c;
}

Status FromCairo(cairo_status_t s)
{
    switch (s) {
    case CAIRO_STATUS_SUCCESS: return Status::Ok;
    case CAIRO_STATUS_NO_MEMORY: return Status::OutOfMemory;
    case CAIRO_STATUS_INVALID_MATRIX:
    case CAIRO_STATUS_INVALID_DASH: return Status::InvalidParameter;
    case CAIRO_STATUS_SURFACE_FINISHED: return Status::WrongState;
    default: return Status::GenericError;
    }
}

void SetColour(cairo_t* cr, ARGB c)
{
    cairo_set_source_rgba(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0, AlphaOf(c) / 255.0);
}

bool Finite(const RectF& r)
{
    return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Width) && std::isfinite(r.Height);
}

// Works in place on a 32-bit image surface. Each pixel is taken as a row vector of red, green,
// blue, alpha and 1 and multiplied by the matrix, so row 4 adds a constant; the fifth column is
// not used.
void ApplyColorMatrix(cairo_surface_t* s, const ColorMatrix& cm)
{
    // Cairo needs a flush before its pixels are touched directly and a mark_dirty afterwards, or
    // it may work from stale data.
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const float a = AlphaOf(p) / 255.0f;
            float in[5] = {0, 0, 0, a, 1};
            // Cairo stores premultiplied colour, while the matrix is meant for straight colour, so
            // the alpha is divided out first. Red 64 at alpha 128 becomes 0.5. A fully transparent
            // pixel has no colour to recover and enters as black, which also avoids a division by
            // zero.
            if (a > 0) {
                in[0] = RedOf(p) / 255.0f / a;
                in[1] = GreenOf(p) / 255.0f / a;
                in[2] = BlueOf(p) / 255.0f / a;
            }
            float out[4];
            for (int j = 0; j < 4; ++j) {
                float v = 0;
                for (int i = 0; i < 5; ++i)
                    v += in[i] * cm.m[i][j];
                // Clamping before the colour is multiplied by the new alpha keeps each stored
                // channel no larger than alpha, as premultiplied data requires, and keeps the
                // rounded value within a byte.
                out[j] = std::clamp(v, 0.0f, 1.0f);
            }
            auto byte = [](float v) { return uint8_t(std::lround(v * 255.0f)); };
            row[x] = MakeARGB(byte(out[3]), byte(out[0] * out[3]), byte(out[1] * out[3]), byte(out[2] * out[3]));
        }
    }
    cairo_surface_mark_dirty(s);
}

// Pixels within the key range (not premultiplied red, green and blue, each
// inclusive) become transparent.
void ApplyColorKey(cairo_surface_t* s, ARGB low, ARGB high)
{
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    auto within = [](uint32_t v, uint32_t lo, uint32_t hi) { return v >= lo && v <= hi; };
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = AlphaOf(p);
            // A transparent pixel needs no change, and the division by alpha below would fail on
            // it.
            if (a == 0)
                continue;
            // Back to straight colour, rounded to the byte the source held.
            auto straight = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            // The comparison uses straight colour because the key is given that way. A stored 64
            // at alpha 128 gives (64 * 255 + 64) / 128 = 128, so it matches a key range containing
            // 128. All three channels must fall in range; alpha plays no part in the match.
            if (within(straight(RedOf(p)), RedOf(low), RedOf(high)) &&
                within(straight(GreenOf(p)), GreenOf(low), GreenOf(high)) &&
                within(straight(BlueOf(p)), BlueOf(low), BlueOf(high)))
                row[x] = 0;
        }
    }
    cairo_surface_mark_dirty(s);
}

// The pen's width, dashes, caps, joins and miter limit on a context.
void ApplyPenShape(cairo_t* cr, const Pen& pen)
{
    double width = pen.GetWidth();
    // Written as a negation so that a NaN width also takes this branch, along with zero and
    // negative ones. Under a scale of 2, one device pixel maps back to 0.5 user units, which
    // becomes the width.
    if (!(width > 0)) {
        // A zero width is one device pixel, whatever the transform.
        double dx = 1, dy = 0;
        cairo_device_to_user_distance(cr, &dx, &dy);
        width = std::hypot(dx, dy);
    }
    cairo_set_line_width(cr, width);
    const auto& pattern = pen.GetDashPattern();
    if (pen.GetDashStyle() != DashStyle::Solid && !pattern.empty()) {
        std::vector<double> d(pattern.size());
        // Dash lengths and the offset are multiples of the pen width: a pattern of 3, 1 with width
        // 2 draws 6 on and 2 off. The lower limit keeps a very thin pen from shrinking its dashes
        // to almost nothing.
        const double unit = std::max(width, 1e-3);
        for (size_t i = 0; i < pattern.size(); ++i)
            d[i] = pattern[i] * unit;
        cairo_set_dash(cr, d.data(), int(d.size()), pen.GetDashOffset() * unit);
    } else {
        // The dash is cleared explicitly so that one set earlier on the same context cannot carry
        // over to a solid pen.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    switch (pen.GetLineCap()) {
    case LineCap::Square: cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE); break;
    case LineCap::Round: cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND); break;
    default: cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT); break;
    }
    switch (pen.GetLineJoin()) {
    case LineJoin::Bevel: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
    case LineJoin::Round: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
    default: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER); break;
    }
    cairo_set_miter_limit(cr, pen.GetMiterLimit());
}

// A whole number within the range of pixel coordinates.
bool WholePixelOffset(double v, int64_t& out)
{
    // NaN fails the range test because the comparison is negated. The range is tested before the
    // cast, as converting a double that does not fit an int64_t is undefined. 12.0 passes and 12.5
    // does not.
    if (!(v >= -1e9 && v <= 1e9) || v != std::floor(v))
        return false;
    out = static_cast<int64_t>(v);
    return true;
}

} // namespace

Graphics::Graphics(DeviceContext& dc) : m_dc(&dc)
{
    // A constructor cannot return a status, so the failure is left for GetLastStatus, and drawing
    // methods later report WrongState because there is no context.
    if (dc.IsClosed()) {
        m_lastStatus = Status::WrongState;
        return;
    }
    m_cr = cairo_create(dc.Surface());
}

Graphics::Graphics(Bitmap& bitmap)
{
    // Drawing on a bitmap goes through a device context that this object owns, so the rest of the
    // class needs no separate path for bitmaps. The destructor closes it.
    m_ownDc = DeviceContext::ForBitmap(bitmap);
    if (!m_ownDc) {
        m_lastStatus = Status::InvalidParameter;
        return;
    }
    m_dc = m_ownDc.get();
    m_cr = cairo_create(m_dc->Surface());
}

Graphics::~Graphics()
{
    // The cairo context is released before the owned device context is closed, since it draws on
    // that one's surface. A device context passed in by the caller is left open.
    if (m_cr)
        cairo_destroy(m_cr);
    if (m_clipMask)
        cairo_surface_destroy(m_clipMask);
    if (m_ownDc)
        m_ownDc->Close();
}

Status Graphics::Keep(Status s)
{
    // Success is not stored, so a later call that works does not hide an earlier failure. A second
    // failure replaces the first.
    if (s != Status::Ok)
        m_lastStatus = s;
    return s;
}

Status Graphics::GetLastStatus()
{
    // Reading clears the stored status, so the same failure is reported once.
    const Status s = m_lastStatus;
    m_lastStatus = Status::Ok;
    return s;
}

Status Graphics::Flush()
{
    if (!m_cr)
        return Keep(Status::WrongState);
    return Keep(m_dc->Flush());
}

// Maps world coordinates to device pixels: the world transform first, then the page unit's scale.
// Drawing, clipping and hit tests share this result, so that they agree on where a point lies.
Matrix Graphics::DeviceMatrix() const
{
    Matrix m = m_world;
    double scale = 1;
    const double dpi = m_dc ? m_dc->Dpi() : 96.0;
    // At 96 dpi a page unit of Point gives 96 / 72, so 72 units cover 96 pixels. Units not listed
    // keep a scale of 1.
    switch (m_pageUnit) {
    case Unit::Point: scale = dpi / 72.0; break;
    case Unit::Inch: scale = dpi; break;
    case Unit::Millimeter: scale = dpi / 25.4; break;
    case Unit::Document: scale = dpi / 300.0; break;
    default: break;
    }
    // Appending puts the scale after the world transform, so the world translation is measured in
    // page units as well: a shift of 72 points moves by 96 pixels at 96 dpi.
    if (scale != 1)
        m.Scale(float(scale), float(scale), MatrixOrder::Append);
    return m;
}

void Graphics::ApplyAntialias()
{
    const bool aa = m_smoothing == SmoothingMode::AntiAlias || m_smoothing == SmoothingMode::HighQuality;
    cairo_set_antialias(m_cr, aa ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void Graphics::ApplyPen(const Pen& pen)
{
    SetColour(m_cr, pen.GetColor());
    ApplyPenShape(m_cr, pen);
}


void Graphics::ApplyBrush(const Brush& brush)
{
    if (auto* solid = dynamic_cast<const SolidBrush*>(&brush)) {
        SetColour(m_cr, solid->GetColor());
    } else if (auto* tex = dynamic_cast<const TextureBrush*>(&brush)) {
        cairo_surface_t* s = tex->GetImage().ToCairoSurface();
        cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
        // The pattern holds its own reference to the surface, so this one can go at once. The same
        // holds below, where the context keeps the pattern after cairo_set_source.
        cairo_surface_destroy(s);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
        // Cairo's pattern matrix leads from user space to the image, the reverse of the brush's
        // transform, hence the inversion. If the transform has no inverse, the pattern keeps its
        // identity matrix.
        Matrix inv = tex->GetTransform();
        if (inv.Invert() == Status::Ok) {
            const cairo_matrix_t m = ToCairo(inv);
            cairo_pattern_set_matrix(p, &m);
        }
        cairo_set_source(m_cr, p);
        cairo_pattern_destroy(p);
    }
}

// Drops both values derived from the clip, the mask and the bounds. SetClip, ResetClip and Restore
// call it after changing m_clip; without that, drawing would go on using the old area.
void Graphics::InvalidateClipMask()
{
    m_deviceClipBounds.reset();
    if (m_clipMask) {
        cairo_surface_destroy(m_clipMask);
        m_clipMask = nullptr;
    }
}

// Builds the mask on first use and keeps it until InvalidateClipMask, so a run of drawings under
// one clip rasterises it once. The mask has the size of the device surface and its origin, so it
// is applied at 0, 0. The result stays owned by this object, and is null while no clip is set.
cairo_surface_t* Graphics::ClipMask()
{
    if (!m_clipMask && m_clip)
        m_clipMask = detail::RasteriseRegion(*m_clip, Rect{0, 0, m_dc->Width(), m_dc->Height()});
    return m_clipMask;
}

namespace {

// Whether cairo may clip to each step's path itself. Its aliased clip of a
// path of several figures (an area with a hole) lets horizontal and vertical
// strokes into the holes, so such clips go through the rasterised mask.
bool ClipStepsAreSingleFigures(const Region& clip)
{
    for (const Region::Step& step : clip.Steps()) {
        int figures = 0;
        // Each Move begins a figure, so the second one in a step settles the answer. The count
        // starts again for each step: two steps of one figure each still pass.
        for (const GraphicsPath::Element& e : step.path.Elements())
            if (e.op == GraphicsPath::Op::Move && ++figures > 1)
                return false;
    }
    return true;
}

} // namespace

template <class F>
Status Graphics::Run(F&& draw)
{
    if (!m_cr || m_dc->IsClosed())
        return Keep(Status::WrongState);
    cairo_save(m_cr);
    // The clip is stored in device pixels, so its paths have to be added under the identity
    // matrix; the world matrix is set after the clipping.
    cairo_identity_matrix(m_cr);
    bool masked = false;
    if (m_clip && !m_clip->IsInfinite()) {
        // Successive cairo_clip calls intersect, so a clip built purely from intersections can be
        // given to cairo one step at a time. Other combinations need the rasterised mask.
        // Antialiasing is off here so that clip edges fall on whole pixels.
        if (m_clip->IsIntersectionOnly() && ClipStepsAreSingleFigures(*m_clip)) {
            cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
            for (const auto& s : m_clip->Steps()) {
                // An infinite step removes nothing from an intersection.
                if (s.infinite)
                    continue;
                cairo_new_path(m_cr);
                detail::AppendPath(m_cr, s.path);
                // The fill rule belongs to each step's own path, so it is set again before every
                // cairo_clip.
                cairo_set_fill_rule(m_cr, s.path.GetFillMode() == FillMode::Alternate ? CAIRO_FILL_RULE_EVEN_ODD
                                                                                     : CAIRO_FILL_RULE_WINDING);
                cairo_clip(m_cr);
            }
        } else if (ClipMask()) {
            // The group covers the pixels the clip leaves, not the whole
            // surface.
            const Rect b = DeviceClipBounds();
            cairo_rectangle(m_cr, b.X, b.Y, b.Width, b.Height);
            cairo_clip(m_cr);
            masked = true;
            // Drawing now goes to a temporary surface. After the lambda it is popped as the source
            // and painted through the clip mask, which is what cuts it to a shape cairo was not
            // asked to clip itself.
            cairo_push_group(m_cr);
        }
    }
    const cairo_matrix_t m = ToCairo(DeviceMatrix());
    cairo_set_matrix(m_cr, &m);
    ApplyAntialias();
    cairo_set_operator(m_cr, m_compositing == CompositingMode::SourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_new_path(m_cr);
    Status st = draw();
    if (masked) {
        cairo_pop_group_to_source(m_cr);
        // The mask matches the surface pixel for pixel, so it must be painted without the world
        // matrix.
        cairo_identity_matrix(m_cr);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
        cairo_mask_surface(m_cr, m_clipMask, 0, 0);
    }
    const cairo_status_t cs = cairo_status(m_cr);
    cairo_restore(m_cr);
    // An error returned by the lambda takes precedence; cairo's own state is consulted only when
    // the lambda saw nothing wrong.
    if (st == Status::Ok)
        st = FromCairo(cs);
    return Keep(st);
}

Status Graphics::SetSmoothingMode(SmoothingMode mode)
{
    // An enum can hold a value outside its named constants through a cast, so the number is
    // checked. A rejected value leaves the earlier mode in place.
    if (int(mode) < 0 || int(mode) > 4)
        return Keep(Status::InvalidParameter);
    m_smoothing = mode;
    return Status::Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode)
{
    if (int(mode) < 0 || int(mode) > 7)
        return Keep(Status::InvalidParameter);
    m_interpolation = mode;
    return Status::Ok;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint)
{
    if (int(hint) < 0 || int(hint) > 5)
        return Keep(Status::InvalidParameter);
    m_textHint = hint;
    return Status::Ok;
}

Status Graphics::SetCompositingMode(CompositingMode mode)
{
    m_compositing = mode;
    return Status::Ok;
}

Status Graphics::SetPageUnit(Unit unit)
{
    if (unit == Unit::World)
        return Keep(Status::InvalidParameter);
    m_pageUnit = unit;
    return Status::Ok;
}

Status Graphics::SetTransform(const Matrix& m)
{
    // GetClip and GetClipBounds need the inverse of the device matrix, and cairo refuses a matrix
    // without one, so such a transform is turned away here and the previous one stays.
    if (!m.IsInvertible())
        return Keep(Status::InvalidParameter);
    m_world = m;
    return Status::Ok;
}

Status Graphics::ResetTransform()
{
    m_world.Reset();
    return Status::Ok;
}

Status Graphics::TranslateTransform(float dx, float dy, MatrixOrder order)
{
    // A translation leaves the determinant as it was, so the result needs no check for an inverse;
    // ScaleTransform does need one.
    m_world.Translate(dx, dy, order);
    return Status::Ok;
}

Status Graphics::ScaleTransform(float sx, float sy, MatrixOrder order)
{
    // Works on a copy and lets SetTransform judge it, because a factor of 0 flattens the matrix.
    // On refusal m_world is untouched.
    Matrix m = m_world;
    m.Scale(sx, sy, order);
    return SetTransform(m);
}

Status Graphics::RotateTransform(float degrees, MatrixOrder order)
{
    m_world.Rotate(degrees, order);
    return Status::Ok;
}

// The region comes in world coordinates and is converted to device pixels with the transform of
// this moment. Transforms set later therefore do not move the clip. The other overloads end here.
Status Graphics::SetClip(const Region& region, CombineMode mode)
{
    Region r = region;
    r.Transform(DeviceMatrix());
    if (mode == CombineMode::Replace || !m_clip) {
        Region base;
        if (mode == CombineMode::Replace)
            m_clip = std::move(r);
        else {
            base.Combine(r, mode);
            m_clip = std::move(base);
        }
    } else {
        // Both regions are in device pixels at this point, so they can be combined directly.
        const Status s = m_clip->Combine(r, mode);
        if (s != Status::Ok)
            return Keep(s);
    }
    InvalidateClipMask();
    return Status::Ok;
}

Status Graphics::SetClip(const RectF& rect, CombineMode mode)
{
    if (!Finite(rect))
        return Keep(Status::InvalidParameter);
    return SetClip(Region(rect), mode);
}

Status Graphics::SetClip(const Rect& rect, CombineMode mode)
{
    return SetClip(Region(rect), mode);
}

Status Graphics::SetClip(const GraphicsPath& path, CombineMode mode)
{
    return SetClip(Region(path), mode);
}

Status Graphics::ResetClip()
{
    m_clip.reset();
    InvalidateClipMask();
    return Status::Ok;
}

// The reverse of SetClip: the stored device region is mapped back through the current matrix, so
// after a change of transform the caller gets other coordinates than were passed in, for the same
// pixels. With no clip the answer is an infinite region.
Status Graphics::GetClip(Region& region) const
{
    if (!m_clip) {
        region.MakeInfinite();
        return Status::Ok;
    }
    Matrix inv = DeviceMatrix();
    if (inv.Invert() != Status::Ok)
        return Status::InvalidParameter;
    region = *m_clip;
    region.Transform(inv);
    return Status::Ok;
}

bool Graphics::IsClipEmpty() const
{
    if (!m_dc)
        return true;
    // The surface's own rectangle takes part, so a clip that lies wholly outside the surface
    // counts as empty even though it has an area.
    Region r(Rect{0, 0, m_dc->Width(), m_dc->Height()});
    if (m_clip)
        r.Intersect(*m_clip);
    return r.IsEmpty();
}

bool Graphics::IsVisibleOnDevice(const RectF& device) const
{
    if (!m_dc)
        return false;
    Region r(Rect{0, 0, m_dc->Width(), m_dc->Height()});
    if (m_clip)
        r.Intersect(*m_clip);
    return r.IsVisible(device);
}

bool Graphics::IsVisible(PointF p) const
{
    const PointF d = DeviceMatrix().Transform(p);
    if (!std::isfinite(d.X) || !std::isfinite(d.Y))
        return false;
    // Tests the whole device pixel that holds the point: 10.7 across falls in the pixel from 10 to
    // 11. The finite check comes first because that rectangle would mean nothing for NaN or
    // infinity.
    return IsVisibleOnDevice(RectF{std::floor(d.X), std::floor(d.Y), 1, 1});
}

bool Graphics::IsVisible(const RectF& rect) const
{
    if (!Finite(rect))
        return false;
    // The rectangle's device bounds.
    PointF c[4] = {{rect.X, rect.Y}, {rect.X + rect.Width, rect.Y}, {rect.X, rect.Y + rect.Height},
                   {rect.X + rect.Width, rect.Y + rect.Height}};
    // All four corners are mapped, since after a rotation any of them may be the outermost. The
    // test then uses their bounding box, so a rotated rectangle can count as visible when just a
    // corner of that box meets the clip.
    DeviceMatrix().Transform(c, 4);
    float x0 = c[0].X, y0 = c[0].Y, x1 = c[0].X, y1 = c[0].Y;
    for (const auto& p : c) {
        x0 = std::min(x0, p.X);
        y0 = std::min(y0, p.Y);
        x1 = std::max(x1, p.X);
        y1 = std::max(y1, p.Y);
    }
    return IsVisibleOnDevice(RectF{x0, y0, x1 - x0, y1 - y0});
}

Rect Graphics::DeviceClipBounds() const
{
    // Computed on demand and kept until InvalidateClipMask, even though the method is const. It
    // needs m_dc, which GetClipBounds checks first and Run has already used.
    if (!m_deviceClipBounds) {
        Region r(Rect{0, 0, m_dc->Width(), m_dc->Height()});
        if (m_clip)
            r.Intersect(*m_clip);
        m_deviceClipBounds = r.GetBounds();
    }
    return *m_deviceClipBounds;
}

// The clip's device bounds expressed in world coordinates. Under a rotation this is the box around
// the turned rectangle and so larger than the clip. Without a device, or with a matrix that has no
// inverse, the rectangle is empty.
RectF Graphics::GetClipBounds() const
{
    if (!m_dc)
        return RectF{};
    const Rect b = DeviceClipBounds();
    Matrix inv = DeviceMatrix();
    if (inv.Invert() != Status::Ok)
        return RectF{};
    PointF c[4] = {{float(b.X), float(b.Y)}, {float(b.X + b.Width), float(b.Y)}, {float(b.X), float(b.Y + b.Height)},
                   {float(b.X + b.Width), float(b.Y + b.Height)}};
    inv.Transform(c, 4);
    float x0 = c[0].X, y0 = c[0].Y, x1 = c[0].X, y1 = c[0].Y;
    for (const auto& p : c) {
        x0 = std::min(x0, p.X);
        y0 = std::min(y0, p.Y);
        x1 = std::max(x1, p.X);
        y1 = std::max(y1, p.Y);
    }
    return RectF{x0, y0, x1 - x0, y1 - y0};
}

// Going through Run means that clearing respects the clip instead of always covering the surface.
Status Graphics::Clear(ARGB colour)
{
    return Run([&] {
        cairo_identity_matrix(m_cr);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
        SetColour(m_cr, colour);
        cairo_paint(m_cr);
        return Status::Ok;
    });
}

Status Graphics::DrawLine(const Pen& pen, PointF a, PointF b)
{
    const PointF pts[2] = {a, b};
    return DrawLines(pen, pts, 2);
}

Status Graphics::DrawLines(const Pen& pen, const PointF* points, int count)
{
    if (points == nullptr || count < 2)
        return Keep(Status::InvalidParameter);
    return Run([&] {
        cairo_move_to(m_cr, points[0].X, points[0].Y);
        for (int i = 1; i < count; ++i)
            cairo_line_to(m_cr, points[i].X, points[i].Y);
        // The pen may follow the path: cairo transforms points as they are added, while width and
        // dashes are read at the stroke.
        ApplyPen(pen);
        cairo_stroke(m_cr);
        return Status::Ok;
    });
}

Status Graphics::DrawPolygon(const Pen& pen, const PointF* points, int count)
{
    if (points == nullptr || count < 2)
        return Keep(Status::InvalidParameter);
    return Run([&] {
        cairo_move_to(m_cr, points[0].X, points[0].Y);
        for (int i = 1; i < count; ++i)
            cairo_line_to(m_cr, points[i].X, points[i].Y);
        // Closing the path joins the last point to the first with the pen's line join, where an
        // extra line back to the start would leave two caps.
        cairo_close_path(m_cr);
        ApplyPen(pen);
        cairo_stroke(m_cr);
        return Status::Ok;
    });
}

Status Graphics::DrawRectangle(const Pen& pen, const RectF& rect)
{
    if (!Finite(rect))
        return Keep(Status::InvalidParameter);
    return Run([&] {
        cairo_rectangle(m_cr, rect.X, rect.Y, rect.Width, rect.Height);
        ApplyPen(pen);
        cairo_stroke(m_cr);
        return Status::Ok;
    });
}

Status Graphics::DrawEllipse(const Pen& pen, const RectF& rect)
{
    GraphicsPath p;
    p.AddEllipse(rect);
    return DrawPath(pen, p);
}

Status Graphics::DrawPath(const Pen& pen, const GraphicsPath& path)
{
    return Run([&] {
        detail::AppendPath(m_cr, path);
        ApplyPen(pen);
        cairo_stroke(m_cr);
        return Status::Ok;
    });
}

Status Graphics::FillRectangle(const Brush& brush, const RectF& rect)
{
    if (!Finite(rect))
        return Keep(Status::InvalidParameter);
    return Run([&] {
        cairo_rectangle(m_cr, rect.X, rect.Y, rect.Width, rect.Height);
        ApplyBrush(brush);
        cairo_fill(m_cr);
        return Status::Ok;
    });
}

Status Graphics::FillPolygon(const Brush& brush, const PointF* points, int count, FillMode mode)
{
    if (points == nullptr || count < 1)
        return Keep(Status::InvalidParameter);
    return Run([&] {
        cairo_move_to(m_cr, points[0].X, points[0].Y);
        for (int i = 1; i < count; ++i)
            cairo_line_to(m_cr, points[i].X, points[i].Y);
        cairo_close_path(m_cr);
        cairo_set_fill_rule(m_cr, mode == FillMode::Alternate ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        ApplyBrush(brush);
        cairo_fill(m_cr);
        return Status::Ok;
    });
}

Status Graphics::FillPolygon(const Brush& brush, const Point* points, int count, FillMode mode)
{
    if (points == nullptr || count < 1)
        return Keep(Status::InvalidParameter);
    // Integer points are converted so that one overload does the drawing. The count was checked
    // above, since a negative one would become a huge size in the cast.
    std::vector<PointF> f(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        f[size_t(i)] = PointF{float(points[i].X), float(points[i].Y)};
    return FillPolygon(brush, f.data(), count, mode);
}

Status Graphics::FillEllipse(const Brush& brush, const RectF& rect)
{
    GraphicsPath p;
    p.AddEllipse(rect);
    return FillPath(brush, p);
}

Status Graphics::FillPath(const Brush& brush, const GraphicsPath& path)
{
    return Run([&] {
        detail::AppendPath(m_cr, path);
        cairo_set_fill_rule(m_cr, path.GetFillMode() == FillMode::Alternate ? CAIRO_FILL_RULE_EVEN_ODD
                                                                            : CAIRO_FILL_RULE_WINDING);
        ApplyBrush(brush);
        cairo_fill(m_cr);
        return Status::Ok;
    });
}

Status Graphics::FillRegion(const Brush& brush, const Region& region)
{
    // The region is turned into a device-space mask before Run, so it may have holes or several
    // parts that a single cairo path could not express.
    Region device = region;
    device.Transform(DeviceMatrix());
    cairo_surface_t* mask = detail::RasteriseRegion(device, Rect{0, 0, m_dc ? m_dc->Width() : 0, m_dc ? m_dc->Height() : 0});
    if (!mask)
        return Keep(Status::WrongState);
    const Status s = Run([&] {
        // The order matters: cairo_set_source fixes a pattern to the matrix in force at the call.
        // The brush is set under the world matrix so a texture follows the transform, and the
        // identity is set afterwards so the mask lands on its device pixels.
        ApplyBrush(brush);
        cairo_identity_matrix(m_cr);
        cairo_mask_surface(m_cr, mask, 0, 0);
        return Status::Ok;
    });
    // Freed after Run, whatever it returned, because the lambda uses the mask while it runs.
    cairo_surface_destroy(mask);
    return s;
}

// Renders a pen stroke once into an 8-bit coverage surface that PaintMask can paint repeatedly
// with different brushes and offsets. Path units are taken as mask pixels. The mask comes back
// empty for an unusable path, for a stroke without extent and when the surface cannot be created.
PathMask PathMask::Stroke(const GraphicsPath& path, const Pen& pen, bool antialias)
{
    PathMask mask;
    for (const auto& e : path.Elements())
        for (const PointF& p : e.p)
            if (!std::isfinite(p.X) || !std::isfinite(p.Y) || std::fabs(p.X) > 1e7f || std::fabs(p.Y) > 1e7f)
                return mask;
    // Shared by the measuring pass and the drawing pass, so both see the same path, pen and
    // antialiasing and the measured box fits what is drawn.
    auto shape = [&](cairo_t* cr) {
        cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_new_path(cr);
        detail::AppendPath(cr, path);
        ApplyPenShape(cr, pen);
    };
    // The pixels the shape may touch, with two to spare on every side.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    {
        // Stroke extents do not depend on the surface's size, so one pixel is enough to measure
        // with.
        cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* cr = cairo_create(probe);
        shape(cr);
        cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
        cairo_destroy(cr);
        cairo_surface_destroy(probe);
    }
    // Written as a negation so that NaN extents are turned away with empty ones.
    if (!(x1 > x0 && y1 > y0))
        return mask;
    // With extents from 10.3 to 20.6, left is 10 - 2 = 8 and the width is 21 + 2 - 8 = 15, so the
    // mask covers pixels 8 to 22.
    const int left = int(std::floor(x0)) - 2, top = int(std::floor(y0)) - 2;
    const int width = int(std::ceil(x1)) + 2 - left, height = int(std::ceil(y1)) + 2 - top;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return mask;
    }
    cairo_t* cr = cairo_create(surface);
    // A whole-pixel move, exact in the context's double arithmetic, so the
    // points fall on the rasteriser's grid as they do on the surface.
    cairo_translate(cr, -left, -top);
    shape(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // The shared pointer takes over the surface and destroys it with the last copy of the mask, so
    // copying a mask shares its pixels.
    mask.m_surface = std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy);
    mask.m_bounds = Rect{left, top, width, height};
    return mask;
}

size_t PathMask::ByteSize() const
{
    // The stride is used and not the width, since cairo pads rows, so this is the memory really
    // held by the pixels.
    return m_surface ? size_t(cairo_image_surface_get_stride(m_surface.get())) * size_t(m_bounds.Height) : 0;
}

Status Graphics::PaintMask(const Brush& brush, const PathMask& mask, int dx, int dy)
{
    // An empty mask has nothing to paint and counts as success, so a caller need not check what
    // Stroke returned.
    if (mask.IsEmpty())
        return Status::Ok;
    return Run([&] {
        ApplyBrush(brush);
        // The mask's pixel 0, 0 stands for the corner of its bounds, so adding the bounds puts the
        // stroke back where the path had it, moved by dx and dy. Both are in world units, and the
        // current transform applies to them.
        cairo_mask_surface(m_cr, mask.m_surface.get(), double(mask.m_bounds.X) + dx, double(mask.m_bounds.Y) + dy);
        return Status::Ok;
    });
}

Status Graphics::DrawImage(const Bitmap& image, const RectF& dest, const RectF& source, const ImageAttributes* attributes)
{
    if (image.Width() <= 0 || !Finite(dest) || !Finite(source) || !(source.Width > 0 && source.Height > 0))
        return Keep(Status::InvalidParameter);
    cairo_surface_t* img = image.ToCairoSurface();
    double alpha = 1;
    // The key runs before the matrix, so it is compared with the image's own colours and not with
    // recoloured ones.
    if (attributes && attributes->HasColorKey())
        ApplyColorKey(img, attributes->GetColorKeyLow(), attributes->GetColorKeyHigh());
    if (attributes && attributes->HasColorMatrix()) {
        const ColorMatrix& cm = attributes->GetColorMatrix();
        ColorMatrix alphaOnly;
        // A matrix that differs from a default one just in its alpha factor can be handled by
        // painting with that alpha, which saves the pass over the pixels. A factor of 0.5 paints
        // at half strength; values outside 0 to 1 are clamped.
        alphaOnly.m[3][3] = cm.m[3][3];
        bool onlyAlpha = true;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                onlyAlpha = onlyAlpha && cm.m[i][j] == alphaOnly.m[i][j];
        if (onlyAlpha)
            alpha = std::clamp(double(cm.m[3][3]), 0.0, 1.0);
        else
            ApplyColorMatrix(img, cm);
    }
    const Status s = Run([&] {
        // Cairo applies the last call first: the source corner moves to the origin, is scaled,
        // then moves to the destination. For a source of 10, 10, 50, 50 and a destination of 100,
        // 0, 100, 100 the scale is 2, so source x 10 lands on 100 and 60 on 200.
        cairo_translate(m_cr, dest.X, dest.Y);
        cairo_scale(m_cr, dest.Width / source.Width, dest.Height / source.Height);
        cairo_translate(m_cr, -source.X, -source.Y);
        cairo_set_source_surface(m_cr, img, 0, 0);
        cairo_pattern_t* p = cairo_get_source(m_cr);
        // Filters sample beyond the image at its edges. Repeating the edge pixels there keeps a
        // scaled image from fading into transparency along its border.
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        switch (m_interpolation) {
        case InterpolationMode::NearestNeighbor: cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST); break;
        case InterpolationMode::HighQuality:
        case InterpolationMode::HighQualityBicubic:
        case InterpolationMode::HighQualityBilinear:
        case InterpolationMode::Bicubic: cairo_pattern_set_filter(p, CAIRO_FILTER_BEST); break;
        default: cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD); break;
        }
        // The matrix now maps source coordinates, so clipping to the source rectangle confines the
        // painting to the destination and keeps the rest of the image out.
        cairo_rectangle(m_cr, source.X, source.Y, source.Width, source.Height);
        cairo_clip(m_cr);
        cairo_paint_with_alpha(m_cr, alpha);
        return Status::Ok;
    });
    cairo_surface_destroy(img);
    return s;
}

// A direct route to the surface memory that bypasses Run. It works for a 32-bit image surface, a
// transform that is a whole-pixel shift and a clip that is a single pixel box. Otherwise it
// returns NotImplemented before writing anything and without Keep, so a caller can choose another
// way and no failure is recorded.
Status Graphics::WriteOpaqueRows(int x, int y, int width, int height, const OpaqueRowWriter& write)
{
    if (!m_cr || m_dc->IsClosed())
        return Keep(Status::WrongState);
    if (width <= 0 || height <= 0)
        return Keep(Status::InvalidParameter);
    cairo_surface_t* surface = m_dc->Surface();
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return Status::NotImplemented;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return Status::NotImplemented;
    const Matrix device = DeviceMatrix();
    const double* m = device.Elements();
    int64_t tx = 0, ty = 0;
    // The first four elements must be exactly the identity, since any scale or rotation would need
    // resampling.
    if (m[0] != 1.0 || m[1] != 0.0 || m[2] != 0.0 || m[3] != 1.0 || !WholePixelOffset(m[4], tx) || !WholePixelOffset(m[5], ty))
        return Status::NotImplemented;
    // The image's place on the surface, cut to the surface and the clip.
    const int64_t left = x + tx, top = y + ty;
    // The box holds left, top, right and bottom, with right and bottom exclusive. The sums are
    // 64-bit, so a large position plus a size cannot overflow before it is cut to the surface.
    int64_t box[4] = {std::max<int64_t>(left, 0), std::max<int64_t>(top, 0),
                      std::min<int64_t>(left + width, cairo_image_surface_get_width(surface)),
                      std::min<int64_t>(top + height, cairo_image_surface_get_height(surface))};
    int64_t clip[4];
    if (m_clip && !detail::WholePixelBox(*m_clip, clip))
        return Status::NotImplemented;
    if (m_clip) {
        box[0] = std::max(box[0], clip[0]);
        box[1] = std::max(box[1], clip[1]);
        box[2] = std::min(box[2], clip[2]);
        box[3] = std::min(box[3], clip[3]);
    }
    // Nothing visible remains, which is a success, and the writer is not called.
    if (box[0] >= box[2] || box[1] >= box[3])
        return Status::Ok;
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    if (!data)
        return Keep(Status::WrongState);
    // With the image's left edge at -10 and a width of 100 on a wide enough surface, the box
    // starts at 0, so first is 10 and count is 90.
    const int first = static_cast<int>(box[0] - left), count = static_cast<int>(box[2] - box[0]);
    // The writer gets the row and first column relative to the image, the number of pixels, and a
    // pointer to the first one to fill. It must stay within count pixels, as the clip is enforced
    // by these numbers alone.
    for (int64_t row = box[1]; row < box[3]; ++row)
        write(static_cast<int>(row - top), first, count,
              reinterpret_cast<uint32_t*>(data + size_t(row) * size_t(stride)) + box[0]);
    cairo_surface_mark_dirty_rectangle(surface, static_cast<int>(box[0]), static_cast<int>(box[1]), count,
                                       static_cast<int>(box[3] - box[1]));
    return Status::Ok;
}

Status Graphics::DrawImage(const Bitmap& image, const RectF& dest)
{
    return DrawImage(image, dest, RectF{0, 0, float(image.Width()), float(image.Height())});
}

Status Graphics::DrawImage(const Bitmap& image, int x, int y, int width, int height)
{
    return DrawImage(image, RectF{float(x), float(y), float(width), float(height)});
}

// Lays out text once for both drawing and measuring, so the two agree. With a brush the text is
// painted, with a box its logical bounds are stored. Without hasRect the layout gives just an
// origin, and its size is ignored.
Status Graphics::Text(const std::wstring& text, const Font& font, const RectF& layout, bool hasRect,
                      const StringFormat* format, const Brush* brush, RectF* box)
{
    if (!Finite(layout))
        return Keep(Status::InvalidParameter);
    auto body = [&] {
        PangoLayout* lay = pango_cairo_create_layout(m_cr);
        cairo_font_options_t* opts = cairo_font_options_create();
        const bool mono = m_textHint == TextRenderingHint::SingleBitPerPixel ||
                          m_textHint == TextRenderingHint::SingleBitPerPixelGridFit;
        cairo_font_options_set_antialias(opts, mono ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
        // With metrics hinting off, glyph advances are not rounded to whole pixels, so text keeps
        // its proportions under a scale.
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(pango_layout_get_context(lay), opts);
        cairo_font_options_destroy(opts);
        // Pango may have cached results from the old font options, and the layout has to be told
        // that its context changed.
        pango_layout_context_changed(lay);

        PangoFontDescription* desc = detail::Describe(font);
        // The layout copies the description, so it can be freed right after.
        pango_layout_set_font_description(lay, desc);
        pango_font_description_free(desc);
        const std::string utf8 = plat::text::ToUtf8(text);
        pango_layout_set_text(lay, utf8.data(), int(utf8.size()));
        if (font.GetStyle() & (FontStyleUnderline | FontStyleStrikeout)) {
            PangoAttrList* attrs = pango_attr_list_new();
            if (font.GetStyle() & FontStyleUnderline)
                pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (font.GetStyle() & FontStyleStrikeout)
                pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
            pango_layout_set_attributes(lay, attrs);
            pango_attr_list_unref(attrs);
        }
        const StringAlignment align = format ? format->GetAlignment() : StringAlignment::Near;
        const StringAlignment lineAlign = format ? format->GetLineAlignment() : StringAlignment::Near;
        // Wrapping needs a rectangle with a positive width and a format without the no-wrap flag.
        // When it applies, pango aligns the lines within that width; when not, the block is
        // shifted by hand further down.
        const bool wrap = hasRect && layout.Width > 0 && !(format && (format->GetFormatFlags() & StringFormatFlagsNoWrap));
        const PangoAlignment pa = align == StringAlignment::Center ? PANGO_ALIGN_CENTER
                                  : align == StringAlignment::Far  ? PANGO_ALIGN_RIGHT
                                                                   : PANGO_ALIGN_LEFT;
        pango_layout_set_alignment(lay, pa);
        if (wrap) {
            // Pango counts in units of 1 / PANGO_SCALE, which is 1024. Limiting the width to a
            // million keeps the product near 1.02e9, within an int.
            pango_layout_set_width(lay, int(std::min(double(layout.Width), 1e6) * PANGO_SCALE));
            pango_layout_set_wrap(lay, PANGO_WRAP_WORD_CHAR);
        }
        PangoRectangle ink, logical;
        pango_layout_get_extents(lay, &ink, &logical);
        const double w = double(logical.width) / PANGO_SCALE, h = double(logical.height) / PANGO_SCALE;
        double x = layout.X, y = layout.Y;
        const bool hasWidth = hasRect && layout.Width > 0;
        const bool hasHeight = hasRect && layout.Height > 0;
        // With a width of 200 and text 80 wide, centring moves x by 60. With no width the room is
        // 0 and the move is -40, so the text is centred on the origin itself.
        if (!wrap) {
            const double room = hasWidth ? layout.Width : 0;
            if (align == StringAlignment::Center)
                x += (room - w) / 2;
            else if (align == StringAlignment::Far)
                x += room - w;
        }
        const double roomY = hasHeight ? layout.Height : 0;
        if (lineAlign == StringAlignment::Center)
            y += (roomY - h) / 2;
        else if (lineAlign == StringAlignment::Far)
            y += roomY - h;
        if (box) {
            // For wrapped text pango's own alignment shows up as an offset in logical.x, so it has
            // to be added to give the true left edge.
            const double left = x + double(logical.x) / PANGO_SCALE;
            *box = RectF{float(left), float(y), float(w), float(h)};
        }
        if (brush) {
            ApplyBrush(*brush);
            cairo_move_to(m_cr, x, y);
            pango_cairo_show_layout(m_cr, lay);
        }
        g_object_unref(lay);
        return Status::Ok;
    };
    if (brush)
        return Run(body);
    if (!m_cr)
        return Keep(Status::WrongState);
    // Measuring changes no pixels, so it skips Run's clip and group, but it still needs the device
    // matrix because the layout is created from this context.
    cairo_save(m_cr);
    const cairo_matrix_t m = ToCairo(DeviceMatrix());
    cairo_set_matrix(m_cr, &m);
    const Status s = body();
    cairo_restore(m_cr);
    return Keep(s);
}

Status Graphics::DrawString(const std::wstring& text, const Font& font, const RectF& layout,
                            const StringFormat* format, const Brush& brush)
{
    return Text(text, font, layout, true, format, &brush, nullptr);
}

Status Graphics::DrawString(const std::wstring& text, const Font& font, PointF origin, const StringFormat* format,
                            const Brush& brush)
{
    return Text(text, font, RectF{origin.X, origin.Y, 0, 0}, false, format, &brush, nullptr);
}

Status Graphics::MeasureString(const std::wstring& text, const Font& font, const RectF& layout,
                               const StringFormat* format, RectF& box)
{
    return Text(text, font, layout, true, format, nullptr, &box);
}

GraphicsState Graphics::Save()
{
    // Ids come from a counter that Restore does not wind back, so an id that was used up is not
    // handed out again for a newer state.
    const GraphicsState id = m_nextState++;
    m_states.push_back({id, m_world, m_clip, m_smoothing, m_interpolation, m_textHint, m_compositing, m_pageUnit});
    return id;
}

// Returns to the state saved under the id and discards it with those saved after it. After three
// saves, restoring the second leaves the first, and the third id then gives InvalidParameter.
Status Graphics::Restore(GraphicsState state)
{
    auto it = std::find_if(m_states.begin(), m_states.end(), [&](const SavedState& s) { return s.id == state; });
    if (it == m_states.end())
        return Keep(Status::InvalidParameter);
    m_world = it->world;
    m_clip = it->clip;
    m_smoothing = it->smoothing;
    m_interpolation = it->interpolation;
    m_textHint = it->textHint;
    m_compositing = it->compositing;
    m_pageUnit = it->pageUnit;
    // Runs after the members are copied, since it destroys the entry that the iterator points to.
    m_states.erase(it, m_states.end());
    // The clip may have changed, so the mask and bounds made for the previous one are no longer
    // valid.
    InvalidateClipMask();
    return Status::Ok;
}

void ShutdownDrawing()
{
    // Only the font map is let go: fontconfig's FcFini and cairo's reset of
    // its static data both abort when the text library or a finished surface
    // still holds a reference, and what they would free stays reachable.
    pango_cairo_font_map_set_default(nullptr);
}

} // namespace plat::gdi
