/*
 * Places, measures and paints two kinds of map label: plain text, and soundings written as a sign,
 * whole digits and one tenth digit. The box functions and the paint functions take their fonts
 * from one process-wide ring of ten, measure the text, and derive the top left corner from the
 * item's position and offset. The box functions accept a measure from the caller and fall back on
 * an off-screen one, while the paint functions measure on the graphics they draw to. The ring is
 * shared by all callers, so a mutex is held during each access to it.
 */
#include <vpf/LabelText.h>

#include <array>
#include <charconv>
#include <cmath>
#include <mutex>
#include <string_view>

#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>

namespace vpf {

namespace {

constexpr int kLabelFontSlots = 10;
constexpr int kLabelFontStartSize = 10;
const wchar_t* const kLabelFontFamily = L"Arial";
constexpr int kLabelStyleRegular = 0;
constexpr int kLabelStyleBold = 1;
constexpr int kLabelStyleUnderline = 4;

// A slot may carry a size and style without a font. It is so at the start and after
// ReleaseLabelFonts, and LabelFont makes the font at the next match.
struct SLabelFontSlot {
    int size = kLabelFontStartSize;
    int style = kLabelStyleRegular;
    LabelFontPtr font;
};

// The lock covers the slots and ring, the index of the slot used last, where the next search
// begins.
struct SLabelFontCache {
    std::mutex lock;
    std::array<SLabelFontSlot, kLabelFontSlots> slots;
    int ring = 0;
};

SLabelFontCache& LabelFonts()
{
    static SLabelFontCache cache;
    return cache;
}

LabelFontPtr MakeLabelFont(int size, int style)
{
    return std::make_shared<const plat::gdi::Font>(kLabelFontFamily, static_cast<float>(size), style,
                                                   plat::gdi::Unit::Pixel);
}

int32_t RoundHalfAway(double v)
{
    return static_cast<int32_t>(std::lround(v));
}

SLabelSize Measure(const LabelMeasure& measure, const std::wstring& text, const plat::gdi::Font& font)
{
    return measure ? measure(text, font) : ScreenLabelMeasure()(text, font);
}

// The sign of a sounding text chooses its style.
int SoundingStyle(const std::wstring& text)
{
    return !text.empty() && text.front() == L'-' ? kLabelStyleUnderline : kLabelStyleRegular;
}

// Cuts to the tenth instead of rounding: "12.37" gives "+123", and "7", which has no point, gives
// "+70".
std::optional<std::wstring> SoundingFromDecimal(std::string_view digits, bool negative)
{
    const size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const char tenth = point != std::string_view::npos && point + 1 < digits.size() ? digits[point + 1] : '0';
    // At most ten digits keep the sum below well inside long long, so the comparison with
    // 2147483647 cannot be upset by overflow.
    if (whole.empty() || whole.size() > 10)
        return std::nullopt;
    long long number = 0;
    for (char c : whole)
        number = number * 10 + (c - '0');
    if (number > 0x7FFFFFFFLL)
        return std::nullopt;
    std::wstring text(1, negative ? L'-' : L'+');
    for (char c : whole)
        text.push_back(static_cast<wchar_t>(c));
    text.push_back(static_cast<wchar_t>(tenth));
    return text;
}

template <class T>
std::optional<std::wstring> SoundingTextOf(T value)
{
    if (!std::isfinite(value) || std::fabs(static_cast<double>(value)) >= 2147483648.0)
        return std::nullopt;
    const bool negative = value < 0;
    char buffer[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same T. So
    // 2.3f gives "2.3" and tenth 3, whereas widened to double it would start 2.2999 and give tenth
    // 2. A value whose fixed form exceeds the buffer, such as 1e-100, yields no text.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    if (result.ec != std::errc())
        return std::nullopt;
    return SoundingFromDecimal(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)), negative);
}

} // namespace

// Searches once round the ring, starting at the slot used last, so repeated requests for one font
// match at the first step. On a miss the slot after the last used one is overwritten: in a fresh
// cache size 12 goes to slot 1, then size 14 to slot 2.
LabelFontPtr LabelFont(int size, int style)
{
    SLabelFontCache& cache = LabelFonts();
    std::lock_guard<std::mutex> guard(cache.lock);
    int p = cache.ring;
    for (int i = 0; i < kLabelFontSlots; ++i) {
        SLabelFontSlot& slot = cache.slots[static_cast<size_t>(p)];
        if (slot.size == size && slot.style == style) {
            // Fonts are made when first asked for.
            if (!slot.font)
                slot.font = MakeLabelFont(size, style);
            cache.ring = p;
            return slot.font;
        }
        p = (p + 1) % kLabelFontSlots;
    }
    // After ten steps p is back at cache.ring, so adding one gives the slot that follows the one
    // used last.
    cache.ring = (p + 1) % kLabelFontSlots;
    SLabelFontSlot& slot = cache.slots[static_cast<size_t>(cache.ring)];
    slot.size = size;
    slot.style = style;
    // Holders of the old font keep it alive.
    slot.font = MakeLabelFont(size, style);
    return slot.font;
}

SLabelFontCacheState LabelFontCacheState()
{
    SLabelFontCache& cache = LabelFonts();
    std::lock_guard<std::mutex> guard(cache.lock);
    SLabelFontCacheState state;
    for (const auto& slot : cache.slots)
        state.entries.emplace_back(slot.size, slot.style);
    state.ringPosition = cache.ring;
    return state;
}

// Sizes, styles and the ring position stay, so LabelFontCacheState reports the same before and
// after.
void ReleaseLabelFonts()
{
    SLabelFontCache& cache = LabelFonts();
    std::lock_guard<std::mutex> guard(cache.lock);
    for (auto& slot : cache.slots)
        slot.font.reset();
}

// Goes further than ReleaseLabelFonts: the slots return to size 10 regular and the ring to 0.
void ResetLabelFontCache()
{
    SLabelFontCache& cache = LabelFonts();
    std::lock_guard<std::mutex> guard(cache.lock);
    cache.slots = {};
    cache.ring = 0;
}

// The returned function keeps a reference to graphics, which must outlive it.
LabelMeasure GraphicsLabelMeasure(plat::gdi::Graphics& graphics)
{
    return [&graphics](const std::wstring& text, const plat::gdi::Font& font) {
        plat::gdi::RectF box;
        graphics.MeasureString(text, font, plat::gdi::RectF{}, nullptr, box);
        return SLabelSize{box.Width, box.Height};
    };
}

LabelMeasure ScreenLabelMeasure()
{
    return [](const std::wstring& text, const plat::gdi::Font& font) {
        // Declared before the graphics so that it is destroyed after it; both are made anew for
        // each measurement.
        const auto dc = plat::gdi::DeviceContext::CreateImage(1, 1);
        plat::gdi::Graphics graphics(*dc);
        return GraphicsLabelMeasure(graphics)(text, font);
    };
}

namespace {

// Alignment 1 centres and 2 puts the far edge on the point; other values leave the near edge
// there. With x 100 and width 40 the results are 80, 60 and 100.
plat::gdi::PointF TextLabelOrigin(const STextLabelItem& item, const SLabelSize& size)
{
    float x = item.offset.X + item.position.X;
    float y = item.offset.Y + item.position.Y;
    if (item.horzAlign == 1)
        x -= size.width / 2;
    else if (item.horzAlign == 2)
        x -= size.width;
    if (item.vertAlign == 1)
        y -= size.height / 2;
    else if (item.vertAlign == 2)
        y -= size.height;
    return {x, y};
}

} // namespace

plat::gdi::RectL TextLabelBox(const STextLabelItem& item, const LabelMeasure& measure)
{
    const LabelFontPtr font = LabelFont(item.fontSize, item.bold ? kLabelStyleBold : kLabelStyleRegular);
    const SLabelSize size = Measure(measure, item.text, *font);
    const plat::gdi::PointF at = TextLabelOrigin(item, size);
    // One unit of margin on each side: a text at 80 with width 40 spans 79 to 121.
    return {RoundHalfAway(at.X - 1.0), RoundHalfAway(at.Y - 1.0), RoundHalfAway(double(at.X) + size.width + 1.0),
            RoundHalfAway(double(at.Y) + size.height + 1.0)};
}

plat::gdi::RectL SoundingLabelBox(const SSoundingLabelItem& item, const LabelMeasure& measure)
{
    const std::wstring& t = item.text;
    const size_t n = t.size();
    SLabelSize middle;
    // For "-123" the middle is "12". The sign is not measured or painted; it shows only as an
    // underline.
    if (n > 2) {
        const LabelFontPtr font = LabelFont(item.fontSize, SoundingStyle(t));
        middle = Measure(measure, t.substr(1, n - 2), *font);
    }
    double width = middle.width;
    double height = middle.height;
    // The tenth starts halfway down the middle part, so it adds its full width but half its
    // height. A tenth of 0 is left out, here and when painting.
    if (n >= 3 && t.back() != L'0') {
        const LabelFontPtr font = LabelFont(item.fontSize, kLabelStyleRegular);
        const SLabelSize last = Measure(measure, t.substr(n - 1), *font);
        width += last.width;
        height += last.height * 0.5;
    }
    // Only the middle part is centred on the point. With x 100, a middle 20 wide and a tenth 8
    // wide, the box runs from 89 to 119. A text under three characters leaves a box of two units
    // about the point.
    const double x = double(item.offset.X) + item.position.X - middle.width / 2 - 1;
    const double y = double(item.offset.Y) + item.position.Y - middle.height / 2 - 1;
    return {RoundHalfAway(x), RoundHalfAway(y), RoundHalfAway(x + width + 2), RoundHalfAway(y + height + 2)};
}

void PaintTextLabel(plat::gdi::Graphics& graphics, const STextLabelItem& item)
{
    const LabelFontPtr font = LabelFont(item.fontSize, item.bold ? kLabelStyleBold : kLabelStyleRegular);
    const SLabelSize size = GraphicsLabelMeasure(graphics)(item.text, *font);
    const plat::gdi::PointF at = TextLabelOrigin(item, size);
    const plat::gdi::SolidBrush brush(item.colour);
    graphics.DrawString(item.text, *font, plat::gdi::RectF{at.X, at.Y, 0, 0}, nullptr, brush);
}

void PaintSoundingLabel(plat::gdi::Graphics& graphics, const SSoundingLabelItem& item)
{
    const std::wstring& t = item.text;
    // Without a character between sign and tenth there is nothing to draw.
    if (t.size() < 3)
        return;
    const LabelFontPtr font = LabelFont(item.fontSize, SoundingStyle(t));
    const std::wstring middle = t.substr(1, t.size() - 2);
    const SLabelSize size = GraphicsLabelMeasure(graphics)(middle, *font);
    const float x = item.offset.X + item.position.X - size.width / 2;
    const float y = item.offset.Y + item.position.Y - size.height / 2;
    const plat::gdi::SolidBrush brush(item.colour);
    graphics.DrawString(middle, *font, plat::gdi::RectF{x, y, 0, 0}, nullptr, brush);
    if (t.back() != L'0') {
        const LabelFontPtr tenthFont = LabelFont(item.fontSize, kLabelStyleRegular);
        // Must match the geometry in SoundingLabelBox, or the tenth would fall outside the box
        // reported for it.
        graphics.DrawString(t.substr(t.size() - 1), *tenthFont, plat::gdi::RectF{x + size.width, y + size.height / 2, 0, 0},
                            nullptr, brush);
    }
}

std::optional<std::wstring> SoundingText(double value) { return SoundingTextOf(value); }
std::optional<std::wstring> SoundingText(float value) { return SoundingTextOf(value); }

} // namespace vpf
