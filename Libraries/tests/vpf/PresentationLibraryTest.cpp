// The presentation library read from hand-made symbol set folders: the
// tables, the CGM symbols and line styles, the grouping of rows, the
// product look-up and the failures with their reading context.
#include <vpf/PresentationLibrary.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>

#include "CgmTestSupport.h"
#include "VpfTestSupport.h"

namespace vpfpreslib_test {

namespace fs = std::filesystem;

// A folder holding a complete small symbol set; each table's rows can be
// changed before Write.
struct SSetFiles {
    // Each row holds an index, a name and red, green, blue. Row 17 has a blue of 1 so that it can
    // be told apart from plain black when the label style is checked.
    std::string colour = "0|white|255|255|255\n17|CHBLK|0|0|1\n";
    // Ties the numbers used in the other tables to names: product 5 is DNC, product 4 is UVMap,
    // operation 1 is "=" and connector 0 is "None". The library compares these spellings with its
    // built-in codes, so a changed letter makes the build fail.
    std::string code = "1|fullsym.txt|pid|5|DNC\n2|simpsym.txt|pid|5|DNC\n3|simpsym.txt|pid|4|UVMap\n"
                       "4|attexp.txt|oper|1|=\n5|attexp.txt|connector|0|None\n";
    std::string attexp = "4|1|nam|2|\"UNK\"|0\n";
    // Label style 6 is put together from character row 13 and location row 5, so these ids must
    // agree with the first columns of the two tables below.
    std::string join = "6|13|5\n";
    std::string chars = "13|0|0|10|17|0028|0029|1\n";
    std::string loc = "5|3|11|300\n";
    std::string abbr = "1:\n1|B\n3|Br\n20|RW\n";
    // The second column is the product and the fourth the delineation, 1 for a point and 2 for a
    // line. The first row gives product 5 the point symbol 0001, the second gives product 4 the
    // line style 3116.
    std::string full = "11|5|AA010|1||0001|||3||||32270||0|3|mine/quarry\n"
                       "16|4|AA010|2|||3116||8||||||||mine\n";
    // Holds a row for product 5 only, so product 4 has a full symbology but falls back to the
    // default in the simplified form.
    std::string simp = "11|5|AA010|1||0001|||3||||32270||0|3|mine/quarry\n";
    // File name -> metafile bytes.
    std::map<std::string, std::vector<uint8_t>> cgm;

    SSetFiles()
    {
        // Some of these are needed whatever the tables say: 5000 is the default point symbol, 5001
        // the default line and 0634 the default area line of the simplified form.
        for (const char* name : {"0001", "0500", "0501", "0502", "0503", "5000", "5107"})
            cgm[std::string(name) + ".cgm"] = cgmtestsupport::PointSymbolFixture();
        for (const char* name : {"0634", "3116", "5001"})
            cgm[std::string(name) + ".cgm"] = cgmtestsupport::LineStyleFixture();
    }

    // Overwrites the files it knows and deletes nothing. A file from an earlier Write into the
    // same folder stays there, so a test that drops a file must also remove it from disk.
    void Write(const fs::path& folder) const
    {
        // Puts the table header, closed by the ";" line, in front of the rows. The members above
        // therefore hold bare rows and an empty string gives a table without rows.
        const auto table = [&](const char* name, const std::string& rows) {
            vpftest::WriteBytes(folder / name, std::string(name) + ",table:\nid=I,1,Row,-,:\n;\n" + rows);
        };
        table("color.txt", colour);
        table("code.txt", code);
        table("attexp.txt", attexp);
        table("textjoin.txt", join);
        table("textchar.txt", chars);
        table("textloc.txt", loc);
        table("textabbr.txt", abbr);
        table("fullsym.txt", full);
        table("simpsym.txt", simp);
        for (const auto& [name, bytes] : cgm)
            vpftest::WriteBytes(folder / name, std::string(bytes.begin(), bytes.end()));
    }
};

// What a call left behind: the exception's texts and the context trail. The trail is filled even
// when nothing was thrown, so thrown has to be looked at separately.
struct SFailure {
    bool thrown = false;
    std::wstring problem;
    std::wstring detail;
    env::CContextTrail trail;

    // Looks for one entry that has both texts; a description in one entry and the value in another
    // do not count.
    bool HasContext(const std::wstring& description, const std::wstring& value) const
    {
        for (const auto& e : trail)
            if (e.description == description && e.value == value)
                return true;
        return false;
    }
    bool HasContext(const std::wstring& description) const
    {
        for (const auto& e : trail)
            if (e.description == description)
                return true;
        return false;
    }
};

// Runs the call and turns an env::CExceptionBase into data that can be compared. Any other
// exception type passes through and fails the test in the usual way.
template <class F>
SFailure FailureOf(F&& call)
{
    // Taking the trail empties it, so that context left by an earlier failure on this thread is
    // not mistaken for that of this call.
    env::TakeContextTrail(env::ThreadContextTrail());
    SFailure f;
    try {
        call();
    } catch (const env::CExceptionBase& e) {
        f.thrown = true;
        f.problem = e.GetProblem();
        f.detail = e.GetDetail();
    }
    f.trail = env::TakeContextTrail(env::ThreadContextTrail());
    return f;
}

// GoogleTest makes a new fixture, and with it a new folder, for each test. Within one test,
// repeated calls of Build and BuildFailure share the folder and the files in it.
class PresentationLibraryTest : public ::testing::Test {
protected:
    std::wstring Folder() const { return m_folder.Wide() + L"/"; }
    vpf::CPresentationLibrary Build(const SSetFiles& files) const
    {
        files.Write(m_folder.Path());
        return vpf::CPresentationLibrary(Folder());
    }
    SFailure BuildFailure(const SSetFiles& files) const
    {
        // The files are written outside FailureOf, so an error while preparing them is not
        // recorded as a failure of the library.
        files.Write(m_folder.Path());
        return FailureOf([&] { vpf::CPresentationLibrary library(Folder()); });
    }

    vpftest::CTempFolder m_folder;
};

TEST_F(PresentationLibraryTest, BuildsTheSymbologiesOfEachProductAndForm)
{
    const vpf::CPresentationLibrary library = Build(SSetFiles());
    const auto& data = library.Data();
    // Seven point symbols and three line styles: every metafile becomes a symbol, including those
    // that also serve as lines.
    EXPECT_EQ(data.symbols.size(), 10u);
    EXPECT_EQ(data.lines.size(), 3u); // 634, 3116 and 5001 are line styles, and symbols too
    EXPECT_TRUE(data.lines.count(3116) && data.symbols.count(3116));
    ASSERT_EQ(data.tests.count(4), 1u);
    EXPECT_NE(data.tests.at(4).ToString().find(L"UNK"), std::wstring::npos);
    ASSERT_EQ(data.labelStyles.count(6), 1u);
    // Follows the whole chain: style 6 names character row 13, that row names colour 17, and 0, 0,
    // 1 with full opacity is 0xFF000001.
    EXPECT_EQ(data.labelStyles.at(6).colour, 0xFF000001u);

    const vpf::CSymbology& dnc = library.Symbology(5, false);
    ASSERT_EQ(dnc.PointEntries().count("AA010"), 1u);
    // Compares addresses, not contents: an entry refers to the symbol held in the library's data
    // and has no copy of its own.
    EXPECT_EQ(dnc.PointEntries().at("AA010").front().point.symbol, data.symbols.at(1).get());
    EXPECT_EQ(library.Symbology(5, true).PointEntries().count("AA010"), 1u);
    const vpf::CSymbology& uvmap = library.Symbology(4, false);
    ASSERT_EQ(uvmap.LineEntries().count("AA010"), 1u);
    EXPECT_EQ(uvmap.LineEntries().at("AA010").front().line.line, data.lines.at(3116).get());

    // Products without rows, and ids out of range, get the defaults.
    for (int product : {-1, 0, 3, 4, 6, 1000, 5000}) {
        for (bool simplified : {false, true}) {
            // Leaves out the combinations that do have rows. Product 4 is skipped only in its full
            // form; its simplified form is checked and must be the default.
            if ((product == 4 && !simplified) || product == 5)
                continue;
            const vpf::CSymbology& s = library.Symbology(product, simplified);
            // The address shows that the one shared default object is returned, not an equal one
            // built for the product.
            EXPECT_EQ(&s, simplified ? &data.defaultSimplified : &data.defaultFull) << product << simplified;
        }
    }
    // Every symbology has its defaults and four flares.
    for (const vpf::CSymbology* s : {&dnc, &library.Symbology(5, true), &uvmap, &library.Symbology(-1, false),
                                     &library.Symbology(-1, true)}) {
        EXPECT_EQ(s->DefaultPoint().point.symbol, data.symbols.at(5000).get());
        EXPECT_EQ(s->DefaultLine().line.line, data.lines.at(5001).get());
        for (int flare = 0; flare < vpf::CSymbology::kFlareCount; ++flare)
            EXPECT_TRUE(s->Flare(flare).IsPresent());
    }
    EXPECT_EQ(library.Symbology(-1, true).DefaultArea().line.line, data.lines.at(634).get());
}

TEST_F(PresentationLibraryTest, TheLibraryOutlivesItsFolderAndCopiesShareIt)
{
    // Declared outside the block so that the copy is still there when the original library has
    // been destroyed.
    std::unique_ptr<vpf::CPresentationLibrary> copy;
    {
        const vpf::CPresentationLibrary library = Build(SSetFiles());
        copy = std::make_unique<vpf::CPresentationLibrary>(library);
        // Both objects show the same data, so copying is cheap and the data lives until the last
        // owner is gone.
        EXPECT_EQ(&copy->Data(), &library.Data());
    }
    fs::remove_all(m_folder.Path());
    fs::create_directories(m_folder.Path());
    EXPECT_EQ(copy->Symbology(5, false).PointEntries().count("AA010"), 1u);
    // The symbol's commands are still there after the files have been deleted, so they were read
    // while the library was being built and not on first use.
    EXPECT_EQ(copy->Data().symbols.at(5000)->Commands().empty(), false);
}

TEST_F(PresentationLibraryTest, ColourTableGrowsWithOpaqueBlackAndRefusesIndexesOutOfRange)
{
    // Index 5 appears twice and the later row wins. Indexes 1 to 4 have no row and are filled with
    // opaque black. The result is packed as alpha, red, green, blue: 16, 32, 48 becomes
    // 0xFF102030.
    vpftest::WriteBytes(m_folder.Path() / "color.txt", "c:\n;\n0|white|255|255|255\n5|x|1|2|259\n5|y|16|32|48\n");
    // The file is written in lower case and asked for in upper case; the look-up must find it on
    // file systems that tell the two apart.
    const std::vector<uint32_t> colours = vpf::ReadColourTable(m_folder.Wide("COLOR.TXT"));
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
                                              0xFF102030u}));
    // Values just below and just above the range, and the largest int32_t. Since the table grows
    // to the index it is given, the upper bound also limits the memory a single row can claim.
    for (const std::string index : {"-1", "65536", "2147483647"}) {
        vpftest::WriteBytes(m_folder.Path() / "color.txt", "c:\n;\n" + index + "|bad|1|2|3\n");
        const SFailure f = FailureOf([&] { vpf::ReadColourTable(m_folder.Wide("color.txt")); });
        EXPECT_EQ(f.problem, L"Invalid Colour Index " + plat::text::FromUtf8(index));
        EXPECT_EQ(f.detail, L"Number in the range 0 .. 65535 expected");
        EXPECT_TRUE(f.HasContext(L"Reading COLOR.TXT", m_folder.Wide("color.txt")));
    }
    vpftest::WriteBytes(m_folder.Path() / "color.txt", "c:\n;\n65535|top|1|2|3\n");
    // 65535 is the last index accepted, and as counting starts at 0 the table then has 65536
    // entries.
    EXPECT_EQ(vpf::ReadColourTable(m_folder.Wide("color.txt")).size(), 65536u);
}

TEST_F(PresentationLibraryTest, CodeTableChecksTheBuiltInCodes)
{
    struct SCase {
        std::string code;
        std::wstring problem; // empty: accepted
    };
    // A code is checked only if its row is present, so an empty table passes. When it is present
    // the spelling must match exactly, case included: "dnc" and "none" are refused.
    const std::vector<SCase> cases = {
        {"9|fullsym.txt|pid|5|VMAP\n", L"Failed to find DNC"},
        {"9|simpsym.txt|pid|5|dnc\n", L"Failed to find DNC"},
        {"9|attexp.txt|oper|1|==\n", L"Failed to find operation"},
        {"9|attexp.txt|connector|0|none\n", L"Failed to find connector"},
        {"9|attexp.txt|oper|2|<>\n8|fullsym.txt|pid|2|VMAP\n", L""}, // no pid-5 row: passes
        {"", L""},
    };
    for (const SCase& c : cases) {
        SSetFiles files;
        files.code = c.code;
        const SFailure f = BuildFailure(files);
        EXPECT_EQ(f.thrown, !c.problem.empty()) << c.code;
        EXPECT_EQ(f.problem, c.problem) << c.code;
        if (f.thrown) {
            EXPECT_TRUE(f.HasContext(L"Reading CODE.TXT"));
        }
    }
}

TEST_F(PresentationLibraryTest, CgmFileNamesAreNumbersAndTheLaterFileOfANumberWins)
{
    SSetFiles bad;
    bad.cgm["12a.cgm"] = cgmtestsupport::PointSymbolFixture();
    const SFailure f = BuildFailure(bad);
    EXPECT_EQ(f.problem, L"Invalid CGM filename 12a.cgm");
    EXPECT_EQ(f.detail, L"Numeric name expected");
    // BuildFailure left the file in the folder and Write does not delete, so without this the next
    // build would fail on the same name.
    fs::remove(m_folder.Path() / "12a.cgm");

    // "0007" and "7" are both number 7. "7.cgm" is the later one by name, and its area pattern
    // with one brush shows which of the two was kept.
    SSetFiles twice;
    twice.cgm["0007.cgm"] = cgmtestsupport::PointSymbolFixture();
    twice.cgm["7.cgm"] = cgmtestsupport::AreaPatternFixture();
    twice.cgm["readme.txt"] = {'x'}; // not a symbol
    const vpf::CPresentationLibrary library = Build(twice);
    ASSERT_EQ(library.Data().symbols.count(7), 1u);
    EXPECT_EQ(library.Data().symbols.at(7)->Name(), L"7");
    EXPECT_EQ(library.Data().symbols.at(7)->BrushCount(), 1u);
}

TEST_F(PresentationLibraryTest, AttributeTestGroupsFollowConsecutiveRows)
{
    SSetFiles files;
    // Id 2 comes back after id 3, which starts a new group; it replaces the first, so "C" is
    // expected and "A" is gone. The three rows of 2257 are adjacent and stay one group, joined by
    // the connectors in their last column.
    files.attexp = "2|1|nam|2|\"A\"|0\n3|1|nam|2|\"B\"|0\n2|1|nam|2|\"C\"|0\n"
                   "2257|1|idsm|1|0|2\n2257|2|cvl|6|msdc|3\n2257|3|cvl|2|99999|0\n";
    const vpf::CPresentationLibrary library = Build(files);
    const auto& tests = library.Data().tests;
    ASSERT_EQ(tests.size(), 3u);
    EXPECT_NE(tests.at(2).ToString().find(L"C"), std::wstring::npos);
    EXPECT_EQ(tests.at(2).ToString().find(L"\"A\""), std::wstring::npos);
    EXPECT_NE(tests.at(3).ToString().find(L"B"), std::wstring::npos);
    EXPECT_NE(tests.at(2257).ToString().find(L"cvl"), std::wstring::npos);

    // A group failing when the next row is read carries that row's
    // context; the last group none.
    files.attexp = "9|1|nam|2|\"A\"|1\n10|1|nam|2|\"B\"|0\n";
    // The row of group 9 ends in connector 1, which asks for a further row, but the group ends
    // there. That is noticed only when row 10 closes the group.
    SFailure f = BuildFailure(files);
    EXPECT_EQ(f.problem, L"Logical error");
    EXPECT_TRUE(f.HasContext(L"Reading row", L"10"));
    EXPECT_TRUE(f.HasContext(L"Reading ATTEXP.TXT"));
    files.attexp = "10|1|nam|2|\"B\"|0\n9|1|nam|2|\"A\"|1\n";
    f = BuildFailure(files);
    EXPECT_EQ(f.problem, L"Logical error");
    EXPECT_FALSE(f.HasContext(L"Reading row"));
    EXPECT_TRUE(f.HasContext(L"Reading ATTEXP.TXT"));
}

TEST_F(PresentationLibraryTest, SymbolRowsGroupByProductCodeAndDelineation)
{
    SSetFiles files;
    // The delineation in column four is 1 for points and 3 for areas. Row 2 differs from row 1 in
    // it and so ends the first run, although product and code are the same.
    files.full = "1|5|BA030|1||0001|||3||||||||land point\n"
                 "2|5|BA030|3|||||4||||||||land area\n"
                 "3|5|BA030|1||5000|||3||||||||later run of points\n"
                 "4|1000|BA030|1||0001|||3||||||||highest product\n";
    const vpf::CPresentationLibrary library = Build(files);
    const vpf::CSymbology& dnc = library.Symbology(5, false);
    ASSERT_EQ(dnc.PointEntries().count("BA030"), 1u);
    ASSERT_EQ(dnc.AreaEntries().count("BA030"), 1u);
    // The third row starts a run of its own, which replaces the first.
    ASSERT_EQ(dnc.PointEntries().at("BA030").size(), 1u);
    EXPECT_EQ(dnc.PointEntries().at("BA030").front().point.symbol, library.Data().symbols.at(5000).get());
    EXPECT_EQ(library.Symbology(1000, false).PointEntries().count("BA030"), 1u);
    // The list is indexed by product: with 1000 as the highest product it needs the entries 0 to
    // 1000.
    EXPECT_EQ(library.Data().full.size(), 1001u);

    struct SCase {
        std::string rows;
        std::wstring detail;
        bool nextRowContext;
    };
    // 1001 is the first product above the range and -1 the first below it. The product is checked
    // when a run is closed, so in the second case the context names row 7, which was being read,
    // and not the bad row 1.
    for (const SCase& c : std::vector<SCase>{{"1|1001|BA030|1||0001|||3||||||||x\n", L"1001", false},
                                             {"1|-1|BA030|1||0001|||3||||||||x\n7|5|BA040|1||0001|||3||||||||y\n",
                                              L"-1", true}}) {
        files.full = c.rows;
        const SFailure f = BuildFailure(files);
        EXPECT_EQ(f.problem, L"Invalid product");
        EXPECT_EQ(f.detail, c.detail);
        EXPECT_TRUE(f.HasContext(L"Reading FULLSYM.TXT"));
        EXPECT_EQ(f.HasContext(L"Reading row", L"7"), c.nextRowContext);
        EXPECT_FALSE(f.HasContext(L"Reading row", L"1"));
    }
}

TEST_F(PresentationLibraryTest, MissingTablesAndBadRowsFailWithTheReadingStep)
{
    SSetFiles files;
    files.Write(m_folder.Path());
    // Removed after Write, and the library is then built directly: BuildFailure would write the
    // table again.
    fs::remove(m_folder.Path() / "attexp.txt");
    SFailure f = FailureOf([&] { vpf::CPresentationLibrary library(Folder()); });
    EXPECT_TRUE(f.thrown);
    EXPECT_TRUE(f.HasContext(L"Reading ATTEXP.TXT"));
    EXPECT_NE((f.problem + f.detail).find(L"ATTEXP.TXT"), std::wstring::npos) << f.problem << " / " << f.detail;

    // The row stops after four columns. BuildFailure also puts attexp.txt back, so the build gets
    // past the earlier failure and reaches this table.
    files.simp = "11|5|AA010|1\n";
    f = BuildFailure(files);
    EXPECT_EQ(f.problem, L"Invalid number of columns");
    EXPECT_TRUE(f.HasContext(L"Reading SIMPSYM.TXT"));

    // Restores the good simplified table; otherwise the bad row above would fail the build before
    // the missing symbol could matter.
    files = SSetFiles();
    files.cgm.erase("5000.cgm"); // the default point symbol
    files.Write(m_folder.Path());
    // Erasing the map entry only keeps Write from making the file; the copy from the earlier
    // builds has to be deleted too.
    fs::remove(m_folder.Path() / "5000.cgm");
    f = FailureOf([&] { vpf::CPresentationLibrary library(Folder()); });
    EXPECT_TRUE(f.thrown);
}

} // namespace vpfpreslib_test
