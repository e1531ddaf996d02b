// The programs' message boxes recorded by the window tests: each text and
// style kept, OK answered, a question answered as set (No by default).
#pragma once

#include <mfcx/MessageBox.h>

#include <string>
#include <vector>

namespace mfcx_ui_test {

class CRecordedMessageBoxes : public mfcx::CMessageBoxes {
public:
    int Show(const std::wstring& text, uint32_t style) override
    {
        texts.push_back(text);
        styles.push_back(style);
        return (style & 0xF) == mfcx::kMbYesNo ? answer : mfcx::kIdAnswerOk;
    }
    std::vector<std::wstring> texts;
    std::vector<uint32_t> styles;
    int answer = mfcx::kIdAnswerNo;
};

} // namespace mfcx_ui_test
