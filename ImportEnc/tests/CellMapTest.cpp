/*
 * Checks how s57::CCellMap turns exchange sets into update requests per cell, and how its reader
 * loads the file behind a request. The early tests build maps from plain sets and look at order,
 * selection, volumes, CRC checks and parsed edition numbers. The S-63 tests spoil one thing at a
 * time in a generated protected set and expect a particular problem text. The later ones hand a
 * map to s57::CImportExchangeSet and inspect the resulting SENC and the logged lines. The cell
 * builder and the global log destinations are process-wide state, so a test that sets them
 * directly also resets them before it ends.
 */
#include "senc/CellMap.h"
#include "senc/ImportExchangeSet.h"
#include "senc/ModelCellBuilder.h"

#include "InstallerTestSupport.h"
#include "S63SetSupport.h"
#include "S63Support.h"
#include "SencTestSupport.h"
#include "CellLoadTestSupport.h"

#include <s57/model/Cell.h>

#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/Logger.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cwctype>
#include <functional>
#include <mutex>

#include <plat/MessageLoop.h>

namespace fs = std::filesystem;
using s57::CCellMap;
using s57::SCellIdentifier;

namespace {

using senctest::CRecordingLogger;
using senctest::FailureOf;
using senctest::kS57;
using senctest::SFailure;
using senctest::STempFolder;
using senctest::SS63Set;

// Default settings carry no HW_ID or permit of a test set; they serve the sets that are not
// protected.
s63::CAuthenticationSettings PlainSettings()
{
    return s63::CAuthenticationSettings();
}

} // namespace

TEST(CellMap, RequestsInApplyingOrderSelectionAndVolumes)
{
    CRecordingLogger logger;
    // The empty selection means no filter, so the map takes whatever cells the set has.
    const CCellMap s58(kS57 / "iho_s58" / "AA500006", PlainSettings(), {}, logger);
    ASSERT_EQ(s58.GetCells().size(), 1u);
    const auto& entry = s58.GetCells().begin()->second;
    EXPECT_EQ(entry->identifier, SCellIdentifier(L"AA500006", 0x0105));
    ASSERT_EQ(entry->PendingUpdates(), 3u);
    // Requests must come base first and then by rising number, because the updater applies them in
    // this order. Building the extension from one digit works as long as the number stays below
    // 10.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(entry->requests[i].fileUpdate, i);
        EXPECT_EQ(entry->requests[i].file.extension(), ".00" + std::to_string(i));
        EXPECT_NE(entry->requests[i].expectedCrc, 0u);
    }
    // A recorded line is a pair of destination bits and text. The value 3 has bits 0 and 1 set, so
    // the line went to both of those destinations.
    EXPECT_EQ(logger.lines.front(), std::make_pair(3u, std::wstring(L"Updating from single Exchange Set")));

    // The selection is given in lower case and still finds AA5C1AB1, so matching ignores case. The
    // identifier in the map keeps the upper-case name.
    const CCellMap selected(kS57 / "ecdis_chart1", PlainSettings(), {L"aa5c1ab1"}, logger);
    ASSERT_EQ(selected.GetCells().size(), 1u);
    EXPECT_EQ(selected.GetCells().begin()->first, SCellIdentifier(L"AA5C1AB1", 0x0105));
    EXPECT_EQ(CCellMap(kS57 / "ecdis_chart1", PlainSettings(), {}, logger).GetCells().size(), 14u);

    // Two volumes carrying the same file: the first volume's copy is used.
    STempFolder t("qv_cellmap_volumes");
    // Linking the first volume and copying the second leaves the same files under two volume
    // names, so the path of a request tells which one was chosen.
    fs::create_directory_symlink(kS57 / "iho_s58" / "AA500006", t.path / "V01X01");
    fs::copy(kS57 / "iho_s58" / "AA500006", t.path / "V02X01", fs::copy_options::recursive);
    CRecordingLogger volumeLog;
    const CCellMap two(t.path, PlainSettings(), {}, volumeLog);
    ASSERT_EQ(two.GetSources().size(), 2u);
    const auto& requests = two.GetCells().begin()->second->requests;
    // Two volumes with three files each still give three requests, not six: a file found again in
    // a later volume adds nothing.
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests)
        EXPECT_EQ(r.file.parent_path().parent_path().filename(), "V01X01") << r.file;
    EXPECT_EQ(volumeLog.lines.front(), std::make_pair(3u, std::wstring(L"Updating from multiple Exchange Sets")));

    // This folder is used as it stands, without writing a catalogue into it first, and the map's
    // constructor refuses it. The detail is the folder that was asked for.
    const SFailure none = FailureOf([&] { CCellMap(kS57 / "noaa_US4MD81M", PlainSettings(), {}, logger); });
    EXPECT_EQ(none.problem, L"Not a valid source of S57 data");
    EXPECT_EQ(none.detail, (kS57 / "noaa_US4MD81M").wstring());
}

// Values in the comment win over the folders: the first row gives 3 and 2 although the path says
// 9/9. Each value is looked up by itself, so with only UPDN=7 the edition 4 still comes from the
// folder. The folders count only below one named like the cell and when both are pure numbers, so
// 4a spoils the update beside it as well. What cannot be found is -1.
TEST(CellMap, EditionAndUpdateFromCommentOrFolders)
{
    const struct {
        const wchar_t* comment;
        const char* file;
        int16_t edition, update;
    } rows[] = {
        {L"EDTN=3,UPDN=2,UADT=20200101", "/x/GB5X01SW/9/9/GB5X01SW.002", 3, 2},
        {L"", "/x/GB5X01SW/4/1/GB5X01SW.001", 4, 1},
        {L"UPDN=7", "/x/GB5X01SW/4/1/GB5X01SW.001", 4, 7},
        {L"", "/x/OTHER/4/1/GB5X01SW.001", -1, -1},
        {L"", "/x/GB5X01SW/4a/1/GB5X01SW.001", -1, -1},
        {L"Exchange Set Catalog file", "/x/GB5X01SW.000", -1, -1},
    };
    for (const auto& r : rows) {
        // Both start at 0, a value no row expects, so a result the function failed to set would
        // show.
        int16_t edition = 0, update = 0;
        s57::ParseEditionAndUpdate(r.comment, r.file, L"GB5X01SW", edition, update);
        EXPECT_EQ(edition, r.edition) << r.file;
        EXPECT_EQ(update, r.update) << r.file;
    }
}

TEST(CellMap, SourceReaderChecksTheCatalogueCrc)
{
    STempFolder t("qv_cellmap_crc");
    // The cell file is altered and later deleted below, so the test works on its own copy of the
    // set.
    fs::copy(kS57 / "ecdis_chart1", t.path / "set", fs::copy_options::recursive);
    const fs::path cell = t.path / "set" / "ENC_ROOT" / "AA5C1AB1.000";
    CRecordingLogger logger;
    const CCellMap map(t.path / "set", PlainSettings(), {L"AA5C1AB1"}, logger);
    const auto& entry = *map.GetCells().begin()->second;
    const std::vector<uint8_t> original = s63test::ReadBytes(cell.string());
    EXPECT_EQ(map.GetReader().Load(entry.requests[0], entry, logger).bytes, original);

    std::vector<uint8_t> changed = original;
    // Inverts a single byte and keeps the length, so a size check would not notice; only the CRC
    // differs.
    changed[100] ^= 0xFF;
    // The map above was built before this write. Its reader opens the file when Load is called, so
    // it meets the changed bytes with the CRC expected by the catalogue.
    std::ofstream(cell, std::ios::binary).write(reinterpret_cast<const char*>(changed.data()), changed.size());
    // Action 2 (the default) fails the cell.
    const SFailure failed = FailureOf([&] { map.GetReader().Load(entry.requests[0], entry, logger); });
    EXPECT_EQ(failed.problem, L"CRC check failed for AA5C1AB1.000");
    // The two CRC values themselves are not compared, only the frame of the text; "expected(" has
    // nine characters.
    EXPECT_EQ(failed.detail.substr(0, 9), L"expected(");
    EXPECT_NE(failed.detail.find(L") actual("), std::wstring::npos);
    // Action 1 logs and goes on.
    auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    settings.SetAction(s57::CCellUpdateLogAndCheckSettings::kCatalogueCrc, 1);
    // The check settings go in through the constructor, so another action needs another map. The
    // file on disk is still the changed one.
    const CCellMap logging(t.path / "set", PlainSettings(), {L"AA5C1AB1"}, logger, settings);
    CRecordingLogger runLog;
    const auto& e2 = *logging.GetCells().begin()->second;
    EXPECT_EQ(logging.GetReader().Load(e2.requests[0], e2, runLog).bytes, changed);
    // The line must arrive in the logger passed to Load, not in the one the map was built with.
    // Having one line in total also shows that nothing else was reported.
    ASSERT_EQ(runLog.lines.size(), 1u);
    // Only bit 0 is set here, unlike the lines with 3 that go to two destinations.
    EXPECT_EQ(runLog.lines[0].first, 1u);
    EXPECT_EQ(runLog.lines[0].second, L"CRC check failed for AA5C1AB1.000" + failed.detail);

    // The request was made from the catalogue and outlives the file, so the absence is noticed
    // only on loading.
    fs::remove(cell);
    EXPECT_EQ(FailureOf([&] { map.GetReader().Load(entry.requests[0], entry, logger); }).problem,
              L"Could not find the update file in the transmittal");
}

namespace {

} // namespace

// Begins with a good load and then breaks one link at a time: HW_ID, administrator key, cell
// bytes, signature file. Each has its own problem text, so a check that stopped running would let
// a different text through.
TEST(CellMap, ProtectedCellsAreAuthenticatedAndDecrypted)
{
    SS63Set set;
    const s57::CExchangeSetSource source(set.folder.path);
    EXPECT_EQ(source.GetKind(), 2);
    std::vector<uint8_t> bytes;
    CRecordingLogger log;
    // The text "(no exception)" is what the test support reports when nothing was thrown.
    EXPECT_EQ(set.Load(set.Settings(), &bytes, &log).problem, L"(no exception)");
    EXPECT_EQ(bytes, set.plain);
    for (const auto& [bits, text] : log.lines) {
        EXPECT_EQ(text.find(L"12348"), std::wstring::npos) << "HW_ID logged";
        EXPECT_EQ(text.find(L"C1CB518E9C"), std::wstring::npos) << "cell key logged";
    }

    EXPECT_EQ(set.Load(set.Settings("12349")).problem, L"No valid cell permit for AA5C1AB1");
    // No HW_ID at all is told apart from a wrong one, which ends as a permit that is not valid.
    EXPECT_EQ(set.Load(set.Settings(nullptr)).problem, L"No S-63 hardware identifier (HW_ID) is set");
    s63::CAuthenticationSettings builtIn = set.Settings();
    builtIn.SetSchemeAdministratorKey(s63::BuiltInSchemeAdministratorKey());
    EXPECT_EQ(set.Load(builtIn).problem, L"Data server certificate is not signed by the scheme administrator");

    std::vector<uint8_t> flipped = set.encrypted;
    // One flipped bit is enough. The change is made in the encrypted bytes, since the signature is
    // checked on the file as stored.
    flipped[flipped.size() / 3] ^= 0x01;
    set.WriteCell(flipped);
    EXPECT_EQ(set.Load(set.Settings()).problem, L"Cell signature is not valid");
    // Puts the good cell back, so that the missing signature file is the only thing wrong in the
    // next step.
    set.WriteCell(set.encrypted);

    fs::remove(set.encRoot / "AAEC1AB1.000");
    EXPECT_EQ(set.Load(set.Settings()).problem, L"Signature file missing for AA5C1AB1.000");
}

TEST(CellMap, ProductListDecidesWhetherAFileIsDecrypted)
{
    SS63Set set;
    fs::create_directories(set.folder.path / "INFO");
    // Rewrites the whole product list with one line for the cell. The stream opens with
    // truncation, so the second call replaces the first line instead of adding to it.
    auto products = [&](const char* encrypted) {
        std::string line = "AA5C1AB1.000,20130827,7,,0,,32,-117,33,-116";
        // The line starts with ten fields. Twenty commas add the empty fields 11 to 30, then 0
        // becomes field 31 and the encryption flag field 32. A missing comma would move the flag
        // out of its place.
        for (int field = 11; field <= 30; ++field)
            line += ",";
        std::ofstream(set.folder.path / "INFO" / "PRODUCTS.TXT") << ":ENC\r\n" << line << ",0," << encrypted << "\r\n";
    };
    std::vector<uint8_t> bytes;
    products("1");
    EXPECT_EQ(set.Load(set.Settings(), &bytes).problem, L"(no exception)");
    EXPECT_EQ(bytes, set.plain);
    // Listed as not encrypted: authenticated, then taken as stored.
    products("0");
    EXPECT_EQ(set.Load(set.Settings(), &bytes).problem, L"(no exception)");
    EXPECT_EQ(bytes, set.encrypted);
    std::vector<uint8_t> flipped = set.encrypted;
    // The list still says not encrypted here, which skips the decryption but not the signature
    // check.
    flipped[10] ^= 1;
    set.WriteCell(flipped);
    EXPECT_EQ(set.Load(set.Settings()).problem, L"Cell signature is not valid");
}

TEST(CellMap, ExpiredPermitInstallsWithAWarning)
{
    // The argument is the expiry day of the permit, chosen to lie in the past. Expiry must not
    // stop the load, only add the warning looked for below.
    SS63Set set("20200101");
    CRecordingLogger log;
    std::vector<uint8_t> bytes;
    EXPECT_EQ(set.Load(set.Settings(), &bytes, &log).problem, L"(no exception)");
    EXPECT_EQ(bytes, set.plain);
    // Other lines may be logged as well, so the loop searches for the one with exactly this text
    // and both destination bits.
    bool warned = false;
    for (const auto& [bits, text] : log.lines)
        warned = warned || (bits == 3u && text == L"Cell permit for AA5C1AB1 expired on 2020-01-01");
    EXPECT_TRUE(warned);
}

namespace {

// Every text any logger writes, from any thread.
class CEveryText : public qvx::CLogger::CDestination {
public:
    // Loggers may call this from several threads at once, and an unguarded push_back would corrupt
    // the vector.
    void Write(const std::wstring& text) override
    {
        std::lock_guard<std::recursive_mutex> lock(GetLock());
        texts.push_back(text);
    }
    // The tests read this without the lock, which is sound only after the destination has been
    // removed from the loggers.
    std::vector<std::wstring> texts;
};

} // namespace

TEST(CellMap, ProtectedCellInstallsWithItsPermitExpiryAndTheProductListWarning)
{
    installertest::SFakeBuilderScope fake;
    SS63Set set("20200101");
    fs::create_directories(set.folder.path / "INFO");
    // Field 3 is the edition and field 5 the update, so the list claims 99.2. The set holds an
    // older cell, and that difference provokes the warning.
    std::string line = "AA5C1AB1.000,20130827,99,,2,,32,-117,33,-116";
    for (int field = 11; field <= 30; ++field)
        line += ",";
    std::ofstream(set.folder.path / "INFO" / "PRODUCTS.TXT") << ":ENC\r\n" << line << ",0,1\r\n";

    // One object serves destinations 0, 1 and 2. It lives on the stack, so it must be removed from
    // the loggers before the test returns; that happens ahead of the first ASSERT, which could
    // leave early.
    CEveryText everything;
    for (int d = 0; d < 3; ++d)
        qvx::CLogger::SetGlobalDestination(d, &everything);
    installertest::SScratchSenc senc("qv_install_s63");
    installertest::CRecordingMonitor monitor;
    auto map = std::make_shared<const CCellMap>(set.folder.path, set.Settings(), std::set<std::wstring>{L"AA5C1AB1"},
                                                monitor, SS63Set::NoCrc());
    s57::CImportExchangeSet import(map, senc.folder, 1, monitor);
    import.SetSettings(SS63Set::NoCrc());
    const int result = installertest::RunImport(import);
    for (int d = 0; d < 3; ++d)
        qvx::CLogger::RemoveGlobalDestination(d);
    EXPECT_EQ(result, 1);

    const SCellIdentifier id(L"AA5C1AB1", 0x0105);
    const auto entry = s57::CCellDirectory::Open(senc.folder)->Find(id);
    ASSERT_TRUE(entry);
    // The permit's day 20200101 becomes midnight UTC of that day in the directory entry.
    EXPECT_EQ(entry->permitExpiry, pvc::CDateTime::FromUtcFields(2020, 1, 1, 0, 0, 0)) << "Permit To";
    // The edition is taken from the installed entry, so the expected text holds whatever edition
    // the set's cell has.
    const std::wstring warning = L"AA5C1AB1 is at edition " + std::to_wstring(entry->edition) +
                                 L" update 0; the product list gives 99.2";
    EXPECT_TRUE(monitor.Has(0, warning));
    EXPECT_TRUE(monitor.Has(1, warning));
    EXPECT_TRUE(monitor.Has(0, L"Cell permit for AA5C1AB1 expired on 2020-01-01"));
    // Without a recorded text the loop below would pass without checking anything.
    ASSERT_FALSE(everything.texts.empty());
    for (const std::wstring& text : everything.texts) {
        EXPECT_EQ(text.find(L"12348"), std::wstring::npos) << "HW_ID logged: " << text;
        EXPECT_EQ(text.find(L"C1CB518E9C"), std::wstring::npos) << "cell key logged: " << text;
    }
}

namespace {

// A product list line of the cell file: edition 7, update 0, encrypted or not.
std::string ProductLine(const std::string& file, bool encrypted)
{
    std::string line = file + ",20130827,7,,0,,32,-117,33,-116";
    for (int field = 11; field <= 30; ++field)
        line += ",";
    return line + ",0," + (encrypted ? "1" : "0") + "\r\n";
}

// Takes a copy and turns it to upper case, because the secrets are listed in upper case; a key
// printed in lower-case hex is found too. Covers both HW_IDs used by the cases.
bool HoldsASecret(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    for (const wchar_t* secret : {L"12348", L"12349", L"C1CB518E9C", L"421571CC66"})
        if (text.find(secret) != std::wstring::npos)
            return true;
    return false;
}

} // namespace

// Through the whole import: a protected cell that fails its checks leaves
// nothing in the SENC (no folder, no working files, no directory entry)
// while the set's other cell installs; no log line, problem or detail of any
// run holds the HW_ID or a cell key.
TEST(CellMap, RefusedProtectedCellReachesNothingAndTheOtherCellInstalls)
{
    installertest::SFakeBuilderScope fake;
    // A null spoil leaves the set as generated, for cases where only the settings are wrong. With
    // otherInstalls false the second cell is expected to fail along with the first.
    struct Case {
        const char* why;
        const char* hwId;
        bool builtInAdministrator;
        std::function<void(SS63Set&)> spoil;
        const wchar_t* problem;
        bool otherInstalls;
    };
    const Case cases[] = {
        {"one byte of the cell flipped", "12348", false,
         [](SS63Set& set) {
             std::vector<uint8_t> flipped = set.encrypted;
             flipped[flipped.size() / 2] ^= 0x01;
             set.WriteCell(flipped);
         },
         L"Cell signature is not valid", true},
        {"another HW_ID", "12349", false, nullptr, L"No valid cell permit for AA5C1AB1", true},
        {"no signature file", "12348", false, [](SS63Set& set) { fs::remove(set.encRoot / "AAEC1AB1.000"); },
         L"Signature file missing for AA5C1AB1.000", true},
        // The data server is signed by the test administrator only, so with
        // the built-in key no cell of the set passes.
        {"the built-in administrator key", "12348", true, nullptr,
         L"Data server certificate is not signed by the scheme administrator", false},
    };
    const SCellIdentifier protectedCell(L"AA5C1AB1", 0x0105), plainCell(L"AA5C1AB2", 0x0105);
    for (const Case& c : cases) {
        // Adds the case to failure messages, since the checks below are shared by the four cases.
        SCOPED_TRACE(c.why);
        // A fresh set for each case, because spoil changes or deletes its files.
        SS63Set set;
        set.AddPlainCell("AA5C1AB2");
        fs::create_directories(set.folder.path / "INFO");
        std::ofstream(set.folder.path / "INFO" / "PRODUCTS.TXT")
            << ":ENC\r\n" << ProductLine("AA5C1AB1.000", true) << ProductLine("AA5C1AB2.000", false);
        // Runs after the second cell and the product list are in place, so the damage is the last
        // change before the import.
        if (c.spoil)
            c.spoil(set);
        s63::CAuthenticationSettings settings = set.Settings(c.hwId);
        if (c.builtInAdministrator)
            settings.SetSchemeAdministratorKey(s63::BuiltInSchemeAdministratorKey());

        CEveryText everything;
        for (int d = 0; d < 3; ++d)
            qvx::CLogger::SetGlobalDestination(d, &everything);
        installertest::SScratchSenc senc("qv_install_s63_refused");
        installertest::CRecordingMonitor monitor;
        int result = -1;
        {
            // The inner block ends the import and the map before the destinations are removed and
            // the SENC is inspected. What they log or tidy up while being destroyed is therefore
            // included.
            auto map = std::make_shared<const CCellMap>(
                set.folder.path, settings, std::set<std::wstring>{L"AA5C1AB1", L"AA5C1AB2"}, monitor, SS63Set::NoCrc());
            s57::CImportExchangeSet import(map, senc.folder, 1, monitor);
            import.SetSettings(SS63Set::NoCrc());
            result = installertest::RunImport(import);
        }
        for (int d = 0; d < 3; ++d)
            qvx::CLogger::RemoveGlobalDestination(d);

        // A failed cell makes the result 2, also in the three cases where the other cell installs;
        // a run without failures gives 1.
        EXPECT_EQ(result, 2);
        EXPECT_TRUE(monitor.Has(1, c.problem));
        EXPECT_TRUE(monitor.Has(0, L"Failed to install AA5C1AB1"));
        // Looks at the live folder and the working folder separately, as a refusal could leave
        // remains in either.
        EXPECT_FALSE(fs::exists(fs::path(s57::GetSencCellFolder(senc.folder, protectedCell).AsString())));
        EXPECT_FALSE(fs::exists(fs::path(s57::GetSencWorkingCellFolder(senc.folder, protectedCell).AsString())));
        const auto directory = s57::CCellDirectory::Open(senc.folder);
        EXPECT_FALSE(directory->Find(protectedCell));
        // The comparison works both ways: it also fails if the plain cell installs in the case
        // where none may.
        EXPECT_EQ(directory->Find(plainCell) != nullptr, c.otherInstalls);
        EXPECT_EQ(monitor.Has(0, L"Installed AA5C1AB2"), c.otherInstalls);
        EXPECT_EQ(fs::exists(installertest::CellFile(senc.folder, plainCell, L".current")), c.otherInstalls);

        ASSERT_FALSE(monitor.lines.empty());
        for (const auto& [bits, text] : monitor.lines)
            EXPECT_FALSE(HoldsASecret(text)) << "run log: " << text;
        for (const std::wstring& text : everything.texts)
            EXPECT_FALSE(HoldsASecret(text)) << "technical log: " << text;
    }
}

// The protected cell built by the cell model: the same features, class by
// class, as GDAL reads from the plain cell, and the permit's expiry in its
// directory entry.
TEST(CellMap, ProtectedCellBuildsTheFeaturesOfThePlainCell)
{
    // Installs the real builder process-wide instead of a fake one, since the features of the
    // written cell are compared.
    s57::UseModelCellBuilder();
    // A permit far in the future, so expiry plays no part in this run.
    SS63Set set("20991231");
    installertest::SScratchSenc senc("qv_install_s63_model");
    installertest::CRecordingMonitor monitor;
    int result = -1;
    {
        auto map = std::make_shared<const CCellMap>(set.folder.path, set.Settings(),
                                                    std::set<std::wstring>{L"AA5C1AB1"}, monitor, SS63Set::NoCrc());
        s57::CImportExchangeSet import(map, senc.folder, 1, monitor);
        import.SetSettings(SS63Set::NoCrc());
        result = installertest::RunImport(import);
    }
    // Takes the builder away again before the first check, so a failing ASSERT cannot leave it for
    // later tests.
    s57::SetCellBuilder(nullptr);
    EXPECT_EQ(result, 1);
    const SCellIdentifier id(L"AA5C1AB1", 0x0105);
    const auto entry = s57::CCellDirectory::Open(senc.folder)->Find(id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->permitExpiry, pvc::CDateTime::FromUtcFields(2099, 12, 31, 0, 0, 0)) << "Permit To";
    s57::CCell cell;
    cell.ReadFile(installertest::CellFile(senc.folder, id, L".current").wstring());
    // The left side was decrypted, built and read back from the SENC, the right side comes from
    // the unprotected file. Agreement per class shows that protection changes nothing in the
    // content.
    EXPECT_EQ(s57test::CountByClass(cell),
              s57test::GdalCountByClass(kS57 / "ecdis_chart1" / "ENC_ROOT" / "AA5C1AB1.000", false));
}

// A cell folder that is itself a symbolic link is never read through; the
// failure says so, naming the link, instead of calling the file missing.
TEST(CellMap, ACellFolderThatIsALinkIsSkippedAndSaidToBe)
{
    STempFolder t("qv_cellmap_linked_folder");
    fs::copy(kS57 / "noaa_US5HA24M", t.path / "set", fs::copy_options::recursive);
    // Moves the real folder out of the set and puts a link of the same name in its place. The file
    // would be readable through it, so a failure can only come from the link check.
    fs::rename(t.path / "set" / "US5HA24M", t.path / "elsewhere");
    fs::create_directory_symlink(t.path / "elsewhere", t.path / "set" / "US5HA24M");
    CRecordingLogger logger;
    const CCellMap map(t.path / "set", PlainSettings(), {L"US5HA24M"}, logger);
    // The cell and its requests are still listed; the link is noticed in Load, not while the map
    // is made.
    ASSERT_EQ(map.GetCells().size(), 1u);
    const auto& entry = *map.GetCells().begin()->second;
    ASSERT_FALSE(entry.requests.empty());
    const SFailure failure = FailureOf([&] { map.GetReader().Load(entry.requests[0], entry, logger); });
    EXPECT_EQ(failure.problem, L"The folder of the update file is a symbolic link and was skipped");
    EXPECT_EQ(failure.detail, (t.path / "set" / "US5HA24M").wstring());

    // A plain copy of the same folder reads.
    fs::remove(t.path / "set" / "US5HA24M");
    fs::rename(t.path / "elsewhere", t.path / "set" / "US5HA24M");
    const CCellMap plain(t.path / "set", PlainSettings(), {L"US5HA24M"}, logger);
    const auto& plainEntry = *plain.GetCells().begin()->second;
    EXPECT_FALSE(plain.GetReader().Load(plainEntry.requests[0], plainEntry, logger).bytes.empty());
}
