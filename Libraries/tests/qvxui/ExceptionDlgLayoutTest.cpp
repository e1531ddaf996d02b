#include <qvxui/ExceptionDlgLayout.h>

#include <gtest/gtest.h>

using qvxui::ComputeExceptionLayout;
using qvxui::SExceptionLayoutInput;
using qvxui::SLayoutRect;

namespace {

// Dialog units of a usual 8-point font: 7 x 7 units are 11 x 12 pixels.
SExceptionLayoutInput Base()
{
    SExceptionLayoutInput in;
    in.mx = 11;
    in.my = 12;
    in.bw = 80;
    in.bh = 30;
    in.copyHeight = 44;
    in.helpHeight = 30;
    in.minW = 308;
    in.maxW = 600;
    in.problem = {250, 120};
    in.detail = {420, 300};
    in.question = {330, 30};
    in.hScroll = 12;
    in.vScroll = 12;
    return in;
}

} // namespace

TEST(ExceptionDlgLayout, ButtonRowsWithAndWithoutTheQuestion)
{
    struct SCase {
        const char* name;
        bool ask, support, help;
    };
    for (const SCase c : {SCase{"plain", false, false, false}, SCase{"support", false, true, false},
                          SCase{"support and help", false, true, true}, SCase{"question", true, true, true}}) {
        SCOPED_TRACE(c.name);
        SExceptionLayoutInput in = Base();
        in.ask = c.ask;
        in.support = c.support;
        in.help = c.help;
        const auto l = ComputeExceptionLayout(in);
        const int W = l.client.cx;
        // W = 3 mx + bw + the widest of problem, minimum and detail.
        EXPECT_EQ(W, std::max(3 * 11 + 80 + 420, c.ask ? 330 + 22 : 0));
        const int column = W - 11 - 80;
        EXPECT_EQ(l.more, (SLayoutRect{column, 12, column + 80, 42}));
        EXPECT_EQ(l.copy.IsShown(), c.support);
        EXPECT_EQ(l.help.IsShown(), c.help);
        if (c.support) {
            EXPECT_EQ(l.copy, (SLayoutRect{column, 54, column + 80, 98}));
        }
        if (c.help) {
            EXPECT_EQ(l.help, (SLayoutRect{column, 110, column + 80, 140}));
        }
        // The problem box reaches the button column less a margin.
        EXPECT_EQ(l.problem.left, 11);
        EXPECT_EQ(l.problem.right, W - 22 - 80);
        const int contentBottom = std::max(l.problem.bottom + 12, (c.help ? 140 : c.support ? 98 : 42) + 12);
        EXPECT_FALSE(l.detail.IsShown());
        if (c.ask) {
            // The question centred, Yes and No side by side under it about the middle.
            EXPECT_EQ(l.question, (SLayoutRect{(W - 330) / 2, contentBottom, (W - 330) / 2 + 330, contentBottom + 30}));
            const int y = contentBottom + 30 + 12;
            EXPECT_EQ(l.yes, (SLayoutRect{W / 2 - 5 - 80, y, W / 2 - 5, y + 30}));
            EXPECT_EQ(l.close, (SLayoutRect{l.yes.right + 11, y, l.yes.right + 11 + 80, y + 30}));
        } else {
            // Close alone under the button column.
            EXPECT_FALSE(l.question.IsShown());
            EXPECT_FALSE(l.yes.IsShown());
            EXPECT_EQ(l.close, (SLayoutRect{column, contentBottom, column + 80, contentBottom + 30}));
        }
        EXPECT_EQ(l.client.cy, l.close.bottom + 12);
    }
}

TEST(ExceptionDlgLayout, TheDetailBoxBelowTheContentStopsAt400Pixels)
{
    SExceptionLayoutInput in = Base();
    in.expanded = true;
    in.detail = {200, 150};
    auto l = ComputeExceptionLayout(in);
    const int W = l.client.cx;
    const int contentBottom = l.problem.bottom + 12;
    EXPECT_EQ(l.detail, (SLayoutRect{11, contentBottom, W - 11 - 12, contentBottom + 150}));
    EXPECT_EQ(l.close.top, l.detail.bottom + 12);
    const int expandedHeight = l.client.cy;
    in.expanded = false;
    EXPECT_LT(ComputeExceptionLayout(in).client.cy, expandedHeight);

    // A long trail: cut at 400 pixels and widened by the scroll bar.
    in.expanded = true;
    in.detail = {200, 5000};
    l = ComputeExceptionLayout(in);
    EXPECT_EQ(l.detail.bottom, qvxui::kDetailBottomLimit);
    EXPECT_EQ(l.detail.right, l.client.cx - 11);

    // The problem box of a long trail's nested frames stops at 200 pixels,
    // leaving the detail box its room.
    in.problem = {250, 3000};
    l = ComputeExceptionLayout(in);
    EXPECT_EQ(l.problem.Height(), qvxui::kProblemHeightLimit);
    EXPECT_EQ(l.detail.top, l.problem.bottom + 12);
    EXPECT_EQ(l.detail.bottom, qvxui::kDetailBottomLimit);
    in.problem = Base().problem;

    // A detail wider than the largest dialog: the width is capped and the
    // box gets room for the horizontal scroll bar.
    in.detail = {2000, 100};
    l = ComputeExceptionLayout(in);
    EXPECT_EQ(l.client.cx, 600);
    EXPECT_EQ(l.detail.Height(), 100 + 12);
}

TEST(ExceptionDlgLayout, IconBannerAndAWideProblem)
{
    SExceptionLayoutInput in = Base();
    in.icon = true;
    in.mustClose = true;
    auto l = ComputeExceptionLayout(in);
    EXPECT_EQ(l.icon, (SLayoutRect{11, 12, 43, 44}));
    // Beside the icon and below the banner.
    EXPECT_EQ(l.problem.left, 11 + 11 + 32);
    EXPECT_EQ(l.problem.top, 12 + 32);
    EXPECT_EQ(l.banner, (SLayoutRect{l.problem.left, 12 + 7, l.problem.right, 12 + 7 + 18}));

    in.icon = false;
    l = ComputeExceptionLayout(in);
    EXPECT_FALSE(l.icon.IsShown());
    EXPECT_EQ(l.banner.top, 12);

    // A problem wider than its room grows by a scroll bar's height.
    in = Base();
    in.problem = {900, 100};
    l = ComputeExceptionLayout(in);
    EXPECT_EQ(l.client.cx, 600);
    EXPECT_EQ(l.problem.Height(), 100 + 12);
    // Without a banner or an icon: the first rows start at the margins.
    EXPECT_FALSE(l.banner.IsShown());
    EXPECT_EQ(l.problem.top, 12);
}
