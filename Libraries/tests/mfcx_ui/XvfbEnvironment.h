// The window tests' display: a private Xvfb server started for the test
// program, with the toolkit initialised on it.
#pragma once

#include <string>

class wxWindow;

namespace mfcx_ui_test {

// False when no display could be had (the tests then skip).
bool HaveDisplay();
// Where pictures to look at are written (QV_PICTURE_DIR, else a temporary
// folder).
std::string PictureDir();
// Lets the toolkit handle what is pending (paints, sizes) for a moment.
void Pump(int milliseconds = 100);
// Writes the window's client area as a PNG picture to the picture folder;
// its children with a surface of their own (the framework's windows, the
// grip) are read from that surface. False when it could not be written.
bool SaveClientShot(wxWindow* window, const std::string& name);
// Writes the whole screen (every window on the display) as a PNG picture.
bool SaveScreenShot(const std::string& name);

} // namespace mfcx_ui_test
