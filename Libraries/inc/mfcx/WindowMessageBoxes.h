// The toolkit's message boxes as the programs' message box service
// (MessageBox.h): a warning, error or information icon, OK or Yes and No,
// over the main window, captioned with the program's name.
#pragma once

#include <mfcx/MessageBox.h>

namespace mfcx {

class CWindowMessageBoxes : public CMessageBoxes {
public:
    int Show(const std::wstring& text, uint32_t style) override;
    // The process's one service, installed.
    static void Install();
};

} // namespace mfcx
