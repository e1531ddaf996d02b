/*
 * Tests the state that holds the cells of a SENC: how it fills slots and spatial indexes from a
 * directory, loads cell versions on demand and evicts idle ones under memory load. A version is
 * protected by Pin, fetched by GetCell and given back by Unpin; the last Unpin of a loaded version
 * puts it on the idle list, from which TrimCache takes the longest idle. Area interests hold such
 * pins over a longer time. In many tests a counting reader and a settable memory load stand in for
 * real files and memory, so that reads can be counted and evictions forced.
 */
#include <s57/store/SencState.h>

#include <env/ContextScope.h>
#include <qvx/AppRegistry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "SencStateTestSupport.h"

using s57::CCellDirectoryEntry;
using s57::CItemsToDelete;
using s57::CSencState;
using s57::SCellIdentifier;
using sencstatetest::CCountingReader;
using sencstatetest::CMemoryLoad;
using sencstatetest::CTestSenc;
using Slot = s57::CSencState::CCellSlot;
namespace fs = std::filesystem;

namespace {

// Gathers the state's log lines for comparison. The logger is given a plain pointer to it, and the
// tests declare it after the state, so they remove it from the logger before it goes out of scope.
class CStateLines : public qvx::CLogger::CDestination {
public:
    void Write(const std::wstring& text) override { lines.push_back(text); }
    std::vector<std::wstring> lines;
};

// Every slot in exactly the buckets a query from its start node reads: the
// path up to node 1 and the start node's descendants whose region meets it.
std::vector<const Slot*> SlotsAQueryReads(const CSencState::CCellIndex& index, const pvc::CGeoRect& query)
{
    std::vector<const Slot*> found;
    const int start = index.StartNode(query);
    auto take = [&](int node) {
        // A node may have no bucket. The slots are tested against the query again, because a
        // bucket on the path can hold cells that lie elsewhere in its region.
        if (const auto* bucket = index.Bucket(node))
            for (const Slot* slot : *bucket)
                if (slot->GetExtent().Intersects(query))
                    found.push_back(slot);
    };
    // Integer halving gives the parent, so node 26 leads through 13, 6 and 3 to 1, and 0 ends the
    // loop.
    for (int node = start; node >= 1; node /= 2)
        take(node);
    // Goes down one level at a time. A child whose region misses the query is dropped along with
    // everything below it, so a cell filed in the wrong branch goes unfound and fails the
    // comparison.
    std::vector<int> level{start};
    while (!level.empty()) {
        std::vector<int> next;
        for (int node : level)
            for (int child : {2 * node, 2 * node + 1})
                if (child < CSencState::CCellIndex::kNodeCount && index.NodeRect(child).Intersects(query)) {
                    take(child);
                    next.push_back(child);
                }
        level = std::move(next);
    }
    // Sorted for comparison with a sorted list of expected slots. Duplicates are kept, so a slot
    // filed in two of the visited buckets shows up as a difference.
    std::sort(found.begin(), found.end());
    return found;
}

// A state of `count` loaded versions that became idle in slot order.
struct SIdleState {
    // The folder, reader and memory source are declared before state, so the test's own reference
    // to the state is released first.
    CTestSenc senc{"qv_sencstate_trim"};
    CCountingReader reader;
    CMemoryLoad memory;
    std::shared_ptr<CSencState> state;
    std::vector<Slot*> slots;

    // Names run from GB4X1000 upward, so name order equals the order of i, and slots[0] ends up as
    // the version idle longest.
    explicit SIdleState(int count)
    {
        for (int i = 0; i < count; ++i)
            senc.Add(CTestSenc::Entry(L"GB4X" + std::to_wstring(1000 + i), 0x0104, 50 + i * 0.1, 50 + i * 0.1 - 0.05,
                                      1, 0.5));
        senc.SaveDirectory();
        state = std::make_shared<CSencState>(senc.Folder(), L"", 0, memory.Source(), reader.Reader());
        // Slot order is name order; make them idle in that order.
        for (const auto& [id, slot] : state->GetSlots()) {
            slots.push_back(slot.get());
            // A version becomes idle when its last pin goes, not by being loaded, so each one is
            // pinned, loaded and unpinned in turn.
            slot->Pin(*state, 0);
            EXPECT_NE(slot->GetCell(*state, 0), nullptr);
            slot->Unpin(*state, 0);
        }
    }
    // Gives the indexes of the slots whose current version is in memory. GetLoadedCell reports
    // without loading, so looking does not change what is measured.
    std::vector<int> Loaded() const
    {
        std::vector<int> loaded;
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i]->GetLoadedCell(0))
                loaded.push_back(static_cast<int>(i));
        return loaded;
    }
};

} // namespace

TEST(SencState, FilledFromTheDirectoryWithSlotsIndexesAndWorldShorelineScales)
{
    CTestSenc senc("qv_sencstate_fill");
    senc.Add(CTestSenc::Entry(L"US5HA24M", 0x0105, 20.96, 20.78, -156.60, -156.75));
    senc.Add(CTestSenc::Entry(L"US4MD81M", 0x0104, 39.0, 38.5, -76.2, -76.6));
    // No extent: a slot, but in no index.
    CCellDirectoryEntry empty = CTestSenc::Entry(L"US4XX01M", 0x0104, 0, 0, 0, 0);
    empty.extent.SetEmpty();
    senc.Add(empty);
    // Compilation scales at or below the limit are left out, except 0 and 1.
    senc.Add(CTestSenc::Entry(L"US3COAST", 0x0103, 40, 30, -70, -80, 20000));
    // This cell and the next pass the limit, so 0x0103 stays an installed usage although US3COAST
    // is left out.
    senc.Add(CTestSenc::Entry(L"US3ZERO0", 0x0103, 40, 30, -70, -80, 0));
    senc.Add(CTestSenc::Entry(L"US3ONE00", 0x0103, 40, 30, -70, -80, 1));
    // World vector shoreline: the first entry of a usage fills its place.
    for (auto [name, value, scale] : {std::tuple{L"WVS1A", 0x1901, 3000000}, std::tuple{L"WVS1B", 0x1901, 9},
                                      std::tuple{L"WVS3A", 0x1903, 1000000}}) {
        // The compilation scale of 3000000 keeps these entries above the limit; the shoreline
        // scale under test is the separate wvsBandValue.
        CCellDirectoryEntry e = CTestSenc::Entry(name, static_cast<uint16_t>(value), 10, -10, 10, -10, 3000000);
        e.wvsBandValue = scale;
        senc.Add(e);
    }
    senc.AddUnreadable(SCellIdentifier(L"US5BAD01", 0x0105));
    senc.SaveDirectory();

    // The limit of 20000 is exactly the scale of US3COAST, so this covers the boundary case.
    const auto state = std::make_shared<CSencState>(senc.Folder(), L"", 20000);
    EXPECT_EQ(state->GetFolder(), senc.Folder());
    EXPECT_EQ(state->GetDirectoryTitle(), L"");
    ASSERT_NE(state->GetDirectory(), nullptr);
    std::vector<std::wstring> names;
    for (const auto& [id, slot] : state->GetSlots()) {
        names.push_back(id.name);
        EXPECT_EQ(slot->GetIdentifier(), id);
        for (int kind = 0; kind < 3; ++kind) {
            EXPECT_EQ(slot->GetUseCount(kind), 0);
            EXPECT_EQ(slot->GetLoadedCell(kind), nullptr);
        }
    }
    // Slots come out in identifier order, not in the order in which the cells were added.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"US3ONE00", L"US3ZERO0", L"US4MD81M", L"US4XX01M", L"US5HA24M",
                                                L"WVS1A", L"WVS1B", L"WVS3A"}));
    EXPECT_EQ(state->GetInstalledUsages(), (std::set<uint16_t>{0x0103, 0x0104, 0x0105, 0x1901, 0x1903}));
    // Holds the cell recorded as unreadable; US3COAST, left out for its scale, does not appear
    // here.
    EXPECT_EQ(state->GetUnusedCells(), (std::set<SCellIdentifier>{SCellIdentifier(L"US5BAD01", 0x0105)}));
    // The place in the vector is the low byte of the usage value: 0x1901 fills place 1 and 0x1903
    // place 3, while places 0 and 2 stay 0. WVS1B came second for its usage, so its 9 is ignored.
    EXPECT_EQ(state->GetWvsScales(), (std::vector<uint32_t>{0, 3000000, 0, 1000000}));

    EXPECT_EQ(state->FindCellAccess(SCellIdentifier(L"US3COAST", 0x0103)), nullptr);
    // Name and usage together identify a cell, so a known name under another usage finds nothing.
    EXPECT_EQ(state->FindCellAccess(SCellIdentifier(L"US5HA24M", 0x0104)), nullptr);
    ASSERT_NE(state->FindCellEntry(SCellIdentifier(L"US3COAST", 0x0103)), nullptr) << "in the directory all the same";
    EXPECT_EQ(state->FindSlot(SCellIdentifier(L"US5HA24M", 0x0105)),
              state->FindCellAccess(SCellIdentifier(L"US5HA24M", 0x0105)));

    // The empty-extent cell has a slot in no bucket of its usage's index.
    const Slot* noExtent = state->FindSlot(SCellIdentifier(L"US4XX01M", 0x0104));
    ASSERT_NE(noExtent, nullptr);
    const auto* index = state->FindCellIndex(0x0104);
    ASSERT_NE(index, nullptr);
    // Collects the content of all buckets. US4MD81M must be the sole entry, which shows that the
    // cell without extent was filed nowhere.
    std::vector<const Slot*> filed;
    for (int node = 1; node < CSencState::CCellIndex::kNodeCount; ++node)
        if (const auto* bucket = index->Bucket(node))
            filed.insert(filed.end(), bucket->begin(), bucket->end());
    EXPECT_EQ(filed, (std::vector<const Slot*>{state->FindSlot(SCellIdentifier(L"US4MD81M", 0x0104))}));
    EXPECT_EQ(state->FindCellIndex(0x0106), nullptr);

    // A second registration of a cell keeps its slot.
    Slot* first = state->FindSlot(SCellIdentifier(L"US5HA24M", 0x0105));
    EXPECT_EQ(state->AddCell(SCellIdentifier(L"US5HA24M", 0x0105)), first);
    // A cell that is absent from the directory gets no slot.
    EXPECT_EQ(state->AddCell(SCellIdentifier(L"NOSUCH", 0x0105)), nullptr);
}

TEST(SencState, DirectoryTitlesMissingAndDamagedDirectoriesAndTheEmptyState)
{
    CTestSenc senc("qv_sencstate_dirs");
    senc.Add(CTestSenc::Entry(L"GB5X01SW", 0x0105, 50.5, 50.4, -1.0, -1.2));
    senc.SaveDirectory(L"provider_1");

    // The title picks which directory is opened. So far the folder holds the one for provider_1,
    // which is why the same folder with an empty title finds none below.
    const CSencState provider(senc.Folder(), L"provider_1", 0);
    EXPECT_EQ(provider.GetDirectoryTitle(), L"provider_1");
    EXPECT_EQ(provider.GetSlots().size(), 1u);

    // The SENC's own directory is missing: no directory, no cells.
    const CSencState missing(senc.Folder(), L"", 0);
    EXPECT_EQ(missing.GetDirectory(), nullptr);
    EXPECT_TRUE(missing.GetSlots().empty());
    EXPECT_TRUE(missing.GetUnusedCells().empty());
    EXPECT_EQ(missing.FindCellEntry(SCellIdentifier(L"GB5X01SW", 0x0105)), nullptr);

    // A damaged directory: no cells, nothing left on the context trail.
    std::ofstream(senc.Path() / "directory" / "quarvane.directory", std::ios::binary) << "\x01\xff\xff\xff\x7f";
    const CSencState damaged(senc.Folder(), L"", 0);
    EXPECT_TRUE(damaged.GetSlots().empty());
    // The failed read must take its context entries off again, so that they do not turn up with
    // later errors.
    EXPECT_TRUE(env::ThreadContextTrail().empty());

    // A title that would leave the directory folder names no file.
    const CSencState climbing(senc.Folder(), L"../provider_1", 0);
    EXPECT_TRUE(climbing.GetSlots().empty());

    // Braces, because with parentheses the line would declare a function.
    const CSencState closed{file::CFolderName()};
    EXPECT_TRUE(closed.GetFolder().IsEmpty());
    EXPECT_TRUE(closed.GetSlots().empty());
    // No shoreline cells are installed, so there is no usage to offer and the answer is 0.
    EXPECT_EQ(closed.GetWvsUsageForScale(100000), 0);
}

TEST(SencState, MemoryThresholdComesFromTheCacheSettings)
{
    CTestSenc senc("qv_sencstate_threshold");
    // 70 applies while no setting is stored, so this has to run before the write below.
    EXPECT_EQ(CSencState(senc.Folder()).GetThreshold(), 70);
    ASSERT_TRUE(qvx::WriteApplicationProfileString(L"Cache", L"Memory threshold", L"55"));
    EXPECT_EQ(CSencState::GetMemoryThreshold(), 55);
    EXPECT_EQ(CSencState(senc.Folder()).GetThreshold(), 55);
}

TEST(SencState, WorldShorelineUsageForAScale)
{
    CTestSenc senc("qv_sencstate_wvs");
    for (auto [name, value, scale] : {std::tuple{L"WVS0", 0x1900, 0}, std::tuple{L"WVS1", 0x1901, 3000000},
                                      std::tuple{L"WVS2", 0x1902, 1000000}}) {
        CCellDirectoryEntry e = CTestSenc::Entry(name, static_cast<uint16_t>(value), 10, -10, 10, -10, 0);
        // Usage 0 gets a shoreline scale of 0. That is not above any display scale, yet the first
        // row expects usage 1, so a zero scale must not count as a match.
        e.wvsBandValue = scale;
        senc.Add(e);
    }
    senc.SaveDirectory();
    const CSencState state(senc.Folder(), L"", 0);
    // For 2000000, usage 1 with 3000000 is above the display scale and usage 2 with 1000000 is
    // not, so 2 is the answer.
    const struct {
        uint32_t scale;
        uint8_t usage;
    } rows[] = {
        {5000000, 1}, // the first usage whose scale is not above the display scale
        {3000000, 1}, // equal counts
        {2000000, 2},
        {500000, 2},  // none at or below: the last usage
    };
    for (const auto& r : rows)
        EXPECT_EQ(state.GetWvsUsageForScale(r.scale), r.usage) << r.scale;
}

TEST(SencState, CellIndexNodesAndStartNodes)
{
    // Built without cells, as the region of a node depends on its number alone.
    const CSencState::CCellIndex index;
    EXPECT_EQ(index.NodeRect(1), pvc::CGeoRect::WholeWorld());
    // Longitude is halved first, then latitude.
    EXPECT_EQ(index.NodeRect(2), pvc::CGeoRect(900000000, -900000000, -1, -1800000000));
    // Rectangles are given as north, south, east, west in units of 1e-7 degree. The lower half
    // ends at -1 and the upper one starts at 0, so the two share no point and a boundary belongs
    // to one of them.
    EXPECT_EQ(index.NodeRect(3), pvc::CGeoRect(900000000, -900000000, 1800000000, 0));
    EXPECT_EQ(index.NodeRect(4), pvc::CGeoRect(-1, -900000000, -1, -1800000000));
    // The deepest level: 64 columns of 5.625 degrees by 32 rows of 5.625.
    EXPECT_EQ(index.NodeRect(2048), pvc::CGeoRect(-843750001, -900000000, -1743750001, -1800000000));
    // Node 2048 is eleven halvings down, six of longitude and five of latitude: 360 / 64 and 180 /
    // 32 both give 5.625 degrees, or 56250000 units. Nodes 2048 to 4095 form this level.
    EXPECT_EQ(index.NodeRect(4095), pvc::CGeoRect(900000000, 843750000, 1800000000, 1743750000));

    const struct {
        pvc::CGeoRect query;
        const char* why;
    } wholeLongitudes[] = {
        {pvc::CGeoRect::WholeWorld(), "whole world"},
        {pvc::CGeoRect::FromAngles(10, -10, 180, -180), "every longitude, a narrow band of latitude"},
        {pvc::CGeoRect::FromAngles(10, 5, -175, 175), "across the 180th meridian"},
    };
    for (const auto& r : wholeLongitudes)
        EXPECT_EQ(index.StartNode(r.query), 1) << r.why;
    EXPECT_EQ(index.StartNode(pvc::CGeoRect::FromAngles(1, -1, 1, -1)), 1) << "across both halves";
    // The path is 1, then 3 for the east, 6 for the south, 13 for longitudes 90 to 180 and 26 for
    // latitudes -90 to -45. The next split is at longitude 135, which the query spans, so it stops
    // there.
    EXPECT_EQ(index.StartNode(pvc::CGeoRect::FromAngles(-80, -89, 179, 91)), 26)
        << "east half, south half, east quarter, southern eighth; meets both of 26's children";

    // Elsewhere: the smallest node whose region holds the query.
    std::mt19937 random(6128);
    std::uniform_real_distribution<double> lat(-89, 89), lon(-179, 179), size(0.0001, 30);
    for (int q = 0; q < 500; ++q) {
        const double n = lat(random), w = lon(random);
        // The clamps keep the query north of the pole and west of the 180th meridian; a query
        // across that meridian would start at node 1 even if it were small.
        const auto query = pvc::CGeoRect::FromAngles(n, std::max(-90.0, n - size(random)),
                                                     std::min(179.9, w + size(random)), w);
        const int node = index.StartNode(query);
        ASSERT_TRUE(node >= 1 && node < CSencState::CCellIndex::kNodeCount) << query.ToText();
        EXPECT_TRUE(index.NodeRect(node).ContainsRect(query)) << query.ToText() << " node " << node;
        // Nodes from 2048 on have no children to compare with. Above them neither half may contain
        // the query, or the start node would not be the smallest.
        if (node < 2048) {
            EXPECT_FALSE(index.NodeRect(2 * node).ContainsRect(query) ||
                         index.NodeRect(2 * node + 1).ContainsRect(query))
                << query.ToText() << " node " << node;
        }
    }
}

TEST(SencState, EveryCellIsFoundByEveryQueryThatMeetsItAndSplitsKeepTheRules)
{
    CTestSenc senc("qv_sencstate_index");
    std::mt19937 random(46);
    std::uniform_real_distribution<double> lat(-85, 85), lon(-180, 180), size(0.01, 8);
    // Every tenth cell can be up to 48 degrees wide instead of 8, so some cells span several
    // regions and have to stay high in the tree.
    for (int i = 0; i < 400; ++i) {
        const double n = lat(random), w = lon(random);
        const double s = n - size(random);
        double e = w + size(random) * (i % 10 == 0 ? 6 : 1);
        // An east edge of 183 becomes -177, which is less than the west edge; that is how a
        // rectangle across the meridian is written.
        if (e > 180)
            e -= 360; // across the 180th meridian
        senc.Add(CTestSenc::Entry(L"C" + std::to_wstring(10000 + i), 0x0103, n, s, e, w));
    }
    senc.SaveDirectory();
    const CSencState state(senc.Folder(), L"", 0);
    const auto* index = state.FindCellIndex(0x0103);
    ASSERT_NE(index, nullptr);

    // Each slot is filed once; a slot stays in a split node only when it meets
    // both children.
    std::map<const Slot*, int> filed;
    int splits = 0;
    for (int node = 1; node < CSencState::CCellIndex::kNodeCount; ++node) {
        const auto* bucket = index->Bucket(node);
        if (!bucket)
            continue;
        // No bucket may lie beyond HighestNode, so a walk over the nodes can end there.
        EXPECT_LE(node, index->HighestNode());
        splits += index->IsSplit(node) ? 1 : 0;
        for (const Slot* slot : *bucket) {
            ++filed[slot];
            // The deepest nodes have no children to pass slots to, so the rule is checked above
            // them.
            if (index->IsSplit(node) && node < 2048) {
                const bool a = slot->GetExtent().Intersects(index->NodeRect(2 * node));
                const bool b = slot->GetExtent().Intersects(index->NodeRect(2 * node + 1));
                EXPECT_EQ(a, b) << "node " << node;
            }
        }
    }
    // Guards the test itself: without a fair number of splits the rule above would hardly be
    // exercised.
    EXPECT_GT(splits, 5);
    // All 400 cells are in the index and, by the counts that follow, each in one bucket; a second
    // filing could make a query return a cell twice.
    EXPECT_EQ(filed.size(), 400u);
    for (const auto& [slot, count] : filed)
        EXPECT_EQ(count, 1);

    std::uniform_real_distribution<double> qsize(0.001, 40);
    for (int q = 0; q < 300; ++q) {
        const double n = lat(random), w = lon(random);
        double e = w + qsize(random);
        if (e > 180)
            e -= 360;
        const auto query = pvc::CGeoRect::FromAngles(n, n - qsize(random) / 2, e, w);
        // The reference answer comes from testing each slot directly, with no help from the index.
        std::vector<const Slot*> expected;
        for (const auto& [id, slot] : state.GetSlots())
            if (slot->GetExtent().Intersects(query))
                expected.push_back(slot.get());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SlotsAQueryReads(*index, query), expected) << query.ToText();
    }
}

TEST(SencState, CellsLoadOnceUnderTheSlotLockAndGoIdleWhenTheLastUserLetsGo)
{
    CTestSenc senc("qv_sencstate_access");
    const SCellIdentifier id(L"US5HA24M", 0x0105);
    senc.Add(CTestSenc::Entry(id.name, id.productAndUsage, 20.96, 20.78, -156.60, -156.75));
    senc.SaveDirectory();
    CCountingReader reader;
    CMemoryLoad memory;
    CSencState state(senc.Folder(), L"", 0, memory.Source(), reader.Reader());
    Slot* slot = state.FindSlot(id);
    ASSERT_NE(slot, nullptr);
    const file::CFileName current = s57::GetSencCurrentFileName(senc.Folder(), id);

    // Two threads ask for the unloaded version at once: one read, one cell.
    reader.SetDelay(100);
    s57::CCell* seen[2] = {};
    {
        // The delay set on the reader keeps the first load busy while the other thread asks, so
        // the two requests overlap and a count of one read shows that the second waited for the
        // first.
        std::thread a([&] { seen[0] = slot->GetCell(state, 0); });
        std::thread b([&] { seen[1] = slot->GetCell(state, 0); });
        // Both threads are joined before seen is read, so their writes are visible here without a
        // lock.
        a.join();
        b.join();
    }
    reader.SetDelay(0);
    EXPECT_EQ(reader.Calls(current), 1);
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(slot->GetLoadedCell(0), seen[0]);
    // Loaded while nobody pinned it: not idle until pinned and unpinned.
    EXPECT_FALSE(state.IsIdle(slot, 0));

    // Pin twice, unpin once: still in use; the last unpin makes it idle.
    slot->Pin(state, 0);
    // Pins are counted. After two pins and one unpin the count is 1, and the version is neither
    // idle nor a reason to trim.
    slot->Pin(state, 0);
    slot->Unpin(state, 0);
    EXPECT_FALSE(state.IsIdle(slot, 0));
    EXPECT_FALSE(state.IsTrimPending());
    slot->Unpin(state, 0);
    EXPECT_TRUE(state.IsIdle(slot, 0));
    EXPECT_TRUE(state.IsTrimPending());
    // Idle does not mean unloaded: the cell stays in memory until a trim takes it.
    EXPECT_EQ(slot->GetLoadedCell(0), seen[0]);
    // A new pin takes it off the idle list without reading again.
    slot->Pin(state, 0);
    EXPECT_FALSE(state.IsIdle(slot, 0));
    EXPECT_EQ(slot->GetCell(state, 0), seen[0]);
    EXPECT_EQ(reader.Calls(current), 1);
    slot->Unpin(state, 0);
    // An unpin without a pin changes nothing.
    slot->Unpin(state, 0);
    // The extra unpin must not push the count below zero or list the version as idle a second
    // time.
    EXPECT_EQ(slot->GetUseCount(0), 0);
    EXPECT_EQ(state.GetIdleCount(), 1u);
}

TEST(SencState, AnUnreadableVersionIsAbsentReadAgainEachTimeAndLoggedOnce)
{
    CTestSenc senc("qv_sencstate_fail");
    const SCellIdentifier id(L"US4MD81M", 0x0104);
    senc.Add(CTestSenc::Entry(id.name, id.productAndUsage, 39.0, 38.5, -76.2, -76.6));
    senc.SaveDirectory();
    CCountingReader reader;
    // An empty memory source will do, as this test does not trim.
    CSencState state(senc.Folder(), L"", 0, {}, reader.Reader());
    CStateLines log;
    state.GetLogger().SetDestination(CSencState::kLogDestination, &log);
    Slot* slot = state.FindSlot(id);
    const file::CFileName previous = s57::GetSencPreviousFileName(senc.Folder(), id);
    // Failing the previous version alone leaves the current one readable for the end of the test.
    reader.FailFor(previous);

    slot->Pin(state, 1);
    EXPECT_EQ(slot->GetCell(state, 1), nullptr);
    EXPECT_EQ(slot->GetCell(state, 1), nullptr);
    EXPECT_EQ(reader.Calls(previous), 2) << "each request reads the file again";
    EXPECT_TRUE(env::ThreadContextTrail().empty());
    // Two failed requests give one line, so a cell that is asked for often does not flood the log.
    // This is an ASSERT because the checks below index into the list.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(L"Unable to open file"), std::wstring::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(L"Loading cell"), std::wstring::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(previous.AsString()), std::wstring::npos) << log.lines[0];
    // Never loaded: the last unpin puts nothing on the idle list.
    slot->Unpin(state, 1);
    EXPECT_EQ(slot->GetUseCount(1), 0);
    EXPECT_FALSE(state.IsIdle(slot, 1));
    EXPECT_FALSE(state.IsTrimPending());

    // Other versions of the cell still load; their first failure would be
    // logged on its own.
    EXPECT_NE(slot->GetCell(state, 0), nullptr);
    EXPECT_EQ(log.lines.size(), 1u);
    state.GetLogger().RemoveDestination(CSencState::kLogDestination);
}

TEST(SencState, TrimEvictsTheLongestIdleQuarterOrHalfByHowFarTheLoadIsOver)
{
    // evicted holds slot indexes, where 0 is idle longest. With ten idle versions at load 75, 10 /
    // 4 gives 2, so slots 0 and 1 go; at load 90 half of them go, which is 0 to 4.
    const struct {
        int idle;
        uint32_t load;
        std::vector<int> evicted;
        const char* why;
    } rows[] = {
        {10, 75, {0, 1}, "5 over: a quarter (10 / 4)"},
        {10, 80, {0, 1}, "10 over: still a quarter"},
        {10, 90, {0, 1, 2, 3, 4}, "20 over: a half"},
        {3, 71, {0}, "3 / 4 is 0, at least one"},
        {10, 70, {}, "at the threshold: nothing"},
    };
    for (const auto& r : rows) {
        SIdleState s(r.idle);
        // The loads in the table are measured from this threshold, so the test stops if the
        // setting yields another one.
        ASSERT_EQ(s.state->GetThreshold(), 70);
        s.memory.Set(r.load);
        s.state->TrimCache();
        EXPECT_FALSE(s.state->IsTrimPending());
        EXPECT_EQ(s.state->GetLastMemoryLoad(), static_cast<int32_t>(r.load));
        std::vector<int> loaded;
        for (int i = 0; i < r.idle; ++i)
            if (std::find(r.evicted.begin(), r.evicted.end(), i) == r.evicted.end())
                loaded.push_back(i);
        EXPECT_EQ(s.Loaded(), loaded) << r.why;
        EXPECT_EQ(s.state->GetIdleCount(), loaded.size()) << r.why;
        // An evicted version loads again on the next request.
        if (!r.evicted.empty()) {
            // Slot 0 is idle longest and so is among those evicted. Asking for it adds one read to
            // the initial one per slot.
            EXPECT_NE(s.slots[0]->GetCell(*s.state, 0), nullptr);
            EXPECT_EQ(s.reader.Total(), r.idle + 1);
        }
    }
}

TEST(SencState, TrimNeverTouchesVersionsInUseAndReadsNoLoadWithNothingIdle)
{
    SIdleState s(6);
    // 99 is 29 over the threshold, so a trim evicts as long as something is idle.
    s.memory.Set(99);
    // Pinned again: off the idle list, never evicted however high the load.
    for (int i : {0, 1, 2})
        s.slots[i]->Pin(*s.state, 0);
    // Slots 3, 4 and 5 are idle and each trim takes at least one, so three rounds are enough to
    // empty the list.
    for (int round = 0; round < 3; ++round)
        s.state->TrimCache();
    EXPECT_EQ(s.Loaded(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s.state->GetIdleCount(), 0u);
    // The count is taken here because the earlier trims have already read the load.
    const int readings = s.memory.Readings();
    s.state->TrimCache();
    EXPECT_EQ(s.memory.Readings(), readings) << "no idle version: no memory reading";

    // A version chosen while idle but in use by the time it is evicted stays.
    s.slots[0]->UnloadIfUnused(*s.state, 0);
    // Both calls are made directly on a pinned slot, which reproduces a pin that arrives after a
    // trim has chosen the version. They have to respect the use count at that moment.
    s.slots[0]->Evict(*s.state, 0);
    EXPECT_NE(s.slots[0]->GetLoadedCell(0), nullptr);
    for (int i : {0, 1, 2})
        s.slots[i]->Unpin(*s.state, 0);
    // The versions survived, so giving back the pins makes them idle again.
    EXPECT_EQ(s.state->GetIdleCount(), 3u);
}

TEST(SencState, ItemsToDeleteKeepsTheEarliestEntries)
{
    // With room for two, 5 and 3 fit and 4 displaces 5. Then 9 is later than everything held and
    // the second 4 brings nothing earlier, so both are refused; 1 displaces 4 and leaves 1 and 3.
    CItemsToDelete items(2);
    auto entry = [](uint64_t order) {
        CItemsToDelete::SEntry e;
        e.order = order;
        e.identifier = SCellIdentifier(L"C" + std::to_wstring(order), 0x0105);
        return e;
    };
    const struct {
        uint64_t order;
        bool taken;
    } rows[] = {{5, true}, {3, true}, {4, true}, {9, false}, {4, false}, {1, true}};
    for (const auto& r : rows)
        EXPECT_EQ(items.Add(entry(r.order)), r.taken) << r.order;
    std::vector<uint64_t> held;
    for (const auto& [order, e] : items.Entries())
        held.push_back(order);
    EXPECT_EQ(held, (std::vector<uint64_t>{1, 3}));
    // A capacity of 0 is raised to 1.
    EXPECT_EQ(CItemsToDelete(0).Capacity(), 1u);
}

namespace {

// Counts replacement notices. onReplaced runs inside the notice, which lets a test change the
// registrations while the state is still going through them.
class CTestInterest : public s57::CSencAreaInterest {
public:
    void OnStateReplaced(std::nullptr_t) override
    {
        ++replaced;
        if (onReplaced)
            onReplaced();
    }
    int replaced = 0;
    std::function<void()> onReplaced;
};

// Four cells, none pinned or loaded at the start, so the use counts show just the pins that a
// visit adds and an interest keeps.
struct SInterestState {
    CTestSenc senc{"qv_sencstate_interest"};
    CCountingReader reader;
    CMemoryLoad memory;
    std::shared_ptr<CSencState> state;
    std::vector<Slot*> slots;

    SInterestState()
    {
        for (int i = 0; i < 4; ++i)
            senc.Add(CTestSenc::Entry(L"GB5X" + std::to_wstring(1000 + i), 0x0105, 51, 50, i + 1.0, i + 0.5));
        senc.SaveDirectory();
        state = std::make_shared<CSencState>(senc.Folder(), L"", 0, memory.Source(), reader.Reader());
        for (const auto& [id, slot] : state->GetSlots())
            slots.push_back(slot.get());
    }
    // One pass: pins each visited cell in all three kinds, as the cells
    // iterator does, and loads its current version.
    std::vector<Slot*> Visit(std::initializer_list<int> which)
    {
        // The pins go along with the returned list: UpdateInterest either keeps them for the
        // interest or gives them back. A slot named twice is pinned twice and listed twice.
        std::vector<Slot*> visited;
        for (int i : which) {
            for (int kind = 0; kind < 3; ++kind)
                slots[i]->Pin(*state, kind);
            slots[i]->GetCell(*state, 0);
            visited.push_back(slots[i]);
        }
        return visited;
    }
    // Returns the use counts of the current versions and checks that the other two kinds match,
    // since an interest takes and releases all three together.
    std::vector<int> Counts() const
    {
        std::vector<int> counts;
        for (const Slot* slot : slots) {
            counts.push_back(slot->GetUseCount(0));
            EXPECT_EQ(slot->GetUseCount(1), slot->GetUseCount(0));
            EXPECT_EQ(slot->GetUseCount(2), slot->GetUseCount(0));
        }
        return counts;
    }
    std::vector<int> Held(const s57::CSencAreaInterest& interest) const
    {
        std::vector<int> held;
        for (const Slot* slot : state->GetInterestCells(interest))
            held.push_back(static_cast<int>(std::find(slots.begin(), slots.end(), slot) - slots.begin()));
        // The order in which an interest holds its cells is not part of the test, hence the sort.
        std::sort(held.begin(), held.end());
        return held;
    }
};

} // namespace

TEST(SencState, AnInterestKeepsExactlyOneSetOfPinsOnTheCellsItHolds)
{
    SInterestState s;
    CTestInterest interest;

    // Never registered: every visited cell is let go again.
    s.state->UpdateInterest(interest, s.Visit({0, 1}), false);
    EXPECT_EQ(s.Counts(), (std::vector<int>{0, 0, 0, 0}));
    // Offering cells does not register an interest as a side effect.
    EXPECT_FALSE(s.state->HasInterest(interest));

    s.state->RegisterInterest(interest, s.state);
    // Registering twice is the same as once: a single UnregisterInterest at the end is enough, and
    // the next one returns false.
    s.state->RegisterInterest(interest, s.state);
    EXPECT_EQ(interest.GetState(), s.state);
    s.state->UpdateInterest(interest, s.Visit({0, 1}), false);
    EXPECT_EQ(s.Counts(), (std::vector<int>{1, 1, 0, 0}));
    // Visited again and once more twice in one pass: still one set each.
    s.state->UpdateInterest(interest, s.Visit({1, 2, 2}), false);
    // The visit raised the counts to 1, 2, 2, 0. The interest already held cell 1 and needs one
    // set for cell 2, so one set of each is given back.
    EXPECT_EQ(s.Counts(), (std::vector<int>{1, 1, 1, 0})) << "release others off: cell 0 stays held";
    EXPECT_EQ(s.Held(interest), (std::vector<int>{0, 1, 2}));
    s.state->UpdateInterest(interest, s.Visit({3}), true);
    // What the pass did not visit is let go, so cells 0, 1 and 2 drop to 0 and become idle.
    EXPECT_EQ(s.Counts(), (std::vector<int>{0, 0, 0, 1})) << "release others on";
    EXPECT_EQ(s.Held(interest), (std::vector<int>{3}));
    // Released cells are idle and may be trimmed; the held one is not.
    s.memory.Set(100);
    // Three cells are idle and each trim takes at least one, so three trims reach them all.
    s.state->TrimCache();
    s.state->TrimCache();
    s.state->TrimCache();
    EXPECT_EQ(s.slots[0]->GetLoadedCell(0), nullptr);
    EXPECT_NE(s.slots[3]->GetLoadedCell(0), nullptr);

    // Unregistering releases the pins still held, here those of cell 3.
    EXPECT_TRUE(s.state->UnregisterInterest(interest));
    EXPECT_EQ(interest.GetState(), nullptr);
    EXPECT_EQ(s.Counts(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(s.state->UnregisterInterest(interest));
}

TEST(SencState, ReplacementReachesEveryInterestAlsoWhenOneLeavesDuringIt)
{
    SInterestState s;
    // Declared after s, so they are destroyed before the fixture and its cells.
    CTestInterest a, b, c;
    for (CTestInterest* i : {&a, &b, &c})
        s.state->RegisterInterest(*i, s.state);
    s.state->UpdateInterest(b, s.Visit({1}), true);
    // b leaves while the state is still sending notices. The total of three afterwards shows that
    // its departure neither skipped nor repeated one.
    b.onReplaced = [&] { b.Unregister(); };
    s.state->NotifyReplaced();
    EXPECT_EQ(a.replaced + b.replaced + c.replaced, 3);
    EXPECT_FALSE(s.state->HasInterest(b));
    EXPECT_EQ(s.Counts(), (std::vector<int>{0, 0, 0, 0}));
    {
        // The scope ends the life of d without a call to Unregister, so its destructor has to
        // release the pins on cell 2.
        CTestInterest d;
        s.state->RegisterInterest(d, s.state);
        s.state->UpdateInterest(d, s.Visit({2}), true);
        EXPECT_EQ(s.Counts(), (std::vector<int>{0, 0, 1, 0}));
    }
    // The interest's end unregistered it and released its cells.
    EXPECT_EQ(s.Counts(), (std::vector<int>{0, 0, 0, 0}));
    // The end of d leaves the other registrations in place.
    EXPECT_TRUE(s.state->HasInterest(a));
}

TEST(SencState, StressPinLoadAndUnpinWhileTheTrimRunsAtHighLoad)
{
    CTestSenc senc("qv_sencstate_stress");
    for (int i = 0; i < 24; ++i)
        senc.Add(CTestSenc::Entry(L"ST" + std::to_wstring(100 + i), 0x0105, 10 + i, 9 + i, 10, 9));
    senc.SaveDirectory();
    CCountingReader reader;
    CMemoryLoad memory;
    // A constant load of 100 lets the trims keep evicting while the users load, which is what
    // brings the two into conflict.
    memory.Set(100);
    auto state = std::make_shared<CSencState>(senc.Folder(), L"", 0, memory.Source(), reader.Reader());
    std::vector<Slot*> slots;
    for (const auto& [id, slot] : state->GetSlots())
        slots.push_back(slot.get());
    // One version of one cell never reads.
    reader.FailFor(s57::GetSencPreviousFileName(senc.Folder(), slots[5]->GetIdentifier()));

    std::atomic<bool> stop{false};
    // The threads count problems here, and the main thread checks the number once at the end.
    std::atomic<int> nullWhilePinned{0};
    std::thread trimmer([&] {
        while (!stop.load()) {
            state->TrimCache();
            // The pause gives the users time to load something between two trims.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::vector<std::thread> users;
    // t is captured by value because the loop variable changes while the threads run. It also
    // seeds a generator per thread, as sharing one would be a data race.
    for (int t = 0; t < 6; ++t)
        users.emplace_back([&, t] {
            std::mt19937 random(static_cast<unsigned>(t));
            for (int round = 0; round < 3000; ++round) {
                Slot* slot = slots[random() % slots.size()];
                const int kind = static_cast<int>(random() % 3);
                // The pin comes before GetCell. The other way round, a trim could evict the cell
                // between loading and pinning and leave a dangling pointer.
                slot->Pin(*state, kind);
                s57::CCell* cell = slot->GetCell(*state, kind);
                // A null is expected for the previous version of slot 5 alone, whose file is set
                // to fail.
                if (!cell && !(slot == slots[5] && kind == 1))
                    ++nullWhilePinned;
                // While pinned the cell stays.
                if (cell && slot->GetLoadedCell(kind) != cell)
                    ++nullWhilePinned;
                slot->Unpin(*state, kind);
            }
        });
    for (auto& u : users)
        u.join();
    // The trimmer stops after the last user is done, so trims run against users to the end. It is
    // joined before the checks below, which need a state that no longer changes.
    stop = true;
    trimmer.join();

    EXPECT_EQ(nullWhilePinned.load(), 0);
    EXPECT_GT(reader.Total(), static_cast<int>(slots.size())) << "the trim evicted and cells loaded again";
    // Every loaded version nobody uses is idle exactly once; nothing else is.
    size_t idle = 0;
    // With the threads ended, all three versions of each slot must have no users and be idle
    // exactly when loaded. The number of loaded versions must equal the idle count, so none is
    // listed twice.
    for (const Slot* slot : slots)
        for (int kind = 0; kind < 3; ++kind) {
            EXPECT_EQ(slot->GetUseCount(kind), 0);
            const bool loaded = slot->GetLoadedCell(kind) != nullptr;
            EXPECT_EQ(state->IsIdle(slot, kind), loaded);
            idle += loaded ? 1 : 0;
        }
    EXPECT_EQ(state->GetIdleCount(), idle);
}

namespace {

// A cell of features without geometry: slaves first in the cell's order,
// then the discrete features.
struct SLookupCell {
    s57::CCell cell;
    // AddRef is called on each new feature before its pointer goes into a list of the cell.
    SLookupCell(const std::vector<s57::SFoid>& discrete, const std::vector<s57::SFoid>& slaves)
    {
        for (const auto& foid : discrete) {
            auto* f = new s57::CFeature_NoGeo(foid);
            f->AddRef();
            cell.DiscreteFeatures().push_back(f);
        }
        for (const auto& foid : slaves) {
            auto* f = new s57::CFeature_NoGeo(foid);
            f->AddRef();
            cell.SlaveFeatures().push_back(f);
        }
    }
};

// The agency is fixed at 550, so questions differ by number and subdivision alone.
s57::SFoid LookupFoid(uint32_t fidn, uint16_t fids = 1)
{
    return s57::SFoid{550, fidn, fids};
}

} // namespace

TEST(CellFeatureLookup, AnswersComeFromTheTenMostRecentQuestionsOrAWalkInCellOrder)
{
    // Discrete features 1 to 12 take places 0 to 11 and the second 7 takes place 12; together with
    // the slave 7 this gives three answers for one identifier.
    std::vector<s57::SFoid> discrete;
    for (uint32_t i = 1; i <= 12; ++i)
        discrete.push_back(LookupFoid(i));
    discrete.push_back(LookupFoid(7)); // a second feature with one identifier
    SLookupCell c(discrete, {LookupFoid(7), LookupFoid(100)});
    // A reference to the cell's own list, newest answer first, so the sizes and entries checked
    // below change with the questions.
    const auto& recent = c.cell.GetRecentLookups();
    EXPECT_TRUE(recent.empty());

    // Several features: the slave list first, then the discrete one.
    const std::vector<s57::CFeature*> seven = c.cell.FindFeatures(LookupFoid(7));
    ASSERT_EQ(seven.size(), 3u);
    EXPECT_EQ(seven[0], c.cell.GetSlaveFeatures()[0]);
    EXPECT_EQ(seven[1], c.cell.GetDiscreteFeatures()[6]);
    EXPECT_EQ(seven[2], c.cell.GetDiscreteFeatures()[12]);
    EXPECT_EQ(c.cell.FindFeature(LookupFoid(7)), seven[0]);
    EXPECT_EQ(recent.size(), 1u) << "the second question was a hit";
    // The subdivision counts: another FIDS is another feature.
    EXPECT_EQ(c.cell.FindFeature(LookupFoid(7, 2)), nullptr);
    EXPECT_EQ(recent.size(), 2u);
    EXPECT_TRUE(recent.front().empty()) << "an unanswered question is kept too";
    EXPECT_EQ(c.cell.FindFeatures(LookupFoid(7, 2)).size(), 0u);
    EXPECT_EQ(recent.size(), 3u) << "an empty answer never matches: the cell is walked again";

    // Ten more questions push the first out; asking it again walks the cell.
    for (uint32_t i = 1; i <= 10; ++i)
        EXPECT_EQ(c.cell.FindFeatures(LookupFoid(i + 1)).size(), i + 1 == 7 ? 3u : 1u);
    // Before the loop the list held the answer for 7 and two empty ones. Questions 2 to 6 are new,
    // 7 is found and moves to the front, and 8 to 11 are new, which would make twelve entries; the
    // two empty ones fall off the end and 2 is the oldest left.
    EXPECT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front().front()->Foid(), LookupFoid(11));
    EXPECT_EQ(recent.back().front()->Foid(), LookupFoid(2));
    EXPECT_EQ(c.cell.FindFeatures(LookupFoid(7)), seven) << "a hit";
    // A hit moves its answer to the front without adding an entry.
    EXPECT_EQ(recent.front(), seven);
    EXPECT_EQ(recent.size(), 10u);
    EXPECT_EQ(c.cell.FindFeature(LookupFoid(1)), c.cell.GetDiscreteFeatures()[0]);
    EXPECT_EQ(recent.size(), 10u);
    // The answer for 1 was no longer kept, so it came from a walk, went in front and pushed out
    // the one for 2.
    EXPECT_EQ(recent.back().front()->Foid(), LookupFoid(3)) << "the oldest answer left";
}

TEST(SencState, VersionFilesAreReadByTheDefaultReader)
{
    CTestSenc senc("qv_sencstate_files");
    const SCellIdentifier id(L"US5HA24M", 0x0105);
    senc.Add(CTestSenc::Entry(id.name, id.productAndUsage, 20.96, 20.78, -156.60, -156.75));
    senc.SaveDirectory();
    senc.CellFolder(id);
    {
        // A small cell saved with WriteFile; its scale and its two features are what the checks on
        // the loaded version look for.
        SLookupCell c({LookupFoid(1), LookupFoid(2)}, {});
        c.cell.SetCompilationScale(12000);
        c.cell.SetProductAndUsage(id.productAndUsage);
        c.cell.SpatialIndex().Build(c.cell.DiscreteFeatures(), pvc::CGeoRect::FromAngles(20.96, 20.78, -156.60, -156.75));
        c.cell.WriteFile(s57::GetSencCurrentFileName(senc.Folder(), id).AsString());
    }
    // The same cell as ".previous" with a body schema from a later program
    // (the int32 after the reserved bytes).
    {
        std::ifstream in(fs::path(s57::GetSencCurrentFileName(senc.Folder(), id).AsString()), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 12u);
        // Byte 8 is the lowest byte of the little-endian schema number. Checking for 6 first makes
        // sure that writing 7 really gives a later schema.
        ASSERT_EQ(bytes[8], 6);
        bytes[8] = 7;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the state reads it.
        std::ofstream(fs::path(s57::GetSencPreviousFileName(senc.Folder(), id).AsString()), std::ios::binary) << bytes;
    }
    // Shorter than the reserved leading bytes.
    std::ofstream(fs::path(s57::GetSencCoverageFileName(senc.Folder(), id).AsString()), std::ios::binary) << "abcde";

    // No reader is passed, so the state falls back on its own, which reads the files written
    // above.
    CSencState state(senc.Folder(), L"", 0);
    CStateLines log;
    state.GetLogger().SetDestination(CSencState::kLogDestination, &log);
    Slot* slot = state.FindSlot(id);
    const s57::CCell* current = slot->GetCell(state, s57::CellVersion_Current);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetCompilationScale(), 12000);
    EXPECT_EQ(current->GetDiscreteFeatures().size(), 2u);
    EXPECT_EQ(slot->GetCell(state, s57::CellVersion_Previous), nullptr) << "a later schema";
    EXPECT_EQ(slot->GetCell(state, s57::CellVersion_Coverage), nullptr) << "truncated";
    // One line for each failed version, in the order of the requests, so the first is about the
    // schema and the second about the short file.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find(L"The archive is corrupted or uses a schema from a more recent version of this "
                                L"software."),
              std::wstring::npos)
        << log.lines[0];
    // Both failures must name the step in which they occurred.
    for (const std::wstring& line : log.lines)
        EXPECT_NE(line.find(L"De-Serialising cell data"), std::wstring::npos) << line;
    EXPECT_TRUE(env::ThreadContextTrail().empty());
    state.GetLogger().RemoveDestination(CSencState::kLogDestination);
}
