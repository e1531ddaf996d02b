// Where a dialog goes, computed without windows: the monitor list (mirrored
// or overlapping displays count once), the choice of the dialog monitor, the
// placement modes with their limits and the positions remembered per
// monitor. The window code (mfcx::CDlgPositioner) hands in the work areas,
// the window's size, the caption and menu heights and a covering test, and
// moves the window to the answer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace mfcx {

struct SPlaceRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Intersects(const SPlaceRect& o) const
    {
        return !IsEmpty() && !o.IsEmpty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    friend bool operator==(const SPlaceRect&, const SPlaceRect&) = default;
};

struct SPlacePoint {
    int32_t x = 0, y = 0;
    friend bool operator==(const SPlacePoint&, const SPlacePoint&) = default;
};

// One display as the system enumerates it: an id that stays the same while
// the program runs (the display's index) and its work area.
struct SMonitor {
    int32_t id = 0;
    SPlaceRect work;
};

// The displays in enumeration order without every one whose work area meets
// the work area of a display already kept.
std::vector<SMonitor> BuildMonitorList(const std::vector<SMonitor>& displays);

// The number to store for a requested monitor n >= 1: n when the list has
// it, else the 1-based position of the fallback display (the main window's,
// or the primary one) in the list, 0 when it is not there.
int32_t ChooseMonitorNumber(int32_t requested, const std::vector<SMonitor>& list, int32_t fallbackId);

// The monitor for a stored number: the n-th of the list, or the fallback
// display when the number is 0 or beyond the list. Its number (0 when the
// fallback is not in the list).
int32_t ResolveMonitor(int32_t stored, const std::vector<SMonitor>& list, const SMonitor& fallback, SMonitor& chosen);

struct SPlaceMetrics {
    int32_t captionHeight = 22;
    int32_t menuHeight = 19;
};

// The positions modes 2, 3 and 4 remembered, per monitor id.
class CPlacementMemory {
public:
    std::optional<SPlacePoint> Get(int32_t mode, int32_t monitorId) const;
    void Set(int32_t mode, int32_t monitorId, SPlacePoint point);
    void Clear();
    // The process-wide memory of the positioners.
    static CPlacementMemory& Instance();

private:
    std::map<std::pair<int32_t, int32_t>, SPlacePoint> m_points;
};

struct SPlacementRequest {
    int32_t mode = 3;
    SPlaceRect work;          // the work area of the monitor used
    int32_t monitorId = 0;    // where modes 2 to 4 remember
    SPlaceRect window;        // the window's current rectangle (its size counts)
    std::optional<SPlaceRect> parent; // modes 5 and 6
    SPlaceMetrics metrics;
    // Mode 1: whether a candidate rectangle would completely cover another
    // window of the program; none means nothing is covered.
    std::function<bool(const SPlaceRect&)> hidesOtherWindow;
};

// The top-left corner for the request, clamped into the work area (mode 0
// is mode 3); modes 2 to 4 remember it in the memory.
SPlacePoint ComputePlacement(const SPlacementRequest& request, CPlacementMemory& memory);

// The covering test of mode 1 as the state of an enumeration of windows:
// the candidate grown by 3 pixels on each side, and whether it completely
// holds a window rectangle that is not empty.
class CDoesRectHideOtherWindows {
public:
    explicit CDoesRectHideOtherWindows(const SPlaceRect& candidate);
    virtual ~CDoesRectHideOtherWindows() = default;
    // One window of the enumeration; false (stop) once a window is hidden.
    bool Visit(const SPlaceRect& window);
    bool Hides() const { return m_hides; }

private:
    SPlaceRect m_grown;
    bool m_hides = false;
};

// The covering test over a list of window rectangles.
bool RectHidesAny(const SPlaceRect& candidate, const std::vector<SPlaceRect>& windows);

} // namespace mfcx
