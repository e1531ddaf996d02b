/*
 * Exercises a resizer that moves and stretches a dialog's controls when the dialog changes size.
 * Init looks up the controls' rectangles and notes the reference size; Layout then turns a new
 * size into new rectangles, with one anchor kind for the horizontal and one for the vertical edges
 * of a control. The same entries decide how much larger the minimum must be and which sides are
 * fixed, and ComputeTrackSizes turns that into limits. A short test of SplitString stands at the
 * end.
 */
#include <mfcx/DlgResizer.h>

#include <gtest/gtest.h>

#include <map>

using plat::gdi::RectL;

TEST(DlgResizer, AnchorKindsMoveEdgesByTheChange)
{
    // Edges 10 (near) and 50 (far); d/2 truncates toward zero.
    struct {
        // Kind 0 moves nothing, 1 the far edge by d, 2 both by d, 3 both by d/2, 4 the far edge by
        // d/2, and 5 the near edge by d/2 and the far one by d. MoveEdge sees one edge alone, so
        // with -61 the far edge may pass the near one, at -11.
        int32_t kind, d, nearEdge, farEdge;
    } const cases[] = {
        {0, 101, 10, 50},  {1, 101, 10, 151}, {2, 101, 111, 151}, {3, 101, 60, 100},
        {4, 101, 10, 100}, {5, 101, 60, 151}, {3, -7, 7, 47},     {4, -7, 10, 47},
        {5, -7, 7, 43},    {2, -7, 3, 43},    {1, -61, 10, -11},  {3, 61, 40, 80},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mfcx::MoveEdge(c.kind, 10, true, c.d), c.nearEdge) << c.kind << " " << c.d;
        EXPECT_EQ(mfcx::MoveEdge(c.kind, 50, false, c.d), c.farEdge) << c.kind << " " << c.d;
    }
}

TEST(DlgResizer, LayoutFollowsTheAnchorsAndKeepsSizesNonNegative)
{
    // Each row is id, horizontal kind, vertical kind. No control has the id 99.
    const mfcx::SAnchorRow rows[] = {{1, 1, 0}, {2, 2, 2}, {3, 5, 4}, {4, 0, 0}, {99, 1, 1}};
    mfcx::CDlgResizer resizer(rows, 5);
    EXPECT_TRUE(resizer.Layout(300, 200).empty()) << "nothing before Init";
    const std::map<int32_t, RectL> controls = {
        {1, {10, 10, 110, 30}}, {2, {200, 150, 280, 180}}, {3, {10, 40, 190, 140}}, {4, {5, 5, 15, 15}}};
    resizer.Init(
        [&](int32_t id) -> std::optional<RectL> {
            const auto it = controls.find(id);
            return it == controls.end() ? std::nullopt : std::optional<RectL>(it->second);
        },
        {290, 190});
    auto laid = resizer.Layout(290 + 101, 190 + 61);
    ASSERT_EQ(laid.size(), 4u) << "a missing control is skipped";
    EXPECT_EQ(laid[0].second, (RectL{10, 10, 211, 30}));
    EXPECT_EQ(laid[1].second, (RectL{301, 211, 381, 241}));
    // Width changes by 101 and height by 61. Kind 5 gives left 10 + 50 and right 190 + 101; kind 4
    // keeps the top and gives bottom 140 + 30.
    EXPECT_EQ(laid[2].second, (RectL{60, 40, 291, 170}));
    EXPECT_EQ(laid[3].second, (RectL{5, 5, 15, 15}));
    // Layout starts from the rectangles taken by Init, not from its last result, so halved changes
    // leave no rounding error behind.
    laid = resizer.Layout(290, 190);
    EXPECT_EQ(laid[2].second, controls.at(3)) << "back at the reference size";
    laid = resizer.Layout(290 - 200, 190);
    // The right edge would be 110 - 200 = -90 and is held at the left edge, 10.
    EXPECT_EQ(laid[0].second, (RectL{10, 10, 10, 30})) << "a width never goes negative";
    EXPECT_FALSE(resizer.IsFixedWidth());
    EXPECT_FALSE(resizer.IsFixedHeight());

    // A child without a row gets the default kinds.
    mfcx::CDlgResizer defaults;
    // The default kinds are set before Init, which makes entries for the children 7 and 8 passed
    // to it.
    defaults.SetDefaultKinds(2, 0);
    defaults.Init([](int32_t) { return std::optional<RectL>(RectL{0, 0, 10, 10}); }, {100, 100}, {7, 8});
    ASSERT_EQ(defaults.GetEntries().size(), 2u);
    EXPECT_EQ(defaults.Layout(110, 100)[1].second, (RectL{10, 0, 20, 10}));
}

TEST(DlgResizer, MinExtraAndFixedSides)
{
    mfcx::CDlgResizer empty;
    EXPECT_TRUE(empty.IsFixedWidth());
    EXPECT_TRUE(empty.IsFixedHeight());
    EXPECT_EQ(empty.GetMinExtra(), (plat::gdi::Size{0, 0}));

    // Kinds 4 and 5 widen a control by only half the dialog's change, so what such a control lacks
    // counts twice.
    const mfcx::SAnchorRow rows[] = {{1, 4, 0}, {2, 1, 3}, {3, 0, 5}};
    mfcx::CDlgResizer resizer(rows, 3);
    // Rectangles whose near edge lies beyond the far one.
    const std::map<int32_t, RectL> controls = {{1, {50, 0, 40, 10}}, {2, {30, 40, 0, 10}}, {3, {0, 30, 10, 25}}};
    resizer.Init([&](int32_t id) { return std::optional<RectL>(controls.at(id)); }, {100, 100});
    // Width: (50 - 40 + 20) * 2 = 60 against 30 + 20 = 50; height: 40 - 10 + 20
    // = 50 against (30 - 25 + 20) * 2 = 50.
    EXPECT_EQ(resizer.GetMinExtra(), (plat::gdi::Size{60, 50}));
    EXPECT_FALSE(resizer.IsFixedWidth());
    EXPECT_FALSE(resizer.IsFixedHeight());

    const mfcx::SAnchorRow moving[] = {{1, 2, 3}};
    mfcx::CDlgResizer moves(moving, 1);
    // Kinds 2 and 3 shift both edges by the same amount, which leaves the control's size as it
    // was.
    EXPECT_TRUE(moves.IsFixedWidth()) << "moving kinds do not grow";
    EXPECT_TRUE(moves.IsFixedHeight());
}

TEST(DlgResizer, TrackSizesKeepTheInitialSizeAndPinFixedSides)
{
    const std::map<int32_t, RectL> controls = {{1, {50, 0, 40, 10}}, {2, {0, 0, 10, 10}}};
    const auto lookup = [&](int32_t id) { return std::optional<RectL>(controls.at(id)); };
    const plat::gdi::Size initial{300, 200};

    const mfcx::SAnchorRow wide[] = {{1, 4, 0}, {2, 0, 2}};
    mfcx::CDlgResizer widening(wide, 2);
    widening.Init(lookup, {290, 170});
    auto sizes = mfcx::ComputeTrackSizes(widening, initial);
    // The extra is added to the initial size, not to the reference size 290 by 170 given to Init.
    EXPECT_EQ(sizes.minimum, (plat::gdi::Size{300 + 60, 200})) << "(50 - 40 + 20) * 2 wider than the initial size";
    EXPECT_EQ(sizes.maximum, (plat::gdi::Size{-1, 200})) << "grows only horizontally: the height is pinned";

    const mfcx::SAnchorRow both[] = {{2, 1, 5}};
    mfcx::CDlgResizer growing(both, 1);
    growing.Init(lookup, {290, 170});
    sizes = mfcx::ComputeTrackSizes(growing, initial);
    // Control 2 has its edges in normal order, so it adds nothing to the minimum even though it
    // grows; -1 below means no upper limit.
    EXPECT_EQ(sizes.minimum, initial);
    EXPECT_EQ(sizes.maximum, (plat::gdi::Size{-1, -1}));

    mfcx::CDlgResizer none;
    sizes = mfcx::ComputeTrackSizes(none, initial);
    EXPECT_EQ(sizes.minimum, initial);
    EXPECT_EQ(sizes.maximum, initial);
}

#include <mfcx/SplitString.h>

TEST(SplitStringList, AppendsToTheList)
{
    std::vector<std::wstring> list{L"kept"};
    // The empty pieces between the two commas and after the last one are dropped.
    mfcx::SplitString(L"a,,b,", L",", 1, list);
    EXPECT_EQ(list, (std::vector<std::wstring>{L"kept", L"a", L"b"}));
}
