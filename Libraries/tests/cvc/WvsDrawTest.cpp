/*
 * Draws small shoreline files built in memory into a 200 by 150 picture and checks pixels, the
 * lists the features are sorted into and the settings they are painted with. Square, Area and Line
 * make features, Directory turns them into an opened file, View sets up the projection, and Draw
 * runs Update and Draw on a CWvsChartDraw and returns the pixels. Two tests build a
 * CWvsDrawingList directly, where list sizes are enough. The last two turn to damaged input: one
 * expects a particular exception, the other replays mutants through the fuzz entry point.
 */
#include <qvtest/cvc/ShorelineWriter.h>

#include <cvc/WvsDrawingList.h>
#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <gtest/gtest.h>

#include "../iso8211/FuzzReplay.h"

// The libFuzzer entry point, declared here so that the last test can call it like an ordinary
// function; its definition has to be linked into this program.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <memory>
#include <vector>

namespace {

using cvc::CDirectory;
using cvc::CWvsChartDraw;
using cvc::CWvsDrawingList;
using cvctest::SShorelineCell;
using cvctest::SShorelineFeature;
using cvctest::SShorelineSet;
using pvc::CGeoPos;

// Shared by View, Draw and the sample points: projection and image must agree in size, or kWidth /
// 2, kHeight / 2 would no longer show the position given to View.
constexpr int kWidth = 200, kHeight = 150;

// A square of the given half side (degrees) about a point, as a ring.
std::vector<CGeoPos> Square(double lat, double lon, double half)
{
    // Positions are whole numbers of 1e-7 degrees, so 10.5 becomes 105000000. An int32_t reaches
    // about 214.7 degrees: longitudes up to 180 fit, but an edge beyond 180 is not wrapped.
    const auto p = [](double a, double b) { return CGeoPos(int32_t(a * 1e7), int32_t(b * 1e7)); };
    // Counterclockwise from the south-west corner, four points without repeating the first.
    return {p(lat - half, lon - half), p(lat - half, lon + half), p(lat + half, lon + half), p(lat + half, lon - half)};
}

SShorelineFeature Area(uint16_t objectClass, std::vector<CGeoPos> ring)
{
    // Geometry 3 is an area, and the last member is a list of rings, here a single one.
    return SShorelineFeature{objectClass, 3, 0, {std::move(ring)}};
}

SShorelineFeature Line(uint16_t objectClass, std::vector<CGeoPos> run)
{
    // Geometry 2 is a line with a single run; a line of several runs has to fill the struct
    // itself, as the border in FeaturesSortedIntoTheirLists does.
    return SShorelineFeature{objectClass, 2, 0, {std::move(run)}};
}

// The returned pointer aims at the directory but shares ownership of the SOwned around it (the
// aliasing constructor of shared_ptr). A caller can keep just this pointer, and the bytes go when
// its last copy does.
std::shared_ptr<const CDirectory> Directory(const std::vector<SShorelineSet>& sets)
{
    // The bytes live as long as the directory that reads them.
    struct SOwned {
        std::vector<uint8_t> bytes;
        // Declared after the bytes and therefore destroyed before them.
        std::unique_ptr<CDirectory> directory;
    };
    auto owned = std::make_shared<SOwned>();
    owned->bytes = cvctest::WriteShoreline(sets);
    // The bytes must be complete by now: growing the vector later could move the buffer away from
    // under the directory.
    owned->directory = std::make_unique<CDirectory>(owned->bytes.data(), uint32_t(owned->bytes.size()));
    return std::shared_ptr<const CDirectory>(owned, owned->directory.get());
}

// At scale 500000 a pixel of 0.00028 m covers 140 m, so the picture spans about 28 by 21 km;
// shapes and sample offsets in the tests are chosen to suit. The scale also decides which levels
// are drawn, see LevelsDrawnByDisplayScale.
std::unique_ptr<vc::CGeoPix_MercatorWGS84> View(double lat, double lon, uint32_t scale)
{
    auto view = std::make_unique<vc::CGeoPix_MercatorWGS84>();
    view->SetSize(plat::gdi::Size{kWidth, kHeight});
    view->SetPixelSizeMetres(pvc::CDistance::Metres(0.00028));
    view->SetDisplayScale(scale, plat::gdi::Point{-1, -1});
    view->SetPosition(pvc::CGeoPoint(lat, lon), plat::gdi::Point{-1, -1});
    return view;
}

struct SPicture {
    std::unique_ptr<plat::gdi::Bitmap> bitmap;
    // Forces alpha to 255, so comparisons concern red, green and blue alone: a pixel of 0x00FFFFFF
    // also reads as 0xFFFFFFFF.
    uint32_t At(int x, int y) const
    {
        plat::gdi::ARGB c = 0;
        bitmap->GetPixel(x, y, c);
        return c | 0xFF000000u;
    }
    // Forces the same alpha onto the colour asked for, so it may be passed with or without one. A
    // picture of one colour gives 200 * 150 = 30000.
    size_t Count(uint32_t colour) const
    {
        size_t n = 0;
        for (int y = 0; y < bitmap->Height(); ++y)
            for (int x = 0; x < bitmap->Width(); ++x)
                n += At(x, y) == (colour | 0xFF000000u);
        return n;
    }
};

// Update has to come first: it turns the given settings and palette into those the list paints
// with. The image stays white where nothing is painted, which the tests of hidden layers count on.
SPicture Draw(CWvsChartDraw& draw, const geo::CGeoPix& view)
{
    auto dc = plat::gdi::DeviceContext::CreateImage(kWidth, kHeight);
    draw.Update();
    draw.Draw(*dc, plat::gdi::RectL{0, 0, kWidth, kHeight}, view);
    return SPicture{dc->Snapshot()};
}

// There are two sets of defaults: those of the constructor and those of InitValueObjectDefaults,
// which replaces them in an existing object.
TEST(WvsDrawTest, SettingsDefaultsAndDifferences)
{
    const CWvsDisplaySettingsData drawing;
    EXPECT_EQ(drawing.landColour, 0xFFF3D198u);
    EXPECT_EQ(drawing.lakeColour, 0xFFADDCFFu);
    EXPECT_EQ(drawing.riverColour, 0xBFB4B4FFu);
    EXPECT_EQ(drawing.borderWidth, 2.0f);
    EXPECT_TRUE(drawing.show);
    CWvsDisplaySettingsData value;
    value.InitValueObjectDefaults();
    EXPECT_EQ(value.landColour, 0xFFC4FFC4u);
    EXPECT_EQ(value.antarcticaColour, 0xFFC4FFC4u);
    EXPECT_EQ(value.lakeColour, 0xFFC4C4FFu);
    EXPECT_EQ(value.landOutlineColour, 0xFF404040u);
    EXPECT_TRUE(value.Differs(drawing));
    EXPECT_FALSE(drawing.Differs(CWvsDisplaySettingsData()));
    // Tries a colour, a width, the flag and another colour against untouched defaults. Widths have
    // no tolerance as wide as 0.0001: 2.0001 already differs from 2.
    for (int field = 0; field < 4; ++field) {
        CWvsDisplaySettingsData other;
        switch (field) {
        case 0: other.backgroundColour = 1; break;
        case 1: other.riverWidth = 2.0001f; break;
        case 2: other.show = false; break;
        case 3: other.antarcticaOutlineColour = 0; break;
        }
        EXPECT_TRUE(other.Differs(drawing)) << field;
    }
}

TEST(WvsDrawTest, UpdateAppliesOutlineFallbacksAndThePalette)
{
    // Plain function pointers work because none of the lambdas captures anything; a lambda with a
    // capture would not convert.
    struct SCase {
        const char* what;
        void (*change)(CWvsDisplaySettingsData&);
        void (*check)(const CWvsDisplaySettingsData&);
    };
    const SCase cases[] = {
        {"invisible lake outline of width 3: width 1 in the lake colour",
         [](CWvsDisplaySettingsData& s) { s.lakeOutlineColour = 0x00FF0000; s.lakeOutlineWidth = 3; },
         [](const CWvsDisplaySettingsData& s) {
             EXPECT_EQ(s.lakeOutlineColour, 0xFFADDCFFu);
             EXPECT_EQ(s.lakeOutlineWidth, 1.0f);
         }},
        {"land outline width 0: width 1 in the land colour",
         [](CWvsDisplaySettingsData& s) { s.landOutlineWidth = 0; },
         [](const CWvsDisplaySettingsData& s) {
             EXPECT_EQ(s.landOutlineColour, 0xFFF3D198u);
             EXPECT_EQ(s.landOutlineWidth, 1.0f);
         }},
        {"invisible Antarctica outline: its fill colour, and land outlines at width 1",
         [](CWvsDisplaySettingsData& s) { s.antarcticaOutlineColour = 0; s.antarcticaColour = 0xFF00FF00; s.landOutlineWidth = 4; },
         [](const CWvsDisplaySettingsData& s) {
             EXPECT_EQ(s.antarcticaOutlineColour, 0xFF00FF00u);
             // The fallback of the Antarctic outline reaches over to the land outline: its width
             // drops from 4 to 1 while its colour stays.
             EXPECT_EQ(s.landOutlineWidth, 1.0f);
             EXPECT_EQ(s.landOutlineColour, 0xFF404040u);
         }},
        {"invisible land outline and land colour: land outline stays invisible",
         [](CWvsDisplaySettingsData& s) { s.landOutlineColour = 0; s.landColour = 0x00F3D198; },
         [](const CWvsDisplaySettingsData& s) { EXPECT_EQ(s.landOutlineColour >> 24, 0u); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so that nothing from the case before is left in it.
        CWvsChartDraw draw;
        CWvsDisplaySettingsData s;
        c.change(s);
        draw.SetSettings(s);
        EXPECT_TRUE(draw.IsDirty());
        draw.Update();
        EXPECT_FALSE(draw.IsDirty());
        c.check(draw.DrawingList().Settings());
        // The fallbacks go into the list's own settings. Were they written back, a caller who
        // later made the outline visible again would find its width already cut to 1.
        EXPECT_FALSE(draw.Settings().Differs(s)) << "the settings themselves are kept as given";
    }

    // The first Update clears the dirty state, so the checks that follow show what each setter
    // does by itself.
    CWvsChartDraw draw;
    draw.Update();
    draw.SetSettings(CWvsDisplaySettingsData());
    EXPECT_FALSE(draw.IsDirty()) << "equal settings change nothing";
    const CDisplayPaletteData night{4, 0.6, 0.25};
    // Factors 5e-7 away from 1.0 count as the palette already in force: the call returns false and
    // no Update is needed.
    EXPECT_FALSE(draw.SetDisplayPalette(CDisplayPaletteData{0, 1.0 + 5e-7, 1.0 - 5e-7}));
    EXPECT_FALSE(draw.IsDirty());
    EXPECT_TRUE(draw.SetDisplayPalette(night));
    EXPECT_TRUE(draw.IsDirty());
    draw.Update();
    // The expected colours come from running Apply on the defaults; widths pass through the
    // palette unchanged.
    const CWvsDisplaySettingsData& applied = draw.DrawingList().Settings();
    EXPECT_EQ(applied.landColour, night.Apply(0xFFF3D198));
    EXPECT_NE(applied.landColour, 0xFFF3D198u);
    EXPECT_EQ(applied.riverColour, night.Apply(0xBFB4B4FF));
    EXPECT_EQ(applied.riverColour >> 24, 0xBFu) << "alpha is kept";
    EXPECT_EQ(applied.riverWidth, 2.0f);

    // Offsets and dpi can be read back at once and leave the object clean, so they need no Update.
    draw.SetOffsets(plat::gdi::Point{3, 4}, 120);
    EXPECT_EQ(draw.AreaSymbolOffsets(), (plat::gdi::Point{3, 4}));
    EXPECT_EQ(draw.HorizontalDpi(), 120);
    EXPECT_FALSE(draw.IsDirty());
}

TEST(WvsDrawTest, BackgroundShowFlagAndPaintingOrder)
{
    // At 140 m a pixel the land reaches about 40 pixels from the middle and the lake about 16. An
    // offset of 25 is therefore land beyond the lake, 8 is lake beside the river, and (2, 2) is
    // background. The river follows the middle latitude across the whole width.
    const auto view = View(10.0, 20.0, 500000);
    // Land covering the view's middle, a lake inside it, a river across.
    const auto dir = Directory({SShorelineSet{
        25 | (6u << 16),
        {SShorelineCell{{}, 1,
                        {Area(71, Square(10.0, 20.0, 0.05)), Area(69, Square(10.0, 20.0, 0.02)),
                         Line(114, {CGeoPos(100'000'000, 198'000'000), CGeoPos(100'000'000, 202'000'000)})}}}}});
    CWvsDisplaySettingsData s;
    s.backgroundColour = 0xFF102030;
    {
        CWvsChartDraw draw;
        draw.SetSettings(s);
        const SPicture none = Draw(draw, *view);
        EXPECT_EQ(none.Count(0xFF102030), size_t(kWidth * kHeight)) << "no directory: only the background";
        EXPECT_TRUE(draw.DrawingList().m_landAreas.empty());
    }
    CWvsChartDraw draw;
    draw.SetDirectory(dir);
    draw.SetSettings(s);
    const SPicture picture = Draw(draw, *view);
    EXPECT_EQ(picture.At(2, 2), 0xFF102030u);
    EXPECT_EQ(picture.At(kWidth / 2 + 25, kHeight / 2 + 25), 0xFFF3D198u) << "land";
    EXPECT_EQ(picture.At(kWidth / 2 + 8, kHeight / 2 + 8), 0xFFADDCFFu) << "the lake over the land";
    // The river colour has alpha 0xBF and mixes with the lake below it, so the check asks for a
    // change and not for an exact colour.
    EXPECT_NE(picture.At(kWidth / 2, kHeight / 2), 0xFFADDCFFu) << "the river over the lake";
    const CWvsDrawingList& list = draw.DrawingList();
    EXPECT_EQ(list.m_landAreas.size(), 1u);
    EXPECT_EQ(list.m_lakeAreas.size(), 1u);
    EXPECT_EQ(list.m_landOutlines.size(), 1u);
    EXPECT_EQ(list.m_rivers.size(), 1u);
    EXPECT_TRUE(list.m_borders.empty());
    EXPECT_TRUE(list.m_antarcticAreas.empty());

    s.show = false;
    draw.SetSettings(s);
    const SPicture hidden = Draw(draw, *view);
    EXPECT_EQ(hidden.Count(0xFFFFFFFF), size_t(kWidth * kHeight)) << "show false: nothing, not even the background";

    // Outline of the land switched off together with its fill: the
    // Antarctic outlines go too.
    CWvsDisplaySettingsData off;
    // With alpha 0 in both the land outline and the land fill, the outline fallback finds no
    // visible colour to use.
    off.landOutlineColour = 0;
    off.landColour = 0;
    off.antarcticaColour = 0;
    off.antarcticaOutlineColour = 0xFFFF0000;
    const auto south = View(-70.0, 20.0, 500000);
    CWvsChartDraw antarctic;
    antarctic.SetDirectory(Directory({SShorelineSet{25 | (6u << 16), {SShorelineCell{{}, 1, {Area(71, Square(-70.0, 20.0, 0.05))}}}}}));
    antarctic.SetSettings(off);
    const SPicture bare = Draw(antarctic, *south);
    // Sorting does not depend on these settings: the outline is in the list although nothing is
    // painted, which is why the pixels are counted as well.
    EXPECT_EQ(antarctic.DrawingList().m_antarcticOutlines.size(), 1u);
    EXPECT_EQ(bare.Count(0xFFFFFFFF), size_t(kWidth * kHeight));
    // A visible land outline is enough to bring back the Antarctic one, in its own red; the
    // Antarctic fill stays invisible.
    off.landOutlineColour = 0xFF000000;
    off.landOutlineWidth = 3;
    antarctic.SetSettings(off);
    const SPicture outlined = Draw(antarctic, *south);
    EXPECT_GT(outlined.Count(0xFFFF0000), 20u) << "with a land outline the Antarctic outline is stroked";
}

// The key of a set holds the product in the low 16 bits and the level above them: 25 | (4 << 16)
// is 262169. For product 25 a scale picks at most one of the levels 0 to 6, and the limits tried
// from both sides belong to the lower level: 4000000 gives level 4, 3999999 level 5.
TEST(WvsDrawTest, LevelsDrawnByDisplayScale)
{
    struct SBand {
        uint32_t scale;
        std::vector<int> levels;
    };
    const SBand bands[] = {
        {4294967295u, {}},
        {64000000, {0}},
        {63999999, {1}},
        {32000000, {1}},
        {16000000, {2}},
        {8000000, {3}},
        {5000000, {4}},
        {4000000, {4}},
        {3999999, {5}},
        {1000000, {5}},
        {999999, {6}},
        {0, {6}},
    };
    for (const SBand& band : bands)
        for (uint32_t level = 0; level < 9; ++level) {
            // Levels 7 and 8 lie outside the bands and count as drawn at each scale tried, even at
            // 4294967295, where none of the levels 0 to 6 is.
            const bool expected = level >= 7 || std::find(band.levels.begin(), band.levels.end(), int(level)) != band.levels.end();
            EXPECT_EQ(cvc::WvsCellSetDrawn(25 | (level << 16), band.scale), expected) << band.scale << " " << level;
            EXPECT_TRUE(cvc::WvsCellSetDrawn(26 | (level << 16), band.scale)) << "other products are always drawn";
        }

    // Level 0 holds a border, level 4 land, the other levels lakes; another
    // product a river.
    std::vector<SShorelineSet> sets;
    for (uint32_t level = 0; level < 7; ++level) {
        const SShorelineFeature f = level == 0 ? Line(45002, {CGeoPos(0, -10'000'000), CGeoPos(0, 10'000'000)})
                                    : level == 4 ? Area(71, Square(0, 0, 1))
                                                 : Area(69, Square(0, 0, 1));
        sets.push_back(SShorelineSet{25 | (level << 16), {SShorelineCell{{}, 1, {f}}}});
    }
    sets.push_back(SShorelineSet{26 | (3u << 16), {SShorelineCell{{}, 2, {Line(23, {CGeoPos(-10'000'000, 0), CGeoPos(10'000'000, 0)})}}}});
    CWvsDrawingList list;
    list.SetDirectory(Directory(sets));
    // One list is built three times, so Build has to drop what the previous scale left: the land
    // counted at 5000000 must be gone at 64000000. The counts are in the order land, lakes,
    // borders, rivers.
    const auto counts = [&](uint32_t scale) {
        list.Build(*View(0, 0, scale));
        return std::vector<size_t>{list.m_landAreas.size(), list.m_lakeAreas.size(), list.m_borders.size(),
                                   list.m_rivers.size()};
    };
    // Scale 5000000 selects level 4 and so the land; the 1 at the end of each row is the river of
    // product 26, which does not depend on the scale.
    EXPECT_EQ(counts(5000000), (std::vector<size_t>{1, 0, 0, 1}));
    EXPECT_EQ(counts(64000000), (std::vector<size_t>{0, 0, 1, 1}));
    EXPECT_EQ(counts(63999999), (std::vector<size_t>{0, 1, 0, 1}));
}

// Class and geometry together choose the list, and for land the southern bound does too. The view
// is centred 0.05 degrees north of the 60 degree limit, so that rings on both sides of it reach
// into the picture.
TEST(WvsDrawTest, FeaturesSortedIntoTheirLists)
{
    // 60 degrees south in 1e-7 degrees. The rings at s60 - 1 and s60 differ by the smallest
    // possible step, which pins the comparison: only bounds strictly south of the limit are
    // Antarctic.
    const int32_t s60 = -600'000'000;
    const auto ring = [](int32_t south) {
        return std::vector<CGeoPos>{CGeoPos(south, 0), CGeoPos(south, 2'000'000), CGeoPos(south + 2'000'000, 2'000'000),
                                    CGeoPos(south + 2'000'000, 0)};
    };
    SShorelineFeature antarctic = Area(71, ring(s60 - 1));
    SShorelineFeature notYet = Area(71, ring(s60));
    // Classes 23 and 114 go to the lakes when they are areas; as lines they fill the river list in
    // the tests above.
    SShorelineFeature canal = Area(23, ring(s60 + 500'000));
    SShorelineFeature river = Area(114, ring(s60 + 1'000'000));
    // Class 71 is land in its area form alone; this line must not turn up among the outlines
    // either.
    SShorelineFeature landLine = Line(71, {CGeoPos(s60, 0), CGeoPos(s60 + 1'000'000, 1'000'000)});
    SShorelineFeature other = Area(42, ring(s60));
    // A border of three runs whose middle one lies far outside the view:
    // a buffer only for each projection that produced points.
    const std::vector<std::vector<CGeoPos>> border = {{CGeoPos(s60 + 100'000, 0), CGeoPos(s60 + 100'000, 1'000'000)},
                                                      {CGeoPos(300'000'000, 0), CGeoPos(300'000'000, 1'000'000)},
                                                      {CGeoPos(s60 + 200'000, 0), CGeoPos(s60 + 200'000, 1'000'000)}};
    // The runs at 59.99 and 59.98 degrees south are in the view and the one at 30 degrees north is
    // not, so three runs give two buffers.
    const SShorelineFeature borderLine{45002, 2, 0, border};
    CWvsDrawingList list;
    list.SetDirectory(Directory({SShorelineSet{
        25 | (6u << 16), {SShorelineCell{{}, 2, {antarctic, notYet, canal, river, landLine, other, borderLine}}}}}));
    list.Build(*View(-59.95, 0.05, 500000));
    EXPECT_EQ(list.m_antarcticAreas.size(), 1u) << "bounds reaching 60.0000001 degrees south";
    EXPECT_EQ(list.m_antarcticOutlines.size(), 1u);
    EXPECT_EQ(list.m_landAreas.size(), 1u) << "bounds at exactly 60 degrees south";
    EXPECT_EQ(list.m_landOutlines.size(), 1u);
    EXPECT_EQ(list.m_lakeAreas.size(), 2u) << "canal and river areas";
    EXPECT_EQ(list.m_lakeOutlines.size(), 2u);
    EXPECT_TRUE(list.m_rivers.empty()) << "a line of class 71 and an unknown class are not drawn";
    EXPECT_EQ(list.m_borders.size(), 2u) << "three parts, the middle one outside";
    for (const auto* lines : {&list.m_borders, &list.m_landOutlines})
        for (const geo::CPixelPolyLines& buffer : *lines)
            EXPECT_FALSE(buffer.m_points.empty());
}

TEST(WvsDrawTest, CellAcross180AndBothEncodings)
{
    // One land area in a cell across the 180th meridian, full positions and
    // 16-bit steps alike.
    for (uint8_t encoding : {1, 2}) {
        // Converted to int because a uint8_t would be printed as a control character.
        SCOPED_TRACE(int(encoding));
        // The corners are at 179.5 and -179.5 degrees: one degree wide across the meridian, but
        // 359 if the longitudes were subtracted as plain numbers.
        const std::vector<CGeoPos> ring = {CGeoPos(-10'000'000, 1'795'000'000), CGeoPos(-10'000'000, -1'795'000'000),
                                           CGeoPos(10'000'000, -1'795'000'000), CGeoPos(10'000'000, 1'795'000'000)};
        CWvsChartDraw draw;
        // The cell runs from 179 over 180 to -179 degrees, so its eastern bound is the smaller
        // number. Level 5 matches the scale of 2000000 used below; a set of level 4 or 6 would be
        // left out.
        draw.SetDirectory(Directory({SShorelineSet{
            25 | (5u << 16),
            {SShorelineCell{pvc::CGeoRect(20'000'000, -20'000'000, -1'790'000'000, 1'790'000'000), encoding,
                            {Area(71, ring)}}}}}));
        const SPicture picture = Draw(draw, *View(0, 180.0, 2000000));
        EXPECT_EQ(draw.DrawingList().m_landAreas.size(), 1u);
        // The samples lie on the meridian and about 1.1 km to either side, so a ring cut there or
        // drawn the long way round the globe would show.
        EXPECT_EQ(picture.At(kWidth / 2, kHeight / 2), 0xFFF3D198u);
        EXPECT_EQ(picture.At(kWidth / 2 - 2, kHeight / 2), 0xFFF3D198u);
        EXPECT_EQ(picture.At(kWidth / 2 + 2, kHeight / 2), 0xFFF3D198u);
    }
}

TEST(WvsDrawTest, DamagedFileFailsOutOfDrawWithItsContext)
{
    // The damage goes into a feature record, so opening the directory still succeeds and the error
    // arises while the features are walked.
    std::vector<uint8_t> bytes = cvctest::WriteShoreline(
        {SShorelineSet{25 | (6u << 16), {SShorelineCell{{}, 1, {Area(71, Square(10.0, 20.0, 0.2))}}}}});
    // The one feature record follows the cell's node table: zero its
    // length field.
    const auto u32 = [&](size_t at) {
        // Puts the number together from single bytes, lowest first, which works for any alignment
        // and any byte order of the machine.
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    // The number at byte 44 leads to the block. Within it, 64 holds the start of the node table
    // counted from the block, and 68 the number of its four-byte entries; the record begins where
    // they end.
    const size_t block = u32(44);
    const size_t record = block + u32(block + 64) + 4 * size_t(u32(block + 68));
    // Confirms the computed place before anything is overwritten: the single record must reach
    // exactly to the end of the bytes. If the writer's layout changes, the test stops here and
    // does not zero some other field.
    ASSERT_EQ(u32(record), bytes.size() - record);
    for (int i = 0; i < 4; ++i)
        bytes[record + i] = 0;
    // This directory does not own the bytes. They are altered before it is made and, being
    // declared earlier, outlive it.
    auto dir = std::make_shared<const CDirectory>(bytes.data(), uint32_t(bytes.size()));
    CWvsChartDraw draw;
    draw.SetDirectory(dir);
    // Empties the thread's trail, which earlier tests may have added to, so that the entry found
    // below stems from this draw.
    env::TakeContextTrail(env::ThreadContextTrail());
    try {
        Draw(draw, *View(10.0, 20.0, 500000));
        FAIL() << "a record length of 0 ends the walk";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Overrun end of data");
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        const auto entry = std::find_if(trail.begin(), trail.end(), [](const env::CContextTrailEntry& e) {
            return e.description == L"Cellular VectorChart drawing list draw";
        });
        // Has to end the test on failure, because the next lines dereference the iterator and
        // end() must not be dereferenced.
        ASSERT_NE(entry, trail.end());
        EXPECT_EQ(entry->sourceFile, L"WvsDrawingList");
        EXPECT_EQ(entry->line, 182);
        EXPECT_EQ(entry->value, L"");
    }
}

TEST(WvsDrawTest, FuzzEntryDrawsMutatedShorelineFiles)
{
    // Seeds: every list filled, a cell across 180 degrees in 16-bit
    // positions, Antarctic land; mutants must neither crash nor read
    // outside the input (the sanitizer builds check the latter).
    const std::vector<CGeoPos> across = {CGeoPos(-10'000'000, 1'795'000'000), CGeoPos(-10'000'000, -1'795'000'000),
                                         CGeoPos(10'000'000, -1'795'000'000)};
    // A Square handed to Line is an open run through the four corners, three sides long.
    const std::vector<std::vector<uint8_t>> seeds = {
        cvctest::WriteShoreline({SShorelineSet{
            25 | (6u << 16),
            {SShorelineCell{{}, 1,
                            {Area(71, Square(0, 0, 1)), Area(69, Square(0, 0, 0.5)), Line(114, Square(0, 0, 0.7)),
                             Line(45002, Square(0, 0, 0.9))}}}}}),
        cvctest::WriteShoreline({SShorelineSet{25 | (3u << 16), {SShorelineCell{{}, 2, {Area(71, across)}}}}}),
        cvctest::WriteShoreline({SShorelineSet{26, {SShorelineCell{{}, 2, {Area(71, Square(-65, 10, 3))}}}}}),
    };
    // Each seed accounts for 301 runs, itself and 300 mutants, 903 in total; adding a seed means
    // changing the 3 as well.
    EXPECT_EQ(qvfuzz::Replay(&LLVMFuzzerTestOneInput, seeds, 300), 3u * 301u);
    // The seeds of the libFuzzer program (scripts/fuzz reads them there).
    const std::filesystem::path folder = std::filesystem::path(QV_BINARY_DIR) / "fuzz-seeds" / "FuzzCvc";
    // An existing folder is accepted and opening a file truncates it, so a repeated run replaces
    // shoreline0.cvcf to shoreline2.cvcf with the current seeds.
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < seeds.size(); ++i)
        std::ofstream(folder / ("shoreline" + std::to_string(i) + ".cvcf"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[i].data()), std::streamsize(seeds[i].size()));
}

} // namespace
