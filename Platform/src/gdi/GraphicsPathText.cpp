// Glyph outlines as path figures: the text is laid out by pango into a cairo
// path on a scratch context over an unbounded recording surface, whose
// moves, lines, curves and closes become the path's elements.
#include <plat/gdi/Font.h>
#include <plat/gdi/GraphicsPath.h>

#include "PangoText.h"

#include <plat/Text.h>

#include <pango/pangocairo.h>

#include <cmath>

namespace plat::gdi {

namespace {

// The elements of a cairo path appended to a path's element list; a figure
// left open by the text library is closed as its glyph contour is.
void AppendCairoPath(const cairo_path_t& from, double dx, double dy, std::vector<GraphicsPath::Element>& to)
{
    using Op = GraphicsPath::Op;
    // A move with nothing drawn after it (cairo adds one after each close)
    // gives way to the next move and is dropped at the end.
    bool open = false, drawn = false;
    auto finish = [&] {
        if (open && drawn)
            to.push_back({Op::Close, {}});
        else if (open)
            to.pop_back();
        open = drawn = false;
    };
    for (int i = 0; i < from.num_data; i += from.data[i].header.length) {
        const cairo_path_data_t* d = &from.data[i];
        auto at = [d, dx, dy](int k) { return PointF{float(d[k].point.x + dx), float(d[k].point.y + dy)}; };
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
            finish();
            to.push_back({Op::Move, {at(1), {}, {}}});
            open = true;
            break;
        case CAIRO_PATH_LINE_TO:
            to.push_back({Op::Line, {at(1), {}, {}}});
            drawn = true;
            break;
        case CAIRO_PATH_CURVE_TO:
            to.push_back({Op::Curve, {at(1), at(2), at(3)}});
            drawn = true;
            break;
        case CAIRO_PATH_CLOSE_PATH:
            finish();
            break;
        }
    }
    finish();
}

} // namespace

Status GraphicsPath::AddString(const std::wstring& text, const std::wstring& family, int style, float emSize,
                               PointF origin, const StringFormat* format)
{
    if (!std::isfinite(emSize) || emSize <= 0 || emSize > 10000 || !std::isfinite(origin.X) ||
        !std::isfinite(origin.Y))
        return Keep(Status::InvalidParameter);
    if (text.empty())
        return Status::Ok;
    // The text library leaves out the glyphs that fall outside the
    // context's clip: a surface without bounds keeps every glyph of a long
    // text.
    cairo_surface_t* scratch = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout);
    PangoFontDescription* description = detail::Describe(Font(family, emSize, style, Unit::Pixel));
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    const std::string utf8 = plat::text::ToUtf8(text);
    pango_layout_set_text(layout, utf8.data(), int(utf8.size()));

    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    const double w = double(logical.width) / PANGO_SCALE, h = double(logical.height) / PANGO_SCALE;
    double x = origin.X, y = origin.Y;
    const StringAlignment align = format ? format->GetAlignment() : StringAlignment::Near;
    const StringAlignment lineAlign = format ? format->GetLineAlignment() : StringAlignment::Near;
    if (align == StringAlignment::Center)
        x -= w / 2;
    else if (align == StringAlignment::Far)
        x -= w;
    if (lineAlign == StringAlignment::Center)
        y -= h / 2;
    else if (lineAlign == StringAlignment::Far)
        y -= h;
    // Laid out at the origin and moved afterwards.
    cairo_move_to(cr, 0, 0);
    pango_cairo_layout_path(cr, layout);
    cairo_path_t* path = cairo_copy_path(cr);
    Status status = path->status == CAIRO_STATUS_SUCCESS ? Status::Ok : Status::GenericError;
    if (status == Status::Ok) {
        AppendCairoPath(*path, x, y, m_elements);
        m_open = false;
    }
    cairo_path_destroy(path);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return Keep(status);
}

} // namespace plat::gdi
