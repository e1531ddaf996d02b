/*
 * Runs installations of a DNC database folder into a temporary VENC and checks the folders, the
 * messages and the marker file's time after each. An installation is an object built from VENC,
 * source and name, then driven by repeated Step calls until one returns false. Its copy goes to
 * the working folder first and reaches the database folder at the end, by a plain move or by a
 * merge with the installed copy. Around that path the tests provoke refusals, damaged sources, a
 * competing writer and a process killed in mid-merge, and compare whole trees byte for byte with
 * the sample.
 */
#include "venc/Install.h"

#include "venc/FindSource.h"

#include "RasTestSupport.h"
#include "VencJobFixtures.h"
#include "VpfSourceFixtures.h"

#include <gtest/gtest.h>

#include <env/Exception.h>
#include <plat/Text.h>
#include <vpf/Venc.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using vpftest::CRecordingLogger;

using vpftest::Folder;
using vpftest::Path;
using vpftest::Problem;

// The sample holds one library, COA17D, so the step counts and message lists expected below fit
// this data set alone. Tests that need a changed source work on a copy of it.
const fs::path kInstallSample = fs::path(QV_SHARED_DATA) / "vpf/dnc17/DNC17";

// Runs the installation as the Install page does; the messages to
// destination 0.
std::vector<std::wstring> RunInstall(const vpf::CVencFolderName& venc, const fs::path& source,
                                     const std::wstring& name)
{
    CRecordingLogger logger;
    vpf::CInstall install(venc, Folder(source), name);
    // Step returns true while work remains and false once done. An exception from the constructor
    // or from a step passes through to the caller, which is what the tests wrapping this function
    // in Problem rely on.
    while (install.Step(logger)) {
    }
    EXPECT_FALSE(install.Step(logger)) << "a completed installation stays completed";
    return logger.To(0);
}

TEST(Install, AFirstInstallationMovesTheWorkingCopyIntoPlaceAndTouchesTheMarkerAtTheEnd)
{
    rastest::CTempFolder temp;
    const vpf::CVencFolderName venc = vpftest::MakeVenc(temp.Utf8("the venc"));
    // The marker's time is the change signal for readers. The tests age it first, so that a later
    // touch gives a clearly greater time and an untouched marker compares equal.
    const auto aged = vpftest::AgeMarker(venc);
    CRecordingLogger logger;
    {
        vpf::CInstall install(venc, Folder(kInstallSample), L"DNC17");
        EXPECT_EQ(install.GetLibraryCount(), 1u);
        // With one library there are two steps: the first copies it into the working folder and
        // returns true, the second puts the database into place and returns false. Between them
        // nothing may show at the live folder.
        EXPECT_TRUE(install.Step(logger));
        EXPECT_EQ(vpftest::MarkerTime(venc), aged) << "no change signal while copying";
        EXPECT_FALSE(fs::exists(Path(install.GetLiveFolder())));
        EXPECT_FALSE(install.Step(logger));
        EXPECT_TRUE(install.IsFinished());
    }
    EXPECT_GT(vpftest::MarkerTime(venc), aged);
    EXPECT_EQ(logger.To(0), (std::vector<std::wstring>{L"Installing library: COA17D/", L"Finished"}));
    // The database folder holds no DNC17 beforehand, so the working copy can be moved as a whole.
    // That is why the working folder ends empty here but not after a merge.
    EXPECT_TRUE(vpftest::SameTree(Path(venc.GetDatabaseFolder().CombineFolder(L"DNC17")), kInstallSample));
    EXPECT_TRUE(fs::is_empty(Path(venc.GetWorkingFolder()))) << "the working copy moved, no scratch folders left";
}

TEST(Install, ASecondInstallationMergesAndKeepsLibrariesOnlyInstalled)
{
    rastest::CTempFolder temp;
    const vpf::CVencFolderName venc = vpftest::MakeVenc(temp.Utf8("venc"));
    RunInstall(venc, kInstallSample, L"DNC17");
    const fs::path live = Path(venc.GetDatabaseFolder().CombineFolder(L"DNC17"));
    // A library that exists in the installed copy and not in the sample: the merge has to carry it
    // over from the old tree.
    fs::create_directories(live / "OTHER");
    rastest::WriteAllBytes((live / "OTHER/LHT").string(), {'l'});
    // An installed file the new copy replaces.
    rastest::WriteAllBytes((live / "COA17D/LINEAGE.DOC").string(), {'o', 'l', 'd'});
    // Taken after the first installation, which touches the marker itself; an earlier reference
    // time would let the check below pass without the second one doing anything.
    const auto aged = vpftest::AgeMarker(venc);

    RunInstall(venc, kInstallSample, L"DNC17");
    EXPECT_GT(vpftest::MarkerTime(venc), aged);
    EXPECT_EQ(vpftest::FileBytes(live / "OTHER/LHT"), "l") << "the library only installed stays";
    // The extra library has been checked by now and is removed so that the remaining tree can be
    // compared with the sample. This comparison also proves that the altered LINEAGE.DOC was
    // replaced.
    fs::remove_all(live / "OTHER");
    EXPECT_TRUE(vpftest::SameTree(live, kInstallSample));
    // The working copy stays after a merge (the next installation deletes
    // it); the merge's scratch folders are gone.
    const fs::path working = Path(venc.GetWorkingFolder());
    EXPECT_TRUE(vpftest::SameTree(working / "DNC17", kInstallSample));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(working))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"DNC17"});
}

TEST(Install, RefusalsChangeNothingInstalled)
{
    rastest::CTempFolder temp;
    const vpf::CVencFolderName venc = vpftest::MakeVenc(temp.Utf8("venc"));
    RunInstall(venc, kInstallSample, L"DNC17");
    const fs::path live = Path(venc.GetDatabaseFolder().CombineFolder(L"DNC17"));

    // A source whose header differs (same size, one byte other).
    fs::copy(kInstallSample, temp.Utf8("other"), fs::copy_options::recursive);
    // Flipping the lowest bit of the last byte keeps the size equal, so the difference can be
    // found by comparing contents and not by length.
    std::vector<uint8_t> dht = rastest::ReadAllBytes(temp.Utf8("other/DHT"));
    dht.back() ^= 0x01;
    rastest::WriteAllBytes(temp.Utf8("other/DHT"), dht);
    // A source without libraries.
    fs::create_directories(temp.Utf8("bare"));
    fs::copy(kInstallSample / "DHT", temp.Utf8("bare/DHT"));

    const auto aged = vpftest::AgeMarker(venc);
    EXPECT_EQ(Problem([&] { RunInstall(venc, temp.Utf8("other"), L"DNC17"); }), L"File already installed | DHT");
    {
        // A source without libraries is not refused on construction; it reports a count of 0 and
        // leaves the decision to the caller. No step is run, so nothing is installed from it.
        vpf::CInstall install(venc, Folder(temp.Utf8("bare")), L"DNC17");
        EXPECT_EQ(install.GetLibraryCount(), 0u);
    }
    // The refused name is repeated after the bar, so the empty one gives a message ending in a
    // blank. The other two, joined to the database folder, would lead out of it: "../../x" climbs
    // two levels.
    const struct {
        std::wstring name;
        const wchar_t* problem;
    } names[] = {
        {L"", L"Not a valid DNC database name | "},
        {L"..", L"Not a valid DNC database name | .."},
        {L"../../x", L"Not a valid DNC database name | ../../x"},
    };
    // Building the object is enough to be refused; no Step is called in these cases.
    for (const auto& row : names)
        EXPECT_EQ(Problem([&] { vpf::CInstall(venc, Folder(kInstallSample), row.name); }), row.problem);
    // The folder "other" exists but is a database copy, not a VENC. The expected text ends in a
    // slash because the folder object, not the bare path, is reported.
    EXPECT_EQ(Problem([&] { vpf::CInstall(vpf::CVencFolderName(Folder(temp.Utf8("other"))), Folder(kInstallSample),
                                          L"DNC17"); }),
              L"Not a valid DNC chart folder | " + plat::text::FromUtf8(temp.Utf8("other/")));
    EXPECT_TRUE(vpftest::SameTree(live, kInstallSample));
    // The marker was aged before the first refusal, so this one check covers all the cases above.
    EXPECT_EQ(vpftest::MarkerTime(venc), aged);

    // Another process holds the VENC: refused before the old working copy
    // is deleted.
    const fs::path stale = Path(venc.GetWorkingFolder()) / "DNC17/stale";
    fs::create_directories(stale);
    {
        const vpftest::COtherWriter writer(venc);
        EXPECT_EQ(Problem([&] { vpf::CInstall(venc, Folder(kInstallSample), L"DNC17"); }),
                  L"Unable to lock the DNC chart folder | ");
        EXPECT_TRUE(fs::exists(stale));
    }
    // Without the other writer the old working copy goes first.
    vpf::CInstall install(venc, Folder(kInstallSample), L"DNC17");
    // The constructor alone deletes the old working copy, the whole DNC17 folder and not just the
    // planted entry. No step has run yet.
    EXPECT_FALSE(fs::exists(stale.parent_path()));
}

TEST(Install, DatabaseFilesAreComparedByNameWithoutRegardToCase)
{
    rastest::CTempFolder temp;
    fs::create_directories(temp.Utf8("live/LIB"));
    fs::create_directories(temp.Utf8("working"));
    // "dht" and "DHT" have equal bytes and count as the same file. LAT exists in the working
    // folder alone, ONLY in the live one, and LIB is a folder; none of these is a difference to
    // report.
    rastest::WriteAllBytes(temp.Utf8("live/dht"), {'a', 'b'});
    rastest::WriteAllBytes(temp.Utf8("live/LIB/x"), {'1'});
    rastest::WriteAllBytes(temp.Utf8("live/ONLY"), {'o'});
    rastest::WriteAllBytes(temp.Utf8("working/LAT"), {'n', 'e', 'w'});
    rastest::WriteAllBytes(temp.Utf8("working/DHT"), {'a', 'b'});
    EXPECT_NO_THROW(vpf::LookForDifferentDHTLATFiles(Folder(temp.Utf8("live")), Folder(temp.Utf8("working"))));
    const struct {
        std::vector<uint8_t> bytes;
        const char* why;
    } rows[] = {
        {{'a', 'c'}, "same size, other bytes"},
        {{'a', 'b', 'c'}, "other size"},
    };
    for (const auto& row : rows) {
        rastest::WriteAllBytes(temp.Utf8("working/DHT"), row.bytes);
        // The message spells the name DHT, as in the working folder, although the live file is
        // called "dht".
        EXPECT_EQ(Problem([&] {
                      vpf::LookForDifferentDHTLATFiles(Folder(temp.Utf8("live")), Folder(temp.Utf8("working")));
                  }),
                  L"File already installed | DHT")
            << row.why;
    }
}

} // namespace

namespace {

// A damaged copy of the sample, made in the test's folder.
struct SDamage {
    const char* why;
    // Receives the root of a writable copy of the sample and changes it in place.
    std::function<void(const fs::path&)> damage;
    // The file the refusal names, relative to the source.
    const char* file;
    // A part of the expected reason, searched for within the full text, so the wording around it
    // may vary.
    const wchar_t* reason;
};

// For a real cut the size must be below the file's present length, since resize_file would
// otherwise lengthen the file with zeros.
void CutTo(const fs::path& file, uintmax_t size)
{
    fs::resize_file(file, size);
}

// The table is built on the first call and shared afterwards. Order matters for entry 1, the LAT
// cut to 100 bytes: the log test at the end picks it by index and expects LAT in the message.
const std::vector<SDamage>& DamageKinds()
{
    static const std::vector<SDamage> kinds = {
        {"without LAT", [](const fs::path& s) { fs::remove(s / "LAT"); }, "LAT", L"the file is missing"},
        {"LAT cut to 100 bytes", [](const fs::path& s) { CutTo(s / "LAT", 100); }, "LAT",
         L"runs past the end of the file"},
        {"without LHT", [](const fs::path& s) { fs::remove(s / "COA17D/LHT"); }, "COA17D/LHT",
         L"the file is missing"},
        {"without CAT", [](const fs::path& s) { fs::remove(s / "COA17D/CAT"); }, "COA17D/CAT",
         L"the file is missing"},
        {"DHT cut short", [](const fs::path& s) { CutTo(s / "DHT", 40); }, "DHT", L"runs past the end"},
        {"SOUNDP.PFT cut inside a record",
         [](const fs::path& s) { CutTo(s / "COA17D/HYD/SOUNDP.PFT", fs::file_size(s / "COA17D/HYD/SOUNDP.PFT") - 5); },
         "COA17D/HYD/SOUNDP.PFT", L"less than a record"},
        {"SOUNDP.PFT with a row id overwritten",
         [](const fs::path& s) {
             std::vector<uint8_t> bytes = rastest::ReadAllBytes((s / "COA17D/HYD/SOUNDP.PFT").string());
             // The first four bytes hold the header's length, low byte first, so the records start
             // at 4 + header. The top byte is cast before the shift because a promoted int could
             // be shifted into its sign bit.
             const uint32_t header = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
             // Records are 35 bytes long and rows count from 1, so row 5 starts 35 * 4 = 140 bytes
             // into the records, with its id in front. An id of 5 becomes 5 ^ 0x5A = 95, which no
             // longer matches the row's position.
             bytes[4 + header + 35 * 4] ^= 0x5A;   // the id of row 5
             rastest::WriteAllBytes((s / "COA17D/HYD/SOUNDP.PFT").string(), bytes);
         },
         "COA17D/HYD/SOUNDP.PFT", L"row 5 has the id"},
        {"SOUNDP.PFT with flipped bytes in a coded field",
         [](const fs::path& s) {
             std::vector<uint8_t> bytes = rastest::ReadAllBytes((s / "COA17D/HYD/SOUNDP.PFT").string());
             const uint32_t header = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
             // Row 3 starts at 35 * 2 = 70, and the field's changed bytes lie 9 and 10 bytes into
             // it. File length and row ids stay right, so the fault shows up when the value itself
             // is checked.
             bytes[4 + header + 35 * 2 + 9] ^= 0x7F;   // "acc" of row 3
             bytes[4 + header + 35 * 2 + 10] ^= 0x3C;
             rastest::WriteAllBytes((s / "COA17D/HYD/SOUNDP.PFT").string(), bytes);
         },
         "COA17D/HYD/SOUNDP.PFT", L"row 3, column acc: the value"},
        {"EDG cut with its index",
         [](const fs::path& s) { CutTo(s / "COA17D/CUL/GJNG/EDG", fs::file_size(s / "COA17D/CUL/GJNG/EDG") - 10); },
         "COA17D/CUL/GJNG/EDG", L"runs past the end"},
        {"without the HYD coverage the CAT lists", [](const fs::path& s) { fs::remove_all(s / "COA17D/HYD"); },
         "COA17D/HYD", L"the coverage HYD is missing, which the coverage attribute table"},
        {"without the HYD tile GJNG", [](const fs::path& s) { fs::remove_all(s / "COA17D/HYD/GJNG"); },
         "COA17D/HYD/GJNG", L"the tile GJNG is missing, in which features of"},
        {"without the tile's END, which soundings of the tile are drawn from",
         [](const fs::path& s) { fs::remove(s / "COA17D/HYD/GJNK/END"); }, "COA17D/HYD/GJNK/END",
         L"the table is missing, which features of"},
        {"without SOUNDP.PFT, which the HYD FCS names", [](const fs::path& s) { fs::remove(s / "COA17D/HYD/SOUNDP.PFT"); },
         "COA17D/HYD/SOUNDP.PFT", L"the table is missing, which the feature class schema table"},
        {"SOUNDP.PFT a symbolic link",
         [](const fs::path& s) {
             // The link leads to the sample's intact table, so the contents are right and being a
             // link is the sole ground for refusal.
             fs::remove(s / "COA17D/HYD/SOUNDP.PFT");
             fs::create_symlink(kInstallSample / "COA17D/HYD/SOUNDP.PFT", s / "COA17D/HYD/SOUNDP.PFT");
         },
         "COA17D/HYD/SOUNDP.PFT", L"a symbolic link"},
        {"a tile folder a symbolic link",
         [](const fs::path& s) {
             // The tile's files stay complete under another name and the link leads to them, so
             // the tile is refused for being a link, not for missing data.
             fs::rename(s / "COA17D/HYD/GJNG", s / "elsewhere");
             fs::create_directory_symlink(s / "elsewhere", s / "COA17D/HYD/GJNG");
         },
         "COA17D/HYD/GJNG", L"a symbolic link"},
        {"a library the LAT does not list",
         [](const fs::path& s) {
             // The folder gets an LHT so that it looks like a library, while the LAT keeps its
             // original entries.
             fs::create_directories(s / "STRAY");
             rastest::WriteAllBytes((s / "STRAY/LHT").string(), {'x'});
         },
         "STRAY", L"is not listed in the library attribute table"},
    };
    return kinds;
}

// A writable copy of the sample, damaged as the kind says.
fs::path DamagedSource(const rastest::CTempFolder& temp, const SDamage& kind, const std::string& name)
{
    const fs::path source = temp.Utf8(name);
    fs::copy(kInstallSample, source, fs::copy_options::recursive);
    // The copy takes over the sample's permissions, which may be read-only. Files need owner write
    // to be cut or rewritten, folders need it for entries to be removed or renamed.
    for (const auto& entry : fs::recursive_directory_iterator(source))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    // The recursive iterator visits what lies below the root but not the root itself, and some
    // kinds remove or add entries directly in it.
    fs::permissions(source, fs::perms::owner_write, fs::perm_options::add);
    // Comes last, since the damage needs the write permission, and since the loop above should not
    // walk through links the damage creates.
    kind.damage(source);
    return source;
}

TEST(Install, ADamagedSourceIsRefusedNamingItsFileAndTheVencStaysAsItWas)
{
    for (const bool full : {false, true}) {
        rastest::CTempFolder temp;
        const vpf::CVencFolderName venc = vpftest::MakeVenc(temp.Utf8("venc"));
        // Each kind is tried against an empty database folder and against an installed DNC17,
        // because the second case leads to a merge instead of a plain move.
        if (full)
            RunInstall(venc, kInstallSample, L"DNC17");
        const fs::path database = Path(venc.GetDatabaseFolder());
        for (const SDamage& kind : DamageKinds()) {
            SCOPED_TRACE(std::string(kind.why) + (full ? ", into a VENC holding DNC17" : ", into an empty VENC"));
            // After a failure the source may be left behind and the VENC altered, so further kinds
            // would report errors that are not their own.
            if (::testing::Test::HasFailure())
                return;
            const fs::path source = DamagedSource(temp, kind, "source");
            const auto aged = vpftest::AgeMarker(venc);
            // The Find Database page and venctool refuse it first.
            const vpf::SDatabaseFolderView view = vpf::CheckDatabaseFolder(Folder(source), false);
            EXPECT_FALSE(view.valid);
            ASSERT_TRUE(view.fault.has_value());
            EXPECT_EQ(fs::path(plat::text::ToUtf8(view.fault->file)), source / kind.file);
            EXPECT_NE(view.fault->reason.find(kind.reason), std::wstring::npos)
                << plat::text::ToUtf8(view.fault->reason);
            // The installation refuses it before anything reaches database/.
            const std::wstring problem = Problem([&] { RunInstall(venc, source, L"DNC17"); });
            // rfind with position 0 returns 0 exactly when the text starts with the prefix. With
            // DNC17 installed, the cut DHT and LAT also differ from the installed files, yet the
            // damage is what must be reported, not "File already installed".
            EXPECT_EQ(problem.rfind(L"The DNC database is damaged or incomplete | " +
                                        plat::text::FromUtf8((source / kind.file).string()) + L": ",
                                    0),
                      0u)
                << plat::text::ToUtf8(problem);
            EXPECT_NE(problem.find(kind.reason), std::wstring::npos) << plat::text::ToUtf8(problem);
            if (full) {
                EXPECT_TRUE(vpftest::SameTree(database / "DNC17", kInstallSample));
            } else {
                EXPECT_TRUE(fs::is_empty(database));
            }
            EXPECT_EQ(vpftest::MarkerTime(venc), aged);
            // Clears the name "source" for the next kind's copy.
            fs::remove_all(source);
        }
    }
}

// Media made for Windows name tile folders with '\' ("n\a\5" for the folder
// N/A/5 of each coverage): such a database is sound and is installed.
TEST(Install, ATiledSourceWhoseTileNamesUseBackslashesIsAccepted)
{
    rastest::CTempFolder temp;
    const vpf::CVencFolderName venc = vpftest::MakeVenc(temp.Utf8("venc"));
    // Reuses the damage mechanism for a change that leaves the database sound, so the file and
    // reason fields stay empty and are not read.
    const SDamage nested = {
        "tiles GJNG and GJNK named g\\jng and g\\jnk, their folders G/JNG and G/JNK",
        [](const fs::path& s) {
            // The tile names are fixed-width (T,8) fields: rewritten in place.
            const fs::path aft = s / "COA17D/TILEREF/TILEREF.AFT";
            std::string bytes = vpftest::FileBytes(aft);
            for (const char* tile : {"gjng", "gjnk"}) {
                // Four letters and four blanks make up the whole eight-character field, so the
                // search does not stop at a shorter match inside other text.
                const size_t at = bytes.find(std::string(tile) + "    ");
                // A failed ASSERT leaves just this lambda, not the test; the folder checks after
                // DamagedSource then stop the test, as the folders were not renamed.
                ASSERT_NE(at, std::string::npos) << tile;
                // "gjng    " becomes "g\jng   ": 2 + 3 + 3 = 8 characters again, so no later byte
                // in the table moves.
                bytes.replace(at, 8, std::string("g\\") + (tile + 1) + "   ");
            }
            rastest::WriteAllBytes(aft.string(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
            for (const auto& coverage : fs::directory_iterator(s / "COA17D")) {
                for (const char* tile : {"GJNG", "GJNK"}) {
                    if (!fs::is_directory(coverage.path() / tile))
                        continue;
                    fs::create_directories(coverage.path() / "G");
                    // Skipping the first letter turns GJNG into G/JNG, in step with the new tile
                    // name. Coverages without the tile were passed over above.
                    fs::rename(coverage.path() / tile, coverage.path() / "G" / (tile + 1));
                }
            }
        },
        "", L""};
    const fs::path source = DamagedSource(temp, nested, "source");
    ASSERT_TRUE(fs::is_directory(source / "COA17D/HYD/G/JNG"));
    ASSERT_FALSE(fs::exists(source / "COA17D/HYD/GJNG"));

    const vpf::SDatabaseFolderView view = vpf::CheckDatabaseFolder(Folder(source), false);
    EXPECT_TRUE(view.valid) << (view.fault ? plat::text::ToUtf8(view.fault->file + L": " + view.fault->reason)
                                           : plat::text::ToUtf8(view.description));
    std::vector<std::wstring> messages;
    // Problem returns this text when nothing was thrown; the messages are carried out of the
    // lambda for the next check.
    EXPECT_EQ(Problem([&] { messages = RunInstall(venc, source, L"DNC17"); }), L"(no failure)");
    EXPECT_EQ(messages, (std::vector<std::wstring>{L"Installing library: COA17D/", L"Finished"}));
    EXPECT_TRUE(vpftest::SameTree(Path(venc.GetDatabaseFolder().CombineFolder(L"DNC17")), source));
}

// The files of a tree with their bytes.
std::map<std::string, std::string> TreeBytes(const fs::path& root)
{
    // Names relative to the root serve as keys, so trees at different places compare equal when
    // their files do.
    std::map<std::string, std::string> files;
    for (const std::string& name : vpftest::RelativeFiles(root))
        files[name] = vpftest::FileBytes(root / name);
    return files;
}

// The databases a reader of the VENC sees, with their files' bytes.
std::map<std::wstring, std::map<std::string, std::string>> ReaderDatabases(const vpf::CVencFolderName& venc)
{
    std::map<std::wstring, std::map<std::string, std::string>> seen;
    // The VENC is opened anew on each call, so the result reflects the folders as they are now and
    // not an earlier view.
    const auto opened = std::make_shared<vpf::CVenc>(venc.GetFolder().AsString());
    for (vpf::CVenc::CDatabaseIterator databases(*opened); databases.Next();)
        seen[databases.Name()] = TreeBytes(plat::text::ToUtf8(databases.Path()));
    return seen;
}

// A merge killed just before each of its moves, in a child process, with
// and without the one-step exchange: the installed database is in place
// after the kill (where folders are exchanged), and the next writer to open
// the VENC finishes or undoes the merge and leaves "working/" empty.
TEST(Install, AMergeKilledBeforeAnyOfItsMovesLeavesADatabaseThatTheNextWriterRecovers)
{
    // Moves count from 1. With the exchange, move 1 swaps the trees, so a kill before move 2 finds
    // the merged copy live. Without it, move 1 takes the old copy aside and move 2 brings the
    // merged one in; a kill before move 2 leaves no live folder, and recovery finishes the merge.
    const struct {
        bool exchange;
        int move;
        bool merged;           // the new copy is in place after recovery
        bool inPlaceAtKill;    // a database is in place right after the kill
    } rows[] = {
        {true, 1, false, true}, {true, 2, true, true},   {false, 1, false, true},
        {false, 2, true, false}, {false, 3, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.exchange ? "exchange" : "two moves") + ", killed before move " +
                     std::to_string(row.move));
        rastest::CTempFolder temp;
        const vpf::CVencFolderName venc = vpftest::MakeVenc(temp.Utf8("venc"));
        RunInstall(venc, kInstallSample, L"DNC17");
        const fs::path live = Path(venc.GetDatabaseFolder().CombineFolder(L"DNC17"));
        // The installed copy differs from the new one in a file the new
        // one replaces, and holds a library the new one lacks.
        rastest::WriteAllBytes((live / "COA17D/LINEAGE.DOC").string(), {'o', 'l', 'd'});
        const std::map<std::string, std::string> old = TreeBytes(live);
        // The overwritten LINEAGE.DOC is the one difference between the trees, so the expected
        // merge result is the sample itself.
        std::map<std::string, std::string> merged = TreeBytes(kInstallSample);

        // The kill has to end a real process without any cleanup, which SIGKILL ensures as it
        // cannot be caught. The failure setting and the hook are made in the child, so the
        // parent's recovery runs without them.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Where folders cannot be exchanged the call fails as such a
            // file system makes it fail.
            vpf::SetFolderExchangeFailure(row.exchange ? 0 : EINVAL);
            const int kill = row.move;
            vpf::SetMergeMoveHook([kill](int move) {
                if (move == kill)
                    ::raise(SIGKILL);
            });
            // If the chosen move is not reached or something throws, the child ends with code 3
            // and the signal check in the parent fails. Using _exit keeps it from returning into
            // the test runner and from deleting the temporary folder the parent still needs.
            try {
                CRecordingLogger logger;
                vpf::CInstall install(venc, Folder(kInstallSample), L"DNC17");
                while (install.Step(logger)) {
                }
            } catch (...) {
            }
            ::_exit(3);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_EQ(fs::exists(live), row.inPlaceAtKill);
        if (row.inPlaceAtKill) {
            // Before move 1 the old tree is untouched; in the other in-place rows the merged tree
            // is already live.
            EXPECT_EQ(TreeBytes(live), row.move == 1 ? old : merged);
        }
        // The interrupted merge must have left something behind, or the later check for an empty
        // working folder would prove nothing.
        EXPECT_FALSE(fs::is_empty(Path(venc.GetWorkingFolder())));

        // A reader sees a database all the time: the installed one, or,
        // stopped between the two moves, the old copy kept aside.
        EXPECT_EQ(ReaderDatabases(venc), (std::map<std::wstring, std::map<std::string, std::string>>{
                                             {L"DNC17", row.inPlaceAtKill && row.move != 1 ? merged : old}}));

        // Opening for writing puts it right: the next installation, or
        // whatever else opens the VENC for writing (venctool's list, the
        // wizard taking the VENC), which tells open readers.
        const auto aged = vpftest::AgeMarker(venc);
        if (row.exchange) {
            // The object is built but not stepped, so the recovered state comes from opening the
            // VENC and not from a new installation.
            vpf::CInstall next(venc, Folder(kInstallSample), L"DNC17");
        } else {
            CRecordingLogger logger;
            // The result is true just for the kill between the two moves, where the set of
            // installed folders had to be repaired. In the other two rows the leftovers are
            // cleared too, but without a marker touch, as readers have nothing new to see.
            EXPECT_EQ(vpf::RecoverOnOpening(venc, &logger), !row.inPlaceAtKill);
            EXPECT_EQ(vpftest::MarkerTime(venc) > aged, !row.inPlaceAtKill);
            if (!row.inPlaceAtKill) {
                EXPECT_EQ(logger.To(1), std::vector<std::wstring>{
                                            L"Finished the interrupted installation of DNC database DNC17"});
            }
        }
        ASSERT_TRUE(fs::exists(live));
        EXPECT_EQ(TreeBytes(live), row.merged ? merged : old);
        EXPECT_TRUE(fs::is_empty(Path(venc.GetWorkingFolder())));
        EXPECT_EQ(ReaderDatabases(venc), (std::map<std::wstring, std::map<std::string, std::string>>{
                                             {L"DNC17", row.merged ? merged : old}}));
    }
}

TEST(Install, ARecoveryOnOpeningWaitsForAnotherWriterAndLeavesAFolderThatIsNoVenc)
{
    rastest::CTempFolder temp;
    const vpf::CVencFolderName venc = vpftest::MakeVenc(temp.Utf8("venc"));
    RunInstall(venc, kInstallSample, L"DNC17");
    const fs::path live = Path(venc.GetDatabaseFolder().CombineFolder(L"DNC17"));
    const fs::path kept = Path(venc.GetWorkingFolder()) / "DNC17_originalfinal_x1";
    // Imitates a merge stopped after the old copy was taken aside, but with no merged copy beside
    // it, so recovery can go back and not forward.
    fs::rename(live, kept);
    {
        // The writer holding the VENC is the one to put it right.
        const vpftest::COtherWriter writer(venc);
        // A held VENC gives false instead of an exception, and the kept copy stays where it is.
        EXPECT_FALSE(vpf::RecoverOnOpening(venc, nullptr));
        EXPECT_TRUE(fs::exists(kept));
    }
    // The folder "other" was not created in this test; opening it for recovery gives false and no
    // exception.
    EXPECT_FALSE(vpf::RecoverOnOpening(vpf::CVencFolderName(Folder(temp.Utf8("other"))), nullptr));
    EXPECT_TRUE(vpf::RecoverOnOpening(venc, nullptr));
    EXPECT_TRUE(vpftest::SameTree(live, kInstallSample)) << "undone: no merged copy to finish from";
    EXPECT_FALSE(fs::exists(kept));
}

TEST(Install, AnInstallationIsRecordedInTheVencLog)
{
    rastest::CTempFolder temp;
    const vpf::CVencFolderName venc = vpftest::MakeVenc(temp.Utf8("venc"));
    const std::vector<std::wstring> page = RunInstall(venc, kInstallSample, L"DNC17");
    EXPECT_EQ(page, (std::vector<std::wstring>{L"Installing library: COA17D/", L"Finished"}));
    CRecordingLogger logger;
    {
        vpf::CInstall install(venc, Folder(kInstallSample), L"DNC17");
        // The name has to be set before the first Step, since the opening log line that quotes it
        // is written through the logger a step receives.
        install.SetSourceName(L"/media/dnc17.zip");
        while (install.Step(logger)) {
        }
    }
    const std::wstring live = venc.GetDatabaseFolder().CombineFolder(L"DNC17").AsString();
    // Destination 1 is the VENC's log and destination 0 the page: the log adds the source, the
    // target folder and the note about the merge, which applies because DNC17 was installed just
    // before.
    EXPECT_EQ(logger.To(1), (std::vector<std::wstring>{
                                L"Installing DNC database DNC17 from /media/dnc17.zip",
                                L"Installing library: COA17D/",
                                L"Finished installing DNC database DNC17 into " + live +
                                    L" (merged with the installed copy)",
                            }));
    // A refusal is recorded with its reason.
    const SDamage& cut = DamageKinds()[1];
    const fs::path source = DamagedSource(temp, cut, "cut");
    CRecordingLogger refused;
    // The logger is handed over in Step, so the three recorded lines show that construction
    // accepted the damaged source and the refusal came while stepping.
    EXPECT_NE(Problem([&] {
                  vpf::CInstall install(venc, Folder(source), L"DNC17");
                  while (install.Step(refused)) {
                  }
              }),
              L"(no failure)");
    ASSERT_EQ(refused.To(1).size(), 3u);
    // The failure is the last of the three lines, after the opening one, and carries the full path
    // of the cut LAT.
    EXPECT_EQ(refused.To(1)[2].rfind(L"Failed to install DNC database DNC17: ", 0), 0u);
    EXPECT_NE(refused.To(1)[2].find(plat::text::FromUtf8((source / "LAT").string())), std::wstring::npos)
        << plat::text::ToUtf8(refused.To(1)[2]);
}

} // namespace
