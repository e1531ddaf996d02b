// What the progress page and the progress dialog share while their work
// runs on the user-interface thread: letting the toolkit handle what is
// pending while close requests for the guarded windows are refused, and the
// monitor's questions in a message box (internal to qvxui).
#pragma once

#include <qvx/ProgressMonitor.h>

#include <functional>
#include <string>

class wxWindow;

namespace qvxui::detail {

// Handles pending events one at a time while goOn says so, then what was
// queued meanwhile; close requests for the guarded window, every window
// above it and the main window are refused meanwhile.
void DispatchPendingEvents(wxWindow* guarded, const std::function<bool()>& goOn);

// The monitor's question in a message box owned by the window's top-level
// window.
qvx::CProgressMonitor::CQuestion::Answer AskInMessageBox(wxWindow* owner, const std::wstring& message,
                                                         qvx::CProgressMonitor::CQuestion::Buttons buttons);

} // namespace qvxui::detail
