// Fonts and string formats of the drawing surface. A font names a family as
// the drawing code does ("Arial", "Times New Roman"); fontconfig resolves the
// name, so the Windows families arrive as their metric twins (Liberation).
// Text is laid out and drawn through pango.
#pragma once

#include <plat/gdi/Types.h>

#include <string>

namespace plat::gdi {

enum FontStyle : int {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

enum class Unit { World = 0, Display = 1, Pixel = 2, Point = 3, Inch = 4, Document = 5, Millimeter = 6 };

class Font {
public:
    // size in the unit: pixels, or points at 96 dots per inch.
    Font(std::wstring family, float size, int style = FontStyleRegular, Unit unit = Unit::Point);

    const std::wstring& GetFamily() const { return m_family; }
    float GetSize() const { return m_size; }
    int GetStyle() const { return m_style; }
    Unit GetUnit() const { return m_unit; }
    // The em height in device pixels.
    float GetPixelSize() const;
    // Weight on the 100..900 scale; 400 regular, 700 bold. The style's bold
    // flag sets 700; an explicit weight overrides it.
    int GetWeight() const { return m_weight; }
    void SetWeight(int weight) { m_weight = weight; }

    // The family fontconfig picks for the name ("Liberation Sans" for
    // "Arial").
    std::wstring ResolvedFamily() const;

private:
    std::wstring m_family;
    float m_size;
    int m_style;
    Unit m_unit;
    int m_weight;
};

enum class StringAlignment { Near = 0, Center = 1, Far = 2 };

enum StringFormatFlags : int {
    StringFormatFlagsNoWrap = 0x1000,
    StringFormatFlagsNoClip = 0x4000,
};

class StringFormat {
public:
    StringFormat() = default;
    StringAlignment GetAlignment() const { return m_align; }
    void SetAlignment(StringAlignment a) { m_align = a; }
    StringAlignment GetLineAlignment() const { return m_lineAlign; }
    void SetLineAlignment(StringAlignment a) { m_lineAlign = a; }
    int GetFormatFlags() const { return m_flags; }
    void SetFormatFlags(int flags) { m_flags = flags; }

private:
    StringAlignment m_align = StringAlignment::Near;
    StringAlignment m_lineAlign = StringAlignment::Near;
    int m_flags = 0;
};

} // namespace plat::gdi
