// A pen of the drawing surface: colour, width in world units, dash pattern
// (in multiples of the width, as GDI+ pens give it), line caps, joins and
// the miter limit.
#pragma once

#include <plat/gdi/Types.h>

#include <vector>

namespace plat::gdi {

enum class DashStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Custom = 5 };
enum class LineCap { Flat = 0, Square = 1, Round = 2 };
enum class LineJoin { Miter = 0, Bevel = 1, Round = 2 };

class Pen {
public:
    explicit Pen(ARGB colour, float width = 1.0f) : m_colour(colour), m_width(width) {}

    ARGB GetColor() const { return m_colour; }
    void SetColor(ARGB colour) { m_colour = colour; }
    float GetWidth() const { return m_width; }
    void SetWidth(float width) { m_width = width; }

    DashStyle GetDashStyle() const { return m_dashStyle; }
    void SetDashStyle(DashStyle style);
    // Lengths of dashes and gaps, alternating, in multiples of the width.
    // An empty pattern, or one with a value of 0 or below, is refused.
    Status SetDashPattern(const std::vector<float>& pattern);
    const std::vector<float>& GetDashPattern() const { return m_dashes; }
    float GetDashOffset() const { return m_dashOffset; }
    void SetDashOffset(float offset) { m_dashOffset = offset; }

    LineCap GetLineCap() const { return m_cap; }
    void SetLineCap(LineCap cap) { m_cap = cap; }
    LineJoin GetLineJoin() const { return m_join; }
    void SetLineJoin(LineJoin join) { m_join = join; }
    // The longest miter of a mitered join, in multiples of half the width;
    // a longer one is cut to a bevel. Below 1 counts as 1.
    float GetMiterLimit() const { return m_miterLimit; }
    void SetMiterLimit(float limit) { m_miterLimit = limit < 1.0f ? 1.0f : limit; }

private:
    ARGB m_colour;
    float m_width;
    DashStyle m_dashStyle = DashStyle::Solid;
    std::vector<float> m_dashes;
    float m_dashOffset = 0;
    LineCap m_cap = LineCap::Flat;
    LineJoin m_join = LineJoin::Miter;
    float m_miterLimit = 10.0f;
};

} // namespace plat::gdi
