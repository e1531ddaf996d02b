// What the window library asks of the X window system directly, past the
// toolkit: a window's X id, its owner (transient-for) and taskbar entry,
// bringing any window of the display to the front through the window
// manager, and finding a top-level window by process and title.
#pragma once

#include <cstdint>
#include <string>

class wxWindow;

namespace mfcx::x11 {

// The X id of a realised top-level window; 0 when it has none (or no X
// display is used).
int64_t WindowId(wxWindow* window);
// Puts the window over its owner again (owner given) or lets it stand on its
// own with a taskbar entry (none); false when either has no X window.
bool SetOwner(wxWindow* window, wxWindow* owner);
// The window's owner as the window manager sees it; 0 when none.
int64_t OwnerOf(wxWindow* window);
// Raises and activates any top-level window of the display; false when the
// id names no window.
bool ActivateWindow(int64_t window);
// The first top-level window of the process whose title, in lower case,
// contains the text; it is brought to the front. False when none matched.
bool ActivateProcessWindow(uint32_t processId, const std::wstring& titleLowerCase);

} // namespace mfcx::x11
