// Library files that are not whole or whose colours and procedures do not
// hold together: the check that finds the first bad module, and a library
// built from such a file, which refuses it, names the file and the module
// and imports the carried text instead. A definition
// whose vector text does not build costs only its own name.
#include "PresLibSymbolsTestSupport.h"

#include "preslib/PresLibFileCheck.h"
#include "preslib/PresLibTexts.h"
#include "preslib/PresentationLibrary.h"

#include <plat/Text.h>
#include <qvx/ProgressMonitor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using namespace s57;

namespace {

std::string ReadSharedFile(const char* relative)
{
    std::ifstream in(std::filesystem::path(QV_SHARED_DATA) / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of its own for the damaged copies, removed at the end.
class PresLibBrokenFile : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv_preslib_file-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::wstring Write(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path file = m_folder / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file.wstring();
    }

    std::filesystem::path m_folder;
};

// The offset of the module header before a position.
size_t ModuleBefore(const std::string& text, size_t at) { return text.rfind("0001    5", at); }

// The reason given for a field of length 99999 at a position, whose line
// ends at another.
std::wstring OverlongField(size_t field, size_t lineEnd)
{
    return L"has a field LUPT at byte " + std::to_wstring(field) + L" whose length 99999 runs past its line end at byte " +
           std::to_wstring(lineEnd) + L" into the fields after it";
}

// The text less its COLS module of the table.
std::string WithoutColourTable(std::string text, const std::string& table)
{
    const size_t cols = text.find("NIL" + table + "\x1F");
    const size_t begin = ModuleBefore(text, cols);
    const size_t end = text.find("****    0\r\n", cols) + 11;
    return text.erase(begin, end - begin);
}

// A draft whose fields are whole but whose content would draw in colours
// the library does not give, or without a procedure: what the check must
// name.
struct SDamagedContent {
    const char* file;
    std::string text;
    size_t offset; // of the module named
    const wchar_t* kind;
    const wchar_t* name;
    std::wstring reasonStart;
};

// The CCIE field of a token in the colour table of a name.
size_t ColourField(const std::string& text, const std::string& table, const std::string& token)
{
    return text.find("CCIE   ", text.find(token, text.find("NIL" + table + "\x1F")) - 12);
}

std::vector<SDamagedContent> DamagedContents(const std::string& dai)
{
    const size_t dayModule = ModuleBefore(dai, dai.find("NILDAY\x1F"));
    const size_t nightModule = ModuleBefore(dai, dai.find("NILNIGHT\x1F"));
    std::string noNightDepvs = dai;
    const size_t nightDepvs = ColourField(dai, "NIGHT", "DEPVS");
    noNightDepvs.erase(nightDepvs, dai.find('\n', nightDepvs) + 1 - nightDepvs);
    std::string noDepvs = dai;
    for (const char* table : {"NIGHT", "DUSK", "DAY"}) {
        const size_t field = ColourField(noDepvs, table, "DEPVS");
        noDepvs.erase(field, noDepvs.find('\n', field) + 1 - field);
    }
    const size_t dayDepvs = ColourField(dai, "DAY", "DEPVS");
    std::string chromaticity = dai;
    chromaticity.replace(chromaticity.find("0.2100", dayDepvs), 6, "xxxxxx");
    std::string luminance = dai;
    luminance.replace(luminance.find("45.00", dayDepvs), 5, "999.0");
    const size_t depare = dai.find("CS(DEPARE03)");
    std::string unknownProcedure = dai;
    unknownProcedure.replace(depare, 12, "CS(DEPARE99)");
    std::string instTerminator = dai;
    instTerminator[depare + 12] = 'X';
    const size_t boylat = dai.find("SCRF", dai.find("SYMD   39BOYLAT14"));
    std::string symbolColour = dai;
    symbolColour.replace(symbolColour.find("CHRED", boylat), 5, "ZZZZZ");
    auto at = [](size_t n) { return L" at byte " + std::to_wstring(n); };
    return {
        {"night-without-depvs.dai", noNightDepvs, nightModule, L"COLS", L"NIGHT",
         L"lacks the colour token DEPVS, which the colour table DAY holds"},
        {"no-depvs.dai", noDepvs, dayModule, L"COLS", L"DAY",
         L"lacks the colour token DEPVS, with which the SDK draws of itself"},
        {"chromaticity.dai", chromaticity, dayModule, L"COLS", L"DAY",
         L"holds the colour DEPVS" + at(dayDepvs) + L" whose chromaticity x \"xxxxxx\" is not a number from 0 to 1"},
        {"luminance.dai", luminance, dayModule, L"COLS", L"DAY",
         L"holds the colour DEPVS" + at(dayDepvs) + L" whose luminance L \"999.0\" is not a number from 0 to 100"},
        {"depare99.dai", unknownProcedure, ModuleBefore(dai, depare), L"LUPT", L"DEPARE",
         L"calls" + at(depare - 9) + L" the conditional procedure DEPARE99, which the SDK does not have"},
        {"inst-terminator.dai", instTerminator, ModuleBefore(dai, depare), L"LUPT", L"DEPARE",
         L"has a field INST" + at(depare - 9) + L" that does not end with its unit terminator (0x1F) but with \"X\""},
        {"boylat14-zzzzz.dai", symbolColour, ModuleBefore(dai, boylat), L"SYMB", L"BOYLAT14",
         L"names" + at(boylat) + L" the colour token \"ZZZZZ\", which the colour tables DAY, DUSK, NIGHT do not hold"},
    };
}

} // namespace

TEST(PresLibFileCheck, WholeTextsPass)
{
    const std::string dai = s57test::ReadDraftText();
    for (const std::string_view text : {std::string_view(dai), GetPresLibText_Ed40()}) {
        const auto fault = FindFirstBadModule(text.data(), text.size());
        EXPECT_FALSE(fault) << plat::text::ToUtf8(fault->Describe());
    }
    // Line ends are optional between fields, and the file may end in blank
    // lines or an end-of-file mark.
    std::string bare;
    for (char c : dai)
        if (c != '\r' && c != '\n')
            bare += c;
    EXPECT_FALSE(FindFirstBadModule(bare.data(), bare.size()));
    const std::string padded = dai + "\r\n\x1A";
    EXPECT_FALSE(FindFirstBadModule(padded.data(), padded.size()));
    // The carried edition 3 texts end on their last field.
    for (const std::string_view text :
         {GetPresLibText_Ed30A(), GetPresLibText_Ed30B(), GetPresLibText_Ed30C(), GetPresLibText_SDD30()}) {
        const auto fault = FindFirstBadModule(text.data(), text.size());
        EXPECT_FALSE(fault) << plat::text::ToUtf8(fault->Describe());
    }
}

TEST(PresLibFileCheck, TheFirstBadModuleIsNamedWithItsKindAndOffset)
{
    const std::string dai = s57test::ReadDraftText();
    struct Case {
        const char* what;
        std::string text;
        size_t offset;
        const wchar_t* kind;
        const wchar_t* name;
        std::wstring reasonStart;
    };
    // Cut at 200 KB: inside a look-up module.
    const size_t cut = 200 * 1024;
    const size_t cutModule = ModuleBefore(dai, cut);
    // A look-up field whose length swallows what follows it.
    std::string swallowing = dai;
    const size_t lupt = swallowing.find("LUPT   40LU00006NILACHARE");
    swallowing.replace(lupt + 4, 5, "99999");
    // A look-up module without its INST field.
    std::string noInst = dai;
    const size_t inst = noInst.find("INST", lupt);
    noInst.erase(inst, noInst.find("DISC", inst) - inst);
    // A module without its terminator in the middle of the file.
    std::string noEnd = dai;
    noEnd.erase(noEnd.find("****    0\r\n", lupt), 11);
    // M_NPUB's look-up field at 99999 bytes lands just past a line end, on
    // the tag of a field further down.
    std::string landing = dai;
    const size_t npub = landing.find("LUPT   40LU00107NILM_NPUB");
    landing.replace(npub + 4, 5, "99999");
    const std::string noNight = WithoutColourTable(dai, "NIGHT");
    const std::string rle = ReadSharedFile("s52/preslib_3.2_derived/S52raz-3.2.rle");
    const Case cases[] = {
        {"cut at 200 KB", dai.substr(0, cut), cutModule, L"LUPT", nullptr, L""},
        {"LUPT99999", swallowing, ModuleBefore(dai, lupt), L"LUPT", L"ACHARE",
         OverlongField(lupt, dai.find('\r', lupt))},
        {"LUPT99999 landing on a field", landing, ModuleBefore(dai, npub), L"LUPT", L"M_NPUB",
         OverlongField(npub, dai.find('\r', npub))},
        {"no NIGHT colour table", noNight, noNight.size(), L"COLS", L"NIGHT",
         L"is missing: every library holds the colour tables DAY, DUSK and NIGHT"},
        {"INST missing", noInst, ModuleBefore(dai, lupt), L"LUPT", L"ACHARE", L"holds a field DISC"},
        {"no LBID (edition 3 RLE)", rle, 0, L"?", L"", L"does not start the file with the library identification"},
        {"COLS first", dai.substr(dai.find("0001    500002")), 0, L"COLS", L"DAY", L"comes first"},
        {"no end", noEnd, ModuleBefore(dai, lupt), L"LUPT", L"ACHARE", L"has no end (****)"},
        {"empty", "", 0, L"?", L"", L"is missing"},
        {"a module between modules", dai.substr(0, dai.find("0001    500002")) + "garbage\r\n" +
                                         dai.substr(dai.find("0001    500002")),
         dai.find("0001    500002"), L"?", L"", L"has no field at byte"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (SDamagedContent& d : DamagedContents(dai))
        all.push_back({d.file, std::move(d.text), d.offset, d.kind, d.name, d.reasonStart});
    for (const Case& c : all) {
        const auto fault = FindFirstBadModule(c.text.data(), c.text.size());
        ASSERT_TRUE(fault) << c.what;
        EXPECT_EQ(fault->offset, c.offset) << c.what;
        EXPECT_EQ(fault->kind, c.kind) << c.what;
        if (c.name) {
            EXPECT_EQ(fault->name, c.name) << c.what;
        }
        EXPECT_EQ(fault->reason.rfind(c.reasonStart, 0), 0u) << c.what << ": " << plat::text::ToUtf8(fault->reason);
    }
}

TEST_F(PresLibBrokenFile, ALibraryFileNotWholeIsRefusedAndTheCarriedTextDraws)
{
    const std::string dai = s57test::ReadDraftText();
    const std::string rle = ReadSharedFile("s52/preslib_3.2_derived/S52raz-3.2.rle");
    std::string swallowing = dai;
    swallowing.replace(swallowing.find("LUPT   40LU00006NILACHARE") + 4, 5, "99999");
    std::string landing = dai;
    landing.replace(landing.find("LUPT   40LU00107NILM_NPUB") + 4, 5, "99999");
    qvx::CProgressMonitor monitor;
    const CPresentationLibrary builtIn(8, monitor, 0, L"");
    std::vector<std::pair<std::string, std::string>> files{
        {"cut.dai", dai.substr(0, 200 * 1024)}, {"S52raz-3.2.rle", rle},
        {"swallowing.dai", swallowing},         {"landing.dai", landing},
        {"no-night.dai", WithoutColourTable(dai, "NIGHT")}};
    for (SDamagedContent& d : DamagedContents(dai))
        files.emplace_back(d.file, std::move(d.text));
    for (const auto& [name, bytes] : files) {
        const std::wstring file = Write(name, bytes);
        const CPresentationLibrary library(8, monitor, 0, file);
        EXPECT_TRUE(library.IsLibraryFileRefused()) << name;
        const auto problems = library.GetProblems();
        ASSERT_FALSE(problems.empty()) << name;
        const std::wstring& refusal = problems.front();
        EXPECT_EQ(refusal.rfind(L"The presentation library file " + file + L" is refused: the ", 0), 0u)
            << plat::text::ToUtf8(refusal);
        EXPECT_NE(refusal.find(L" module"), std::wstring::npos);
        if (name != "no-night.dai")
            EXPECT_NE(refusal.find(L" at byte "), std::wstring::npos);
        else
            EXPECT_EQ(refusal, L"The presentation library file " + file +
                                   L" is refused: the COLS module NIGHT is missing: every library holds the colour "
                                   L"tables DAY, DUSK and NIGHT. The built-in library is used instead");
        EXPECT_NE(refusal.find(L"The built-in library is used instead"), std::wstring::npos);
        // The carried text in full.
        EXPECT_EQ(library.PointSymbols().DefinitionCount(), builtIn.PointSymbols().DefinitionCount()) << name;
        EXPECT_EQ(library.GetSymbologyCount(), builtIn.GetSymbologyCount()) << name;
        // Every colour table the carried text's, not the placeholder colours.
        for (const int palette : {1, 3, 4})
            EXPECT_TRUE(std::equal(std::begin(library.GetColourTable(palette).entries),
                                   std::end(library.GetColourTable(palette).entries),
                                   std::begin(builtIn.GetColourTable(palette).entries)))
                << name << " palette " << palette;
    }
    // A whole file is taken: its one report is the draft's misspelt symbol.
    const std::wstring wholeFile = Write("whole.dai", dai);
    const CPresentationLibrary whole(8, monitor, 0, wholeFile);
    EXPECT_FALSE(whole.IsLibraryFileRefused());
    EXPECT_EQ(whole.GetProblems(), std::vector<std::wstring>{L"The symbol WIMCOM01 is not in the presentation "
                                                             L"library file " +
                                                             wholeFile + L": QUESMRK1 is drawn in its place"});
}

TEST_F(PresLibBrokenFile, ASymbolThatDoesNotBuildIsNamedAndDrawsTheQuestionMark)
{
    // BOYLAT14's first vector field with a pen-down to no position.
    std::string dai = s57test::ReadDraftText();
    const size_t definition = dai.find("SYMD   39BOYLAT14");
    const size_t vector = dai.find("SVCT", definition);
    const size_t commands = vector + 9;
    const size_t end = dai.find('\x1F', commands);
    dai.replace(commands, end - commands, std::string(end - commands, 'X').replace(0, 5, "PD;;;"));
    const std::wstring file = Write("garbage.dai", dai);
    qvx::CProgressMonitor monitor;
    const CPresentationLibrary library(8, monitor, 0, file);
    EXPECT_FALSE(library.IsLibraryFileRefused());
    const auto problems = library.GetProblems();
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.front().rfind(L"The point symbol BOYLAT14 at byte " + std::to_wstring(definition) +
                                         L" does not build (",
                                     0),
              0u)
        << plat::text::ToUtf8(problems.front());
    EXPECT_NE(problems.front().find(L"in the presentation library file " + file + L": it draws as QUESMRK1"),
              std::wstring::npos);
    // The other symbols are there; BOYLAT14 gives QUESMRK1.
    EXPECT_EQ(library.PointSymbols().DefinitionCount() + 1, CPresentationLibrary(8, monitor, 0, L"")
                                                                    .PointSymbols()
                                                                    .DefinitionCount());
    const CPresLibSymbol* drawn = FindSymbol(GetSymbolId(L"BOYLAT14", library.PointSymbols()), library.PointSymbols());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->Name(), L"QUESMRK1");
}
