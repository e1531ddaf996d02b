/*
 * Computes where each part of the exception dialog goes, in client pixels, from measured sizes and
 * flags alone. The width is settled first, then the problem box and the button column beside it,
 * and below both the details, the question and the closing buttons. Parts that do not apply keep
 * their default rectangle.
 */
#include <qvxui/ExceptionDlgLayout.h>

#include <algorithm>

namespace qvxui {

namespace {

SLayoutRect At(int x, int y, int cx, int cy)
{
    return {x, y, x + cx, y + cy};
}

} // namespace

SExceptionLayout ComputeExceptionLayout(const SExceptionLayoutInput& in)
{
    SExceptionLayout out;
    const int mx = in.mx, my = in.my, bw = in.bw, bh = in.bh;

    // The three margins lie left of the text, between text and buttons, and right of the buttons.
    // With mx 10, bw 80, minW 330 and narrower texts, W is 30 + 80 + 330 = 440.
    int W = 3 * mx + bw + std::max({in.problem.cx, in.minW, in.detail.cx});
    if (in.icon)
        W = std::max(W, in.problem.cx + bw + 4 * mx + kIconSide);
    if (in.ask)
        W = std::max({W, in.question.cx + 2 * mx, 3 * mx + 2 * bw});
    W = std::min(W, in.maxW);

    // The problem box, below the banner and beside the icon.
    // A long trail nests many frames: the problem box scrolls beyond its
    // limit, so that the detail box keeps its room above 400 pixels.
    SLayoutRect p = At(mx, my, in.problem.cx, std::min(in.problem.cy, kProblemHeightLimit));
    if (in.mustClose) {
        p.top += kIconSide;
        p.bottom += kIconSide;
    }
    if (in.icon) {
        p.left += mx + kIconSide;
        p.right += mx + kIconSide;
    }
    const int requestedRight = p.right;
    // The box fills the width up to the button column, 10 to 340 in that example. If maxW cut W to
    // 400, the edge would be 300, and a text 300 wide, ending at 310, would get extra height for a
    // horizontal scroll bar.
    p.right = W - 2 * mx - bw;
    if (requestedRight > p.right)
        p.bottom += in.hScroll;
    out.problem = p;
    int textBottom = p.bottom + my;
    if (in.icon)
        textBottom = std::max(textBottom, 2 * my + kIconSide);

    // The button column.
    const int column = W - mx - bw;
    out.more = At(column, my, bw, bh);
    // Follows the lowest button so far, so Help moves up when there is no Copy button.
    int lastBottom = out.more.bottom;
    if (in.support) {
        out.copy = At(column, lastBottom + my, bw, in.copyHeight);
        lastBottom = out.copy.bottom;
    }
    if (in.help) {
        out.help = At(column, lastBottom + my, bw, in.helpHeight);
        lastBottom = out.help.bottom;
    }
    const int contentBottom = std::max(textBottom, lastBottom + my);

    int y0 = contentBottom;
    if (in.expanded) {
        // The right edge first leaves a scroll bar's width free. If the height has to be cut, the
        // box grows into that space, so the vertical bar does not cover text.
        SLayoutRect d{mx, contentBottom, W - mx - in.vScroll, contentBottom + in.detail.cy};
        if (mx + in.detail.cx > d.right)
            d.bottom += in.hScroll;
        if (d.bottom > kDetailBottomLimit) {
            d.bottom = kDetailBottomLimit;
            d.right += in.vScroll;
        }
        out.detail = d;
        y0 = d.bottom + my;
    }
    if (in.help)
        y0 = std::max(y0, out.help.bottom + my);

    if (in.ask) {
        out.question = At((W - in.question.cx) / 2, y0, in.question.cx, in.question.cy);
        y0 += in.question.cy + my;
        // Centres the pair: with W 440, Yes spans 135 to 215 and Close 225 to 305, leaving 135 on
        // each side.
        out.yes = At(W / 2 - mx / 2 - bw, y0, bw, bh);
        out.close = At(out.yes.left + bw + mx, y0, bw, bh);
    } else {
        out.close = At(W - mx - bw, y0, bw, bh);
    }
    out.client = {W, out.close.bottom + my};

    if (in.icon)
        out.icon = At(mx, my, kIconSide, kIconSide);
    // Fills the space that moving the problem box down by kIconSide opened above it.
    if (in.mustClose)
        out.banner = At(out.problem.left, my + (in.icon ? 7 : 0), out.problem.Width(), kBannerHeight);
    return out;
}

} // namespace qvxui
