/*
 * Checks what happens around the opening of a SENC: reading the server switches, judging a chosen
 * folder, creating an empty SENC, warning about its schema version and rebuilding a missing cell
 * directory. Most tests prepare a folder on disk, rewrite its metadata through SetMetaData and
 * then call one function of the startup code. The rebuild test installs a sample SENC once per
 * process and gives each case its own copy. Settings go to a registry inside the fixture's scratch
 * folder.
 */
#include "senc/SencStartup.h"

#include "InstallerTestSupport.h"
#include "SencTestSupport.h"

#include "senc/ModelCellBuilder.h"

#include <plat/Text.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfileLocalMachine.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencMetaData.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using s57ui::SSencFolderScene;

// Reads the bytes unchanged, so "\r\n" survives. A file that cannot be opened gives an empty
// string.
std::string ReadStartupText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Rewrites the SENC's metadata without its version number, then with the
// given lines.
void SetMetaData(const fs::path& senc, const std::string& lines)
{
    // The whole file is read before the same path is opened for writing below, which empties it.
    // The lines keep their "\r", so adding "\n" restores the original line end.
    std::istringstream in(ReadStartupText(senc / "metadata.senc"));
    std::string kept, line;
    while (std::getline(in, line))
        if (line.find("<versionnumber>") == std::string::npos && line.find("<readonly>") == std::string::npos)
            kept += line + "\n";
    // Dropped lines are those with a version number or a read-only mark. Any other line given here
    // stays in the file for later calls on the same SENC.
    std::ofstream(senc / "metadata.senc", std::ios::binary | std::ios::trunc) << kept << lines;
}

class SencStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportEnc");
    }
    void TearDown() override
    {
        // The key was set outside the fixture object, so it has to be cleared by hand.
        qvx::SetApplicationRegistryKey(L"");
    }
    file::CFolderName Folder(const std::string& name) const
    {
        // The closing slash marks the path as a folder. The folder itself need not exist.
        return file::CFolderName(plat::text::FromUtf8((m_temp.path / name).string() + "/"));
    }

    // Declared before m_registry, whose hives lie inside this folder and whose initializer reads
    // the path.
    senctest::STempFolder m_temp {"qv_senc_startup"};
    senctest::STempRegistry m_registry {m_temp.path};
};

// Needs no fixture, because the result depends on the arguments alone.
TEST(SencStartupSwitches, ServerSwitchesInAnyCaseAfterSlashOrDash)
{
    struct SCase {
        std::vector<std::wstring> arguments;
        bool reg, unreg, perUser, embedding;
    };
    // A switch counts when the whole word after the slash or dash matches. "Embedding" without a
    // prefix and "/Registered" are therefore ignored, and so is "/EmbeddingPerUser", as the
    // per-user form exists for registering and unregistering only. "/Embedding" is still found
    // when other arguments follow it.
    const SCase cases[] = {
        {{L"/RegServer"}, true, false, false, false},
        {{L"-register"}, true, false, false, false},
        {{L"/REGSERVERPERUSER"}, true, false, true, false},
        {{L"/UnregServer"}, false, true, false, false},
        {{L"-unregisterPerUser"}, false, true, true, false},
        {{L"/Embedding", L"/s", L"/tmp/senc"}, false, false, false, true},
        {{L"-automation"}, false, false, false, true},
        {{L"/s", L"Embedding"}, false, false, false, false},
        {{L"/EmbeddingPerUser", L"/Registered"}, false, false, false, false},
    };
    for (const SCase& c : cases) {
        const s57ui::SServerSwitches s = s57ui::ReadServerSwitches(c.arguments);
        // The trace shows the first argument, so each case needs at least one.
        SCOPED_TRACE(plat::text::ToUtf8(c.arguments.front()));
        EXPECT_EQ(s.registerServer, c.reg);
        EXPECT_EQ(s.unregisterServer, c.unreg);
        EXPECT_EQ(s.perUser, c.perUser);
        EXPECT_EQ(s.embedding, c.embedding);
    }
}

TEST_F(SencStartupTest, FolderDialogStatusByWhatTheFolderIs)
{
    const file::CFolderName full = Folder("full"), readOnly = Folder("readonly"), plain = Folder("plain");
    s57::CSencFolderName(full).Create();
    s57::CSencFolderName(readOnly).Create();
    // The SENC is complete apart from this mark, so the read-only cases differ from the full one
    // in nothing else.
    SetMetaData(m_temp.path / "readonly", "<readonly>1</readonly>\r\n");
    fs::create_directories(m_temp.path / "plain");
    const std::wstring create = L"Press 'OK' to create an empty chart folder here";
    // This folder is never created, and the cases with an empty second value rely on that.
    const std::wstring missing = (m_temp.path / "missing").wstring();

    struct SCase {
        const char* what;
        // Filled by position in the table. The fifth value is the one that differs between "may
        // create" and "may not create", the sixth between a read-only SENC that is refused and one
        // that is accepted.
        SSencFolderScene scene;
        std::wstring text;
        bool ok;
    };
    // Permission to create replaces the message for a missing path with the create prompt and
    // enables OK. With an empty text the message stays and OK is off although creating is allowed,
    // since there is no path to create.
    const SCase cases[] = {
        {"full-function SENC", {true, full.AsString(), full.AsString(), L"", true, false}, L"Full function SENC", true},
        {"read-only SENC", {true, readOnly.AsString(), readOnly.AsString(), L"", true, false},
         L"Full function SENC (read only)", false},
        {"read-only SENC accepted", {true, readOnly.AsString(), readOnly.AsString(), L"", true, true},
         L"Full function SENC (read only)", true},
        {"plain folder, may create", {true, plain.AsString(), plain.AsString(), L"", true, false}, create, true},
        {"plain folder, may not create", {true, plain.AsString(), plain.AsString(), L"", false, false},
         L"Not a valid folder", false},
        {"missing path, may create", {false, L"", missing, L"The folder does not exist", true, false}, create, true},
        {"missing path, may not create", {false, L"", missing, L"The folder does not exist", false, false},
         L"The folder does not exist", false},
        {"empty text", {false, L"", L"", L"Please enter a folder", true, false}, L"Please enter a folder", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The scene does not say whether the folder is a SENC or read-only, so the function has to
        // look at the folders prepared above.
        const s57ui::SSencFolderStatus status = s57ui::DecideSencFolderStatus(c.scene);
        EXPECT_EQ(status.text, c.text);
        EXPECT_EQ(status.okEnabled, c.ok);
    }
}

TEST_F(SencStartupTest, AnEmptySencGetsTheSchemeCertificateAndOnlyAnEmptyFolderBecomesOne)
{
    // Neither level exists yet, so creating the SENC must also make the parent folder.
    const file::CFolderName empty = Folder("new/deeper");
    s57ui::CreateEmptySenc(empty);
    EXPECT_TRUE(s57::CSencFolderName(empty).IsSenc());
    // The size is checked because an empty certificate file would pass a mere test for existence.
    EXPECT_GT(fs::file_size(m_temp.path / "new/deeper/certificates/iho.crt"), 0u);
    EXPECT_FALSE(fs::exists(m_temp.path / "new/deeper/certificates/primar.crt"));

    fs::create_directories(m_temp.path / "used");
    // One file of any kind is enough to make the folder count as used.
    std::ofstream(m_temp.path / "used" / "notes.txt") << "x";
    EXPECT_EQ(senctest::FailureOf([&] { s57ui::CreateEmptySenc(Folder("used")); }).problem,
              L"Cannot create SENC - Folder is not empty");
    // The marker file must be absent: the refusal has to come before anything is written into
    // someone's folder.
    EXPECT_FALSE(fs::exists(m_temp.path / "used" / "quarvane.senc"));

    // The same folder serves as the example of an existing folder that is no SENC. The detail must
    // name it.
    const senctest::SFailure notSenc =
        senctest::FailureOf([&] { s57ui::CheckStartupSenc(s57::CSencFolderName(Folder("used"))); });
    EXPECT_EQ(notSenc.problem, L"Not a valid SENC");
    EXPECT_EQ(notSenc.detail, Folder("used").AsString());
    EXPECT_NO_THROW(s57ui::CheckStartupSenc(s57::CSencFolderName(empty)));
}

TEST_F(SencStartupTest, SchemaWarningReadsAnUnnumberedSencAsVersionTwo)
{
    const file::CFolderName folder = Folder("senc");
    s57::CSencFolderName(folder).Create();
    struct SCase {
        const char* lines;
        bool setting;
        bool warning;
    };
    // The setting decides for version 2 only: an unnumbered SENC warns with it on and stays quiet
    // with it off. A shared one warns even with it off. Version 3 does not warn although the
    // setting is on, and version 4 warns although it is off.
    const SCase cases[] = {
        {"", false, false},
        {"", true, true},
        {"<shared>1</shared>\r\n", false, true},
        {"<versionnumber>3</versionnumber>\r\n", true, false},
        {"<versionnumber>4</versionnumber>\r\n", false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.lines);
        // The metadata object below is made anew for each case, after this rewrite, so it reads
        // the new lines.
        SetMetaData(m_temp.path / "senc", c.lines);
        qvx::CProfileLocalMachine(L"custom").SetBool(L"ShowSchemaWarning", c.setting);
        EXPECT_EQ(s57::CSencMetaData(folder).ShouldShowSchemaWarning(), c.warning);
    }
}

// The SENC of ecdis_chart1, installed once; each case works on a copy.
class CSampleSenc {
public:
    // The local static is built on the first call and kept until the program ends, so the costly
    // import runs once, and not at all if no test asks for it.
    static const CSampleSenc& Get()
    {
        static const CSampleSenc senc;
        return senc;
    }
    // Must be declared before folder, whose initializer uses its path.
    senctest::STempFolder temp {"qv_startup_sample"};
    fs::path folder = temp.path / "senc";
    // Stays at -1 until the import has returned, so a test can tell a finished import by its
    // value.
    int result = -1;

private:
    CSampleSenc()
    {
        // Sets a builder that applies to the whole process. It is needed during the import and
        // taken out again afterwards, so that other tests do not run with it.
        s57::UseModelCellBuilder();
        s57::CSencFolderName(file::CFolderName(folder.wstring())).Create();
        installertest::CRecordingMonitor monitor;
        result = installertest::ImportSet(file::CFolderName(folder.wstring()), senctest::kS57 / "ecdis_chart1", monitor);
        s57::SetCellBuilder(nullptr);
        // The import leaves a directory file. Removing it makes the sample the starting point the
        // rebuild needs.
        fs::remove(folder / "directory" / "quarvane.directory");
    }
};

// Joins all files of the log folder in whatever order the file system lists them, so callers may
// search for a single line but not rely on the order of lines from different files. Without a log
// folder the result is empty.
std::string LogOfTheDay(const fs::path& senc)
{
    std::string all;
    if (fs::is_directory(senc / "LogENC"))
        for (const auto& file : fs::directory_iterator(senc / "LogENC"))
            all += ReadStartupText(file.path());
    return all;
}

TEST_F(SencStartupTest, TheMissingDirectoryIsRebuiltUnderTheLockAfterTheVersionRule)
{
    const CSampleSenc& sample = CSampleSenc::Get();
    // Checked first, because every case copies this sample and would fail in a misleading way
    // without it.
    ASSERT_EQ(sample.result, 1);
    ASSERT_FALSE(fs::exists(sample.folder / "directory" / "quarvane.directory"));

    // None means that the question must not be asked at all, which is different from answering No.
    enum class EAsk { None, Yes, No };
    struct SCase {
        const char* what;
        const char* lines;
        bool setting;
        EAsk answer;
        const wchar_t* problem; // nullptr: the directory is built
        const wchar_t* detail;
        int versionAfter;
    };
    // An unnumbered SENC counts as version 2 and the program works with version 3. With the
    // setting off it is built without a question and stays at 2; with it on, Yes raises it to 3
    // and No fails and leaves 2. Version 4 is refused without a question, and version 3 is built
    // without one even with the setting on.
    const SCase cases[] = {
        {"unnumbered, no warning", "", false, EAsk::None, nullptr, L"", 2},
        {"unnumbered, upgrade", "", true, EAsk::Yes, nullptr, L"", 3},
        {"unnumbered, upgrade refused", "", true, EAsk::No, L"Cannot upgrade SENC. Use an earlier version of ImportEnc",
         L"nNewVersionNumber(3) nOldVersionNumber(2)", 2},
        {"newer SENC", "<versionnumber>4</versionnumber>\r\n", false, EAsk::None,
         L"This SENC requires a more recent version of ImportEnc", L"nNewVersionNumber(3) nOldVersionNumber(4)", 4},
        {"current SENC", "<versionnumber>3</versionnumber>\r\n", true, EAsk::None, nullptr, L"", 3},
    };
    // Gives each case a folder of its own, so an upgrade or a rebuilt directory cannot carry over
    // into the next case.
    int index = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path copy = m_temp.path / ("case" + std::to_string(index++));
        fs::copy(sample.folder, copy, fs::copy_options::recursive);
        SetMetaData(copy, c.lines);
        qvx::CProfileLocalMachine(L"custom").SetBool(L"ShowSchemaWarning", c.setting);
        const s57::CSencFolderName senc{file::CFolderName(copy.wstring() + L"/")};
        // What a killed install left: a working cell folder without its entry.
        const s57::SCellIdentifier stray = s57::SCellIdentifier::FromName(L"GB5X01SW", 1);
        const fs::path strayFolder = s57::GetSencWorkingCellFolder(senc.GetFolder(), stray).AsString();
        fs::create_directories(strayFolder);
        std::ofstream(strayFolder / "GB5X01SW.current") << "half";
        const auto markerBefore = fs::last_write_time(copy / "quarvane.senc");
        // File times can be coarse. The pause makes sure that a later touch of the marker gives a
        // later time.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

        installertest::CRecordingMonitor monitor;
        bool secondWriterRefused = false;
        int asked = 0;
        const senctest::SFailure failure = senctest::FailureOf([&] {
            // Takes two callbacks: one that supplies the progress monitor and one that asks
            // whether to upgrade. The test uses both as probes into the running call.
            s57ui::BuildMissingCellDirectory(
                senc,
                [&]() -> qvx::CProgressMonitor& {
                    // Tries to take the lock a second time while the build is running. The flag
                    // starts as false, so it also proves that this callback was reached, in the
                    // refused cases too: the lock and the monitor come before the version rule.
                    secondWriterRefused = senctest::FailureOf([&] {
                                              s57::CSencLockFile(senc.GetMarkerFile().AsString(), false);
                                          }).problem != L"(no exception)";
                    return monitor;
                },
                [&](int32_t stored, int32_t current) {
                    // Counted rather than flagged, so that asking twice would fail as well.
                    ++asked;
                    EXPECT_EQ(stored, 2);
                    EXPECT_EQ(current, 3);
                    return c.answer == EAsk::Yes;
                });
        });
        EXPECT_TRUE(secondWriterRefused) << "the lock is held while the directory is built";
        EXPECT_EQ(asked, c.answer == EAsk::None ? 0 : 1);
        // Read from the disk again, which shows that an upgrade was really stored and that a
        // refusal left the number alone.
        EXPECT_EQ(s57::CSencMetaData(senc.GetFolder()).GetVersionNumber(), c.versionAfter);
        EXPECT_NO_THROW(s57::CSencLockFile(senc.GetMarkerFile().AsString(), false)) << "the lock is free again";
        EXPECT_GT(fs::last_write_time(copy / "quarvane.senc"), markerBefore) << "the release touches the marker";
        const bool upgraded = c.answer == EAsk::Yes;
        // The text runs from the tab after the time to the line end, so the whole message has to
        // match. In every case without a Yes it must be missing.
        EXPECT_EQ(LogOfTheDay(copy).find("\tSENC upgraded to version 3 from version 2\r\n") != std::string::npos,
                  upgraded);
        // A refused SENC must be left without a directory file, so the checks of a finished build
        // below do not apply to it.
        if (c.problem) {
            EXPECT_EQ(failure.problem, c.problem);
            EXPECT_EQ(failure.detail, c.detail);
            EXPECT_FALSE(fs::exists(copy / "directory" / "quarvane.directory"));
            continue;
        }
        EXPECT_EQ(failure.problem, L"(no exception)");
        EXPECT_EQ(s57::CCellDirectory::Open(senc.GetFolder())->size(), 14u);
        EXPECT_FALSE(fs::exists(strayFolder)) << "a killed install's leftovers are put right first";
    }
}

} // namespace
