/*
 * Checks how an importer's start options are read from its command line, with the application's
 * machine registry key as fallback for some of them. CLaunchOptions takes the letter of the store
 * folder option and a command line; title, help file and withdrawn days come from the machine key
 * when the option gives nothing usable. The fixture selects that key and SetMachineValue fills it.
 * One test passes real arguments to a helper process and compares what that process reports.
 */
#include <qvx/AppRegistry.h>
#include <qvx/CmdLine.h>
#include <qvx/LaunchOptions.h>

#include "HelperProcess.h"
#include "RegistryFolder.h"

#include <plat/Registry.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using qvx::CLaunchOptions;

// m_registry is a member, so it is in place before the constructor body selects the key and still
// there when the destructor body changes the selection. Which machine key is read depends on this
// selection, not on the program name in the command line.
class LaunchOptions : public testing::Test {
protected:
    LaunchOptions() { qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb"); }
    ~LaunchOptions() override { qvx::SetApplicationRegistryKey(L""); }

    // What the installation leaves in the application's machine key.
    static void SetMachineValue(const std::wstring& name, const std::wstring& text)
    {
        // One test calls this twice in a row, so Create has to accept a key that exists. A failed
        // assertion returns from this helper only; the calling test goes on.
        plat::reg::CKey key;
        ASSERT_EQ(plat::reg::CKey::Create(plat::reg::Hive::LocalMachine, L"SOFTWARE\\Quarvane\\ImportBsb",
                                          plat::reg::Access::All, key),
                  plat::reg::Error::Success);
        ASSERT_EQ(key.SetString(name, text), plat::reg::Error::Success);
    }

    CRegistryFolder m_registry;
};

TEST_F(LaunchOptions, DefaultsWhenNothingIsGiven)
{
    const CLaunchOptions options(L'r', L"ImportBsb");
    EXPECT_EQ(options.GetStoreFolder(), L"");
    EXPECT_EQ(options.GetTitle(), L"");
    EXPECT_EQ(options.GetHelpFile(), L"");
    EXPECT_EQ(options.GetA(), 1);
    // The flag tells the default 1 from a 1 given on the command line.
    EXPECT_FALSE(options.GetAGiven());
    EXPECT_EQ(options.GetD(), 4375);
    EXPECT_EQ(options.GetP(), 0u);
    EXPECT_FALSE(options.GetFGiven());
    EXPECT_EQ(options.GetF(), L"");
    EXPECT_EQ(options.GetMonitor(), 0);
}

TEST_F(LaunchOptions, ReadsEachOption)
{
    struct Row {
        const wchar_t* commandLine;
        std::wstring store;
        int a;
        bool aGiven;
        int d;
        uint32_t p;
        int monitor;
    };
    // Options start with - or /, ignore case, and take their value attached, after a colon or as
    // the next argument: /M2, /r:/data/x, -a 7. A value that is no number leaves the default, and
    // -a x does not count as given either. For p, -5 also ends at the default 0. Commas are
    // dropped, so 1,024 reads as 1024.
    const Row rows[] = {
        {L"ImportBsb -r \"/data/My Charts\" /M2", L"/data/My Charts", 1, false, 4375, 0, 2},
        {L"ImportBsb -r", L"", 1, false, 4375, 0, 0},
        {L"ImportBsb /r:/data/x -a x", L"/data/x", 1, false, 4375, 0, 0},
        {L"ImportBsb -a 7", L"", 7, true, 4375, 0, 0},
        {L"ImportBsb -d 0x10", L"", 1, false, 16, 0, 0},
        {L"ImportBsb -p 1,024", L"", 1, false, 4375, 1024, 0},
        {L"ImportBsb -p 0xFFFFFFFF", L"", 1, false, 4375, 4294967295u, 0},
        {L"ImportBsb -p foo", L"", 1, false, 4375, 0, 0},
        {L"ImportBsb -p -5", L"", 1, false, 4375, 0, 0},
        {L"ImportBsb -p \"\"", L"", 1, false, 4375, 0, 0},
        {L"ImportBsb -m 2", L"", 1, false, 4375, 0, 2},
        {L"ImportBsb -m two", L"", 1, false, 4375, 0, 0},
        {L"ImportBsb -p -m 3", L"", 1, false, 4375, 0, 0},  // p takes -m as its value
        {L"ImportBsb -o 123 -m 1", L"", 1, false, 4375, 0, 1},
        {L"ImportBsb -r -m -m 4", L"-m", 1, false, 4375, 0, 4}, // the folder takes the first -m
    };
    for (const Row& row : rows) {
        const CLaunchOptions options(L'r', row.commandLine);
        const std::string label = testing::PrintToString(std::wstring(row.commandLine));
        EXPECT_EQ(options.GetStoreFolder(), row.store) << label;
        EXPECT_EQ(options.GetA(), row.a) << label;
        EXPECT_EQ(options.GetAGiven(), row.aGiven) << label;
        EXPECT_EQ(options.GetD(), row.d) << label;
        EXPECT_EQ(options.GetP(), row.p) << label;
        EXPECT_EQ(options.GetMonitor(), row.monitor) << label;
    }

    const CLaunchOptions f(L'r', L"ImportBsb -f \"\"");
    EXPECT_TRUE(f.GetFGiven());  // an empty value counts
    EXPECT_EQ(f.GetF(), L"");
    const CLaunchOptions fText(L'r', L"ImportBsb /fsome");
    EXPECT_TRUE(fText.GetFGiven());
    EXPECT_EQ(fText.GetF(), L"some");
}

TEST_F(LaunchOptions, StoreFolderLetterIsTheProgramsOwn)
{
    // The letter passed in decides: with v, the -r folder on the same line is ignored.
    const CLaunchOptions vpf(L'v', L"ImportVpf -v \"/data/VPF Store\" -r /data/raster");
    EXPECT_EQ(vpf.GetStoreFolder(), L"/data/VPF Store");
    const CLaunchOptions raster(L'r', L"ImportGeoTiff -v /data/vpf -R \"/data/Raster Store\"");
    EXPECT_EQ(raster.GetStoreFolder(), L"/data/Raster Store");

    // The letters the other importers read through the command line with
    // the same rules: ImportEnc's s, m and h; the w option in days.
    qvx::CCmdLine enc(L"ImportEnc.exe  /s \"/data/ENC Store\" /m 0x2 /h:/opt/help/enc.chm -w 1,5");
    std::wstring senc, help;
    int monitor = 0;
    double days = 0;
    EXPECT_TRUE(enc.GetString(senc, L's'));
    EXPECT_EQ(senc, L"/data/ENC Store");
    EXPECT_TRUE(enc.GetNumber(monitor, L'M'));
    EXPECT_EQ(monitor, 2);
    EXPECT_TRUE(enc.GetString(help, L'h'));
    EXPECT_EQ(help, L"/opt/help/enc.chm");
    EXPECT_TRUE(enc.GetDouble(days, L'w'));
    EXPECT_EQ(days, 15.0);  // commas are thousands separators, not decimal points
}

TEST_F(LaunchOptions, DoubleOptions)
{
    struct Row {
        const wchar_t* value;
        bool ok;
        double number;
    };
    const Row rows[] = {
        {L"14", true, 14.0}, {L"0.5", true, 0.5}, {L"000", true, 0.0}, {L"2.5e1", true, 25.0},
        {L"0x10", true, 16.0}, {L"1e999", false, 0.0}, {L"nan", false, 0.0}, {L"7 days", false, 0.0},
        {L"", false, 0.0},
    };
    for (const Row& row : rows) {
        // The quotes keep "7 days" one value, which is then refused as a whole, and let the last
        // row pass an option whose value is empty.
        qvx::CCmdLine line(std::wstring(L"p -w \"") + row.value + L"\"");
        // Starting from -1 tells two failures apart: an option that is present but unreadable sets
        // the variable to 0, an absent one leaves it untouched.
        double value = -1;
        EXPECT_EQ(line.GetDouble(value, L'w'), row.ok) << testing::PrintToString(std::wstring(row.value));
        EXPECT_EQ(value, row.number) << testing::PrintToString(std::wstring(row.value));
    }
    qvx::CCmdLine absent(L"p -x 1");
    double value = -1;
    EXPECT_FALSE(absent.GetDouble(value, L'w'));
    EXPECT_EQ(value, -1.0);
}

TEST_F(LaunchOptions, WithdrawnDaysFallBackOnTheMachineSettingThenFourteen)
{
    struct Row {
        const wchar_t* commandLine;
        double withoutSetting;
        double withSetting;  // the machine value is 30.5
    };
    // A usable option wins, 0 included, so -w 0 does not fall back. Otherwise the answer is 14, or
    // 30.5 once the setting exists; -w x, a bare -w and a line without -w behave alike.
    const Row rows[] = {
        {L"ImportArcs -w 7", 7.0, 7.0},       {L"ImportArcs -w 0", 0.0, 0.0},
        {L"ImportArcs -w 000", 0.0, 0.0},     {L"ImportArcs -w 1,5", 15.0, 15.0},
        {L"ImportArcs -w 2.5", 2.5, 2.5},     {L"ImportArcs -w x", 14.0, 30.5},
        {L"ImportArcs -w", 14.0, 30.5},       {L"ImportArcs -r /data/store", 14.0, 30.5},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CLaunchOptions(L'r', row.commandLine).GetWithdrawnDays(), row.withoutSetting)
            << testing::PrintToString(std::wstring(row.commandLine));

    // Goes to the ImportBsb key selected by the fixture and is found there, although the rows
    // start with ImportArcs.
    SetMachineValue(L"Retain withdrawn charts days", L"30.5");
    for (const Row& row : rows)
        EXPECT_EQ(CLaunchOptions(L'r', row.commandLine).GetWithdrawnDays(), row.withSetting)
            << testing::PrintToString(std::wstring(row.commandLine));

    // Read without write-back: the value stays absent from the machine key.
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportArcs");
    // The key is made first, without the value, so the read at the end shows whether asking for
    // the default 14 has stored it.
    plat::reg::CKey key;
    ASSERT_EQ(plat::reg::CKey::Create(plat::reg::Hive::LocalMachine, L"SOFTWARE\\Quarvane\\ImportArcs",
                                      plat::reg::Access::All, key),
              plat::reg::Error::Success);
    EXPECT_EQ(CLaunchOptions(L'r', L"ImportArcs").GetWithdrawnDays(), 14.0);
    std::wstring text;
    EXPECT_NE(key.GetString(L"Retain withdrawn charts days", text), plat::reg::Error::Success);
}

TEST_F(LaunchOptions, TitleAndHelpFileFallBackOnTheMachineKey)
{
    {
        const CLaunchOptions options(L'r', L"ImportBsb");
        EXPECT_EQ(options.GetTitle(), L"");
    }
    SetMachineValue(L"Title", L"Raster Import");
    SetMachineValue(L"Help file", L"/opt/quarvane/help/bsb.chm");
    const CLaunchOptions fromMachine(L'r', L"ImportBsb");
    EXPECT_EQ(fromMachine.GetTitle(), L"Raster Import");
    EXPECT_EQ(fromMachine.GetHelpFile(), L"/opt/quarvane/help/bsb.chm");

    const CLaunchOptions fromOption(L'r', L"ImportBsb -t \"My Title\" -h other.chm");
    EXPECT_EQ(fromOption.GetTitle(), L"My Title");
    EXPECT_EQ(fromOption.GetHelpFile(), L"other.chm");
}

TEST_F(LaunchOptions, ReadsTheProcessCommandLine)
{
    // Written by this process but read by the child, which gets no -h option, so both must see the
    // same registry.
    SetMachineValue(L"Help file", L"/opt/help/bsb.chm");
    // Started the way a client starts an importer: the folder is one
    // argument, blanks and all.
    const CHelperResult result =
        RunHelper({"launch", "ImportBsb", "r", "-r", "/data/My Charts", "/M2", "-a", "7", "-p", "1,024", "-f", ""});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    auto values = result.Values();
    EXPECT_EQ(values["store"], "/data/My Charts");
    EXPECT_EQ(values["monitor"], "2");
    EXPECT_EQ(values["title"], "");
    EXPECT_EQ(values["help"], "/opt/help/bsb.chm");
    // The helper reports value and flag together; for f, "given " with nothing behind it is an
    // option with an empty value.
    EXPECT_EQ(values["a"], "7 given");
    EXPECT_EQ(values["d"], "4375");
    EXPECT_EQ(values["p"], "1024");
    EXPECT_EQ(values["f"], "given ");

    // The inner quotes belong to the argument and must survive into the folder. x is no number, so
    // the monitor stays 0.
    const CHelperResult vpf = RunHelper({"launch", "ImportVpf", "v", "/v:/data/VPF \"quoted\" store", "-m", "x"});
    ASSERT_EQ(vpf.exitCode, 0) << vpf.output;
    values = vpf.Values();
    EXPECT_EQ(values["store"], "/data/VPF \"quoted\" store");
    EXPECT_EQ(values["monitor"], "0");
    EXPECT_EQ(values["help"], "");  // ImportVpf's machine key has none
}

} // namespace
