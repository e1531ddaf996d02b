// The palette database: the halftone start of every palette (true-colour and
// palette displays), binding colour numbers, the build from the edition 4.0
// text with the SDK's shades and extension colours, a client's colours, and
// the adjusted copies the drawing takes. Swatch sheets of the six palettes
// are written as pictures to look at ($QV_PALETTE_SWATCHES, else a temporary
// folder) and checked square by square.
#include "PaletteTestSupport.h"

#include "preslib/PaletteDB.h"
#include "preslib/PresLibFile_Palettes.h"
#include "preslib/PresLibTexts.h"
#include "senc/ColourTokenTable.h"

#include <env/Exception.h>
#include <gdix/Colour.h>
#include <gdix/HalftonePalette.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Font.h>
#include <plat/gdi/Graphics.h>
#include <qvx/ProgressMonitor.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace palette_db_test {

using plat::gdi::PaletteEntry;

// Builds palette databases in memory and compares their 256-entry palettes number by number with
// expected colours. A database starts with default entries; SetEntry binds one number in one
// palette, SetColour gives a number its colours across the palettes, and Build fills in the
// library. Colours queued before Build and set after it take different paths, so the order of
// calls matters in these tests. Expected values are written with this function, which puts red in
// the lowest byte as COLORREF does, while PaletteEntry keeps the channels apart and adds flags.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

// A database built from the edition 4.0 text.
s57::CPaletteDB BuiltFromEditionFour()
{
    palette_test_support::UseTestMachineRegistry();
    s57::CPaletteDB db;
    qvx::CProgressMonitor monitor;
    const std::string_view text = s57::GetPresLibText_Ed40();
    db.Build(text.data(), text.size(), monitor);
    return db;
}

TEST(PaletteDB, PalettesStartAsTheHalftonePalette)
{
    const s57::CPaletteDB db;
    EXPECT_FALSE(db.IsBuilt());
    for (int p = 0; p < s57::CPaletteDB::kPaletteCount; ++p) {
        const s57::SPalette& palette = db.GetPalette(p);
        // 0x300 is the version number that Windows logical palettes carry.
        EXPECT_EQ(palette.version, 0x300);
        EXPECT_EQ(palette.count, 256);
        EXPECT_EQ(palette.firstUsable, 1);
        // The end is exclusive: entries 1 to 254 are usable, and 0 and 255 stay outside as fixed
        // black and white.
        EXPECT_EQ(palette.end, 255);
        for (int k = 1; k < 255; ++k) {
            // This table keeps red in the high byte, the reverse of Rgb(), which is why the shifts
            // run from 16 down to 0.
            const uint32_t rgb = gdix::kHalftonePalette[k];
            EXPECT_EQ(palette.entries[k],
                      (PaletteEntry{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), gdix::HalftonePaletteFlags(k)}))
                << k;
        }
        EXPECT_EQ(palette.entries[0], (PaletteEntry{0, 0, 0, 0}));
        EXPECT_EQ(palette.entries[255], (PaletteEntry{255, 255, 255, 0}));
    }
}

TEST(PaletteDB, PaletteDisplayKeepsItsSystemColoursAtBothEnds)
{
    // Each system entry gets a colour made from its own number, (k, 255 - k, 7), so an entry
    // copied to the wrong place shows up in the comparison.
    s57::SScreenPalette screen;
    screen.paletteDevice = true;
    for (int k = 0; k < 256; ++k)
        screen.systemEntries[k] = {uint8_t(k), uint8_t(255 - k), 7, 0};
    struct Row {
        s57::SScreenPalette::SystemPaletteUse use;
        int firstUsable, end;
        const char* why;
    };
    // With static colours, numbers 0 to 9 and 246 to 255 are reserved, which leaves 10 to 245
    // usable. The other two modes reserve just the two outermost entries.
    const Row rows[] = {
        {s57::SScreenPalette::SystemPaletteUse::Static, 10, 246, "20 static colours, 10 at each end"},
        {s57::SScreenPalette::SystemPaletteUse::NoStatic, 1, 255, "black and white only"},
        {s57::SScreenPalette::SystemPaletteUse::Other, 1, 255, "no reserved colours"},
    };
    for (const Row& row : rows) {
        screen.use = row.use;
        // Taken as a copy, because the temporary database is gone at the end of this statement.
        const s57::SPalette p = s57::CPaletteDB(screen).GetPalette(1);
        EXPECT_EQ(p.firstUsable, row.firstUsable) << row.why;
        EXPECT_EQ(p.end, row.end) << row.why;
        // Walks inwards from both ends at once: k = 9 also checks 246. Where the first usable
        // entry is 1 the loop does not run, since there is nothing reserved beyond black and
        // white.
        for (int k = 1; k < row.firstUsable; ++k) {
            EXPECT_EQ(p.entries[k], screen.systemEntries[k]) << row.why << " " << k;
            EXPECT_EQ(p.entries[255 - k], screen.systemEntries[255 - k]) << row.why << " " << k;
        }
        EXPECT_EQ(p.entries[0], (PaletteEntry{0, 0, 0, 0})) << row.why;
        EXPECT_EQ(p.entries[255], (PaletteEntry{255, 255, 255, 0})) << row.why;
    }
    // Binding stays inside the usable entries.
    screen.use = s57::SScreenPalette::SystemPaletteUse::Static;
    s57::CPaletteDB db(screen);
    // Binding swaps entries, so a search for the nearest colour that looked at the whole palette
    // could move a system colour away. The loop below shows that 1 to 9 kept theirs.
    EXPECT_TRUE(db.SetEntry(1, 30, Rgb(255, 255, 254), false));
    const s57::SPalette& p = db.GetPalette(1);
    for (int k = 1; k < 10; ++k)
        EXPECT_EQ(p.entries[k], screen.systemEntries[k]) << k;
}

TEST(PaletteDB, BindingExchangesWithTheNearestFreeEntry)
{
    s57::CPaletteDB db;
    // A copy, since the reference that GetPalette returns would show the changed entries after the
    // binding.
    const s57::SPalette before = db.GetPalette(1);
    // A colour nearest to the halftone entry 32 (CC0000).
    ASSERT_TRUE(db.SetEntry(1, 40, Rgb(0xCB, 0, 0), false));
    const s57::SPalette& p = db.GetPalette(1);
    // The flags drop to 0 with the binding. A free halftone entry such as 29 has flags other than
    // 0, and a later test relies on that to tell that a number is still unbound.
    EXPECT_EQ(p.entries[40], (PaletteEntry{0xCB, 0, 0, 0}));
    // The new colour takes the place of CC0000, its nearest match, and the colour displaced from
    // 40 is kept at 32. Without the exchange the palette would lose that colour and hold two
    // nearly equal reds.
    EXPECT_EQ(p.entries[32], before.entries[40]) << "the free colour that sat at 40 moved to 32";
    // A bound entry gives way only with force.
    EXPECT_FALSE(db.SetEntry(1, 40, Rgb(0, 0, 0xCB), false));
    EXPECT_EQ(db.GetPalette(1).entries[40], (PaletteEntry{0xCB, 0, 0, 0}));
    EXPECT_TRUE(db.SetEntry(1, 40, Rgb(0, 0, 0xCB), true));
    EXPECT_EQ(db.GetPalette(1).entries[40], (PaletteEntry{0, 0, 0xCB, 0}));
    // Pure white and black live only at 255 and 0.
    struct Row {
        int index;
        uint32_t colour;
        PaletteEntry stored;
    };
    // Elsewhere exact white is stored as 254, 254, 254 and exact black as 1, 1, 1. The last row
    // shows that a colour one step from white in a single channel is stored unchanged.
    const Row rows[] = {
        {60, Rgb(255, 255, 255), {254, 254, 254, 0}},
        {61, Rgb(0, 0, 0), {1, 1, 1, 0}},
        {255, Rgb(255, 255, 255), {255, 255, 255, 0}},
        {0, Rgb(0, 0, 0), {0, 0, 0, 0}},
        {62, Rgb(254, 255, 255), {254, 255, 255, 0}},
    };
    for (const Row& row : rows) {
        // Uses palette 2 so that the bindings made in palette 1 above play no part, and force so
        // that no row depends on whether its entry is free.
        EXPECT_TRUE(db.SetEntry(2, row.index, row.colour, true)) << row.index;
        EXPECT_EQ(db.GetPalette(2).entries[row.index], row.stored) << row.index;
    }
    // Out of range.
    EXPECT_FALSE(db.SetEntry(6, 40, 0, true));
    // Palettes run from 0 to 5 and entries from 0 to 255. SetEntry reports a number outside these
    // with false, whereas GetPalette has no value to return for it and throws.
    EXPECT_FALSE(db.SetEntry(-1, 40, 0, true));
    EXPECT_FALSE(db.SetEntry(1, 256, 0, true));
    EXPECT_THROW((void)db.GetPalette(6), env::CExceptionUser);
}

TEST(PaletteDB, EditionFourBuildsSixPalettes)
{
    const s57::CPaletteDB db = BuiltFromEditionFour();
    ASSERT_TRUE(db.IsBuilt());
    // Counts tokens that had no number before the build; here the table already knows them all.
    EXPECT_EQ(db.GetNewColourCount(), 0);

    // The library's colours, bound at their tokens' numbers.
    palette_test_support::UseTestMachineRegistry();
    qvx::CProgressMonitor monitor;
    const std::string_view text = s57::GetPresLibText_Ed40();
    // Reads the library text a second time, apart from the database, so that the bound colours are
    // compared with their source.
    for (const auto& e : s57::ImportPalettes(text.data(), text.size(), monitor)) {
        const int index = s57::ColourTokenFromName(e.token);
        // An assertion that ends the test, because the index is used to read the palette right
        // below.
        ASSERT_GE(index, 20);
        const s57::SPalette& p = db.GetPalette(e.table);
        uint32_t expected = e.colour;
        // Binding moves pure white and black one step inwards, so the expected colour has to make
        // the same move.
        if (expected == Rgb(255, 255, 255))
            expected = Rgb(254, 254, 254);
        if (expected == 0)
            expected = Rgb(1, 1, 1);
        EXPECT_EQ(p.Colour(index), expected) << e.table << " " << std::string(e.token.begin(), e.token.end());
        EXPECT_EQ(p.entries[index].flags, 0);
    }
    // The derived palettes hold the colours of the ones they come from.
    for (int k = 20; k <= 95; ++k) {
        // Palettes 0 and 2 follow palette 1 just up to 95. Their extension colours differ: number
        // 96 is (20, 255, 98) there but (0, 153, 51) in palette 1.
        EXPECT_EQ(db.GetPalette(0).Colour(k), db.GetPalette(1).Colour(k)) << k;
        EXPECT_EQ(db.GetPalette(2).Colour(k), db.GetPalette(1).Colour(k)) << k;
    }
    // Palette 5 matches palette 4 in the extension colours as well, so this range runs on to 100.
    for (int k = 20; k <= 100; ++k)
        EXPECT_EQ(db.GetPalette(5).Colour(k), db.GetPalette(4).Colour(k)) << k;

    // The depth shades lie between the colours they blend.
    for (int p = 0; p < 6; ++p) {
        const s57::SPalette& palette = db.GetPalette(p);
        // Compares channel by channel and takes the smaller and larger value itself, because which
        // of the two colours is brighter can change with the palette and the channel.
        const auto between = [&](int shade, int a, int b) {
            const PaletteEntry s = palette.entries[shade], ea = palette.entries[a], eb = palette.entries[b];
            for (auto [cs, ca, cb] : {std::tuple{s.red, ea.red, eb.red}, std::tuple{s.green, ea.green, eb.green},
                                      std::tuple{s.blue, ea.blue, eb.blue}})
                EXPECT_TRUE(cs >= std::min(ca, cb) && cs <= std::max(ca, cb)) << p << " " << shade;
        };
        // Shades 90 and 91 both lie between colours 51 and 52; 92 and 93 each lie one pair further
        // on.
        between(90, 52, 51);
        between(91, 52, 51);
        between(92, 53, 52);
        between(93, 54, 53);
        // The next two numbers are the same in each palette: black and white in the shifted form
        // that entries other than 0 and 255 take.
        EXPECT_EQ(palette.Colour(94), Rgb(1, 1, 1)) << p;
        EXPECT_EQ(palette.Colour(95), Rgb(254, 254, 254)) << p;
    }

    // The extension colours as red, green, blue per palette 0 to 5.
    struct Row {
        int index;
        uint32_t colours[6];
    };
    const Row rows[] = {
        {96, {Rgb(20, 255, 98), Rgb(0, 153, 51), Rgb(20, 255, 98), Rgb(0, 153, 51), Rgb(0, 153, 51), Rgb(0, 153, 51)}},
        {97, {Rgb(149, 248, 39), Rgb(89, 167, 5), Rgb(149, 248, 39), Rgb(89, 167, 5), Rgb(89, 167, 5), Rgb(89, 167, 5)}},
        {98, {Rgb(230, 245, 204), Rgb(216, 239, 177), Rgb(230, 245, 204), Rgb(89, 122, 24), Rgb(41, 57, 11),
              Rgb(41, 57, 11)}},
        {99, {Rgb(255, 255, 87), Rgb(255, 255, 0), Rgb(255, 255, 87), Rgb(140, 140, 0), Rgb(64, 64, 0),
              Rgb(64, 64, 0)}},
        {100, {Rgb(219, 87, 255), Rgb(200, 0, 255), Rgb(219, 87, 255), Rgb(200, 0, 255), Rgb(200, 0, 255),
               Rgb(200, 0, 255)}},
    };
    for (const Row& row : rows)
        for (int p = 0; p < 6; ++p)
            EXPECT_EQ(db.GetPalette(p).Colour(row.index), row.colours[p]) << row.index << " in palette " << p;
    EXPECT_EQ(s57::ColourTokenName(96), L"esyld");
}

TEST(PaletteDB, ClientColoursQueuedBeforeTheBuildWin)
{
    palette_test_support::UseTestMachineRegistry();
    s57::CPaletteDB db;
    // A client colour 0x000000FF draws red: colours are COLORREF values.
    EXPECT_TRUE(db.SetColour(96, 0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF));
    // Five colours serve six palettes: they go to palettes 0 to 4 in order, and the fifth is used
    // for palette 5 too. The table chblk below repeats its last value for that reason.
    EXPECT_TRUE(db.SetColour(25, Rgb(10, 20, 30), Rgb(11, 21, 31), Rgb(12, 22, 32), Rgb(13, 23, 33), Rgb(14, 24, 34)));
    EXPECT_FALSE(db.SetColour(300, 0, 0, 0, 0, 0));
    EXPECT_FALSE(db.SetColour(-1, 0, 0, 0, 0, 0));
    qvx::CProgressMonitor monitor;
    const std::string_view text = s57::GetPresLibText_Ed40();
    // The queued colours have to survive this call, although the library brings its own colour for
    // 25 and the extension its own for 96.
    db.Build(text.data(), text.size(), monitor);
    const uint32_t chblk[6] = {Rgb(10, 20, 30), Rgb(11, 21, 31), Rgb(12, 22, 32), Rgb(13, 23, 33), Rgb(14, 24, 34),
                               Rgb(14, 24, 34)};
    for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(db.GetPalette(p).entries[96], (PaletteEntry{255, 0, 0, 0})) << p;
        EXPECT_EQ(db.GetPalette(p).Colour(25), chblk[p]) << "over the library's CHBLK in palette " << p;
    }
    // After the build a colour is set at once, forced; 300 is still refused
    // and changes nothing.
    const s57::CPaletteDB before = db;
    EXPECT_FALSE(db.SetColour(300, 0, 0, 0, 0, 0));
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(db.GetPalette(p).entries, before.GetPalette(p).entries) << p;
    EXPECT_TRUE(db.SetColour(97, Rgb(1, 2, 3), Rgb(1, 2, 3), Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(7, 8, 9)));
    // The fourth colour belongs to palette 3, and the fifth, checked next, reaches palette 5 as
    // well as 4.
    EXPECT_EQ(db.GetPalette(3).Colour(97), Rgb(4, 5, 6));
    EXPECT_EQ(db.GetPalette(5).Colour(97), Rgb(7, 8, 9));
    // A second build does nothing.
    db.Build(text.data(), text.size(), monitor);
    // Had the second build run through, the extension's own colour for 97, (140, 140, 0) in this
    // palette, could have replaced the client's.
    EXPECT_EQ(db.GetPalette(3).Colour(97), Rgb(4, 5, 6));
}

TEST(PaletteDB, LibraryColoursKeepTheirFirstValueAndTheirOwnShades)
{
    palette_test_support::UseTestMachineRegistry();
    // A small library of its own: a shade of its own for depvd, CHRED twice
    // in the day table, a token the colour token table does not know, and a
    // table name that is none of the six.
    const std::string text =
        "0001    500001\r\nCOLS   14CS00001NILDAY\x1f\r\n"
        "CCIE   31depvd0.2800\x1f" "0.3100\x1f" "40.00\x1f" "shade\x1f\r\n"
        "CCIE   29CHRED0.4800\x1f" "0.3000\x1f" "25.00\x1fred\x1f\r\n"
        "CCIE   29CHRED0.3000\x1f" "0.6000\x1f" "25.00\x1fred\x1f\r\n"
        "CCIE   31qvtst0.2800\x1f" "0.3100\x1f" "10.00\x1fnew  \x1f\r\n"
        "****    0\r\n0001    500002\r\nCOLS   15CS00002NILMOON\x1f\r\n"
        "CCIE   29CHGRN0.3100\x1f" "0.5600\x1f" "60.00\x1fgrn\x1f\r\n****    0\r\n";
    // The literals above are broken after some of the \x1f separators because a hexadecimal escape
    // takes in each hex digit that follows; "\x1f0" would be read as one character.
    s57::CPaletteDB db;
    qvx::CProgressMonitor monitor;
    db.Build(text.data(), text.size(), monitor);
    // The expected colours come from the same converter as the build's, so these checks are about
    // which value lands at which number, not about the colour conversion.
    const s57::CCieConverter& cie = s57::CieConverter();
    // In the full library 90 is a shade blended from 51 and 52. Here the text defines depvd
    // itself, and that definition takes precedence over the blend.
    EXPECT_EQ(db.GetPalette(1).Colour(90), s57::CieToRgb(cie, 0.28, 0.31, 40)) << "depvd keeps the library's colour";
    EXPECT_EQ(db.GetPalette(1).Colour(28), s57::CieToRgb(cie, 0.48, 0.30, 25)) << "the first CHRED wins";
    const int added = s57::ColourTokenFromName(L"qvtst");
    // A token without a number gets one after 100, the last extension colour, so it cannot
    // displace a known one.
    EXPECT_GE(added, 101);
    EXPECT_EQ(db.GetNewColourCount(), 1);
    EXPECT_EQ(db.GetPalette(1).Colour(added), s57::CieToRgb(cie, 0.28, 0.31, 10));
    // Nothing of the unknown table reached a palette: CHGRN is unbound.
    for (int p = 0; p < 6; ++p)
        EXPECT_NE(db.GetPalette(p).entries[29].flags, 0) << p;
}

TEST(PaletteDB, AdjustedCopiesChangeOnlyWhatTheFactorsAsk)
{
    const s57::CPaletteDB db = BuiltFromEditionFour();
    const s57::SPalette& day = db.GetPalette(1);
    // Factors of 1 must give back identical entries and the same usable range, without rounding on
    // a way through another colour model.
    const s57::SPalette same = db.AdjustedCopy(1, 1.0, 1.0);
    EXPECT_EQ(same.entries, day.entries);
    EXPECT_EQ(same.firstUsable, day.firstUsable);
    EXPECT_EQ(same.end, day.end);
    EXPECT_EQ(db.AdjustedCopy(1, 1.0005, 0.9995).entries, day.entries) << "within 0.001 of 1";

    const s57::SPalette grey = db.AdjustedCopy(1, 0.5, 1.0);
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ(grey.entries[k].flags, day.entries[k].flags) << k;
    // Black and white at the ends lie outside the usable range and are not adjusted.
    EXPECT_EQ(grey.entries[0], day.entries[0]);
    EXPECT_EQ(grey.entries[255], day.entries[255]);
    for (int k = grey.firstUsable; k < grey.end; ++k) {
        // The low byte of the HLS value is the saturation. It may stay equal, as for a grey, which
        // has none to lose, but must not grow.
        const uint32_t was = RGBToHLS(day.Colour(k)), now = RGBToHLS(grey.Colour(k));
        EXPECT_LE(now & 0xFF, was & 0xFF) << "saturation of " << k;
        // An adjusted colour must not end up as pure black or white either, since those belong to
        // 0 and 255.
        EXPECT_NE(grey.Colour(k), Rgb(0, 0, 0)) << k;
        EXPECT_NE(grey.Colour(k), Rgb(255, 255, 255)) << k;
    }
    // CHRED (28) loses half its saturation.
    const uint32_t red = RGBToHLS(day.Colour(28)), greyRed = RGBToHLS(grey.Colour(28));
    // The tolerance of 1 covers rounding on the way from RGB to HLS and back in whole numbers.
    EXPECT_NEAR(double(greyRed & 0xFF), (red & 0xFF) / 2.0, 1.0);
}

// One sheet: 16 by 16 squares of 64 pixels, each labelled with its number
// and token.
std::unique_ptr<plat::gdi::Bitmap> SwatchSheet(const s57::SPalette& palette, const std::wstring& title)
{
    // The top 28 pixels hold the title, so the picture is 1024 wide and 1052 high. The test that
    // reads the sheets uses 64 and 28 as plain numbers and has to change along with these.
    constexpr int kSquare = 64, kTop = 28;
    auto dc = plat::gdi::DeviceContext::CreateImage(16 * kSquare, kTop + 16 * kSquare);
    {
        // The inner block ends the life of the Graphics object before the snapshot is taken from
        // the same device context.
        plat::gdi::Graphics g(*dc);
        const plat::gdi::Font font(L"Arial", 7.0f);
        const plat::gdi::Font heading(L"Arial", 12.0f);
        g.DrawString(title, heading, plat::gdi::PointF{6, 4}, nullptr, plat::gdi::SolidBrush(0xFF000000));
        for (int k = 0; k < 256; ++k) {
            const PaletteEntry& e = palette.entries[k];
            // Column is k % 16 and row k / 16: entry 40 lies in column 8 of row 2, at x = 512 and
            // y = 28 + 128 = 156.
            const float x = float(k % 16 * kSquare), y = float(kTop + k / 16 * kSquare);
            g.FillRectangle(plat::gdi::SolidBrush(0xFF000000u | (uint32_t(e.red) << 16) | (uint32_t(e.green) << 8) |
                                                  e.blue),
                            plat::gdi::RectF{x, y, kSquare, kSquare});
            // A weighted brightness with the weights 3, 6 and 1, compared with 128 times their
            // sum. Pure red gives 765, below 1280, so its label is white; pure green gives 1530
            // and gets a black one.
            const bool dark = e.red * 3 + e.green * 6 + e.blue < 128 * 10;
            const std::wstring token = s57::ColourTokenName(k);
            const std::wstring label = std::to_wstring(k) + L"\n" + (token == L"Unknown" ? L"" : token);
            g.DrawString(label, font, plat::gdi::PointF{x + 2, y + 2}, nullptr,
                         plat::gdi::SolidBrush(dark ? 0xFFFFFFFF : 0xFF000000));
        }
    }
    return dc->Snapshot();
}

TEST(PaletteDB, SwatchSheetsShowEveryEntry)
{
    const s57::CPaletteDB db = BuiltFromEditionFour();
    std::filesystem::path folder;
    // A folder named by the variable is kept for viewing; the temporary one is removed at the end
    // of the test. The process number in its name keeps runs at the same time apart.
    if (const char* wanted = std::getenv("QV_PALETTE_SWATCHES"))
        folder = wanted;
    else
        folder = std::filesystem::temp_directory_path() / ("preslib-swatches-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const wchar_t* names[] = {L"DAY_BRIGHT", L"DAY", L"DAY_BLACKBACK", L"DUSK", L"NIGHT", L"NIGHT_UNFILTERED"};
    for (int p = 0; p < 6; ++p) {
        const auto sheet = SwatchSheet(db.GetPalette(p), std::wstring(L"Palette ") + std::to_wstring(p) + L" " + names[p]);
        // The bottom right corner of each square shows the entry's colour.
        for (int k = 0; k < 256; ++k) {
            plat::gdi::ARGB argb = 0;
            // The point lies 60 pixels into the square both ways, away from the label that starts
            // at 2, 2. For entry 255 that is 1020, 1048, still inside the picture.
            ASSERT_EQ(sheet->GetPixel(k % 16 * 64 + 60, 28 + k / 16 * 64 + 60, argb), plat::gdi::Status::Ok);
            const PaletteEntry& e = db.GetPalette(p).entries[k];
            // The mask drops the alpha byte. Red goes into the high byte here because ARGB orders
            // its channels the other way round from Rgb().
            EXPECT_EQ(argb & 0xFFFFFF, (uint32_t(e.red) << 16) | (uint32_t(e.green) << 8) | e.blue) << p << " " << k;
        }
        const std::filesystem::path file = folder / ("palette_" + std::to_string(p) + ".png");
        ASSERT_EQ(sheet->SavePng(file.string()), plat::gdi::Status::Ok);
        EXPECT_GT(std::filesystem::file_size(file), 0u);
    }
    if (!std::getenv("QV_PALETTE_SWATCHES"))
        std::filesystem::remove_all(folder);
}

} // namespace palette_db_test
