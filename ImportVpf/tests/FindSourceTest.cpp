/*
 * Checks how a VPF database or its updates are found in a folder or in a zip the user chose, using
 * the sample database and small archives built on the spot. The zip tests follow the program's own
 * path: an evaluation judges the zip and unpacks it to a scratch folder, then the folder check or
 * a describing function turns the result into the texts shown. An unpacked folder exists as long
 * as a result holds it, so several tests keep a result alive while they look inside. Refusals are
 * compared by their wording, so a changed message has to be changed here too.
 */
#include "venc/DatabaseName.h"
#include "venc/FindSource.h"

#include "RasTestSupport.h"
#include "VpfSourceFixtures.h"

#include <gtest/gtest.h>

#include <plat/Text.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using vpftest::WriteZip;

// The macro must be a string literal. It is wrapped in fs::path first so that / joins paths.
const fs::path kDnc17 = fs::path(QV_SHARED_DATA) / "vpf/dnc17/DNC17";
// This zip holds the database files directly, so it is not something to install by itself. The
// tests wrap it in an outer zip to get one that is.
const fs::path kCoa17dZip = fs::path(QV_SHARED_DATA) / "vpf/dnc17_zip/coa17d.zip";

// The file classes take wide names, while std::filesystem gives narrow ones, read here as UTF-8.
std::wstring W(const fs::path& path)
{
    return plat::text::FromUtf8(path.string());
}

// Outer blanks are dropped before the name is judged, and the limit is eight characters: ABCDEFGH
// passes and ABCDEFGHI does not. What remains must be usable as a single folder name, so
// separators, dots, dashes, inner blanks and letters outside ASCII are refused.
TEST(DatabaseName, OnlyPlainFolderNamesPass)
{
    const struct {
        const wchar_t* text;
        const wchar_t* name; // null: refused
        const char* why;
    } rows[] = {
        {L"DNC17", L"DNC17", "the sample's name"},
        {L"DNC17   ", L"DNC17", "blank-padded as VPF texts are"},
        {L"  a_1  ", L"a_1", "blanks on both sides"},
        {L"ABCDEFGH", L"ABCDEFGH", "eight characters"},
        {L"ABCDEFGHI", nullptr, "nine characters"},
        {L"", nullptr, "empty"},
        {L"    ", nullptr, "blanks only"},
        {L"..", nullptr, "climbs out"},
        {L".", nullptr, "the folder itself"},
        {L"a/b", nullptr, "a separator"},
        {L"a\\b", nullptr, "the other separator"},
        {L"DNC 17", nullptr, "a blank inside"},
        {L"DNC-17", nullptr, "a dash"},
        {L"D\u00e9C", nullptr, "a letter outside ASCII"},
    };
    // The reason is printed with a failure, as the loop's assertions share the same source lines
    // for all rows.
    for (const auto& row : rows) {
        const auto name = vpf::PlainDatabaseName(row.text);
        if (row.name)
            EXPECT_EQ(name, std::optional<std::wstring>(row.name)) << row.why;
        else
            EXPECT_FALSE(name.has_value()) << row.why;
    }
}

// A root is recognised by its header, so a library folder inside the same database is refused
// although it exists and holds data.
TEST(FindDatabase, TheSampleRootIsDescribedByItsHeaderAndALibraryIsRefused)
{
    const vpf::SDatabaseFolderView view = vpf::CheckDatabaseFolder(file::CFolderName(W(kDnc17)), false);
    EXPECT_TRUE(view.valid);
    EXPECT_EQ(view.databaseName, L"DNC17");
    // rfind with position 0 can match only at the very start, which makes this a test for a
    // prefix.
    EXPECT_EQ(view.description.rfind(L"DNC17\r\n", 0), 0u) << plat::text::ToUtf8(view.description);
    EXPECT_NE(view.description.find(L"\r\nDirectory name of the database   DNC17\r\n"), std::wstring::npos)
        << plat::text::ToUtf8(view.description);
    EXPECT_NE(view.description.find(L"   General purpose database designed to support marine navigation and GIS "
                                    L"applications\r\n"),
              std::wstring::npos);
    // The name line, then the header's columns from the second (the "id"
    // column is left out).
    EXPECT_EQ(view.description.find(L"Row ID"), std::wstring::npos);

    // For a missing folder the mode changes only the wording: false speaks of a folder, true of a
    // zip file, because in zip mode the user never chose a folder.
    const struct {
        fs::path folder;
        bool zipMode;
        const wchar_t* description;
    } refused[] = {
        {kDnc17 / "COA17D", false, L"Not a valid DNC Database root"},
        {kDnc17 / "missing", false, L"Not a valid folder"},
        {kDnc17 / "missing", true, L"Not a valid zip file"},
    };
    for (const auto& row : refused) {
        const vpf::SDatabaseFolderView no = vpf::CheckDatabaseFolder(file::CFolderName(W(row.folder)), row.zipMode);
        EXPECT_FALSE(no.valid) << row.folder;
        EXPECT_EQ(no.description, row.description) << row.folder;
        EXPECT_TRUE(no.databaseName.empty());
    }
}

TEST(FindDatabase, AHeaderWhoseNameIsMissingOrNoPlainFolderNameMakesNoRoot)
{
    rastest::CTempFolder temp;
    const std::vector<uint8_t> dht = rastest::ReadAllBytes((kDnc17 / "DHT").string());
    // Finds the place to patch by its text, so the rows below depend on no fixed offset in the
    // sample's header.
    const auto at = [&](const std::string& text) {
        const std::string bytes(dht.begin(), dht.end());
        const size_t found = bytes.find(text);
        EXPECT_NE(found, std::string::npos) << text;
        return found;
    };
    // Each replacement is exactly as long as the text it overwrites, 14 characters for the column
    // name and 5 for the database name. The lengths recorded in the header therefore stay right,
    // and only the name is at fault.
    const struct {
        const char* folder;
        size_t offset;
        std::string bytes;
        const char* why;
    } rows[] = {
        {"noname", at("database_name="), "databasX_name=", "no column \"database_name\""},
        {"climbs", at("DNC17"), "../..", "a name that climbs out of its folder"},
        {"blank", at("DNC17"), "     ", "a blank name"},
    };
    for (const auto& row : rows) {
        // Starts from the untouched header each time, so one row's patch does not reach the next.
        std::vector<uint8_t> patched = dht;
        std::copy(row.bytes.begin(), row.bytes.end(), patched.begin() + std::ptrdiff_t(row.offset));
        // The folder gets nothing but the header, which is enough because the refusal is decided
        // by the header's name.
        fs::create_directories(temp.Utf8(row.folder));
        rastest::WriteAllBytes(temp.Utf8(std::string(row.folder) + "/DHT"), patched);
        const vpf::SDatabaseFolderView view =
            vpf::CheckDatabaseFolder(file::CFolderName(temp.Wide(row.folder)), false);
        EXPECT_FALSE(view.valid) << row.why;
        EXPECT_EQ(view.description, L"Not a valid DNC Database root") << row.why;
        EXPECT_TRUE(view.databaseName.empty()) << row.why;
    }
}

// Scratch folders go to the temporary folder: a private one while it runs.
class CPrivateTemporaryFolder {
public:
    // The member folder is built before this body runs, so TMPDIR is pointed at a folder that
    // already exists. The variable holds for the whole process, so the object should live only as
    // long as its test needs it.
    CPrivateTemporaryFolder()
    {
        // The value is copied because setenv may invalidate the pointer getenv returned. If the
        // variable was not set, m_old stays empty.
        if (const char* old = std::getenv("TMPDIR"))
            m_old = old;
        setenv("TMPDIR", m_folder.Path().c_str(), 1);
    }
    // Restores the variable before the members are destroyed, so TMPDIR no longer names the folder
    // when that goes. A variable that was not set is removed again, which is not the same as
    // setting it to an empty text.
    ~CPrivateTemporaryFolder()
    {
        if (m_old)
            setenv("TMPDIR", m_old->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    const rastest::CTempFolder& Folder() const { return m_folder; }

private:
    rastest::CTempFolder m_folder;
    std::optional<std::string> m_old;
};

// What evaluations left in the temporary folder.
std::size_t ScratchFolders(const rastest::CTempFolder& temporary)
{
    // Looks only at the top level and counts only names starting with "quarvane_", so other files
    // there do not disturb the count.
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(temporary.Path())) {
        if (entry.path().filename().string().rfind("quarvane_", 0) == 0)
            ++count;
    }
    return count;
}

// Runs a table of outer zips, each holding inner zips or, for the refusals, something else. All
// inner zips must share one top folder with a plain name, and a path that occurs twice must have
// the same bytes.
TEST(FindDatabase, ZipsToInstallAreJudgedByTheirInnerZips)
{
    rastest::CTempFolder temp;
    const fs::path root = temp.Path();
    // Writes a zip and returns its bytes, which then become a member of an outer zip.
    const auto inner = [&](const std::string& name, const std::vector<std::pair<std::string, std::string>>& e) {
        return vpftest::FileBytes(WriteZip(root / name, e));
    };
    const std::string lat = vpftest::FileBytes(kDnc17 / "LAT");
    // As long as the real file but with other contents, so a comparison by size alone would
    // wrongly take the two for duplicates.
    const std::string latOther = std::string(lat.size(), 'x');
    const std::string dnc17 = inner("a.zip", {{"DNC17/LAT", lat}});
    // Repeats DNC17/LAT with equal bytes and adds a new path, so a harmless duplicate is tested
    // along with a real merge.
    const std::string dnc17Same = inner("b.zip", {{"DNC17/LAT", lat}, {"DNC17/X/Y", "y"}});
    const std::string dnc17Other = inner("c.zip", {{"DNC17/LAT", latOther}});
    const std::string lower = inner("d.zip", {{"dnc17/LAT", lat}});
    const std::string bare = inner("e.zip", {{"LAT", lat}});
    const std::string backslash = inner("f.zip", {{"DNC17\\COA17D\\LHT", "lht"}});
    const std::string climbing = inner("g.zip", {{"DNC17/../../escaped", "x"}});
    // Nine characters, one more than a database name may have.
    const std::string longTop = inner("h.zip", {{"DNC17XXXX/LAT", lat}});

    const struct {
        const char* zip;
        std::vector<std::pair<std::string, std::string>> entries; // of the outer zip
        bool ok;
        const wchar_t* message;
        const wchar_t* databaseFolder;
        const char* why;
    } rows[] = {
        {"one.zip", {{"a.zip", dnc17}}, true, L"", L"DNC17", "one inner zip"},
        {"same.zip", {{"a.zip", dnc17}, {"b.zip", dnc17Same}}, true, L"", L"DNC17", "one path, equal bytes"},
        {"differ.zip", {{"a.zip", dnc17}, {"c.zip", dnc17Other}}, false,
         L"Zip contains duplicate filenames with different data", L"", "one path, equal size, other bytes"},
        {"case.zip", {{"a.zip", dnc17}, {"d.zip", lower}}, false, L"Zip contains data for different VNC databases",
         L"", "top folders differing in case only"},
        {"bare.zip", {{"e.zip", bare}}, false, L"File data should be in database subfolder", L"",
         "an entry without a folder"},
        {"long.zip", {{"h.zip", longTop}}, false, L"File data should be in database subfolder", L"",
         "a top folder that is no plain name"},
        {"backslash.zip", {{"f.zip", backslash}}, true, L"", L"DNC17", "'\\' separates as '/' does"},
        {"climbing.zip", {{"g.zip", climbing}}, false, L"Failed to extract file", L"",
         "an inner entry leaving the folder"},
        {"nested.zip", {{"sub/a.zip", dnc17}}, false, L"Zip should contain zip files", L"",
         "inner zips in a sub-folder"},
        {"plain.zip", {{"DNC17/LAT", lat}}, false, L"Zip should contain zip files", L"", "no inner zip"},
    };
    // Declared after temp and before any evaluation, so the scratch folders of the loop are
    // created here, apart from the zips being tested.
    const CPrivateTemporaryFolder temporary;
    for (const auto& row : rows) {
        const fs::path outer = WriteZip(root / row.zip, row.entries);
        std::atomic<bool> stop{false};
        // Lives for one row only. When it goes out of scope it gives up its unpacked folder, which
        // the count after the loop relies on.
        vpf::SZipResult result;
        try {
            result = vpf::CFindDatabaseZip::EvaluateZip(file::CFileName(W(outer)), stop);
        } catch (const env::CExceptionBase& e) {
            // A refused entry fails the evaluation; the check makes the
            // failure its result.
            result.message = e.GetProblem();
        }
        EXPECT_EQ(result.ok, row.ok) << row.why;
        EXPECT_EQ(result.message, row.message) << row.why;
        // A refusal must leave no database folder behind, not even one that was recognised before
        // the fault turned up.
        EXPECT_EQ(result.databaseFolder, row.ok ? row.databaseFolder : L"") << row.why;
        EXPECT_EQ(bool(result.unpacked), row.ok) << row.why;
        // The unpacked folder may be dereferenced only for an accepted zip; a refused one has
        // none.
        if (row.ok) {
            EXPECT_TRUE(fs::is_directory(plat::text::ToUtf8(result.unpacked->GetPath().AsString()))) << row.why;
        }
    }
    EXPECT_FALSE(fs::exists(root.parent_path() / "escaped"));
    // Every result of the loop has been destroyed by now, so a folder still counted would have
    // been left by an evaluation.
    EXPECT_EQ(ScratchFolders(temporary.Folder()), 0u) << "every scratch folder is gone with its result";

    std::atomic<bool> stop{false};
    // A missing file is reported in the result, not thrown, which is why this call needs no try
    // block.
    const vpf::SZipResult missing = vpf::CFindDatabaseZip::EvaluateZip(file::CFileName(W(root / "none.zip")), stop);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, L"File not found");
}

// Follows the whole path for real data: wrap the sample, unpack it, compare the tree file by file
// with the sample folder, then judge it as a root.
TEST(FindDatabase, TheSampleZipUnpacksToTheSampleDatabase)
{
    rastest::CTempFolder temp;
    const fs::path outer = vpftest::ZipOfFile(fs::path(temp.Path()) / "dnc17.zip", "coa17d.zip", kCoa17dZip);
    std::atomic<bool> stop{false};
    const vpf::SZipResult result = vpf::CFindDatabaseZip::EvaluateZip(file::CFileName(W(outer)), stop);
    // ASSERT and not EXPECT, because the lines below dereference the unpacked folder. The result
    // also has to stay alive until the last look into that folder.
    ASSERT_TRUE(result.ok) << plat::text::ToUtf8(result.message);
    EXPECT_EQ(result.databaseFolder, L"DNC17");
    const file::CFolderName root = result.unpacked->GetPath().CombineFolder(result.databaseFolder);
    EXPECT_TRUE(vpftest::SameTree(plat::text::ToUtf8(root.AsString()), kDnc17));
    // The page then judges the unpacked root as a folder.
    const vpf::SDatabaseFolderView view = vpf::CheckDatabaseFolder(root, true);
    EXPECT_TRUE(view.valid);
    EXPECT_EQ(view.databaseName, L"DNC17");

    // The sample zip itself holds the database, not zips.
    const vpf::SZipResult direct = vpf::CFindDatabaseZip::EvaluateZip(file::CFileName(W(kCoa17dZip)), stop);
    EXPECT_FALSE(direct.ok);
    EXPECT_EQ(direct.message, L"Zip should contain zip files");
}

// Counts the evaluations behind the checks.
int g_evaluations = 0;
// Counts before it evaluates, so an evaluation that throws is counted as well. The test on
// repeated checks depends on that for its broken zip.
vpf::SZipResult CountedEvaluation(const file::CFileName& zip, const std::atomic<bool>& stop)
{
    ++g_evaluations;
    return vpf::CFindDatabaseZip::EvaluateZip(zip, stop);
}

// The running count tells remembered results from new evaluations. Two checks of one zip make 1, a
// stopped and a repeated check of another zip bring it to 3, and two checks of a broken zip bring
// it to 5.
TEST(FindDatabase, AZipIsEvaluatedOnceWhateverItsLetterCaseAndAStoppedCheckKeepsTheResult)
{
    rastest::CTempFolder temp;
    const fs::path outer = vpftest::ZipOfFile(fs::path(temp.Path()) / "Dnc17.zip", "coa17d.zip", kCoa17dZip);
    vpf::CZipCheck check(CountedEvaluation);
    // The counter is global and outlives a test, so it is reset before the first check.
    g_evaluations = 0;
    std::atomic<bool> stop{false};
    EXPECT_EQ(check.CheckZip(file::CFileName(W(outer)), stop), L"OK");
    const vpf::SZipResult first = check.TakeResult();
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.zip, W(outer));
    // Only the letter case differs from the file written above. The remembered result answers, so
    // no file of this spelling has to exist.
    EXPECT_EQ(check.CheckZip(file::CFileName(temp.Wide("DNC17.ZIP")), stop), L"OK");
    EXPECT_EQ(g_evaluations, 1) << "the same zip typed in other letter case";
    // Comparing the unpacked folders themselves shows that the second check handed out the same
    // one and did not unpack again. It also shows that TakeResult leaves the result available.
    EXPECT_EQ(check.TakeResult().unpacked, first.unpacked) << "and the same unpacked folder";

    // Another zip, stopped: nothing handed over changes.
    stop = true;
    // A stopped check returns an empty text, which is neither "OK" nor a refusal, and the earlier
    // result remains the one handed out.
    EXPECT_EQ(check.CheckZip(file::CFileName(W(kCoa17dZip)), stop), L"");
    EXPECT_EQ(check.TakeResult().unpacked, first.unpacked);
    stop = false;
    // The stopped evaluation was not remembered as an answer for this zip, so it is evaluated
    // again and now replaces the earlier result.
    EXPECT_EQ(check.CheckZip(file::CFileName(W(kCoa17dZip)), stop), L"Zip should contain zip files");
    EXPECT_FALSE(check.TakeResult().ok);
    EXPECT_EQ(g_evaluations, 3);

    // A failure of the reader becomes the result, and the zip is looked at
    // again next time.
    const fs::path broken = fs::path(temp.Path()) / "broken.zip";
    rastest::WriteAllBytes(broken.string(), {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'});
    const std::wstring failure = check.CheckZip(file::CFileName(W(broken)), stop);
    EXPECT_FALSE(failure.empty());
    EXPECT_NE(failure, L"OK");
    EXPECT_EQ(check.TakeResult().message, failure);
    // Gives the same text as before but by a new evaluation, so a zip that was still being copied
    // can succeed on a later look.
    EXPECT_EQ(check.CheckZip(file::CFileName(W(broken)), stop), failure);
    EXPECT_EQ(g_evaluations, 5);
}

// Every refusal of a zip to install names the file the user chose and,
// inside it, the member that failed and why; the scratch folders they were
// unpacked into are gone by then.
TEST(FindDatabase, ZipRefusalsNameTheZipTheMemberAndTheReason)
{
    rastest::CTempFolder temp;
    const std::string sample = vpftest::FileBytes(kCoa17dZip);
    const fs::path cutOuter = temp.Utf8("cut-outer.zip");
    // A zip keeps its directory at the end, so the first 1000 bytes alone cannot be opened as an
    // archive.
    rastest::WriteAllBytes(cutOuter.string(), std::vector<uint8_t>(sample.begin(), sample.begin() + 1000));
    const fs::path notZip = temp.Utf8("text.zip");
    rastest::WriteAllBytes(notZip.string(), {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'});
    // Here the outer zip is whole and only its member is cut to 60 percent, so the refusal has to
    // name the member as well as the chosen file.
    const fs::path cutInner =
        vpftest::WriteZip(temp.Utf8("cut-inner.zip"), {{"coa17d.zip", sample.substr(0, sample.size() * 6 / 10)}});
    // A flipped byte in a member's data fails its check.
    const std::string lat = vpftest::FileBytes(kDnc17 / "LAT");
    const std::string innerBytes = vpftest::FileBytes(vpftest::WriteZip(temp.Utf8("inner.zip"), {{"DNC17/LAT", lat}}));
    std::string flipped = innerBytes;
    // Finds where the first member's data begins. A local zip header is 30 bytes, followed by the
    // name and the extra field, whose lengths stand low byte first at offsets 26 and 28. For
    // DNC17/LAT, 9 characters, and no extra field that gives 30 + 9 + 0 = 39.
    const size_t data = 30 + uint8_t(flipped[26]) + 256 * uint8_t(flipped[27]) + uint8_t(flipped[28]) +
                        256 * uint8_t(flipped[29]);
    // Changes one bit well inside the data and leaves the headers and the directory alone. The
    // archive still opens, and the fault appears only when the member is extracted and its
    // checksum compared.
    flipped[data + 40] ^= 0x20;
    const fs::path crc = vpftest::WriteZip(temp.Utf8("crc.zip"), {{"parts.zip", flipped}});
    // Without the database header: the page and venctool name the member.
    const fs::path noDht = vpftest::WriteZip(temp.Utf8("nodht.zip"), {{"parts.zip", innerBytes}});

    // The expected texts stop after the colon, because the reason that follows comes from the
    // reader and its wording is not fixed here.
    const struct {
        fs::path zip;
        std::wstring expected;   // the start of the check's text
    } rows[] = {
        {cutOuter, L"Failed to open the zip archive - " + W(cutOuter) + L": "},
        {notZip, L"Failed to open the zip archive - " + W(notZip) + L": "},
        {cutInner, L"Failed to open the zip archive - " + W(cutInner) + L", member coa17d.zip: "},
        {crc, L"Failed to extract file - " + W(crc) + L", member DNC17/LAT of parts.zip: "},
    };
    // One check serves all rows. Each names a different zip, so no row is answered from the one
    // before.
    vpf::CZipCheck check(vpf::CFindDatabaseZip::EvaluateZip);
    std::atomic<bool> stop{false};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.zip.string());
        const std::wstring failure = check.CheckZip(file::CFileName(W(row.zip)), stop);
        EXPECT_EQ(failure.rfind(row.expected, 0), 0u) << plat::text::ToUtf8(failure);
    }
    // Only the zip, the member and the reason: no entry number, no scratch
    // folder.
    const std::wstring crcFailure = check.CheckZip(file::CFileName(W(crc)), stop);
    EXPECT_EQ(crcFailure.find(L"nFileNumber"), std::wstring::npos) << plat::text::ToUtf8(crcFailure);
    EXPECT_EQ(crcFailure.find(L"quarvane"), std::wstring::npos) << plat::text::ToUtf8(crcFailure);
    EXPECT_EQ(crcFailure.find(L"("), std::wstring::npos) << plat::text::ToUtf8(crcFailure);

    // The evaluation accepts this zip, since it judges paths and duplicates and does not ask for
    // the header. The missing DHT is noticed only by the folder check below.
    const vpf::SZipResult unpacked = vpf::CFindDatabaseZip::EvaluateZip(file::CFileName(W(noDht)), stop);
    ASSERT_TRUE(unpacked.ok);
    // Passing the evaluation along lets the view speak of the chosen zip and its members. The
    // unpacked result must outlive these calls.
    const vpf::SDatabaseFolderView view = vpf::CheckDatabaseFolder(
        unpacked.unpacked->GetPath().CombineFolder(unpacked.databaseFolder), true, &unpacked);
    EXPECT_FALSE(view.valid);
    // Stops the test here if there is no fault, as the next line reads the file from it.
    ASSERT_TRUE(view.fault.has_value());
    // DHT was in no inner zip, so there is none to name, and the text says so instead.
    EXPECT_EQ(vpf::DescribeSourceFile(unpacked, view.fault->file),
              W(noDht) + L", member DNC17/DHT (in none of its zips)");
    // The page shows the file at fault under the refusal.
    EXPECT_EQ(vpf::DatabaseFolderText(view, &unpacked),
              L"Not a valid DNC Database root\r\n" + W(noDht) +
                  L", member DNC17/DHT (in none of its zips): the file is missing or unreadable");
    // A file that was unpacked is traced back from its scratch path to the inner zip it came from,
    // here parts.zip.
    EXPECT_EQ(vpf::DescribeSourceFile(unpacked, unpacked.unpacked->GetPath().AsString() + L"DNC17/LAT"),
              W(noDht) + L", member DNC17/LAT of parts.zip");
}

// Folders and zips follow different rules. In a folder, update files count only when they lie
// directly in it; in a zip they are found in sub-folders too, and the extension may be in
// capitals.
TEST(FindUpdates, FoldersAndZipsHoldUpdatesWhereTheyAreLookedFor)
{
    rastest::CTempFolder temp;
    fs::create_directories(temp.Utf8("direct"));
    rastest::WriteAllBytes(temp.Utf8("direct/COA17D.rtp"), {'u'});
    // The same file one level further down, to show that the search of a folder does not descend.
    fs::create_directories(temp.Utf8("deep/sub"));
    rastest::WriteAllBytes(temp.Utf8("deep/sub/COA17D.rtp"), {'u'});

    const vpf::SUpdatesFolderView direct = vpf::CheckUpdatesFolder(true, file::CFolderName(temp.Wide("direct")));
    EXPECT_TRUE(direct.valid);
    EXPECT_EQ(direct.secondLine, L"This folder contains DNC update files");
    // The folder comes back with a closing separator although it was given without one.
    EXPECT_EQ(direct.updatesFolder, temp.Wide("direct/"));
    EXPECT_NE(direct.firstLine.find(L"HDD"), std::wstring::npos) << plat::text::ToUtf8(direct.firstLine);
    const vpf::SUpdatesFolderView deep = vpf::CheckUpdatesFolder(true, file::CFolderName(temp.Wide("deep")));
    EXPECT_FALSE(deep.valid);
    // The blank at the end belongs to the text and must match.
    EXPECT_EQ(deep.secondLine, L"This folder does not contain DNC update files ");
    const vpf::SUpdatesFolderView none = vpf::CheckUpdatesFolder(false, file::CFolderName(temp.Wide("gone")));
    EXPECT_FALSE(none.valid);
    EXPECT_EQ(none.firstLine, L"Not a valid folder");
    EXPECT_EQ(none.secondLine, L"");

    const fs::path root = temp.Path();
    // The readme beside the update shows that a mixed zip is accepted and that only its update
    // files are unpacked.
    const fs::path withUpdate = WriteZip(root / "u.zip", {{"x/readme.txt", "r"}, {"x/COA17D.RTP", "update"}});
    const fs::path without = WriteZip(root / "n.zip", {{"readme.txt", "r"}});
    // The same checking class as for databases, given another evaluation, so remembering, stopping
    // and failing work alike for both.
    vpf::CZipCheck check(vpf::CFindUpdatesZip::EvaluateZip);
    std::atomic<bool> stop{false};
    EXPECT_EQ(check.CheckZip(file::CFileName(W(withUpdate)), stop), L"OK");
    const vpf::SZipResult result = check.TakeResult();
    // The lines below dereference the unpacked folder, so the test cannot go on without it.
    ASSERT_TRUE(result.unpacked);
    EXPECT_EQ(vpftest::FileBytes(plat::text::ToUtf8(result.unpacked->GetPath().Combine(L"x/COA17D.RTP"))), "update");
    EXPECT_FALSE(fs::exists(plat::text::ToUtf8(result.unpacked->GetPath().Combine(L"x/readme.txt"))))
        << "only update files are unpacked";
    const vpf::SUpdatesFolderView zipView = vpf::DescribeUpdatesZip(result);
    EXPECT_TRUE(zipView.valid);
    EXPECT_EQ(zipView.secondLine, L"This zip file contains DNC update files");
    // For a zip the updates folder is the scratch folder itself, not x inside it, so it is usable
    // only while the result is alive.
    EXPECT_EQ(zipView.updatesFolder, result.unpacked->GetPath().AsString());

    EXPECT_EQ(check.CheckZip(file::CFileName(W(without)), stop), L"Zip does not contain update files");
    // The refusal's message moves into the first line and the second stays empty, the same layout
    // as for a folder that does not exist.
    const vpf::SUpdatesFolderView noView = vpf::DescribeUpdatesZip(check.TakeResult());
    EXPECT_FALSE(noView.valid);
    EXPECT_EQ(noView.firstLine, L"Zip does not contain update files");
    EXPECT_EQ(noView.secondLine, L"");
    EXPECT_EQ(check.CheckZip(file::CFileName(W(root / "gone.zip")), stop), L"File not found");
}

} // namespace
