/*
 * Opens CRencState objects on stores the fixture writes and checks what opening accepts, how
 * charts are cached and how changes are published. The store is prepared on disk first, with
 * charts, then the directory, then a version or notices file, and is opened after that, because a
 * state takes in these files as it opens. Charts come as handles that share one object until a
 * manual datum shift makes the state load the chart anew. Failures are checked twice, by the
 * exception's texts and by the steps left in the thread's context trail.
 */
#include <ras/RencState.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <ras/ChartData.h>
#include <ras/GeneralNoticesToMariners.h>
#include <ras/ManualDatumShift.h>

#include "RencStoreFixture.h"

namespace {

using ras::CRencState;

// Counts the notifications of a store state and can act inside one.
class CStateWatcher : public qvx::CSubscriber<ras::CRenc> {
public:
    void OnPublished(ras::CRenc& renc) override
    {
        ++count;
        // Kept only for comparing addresses; the watcher does not own the state.
        last = &renc;
        if (action)
            action(renc);
    }
    int count = 0;
    ras::CRenc* last = nullptr;
    std::function<void(ras::CRenc&)> action;
};

class RencStateTest : public rastest::CRencStoreFixture {
protected:
    RencStateTest() { env::TakeContextTrail(env::ThreadContextTrail()); }
    // Gives a new state read from disk on each call, so a file changed between two calls counts
    // for the second one only.
    std::shared_ptr<CRencState> Open() { return std::make_shared<CRencState>(m_store); }
    void WriteNotices(const char* file)
    {
        ras::CGeneralNoticesToMariners notices;
        // One notice under a default number is enough to make the file readable and its size
        // checkable.
        notices.m_notices[pvc::CNoticesToMarinersNumber()] = L"Notice";
        notices.Save(m_store.RootFolder().Combine(plat::text::FromUtf8(file)));
    }
    ~RencStateTest() override { env::TakeContextTrail(env::ThreadContextTrail()); }
};

// A position of the first panel in seconds of arc: pixel (100, 100) through
// the panel's WGS84 and native pixel-to-geographic maps.
struct SPanelPositions {
    double wgs84Lat, nativeLat, wgs84Lon, nativeLon;
};
// Runs the same pixel through both maps, so the difference of the results is the datum shift
// alone. Each map is split into blocks with their own polynomials, hence FindBlock first; at()
// throws if no valid block is found. Evaluate gives longitude before latitude.
SPanelPositions PositionsAt(const ras::CChartPanelGeometry& panel)
{
    SPanelPositions p{};
    const auto& wgs = panel.wgs84PixelToGeo, &native = panel.nativePixelToGeo;
    wgs.Blocks().at(wgs.FindBlock(100, 100)).Evaluate(100, 100, p.wgs84Lon, p.wgs84Lat);
    native.Blocks().at(native.FindBlock(100, 100)).Evaluate(100, 100, p.nativeLon, p.nativeLat);
    return p;
}

TEST_F(RencStateTest, VersionsUpToTwoOpenAndALaterOneIsRefused)
{
    SaveDirectory();
    EXPECT_NO_THROW(Open()) << "no VersionNumber: version 2";
    SetVersion(2);
    EXPECT_NO_THROW(Open());
    SetVersion(3);
    const auto [problem, detail] = rastest::FailureOf([&] { Open(); });
    EXPECT_EQ(problem,
              L"This Raster Chart Database has been updated using a later version of ImportArcs, ImportGeoTiff or "
              L"ImportBsb\n\nYou need to update your application to one that can use Raster Chart Database version 3 "
              L"to use this Raster Chart Database");
    EXPECT_EQ(detail, L"rfn.RootFolder()(" + m_store.RootFolder().AsString() + L")");
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    ASSERT_FALSE(trail.empty());
    EXPECT_EQ(trail.back().description, L"Attempting to open a Raster chart folder");
    EXPECT_EQ(trail.back().sourceFile, L"RencState");
}

TEST_F(RencStateTest, AFolderWithChartsButNoMarkerIsNoStore)
{
    // The chart and the directory are in place, so the missing marker is the only reason left for
    // the refusal.
    WriteChart(L"A1", 50.5, -1.25);
    SaveDirectory();
    std::filesystem::remove(plat::text::ToUtf8(m_store.LockFile().AsString()));
    EXPECT_EQ(rastest::FailureOf([&] { Open(); }).first, L"Not a valid Raster chart folder");
}

TEST_F(RencStateTest, NoticesOnlyOfTheKindsWhoseFileIsThere)
{
    SaveDirectory();
    for (const int32_t kind : {1, 2, 9, 11})
        EXPECT_EQ(Open()->GeneralNoticesToMariners(kind), nullptr) << kind;
    WriteNotices("australian.gnm");
    const auto state = Open();
    struct SRow {
        int32_t kind;
        bool present;
    };
    // With the one file written, kind 9 has notices and the other three still give null.
    for (const SRow row : {SRow{1, false}, SRow{2, false}, SRow{9, true}, SRow{11, false}}) {
        const auto notices = state->GeneralNoticesToMariners(row.kind);
        EXPECT_EQ(notices != nullptr, row.present) << row.kind;
        if (notices) {
            EXPECT_EQ(notices->m_notices.size(), 1u);
        }
    }
    // A notices file that cannot be read fails the opening.
    rastest::WriteAllBytes(plat::text::ToUtf8(m_store.RootFolder().Combine(L"newzealand.gnm")), {1, 2, 3});
    EXPECT_ANY_THROW(Open());
}

TEST_F(RencStateTest, ChartsAreSharedUntilAManualShiftReopensThemShifted)
{
    // The last argument makes S1 a chart with native polynomials only, which is what allows a
    // manual shift. W1 is written with the default and refuses one.
    WriteChart(L"S1", 50.5, -1.25, 0.0, true);
    WriteChart(L"W1", 10.0, 100.0);
    SaveDirectory();
    const auto state = Open();
    ASSERT_TRUE(state->PanelStubData({L"S1", 256})->m_shiftCanBeModified);
    ASSERT_FALSE(state->PanelStubData({L"W1", 256})->m_shiftCanBeModified) << "W1 has WGS84 polynomials";
    CStateWatcher watcher;
    state->Subscribe(&watcher);

    // LoadChart and Chart both go through the cache, so the two handles hold the same object.
    ras::CChartDataHandle first = state->LoadChart(L"S1");
    ras::CChartDataHandle second = state->Chart(L"S1");
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->m_panels.at(0).shiftState, ras::NoShift);

    pvc::CGeoPoint shift;
    shift.Set(0.001, 0.0);
    ASSERT_TRUE(state->SetManualWGS84Shift({L"S1", 256}, shift, 1));
    EXPECT_EQ(watcher.count, 1);
    EXPECT_EQ(watcher.last, state.get());
    EXPECT_TRUE(state->PanelStubData({L"S1", 256})->m_shiftIsSet);
    // The panel that the identifier calls 256 is stored under 0, its index in m_panels.
    const ras::SManualDatumShift stored = ras::ReadManualDatumShift(L"S1", 0, -1);
    EXPECT_TRUE(stored.isSet);
    EXPECT_DOUBLE_EQ(stored.point.Lat(), 0.001);

    ras::CChartDataHandle shifted = state->LoadChart(L"S1");
    // Comparing the addresses is sound only because the first handle still holds the old chart;
    // once freed, its address could be used again.
    EXPECT_NE(shifted.Get(), first.Get()) << "opened afresh";
    EXPECT_EQ(first->m_panels.at(0).shiftState, ras::NoShift) << "holders keep the chart they had";
    ASSERT_EQ(shifted->m_panels.at(0).shiftState, ras::ManualShiftSet);
    const SPanelPositions p = PositionsAt(shifted->m_panels.at(0));
    // 0.001 degrees times 3600 gives 3.6 seconds of arc. Only the latitude was shifted, so the
    // longitudes agree.
    EXPECT_NEAR(p.nativeLat - p.wgs84Lat, 3.6, 1e-6) << "a chart position is 3.6\" north of its WGS84 position";
    EXPECT_NEAR(p.nativeLon - p.wgs84Lon, 0.0, 1e-6);

    // Refusals change nothing and tell nobody.
    ras::CChartDataHandle kept = state->LoadChart(L"W1");
    struct SRow {
        pvc::CChartPanelIdentifier panel;
        const char* why;
    };
    // S1 has the single panel 256, so 257 and 255 test the numbers just above and just below it.
    for (const SRow& row : {SRow{{L"NONE", 256}, "unknown chart"}, SRow{{L"S1", 257}, "unknown panel"},
                            SRow{{L"S1", 255}, "below the first panel"},
                            SRow{{L"W1", 256}, "a panel with its own WGS84 polynomials"}}) {
        SCOPED_TRACE(row.why);
        EXPECT_FALSE(state->SetManualShift(row.panel, shift, 1));
        EXPECT_EQ(watcher.count, 1);
    }
    EXPECT_EQ(state->LoadChart(L"W1").Get(), kept.Get()) << "the cache kept W1";
    EXPECT_FALSE(ras::ReadManualDatumShift(L"W1", 0, -1).isSet);
    // The watcher is declared after the state and destroyed before it, so it has to leave first.
    state->Unsubscribe(&watcher);
}

TEST_F(RencStateTest, AnUnknownChartIsRefusedAndLeavesTheCache)
{
    WriteChart(L"A1", 50.5, -1.25);
    SaveDirectory();
    const auto state = Open();
    // Held through the failure, so the open count of 1 further down is this chart, with no entry
    // left over from B7.
    ras::CChartDataHandle held = state->LoadChart(L"A1");
    const auto [problem, detail] = rastest::FailureOf([&] { state->LoadChart(L"B7"); });
    EXPECT_EQ(problem, L"This chart is not in the Raster chart folder");
    EXPECT_EQ(detail, L"");
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    ASSERT_FALSE(trail.empty());
    EXPECT_EQ(trail.front().description, L"Loading chart B7");
    EXPECT_EQ(trail.front().value, m_store.RootFolder().AsString());
    EXPECT_EQ(state->Cache().OpenCount(), 1u);
    EXPECT_EQ(state->LoadChart(L"A1").Get(), held.Get());
}

TEST_F(RencStateTest, StoreQueriesForwardToTheDirectories)
{
    WriteChart(L"A1", 50.5, -1.25);
    WriteChart(L"B1", 10.0, 100.0);
    SaveDirectory();
    const auto state = Open();
    // The queries go through the base class, the type that subscribers are given.
    ras::CRenc& renc = *state;
    ASSERT_NE(renc.FindChart(L"A1"), nullptr);
    EXPECT_EQ(renc.ChartStubData(L"a1"), renc.FindChart(L"A1")) << "the directory's key order";
    EXPECT_EQ(renc.ChartStubData(L"Z9"), nullptr);
    EXPECT_EQ(renc.FindPanel({L"A1", 256}), renc.FindChart(L"A1")->PanelByNumber(256));
    EXPECT_EQ(renc.PanelStubData({L"Z9", 256}), nullptr);
    // Taking the point from the panel's own outline keeps the test independent of the size the
    // chart writer chooses.
    const pvc::CGeoPoint inB1 = renc.FindPanel({L"B1", 256})->m_outlineArea.rect.CentrePoint();
    const ras::CPanelDirectory atB1 = renc.PanelsAtPoint(inB1);
    ASSERT_EQ(atB1.size(), 1u);
    EXPECT_EQ(atB1.begin()->identifier, pvc::CChartPanelIdentifier(L"B1", 256));
    // Latitudes 51 to 50 and longitudes -1 to -2 enclose A1 at 50.5, -1.25 but not B1 at 10, 100.
    EXPECT_EQ(renc.PanelsInGeoRect(pvc::CGeoRect::FromAngles(51, 50, -1, -2)).size(), 1u);
    EXPECT_EQ(renc.PanelsInRect(pvc::CGeoRect::WholeWorld()).size(), 2u);
    EXPECT_EQ(renc.ChartDirectory().GetCount(), 2u);
    EXPECT_EQ(renc.PanelDirectory().size(), 2u);
}

TEST_F(RencStateTest, APublicationFromInsideANotificationReturnsAtOnce)
{
    SaveDirectory();
    const auto state = Open();
    CStateWatcher first, second;
    // Were the nested call to start a round of its own, this watcher would be told again and
    // publish again without end.
    first.action = [](ras::CRenc& renc) { renc.Publish(); };
    state->Subscribe(&first);
    state->Subscribe(&second);
    state->Publish();
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 1) << "the outer round completes";
    // The mark of a running round must be gone afterwards, or later publications would return at
    // once too.
    EXPECT_FALSE(state->IsPublishing());
}

} // namespace
