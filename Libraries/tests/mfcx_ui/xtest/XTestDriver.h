// The user's hand for a program under test on the private display: the
// program's top-level windows found by process, and pointer clicks and keys
// made through the X server's test extension (libXtst, loaded at run time),
// so the program sees them as a person's.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <sys/types.h>
#include <vector>

namespace mfcx_ui_test {

struct SWindowBox {
    int64_t id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class CXTestDriver {
public:
    CXTestDriver();
    ~CXTestDriver();
    CXTestDriver(const CXTestDriver&) = delete;
    CXTestDriver& operator=(const CXTestDriver&) = delete;

    // False without the display or the test extension.
    bool IsUsable() const;
    // The mapped top-level windows of a process (by _NET_WM_PID) at least
    // minSize pixels wide and high, largest first.
    std::vector<SWindowBox> WindowsOf(pid_t process, int minSize = 50) const;
    // The window's title (WM_NAME); empty when it has none.
    std::string TitleOf(int64_t window) const;
    // The sizes (width, height) of the window's icon images
    // (_NET_WM_ICON); empty when it has no icon.
    std::vector<std::pair<int, int>> IconSizesOf(int64_t window) const;
    // The window made that size, as a window manager does when the user
    // drags its frame (the display has no window manager of its own).
    void Resize(int64_t window, int width, int height);
    // A left click at a screen point, with Ctrl held when asked.
    void Click(int x, int y, bool control = false);
    // The whole screen as it is now, three bytes (red, green, blue) a
    // pixel, row by row; empty when it cannot be read.
    std::vector<unsigned char> ReadScreen(int& width, int& height) const;

private:
    struct SImpl;
    SImpl* m_impl;
};

} // namespace mfcx_ui_test
