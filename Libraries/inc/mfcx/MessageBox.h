// The programs' message boxes go through one installed service: the window
// library installs the toolkit's boxes, tests install a recorder. Without a
// service a box is written to the error stream and answered with its
// cautious choice (OK, or No for a question).
#pragma once

#include <cstdint>
#include <string>

namespace mfcx {

// Styles and answers (the system's values).
constexpr uint32_t kMbOk = 0x0;
constexpr uint32_t kMbYesNo = 0x4;
constexpr uint32_t kMbIconError = 0x10;
constexpr uint32_t kMbIconWarning = 0x30;
constexpr uint32_t kMbIconInformation = 0x40;
constexpr int kIdAnswerOk = 1;
constexpr int kIdAnswerCancel = 2;
constexpr int kIdAnswerYes = 6;
constexpr int kIdAnswerNo = 7;

class CMessageBoxes {
public:
    virtual ~CMessageBoxes() = default;
    virtual int Show(const std::wstring& text, uint32_t style) = 0;
};

// Installs the service (kept, not owned; null removes it); the previous one.
CMessageBoxes* SetMessageBoxes(CMessageBoxes* boxes);
int ShowMessageBox(const std::wstring& text, uint32_t style);

} // namespace mfcx
