// Window placement on the displays: mfcx::CDlgMonitor keeps the process's
// dialog monitor (the launch option m), mfcx::CDlgPositioner places a window
// by its mode inside one monitor's work area (DlgPlacement.h computes where).
// A visible window is only restored and raised.
#pragma once

#include <mfcx/DlgPlacement.h>

#include <cstdint>
#include <vector>

class wxWindow;
class wxTopLevelWindow;

namespace mfcx {

class CDlgMonitor {
public:
    virtual ~CDlgMonitor() = default;
    // 0 clears the choice; n >= 1 chooses the n-th monitor of the list, and a
    // number beyond it the main window's monitor (or the primary one).
    static void SetMonitor(int32_t n);
    static int32_t GetStoredMonitor();
    // The chosen monitor's display and work area; its number.
    static int32_t GetMonitorRect(SMonitor& monitor);

    // The displays as the toolkit lists them (id = display index).
    static std::vector<SMonitor> EnumerateDisplays();
    // The display of the window (the nearest one), or the primary display.
    static SMonitor DisplayOf(const wxWindow* window);
};

class CDlgPositioner {
public:
    using CDoesRectHideOtherWindows = mfcx::CDoesRectHideOtherWindows;

    explicit CDlgPositioner(int32_t mode) : m_mode(mode) {}
    virtual ~CDlgPositioner() = default;

    // Places the window; the reference is the parent (or none). Nothing
    // happens without a window.
    void Position(wxWindow* window, wxWindow* reference, bool activate) const;

    int32_t GetMode() const { return m_mode; }
    // The process-wide positioner of mode 3.
    static const CDlgPositioner& Default();

    // The covering test of mode 1 over the program's visible top-level
    // windows with a dialog frame (the window itself left out).
    static bool DoesRectHideOtherWindows(const SPlaceRect& candidate, const wxWindow* self);

private:
    int32_t m_mode;
};

// The caption and menu heights of the window metrics record.
SPlaceMetrics CurrentPlaceMetrics();

} // namespace mfcx
