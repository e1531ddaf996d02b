/*
 * Carries the GDI-style font settings over to pango: Describe builds the description, and
 * ResolveFamily loads a font with it to see which family the system really picks.
 */
#include "PangoText.h"

#include <plat/Text.h>

#include <pango/pangocairo.h>

#include <algorithm>

namespace plat::gdi::detail {

PangoFontDescription* Describe(const Font& font)
{
    PangoFontDescription* d = pango_font_description_new();
    const std::string family = plat::text::ToUtf8(font.GetFamily());
    pango_font_description_set_family(d, family.empty() ? "Sans" : family.c_str());
    // Clamped so that zero or NaN-free but absurd sizes never reach pango; 12 pixels become 12 *
    // 1024 = 12288 pango units.
    const double px = std::clamp(double(font.GetPixelSize()), 0.1, 10000.0);
    pango_font_description_set_absolute_size(d, px * PANGO_SCALE);
    pango_font_description_set_weight(d, PangoWeight(std::clamp(font.GetWeight(), 100, 1000)));
    pango_font_description_set_style(d, (font.GetStyle() & FontStyleItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

std::string ResolveFamily(const Font& font)
{
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* ctx = pango_font_map_create_context(map);
    PangoFontDescription* d = Describe(font);
    PangoFont* f = pango_font_map_load_font(map, ctx, d);
    std::string name;
    // With no font loaded the name stays empty. The family string belongs to the description, so
    // it is copied before that is freed.
    if (f) {
        PangoFontDescription* got = pango_font_describe(f);
        if (const char* fam = pango_font_description_get_family(got))
            name = fam;
        pango_font_description_free(got);
        g_object_unref(f);
    }
    pango_font_description_free(d);
    g_object_unref(ctx);
    return name;
}

} // namespace plat::gdi::detail
