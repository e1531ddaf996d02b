// The window metrics record: frame, scroll-bar, caption and menu sizes and
// the fonts of captions, menus, status bars and message boxes, from the
// toolkit's system settings. A size the toolkit cannot tell, and every value
// when there is no display, is the fixed value of the standard desktop
// scheme at 96 dots per inch. Window code: the dialog framework's window
// library holds it; the header sits with the font description it hands out,
// so the system services below it never see a font record.
#pragma once

#include <mfcx/FontDescription.h>

#include <cstdint>

namespace winx {

struct NonClientMetrics {
    int32_t borderWidth = 1;
    int32_t scrollWidth = 17;
    int32_t scrollHeight = 17;
    int32_t captionWidth = 36;
    int32_t captionHeight = 22;
    mfcx::LogFont captionFont;
    int32_t smallCaptionWidth = 22;
    int32_t smallCaptionHeight = 22;
    mfcx::LogFont smallCaptionFont;
    int32_t menuWidth = 19;
    int32_t menuHeight = 19;
    mfcx::LogFont menuFont;
    mfcx::LogFont statusFont;
    mfcx::LogFont messageFont;
    int32_t paddedBorderWidth = 0;
};

// False (with the fixed values) when there is no display to ask.
bool GetNonClientMetrics(NonClientMetrics& metrics);

} // namespace winx
