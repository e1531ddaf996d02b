// What the window tests ask of a frame's close button: the toolkit's own
// record of whether the window may be closed from its frame.
#pragma once

#include <wx/window.h>

extern "C" int gtk_window_get_deletable(void* window);

namespace qvxui_test {

inline bool CloseCommandEnabled(wxWindow* window)
{
    return window && gtk_window_get_deletable(window->GetHandle()) != 0;
}

} // namespace qvxui_test
