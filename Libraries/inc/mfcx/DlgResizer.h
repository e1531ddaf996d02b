// The control anchors of a resizable dialog: for every control, how its left
// and right edges follow a change of the client width and its top and bottom
// edges a change of the client height. The arithmetic lives here, without
// windows; the dialog hands in its controls' rectangles and applies the
// rectangles computed for a new client size.
//
// Anchor kinds (d the change from the reference size, d / 2 truncated toward
// zero): 0 fixed; 1 far edge + d (grows); 2 both edges + d (moves); 3 both
// edges + d / 2; 4 far edge + d / 2 (grows by half); 5 near edge + d / 2 and
// far edge + d. Kinds 1, 4 and 5 grow.
#pragma once

#include <plat/gdi/Types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace mfcx {

// One row of an anchor table: control id, horizontal kind, vertical kind.
struct SAnchorRow {
    int32_t id;
    int32_t horizontal;
    int32_t vertical;
};

// An edge after a change of d: near edges are left and top.
int32_t MoveEdge(int32_t kind, int32_t edge, bool nearEdge, int32_t d);
bool IsGrowingKind(int32_t kind);

class CDlgResizer {
public:
    struct SEntry {
        int32_t id = 0;
        int32_t horizontal = 0;
        int32_t vertical = 0;
        plat::gdi::RectL rect;     // in the dialog's client coordinates
        bool present = false;      // the control existed when registered
        bool movedIndividually = false;
    };
    // The dialog side: a control's rectangle in client coordinates, or none
    // when the dialog has no such control.
    using ControlLookup = std::function<std::optional<plat::gdi::RectL>(int32_t id)>;

    CDlgResizer() = default;
    CDlgResizer(const SAnchorRow* rows, size_t count);

    // Appends one entry per row; while serving a dialog each takes the
    // control's rectangle now.
    void Add(const SAnchorRow* rows, size_t count);
    void SetDefaultKinds(int32_t horizontal, int32_t vertical);
    // Serves a dialog: the reference client size, every entry registered
    // again, and with default kinds an entry for each child without one.
    void Init(ControlLookup lookup, const plat::gdi::Size& client, const std::vector<int32_t>& childIds = {});
    bool IsInitialised() const { return m_referenceWidth != 0; }

    // The rectangles for a client size, one per present entry in order
    // (widths and heights never negative); nothing before Init.
    std::vector<std::pair<int32_t, plat::gdi::RectL>> Layout(int32_t cx, int32_t cy) const;

    // How much the minimum tracking size exceeds the initial size.
    plat::gdi::Size GetMinExtra() const;
    bool IsFixedWidth() const;
    bool IsFixedHeight() const;

    const std::vector<SEntry>& GetEntries() const { return m_entries; }
    plat::gdi::Size GetReferenceSize() const { return {m_referenceWidth, m_referenceHeight}; }

private:
    SEntry Register(int32_t id, int32_t horizontal, int32_t vertical) const;

    ControlLookup m_lookup;
    int32_t m_referenceWidth = 0;
    int32_t m_referenceHeight = 0;
    std::vector<SEntry> m_entries;
    int32_t m_defaultHorizontal = 0;
    int32_t m_defaultVertical = 0;
};

// The window's tracking limits for a resizer and the window size at its
// first layout: never smaller than that size (plus what the anchors need),
// and pinned to it in a direction no anchor grows. -1 leaves a maximum open.
struct STrackSizes {
    plat::gdi::Size minimum;
    plat::gdi::Size maximum{-1, -1};
};
STrackSizes ComputeTrackSizes(const CDlgResizer& resizer, const plat::gdi::Size& initial);

} // namespace mfcx
