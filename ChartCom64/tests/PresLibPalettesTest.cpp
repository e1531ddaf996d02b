// The colour tables as read: the CIE conversion of the monitor model (worked
// values of the standard primaries), the primaries of the machine settings,
// and the colours of the edition 4.0 text.
#include "PaletteTestSupport.h"

#include "preslib/PresLibFile_Palettes.h"
#include "preslib/PresLibRecord.h"
#include "preslib/PresLibTexts.h"

#include <plat/Registry.h>
#include <qvx/Logger.h>
#include <qvx/ProfileRegistryKey.h>
#include <qvx/ProgressMonitor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace preslib_palettes_test {

// Checks palette reading from a single colour up to a whole library text. A CCieConverter turns
// chromaticity and luminance into a packed colour, first with its built-in primaries and then with
// primaries that FromSettings reads from the machine settings. ImportPalettes then runs over
// complete texts, and its entries are checked for table, token and colour. Tests that write
// settings use a fixture with a temporary folder, because FromSettings also stores values it finds
// missing and would otherwise affect later tests.
constexpr const wchar_t* kColourKey = L"Software\\Quarvane\\Common\\S57 Colours";

// Packs red into the lowest byte and blue into the third, so Rgb(255, 103, 124) is 0x7C67FF. Each
// argument must be at most 255, or it spills into the next channel.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

TEST(PresLibPalettes, StandardMonitorConvertsTheLibraryColours)
{
    palette_test_support::UseTestMachineRegistry();
    const s57::CCieConverter standard;
    struct Row {
        const char* token;
        double x, y, luminance;
        uint32_t rgb;
        const char* why;
    };
    // CHRED worked through: the three drives come to about 17.45, 6.36 and 1.19. Red exceeds its
    // white drive of 12.43 and clamps to 255. Green is 6.36 / 60.39 = 0.105 of white, and 255 *
    // 0.105^0.4 is about 103.6, cut to 103. The same curve gives 193 and not 128 at half
    // luminance.
    const Row rows[] = {
        {"NODTA", 0.28, 0.31, 40, Rgb(193, 193, 193), "the white point at half luminance"},
        {"CHWHT", 0.28, 0.31, 80, Rgb(255, 255, 255), "the white point"},
        {"CHBLK", 0.28, 0.31, 0, Rgb(0, 0, 0), "no luminance"},
        {"CHRED", 0.48, 0.30, 25, Rgb(255, 103, 124), "red, its red channel clamped"},
        {"CHYLW", 0.41, 0.49, 70, Rgb(255, 243, 71), "yellow"},
        {"brighter", 0.28, 0.31, 400, Rgb(255, 255, 255), "five times the white point clamps every channel"},
        {"red", 0.64, 0.33, 80, Rgb(255, 0, 0), "the red primary beyond white clamps to 255 alone"},
        {"no y", 0.30, 0.0, 50, 0, "y = 0 has no colour: black"},
        {"negative y", 0.30, -0.2, 50, 0, "so has y below 0"},
        {"no number", NAN, 0.31, 50, 0, "and a value that is no number"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(s57::CieToRgb(standard, row.x, row.y, row.luminance), row.rgb) << row.token << ": " << row.why;
    // The drives that make the white point, in the order red, green, blue. They add up to 80, the
    // luminance of the CHWHT row.
    EXPECT_NEAR(standard.m_whiteDrive[0], 12.426480, 5e-7);
    EXPECT_NEAR(standard.m_whiteDrive[1], 60.387788, 5e-7);
    EXPECT_NEAR(standard.m_whiteDrive[2], 7.185732, 5e-7);
    // The process's converter reads the same standard primaries from the
    // test's empty settings, and a CCIE field converts through it.
    const std::string ccie = "CHRED0.4800\x1f" "0.3000\x1f" "25.00\x1fred\x1f";
    // The token is the first five characters with no separator after it; the numbers that follow
    // each end in 0x1F.
    EXPECT_EQ(s57::CPresLibRecord_CCIE(ccie.data(), static_cast<int32_t>(ccie.size())).GetColour(),
              Rgb(255, 103, 124));
}

class CCapturedLog : public qvx::CLogger {
public:
    // Keeps the text whatever its destinations, so a message count covers everything logged
    // through this object.
    void OnLog(CDestinationSet, const std::wstring& text) override { messages.push_back(text); }
    std::vector<std::wstring> messages;
};

// Each test has machine settings of its own.
class PresLibPalettesSettings : public ::testing::Test {
protected:
    PresLibPalettesSettings()
    {
        palette_test_support::UseTestMachineRegistry();
        std::string pattern = (std::filesystem::temp_directory_path() / "preslib-primaries-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer. If it
        // fails, m_folder stays empty and the destructor removes nothing.
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
        setenv("QV_REGISTRY_MACHINE_DIR", m_folder.c_str(), 1);
    }
    ~PresLibPalettesSettings() override
    {
        // Switches back to the shared test settings before this test's folder is deleted. The
        // error_code overload keeps a failed removal from throwing out of the destructor.
        palette_test_support::UseTestMachineRegistry();
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }

    // Writes just the names given; the others stay absent, and FromSettings then fills them with
    // the standard values.
    static void Store(const std::map<std::wstring, double>& values)
    {
        qvx::CProfileRegistryKey key(plat::reg::Hive::LocalMachine, kColourKey);
        for (const auto& [name, value] : values)
            key.SetDouble(name, value);
    }

    static double Stored(const wchar_t* name)
    {
        qvx::CProfileRegistryKey key(plat::reg::Hive::LocalMachine, kColourKey);
        // The fallback of -1 equals none of the values the tests expect, so a value that was never
        // written shows up as a mismatch.
        return key.GetDouble(name, -1.0, false);
    }

    // Compares exactly, without a tolerance, as equal inputs go through the same arithmetic. A NaN
    // in either matrix counts as a difference.
    static bool SamePrimaries(const s57::CCieConverter& a, const s57::CCieConverter& b)
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (a.m_primaries[i][j] != b.m_primaries[i][j])
                    return false;
        return true;
    }

    std::string m_folder;
};

TEST_F(PresLibPalettesSettings, MissingValuesAreWrittenBackWithTheStandardPrimaries)
{
    CCapturedLog log;
    const s57::CCieConverter converter = s57::CCieConverter::FromSettings(log);
    EXPECT_TRUE(SamePrimaries(converter, s57::CCieConverter()));
    EXPECT_TRUE(log.messages.empty());
    const std::pair<const wchar_t*, double> written[] = {{L"X Red", 0.64},  {L"Y Red", 0.33},  {L"X Green", 0.30},
                                                         {L"Y Green", 0.60}, {L"X Blue", 0.15}, {L"Y Blue", 0.06}};
    for (const auto& [name, value] : written)
        EXPECT_DOUBLE_EQ(Stored(name), value) << std::string(name, name + wcslen(name));
}

TEST_F(PresLibPalettesSettings, PrimariesAreTakenWhenAllXOrAllYAreSet)
{
    struct Row {
        std::map<std::wstring, double> values;
        // True when the resulting primaries differ from the standard ones, so a row that is to be
        // taken must hold at least one non-standard value.
        bool taken;
        // Zeros among both the X and the Y values are turned down silently; a message comes only
        // when primaries pass that check and then cannot be inverted.
        size_t messages;
        const char* why;
    };
    const Row rows[] = {
        {{{L"X Red", 0.0}, {L"X Green", 0.3}, {L"X Blue", 0.15}, {L"Y Red", 0.33}, {L"Y Green", 0.6}, {L"Y Blue", 0.06}},
         true, 0, "X Red 0 is taken: every Y is non-zero"},
        {{{L"X Red", 0.0}, {L"Y Green", 0.0}}, false, 0, "one X and one Y of 0 keep the standard primaries"},
        {{{L"X Red", 0.62}, {L"Y Red", 0.34}}, true, 0, "other values for red"},
        {{{L"Y Red", 0.0}}, false, 1, "all X set, but a y of 0 cannot be inverted: standard, logged"},
        {{{L"X Red", 0.3}, {L"Y Red", 0.3}, {L"X Green", 0.3}, {L"Y Green", 0.3}, {L"X Blue", 0.3}, {L"Y Blue", 0.3}},
         false, 1, "three equal primaries are singular: standard, logged"},
    };
    for (const Row& row : rows) {
        // Values written back for one row would still be there for the next, so every row starts
        // from an empty folder.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        Store(row.values);
        CCapturedLog log;
        const s57::CCieConverter converter = s57::CCieConverter::FromSettings(log);
        EXPECT_EQ(!SamePrimaries(converter, s57::CCieConverter()), row.taken) << row.why;
        EXPECT_EQ(log.messages.size(), row.messages) << row.why;
        // Holds for the rejected rows too: falling back must leave a usable white drive, not the
        // remains of a failed inversion.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(std::isfinite(converter.m_whiteDrive[i])) << row.why;
    }
    // What X Red 0 means: the red primary has no X.
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    Store({{L"X Red", 0.0}});
    CCapturedLog log;
    const s57::CCieConverter converter = s57::CCieConverter::FromSettings(log);
    // The first index picks X, Y or Z and the second the primary, each scaled to Y = 1. Red
    // therefore has X = 0 / 0.33 = 0 and Z = (1 - 0 - 0.33) / 0.33, about 2.03.
    EXPECT_EQ(converter.m_primaries[0][0], 0.0);
    EXPECT_DOUBLE_EQ(converter.m_primaries[2][0], (1.0 - 0.33) / 0.33);
    // A stored 0 is a present value, so it is not overwritten with the standard 0.64.
    EXPECT_DOUBLE_EQ(Stored(L"X Red"), 0.0);
}

TEST(PresLibPalettes, EditionFourHasThreeTablesOfTheSameTokens)
{
    palette_test_support::UseTestMachineRegistry();
    const std::string_view text = s57::GetPresLibText_Ed40();
    qvx::CProgressMonitor monitor;
    const std::vector<s57::SPresLibPaletteEntry> entries = s57::ImportPalettes(text.data(), text.size(), monitor);
    // Three tables of 67 colours each.
    ASSERT_EQ(entries.size(), 201u);
    std::map<int, std::vector<std::wstring>> tokens;
    for (const auto& e : entries)
        tokens[e.table].push_back(e.token);
    // Has to come before the lookups below, because operator[] would add an empty list for an
    // absent table and change the count.
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[s57::CT_Day].size(), 67u);
    // Compares the lists in reading order, so the tables must agree in the sequence of their
    // tokens as well as in the set.
    EXPECT_EQ(tokens[s57::CT_Day], tokens[s57::CT_Dusk]);
    EXPECT_EQ(tokens[s57::CT_Day], tokens[s57::CT_Night]);
    EXPECT_EQ(entries[0].token, L"NODTA");
    EXPECT_EQ(entries[0].table, s57::CT_Day);
    EXPECT_EQ(entries[0].colour, Rgb(193, 193, 193));
    // The background colours (water, land, no data) darken from day to dusk
    // and do not lighten at night (deep water is black at dusk and night);
    // the foreground black turns light instead.
    const auto light = [&](int table, const wchar_t* token) {
        // Adds the three channels, giving 0 to 765. A missing colour gives -1, which makes the
        // strict day against dusk comparison fail if the day colour is absent.
        for (const auto& e : entries)
            if (e.table == table && e.token == token)
                return int(e.colour & 0xFF) + int((e.colour >> 8) & 0xFF) + int((e.colour >> 16) & 0xFF);
        return -1;
    };
    for (const wchar_t* token : {L"NODTA", L"DEPDW", L"DEPMD", L"DEPMS", L"DEPVS", L"LANDA"}) {
        EXPECT_GT(light(s57::CT_Day, token), light(s57::CT_Dusk, token)) << token;
        EXPECT_GE(light(s57::CT_Dusk, token), light(s57::CT_Night, token)) << token;
    }
    EXPECT_LT(light(s57::CT_Day, L"CHBLK"), light(s57::CT_Night, L"CHBLK"));
}

TEST(PresLibPalettes, ColoursBeforeAnyTableCarryIndexSeven)
{
    palette_test_support::UseTestMachineRegistry();
    // The literals are split after \x1f where a digit follows, since a hex escape would otherwise
    // swallow that digit. The number after each tag is the length of the data including its
    // separators: 5 + 7 + 7 + 6 + 6 = 31 for CHWHT.
    const std::string text = "CCIE   31CHWHT0.2800\x1f" "0.3100\x1f" "80.00\x1fwhite\x1f\r\n"
                             "COLS   16CS00002NILDUSKY\x1f\r\n"
                             "CCIE   29CHRED0.4800\x1f" "0.3000\x1f" "25.00\x1fred\x1f\r\n";
    qvx::CProgressMonitor monitor;
    const auto entries = s57::ImportPalettes(text.data(), text.size(), monitor);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].table, 7);
    EXPECT_EQ(entries[0].colour, Rgb(255, 255, 255));
    // The name starts with DUSK, so matching by prefix would wrongly file this colour under the
    // dusk table.
    EXPECT_EQ(entries[1].table, 7); // "DUSKY" is no table name
    EXPECT_EQ(entries[1].token, L"CHRED");
}

} // namespace preslib_palettes_test
