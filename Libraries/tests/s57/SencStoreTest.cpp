/*
 * Checks the naming, layout, metadata and cell directory of a SENC, mostly against real files in
 * temporary folders. Each test that touches the disk builds its own STempFolder, and then either
 * lets CSencFolderName::Create make the SENC or writes a bare marker by hand where only metadata
 * matters. FullEntry, EntryBytes and EntryFromBytes supply known entries and carry them through
 * the archive format, while FailureOf and CRecordingMonitor turn exceptions and log lines into
 * values to compare. The directory tests go from single records to saved directories, then to
 * scans that rebuild a directory from the cell folders, and end with replayed fuzz input. Within a
 * test the steps build on each other's files, so their order matters.
 */
#include <s57/model/Cell.h>
#include <s57/store/CellDirectory.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/catalogue/ProductNames.h>
#include <s57/store/SencFolderName.h>
#include <s57/store/SencMetaData.h>

#include <env/Exception.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/Archive.h>
#include <plat/File.h>
#include <pvc/GeoPoint.h>
#include <qvx/ProgressMonitor.h>
#include <s57/catalogue/AgencyTable.h>

#include <gtest/gtest.h>

#include <qvtest/s57/SampleCell.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;
using s57::CCellDirectory;
using s57::CCellDirectoryEntry;
using s57::SCellIdentifier;

namespace {

// `path` (not yet made) lies in a new folder of its own: every test runs as
// a process of its own and many run at once, so no two may share a name.
struct STempFolder {
    fs::path root, path;
    // Only `root` is created here. A test that needs `path` itself must make it, which leaves the
    // tests of Create free to start from a folder that does not exist.
    explicit STempFolder(const std::string& name)
    {
        std::string pattern = (fs::path(testing::TempDir()) / (name + "-XXXXXX")).string();
        // mkdtemp overwrites the six X in place and makes the folder in the same step, so the
        // pattern has to be a writable string and holds the real name only after the call.
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        root = pattern;
        path = root / name;
    }
    ~STempFolder()
    {
        // The error_code overload keeps remove_all from reporting a failure by exception, which
        // would end the process if it left a destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    file::CFolderName Folder() const { return file::CFolderName(path.wstring()); }
};

// What a call threw, as plain values. `thrown` is kept apart from the texts because an exception
// may carry an empty one: the read-only case of CanBeModified has an empty detail.
struct SFailure {
    std::wstring problem, detail;
    bool thrown = false;
};

// Runs `f` and returns the texts of an env::CExceptionBase, or an SFailure with `thrown` false if
// nothing was thrown. An exception of another family passes through and fails the test, so it
// cannot be mistaken for an expected refusal.
SFailure FailureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const env::CExceptionBase& e) {
        return {e.GetProblem(), e.GetDetail(), true};
    }
    return {};
}

// Reads in binary mode so that line ends and zero bytes arrive unchanged, which the marker and
// directory comparisons depend on. A file that cannot be opened gives an empty string, not an
// error.
std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Keeps log lines in the order they arrive, each with its destination bits, so a test can check
// both the text and where it was sent. It is also the monitor through which a test requests a
// cancel.
class CRecordingMonitor : public qvx::CProgressMonitor {
public:
    void OnLog(CDestinationSet destinations, const std::wstring& text) override
    {
        lines.push_back({destinations.Bits(), text});
    }
    std::vector<std::pair<uint32_t, std::wstring>> lines;
};

// Serializes a copy, since the one Serialize method both stores and loads and so works on an entry
// it may change. The archive is closed before the bytes are taken, because an archive may still
// hold buffered output until then.
std::vector<uint8_t> EntryBytes(const CCellDirectoryEntry& entry)
{
    plat::mfc::CMemoryArchiveStream stream;
    plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store);
    CCellDirectoryEntry copy = entry;
    copy.Serialize(ar);
    ar.Close();
    return stream.Bytes();
}

// The reverse of EntryBytes. It catches nothing, so a test can feed it a newer schema or a cut
// record and look at the exception type that comes out.
CCellDirectoryEntry EntryFromBytes(std::vector<uint8_t> bytes)
{
    plat::mfc::CMemoryArchiveStream stream(std::move(bytes));
    plat::mfc::CArchive ar(stream, plat::mfc::CArchive::load);
    CCellDirectoryEntry entry;
    entry.Serialize(ar);
    return entry;
}

// Makes a rectangle whose corners run south-west, north-west, north-east, south-east. The
// arguments come as south, west, north, east, unlike CGeoRect::FromAngles, which the entries below
// call with north, south, east, west; all four are doubles, so the compiler will not notice a
// mix-up.
geo::CGeoArea_Cylindrical Outline(double south, double west, double north, double east)
{
    geo::CGeoArea_Cylindrical area({pvc::CGeoPoint(south, west), pvc::CGeoPoint(north, west),
                                    pvc::CGeoPoint(north, east), pvc::CGeoPoint(south, east)});
    return area;
}

// A full entry: every field of the current schema set.
CCellDirectoryEntry FullEntry(const std::wstring& name, uint16_t productAndUsage)
{
    // Several tests rely on these values: the scale 22000 shows that a scale fix was not applied,
    // or that an entry record was used instead of a cell file. Change them only together with
    // those expectations.
    CCellDirectoryEntry e;
    e.identifier = SCellIdentifier(name, productAndUsage);
    e.compilationScale = 22000;
    e.extent = pvc::CGeoRect::FromAngles(20.963827, 20.785665, -156.604922, -156.744417);
    e.edition = 8;
    e.updateNumber = 2;
    e.issueDate = pvc::CDateTime::FromUtcFields(2017, 8, 29);
    e.agency = 550;
    e.wvsBandValue = 0;
    e.verticalDatum = 24;
    e.soundingDatum = 23;
    // Made different from the plain extent, so a reader or writer that confuses the two rectangles
    // changes the record and is noticed.
    e.extentWithLights = e.extent.Inflated(1000, 2000);
    e.coverageOutlines.push_back(Outline(20.79, -156.74, 20.96, -156.61));
    e.lastChangeDate = pvc::CDateTime::FromUtcFields(2024, 5, 1, 10, 30, 0);
    e.baseIssueDate = pvc::CDateTime::FromUtcFields(2017, 8, 1);
    e.longName = L"Approaches to Lahaina, Island of Maui";
    e.permitExpiry = pvc::CDateTime::FromUtcFields(2030, 12, 31);
    return e;
}

} // namespace

// Checks chosen rows by value, then walks through all 256 product numbers for the properties that
// hold for the whole table. Numbers without a product, such as 0, 3 and 255, give empty names.
TEST(ProductNames, ShortAndLongNamesOfEveryProduct)
{
    const struct {
        uint8_t product;
        const wchar_t* shortName;
        const wchar_t* longName;
    } rows[] = {
        {0, L"", L""},
        {1, L"ENC", L"Electronic Navigational Chart"},
        {2, L"IHODD", L"IHO Object Catalogue Data Dictionary"},
        {3, L"", L""},
        {10, L"IENC", L"Inland Electronic Navigational Chart"},
        {20, L"PENC", L"Port Electronic Navigational Chart"},
        {25, L"WVS", L"World Vector Shoreline"},
        {53, L"LBO", L"Large Bottom Objects"},
        {57, L"AMLV3_GEN", L"AML V3 Generic"},
        {80, L"AIO", L"Kestrow Information Overlay"},
        {100, L"TIDEWISE", L"Tidewise tidal data"},
        {101, L"AMLV3_LND", L"AML V3 Land Background Data"},
        {112, L"AMLV3_QRT", L"AML V3 Q - Routes"},
        {114, L"AMLV3_LBO", L"AML V3 Large Bottom Objects"},
        {117, L"AMLV3_MNI", L"AML V3 Military Nautical Information"},
        {200, L"BENC", L"Bathymetric Electronic Navigational Chart"},
        {255, L"", L""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(s57::ProductShortName(r.product), r.shortName) << int(r.product);
        EXPECT_EQ(s57::ProductLongName(r.product), r.longName) << int(r.product);
    }
    // Short names name folders: unique, and every one reads back to its product.
    std::set<std::wstring> seen;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int p = 0; p < 256; ++p) {
        const std::wstring name = s57::ProductShortName(static_cast<uint8_t>(p));
        if (name.empty())
            continue;
        EXPECT_TRUE(seen.insert(name).second) << "duplicate " << std::string(name.begin(), name.end());
        uint8_t back = 0;
        EXPECT_TRUE(s57::ProductFromShortName(name, back));
        EXPECT_EQ(back, p);
        // Cell names are limited to eight characters, and some short names are longer. Cutting
        // AMLV3_GEN to AMLV3_GE leaves only its characters to be judged, not its length.
        EXPECT_TRUE(s57::IsValidCellName(name.substr(0, 8)));
    }
    EXPECT_EQ(seen.size(), 32u);
}

// The usage is the digit in the third place of a name of full length: US4MD81M gives 4. A letter
// there (GBAML001), a digit out of range (US7ABCDE) or a name that is too short (US5) gives 0xFF,
// although all three are valid names.
TEST(SencFolderName, CellNamesAndUsages)
{
    const struct {
        const wchar_t* name;
        bool valid;
        uint8_t usage;
    } rows[] = {
        {L"US4MD81M", true, 4},  {L"GBAML001", true, 0xFF}, {L"US5", true, 0xFF},    {L"aa5c1ab1", true, 5},
        {L"AA3MSPAN", true, 3},  {L"US7ABCDE", true, 0xFF}, {L"A_B", true, 0xFF},     {L"", false, 0xFF},
        {L"US5HA24MX", false, 0xFF}, {L"../X", false, 0xFF}, {L"A/B", false, 0xFF},   {L"A.B", false, 0xFF},
        {L"A B", false, 0xFF},   {L"\u00C9T", false, 0xFF},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(s57::IsValidCellName(r.name), r.valid) << std::wstring(r.name).size();
        EXPECT_EQ(s57::UsageFromCellName(r.name), r.usage);
    }
    // FromName upper-cases the name and reads the usage from it. Product 1 goes into the high byte
    // and usage 4 into the low byte, which makes 0x0104.
    const SCellIdentifier id = SCellIdentifier::FromName(L"us4md81m", 1);
    EXPECT_EQ(id, SCellIdentifier(L"US4MD81M", 0x0104));
    // Same name and same usage but product 10, so it is another cell: the name alone does not
    // identify one.
    EXPECT_NE(id, SCellIdentifier(L"US4MD81M", 0x0A04));
    // Ordered by the band's key, then by name.
    EXPECT_LT(SCellIdentifier(L"ZZ", 0x0104), SCellIdentifier(L"AA", 0x0105));
    EXPECT_LT(SCellIdentifier(L"AA", 0x0105), SCellIdentifier(L"AB", 0x0105));
    EXPECT_LT(SCellIdentifier(L"ZZ", 0x0A8F), SCellIdentifier(L"AA", 0x0A0B)); // 0x8F (range 1 to 5) sorts as usage 10
}

TEST(SencFolderName, PathsOfOneSenc)
{
    const file::CFolderName senc(L"/data/senc/");
    // The path is built from the product's short name, the usage in decimal and the cell name in
    // upper case. For 0x0A8F the high byte 10 gives IENC and the low byte 0x8F gives 143. For
    // 0x2101 the product is 33, which has no short name, so the folder is called P33.
    const struct {
        SCellIdentifier id;
        const wchar_t* folder;
    } rows[] = {
        {{L"US5HA24M", 0x0105}, L"/data/senc/cells/ENC/5/US5HA24M/"},
        {{L"1R7EMS01", 0x0A8F}, L"/data/senc/cells/IENC/143/1R7EMS01/"},
        {{L"XY000001", 0x2101}, L"/data/senc/cells/P33/1/XY000001/"},
        {{L"gbaml001", 0x6E65}, L"/data/senc/cells/AMLV3_MFI/101/GBAML001/"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(s57::GetSencCellFolder(senc, r.id).AsString(), r.folder);
    const SCellIdentifier id(L"US5HA24M", 0x0105);
    EXPECT_EQ(s57::GetSencCellAuxFolder(senc, id).AsString(), L"/data/senc/cells/ENC/5/US5HA24M/auxillary/");
    EXPECT_EQ(s57::GetSencWorkingCellFolder(senc, id).AsString(), L"/data/senc/working/ENC/5/US5HA24M/");
    EXPECT_EQ(s57::GetSencWorkingAuxFolder(senc, id).AsString(), L"/data/senc/working/ENC/5/US5HA24M/auxillary/");
    EXPECT_EQ(s57::GetSencCurrentFileName(senc, id).AsString(), L"/data/senc/cells/ENC/5/US5HA24M/US5HA24M.current");
    EXPECT_EQ(s57::GetSencPreviousFileName(senc, id).AsString(), L"/data/senc/cells/ENC/5/US5HA24M/US5HA24M.previous");
    EXPECT_EQ(s57::GetSencCoverageFileName(senc, id).AsString(), L"/data/senc/cells/ENC/5/US5HA24M/US5HA24M.coverage");
    const s57::CSencFolderName names(senc);
    EXPECT_EQ(names.GetMarkerFile().AsString(), L"/data/senc/quarvane.senc");
    EXPECT_EQ(names.GetMetaDataFile().AsString(), L"/data/senc/metadata.senc");
    EXPECT_EQ(names.GetCertificatesFolder().AsString(), L"/data/senc/certificates/");
    EXPECT_EQ(names.GetLogFolder().AsString(), L"/data/senc/LogENC/");

    // The name becomes part of a path, so one that is empty, too long or holds a separator or dots
    // must be refused before a path is made from it. Otherwise "../X" would lead out of the usage
    // folder. The detail carries the offending name unchanged.
    for (const wchar_t* bad : {L"../X", L"A/B", L"US5HA24MX", L"", L"..", L"A\\B"}) {
        const SFailure f = FailureOf([&] { s57::GetSencCellFolder(senc, SCellIdentifier(bad, 0x0105)); });
        EXPECT_EQ(f.problem, L"Invalid cell name") << std::wstring(bad).size();
        EXPECT_EQ(f.detail, bad);
        EXPECT_TRUE(FailureOf([&] { s57::GetSencWorkingAuxFolder(senc, SCellIdentifier(bad, 0x0105)); }).thrown);
    }

    EXPECT_EQ(s57::GetSencDirectoryFileName(senc).AsString(), L"/data/senc/directory/quarvane.directory");
    EXPECT_EQ(s57::GetSencDirectoryFileName(senc, L"{A1-b_2}").AsString(), L"/data/senc/directory/{A1-b_2}.directory");
    // A title also becomes a file name, but under its own rule: braces, hyphens and underscores
    // pass, while dots, blanks, separators, an empty title and one of 65 characters do not. The
    // default title applies only when the argument is left out, not when it is empty.
    for (const std::wstring& bad : std::vector<std::wstring>{L"", L"../x", L"a b", L"a.b", std::wstring(65, L'a')})
        EXPECT_EQ(FailureOf([&] { s57::GetSencDirectoryFileName(senc, bad); }).problem, L"Invalid directory name");
}

TEST(SencFolderName, CreateMakesTheLayoutOnlyInAnEmptyFolder)
{
    STempFolder t("qv_senc_create");
    // Neither the temporary `path` nor "new" exists yet, so this also shows that Create makes
    // missing parent folders.
    const file::CFolderName missing((t.path / "new" / "senc").wstring());
    const s57::CSencFolderName senc(missing);
    EXPECT_FALSE(senc.IsSenc());
    senc.Create();
    EXPECT_TRUE(senc.IsSenc());
    for (const char* sub : {"cells", "working", "directory"})
        EXPECT_TRUE(fs::is_directory(t.path / "new" / "senc" / sub)) << sub;
    EXPECT_EQ(s57::CSencMetaData(missing).GetVersionNumber(), 3);
    EXPECT_NE(ReadText(t.path / "new" / "senc" / "metadata.senc").find("<versionnumber>3</versionnumber>"),
              std::string::npos);
    const std::string marker = ReadText(t.path / "new" / "senc" / "quarvane.senc");
    // The marker holds its own full path on a line of its own. Searching with the line ends on
    // both sides makes sure that the whole line is the path and not a part of something longer.
    EXPECT_NE(marker.find("\r\n" + (t.path / "new" / "senc" / "quarvane.senc").string() + "\r\n"), std::string::npos);

    // A folder that is already a SENC gets its own message, so that test has to come before the
    // general one for a folder that is not empty.
    const SFailure again = FailureOf([&] { senc.Create(); });
    EXPECT_EQ(again.problem, L"This folder is already being used a senc");
    EXPECT_EQ(again.detail, L"m_folder(" + missing.AsString() + L")");

    fs::create_directories(t.path / "empty");
    EXPECT_FALSE(FailureOf([&] { s57::CSencFolderName(file::CFolderName((t.path / "empty").wstring())).Create(); }).thrown);
    // Holds a subfolder and no file. It still counts as not empty, so a check that looked only for
    // files would let Create through here.
    fs::create_directories(t.path / "subonly" / "x");
    const file::CFolderName subOnly((t.path / "subonly").wstring());
    const SFailure notEmpty = FailureOf([&] { s57::CSencFolderName(subOnly).Create(); });
    EXPECT_EQ(notEmpty.problem, L"Cannot create SENC - Folder is not empty");
    EXPECT_EQ(notEmpty.detail, L"m_folder(" + subOnly.AsString() + L")");
    // The refusal must come before anything is written; a marker left here would turn a foreign
    // folder into a SENC.
    EXPECT_FALSE(fs::exists(t.path / "subonly" / "quarvane.senc"));
}

// Neither an empty name nor a place that cannot be listed is read as an
// empty folder: the SENC would otherwise land in the current folder, or
// over whatever the unreadable place holds.
TEST(SencFolderName, CreateRefusesAnEmptyNameAndAFolderItCannotList)
{
    STempFolder t("qv_senc_refused");
    fs::create_directories(t.path);
    const fs::path before = fs::current_path();
    // Makes the temporary folder the current one. If an empty name were resolved against the
    // current folder, the layout would appear here, where the checks after the loop look for it.
    fs::current_path(t.path);
    // Restores the current folder however the test ends. It is declared after `t` and therefore
    // destroyed before it, so the process has left the temporary folder by the time that folder is
    // removed.
    struct SBack {
        fs::path to;
        ~SBack() { fs::current_path(to); }
    } back{before};
    std::ofstream(t.path / "plain.txt") << "x";
    const struct {
        std::wstring folder;
        std::wstring problem;
        const char* why;
    } cases[] = {
        {L"", L"Cannot create SENC - The folder must be an absolute path", "an empty name stays empty"},
        {(t.path / "plain.txt").wstring(), L"Cannot create SENC - Unable to read folder",
         "a file where the folder should be cannot be listed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const SFailure failure = FailureOf([&] { s57::CSencFolderName(file::CFolderName(c.folder)).Create(); });
        EXPECT_EQ(failure.problem, c.problem);
        // Empties the context trail so that nothing recorded for one case is carried into the
        // next.
        env::ThreadContextTrail().clear();
    }
    for (const char* made : {"cells", "working", "directory", "quarvane.senc", "metadata.senc"})
        EXPECT_FALSE(fs::exists(t.path / made)) << made;
    EXPECT_TRUE(fs::is_regular_file(t.path / "plain.txt"));
    EXPECT_FALSE(s57::IsAbsoluteSencPath(L""));
    EXPECT_FALSE(s57::IsAbsoluteSencPath(L"relative-senc"));
    // A name that begins with a hyphen and a digit is just another relative path; only the path
    // starting at the root passes.
    EXPECT_FALSE(s57::IsAbsoluteSencPath(L"-1"));
    EXPECT_TRUE(s57::IsAbsoluteSencPath(L"/data/senc"));
}

// A relative SENC folder is taken from the current folder: the SENC and its
// marker name the absolute folder.
TEST(SencFolderName, RelativeFolderIsTakenFromTheCurrentFolder)
{
    STempFolder t("qv_senc_relative");
    const fs::path before = fs::current_path();
    fs::current_path(t.root);
    struct SBack {
        fs::path to;
        ~SBack() { fs::current_path(to); }
    } back{before};
    const s57::CSencFolderName senc(file::CFolderName(L"senc2"));
    // The folder is already absolute before Create is called, so a later change of the current
    // folder would not move the SENC.
    EXPECT_EQ(senc.GetFolder().AsString(), (t.root / "senc2").wstring() + L"/");
    senc.Create();
    EXPECT_TRUE(senc.IsSenc());
    EXPECT_TRUE(fs::is_directory(t.root / "senc2" / "cells"));
    EXPECT_NE(ReadText(t.root / "senc2" / "quarvane.senc").find("\r\n" + (t.root / "senc2" / "quarvane.senc").string() + "\r\n"),
              std::string::npos);
}

// Holds the lock in this process and lets a forked child try to take it too. The child must still
// recognise the SENC while it is locked, and must get the message meant for users instead of a
// bare file error.
TEST(SencFolderName, LockedSencIsStillASencAndASecondWriterGetsTheSencText)
{
    STempFolder t("qv_senc_lock");
    const s57::CSencFolderName senc(t.Folder());
    senc.Create();
    s57::CSencLockFile lock(senc.GetMarkerFile().AsString(), false);
    const pid_t child = fork();
    // Stops here if fork failed: the -1 it returns would make waitpid wait for any child instead
    // of this one.
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool isSenc = senc.IsSenc();
        const SFailure f = FailureOf([&] { s57::CSencLockFile second(senc.GetMarkerFile().AsString(), false); });
        // The child reports through its exit status, since its test failures would not reach the
        // parent. _exit skips the destructors, so the child does not delete the temporary folder
        // that the parent is still using.
        _exit(isSenc && f.problem == L"Only one application can open a particular SENC for update at any one time" ? 0
                                                                                                                    : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first; a child
    // ended by a signal counts as a failure.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// CanBeModified either upgrades an older SENC to version 3 and logs it, leaves a current one
// alone, or throws. Each row sets up one metadata state and checks the exception, the log and the
// version that remains.
TEST(SencMetaData, VersionChecksBeforeWriting)
{
    STempFolder t("qv_senc_modify");
    fs::create_directories(t.path);
    // The content does not matter, as the presence of the file is what makes the folder a SENC.
    // The last case of this test leaves it out and gets "No S57 chart folder found".
    std::ofstream(t.path / "quarvane.senc") << "marker";
    const file::CFolderName folder = t.Folder();
    const s57::CSencMetaData meta(folder);
    const struct {
        const char* why;
        int version;   // -1: no metadata file
        int readOnly;  // -1: not written
        const wchar_t* problem;
        const wchar_t* detail;
        const wchar_t* logged;
        int versionAfter;
    } rows[] = {
        {"no metadata reads as version 2", -1, -1, nullptr, nullptr,
         L"S57 chart folder upgraded to version 3 from version 2", 3},
        {"current version", 3, -1, nullptr, nullptr, nullptr, 3},
        {"newer SENC", 4, -1, L"Cannot downgrade senc. Use a more recent version of this application",
         L"old_version(4) new_version(3)", nullptr, 4},
        {"read-only", 3, 1, L"Cannot update a read-only S57 chart folder", L"", nullptr, 3},
        {"ReadOnly 0 is writable", 2, 0, nullptr, nullptr, L"S57 chart folder upgraded to version 3 from version 2", 3},
    };
    for (const auto& r : rows) {
        // Each row starts without metadata, so a ReadOnly value or version from the row before
        // cannot decide the result. With version -1 the file stays away.
        fs::remove(t.path / "metadata.senc");
        if (r.version >= 0)
            meta.SetVersionNumber(r.version);
        if (r.readOnly >= 0)
            meta.SetInt(L"ReadOnly", r.readOnly);
        // A new monitor for each row, so that the count of one log line refers to this call alone.
        CRecordingMonitor monitor;
        const SFailure f = FailureOf([&] { s57::CanBeModified(folder, monitor); });
        if (r.problem) {
            EXPECT_EQ(f.problem, r.problem) << r.why;
            EXPECT_EQ(f.detail, r.detail) << r.why;
        } else {
            EXPECT_FALSE(f.thrown) << r.why;
        }
        if (r.logged) {
            ASSERT_EQ(monitor.lines.size(), 1u) << r.why;
            EXPECT_EQ(monitor.lines[0].first, 7u) << r.why;
            EXPECT_EQ(monitor.lines[0].second, r.logged) << r.why;
        } else {
            EXPECT_TRUE(monitor.lines.empty()) << r.why;
        }
        // A refused SENC must keep its version: 4 stays 4. An upgraded one goes from 2, or from no
        // file at all, to 3. The same `meta` object sees what CanBeModified wrote, so it reads the
        // current file.
        EXPECT_EQ(meta.GetVersionNumber(), r.versionAfter) << r.why;
    }
    STempFolder other("qv_senc_modify_none");
    fs::create_directories(other.path);
    CRecordingMonitor monitor;
    const SFailure none = FailureOf([&] { s57::CanBeModified(other.Folder(), monitor); });
    EXPECT_EQ(none.problem, L"No S57 chart folder found");
    EXPECT_EQ(none.detail, other.Folder().AsString());
}

TEST(SencMetaData, TypeFallbackAndDescription)
{
    STempFolder t("qv_senc_type");
    fs::create_directories(t.path);
    const s57::CSencMetaData meta(t.Folder());
    // Without a marker the type is 0. Once the marker exists, a missing or unreadable SencType
    // falls back to 3, as the first and last rows show.
    EXPECT_EQ(meta.GetSencType(), 0) << "no marker, no SencType";
    std::ofstream(t.path / "quarvane.senc") << "marker";
    // ReadOnly counts only as a positive number: "1" and "2" add "(read only)", while "abc" and
    // "-1" do not. Types 4 and 5 share one text, and an unknown type such as 7 is still returned
    // as it stands.
    const struct {
        const wchar_t* type;     // nullptr: not written
        const wchar_t* readOnly; // nullptr: not written
        int expectedType;
        const wchar_t* text;
    } rows[] = {
        {nullptr, nullptr, 3, L"Full function SENC"},
        {L"3", L"abc", 3, L"Full function SENC"},
        {L"2", nullptr, 2, L"World Vector Shoreline SENC"},
        {L"4", L"1", 4, L"Tessmar SENC (read only)"},
        {L"5", L"-1", 5, L"Tessmar SENC"},
        {L"7", L"2", 7, L"Unknown type of SENC (read only)"},
        {L"x", nullptr, 3, L"Full function SENC"},
    };
    for (const auto& r : rows) {
        fs::remove(t.path / "metadata.senc");
        if (r.type)
            meta.SetValue(L"SencType", r.type);
        if (r.readOnly)
            meta.SetValue(L"ReadOnly", r.readOnly);
        EXPECT_EQ(meta.GetSencType(), r.expectedType);
        EXPECT_EQ(s57::DescribeSencType(meta), r.text);
    }
}

TEST(SencFolderName, CatalogueValuesCannotForgeTags)
{
    STempFolder t("qv_senc_catalog");
    fs::create_directories(t.path);
    const s57::CSencMetaData meta(t.Folder());
    s57::SetCatalogDescription(meta, L"Provider", L"Weekly <b>charts</b>\r\nline two > done");
    s57::SetCatalogDate(meta, L"Provider", pvc::CDateTime::FromUtcFields(2024, 3, 5, 6, 7, 8));
    s57::SetCatalogDate(meta, L"Empty", pvc::CDateTime());
    // Angle brackets are dropped and each line-end character becomes a blank. So "<b>charts</b>"
    // turns into "bcharts/b", the "\r\n" into two blanks, and "two > done" keeps the two blanks
    // that stood around the bracket.
    EXPECT_EQ(meta.GetValue(L"CatalogDescription.Provider", L"?"), L"Weekly bcharts/b  line two  done");
    EXPECT_EQ(meta.GetValue(L"CatalogDate.Provider", L"?"), L"20240305T060708Z");
    // A null date is stored as an empty value. The result is "" and not the fallback "?", which
    // shows that the tag was written.
    EXPECT_EQ(meta.GetValue(L"CatalogDate.Empty", L"?"), L"");
    const std::string text = ReadText(t.path / "metadata.senc");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text; // <metadata>, three values, </metadata>
}

TEST(CellDirectory, EntryRecordsRoundTripAndOlderSchemasRead)
{
    CCellDirectoryEntry full = FullEntry(L"US5HA24M", 0x0105);
    full.coverageOutlines.push_back(Outline(20.8, -156.7, 20.9, -156.65));
    // Clears the flag of one vertex in the second outline only, so that the check after reading
    // can tell flags stored per vertex from one flag for a whole outline.
    full.coverageOutlines.back().SetEdgeFlag(1, false);
    full.SetFlag(CCellDirectoryEntry::kFlagWithdrawn, true);
    full.SetFlag(CCellDirectoryEntry::kFlagSuppressed, true);
    const std::vector<uint8_t> bytes = EntryBytes(full);
    // The first byte of a record is its schema number, here 7. The cases below depend on that when
    // they write a 2 or overwrite it with 8.
    EXPECT_EQ(bytes[0], 7);
    const CCellDirectoryEntry back = EntryFromBytes(bytes);
    // Comparing the rewritten bytes covers all stored fields at once, including those without a
    // check of their own below.
    EXPECT_EQ(EntryBytes(back), bytes);
    EXPECT_EQ(back.identifier, full.identifier);
    EXPECT_EQ(back.extent, full.extent);
    EXPECT_EQ(back.permitExpiry, full.permitExpiry);
    EXPECT_EQ(back.longName, full.longName);
    EXPECT_TRUE(back.IsWithdrawn() && back.IsSuppressed() && !back.IsPaysFolio());
    ASSERT_EQ(back.coverageOutlines.size(), 2u);
    EXPECT_FALSE(back.coverageOutlines[1].Vertices()[1].edgeFlag);
    EXPECT_TRUE(back.coverageOutlines[1].Vertices()[0].edgeFlag);

    // A record written by a schema-2 writer: no extent with lights, outlines or dates.
    plat::mfc::CMemoryArchiveStream stream;
    {
        plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store);
        // Writes the fields by hand in schema-2 order. The order and the integer widths are the
        // format itself, as a record carries no field names, so they must stay as they are even
        // when the entry class changes.
        ar << uint8_t(2);
        ar.WriteString(L"US5HA24M");
        s57::WriteProductAndUsage(ar, s57::SProductAndUsage(1, 5));
        ar << uint32_t(22000);
        // The Serialize helpers take their value by reference because they also load into it,
        // hence the local copies here and for the date and the agency.
        pvc::CGeoRect extent = full.extent;
        pvc::SerializeGeoRect(ar, extent);
        ar << int32_t(8) << int32_t(2);
        pvc::CDateTime issued = full.issueDate;
        pvc::SerializeDateTime(ar, issued);
        uint16_t agency = 550;
        s57::SerializeAgencyCode(agency, ar);
        ar << int32_t(0) << uint8_t(24) << uint8_t(23);
        ar.Close();
    }
    const CCellDirectoryEntry old = EntryFromBytes(stream.Bytes());
    EXPECT_EQ(old.identifier, SCellIdentifier(L"US5HA24M", 0x0105));
    EXPECT_EQ(old.compilationScale, 22000u);
    EXPECT_EQ(old.agency, 550);
    EXPECT_EQ(old.soundingDatum, 23);
    // An old record has no extent with lights, so the reader derives one by moving each side of
    // the plain extent outward by 1666666 units.
    EXPECT_EQ(old.extentWithLights, pvc::CGeoRect(full.extent.latN + 1666666, full.extent.latS - 1666666,
                                                  full.extent.lonE + 1666666, full.extent.lonW - 1666666));
    EXPECT_TRUE(old.coverageOutlines.empty());
    EXPECT_TRUE(old.lastChangeDate.IsNull() && old.baseIssueDate.IsNull() && old.permitExpiry.IsNull());
    EXPECT_EQ(old.flags, 0);
    EXPECT_TRUE(old.longName.empty());

    std::vector<uint8_t> newer = bytes;
    // One above the current schema. It must be refused by its number, before the rest is
    // interpreted, even though the remaining bytes form a good record.
    newer[0] = 8;
    try {
        EntryFromBytes(newer);
        ADD_FAILURE() << "schema 8 was read";
    } catch (const mfcx::CArchiveSchemaException& e) {
        EXPECT_EQ(e.GetProblem(), L"The archive is corrupted or uses a schema from a more recent version of this software.");
    }
    // Keeps 40 bytes, so the schema is accepted and the data ends in the middle of a field list.
    // The error then comes from the archive and not from the schema check.
    std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + 40);
    EXPECT_THROW(EntryFromBytes(truncated), plat::mfc::CArchiveException);
}

TEST(CellDirectory, SaveOpenSaveIsByteIdenticalAndAnEmptyDirectoryIsNineBytes)
{
    STempFolder t("qv_senc_directory");
    const s57::CSencFolderName senc(t.Folder());
    senc.Create();
    const file::CFileName path = s57::GetSencDirectoryFileName(t.Folder());

    // Saves a directory without entries. It must produce a real file, because a missing file also
    // opens as an empty directory and the two would look alike to a caller.
    CCellDirectory(path, {}).Save();
    const std::string empty = ReadText(path.AsString());
    // The length 9 is given because the text contains zero bytes; without it the string would end
    // after the first character.
    EXPECT_EQ(empty, std::string("\x01\0\0\0\0\0\0\0\0", 9));
    // Save leaves nothing in the working folder, neither here nor after the second save of the
    // reopened directory further down.
    EXPECT_TRUE(fs::is_empty(t.path / "working")) << "temporary file left behind";

    CCellDirectory::Map map;
    auto a = std::make_shared<CCellDirectoryEntry>(FullEntry(L"US5HA24M", 0x0105));
    a->coverageOutlines.push_back(Outline(20.8, -156.7, 20.9, -156.65));
    auto b = std::make_shared<CCellDirectoryEntry>(FullEntry(L"US4MD81M", 0x0104));
    b->SetFlag(CCellDirectoryEntry::kFlagWithdrawn, true);
    auto c = std::make_shared<CCellDirectoryEntry>(FullEntry(L"AA3MSPAN", 0x0103));
    c->coverageOutlines.clear();
    for (const auto& e : {a, b, c})
        map.emplace(e->identifier, e);
    CCellDirectory directory(path, map);
    // An unreadable cell has no entry, only its identifier. It is kept in a list of its own and
    // must survive saving, while the number of entries stays 3.
    directory.AddUnreadable(SCellIdentifier(L"BAD", 0x0105));
    directory.Save();
    const std::string first = ReadText(path.AsString());

    const auto reopened = CCellDirectory::Open(t.Folder());
    ASSERT_EQ(reopened->size(), 3u);
    std::vector<std::wstring> order;
    for (const auto& [id, entry] : *reopened)
        order.push_back(id.name);
    // The entries were added in the order a, b, c and come back by band key: 0x0103, 0x0104,
    // 0x0105.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"AA3MSPAN", L"US4MD81M", L"US5HA24M"}));
    EXPECT_EQ(reopened->Find(SCellIdentifier(L"US5HA24M", 0x0105))->coverageOutlines.size(), 2u);
    EXPECT_TRUE(reopened->Find(SCellIdentifier(L"US4MD81M", 0x0104))->IsWithdrawn());
    // Finding needs the full identifier: the right name with usage 5 instead of 4 finds nothing.
    EXPECT_EQ(reopened->Find(SCellIdentifier(L"US4MD81M", 0x0105)), nullptr);
    EXPECT_EQ(reopened->GetUnreadable(), (std::set<SCellIdentifier>{SCellIdentifier(L"BAD", 0x0105)}));
    // Saves to the path it was opened from. Equal bytes mean that reading lost nothing and that
    // the order of writing does not depend on how the map was filled.
    reopened->Save();
    EXPECT_EQ(ReadText(path.AsString()), first);
    EXPECT_TRUE(fs::is_empty(t.path / "working"));

    // A missing file is an empty directory; a damaged one throws.
    EXPECT_EQ(CCellDirectory::Open(t.Folder(), L"provider")->size(), 0u);
    // Half of a good file: the schema is right but the data runs out. The stream is a temporary
    // and closes at the end of the statement, so the file is complete on disk before Open reads
    // it.
    std::ofstream(t.path / "directory" / "damaged.directory", std::ios::binary) << first.substr(0, first.size() / 2);
    EXPECT_TRUE(FailureOf([&] { CCellDirectory::Open(t.Folder(), L"damaged"); }).thrown);
    std::string wrongSchema = first;
    // Byte 0 is the schema of the directory file, which is 1 here and is counted separately from
    // the schema 7 of the entries inside.
    wrongSchema[0] = 2;
    std::ofstream(t.path / "directory" / "schema2.directory", std::ios::binary) << wrongSchema;
    EXPECT_EQ(FailureOf([&] { CCellDirectory::Open(t.Folder(), L"schema2"); }).problem,
              L"The archive is corrupted or uses a schema from a more recent version of this software.");
}

TEST(CellDirectory, CompilationScaleFixes)
{
    STempFolder t("qv_senc_scalefix");
    s57::CSencFolderName(t.Folder()).Create();
    CCellDirectory::Map map;
    for (const wchar_t* name : {L"US5HA24M", L"X", L"Y"}) {
        auto e = std::make_shared<CCellDirectoryEntry>(FullEntry(name, 0x0105));
        map.emplace(e->identifier, e);
    }
    CCellDirectory(s57::GetSencDirectoryFileName(t.Folder()), map).Save();
    // Only the first line is a valid fix: the name matches in any case and the trailing "\r" is
    // ignored. The others have a zero scale, a letter in the number, no number, a third field or
    // no name, and are skipped without stopping the file from being read. X and Y therefore keep
    // 22000.
    std::ofstream(t.path / "directory" / "compscalefixes.txt", std::ios::binary)
        << "us5ha24m\t12000\r\nX\t0\nX\t12a\nX\nY\t50000\textra\n\t7\n";
    // The fixes take effect on opening. The directory file was saved before they existed and still
    // holds 22000 for all three.
    const auto directory = CCellDirectory::Open(t.Folder());
    const struct {
        const wchar_t* name;
        uint32_t scale;
    } rows[] = {{L"US5HA24M", 12000}, {L"X", 22000}, {L"Y", 22000}};
    for (const auto& r : rows)
        EXPECT_EQ(directory->Find(SCellIdentifier(r.name, 0x0105))->compilationScale, r.scale) << int(r.name[0]);
}

// The scan goes through the cell folders and builds a directory from what it finds. A folder it
// cannot use is logged and listed as unreadable, and the scan goes on; only a cancel request ends
// it.
TEST(CellDirectory, ScanListsReadableCellsAndNeverFailsOnABadOne)
{
    STempFolder t("qv_senc_scan");
    s57::CSencFolderName(t.Folder()).Create();
    {
        CRecordingMonitor monitor;
        const auto none = CCellDirectory::Create(t.Folder(), monitor);
        EXPECT_EQ(none->size(), 0u);
        ASSERT_FALSE(monitor.lines.empty());
        EXPECT_EQ(monitor.lines.back(), std::make_pair(1u, std::wstring(L"No cells found")));
    }
    const SCellIdentifier good(L"US5HA24M", 0x0105), moved(L"US4MD81M", 0x0104);
    fs::create_directories(s57::GetSencCellFolder(t.Folder(), good).AsString());
    // An entry record alone is enough for the scan: this folder has no cell file.
    FullEntry(good.name, good.productAndUsage).WriteEntryFile(s57::GetSencEntryFileName(t.Folder(), good));
    // An entry whose identifier does not match its folder (a cell moved by hand).
    fs::create_directories(s57::GetSencCellFolder(t.Folder(), moved).AsString());
    FullEntry(L"US4MD81X", 0x0104).WriteEntryFile(
        s57::GetSencCellFolder(t.Folder(), moved).Combine(L"US4MD81M.entry"));
    // A folder whose name is no cell name, with a file that must survive.
    fs::create_directories(t.path / "cells" / "ENC" / "5" / "BAD.NAME");
    std::ofstream(t.path / "cells" / "ENC" / "5" / "BAD.NAME" / "keep.txt") << "x";

    CRecordingMonitor monitor;
    const auto directory = CCellDirectory::Create(t.Folder(), monitor);
    ASSERT_EQ(directory->size(), 1u);
    EXPECT_EQ(directory->begin()->first, good);
    // The identifier of an unreadable cell comes from its place, as its content cannot be relied
    // on. BAD.NAME lies under ENC/5 and so gets 0x0105, and the moved cell is listed under its
    // folder's name, not the name in its record.
    EXPECT_EQ(directory->GetUnreadable(),
              (std::set<SCellIdentifier>{SCellIdentifier(L"BAD.NAME", 0x0105), moved}));
    std::vector<std::wstring> logged;
    // Picks out the failure lines by their destination bits, as the scan may log other lines too.
    // Their order is compared as well: the cell of usage 4 comes before the one of usage 5.
    for (const auto& [bits, text] : monitor.lines)
        if (bits == 4u)
            logged.push_back(text);
    EXPECT_EQ(logged, (std::vector<std::wstring>{L"Unable to read cell US4MD81M", L"Unable to read cell BAD.NAME"}));
    // The scan only reads. Whatever lies in a folder it rejects has to stay there.
    EXPECT_TRUE(fs::exists(t.path / "cells" / "ENC" / "5" / "BAD.NAME" / "keep.txt"));
    // The failures were handled inside the scan, so no context from them may be left to appear in
    // a later, unrelated error.
    EXPECT_TRUE(env::ThreadContextTrail().empty());

    // A cancel request ends the scan.
    CRecordingMonitor cancelling;
    // Requested before the scan starts, so the first check for it has to throw. This exception
    // must not be treated as one more unreadable cell.
    cancelling.RequestCancel();
    EXPECT_THROW(CCellDirectory::Create(t.Folder(), cancelling), env::CExceptionCancel);
}

// A SENC of version 2 has cell files and no entry records: the scan reads
// the cell file and fills the entry from the cell.
TEST(CellDirectory, ScanFallsBackToTheCellFileWithoutAnEntry)
{
    STempFolder t("qv_senc_scan_cells");
    s57::CSencFolderName(t.Folder()).Create();
    std::unique_ptr<s57::CCell> cell = s57test::AssembleSampleCell(
        fs::path(QV_SHARED_DATA) / "s57" / "noaa_US5HA24M" / "US5HA24M" / "US5HA24M.000");
    // These values differ from those of FullEntry, for example 45000 against 22000 and edition 4
    // against 8. This makes it possible to tell below whether an entry came from the cell file or
    // from a record.
    cell->SetCompilationScale(45000);
    cell->SetEdition(4);
    cell->SetUpdateNumber(2);
    cell->SetIssueDate(pvc::CDateTime::FromUtcFields(2025, 9, 23, 0, 0, 0));
    cell->SetAgency(550);
    cell->SetVerticalDatum(12);
    cell->SetSoundingDatum(13);
    // One name in three bands: product 1 usage 5, product 25 usage 5 and product 1 usage 4. The
    // scan has to treat them as three cells.
    const SCellIdentifier harbour(L"US5HA24M", 0x0105), shoreline(L"US5HA24M", 0x1905), elsewhere(L"US5HA24M", 0x0104);
    // The folder and the value stored in the cell are separate arguments so that they can be made
    // to disagree. The one `cell` is reused, and after each call it keeps the product and usage
    // that were last written.
    const auto writeCell = [&](const SCellIdentifier& folder, uint16_t productAndUsage) {
        fs::create_directories(s57::GetSencCellFolder(t.Folder(), folder).AsString());
        cell->SetProductAndUsage(productAndUsage);
        cell->WriteFile(s57::GetSencCurrentFileName(t.Folder(), folder).AsString());
    };
    writeCell(harbour, 0x0105);
    writeCell(shoreline, 0x1905);
    // A cell file whose product and usage are not those of its folder.
    writeCell(elsewhere, 0x0105);
    // A damaged cell file.
    const SCellIdentifier damaged(L"AA5C1AB1", 0x0105);
    fs::create_directories(s57::GetSencCellFolder(t.Folder(), damaged).AsString());
    std::ofstream(fs::path(s57::GetSencCurrentFileName(t.Folder(), damaged).AsString()), std::ios::binary)
        << std::string(8, '\0') << "\x06\x00\x00\x00 not a cell body";

    CRecordingMonitor monitor;
    const auto directory = CCellDirectory::Create(t.Folder(), monitor);
    EXPECT_EQ(directory->GetUnreadable(), (std::set<SCellIdentifier>{damaged, elsewhere}));
    EXPECT_TRUE(env::ThreadContextTrail().empty());
    ASSERT_EQ(directory->size(), 2u);
    const auto entry = directory->Find(harbour);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->identifier, harbour);
    EXPECT_EQ(entry->compilationScale, 45000u);
    // The expected extents are taken from the cell's own spatial index, so the test checks the
    // copying into the entry. The check for an empty extent that follows rules out two empty ones
    // being equal.
    EXPECT_EQ(entry->extent, cell->GetSpatialIndex().CellExtent());
    EXPECT_FALSE(entry->extent.IsEmpty());
    EXPECT_EQ(entry->extentWithLights, cell->GetSpatialIndex().ExtentWithLights());
    const size_t outlines = cell->GetCoverageOutlines().size();
    // Without at least one outline, comparing the counts would succeed as 0 equal to 0 and prove
    // nothing.
    EXPECT_GE(outlines, 1u);
    EXPECT_EQ(entry->coverageOutlines.size(), outlines);
    EXPECT_EQ(entry->edition, 4);
    EXPECT_EQ(entry->updateNumber, 2);
    EXPECT_EQ(entry->issueDate, pvc::CDateTime::FromUtcFields(2025, 9, 23, 0, 0, 0));
    EXPECT_EQ(entry->agency, 550);
    EXPECT_EQ(entry->verticalDatum, 12);
    EXPECT_EQ(entry->soundingDatum, 13);
    // Stays 0 for a harbour cell of the same scale; only the shoreline cell further down takes its
    // scale as the band value.
    EXPECT_EQ(entry->wvsBandValue, 0);
    EXPECT_TRUE(entry->lastChangeDate.IsNull());
    const auto wvs = directory->Find(shoreline);
    ASSERT_TRUE(wvs);
    EXPECT_EQ(wvs->wvsBandValue, 45000) << "the band value of a shoreline cell is its compilation scale";

    // An entry record, when there is one, wins over the cell file.
    FullEntry(harbour.name, harbour.productAndUsage).WriteEntryFile(s57::GetSencEntryFileName(t.Folder(), harbour));
    CRecordingMonitor again;
    // 22000 is the scale in the record; the cell file beside it still says 45000.
    EXPECT_EQ(CCellDirectory::Create(t.Folder(), again)->Find(harbour)->compilationScale, 22000u);
}

#include "../iso8211/FuzzReplay.h"

// Has the signature libFuzzer uses for its targets, so the same function can be run over fixed
// input in an ordinary test.
extern "C" int QvFuzzCellDirectoryEntry(const uint8_t* data, size_t size);

// Seeds: a full schema-7 entry with two outlines and a schema-2 entry; then
// seeded mutations.
TEST(CellDirectory, FuzzSeedsAndMutantsReadWithoutFault)
{
    CCellDirectoryEntry full = FullEntry(L"US5HA24M", 0x0105);
    full.coverageOutlines.push_back(Outline(20.8, -156.7, 20.9, -156.65));
    std::vector<uint8_t> old = EntryBytes(full);
    // Changes the schema byte to 2 and keeps the first half of the bytes, which sends the reader
    // down the path for old records with data that may not fit it.
    old[0] = 2;
    old.resize(old.size() / 2);
    const std::vector<std::vector<uint8_t>> seeds{EntryBytes(full), old};
    qvfuzz::WriteSeedFolder("FuzzCellDirectoryEntry", seeds);
    // Replay returns the number of inputs it ran. Each of the two seeds counts once itself and
    // once for each of its 1500 mutants, which makes 2 * 1501 = 3002; a smaller number would mean
    // that some were left out.
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzCellDirectoryEntry, seeds, 1500), 2u * 1501u);
}
