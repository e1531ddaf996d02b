// The texts the VPF drawing list paints itself: attribute and text-feature
// labels, and sounding labels (a depth shown as a chart sounding, its
// tenths lowered). Their boxes decide label stacking and hit tests.
//
// Fonts come from one process-wide cache of ten (size, style) entries
// under a lock. Fonts are handed out by shared ownership, so an entry
// replaced by a later miss never deletes a font still in use elsewhere.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <plat/gdi/Font.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Types.h>

namespace vpf {

// A text label: alignment horizontal 0 left, 1 centre, 2 right; vertical
// 0 top, 1 centre, 2 bottom at the position moved by the offset (pixels).
struct STextLabelItem {
    std::wstring text;
    bool bold = false;
    int fontSize = 10; // pixels
    int horzAlign = 0;
    int vertAlign = 0;
    plat::gdi::PointF offset;
    plat::gdi::ARGB colour = 0xFF000000u;
    plat::gdi::PointF position;
};

// A sounding label: the text is a sign character ('+' or '-'), the whole
// metres and one digit of tenths. The sign only chooses the style (a
// negative value is underlined); the tenth is painted lowered unless '0'.
struct SSoundingLabelItem {
    std::wstring text;
    int fontSize = 10;
    plat::gdi::PointF offset;
    plat::gdi::ARGB colour = 0xFF000000u;
    plat::gdi::PointF position;
};

using LabelFontPtr = std::shared_ptr<const plat::gdi::Font>;

// The cached "Arial" font of the pixel size and style (0 regular, 1 bold,
// 4 underline); a miss replaces the entry after the ring position.
LabelFontPtr LabelFont(int size, int style);

// The cache's (size, style) entries in slot order and its ring position.
struct SLabelFontCacheState {
    std::vector<std::pair<int, int>> entries;
    int ringPosition = 0;
};
SLabelFontCacheState LabelFontCacheState();
// Drops the cache's fonts, keeping the sizes and styles (the last drawing
// list going); holders keep theirs.
void ReleaseLabelFonts();
// Back to the start state: ten entries of size 10, style 0, no fonts.
void ResetLabelFontCache();

// The measured size of a text in a font, in pixels.
struct SLabelSize {
    float width = 0;
    float height = 0;
};
using LabelMeasure = std::function<SLabelSize(const std::wstring&, const plat::gdi::Font&)>;
// Measures as the screen does: on a 1 x 1 image context.
LabelMeasure ScreenLabelMeasure();
// Measures on the graphics.
LabelMeasure GraphicsLabelMeasure(plat::gdi::Graphics& graphics);

// Integer pixel boxes; a missing measure measures as the screen does.
plat::gdi::RectL TextLabelBox(const STextLabelItem& item, const LabelMeasure& measure = {});
plat::gdi::RectL SoundingLabelBox(const SSoundingLabelItem& item, const LabelMeasure& measure = {});

// Failing calls leave their status on the graphics.
void PaintTextLabel(plat::gdi::Graphics& graphics, const STextLabelItem& item);
void PaintSoundingLabel(plat::gdi::Graphics& graphics, const SSoundingLabelItem& item);

// The sounding text of a value: the sign ('-' below zero, else '+'), the
// whole part and the first digit of tenths of the shortest decimal form that
// reads back as the value (so the float 5.1 gives "+51"), truncated. None for
// a value that is not finite or whose whole part does not fit 31 bits.
std::optional<std::wstring> SoundingText(double value);
std::optional<std::wstring> SoundingText(float value);

} // namespace vpf
