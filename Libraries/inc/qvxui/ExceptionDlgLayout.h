// Where the error dialog's controls go, computed without windows from the
// sizes its boxes ask for and the dialog's units: the problem box beside the
// button column (More, then Copy / Send and Help when offered), the detail
// box below when expanded (cut at 400 pixels, with room for a scroll bar),
// then the question with Yes and No centred under it, or Close alone under
// the button column. The problem box stops at 200 pixels, so that a long
// trail's nested frames leave the detail box its room.
#pragma once

namespace qvxui {

struct SLayoutSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const SLayoutSize&) const = default;
};

struct SLayoutRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // A control is shown only at a rectangle of positive width and height.
    bool IsShown() const { return Width() > 0 && Height() > 0; }
    bool operator==(const SLayoutRect&) const = default;
};

struct SExceptionLayoutInput {
    int mx = 0, my = 0;         // 7 x 7 dialog units in pixels
    int bw = 0, bh = 0;         // the Close button's window size
    int copyHeight = 0;         // the window heights of Copy / Send and Help
    int helpHeight = 0;
    int minW = 0, maxW = 0;     // 205 and 400 horizontal dialog units in pixels
    SLayoutSize problem, detail, question; // what the boxes ask for
    int hScroll = 0;            // the horizontal scroll bar's height
    int vScroll = 0;            // the vertical scroll bar's width
    bool icon = false, ask = false, mustClose = false, support = false, help = false, expanded = false;
};

struct SExceptionLayout {
    SLayoutSize client;
    SLayoutRect problem, detail, question, more, copy, help, yes, close, icon, banner;
};

// The detail box never reaches below this many pixels.
constexpr int kDetailBottomLimit = 400;
// The problem box is never taller (a longer text scrolls).
constexpr int kProblemHeightLimit = 200;
// The icon's side and the banner's height in pixels.
constexpr int kIconSide = 32;
constexpr int kBannerHeight = 18;

SExceptionLayout ComputeExceptionLayout(const SExceptionLayoutInput& in);

} // namespace qvxui
