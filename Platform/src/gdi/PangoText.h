// Internal: fonts through pango.
#pragma once

#include <plat/gdi/Font.h>

#include <pango/pango.h>

#include <string>

namespace plat::gdi::detail {

// A new description of the font at its pixel size; free with
// pango_font_description_free.
PangoFontDescription* Describe(const Font& font);

// The family the font machinery picks for the font's name.
std::string ResolveFamily(const Font& font);

} // namespace plat::gdi::detail
