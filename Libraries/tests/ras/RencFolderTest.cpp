/*
 * Checks the folder layout of a raster chart store, its creation, its metadata and its writer
 * lock, on real files in a temporary folder. A marker file makes a folder a store and also serves
 * as its lock file; a separate, optional metadata file holds version, type and sharing. Most tests
 * call Create first, then overwrite the metadata file and read it back through CRencMetaData.
 * Tests that may touch settings keep a private registry alive while they run, and the lock test
 * forks, because the lock has to hold between processes.
 */
#include <ras/NativeFormat.h>
#include <ras/RencFileLock.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <env/Exception.h>
#include <plat/File.h>
#include <qvx/AppRegistry.h>
#include <qvx/Logger.h>
#include <qvx/ProfileLocalMachine.h>

#include "RasTestSupport.h"

namespace {

using ras::CNativeFormat;
using ras::CRencFolderName;
using ras::CRencMetaData;

// Store paths are wide strings, while the file helpers take UTF-8.
std::string Narrow(const std::wstring& text)
{
    return plat::text::ToUtf8(text);
}

// The problem text of the env::CExceptionUser a call throws; empty if none.
template <class F>
std::wstring ProblemOf(F&& call, std::wstring* detail = nullptr)
{
    // On success the caller's detail stays as it was; exceptions of other types pass through and
    // fail the test.
    try {
        call();
    } catch (const env::CExceptionUser& e) {
        if (detail)
            *detail = e.GetDetail();
        return e.GetProblem();
    }
    return {};
}

class RencFolderTest : public ::testing::Test {
protected:
    // Only forms the path; nothing is created on disk, so a test can start from a missing folder.
    CRencFolderName Store(const std::string& name) const { return CRencFolderName(m_folder.Wide(name) + L"/"); }
    // Replaces the whole metadata file. The store folder must already exist, since opening a file
    // for writing does not create folders.
    void WriteMetaData(const CRencFolderName& store, const std::string& lines) const
    {
        // Tags as the metadata file stores them: lower case.
        const std::string text = "<metadata>\r\n" + lines + "</metadata>\r\n";
        rastest::WriteAllBytes(Narrow(store.GetMetaDataFile().AsString()), std::vector<uint8_t>(text.begin(), text.end()));
    }

    // Each test gets its own fixture object, so this folder is new for each test and removed after
    // it.
    rastest::CTempFolder m_folder;
};

TEST_F(RencFolderTest, PathsOfAStore)
{
    // Pure path arithmetic: /data/renc need not exist. The trailing slash is added when missing,
    // and the lock file and the marker are one file.
    const CRencFolderName store(file::CFolderName(L"/data/renc"));
    EXPECT_EQ(store.RootFolder().AsString(), L"/data/renc/");
    EXPECT_EQ(store.LockFile().AsString(), L"/data/renc/quarvane.renc");
    EXPECT_EQ(store.GetMarkerFile().AsString(), L"/data/renc/quarvane.renc");
    EXPECT_EQ(store.GetMetaDataFile().AsString(), L"/data/renc/metadata.renc");
    EXPECT_EQ(store.GetChartsFolder().AsString(), L"/data/renc/charts/");
    EXPECT_EQ(store.GetWorkingFolder().AsString(), L"/data/renc/working/");
    EXPECT_EQ(store.FileName_Directory().AsString(), L"/data/renc/directory/quarvane.directory");
    EXPECT_EQ(store.GetDirectoryFile().AsString(), L"/data/renc/directory/quarvane.directory");

    // Log folders by log kind, and the kind each chart source writes.
    struct Row {
        int32_t nativeFormat;
        int logKind;
        const wchar_t* folder;
    };
    const Row rows[] = {
        {CNativeFormat::ARCS, 0, L"/data/renc/LogARCS/"},    {CNativeFormat::Seafarer, 1, L"/data/renc/LogAUS/"},
        {CNativeFormat::NZMariner, 2, L"/data/renc/LogNZ/"}, {CNativeFormat::BSB, 3, L"/data/renc/LogBSB/"},
        {CNativeFormat::TIFF, 4, L"/data/renc/LogTIFF/"},    {CNativeFormat::Japanese, 5, L"/data/renc/LogJP/"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CRencFolderName::GetLogKind(row.nativeFormat), row.logKind) << row.nativeFormat;
        EXPECT_EQ(store.GetLogFolder(row.logKind).AsString(), row.folder);
    }
    // A log kind outside 0 to 5 gives an empty folder name, whereas a chart source without a log
    // kind throws.
    EXPECT_TRUE(store.GetLogFolder(6).IsEmpty());
    EXPECT_TRUE(store.GetLogFolder(-1).IsEmpty());
    for (int32_t kind : {0, 3, 6, 7, 8, 13}) {
        // Starts non-empty, so the check below proves that the exception's own empty detail was
        // copied over it.
        std::wstring detail = L"x";
        EXPECT_EQ(ProblemOf([&] { CRencFolderName::GetLogKind(kind); }, &detail),
                  L"Unexpected log type: nf(" + CNativeFormat(kind).GetName() + L")");
        EXPECT_EQ(detail, L"");
    }
}

TEST_F(RencFolderTest, NativeFormatNames)
{
    struct Row {
        int32_t value;
        const wchar_t* shortName;
        const wchar_t* longName;
    };
    const Row rows[] = {
        {0, L"Unknown", L"Unknown"},
        {1, L"ARCS", L"ADMIRALTY Raster Chart Service"},
        {2, L"BSB", L"Maptech BSB"},
        {3, L"CRP", L"Compressed Raster Product"},
        {4, L"GRP", L"Grid Raster Product"},
        {5, L"ASRP", L"Arc Standard Raster Product"},
        {6, L"GeoTIFF", L"GeoTIFF"},
        {7, L"TIFF/TFW", L"TIFF and ESRI worldfile"},
        {8, L"TIFF/TAB", L"TIFF and TAB"},
        {9, L"Seafarer", L"Seafarer Chart Service"},
        {10, L"TIFF", L"Tagged Image Format"},
        {11, L"NZMariner", L"NZMariner Chart Service"},
        {12, L"Japanese", L"Japanese"},
        {13, L"Unknown", L"Unknown"},
        {-1, L"Unknown", L"Unknown"},
    };
    // Values outside 1 to 12, here 0, 13 and -1, are named Unknown instead of failing.
    for (const Row& row : rows) {
        const CNativeFormat nf(row.value);
        EXPECT_EQ(nf.GetName(), row.shortName) << row.value;
        EXPECT_EQ(nf.ToString(), row.shortName) << row.value;
        EXPECT_EQ(nf.GetLongName(), row.longName) << row.value;
    }

    plat::mfc::CMemoryArchiveStream stream;
    {
        plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store);
        CNativeFormat(11).Serialize(ar);
        // Closing hands over what the archive still buffers, so the bytes are complete before they
        // are compared.
        ar.Close();
    }
    // The value is stored as a 32-bit number with the low byte first.
    EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t> {11, 0, 0, 0}));
    plat::mfc::CMemoryArchiveStream in(stream.Bytes());
    plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
    CNativeFormat back;
    back.Serialize(ar);
    EXPECT_EQ(back.Value(), 11);
}

TEST_F(RencFolderTest, CreateMakesAStoreOnlyInAMissingOrEmptyFolder)
{
    // A missing folder (and its missing parent) becomes a store.
    const CRencFolderName fresh = Store("parent/fresh");
    EXPECT_FALSE(fresh.IsRenc());
    fresh.Create();
    EXPECT_TRUE(fresh.IsRenc());
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.Utf8("parent/fresh/charts")));
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.Utf8("parent/fresh/working")));
    // A new store therefore runs on the defaults of its properties until something writes the
    // file.
    EXPECT_FALSE(std::filesystem::exists(m_folder.Utf8("parent/fresh/metadata.renc"))) << "no metadata is written";
    const auto bytes = rastest::ReadAllBytes(m_folder.Utf8("parent/fresh/quarvane.renc"));
    const std::string marker(bytes.begin(), bytes.end());
    // The marker is two lines ending in CR LF: the creation time in UTC, such as 20261231T235959Z,
    // and the store's absolute folder with a trailing slash.
    EXPECT_TRUE(std::regex_match(marker, std::regex("20[0-9]{2}[01][0-9][0-3][0-9]T[0-2][0-9][0-5][0-9][0-5][0-9]Z\r\n" +
                                                    m_folder.Path() + "parent/fresh/\r\n")))
        << marker;

    std::filesystem::create_directories(m_folder.Utf8("empty"));
    std::filesystem::create_directories(m_folder.Utf8("withsub/sub"));
    std::filesystem::create_directories(m_folder.Utf8("withfile"));
    // A hidden file is enough to make a folder count as not empty.
    rastest::WriteAllBytes(m_folder.Utf8("withfile/.hidden"), {1});

    struct Row {
        const char* folder;
        const wchar_t* problem; // empty: succeeds
    };
    // The last row is both a store and not empty. It has to report the former, so Create looks for
    // an existing store before it looks for contents.
    const Row rows[] = {
        {"empty", L""},
        {"withsub", L"Cannot create Raster chart folder - Folder is not empty"},
        {"withfile", L"Cannot create Raster chart folder - Folder is not empty"},
        {"parent/fresh", L"This folder is already a valid Raster chart folder"},
    };
    for (const Row& row : rows) {
        const CRencFolderName store = Store(row.folder);
        std::wstring detail;
        EXPECT_EQ(ProblemOf([&] { store.Create(); }, &detail), row.problem) << row.folder;
        if (*row.problem)
            EXPECT_EQ(detail, L"m_folder(" + store.RootFolder().AsString() + L")");
        else
            EXPECT_TRUE(store.IsRenc()) << row.folder;
    }
    // The refusal comes before the first subfolder is made.
    EXPECT_FALSE(std::filesystem::exists(m_folder.Utf8("withsub/charts"))) << "a refused folder stays as it was";
    EXPECT_FALSE(Store("withsub").IsRenc());
}

// A relative store folder is taken from the current folder: the store and
// its marker name the absolute folder.
TEST_F(RencFolderTest, RelativeFolderIsTakenFromTheCurrentFolder)
{
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Path());
    // Restores the current folder on each way out of the test. It is destroyed before the fixture,
    // so the temporary folder is no longer current when it is removed.
    struct SBack {
        std::filesystem::path to;
        ~SBack() { std::filesystem::current_path(to); }
    } back{before};
    // Has to come after the change of folder, as the relative name is resolved against the current
    // one.
    const CRencFolderName store(file::CFolderName(L"renc2"));
    EXPECT_EQ(store.RootFolder().AsString(), m_folder.Wide("renc2") + L"/");
    store.Create();
    EXPECT_TRUE(store.IsRenc());
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.Utf8("renc2/charts")));
    const auto bytes = rastest::ReadAllBytes(m_folder.Utf8("renc2/quarvane.renc"));
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("\r\n" + m_folder.Path() + "renc2/\r\n"), std::string::npos);
}

TEST_F(RencFolderTest, PropertiesFallBackToTheirDefaults)
{
    // Points both registry hives into a temporary folder, so that settings of the machine running
    // the test neither affect the result nor get changed.
    rastest::CTempRegistry registry;
    const CRencFolderName store = Store("store");
    store.Create();
    const CRencMetaData plain(store.GetMetaDataFile().AsString());
    EXPECT_EQ(plain.GetVersionNumber(), 2);
    // Type 3 is the default for a folder with a marker; the bare folder below has none and gets 0.
    EXPECT_EQ(plain.GetRencType(), 3);
    EXPECT_FALSE(plain.GetReadOnly());
    EXPECT_FALSE(plain.GetShared());
    EXPECT_FALSE(plain.ShouldShowSchemaWarning());
    EXPECT_EQ(ras::GetRencVersionNumber(), 2);

    // The legacy fallback: no marker, no store type.
    const CRencFolderName bare = Store("bare");
    std::filesystem::create_directories(m_folder.Utf8("bare"));
    EXPECT_EQ(CRencMetaData(bare.GetMetaDataFile().AsString()).GetRencType(), 0);

    struct Row {
        const char* lines;
        bool readOnly;
        int32_t type;
        bool shared;
    };
    // The two flags read numbers differently: read-only is on for 1 and -1, so for non-zero
    // values, while shared is on for 2 but off for -1. The text yes does not count as a number,
    // and type 7 is passed on as it is.
    const Row rows[] = {
        {"<readonly>yes</readonly>\r\n", false, 3, false},
        {"<readonly>1</readonly>\r\n<renctype>7</renctype>\r\n", true, 7, false},
        {"<readonly>0</readonly>\r\n<shared>-1</shared>\r\n", false, 3, false},
        {"<readonly>-1</readonly>\r\n<shared>2</shared>\r\n", false, 3, true},
    };
    for (const Row& row : rows) {
        WriteMetaData(store, row.lines);
        const CRencMetaData meta(store.GetMetaDataFile().AsString());
        EXPECT_EQ(meta.GetReadOnly(), row.readOnly) << row.lines;
        EXPECT_EQ(meta.GetRencType(), row.type) << row.lines;
        EXPECT_EQ(meta.GetShared(), row.shared) << row.lines;
    }
}

TEST_F(RencFolderTest, SchemaWarningByVersionSharingAndMachineSetting)
{
    rastest::CTempRegistry registry;
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb");
    const CRencFolderName store = Store("store");
    store.Create();
    struct Row {
        const char* lines;
        bool setting; // machine setting "custom" / "ShowSchemaWarning"
        bool warning;
    };
    // Against current version 2, an older store warns if it is shared or the machine setting is
    // on. An equal version does not warn even with both, and a newer one warns with neither.
    const Row rows[] = {
        {"<versionnumber>1</versionnumber>\r\n", false, false},
        {"<versionnumber>1</versionnumber>\r\n<shared>1</shared>\r\n", false, true},
        {"<versionnumber>1</versionnumber>\r\n<shared>0</shared>\r\n", false, false},
        {"<versionnumber>1</versionnumber>\r\n", true, true},
        {"<versionnumber>2</versionnumber>\r\n<shared>1</shared>\r\n", true, false},
        {"<versionnumber>3</versionnumber>\r\n", false, true},
    };
    for (const Row& row : rows) {
        // The setting is written before the query in each row, because the one registry serves the
        // whole loop.
        qvx::CProfileLocalMachine(L"custom").SetBool(L"ShowSchemaWarning", row.setting);
        WriteMetaData(store, row.lines);
        EXPECT_EQ(CRencMetaData(store.GetMetaDataFile().AsString()).ShouldShowSchemaWarning(), row.warning)
            << row.lines << " setting " << row.setting;
    }

    // A store below the current version reads the setting with its default
    // written back, so the value is present afterwards.
    {
        // Its environment variables replace those of the outer registry and are unset, not
        // restored, when the block ends. Code that reads settings must therefore not follow this
        // block within the test.
        rastest::CTempRegistry fresh;
        WriteMetaData(store, "<versionnumber>1</versionnumber>\r\n");
        EXPECT_FALSE(CRencMetaData(store.GetMetaDataFile().AsString()).ShouldShowSchemaWarning());
        // Would return the text absent if the value were missing, so 0 shows that the query itself
        // stored the default.
        EXPECT_EQ(qvx::CProfileLocalMachine(L"custom").GetString(L"ShowSchemaWarning", L"absent", false), L"0");
    }
    qvx::SetApplicationRegistryKey(L"");
}

// Collects what reaches one destination.
class CCollect : public qvx::CLogger::CDestination {
public:
    void Write(const std::wstring& text) override { lines.push_back(text); }
    std::vector<std::wstring> lines;
};

TEST_F(RencFolderTest, WriterVersionRulesRefuseReadOnlyAndNewerStoresAndUpgradeOlderOnes)
{
    const CRencFolderName store = Store("store");
    store.Create();
    // Made once, before a metadata file exists, yet the checks below expect it to see each later
    // content. So it must read the file when asked and not keep the values.
    const CRencMetaData meta(store.GetMetaDataFile().AsString());
    qvx::CLogger logger;
    CCollect screen, run, technical;
    logger.SetDestination(0, &screen);
    logger.SetDestination(1, &run);
    logger.SetDestination(2, &technical);

    // This store breaks two rules at once, read-only and a version above 2, so the message shows
    // which is tested first.
    WriteMetaData(store, "<readonly>1</readonly>\r\n<versionnumber>3</versionnumber>\r\n");
    EXPECT_EQ(ProblemOf([&] { meta.ApplyWriterVersionRules(logger); }),
              L"Cannot update a read-only raster chart folder")
        << "read-only is checked first";

    WriteMetaData(store, "<versionnumber>3</versionnumber>\r\n");
    std::wstring detail;
    EXPECT_EQ(ProblemOf([&] { meta.ApplyWriterVersionRules(logger); }, &detail),
              L"Cannot downgrade renc. Use a later version of the application");
    // The new number is the version this program writes, the old one is what the store holds.
    EXPECT_EQ(detail, L"nNewVersionNumber(2) nOldVersionNumber(3)");
    EXPECT_EQ(meta.GetVersionNumber(), 3) << "a refused store is untouched";

    WriteMetaData(store, "<versionnumber>1</versionnumber>\r\n");
    meta.ApplyWriterVersionRules(logger);
    // Read through a new object, to show that the upgrade reached the file.
    EXPECT_EQ(CRencMetaData(store.GetMetaDataFile().AsString()).GetVersionNumber(), 2);
    const std::vector<std::wstring> upgraded = {L"Raster chart folder upgraded to version 2 from version 1"};
    EXPECT_EQ(screen.lines, upgraded);
    EXPECT_EQ(run.lines, upgraded);
    EXPECT_EQ(technical.lines, upgraded);

    // Now 2 meets 2: no upgrade, so each log keeps its single line.
    meta.ApplyWriterVersionRules(logger);
    EXPECT_EQ(run.lines.size(), 1u) << "a current store proceeds without a message";
}

TEST_F(RencFolderTest, OneWriterLockAcrossProcessesAndTheReleaseTouchesTheMarker)
{
    const CRencFolderName store = Store("store");
    store.Create();
    const std::wstring marker = store.LockFile().AsString();
    // A time long past, so that the touch on release gives a clearly greater number of seconds.
    const plat::fs::FileTime old {1500000000, 0};
    plat::fs::SetLastWriteTime(Narrow(marker), old);

    // The two pipes set the order of events: held carries the writer's word that it has the lock,
    // release the parent's word to let go.
    int held[2];
    int release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    // The child leaves with _exit, which runs no destructors, so its copy of the fixture does not
    // delete the folder that the parent still uses. The lock itself ends with the try block,
    // before the exit, so its release does take place.
    if (writer == 0) {
        int code = 1;
        try {
            ras::CRencFileLock lock(marker, true);
            char c = 'h';
            if (::write(held[1], &c, 1) == 1 && ::read(release[0], &c, 1) == 1)
                code = 0;
        } catch (...) {
        }
        ::_exit(code);
    }
    char c = 0;
    // Blocks until the writer holds the lock; without this the parent might take it first.
    ASSERT_EQ(::read(held[0], &c, 1), 1);

    EXPECT_EQ(ProblemOf([&] { ras::CRencFileLock second(marker, true); }),
              L"Only one application can open a particular Raster chart folder for update at any one time");
    // A third process still recognises the locked store.
    const pid_t reader = ::fork();
    // The child's exit code carries the answer back: 0 if the store was recognised.
    ASSERT_GE(reader, 0);
    if (reader == 0)
        ::_exit(store.IsRenc() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(reader, &status, 0), reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "IsRenc under another process's lock";

    ASSERT_EQ(::write(release[1], "r", 1), 1);
    // Waits until the writer has ended, so the release is complete before the marker's time is
    // read.
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(plat::fs::GetLastWriteTime(Narrow(marker)).seconds, old.seconds) << "the release touched the marker";
    { ras::CRencFileLock again(marker, false); }
    // The parent holds both ends of each pipe, as the child got copies of them at the fork.
    for (int fd : {held[0], held[1], release[0], release[1]})
        ::close(fd);

    // Nobody holds the lock now, so the refusal can only come from the read-only marker, and it
    // has its own message.
    plat::fs::SetReadOnly(Narrow(marker), true);
    EXPECT_EQ(ProblemOf([&] { ras::CRencFileLock locked(marker, true); }),
              L"Failed because file is read-only. Updating a Raster chart folder requires write access");
    plat::fs::SetReadOnly(Narrow(marker), false);
}

} // namespace
