/*
 * Holds a font's family, size, unit and style, and gives its size in pixels and its resolved
 * family name.
 */
#include <plat/gdi/Font.h>

#include <plat/Text.h>

#include "PangoText.h"

namespace plat::gdi {

Font::Font(std::wstring family, float size, int style, Unit unit)
    : m_family(std::move(family)), m_size(size), m_style(style), m_unit(unit),
      m_weight((style & FontStyleBold) ? 700 : 400) {}

float Font::GetPixelSize() const
{
    // Physical units convert at 96 per inch, so 12 points give 16; other units return unchanged.
    switch (m_unit) {
    case Unit::Point: return m_size * 96.0f / 72.0f;
    case Unit::Inch: return m_size * 96.0f;
    case Unit::Millimeter: return m_size * 96.0f / 25.4f;
    case Unit::Document: return m_size * 96.0f / 300.0f;
    default: return m_size;
    }
}

std::wstring Font::ResolvedFamily() const
{
    return plat::text::FromUtf8(detail::ResolveFamily(*this));
}

} // namespace plat::gdi
