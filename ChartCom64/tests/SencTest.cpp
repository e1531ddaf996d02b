/*
 * Checks how a CSenc behaves on SENC folders that each test builds on disk: opening and refusing,
 * closing, reloading after a change, trimming idle cells and loading cells on demand. A test fills
 * a CTestSenc, writes its directory with SaveDirectory or lets senctool install cells, and then
 * opens a CSenc on the folder. The state is handed out as a shared pointer, so a test can hold the
 * old state beside the one that replaces it and compare the two. What the watch and the ticker do
 * is awaited by pumping the thread's message loop with a time limit, while counting interests
 * record which reports arrived.
 */
#include "senc/Senc.h"

#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>
#include <s57/store/SencMetaData.h>

#include <env/ContextScope.h>
#include <plat/MessageLoop.h>
#include <plat/Process.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include <qvtest/s57/SampleCell.h>
#include "../../Libraries/tests/s57/SencStateTestSupport.h"

using s57::CSenc;
using s57::CSencState;
using s57::SCellIdentifier;
using sencstatetest::CCountingReader;
using sencstatetest::CMemoryLoad;
using sencstatetest::CTestSenc;
namespace fs = std::filesystem;

namespace {

// Returns true as soon as the condition holds and false once ms milliseconds have passed. With a
// condition that is never true it becomes a wait of fixed length that still serves the message
// loop, where a plain sleep would hold back the watch and the ticker.
bool PumpSencUntil(const std::function<bool()>& condition, int ms)
{
    return plat::thread::CMessageLoop::ForThisThread().PumpUntil(condition, static_cast<uint32_t>(ms));
}

// Keeps a running total over a whole test. Adding the interest is not reported, so the first Open
// gives 1, and a later reload or Close gives 2.
class CCountingCellInterest : public s57::CSencCellInterest {
public:
    void OnCellsChanged() override { ++changes; }
    int changes = 0;
};

// Only counts the replacement and does not move to the new state. It therefore stays with the
// state it registered on, pins included, until the test calls Unregister.
class CCountingAreaInterest : public s57::CSencAreaInterest {
public:
    // Covers a test that leaves early through an ASSERT: the interest is declared after its CSenc,
    // so it is destroyed first and must sign off while the SENC still exists. It also runs after a
    // test has called Unregister itself.
    ~CCountingAreaInterest() override { Unregister(); }
    void OnStateReplaced(std::nullptr_t) override { ++replaced; }
    int replaced = 0;
};

// The two texts of a caught exception, copied out so that they can be compared after the handler
// has ended.
struct SSencFailure {
    std::wstring problem, detail;
};

// Turns an expected exception into a value, so one call can be checked for both texts. Exceptions
// not derived from env::CExceptionBase pass through and fail the test.
SSencFailure SencFailureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const env::CExceptionBase& e) {
        // The returned trail is dropped; the call is made for its effect on this thread's trail,
        // which would otherwise be left as the handled failure built it.
        env::TakeContextTrail(env::ThreadContextTrail());
        return {e.GetProblem(), e.GetDetail()};
    }
    // A visible marker instead of an empty text, so that a missing exception shows up clearly in
    // the failed comparison.
    return {L"<nothing thrown>", L""};
}

// Pins a cell in all three kinds and hands it to the interest, as one pass
// of the SENC's iterator does.
void VisitCell(CSencState& state, s57::CSencAreaInterest& interest, const SCellIdentifier& id)
{
    CSencState::CCellSlot* slot = state.FindSlot(id);
    // ASSERT_NE leaves only this helper, not the test that called it. An unknown cell is therefore
    // reported as a failure and nothing is pinned.
    ASSERT_NE(slot, nullptr);
    for (int kind = 0; kind < 3; ++kind)
        slot->Pin(state, kind);
    // From here the pins belong to the interest, which is why nothing is unpinned here. The use
    // count of a kind stays at 1 after this call and falls to 0 when the interest unregisters.
    state.UpdateInterest(interest, {slot}, true);
}

} // namespace

TEST(Senc, OpenRefusesWhatIsNoUsableSencAndKeepsWhatItHad)
{
    CTestSenc senc("qv_senc_open");
    senc.Add(CTestSenc::Entry(L"US5HA24M", 0x0105, 20.96, 20.78, -156.60, -156.75));
    senc.SaveDirectory();
    CSenc opened;
    CCountingCellInterest cells;
    opened.AddCellInterest(cells);
    // A CSenc that was never opened already has a state, an empty one without a folder, so
    // GetState can be used without a null check.
    EXPECT_TRUE(opened.GetState()->GetSlots().empty());
    EXPECT_TRUE(opened.GetState()->GetFolder().IsEmpty());

    opened.Open(senc.Folder(), false);
    const auto state = opened.GetState();
    EXPECT_EQ(state->GetSlots().size(), 1u);
    EXPECT_EQ(cells.changes, 1);
    EXPECT_FALSE(opened.IsWatching()) << "read-only open";
    EXPECT_TRUE(opened.IsTicking());

    // An existing folder without any SENC files, so the refusal comes from its content and not
    // from a missing path.
    const fs::path plain = senc.Root() / "plain";
    fs::create_directories(plain);
    const file::CFolderName plainFolder(plain.wstring() + L"/");
    // Asks for watching, unlike the first open. A refused open must not switch it on, which the
    // IsWatching check further down confirms.
    const SSencFailure notSenc = SencFailureOf([&] { opened.Open(plainFolder, true); });
    EXPECT_EQ(notSenc.problem, L"Not a valid SENC");
    EXPECT_EQ(notSenc.detail, L"sfn.Path_Senc()(" + plainFolder.AsString() + L")");

    s57::CSencMetaData(senc.Folder()).SetVersionNumber(4);
    const SSencFailure later = SencFailureOf([&] { opened.Open(senc.Folder(), true); });
    EXPECT_EQ(later.problem, L"This SENC has been updated using a later version of ImportEnc\n\nYou need to update "
                             L"your application to one that can use SENC version 4 to use this SENC");
    // Compares pointers: the very same state object must survive both refusals, not an equal one
    // built again. The count of 1 likewise shows that neither refusal was reported.
    EXPECT_EQ(opened.GetState(), state);
    EXPECT_EQ(cells.changes, 1);
    EXPECT_FALSE(opened.IsWatching());

    // Makes the folder a usable SENC again. The lookups that follow are answered by the state kept
    // from the first open.
    s57::CSencMetaData(senc.Folder()).SetVersionNumber(s57::GetCurrentSencVersion());
    std::set<uint16_t> usages;
    opened.GetInstalledUsages(usages);
    EXPECT_EQ(usages, (std::set<uint16_t>{0x0105}));
    ASSERT_NE(opened.FindCellEntry(SCellIdentifier(L"US5HA24M", 0x0105)), nullptr);
    // Product and usage are part of the key, so the same cell name with 0x0104 instead of 0x0105
    // finds nothing.
    EXPECT_EQ(opened.FindCellEntry(SCellIdentifier(L"US5HA24M", 0x0104)), nullptr);

    // Closing: an empty state, the interests told, no ticker.
    opened.Close();
    EXPECT_TRUE(opened.GetState()->GetSlots().empty());
    EXPECT_TRUE(opened.GetState()->GetFolder().IsEmpty());
    // One report for the successful open and one for the close.
    EXPECT_EQ(cells.changes, 2);
    EXPECT_FALSE(opened.IsTicking());
    opened.RemoveCellInterest(cells);
    EXPECT_EQ(cells.GetSenc(), nullptr);
}

TEST(Senc, AChangeFromAnotherProcessReloadsTheStateAndInterestsKeepTheirOldCells)
{
    CTestSenc senc("qv_senc_watch");
    const SCellIdentifier first(L"US5HA24M", 0x0105), added(L"US4MD81M", 0x0104);
    // The cells are installed as the importer leaves them: an entry file in
    // each cell folder, from which `senctool directory` rebuilds the
    // directory under the store's lock.
    auto install = [&](const SCellIdentifier& id, double n, double s, double e, double w) {
        senc.CellFolder(id);
        CTestSenc::Entry(id.name, id.productAndUsage, n, s, e, w)
            .WriteEntryFile(s57::GetSencEntryFileName(senc.Folder(), id));
    };
    install(first, 20.96, 20.78, -156.60, -156.75);
    // Only the first cell goes into the directory here. The second can enter it solely through the
    // senctool run below, so finding it later proves that the directory was read again.
    senc.Add(CTestSenc::Entry(first.name, first.productAndUsage, 20.96, 20.78, -156.60, -156.75));
    senc.SaveDirectory();

    CCountingReader reader;
    CSenc opened;
    // Set before Open because a CSencState takes its cell reader when it is constructed.
    opened.SetCellReader(reader.Reader());
    CCountingCellInterest cells;
    opened.AddCellInterest(cells);
    opened.Open(senc.Folder(), true);
    ASSERT_TRUE(opened.IsWatching());
    // This reference keeps the old state alive after the reload. The raw slot pointer taken from
    // it below depends on that.
    const std::shared_ptr<CSencState> before = opened.GetState();
    CCountingAreaInterest view;
    view.Register(opened);
    EXPECT_EQ(view.GetSenc(), &opened);
    EXPECT_EQ(view.GetThreadId(), std::this_thread::get_id());
    EXPECT_EQ(view.GetState(), before);
    VisitCell(*before, view, first);
    CSencState::CCellSlot* oldSlot = before->FindSlot(first);
    // VisitCell only pins. Asking for the cell here makes sure there is a loaded one whose
    // survival can be checked after the reload.
    ASSERT_NE(oldSlot->GetCell(*before, 0), nullptr);

    install(added, 39.0, 38.5, -76.2, -76.6);
    plat::proc::StartInfo info;
    info.program = QV_SENCTOOL_PATH;
    info.arguments = {"directory", plat::text::ToUtf8(senc.Folder().AsString())};
    info.captureOutput = true;
    plat::proc::CProcess importer = plat::proc::CProcess::Start(info);
    // Read to the end before waiting: a child that fills the output pipe while nobody reads it
    // would block and never exit.
    const std::string output = importer.ReadAllOutput();
    // Wait gives an empty optional on a timeout, so comparing with an optional 0 fails both for a
    // timeout and for any other exit status.
    ASSERT_EQ(importer.Wait(std::chrono::seconds(30)), std::optional<int>(0)) << output;

    // Started after the tool has ended, so the three seconds measure only how long the watch takes
    // to notice the change.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpSencUntil([&] { return opened.GetState() != before; }, 3000)) << "seen within 3 s";
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    const std::shared_ptr<CSencState> after = opened.GetState();
    EXPECT_NE(after->FindSlot(added), nullptr);
    EXPECT_NE(after->FindSlot(first), nullptr);
    EXPECT_EQ(view.replaced, 1);
    EXPECT_EQ(cells.changes, 2);

    // The interest stays with the old state and keeps its pins there.
    EXPECT_EQ(view.GetState(), before);
    EXPECT_EQ(oldSlot->GetUseCount(0), 1);
    EXPECT_NE(oldSlot->GetLoadedCell(0), nullptr);
    // Releases the pins in the old state, so the use count drops from 1 to 0 and the interest no
    // longer has a state.
    view.Unregister();
    EXPECT_EQ(oldSlot->GetUseCount(0), 0);
    EXPECT_EQ(view.GetState(), nullptr);
    // Registering again enters the current state.
    view.Register(opened);
    EXPECT_EQ(view.GetState(), after);
    EXPECT_FALSE(before->HasInterest(view));
}

// A cell interest that lets go of the SENC inside the SENC's report of a
// marker change: the report ends there, telling no other interest and
// touching neither the SENC, its lock nor its watch again (the sanitizer
// build checks the latter).
TEST(Senc, AnInterestMayLetGoOfTheSencInsideAMarkerReport)
{
    class CReleasingInterest : public s57::CSencCellInterest {
    public:
        void OnCellsChanged() override
        {
            ++changes;
            // The action is still empty while Open makes its own report, so that report is only
            // counted.
            if (action)
                action();
        }
        int changes = 0;
        std::function<void()> action;
    };
    CTestSenc senc("qv_senc_release");
    // A SENC without cells is enough, since the test is about the marker file alone.
    senc.SaveDirectory();
    CReleasingInterest first, second;
    // Held by pointer so that the action can destroy the SENC in the middle of its report.
    auto opened = std::make_unique<CSenc>();
    opened->AddCellInterest(first);
    opened->AddCellInterest(second);
    opened->Open(senc.Folder(), true);
    ASSERT_TRUE(opened->IsWatching());
    int released = 0;
    // Set only after Open, whose report would otherwise already destroy the SENC. Both interests
    // get the action, so the test does not depend on which of them is told first.
    first.action = second.action = [&] {
        opened.reset();
        ++released;
    };
    PumpSencUntil([] { return false; }, 1200); // the watch has its baseline
    // Two seconds ahead of now, so the marker's time differs from the one the watch has noted even
    // where file times are coarse.
    fs::last_write_time(plat::text::ToUtf8(s57::CSencFolderName(senc.Folder()).GetMarkerFile().AsString()),
                        fs::file_time_type::clock::now() + std::chrono::seconds(2));
    ASSERT_TRUE(PumpSencUntil([&] { return !opened; }, 4000)) << "seen within 4 s";
    EXPECT_EQ(released, 1);
    // Two reports from the open plus one from the marker change make 3. A report that carried on
    // to the other interest would make 4.
    EXPECT_EQ(first.changes + second.changes, 3) << "both told of the open, one of the reload";
    // Gives a late or repeated report time to arrive; the release count must still be 1
    // afterwards.
    PumpSencUntil([] { return false; }, 1500);
    EXPECT_EQ(released, 1);
}

TEST(Senc, ReloadOfAFolderThatIsNoSencAnyMoreGivesAnEmptyState)
{
    CTestSenc senc("qv_senc_gone");
    senc.Add(CTestSenc::Entry(L"US5HA24M", 0x0105, 20.96, 20.78, -156.60, -156.75));
    senc.SaveDirectory();
    CSenc opened;
    opened.Open(senc.Folder(), true);
    EXPECT_EQ(opened.GetState()->GetSlots().size(), 1u);
    fs::remove(senc.Path() / "quarvane.senc");
    // Unlike Open on such a folder, Reload does not throw. It gives an empty state that still
    // names the folder, whereas Close clears the folder too.
    opened.Reload();
    EXPECT_TRUE(opened.GetState()->GetSlots().empty());
    EXPECT_EQ(opened.GetState()->GetFolder(), senc.Folder());
}

TEST(Senc, TheTickerTrimsTheCurrentStateOnceASecond)
{
    CTestSenc senc("qv_senc_tick");
    for (int i = 0; i < 4; ++i)
        senc.Add(CTestSenc::Entry(L"GB5T" + std::to_wstring(1000 + i), 0x0105, 51, 50, i + 1.0, i + 0.5));
    senc.SaveDirectory();
    CMemoryLoad memory;
    CCountingReader reader;
    CSenc opened;
    // Both sources are set before Open, so the state it creates works with the simulated memory
    // load and the counting reader.
    opened.SetMemoryStatusSource(memory.Source());
    opened.SetCellReader(reader.Reader());
    // Opened without watching: the ticker runs all the same.
    opened.Open(senc.Folder(), false);
    const auto state = opened.GetState();
    // Pin, load and unpin leave each cell loaded but unused, which is what the idle count covers:
    // 4 cells, 4 idle.
    for (const auto& [id, slot] : state->GetSlots()) {
        slot->Pin(*state, 0);
        slot->GetCell(*state, 0);
        slot->Unpin(*state, 0);
    }
    EXPECT_EQ(state->GetIdleCount(), 4u);
    // Raised only after the idle count has been checked, so that the trimming starts from all four
    // cells.
    memory.Set(95);
    // Half of 4, then half of 2, then the last one: three ticks.
    EXPECT_TRUE(PumpSencUntil([&] { return state->GetIdleCount() == 0; }, 5000));
    // At least one reading for each of the three ticks that take the count from 4 to 2, 1 and 0.
    EXPECT_GE(memory.Readings(), 3);
    for (const auto& [id, slot] : state->GetSlots())
        EXPECT_EQ(slot->GetLoadedCell(0), nullptr);
}

TEST(Senc, SampleCellsWrittenIntoASencLoadOnFirstUseAndAnswerLookupsByIdentifier)
{
    CTestSenc senc("qv_senc_samples");
    const fs::path data = fs::path(QV_SHARED_DATA) / "s57";
    const struct {
        SCellIdentifier id;
        fs::path base;
    } cells[] = {
        {SCellIdentifier(L"US5HA24M", 0x0105), data / "noaa_US5HA24M/US5HA24M/US5HA24M.000"},
        {SCellIdentifier(L"US4MD81M", 0x0104), data / "noaa_US4MD81M/US4MD81M/US4MD81M.000"},
    };
    std::map<std::wstring, std::pair<size_t, size_t>> counts;
    for (const auto& c : cells) {
        std::unique_ptr<s57::CCell> cell = s57test::AssembleSampleCell(c.base);
        // Set before WriteFile so that the file carries the product and usage under which the
        // directory lists the cell.
        cell->SetProductAndUsage(c.id.productAndUsage);
        senc.CellFolder(c.id);
        cell->WriteFile(s57::GetSencCurrentFileName(senc.Folder(), c.id).AsString());
        // The zero extent is a placeholder; the next two lines replace it with the extents from
        // the cell's own spatial index.
        s57::CCellDirectoryEntry entry = CTestSenc::Entry(c.id.name, c.id.productAndUsage, 0, 0, 0, 0);
        entry.extent = cell->GetSpatialIndex().CellExtent();
        entry.extentWithLights = cell->GetSpatialIndex().ExtentWithLights();
        senc.Add(entry);
        counts[c.id.name] = {cell->GetDiscreteFeatures().size(), cell->GetSlaveFeatures().size()};
    }
    senc.SaveDirectory();

    CSenc opened;
    opened.Open(senc.Folder(), false);
    std::set<uint16_t> usages;
    opened.GetInstalledUsages(usages);
    EXPECT_EQ(usages, (std::set<uint16_t>{0x0104, 0x0105}));
    const auto state = opened.GetState();
    for (const auto& c : cells) {
        CSencState::CCellSlot* slot = state->FindCellAccess(c.id);
        ASSERT_NE(slot, nullptr);
        EXPECT_NE(state->FindCellIndex(c.id.productAndUsage), nullptr);
        EXPECT_EQ(slot->GetLoadedCell(s57::CellVersion_Current), nullptr) << "nothing loads before it is asked for";
        slot->Pin(*state, s57::CellVersion_Current);
        s57::CCell* cell = slot->GetCell(*state, s57::CellVersion_Current);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(std::make_pair(cell->GetDiscreteFeatures().size(), cell->GetSlaveFeatures().size()),
                  counts[c.id.name]);
        // Only the current version was written for these cells, so asking for the previous one
        // gives null and not an exception.
        EXPECT_EQ(slot->GetCell(*state, s57::CellVersion_Previous), nullptr);
        // Every feature is found by its identifier, first among those
        // sharing it in the cell's order.
        s57::CCell::CFeatureIterator features(*cell, false);
        size_t asked = 0;
        // Looks up at most 200 features per cell to bound the running time.
        while (features.Next() && asked < 200) {
            // Several features of a cell can share an identifier, so the feature only has to be
            // among those found, and each one found must carry the identifier asked for.
            const std::vector<s57::CFeature*> found = cell->FindFeatures(features.Current()->Foid());
            EXPECT_NE(std::find(found.begin(), found.end(), features.Current()), found.end());
            for (const s57::CFeature* f : found)
                EXPECT_EQ(f->Foid(), features.Current()->Foid());
            ++asked;
        }
        EXPECT_EQ(cell->FindFeature(s57::SFoid{1, 0xFFFFFFFF, 1}), nullptr);
        slot->Unpin(*state, s57::CellVersion_Current);
        EXPECT_TRUE(state->IsIdle(slot, s57::CellVersion_Current));
    }
}

namespace {

// Runs senctool in a process of its own; its exit status.
int RunSencTool(const std::vector<std::string>& arguments, std::string& output)
{
    plat::proc::StartInfo info;
    info.program = QV_SENCTOOL_PATH;
    info.arguments = arguments;
    info.captureOutput = true;
    plat::proc::CProcess tool = plat::proc::CProcess::Start(info);
    // Reading comes before waiting, so a tool with much output cannot block on a full pipe.
    output = tool.ReadAllOutput();
    // A timeout becomes -1, which differs from the exit statuses 0 and 1 that the tests expect.
    return tool.Wait(std::chrono::seconds(300)).value_or(-1);
}

} // namespace

// The SENC of every sample set, installed by the importer's own tool, open
// while the tool installs one more cell.
TEST(Senc, TheSencOfAllSampleSetsOpensWatchesAnInstallAndLoadsTheNewCell)
{
    CTestSenc senc("qv_senc_samplesets");
    const std::string folder = plat::text::ToUtf8(senc.Folder().AsString());
    const fs::path data = fs::path(QV_SHARED_DATA) / "s57";
    std::string output;
    EXPECT_EQ(RunSencTool({"import", folder, (data / "ecdis_chart1").string()}, output), 0) << output;
    // One cell of the test sets has an update that skips a number and stays
    // out: the import's result is 2 (some cells failed), its exit status 1.
    EXPECT_EQ(RunSencTool({"import", folder, (data / "iho_s58").string()}, output), 1) << output;
    EXPECT_NE(output.find("Result 2"), std::string::npos) << output;
    // The base cell comes first and then its updates in number order, because each update builds
    // on the one before. ASSERT stops the test at the first that fails.
    for (const char* file : {"US4MD81M.000", "US4MD81M.001", "US4MD81M.002", "US4MD81M.003"})
        ASSERT_EQ(RunSencTool({"cellfile", folder, (data / "noaa_US4MD81M/US4MD81M" / file).string()}, output), 0)
            << output;

    CSenc opened;
    CCountingCellInterest cells;
    opened.AddCellInterest(cells);
    opened.Open(senc.Folder(), true);
    ASSERT_TRUE(opened.IsWatching());
    const std::shared_ptr<CSencState> before = opened.GetState();
    ASSERT_NE(before->GetDirectory(), nullptr);
    EXPECT_EQ(before->GetDirectory()->size(), 18u);
    EXPECT_EQ(before->GetSlots().size(), before->GetDirectory()->size()) << "one slot per directory entry";
    for (const auto& [id, entry] : *before->GetDirectory())
        EXPECT_NE(before->FindSlot(id), nullptr) << s57::DescribeCellIdentifier(id);
    std::set<uint16_t> usages;
    opened.GetInstalledUsages(usages);
    EXPECT_EQ(usages, (std::set<uint16_t>{0x0103, 0x0104, 0x0105}));
    const SCellIdentifier harbour(L"US5HA24M", 0x0105), chesapeake(L"US4MD81M", 0x0104);
    // Not installed yet, so finding this cell later can only come from the install made while the
    // SENC is open.
    EXPECT_EQ(before->FindSlot(harbour), nullptr);

    CCountingAreaInterest view;
    view.Register(opened);
    VisitCell(*before, view, chesapeake);
    CSencState::CCellSlot* held = before->FindSlot(chesapeake);
    ASSERT_NE(held->GetCell(*before, s57::CellVersion_Current), nullptr);

    ASSERT_EQ(RunSencTool({"cellfile", folder, (data / "noaa_US5HA24M/US5HA24M/US5HA24M.000").string()}, output), 0)
        << output;
    ASSERT_TRUE(PumpSencUntil([&] { return opened.GetState() != before; }, 3000)) << "seen within 3 s";
    const std::shared_ptr<CSencState> after = opened.GetState();
    // The 18 cells from before plus the one just installed.
    EXPECT_EQ(after->GetSlots().size(), 19u);
    const auto entry = opened.FindCellEntry(harbour);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->edition, 8);
    EXPECT_EQ(entry->updateNumber, 0);
    // The DSID's ISDT 20170829, a day (the importer keeps it at midday).
    EXPECT_LE(pvc::CDateTime::FromUtcFields(2017, 8, 29), entry->issueDate);
    EXPECT_LT(entry->issueDate, pvc::CDateTime::FromUtcFields(2017, 8, 30));
    EXPECT_EQ(view.replaced, 1);
    EXPECT_EQ(cells.changes, 2);
    EXPECT_EQ(held->GetUseCount(s57::CellVersion_Current), 1) << "the old state's cell stays pinned";
    EXPECT_NE(held->GetLoadedCell(s57::CellVersion_Current), nullptr);

    // Taken from the new state: the old one was built before the install and has no slot for this
    // cell.
    CSencState::CCellSlot* slot = after->FindSlot(harbour);
    ASSERT_NE(slot, nullptr);
    for (int kind : {s57::CellVersion_Current, s57::CellVersion_Coverage}) {
        slot->Pin(*after, kind);
        const s57::CCell* cell = slot->GetCell(*after, kind);
        ASSERT_NE(cell, nullptr) << kind;
        EXPECT_EQ(cell->GetEdition(), 8);
        EXPECT_FALSE(cell->GetDiscreteFeatures().empty());
        slot->Unpin(*after, kind);
    }
    EXPECT_EQ(slot->GetCell(*after, s57::CellVersion_Previous), nullptr) << "a first edition has no previous file";
    // The old state is still held by the test, so its slot can be checked after the pins are
    // released.
    view.Unregister();
    EXPECT_EQ(held->GetUseCount(s57::CellVersion_Current), 0);
}
