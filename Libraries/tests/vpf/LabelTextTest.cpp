// Label and sounding texts: the sounding digits, the boxes with an injected
// measure, the font cache's ring and its shared fonts, and painting checked
// by the pixels (tenths lowered, negative values underlined).
#include <vpf/LabelText.h>

#include <gtest/gtest.h>

#include <thread>

#include "CgmDrawTestSupport.h"

namespace vpflabel_test {

using vpf::SoundingText;

// Checks label and sounding output in layers: first the digits made from a value, then the boxes
// computed around a position, then the shared fonts, and last the painted pixels. A sounding text
// is a sign, the whole part and one tenth digit, and the box and paint functions take it apart
// again. The box tests inject a fixed measure so that the numbers can be worked out by hand; the
// paint tests use real fonts and compare regions of a canvas instead.
TEST(VpfSoundingText, TakesTheTenthFromTheShortestDecimalForm)
{
    struct SCase {
        double value;
        bool isFloat;
        const wchar_t* text;
    };
    // The tenth is cut off, not rounded: 0.99 gives "+09" and -7.06 gives "-70". The sign stays
    // even when the whole part is 0, as in "-03" for -0.35, and a tiny 1e-7 is plain "+00".
    const SCase cases[] = {
        {-1.5, false, L"-15"},   {12.0, false, L"+120"}, {-0.35, false, L"-03"}, {12.5, false, L"+125"},
        {5.1, true, L"+51"},     {5.1, false, L"+51"},   {0.0, false, L"+00"},   {0.99, true, L"+09"},
        {2147483647.5, false, L"+21474836475"},          {-7.06, true, L"-70"},  {1e-7, false, L"+00"},
    };
    for (const SCase& c : cases) {
        // The cast selects the float overload. Passed on as a double, the float 5.1 would bring
        // its error along.
        const auto text = c.isFloat ? SoundingText(static_cast<float>(c.value)) : SoundingText(c.value);
        ASSERT_TRUE(text.has_value()) << c.value;
        EXPECT_EQ(*text, c.text) << c.value;
    }
    // The truncating rule would read the float 5.1 as 5.0999999.
    EXPECT_LT(static_cast<double>(5.1f), 5.1);
    // The whole part may go up to 2147483647 either side of zero, so 2147483647.5 above still has
    // a text and 2147483648 has none. NaN and infinity have none either.
    for (double bad : {2147483648.0, -2147483648.0, 1e300, std::nan(""), HUGE_VAL})
        EXPECT_FALSE(SoundingText(bad).has_value()) << bad;
    EXPECT_FALSE(SoundingText(std::numeric_limits<float>::infinity()).has_value());
}

// The same size for each text and font, so the expected boxes follow from alignment and offset
// alone.
vpf::SLabelSize Fixed40x12(const std::wstring&, const plat::gdi::Font&) { return {40, 12}; }

TEST(VpfLabelBoxes, FollowAlignmentOffsetAndTheSoundingParts)
{
    vpf::STextLabelItem text;
    text.text = L"label";
    text.position = {100, 100};
    text.horzAlign = 1;
    text.vertAlign = 2;
    // Centred and bottom-aligned, the text covers 80 to 120 across and 88 to 100 down; the box
    // adds 1 on each side.
    const plat::gdi::RectL box = vpf::TextLabelBox(text, Fixed40x12);
    EXPECT_EQ(box, (plat::gdi::RectL{79, 87, 121, 101}));
    text.horzAlign = 2;
    text.vertAlign = 1;
    text.offset = {-3.5f, 2.0f};
    EXPECT_EQ(vpf::TextLabelBox(text, Fixed40x12), (plat::gdi::RectL{56, 95, 98, 109})); // x 56.5: halves away from zero
    text.horzAlign = text.vertAlign = 0;
    text.offset = {};
    EXPECT_EQ(vpf::TextLabelBox(text, Fixed40x12), (plat::gdi::RectL{99, 99, 141, 113}));

    // A sounding: the middle 40 x 12 centred, the tenth beside it, half lowered.
    vpf::SSoundingLabelItem sounding;
    sounding.position = {100, 100};
    sounding.text = L"+125";
    // The middle "12" covers 80 to 120 by 94 to 106. The tenth follows at 120 to 160, lowered by
    // half its height to 100 to 112. Both together, plus 1 on each side, give the box.
    EXPECT_EQ(vpf::SoundingLabelBox(sounding, Fixed40x12), (plat::gdi::RectL{79, 93, 161, 113}));
    sounding.text = L"+120";
    // A tenth of 0 is not shown, so only the middle part counts.
    EXPECT_EQ(vpf::SoundingLabelBox(sounding, Fixed40x12), (plat::gdi::RectL{79, 93, 121, 107}));
    // Two characters: nothing measured, a box of 2 around the position.
    sounding.text = L"+5";
    int measured = 0;
    const vpf::LabelMeasure counting = [&](const std::wstring& t, const plat::gdi::Font& f) {
        ++measured;
        return Fixed40x12(t, f);
    };
    EXPECT_EQ(vpf::SoundingLabelBox(sounding, counting), (plat::gdi::RectL{99, 99, 101, 101}));
    EXPECT_EQ(measured, 0);

    // The screen measure gives real, growing boxes.
    text.text = L"Br";
    const plat::gdi::RectL small = vpf::TextLabelBox(text);
    text.text = L"Brandywine Shoal";
    const plat::gdi::RectL wide = vpf::TextLabelBox(text);
    // The margins alone make a width of 2, so anything above that comes from the measured text.
    EXPECT_GT(small.right - small.left, 2);
    EXPECT_GT(wide.right - wide.left, small.right - small.left);
    EXPECT_EQ(wide.bottom - wide.top, small.bottom - small.top);
}

TEST(VpfLabelFontCache, TenEntriesInARingWithSharedFonts)
{
    // The cache outlives a single test, so it is reset to a known start before its entries are
    // counted.
    vpf::ResetLabelFontCache();
    const vpf::LabelFontPtr first = vpf::LabelFont(10, 0); // a start entry
    EXPECT_EQ(vpf::LabelFont(10, 0), first);
    EXPECT_EQ(first->GetUnit(), plat::gdi::Unit::Pixel);
    EXPECT_FLOAT_EQ(first->GetSize(), 10.0f);
    EXPECT_EQ(first->GetFamily(), L"Arial");

    const vpf::LabelFontPtr eleven = vpf::LabelFont(11, 0);
    std::vector<vpf::LabelFontPtr> fonts;
    // Ten sizes, 12 to 21, with style 4 for the odd and 1 for the even ones. The first nine fill
    // the other places of the ring and the tenth comes round to 11/0.
    for (int size = 12; size <= 21; ++size)
        fonts.push_back(vpf::LabelFont(size, size % 2 ? 4 : 1));
    // Ten distinct pairs after 11/0: the eleventh distinct pair replaced it.
    const auto state = vpf::LabelFontCacheState();
    ASSERT_EQ(state.entries.size(), 10u);
    for (const auto& entry : state.entries)
        EXPECT_NE(entry, std::make_pair(11, 0));
    // The replaced font stays whole for its holder; asked again it is made anew.
    EXPECT_FLOAT_EQ(eleven->GetSize(), 11.0f);
    const vpf::LabelFontPtr again = vpf::LabelFont(11, 0);
    // A sound comparison because eleven is still held, so its address cannot have been given to
    // the new font.
    EXPECT_NE(again, eleven);
    EXPECT_FLOAT_EQ(again->GetSize(), 11.0f);
    EXPECT_EQ(vpf::LabelFont(11, 0), again);
    // Bringing 11/0 back pushed out the oldest entry, not this newest one.
    EXPECT_EQ(vpf::LabelFont(21, 4), fonts.back());
    EXPECT_EQ(vpf::LabelFont(21, 4)->GetStyle(), 4);
}

TEST(VpfLabelFontCache, ThreadsMissingAtOnceKeepTheirFonts)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 300; ++i) {
                // Gives sizes 8 to 30. As 7 and 23 share no factor, a thread goes through all 23
                // before repeating one, far more than the cache's ten places, so fonts are
                // replaced all the time while other threads hold them.
                const int size = 8 + (i * 7 + t) % 23;
                const vpf::LabelFontPtr font = vpf::LabelFont(size, i % 3 == 0 ? 4 : 0);
                EXPECT_FLOAT_EQ(font->GetSize(), static_cast<float>(size));
            }
        });
    for (auto& thread : threads)
        thread.join();
}

using cgmdrawtest::CCanvas;

TEST(VpfLabelPaint, SoundingsLowerTheirTenthAndUnderlineNegativeValues)
{
    // Each text is painted at the same spot on its own canvas, so two results can be compared
    // region by region.
    const auto paint = [](const std::wstring& text) {
        auto canvas = std::make_unique<CCanvas>(120, 80);
        vpf::SSoundingLabelItem item;
        item.text = text;
        item.fontSize = 20;
        item.position = {40, 40};
        vpf::PaintSoundingLabel(*canvas->graphics, item);
        EXPECT_EQ(canvas->graphics->GetLastStatus(), plat::gdi::Status::Ok);
        return canvas;
    };
    auto p120 = paint(L"+120");
    auto p125 = paint(L"+125");
    auto m15 = paint(L"-15");
    auto p15 = paint(L"+15");
    auto twoChars = paint(L"+5");
    // Inked gives left, top, right and bottom of what was painted, and -1 when there is nothing. A
    // text of two characters paints nothing.
    EXPECT_EQ(twoChars->Inked()[0], -1);

    const std::vector<int> b120 = p120->Inked();
    const std::vector<int> b125 = p125->Inked();
    ASSERT_GE(b120[0], 0);
    // True if the whole region is white. x1 and y1 are not part of it, which is why the product is
    // the number of pixels.
    const auto white = [](CCanvas& c, int x0, int y0, int x1, int y1) {
        return c.Count(cgmdrawtest::kWhite, x0, y0, x1, y1) == (x1 - x0) * (y1 - y0);
    };
    // +120 paints "12" alone; +125 adds a 5 to its right, starting lower.
    EXPECT_TRUE(white(*p120, b120[2], 0, 120, 80));
    EXPECT_FALSE(white(*p125, b120[2], 0, 120, 80));
    EXPECT_GT(b125[2], b120[2] + 4);
    EXPECT_GT(b125[3], b120[3]);
    // To the right of the "12" the first rows stay white, so the tenth starts lower and does not
    // merely reach further down.
    EXPECT_TRUE(white(*p125, b120[2] + 1, 0, 120, b120[1] + 4));

    // -15: the "1" underlined (more ink), the 5 painted as in +15.
    const float w = vpf::GraphicsLabelMeasure(*p15->graphics)(L"1", *vpf::LabelFont(20, 0)).width;
    // The column just past the "1", which is centred on 40: a width of 11 would give 45.5, rounded
    // up to 46, plus 1 is 47. Left of it lies the "1", right of it the tenth.
    const int split = static_cast<int>(std::ceil(40 + w / 2)) + 1;
    EXPECT_LT(m15->Count(cgmdrawtest::kWhite, 0, 0, split, 80), p15->Count(cgmdrawtest::kWhite, 0, 0, split, 80));
    EXPECT_EQ(m15->Count(cgmdrawtest::kWhite, split, 0, 120, 80), p15->Count(cgmdrawtest::kWhite, split, 0, 120, 80));
    // Equal counts would also come from two blank regions, so the tenth must really be there.
    EXPECT_FALSE(white(*m15, split, 0, 120, 80));
    p125->Save("sounding-125");
    m15->Save("sounding-minus-15");
}

TEST(VpfLabelPaint, TextLabelsLandInTheirBox)
{
    CCanvas canvas(200, 100);
    vpf::STextLabelItem item;
    item.text = L"(Br)";
    item.fontSize = 16;
    item.bold = true;
    item.position = {100, 50};
    item.horzAlign = 1;
    item.vertAlign = 2;
    item.colour = 0xFFC545C3u;
    vpf::PaintTextLabel(*canvas.graphics, item);
    // Measured separately from the painting, so this also checks that the two agree on size and
    // alignment.
    const plat::gdi::RectL box = vpf::TextLabelBox(item);
    const std::vector<int> inked = canvas.Inked();
    // On a blank canvas the values are -1 and would slip under the upper limits below.
    ASSERT_GE(inked[0], 0);
    EXPECT_GE(inked[0], box.left);
    EXPECT_GE(inked[1], box.top);
    EXPECT_LE(inked[2], box.right);
    EXPECT_LE(inked[3], box.bottom);
    // The position is at 50 and the box adds 1, hence 51.
    EXPECT_LE(inked[3], 51); // bottom-aligned at the position
    EXPECT_GT(canvas.Count(0xFFC545C3u), 10);
}

} // namespace vpflabel_test
