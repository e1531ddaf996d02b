/*
 * Checks how patches are screened and applied against real chart stores held in temporary folders.
 * A suite's set-up installs a chart once into a template store, and a test works on its own copy,
 * so that changed archives do not reach the next test. Patches are written as .ptc files whose
 * title carries chart, panel, edition and kind, while the header carries source edition and dates.
 * CanUpdate judges one patch and CUpdate_BSB runs a whole list; both report through a monitor,
 * whose logs are compared line by line. Results are then read back from the chart archive by
 * opening it anew.
 */
#include "bsb/Update_BSB.h"
#include "bsb/BsbRencUtils.h"
#include "bsb/Install_BSB.h"

#include "BsbPatchWriter.h"
#include <qvtest/qvx/QuietMonitor.h>
#include "RasTestSupport.h"

#include <qvtest/ras/MinimalChart.h>

#include <env/Exception.h>
#include <qvx/AppRegistry.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Ends with a slash because file names are appended to it directly. Chart and panel make the key:
// the patch titles below with panel 02 concern B19351_B, and those with 01 concern B19351_A.
const std::string kUpdateSource = std::string(QV_SHARED_DATA) + "/bsb/noaa_19351_Molokai-Lanai-Channel/";
const std::string kUpdateKap = kUpdateSource + "19351_2.KAP";
const std::wstring kUpdateKey = L"B19351_B";

void WriteUpdateText(const std::string& path, const std::string& text)
{
    // Binary mode keeps the line ends as given. The texts bring their own \r\n, which a text mode
    // stream on Windows would turn into \r\r\n.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void WriteUpdateMetaData(const ras::CRencFolderName& store)
{
    WriteUpdateText(plat::text::ToUtf8(store.GetMetaDataFile().AsString()),
                    "<metadata>\r\n<versionnumber>2</versionnumber>\r\n</metadata>\r\n");
}

// The header of a patch for B19351_B as installed: SE 11, edited
// 1 September 2011.
bsbtest::SPatchHeaderFields UpdateHeader(const std::string& edition, const std::string& sourceEdition = "11",
                                         const std::string& editionDate = "09/01/2011")
{
    // The default source edition and edition date agree with the installed chart, so a caller that
    // gives only an edition has its patch judged by that edition. The screening rows override one
    // of the defaults to reach the refusal that names it.
    bsbtest::SPatchHeaderFields fields;
    fields.name = "KAUMALAPAU HARBOR";
    fields.editionDate = editionDate;
    fields.noticeDate = "03/15/2018";
    fields.sourceEdition = sourceEdition;
    fields.editionNumber = edition;
    fields.version = "1.0";
    return fields;
}

// A square of one colour. The pixel count has to stay width times height, here 20 * 20 = 400, so a
// test that changes the width must assign the pixels again.
bsbtest::SPatchBlock UpdateBlock(uint8_t colour)
{
    bsbtest::SPatchBlock block;
    block.x = 130;
    block.y = 10;
    block.width = block.height = 20;
    block.pixels.assign(400, colour);
    return block;
}

// Records the actions and percentages the monitor shows.
class CShowingMonitor : public qvxtest::CQuietMonitor {
public:
    void ShowProgress(int percent, int overallPercent, const std::wstring& action) override
    {
        // Only the latest call is kept. The fields start at -1, so a monitor that was never called
        // can be told from one that showed 0 percent.
        lastPercent = percent;
        lastOverall = overallPercent;
        lastAction = action;
    }
    int lastPercent = -1;
    int lastOverall = -1;
    std::wstring lastAction;
};

// A store made once and copied for each test.
class CTemplateStore {
public:
    template <class FFill>
    explicit CTemplateStore(FFill&& fill)
    {
        // The suite's set-up runs before a fixture object exists, so the fixture's own registry
        // cannot serve the install. This one lasts for the length of the constructor.
        rastest::CTempRegistry registry;
        const ras::CRencFolderName store(file::CFolderName(m_folder.Wide("store")));
        // The order matters: the store must exist before its metadata is written, and both must
        // stand before the fill installs charts into it. The fill also gets the folder, so it can
        // lay out source files beside "store"; CopyTo leaves those behind.
        store.Create();
        WriteUpdateMetaData(store);
        fill(store, m_folder);
    }
    void CopyTo(const std::string& target) const
    {
        // The copy throws if a file already exists at the target. Callers therefore copy to a new
        // name or remove the old store first.
        fs::copy(m_folder.Utf8("store"), target, fs::copy_options::recursive);
    }

private:
    rastest::CTempFolder m_folder;
};

class UpdateBsb : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The install is done by a temporary object, so it is complete when the statement ends and
        // the template can be copied from then on. The list maps a chart number to the folder of
        // its source files.
        s_template = std::make_unique<CTemplateStore>([](const ras::CRencFolderName& store, rastest::CTempFolder&) {
            qvxtest::CQuietMonitor monitor;
            CInstall_BSB(monitor, BsbInstallList{{L"19351", plat::text::FromUtf8(kUpdateSource)}}, store, false,
                         false);
        });
    }
    // Leaves the pointer null once the suite has ended. The fixture's constructor tests for that,
    // so a derived suite with its own store does not receive this one as well.
    static void TearDownTestSuite() { s_template.reset(); }

    UpdateBsb()
    {
        // The members are built before this body runs, so the key is set while the temporary
        // registry is already in place. The destructor's body clears it before that registry goes.
        qvx::SetApplicationRegistryKey(L"Quarvane", L"UpdateBsbTest");
        // (The NZ61401 tests bring their own store.)
        if (s_template)
            s_template->CopyTo(m_folder.Utf8("store"));
    }
    ~UpdateBsb() override { qvx::SetApplicationRegistryKey(L""); }

    std::wstring Write(const std::string& title, const bsbtest::SPatchHeaderFields& fields,
                       const std::vector<bsbtest::SPatchBlock>& blocks = {})
    {
        // Title and header are given separately, so a row can make them disagree. The returned
        // path is wide text, as the patch and update classes take it.
        const std::string path = m_folder.Utf8(title + ".ptc");
        bsbtest::WritePatch(path, fields, 4, blocks);
        return plat::text::FromUtf8(path);
    }
    bool Screen(const std::wstring& path)
    {
        // The patch is read afresh from its file for this one call. A refusal leaves its reason in
        // logs[0], which is not cleared here, so callers clear it before they compare.
        return CUpdate_BSB::CanUpdate(m_monitor, std::make_shared<ras::CBsbPatch>(path), m_store);
    }
    std::wstring Live() const { return ras::GetChartArchivePath(kUpdateKey, m_store); }

    static std::unique_ptr<CTemplateStore> s_template;
    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
    // Must stay below m_folder, whose path its initializer reads, as members are built in the
    // order of declaration. At that moment the folder "store" does not exist yet; the
    // constructor's body copies it in.
    ras::CRencFolderName m_store{file::CFolderName(m_folder.Wide("store"))};
    CShowingMonitor m_monitor;
};

std::unique_ptr<CTemplateStore> UpdateBsb::s_template;

TEST_F(UpdateBsb, ScreeningAgainstTheInstalledChart)
{
    // Pins the state the rows are worked out from, source edition 11 and edition 11.91. With other
    // values the accepted and refused editions would mean nothing, hence the ASSERTs.
    const ras::CStubFileChartData stub(Live());
    ASSERT_EQ(stub.m_sourceEdition, 11);
    ASSERT_EQ(stub.m_noticesEdition.ToText(), L"11.91");

    // An empty log text stands for no line at all, which goes with an accepted patch.
    struct SRow {
        std::string title;
        bsbtest::SPatchHeaderFields header;
        bool accepted;
        std::wstring log;
    };
    // Against 11.91, a notice of 11.92 passes, 11.91 is up to date and 11.90 is older. The 11.93
    // row would pass by its edition but is one day off in the edition date, 09/02 against
    // 09/01/2011. The 12.01 row keeps the right date and differs in source edition, 12 against 11.
    // The 12.00 row of kind NCE passes with a header that still gives source edition 11.
    const SRow rows[] = {
        {"19351_02_11_92_NTM_BSB", UpdateHeader("11.92"), false,
         L"Not applying 19351_02_11_92_NTM_BSB as it is a documentation file update."},
        {"19351_01_11_92_NTM_KAP", UpdateHeader("11.92"), false,
         L"Not applying 19351_01_11_92_NTM_KAP as there is no chart (B19351_A) in the Raster chart folder to update."},
        {"19351_02_12_01_NTM_KAP", UpdateHeader("12.01", "12"), false,
         L"Not applying 19351_02_12_01_NTM_KAP as Source Edition Number of the patch does not match the chart "
         L"(B19351_B) in the Raster chart folder."},
        {"19351_02_11_93_NTM_KAP", UpdateHeader("11.93", "11", "09/02/2011"), false,
         L"Not applying 19351_02_11_93_NTM_KAP as Edition Date of the patch does not match the chart (B19351_B) in "
         L"the Raster chart folder (Despite the SE number matching!)."},
        {"19351_02_11_91_NTM_KAP", UpdateHeader("11.91"), false,
         L"Not applying 19351_02_11_91_NTM_KAP as the current chart (B19351_B) is up to date."},
        {"19351_02_11_90_NTM_KAP", UpdateHeader("11.90"), false,
         L"Not applying 19351_02_11_90_NTM_KAP as the patch is older than the chart (B19351_B) in the Raster chart "
         L"folder."},
        {"19351_02_11_92_NTM_KAP", UpdateHeader("11.92"), true, L""},
        {"19351_02_12_00_NCE_KAP", UpdateHeader("12.00"), true, L""},
        // A full replacement is compared by its file name's edition only.
        {"19351_02_11_91_CHT_KAP", UpdateHeader("11.91", "99", "01/01/2000"), false,
         L"Not applying 19351_02_11_91_CHT_KAP as the current chart (B19351_B) is up to date."},
    };
    for (const SRow& row : rows) {
        // Clearing here lets the check below ask for the exact content: one line for a refusal,
        // none for an accepted patch.
        m_monitor.logs[0].lines.clear();
        EXPECT_EQ(Screen(Write(row.title, row.header)), row.accepted) << row.title;
        EXPECT_EQ(m_monitor.logs[0].lines,
                  row.log.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{row.log})
            << row.title;
    }
    // These two logs are not cleared in the loop, so one check after it covers all the rows.
    EXPECT_TRUE(m_monitor.logs[1].lines.empty()) << "refusals go to the page log only";
    EXPECT_TRUE(m_monitor.logs[2].lines.empty());
}

TEST_F(UpdateBsb, IncompleteChartsAndChartsWithoutAnUpdateNumber)
{
    const std::wstring patch = Write("19351_02_10_50_NTM_KAP", UpdateHeader("10.50"));
    ras::CStubFileChartData stub(Live());
    // Without an update number the chart's edition is its source edition,
    // 11: 10.50 is older (its stored edition, 5, would have let it pass).
    stub.m_noticesEdition = ras::CEditionNumber(5u);
    // Until now the change exists only in memory. Screening looks at the chart in the store, so
    // the stub has to be written back before the patch is tried.
    stub.StoreToContainer(Live());
    EXPECT_FALSE(Screen(patch));
    EXPECT_EQ(m_monitor.logs[0].lines,
              std::vector<std::wstring>{L"Not applying 19351_02_10_50_NTM_KAP as the patch is older than the chart "
                                        L"(B19351_B) in the Raster chart folder."});
    // The other side of the limit: 10.50 lies below 11 and is refused, 11.01 lies above it and
    // passes.
    EXPECT_TRUE(Screen(Write("19351_02_11_01_NTM_KAP", UpdateHeader("11.01"))));

    // The same 11.92 header passes against the complete chart in the screening test, so the
    // refusal here comes from the completeness mark.
    stub.m_complete = false;
    stub.StoreToContainer(Live());
    m_monitor.logs[0].lines.clear();
    EXPECT_FALSE(Screen(Write("19351_02_11_92_NTM_KAP", UpdateHeader("11.92"))));
    EXPECT_EQ(m_monitor.logs[0].lines,
              std::vector<std::wstring>{L"Not applying 19351_02_11_92_NTM_KAP as the chart (B19351_B) in the Raster "
                                        L"chart folder is not complete."});
}

// Two notices given in either order end at the later edition, with its
// tiles in "upr".
TEST_F(UpdateBsb, NoticesOfOneChartRunByEditionWhateverTheirOrder)
{
    // Both blocks cover the same pixels in different colours, 3 and 4, so the tiles left at the
    // end show which notice ran last.
    const std::wstring older = Write("19351_02_11_92_NTM_KAP", UpdateHeader("11.92"), {UpdateBlock(3)});
    const std::wstring newer = Write("19351_02_11_93_NTM_KAP", UpdateHeader("11.93"), {UpdateBlock(4)});
    std::vector<uint8_t> expectedTiles;
    for (const bool newerFirst : {false, true}) {
        // The store from the previous pass already stands at 11.93 and would refuse both notices.
        // It must also be gone because the copy does not overwrite files.
        fs::remove_all(m_folder.Utf8("store"));
        s_template->CopyTo(m_folder.Utf8("store"));
        m_monitor.logs[0].lines.clear();
        CUpdate_BSB(m_monitor, newerFirst ? std::vector<std::wstring>{newer, older} : std::vector{older, newer},
                    m_store);
        // The log gives the order of execution: 11.92 comes first even when the list begins with
        // 11.93.
        EXPECT_EQ(m_monitor.logs[0].lines, (std::vector<std::wstring>{L"19351_02_11_92_NTM_KAP applied",
                                                                     L"19351_02_11_93_NTM_KAP applied"}))
            << newerFirst;
        EXPECT_EQ(ras::CStubFileChartData(Live()).m_noticesEdition.ToText(), L"11.93") << newerFirst;
        const auto upr = rastest::ContainerEntries(Live()).at(L"upr");
        // The first pass supplies the reference, so the comparison tells something from the second
        // pass on, and again for the store that gets only the newer notice.
        if (expectedTiles.empty())
            expectedTiles = upr;
        EXPECT_EQ(upr, expectedTiles) << newerFirst;
    }
    // The 11.93 tiles alone: the same store given only that notice.
    fs::remove_all(m_folder.Utf8("store"));
    s_template->CopyTo(m_folder.Utf8("store"));
    CUpdate_BSB(m_monitor, {newer}, m_store);
    // Equal tiles show that nothing of the 11.92 block is left once 11.93 is applied. They also
    // show that 11.93 can be applied straight to 11.91.
    EXPECT_EQ(rastest::ContainerEntries(Live()).at(L"upr"), expectedTiles);
}

TEST_F(UpdateBsb, FailingPatchIsReportedAndTheNextOneRuns)
{
    // A block wider than the image fails its patch.
    bsbtest::SPatchBlock wide = UpdateBlock(3);
    // The pixels grow with the width to 3000 * 20 = 60,000, so the block agrees with itself and
    // its only fault is that it does not fit the image.
    wide.width = 3000;
    wide.pixels.assign(static_cast<size_t>(3000) * 20, 3);
    const std::wstring failing = Write("19351_02_11_92_NTM_KAP", UpdateHeader("11.92"), {wide});
    const std::wstring good = Write("19351_02_11_93_NTM_KAP", UpdateHeader("11.93"), {UpdateBlock(4)});
    CUpdate_BSB(m_monitor, {failing, good}, m_store);
    // The header of the failing patch is in order, so it gets through screening and fails while
    // being applied. The chart is then still at 11.91, and 11.93 can go on top of it.
    EXPECT_EQ(m_monitor.logs[0].lines, (std::vector<std::wstring>{L"BSB update replacement failed: 19351_02_11_92_NTM_KAP",
                                                                  L"19351_02_11_93_NTM_KAP applied"}));
    // A failure reaches this second log too, unlike a refusal in screening, which stays in the
    // first.
    EXPECT_EQ(m_monitor.logs[1].lines,
              std::vector<std::wstring>{L"BSB update replacement failed: 19351_02_11_92_NTM_KAP"});
    ASSERT_EQ(m_monitor.problems.size(), 1u);
    // The first 23 characters are the fixed start of the message; the rest is left open.
    EXPECT_EQ(m_monitor.problems[0].substr(0, 23), L"Badly formed patch file");
    EXPECT_EQ(ras::CStubFileChartData(Live()).m_noticesEdition.ToText(), L"11.93");
    EXPECT_FALSE(m_monitor.IsAborted());
}

TEST_F(UpdateBsb, NothingToApplyAndBadNames)
{
    // An empty list: nothing logged, no operation.
    CUpdate_BSB(m_monitor, {}, m_store);
    EXPECT_EQ(m_monitor.GetOperationCount(), 0);
    EXPECT_TRUE(m_monitor.logs[0].lines.empty());

    // Every patch refused: "No updates possible" at 100 %.
    CUpdate_BSB(m_monitor, {Write("19351_02_11_91_NTM_KAP", UpdateHeader("11.91"))}, m_store);
    // The count runs on from the empty list above, which left it at 0. A list whose patches are
    // all refused still counts as one operation.
    EXPECT_EQ(m_monitor.GetOperationCount(), 1);
    EXPECT_EQ(m_monitor.lastAction, L"No updates possible");
    EXPECT_EQ(m_monitor.lastPercent, 100);

    // A name outside the rules ends the step before anything is applied.
    const std::wstring good = Write("19351_02_11_92_NTM_KAP", UpdateHeader("11.92"), {UpdateBlock(3)});
    // This title has a chart number and a kind but no panel or edition. The good patch stands
    // before it in the list, so the unchanged 11.91 shows that the names are checked before the
    // first patch is applied.
    const std::wstring bad = Write("19351_NTM", UpdateHeader("11.92"));
    EXPECT_THROW(CUpdate_BSB(m_monitor, {good, bad}, m_store), env::CExceptionUser);
    EXPECT_EQ(ras::CStubFileChartData(Live()).m_noticesEdition.ToText(), L"11.91");

    // Not a store.
    fs::create_directories(m_folder.Utf8("plain"));
    EXPECT_THROW(CUpdate_BSB(m_monitor, {good}, ras::CRencFolderName(file::CFolderName(m_folder.Wide("plain")))),
                 env::CExceptionUser);
}

// Source editions beyond 16 bits: NZ61401's 20090401 is stored as its low
// 16 bits, and both sides are compared that way.
class UpdateBsbNz : public UpdateBsb {
protected:
    // Hides the base class's set-up, so UpdateBsb's template stays null in this suite and its
    // constructor copies nothing.
    static void SetUpTestSuite()
    {
        s_nz = std::make_unique<CTemplateStore>([](const ras::CRencFolderName& store, rastest::CTempFolder& folder) {
            fs::create_directories(folder.Utf8("nz"));
            // The documentation is written by hand with the source edition under test. Its FN
            // entry names the image file, so the copy beside it must be called NZ61401.KAP.
            WriteUpdateText(folder.Utf8("nz/NZ61401.BSB"),
                            "VER/3.0\r\nCHT/NA=Tasman Bay,NU=NZ61401\r\nCED/SE=20090401,RE=1,ED=04/01/2009\r\n"
                            "NTM/NE=2014077,ND=04/01/2014\r\nK01/NA=Tasman Bay,NU=NZ61401,TY=BASE,FN=NZ61401.KAP\r\n");
            fs::copy_file(std::string(QV_SHARED_DATA) + "/bsb/linz_NZ61401/NZ61401.KAP",
                          folder.Utf8("nz/NZ61401.KAP"));
            qvxtest::CQuietMonitor monitor;
            CInstall_BSB(monitor, BsbInstallList{{L"NZ61401", folder.Wide("nz")}}, store, false, false);
        });
    }
    static void TearDownTestSuite() { s_nz.reset(); }
    // Runs after the base constructor and fills the folder that m_store already points to. If the
    // base had copied a store there too, this copy would throw on the first file in both.
    UpdateBsbNz() { s_nz->CopyTo(m_folder.Utf8("store")); }
    static std::unique_ptr<CTemplateStore> s_nz;
};

std::unique_ptr<CTemplateStore> UpdateBsbNz::s_nz;

TEST_F(UpdateBsbNz, SourceEditionsAreComparedAsStored)
{
    const ras::CStubFileChartData stub(ras::GetChartArchivePath(L"BNZ61401_A", m_store));
    ASSERT_TRUE(stub.m_complete);
    // 20090401 - 306 * 65536 = 36385. Read as a signed 16-bit number that is 36385 - 65536 =
    // -29151, the value the stub returns.
    EXPECT_EQ(static_cast<uint16_t>(stub.m_sourceEdition), 36385);
    EXPECT_EQ(stub.m_sourceEdition, -29151);
    struct SRow {
        std::string sourceEdition;
        bool accepted;
    };
    // 20090402 gives 36386 in its low 16 bits and is refused. 20155937 is 20090401 + 65536, so it
    // gives 36385 again and passes although the full number differs.
    const SRow rows[] = {{"20090401", true}, {"20090402", false}, {"20155937", true}};
    for (const SRow& row : rows) {
        m_monitor.logs[0].lines.clear();
        EXPECT_EQ(Screen(Write("NZ61401_01_20_01_NTM_KAP", UpdateHeader("20.01", row.sourceEdition, "04/01/2009"))),
                  row.accepted)
            << row.sourceEdition;
        EXPECT_EQ(m_monitor.logs[0].lines.empty(), row.accepted) << row.sourceEdition;
        // Element 0 may be read only when there is a line. If a refusal left none, the check above
        // has already failed the row.
        if (!row.accepted && !m_monitor.logs[0].lines.empty()) {
            EXPECT_NE(m_monitor.logs[0].lines[0].find(L"Source Edition Number"), std::wstring::npos);
        }
    }
}

// Full replacements of the one-panel test chart 900 (key B900_A).
class UpdateBsbReplacements : public ::testing::Test {
protected:
    static std::string Documentation()
    {
        // Serves twice, as the source the chart is installed from and as the content of a
        // documentation patch. The FN entry must match the name under which the set-up copies the
        // image, 900_1.KAP.
        return "VER/3.0\r\nCHT/NA=TEST CHART,NU=900\r\nCED/SE=11,RE=01,ED=09/01/2011\r\n"
               "K01/NA=KAUMALAPAU HARBOR,NU=900,TY=BASE,FN=900_1.KAP\r\n";
    }
    static void SetUpTestSuite()
    {
        s_template = std::make_unique<CTemplateStore>([](const ras::CRencFolderName& store, rastest::CTempFolder& folder) {
            fs::create_directories(folder.Utf8("source"));
            WriteUpdateText(folder.Utf8("source/900.BSB"), Documentation());
            fs::copy_file(kUpdateKap, folder.Utf8("source/900_1.KAP"));
            qvxtest::CQuietMonitor monitor;
            CInstall_BSB(monitor, BsbInstallList{{L"900", folder.Wide("source")}}, store, true, false);
        });
    }
    static void TearDownTestSuite() { s_template.reset(); }

    std::wstring Patch(const std::string& name)
    {
        // A full replacement is a plain documentation or image file under a patch name, not the
        // output of WritePatch. The content is the same for each edition, so the pairing can rest
        // only on the names.
        const std::string path = m_folder.Utf8("patches/" + name + ".ptc");
        fs::create_directories(m_folder.Utf8("patches"));
        if (name.ends_with("BSB"))
            WriteUpdateText(path, Documentation());
        else
            fs::copy_file(kUpdateKap, path, fs::copy_options::overwrite_existing);
        return plat::text::FromUtf8(path);
    }

    static std::unique_ptr<CTemplateStore> s_template;
    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
};

std::unique_ptr<CTemplateStore> UpdateBsbReplacements::s_template;

TEST_F(UpdateBsbReplacements, PairsByChartAndEdition)
{
    struct SRow {
        std::vector<std::string> patches;
        std::vector<std::wstring> log;
        bool replaced;
    };
    const std::wstring installed = L"BSB full chart update installed: B900_A";
    // A pair needs one BSB and one KAP of the same edition, and a KAP alone is enough. In the last
    // row the two 11.92 files would make a valid pair, but the third file makes the number too
    // great and nothing is installed.
    const SRow rows[] = {
        {{"900_00_11_92_CHT_BSB", "900_01_11_92_CHT_KAP"}, {installed}, true},
        {{"900_01_11_92_CHT_KAP"}, {installed}, true},
        {{"900_00_11_92_CHT_BSB", "900_01_11_93_CHT_KAP"},
         {L"Chart replacements for B900_A do not have matching editions."}, false},
        {{"900_01_11_92_CHT_KAP", "900_01_11_93_CHT_KAP"}, {L"Both chart replacements for B900_A are the same type."},
         false},
        {{"900_00_11_92_CHT_BSB", "900_01_11_92_CHT_KAP", "900_01_11_93_CHT_KAP"},
         {L"Too many full chart replacements (3) for B900_A"}, false},
    };
    int storeNumber = 0;
    for (const SRow& row : rows) {
        // Each row gets a store of its own, so a replacement in one row cannot change what the
        // next one compares with.
        const std::string name = "store" + std::to_string(++storeNumber);
        s_template->CopyTo(m_folder.Utf8(name));
        const ras::CRencFolderName store(file::CFolderName(m_folder.Wide(name)));
        const std::wstring live = ras::GetChartArchivePath(L"B900_A", store);
        // The whole archive is compared byte by byte, so a refused set must leave no trace in it,
        // not merely the old edition number.
        const auto before = rastest::ReadAllBytes(plat::text::ToUtf8(live));
        std::vector<std::wstring> paths;
        for (const std::string& patch : row.patches)
            paths.push_back(Patch(patch));
        CShowingMonitor monitor;
        CUpdate_BSB(monitor, paths, store);
        EXPECT_EQ(monitor.logs[0].lines, row.log) << row.patches.size() << " " << row.patches.back();
        EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(live)) != before, row.replaced) << row.patches.back();
        // Sets that do not fit are refused with a log line and are not raised as problems.
        EXPECT_TRUE(monitor.problems.empty());
    }
}

// Full replacements run before the tiled patches, whatever the list's order.
TEST_F(UpdateBsbReplacements, ReplacementsRunBeforeTiledPatches)
{
    s_template->CopyTo(m_folder.Utf8("store"));
    const ras::CRencFolderName store(file::CFolderName(m_folder.Wide("store")));
    bsbtest::SPatchHeaderFields fields = UpdateHeader("11.93");
    const std::string notice = m_folder.Utf8("patches/900_01_11_93_NTM_KAP.ptc");
    // The notice is written before Patch is called, which would otherwise make this folder.
    fs::create_directories(m_folder.Utf8("patches"));
    bsbtest::WritePatch(notice, fields, 4, {UpdateBlock(3)});
    CShowingMonitor monitor;
    CUpdate_BSB(monitor, {plat::text::FromUtf8(notice), Patch("900_01_11_92_CHT_KAP")}, store);
    EXPECT_EQ(monitor.logs[0].lines, (std::vector<std::wstring>{L"BSB full chart update installed: B900_A",
                                                               L"900_01_11_93_NTM_KAP applied"}));
    // Run in the order of the list, the 11.92 replacement would come after the notice. With the
    // replacement first, the notice finds 11.92 and takes the chart to 11.93.
    EXPECT_EQ(ras::ReadChartStubData(L"B900_A", store).m_noticesEdition.ToText(), L"11.93");
}

} // namespace
