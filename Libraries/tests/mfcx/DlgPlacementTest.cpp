#include <mfcx/DlgPlacement.h>

#include <gtest/gtest.h>

using namespace mfcx;

namespace {

const SPlaceRect kWork{0, 0, 1920, 1040};
const SPlaceMetrics kMetrics{22, 19}; // highest allowed top 63

SPlacementRequest Request(int mode, int w = 400, int h = 300, SPlaceRect work = kWork)
{
    SPlacementRequest r;
    r.mode = mode;
    r.work = work;
    r.monitorId = 7;
    r.window = {5000, 5000, 5000 + w, 5000 + h};
    r.metrics = kMetrics;
    return r;
}

} // namespace

TEST(DlgPlacement, MirroredMonitorsCountOnceAndANumberBeyondTheListTakesTheMainWindowsMonitor)
{
    const std::vector<SMonitor> displays{
        {0, {0, 0, 1920, 1040}}, {1, {0, 0, 1920, 1040}}, {2, {1920, 0, 3200, 1000}}};
    const auto list = BuildMonitorList(displays);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].id, 2);

    const std::vector<SMonitor> mirrored{{0, {0, 0, 1920, 1040}}, {1, {0, 0, 1920, 1040}}};
    const auto one = BuildMonitorList(mirrored);
    ASSERT_EQ(one.size(), 1u);
    // The main window sits on display 0: SetMonitor(2) stores its number.
    EXPECT_EQ(ChooseMonitorNumber(2, one, 0), 1);
    EXPECT_EQ(ChooseMonitorNumber(1, one, 0), 1);
    EXPECT_EQ(ChooseMonitorNumber(0, one, 0), 0);
    // A fallback display that was left out of the list gives 0.
    EXPECT_EQ(ChooseMonitorNumber(5, one, 1), 0);

    SMonitor chosen;
    EXPECT_EQ(ResolveMonitor(2, list, displays[0], chosen), 2);
    EXPECT_EQ(chosen.id, 2);
    EXPECT_EQ(ResolveMonitor(0, list, displays[0], chosen), 1);
    EXPECT_EQ(chosen.id, 0);
}

TEST(DlgPlacement, ModesAsATable)
{
    struct Case {
        int mode;
        std::optional<SPlaceRect> parent;
        SPlacePoint expected;
    };
    const Case cases[] = {
        {0, std::nullopt, {1520, 63}},                // the default positioner: mode 3
        {1, std::nullopt, {760, 370}},                // centred on the work area
        {2, std::nullopt, {0, 63}},                   // left edge, menu + 2 captions down
        {3, std::nullopt, {1520, 63}},                // right edge
        {4, std::nullopt, {0, 63}},                   // nothing remembered: top-left limit
        {5, SPlaceRect{100, 200, 700, 600}, {122, 222}}, // parent's corner + a caption
        {5, std::nullopt, {0, 63}},
        {6, SPlaceRect{100, 100, 900, 700}, {300, 250}}, // centred on the parent
        {6, SPlaceRect{1800, 100, 1900, 200}, {0, 63}},  // centre beyond the limits: fallback
        {6, std::nullopt, {0, 63}},
        {9, std::nullopt, {0, 63}}, // (0, 0), then clamped
    };
    for (const Case& c : cases) {
        CPlacementMemory memory;
        auto r = Request(c.mode);
        r.parent = c.parent;
        EXPECT_EQ(ComputePlacement(r, memory), c.expected) << "mode " << c.mode;
    }
}

TEST(DlgPlacement, ModeOneStepsAwayFromCoveredWindowsAndKeepsTheCentreWhenAllTenCover)
{
    CPlacementMemory memory;
    auto r = Request(1);
    int asked = 0;
    r.hidesOtherWindow = [&](const SPlaceRect& c) {
        ++asked;
        return RectHidesAny(c, {{770, 380, 1100, 600}, {790, 390, 1170, 660}});
    };
    // The second window lies inside the first two candidates (grown by 3).
    EXPECT_EQ(ComputePlacement(r, memory), (SPlacePoint{760 + 44, 370 + 44}));
    EXPECT_EQ(asked, 3);

    asked = 0;
    r.hidesOtherWindow = [&](const SPlaceRect&) { return ++asked, true; };
    EXPECT_EQ(ComputePlacement(r, memory), (SPlacePoint{760, 370}));
    EXPECT_EQ(asked, 10);

    EXPECT_TRUE(RectHidesAny({10, 10, 20, 20}, {{7, 7, 23, 23}}));
    EXPECT_FALSE(RectHidesAny({10, 10, 20, 20}, {{6, 7, 23, 23}}));
    EXPECT_FALSE(RectHidesAny({10, 10, 20, 20}, {{12, 12, 12, 15}})); // empty

    // As the state of an enumeration: it stops at the first hidden window
    // and stays set.
    CDoesRectHideOtherWindows test({10, 10, 20, 20});
    EXPECT_TRUE(test.Visit({0, 0, 40, 40}));
    EXPECT_FALSE(test.Hides());
    EXPECT_FALSE(test.Visit({8, 8, 22, 22}));
    EXPECT_FALSE(test.Visit({0, 0, 40, 40}));
    EXPECT_TRUE(test.Hides());
}

TEST(DlgPlacement, ModeFourCascadesByACaptionAndRestartsAtTheTopLeftLimit)
{
    CPlacementMemory memory;
    const SPlaceRect work{100, 0, 600, 400}; // rightmost left 200, lowest top 100
    const auto place = [&] { return ComputePlacement(Request(4, 400, 300, work), memory); };
    EXPECT_EQ(place(), (SPlacePoint{100, 63}));
    EXPECT_EQ(place(), (SPlacePoint{122, 85}));
    EXPECT_EQ(place(), (SPlacePoint{100, 63})); // (144, 107) is below the lowest top 100
    EXPECT_EQ(place(), (SPlacePoint{122, 85}));

    // Monitors remember apart; a wide area cascades three times.
    CPlacementMemory wide;
    auto r = Request(4);
    EXPECT_EQ(ComputePlacement(r, wide), (SPlacePoint{0, 63}));
    EXPECT_EQ(ComputePlacement(r, wide), (SPlacePoint{22, 85}));
    EXPECT_EQ(ComputePlacement(r, wide), (SPlacePoint{44, 107}));
    r.monitorId = 8;
    EXPECT_EQ(ComputePlacement(r, wide), (SPlacePoint{0, 63}));
}

TEST(DlgPlacement, ModesTwoAndThreeGoDownFromTheRememberedPoint)
{
    CPlacementMemory memory;
    EXPECT_EQ(ComputePlacement(Request(2), memory), (SPlacePoint{0, 63}));
    EXPECT_EQ(ComputePlacement(Request(2), memory), (SPlacePoint{0, 107}));
    memory.Set(2, 7, {50, 720});
    // 720 + 44 passes the lowest top 740: back to the highest top.
    EXPECT_EQ(ComputePlacement(Request(2), memory), (SPlacePoint{50, 63}));
    EXPECT_EQ(ComputePlacement(Request(3), memory), (SPlacePoint{1520, 63}));
    EXPECT_EQ(memory.Get(3, 7), (SPlacePoint{1520, 63}));
    EXPECT_FALSE(memory.Get(1, 7));
}

TEST(DlgPlacement, AWindowLargerThanTheWorkAreaKeepsItsTopLeftInside)
{
    CPlacementMemory memory;
    for (int mode : {1, 2, 3, 4}) {
        EXPECT_EQ(ComputePlacement(Request(mode, 400, 2000), memory).y, 63) << mode;
        memory.Clear();
        EXPECT_EQ(ComputePlacement(Request(mode, 2500, 300), memory).x, 0) << mode;
        memory.Clear();
    }
}
