/*
 * Message boxes go to one handler held in a process-wide pointer; without one, the text is printed
 * to stderr and a fixed answer comes back, No for a Yes/No box and Ok otherwise.
 */
#include <mfcx/MessageBox.h>

#include <plat/Text.h>

#include <cstdio>

namespace mfcx {

namespace {
CMessageBoxes* g_boxes = nullptr;
}

CMessageBoxes* SetMessageBoxes(CMessageBoxes* boxes)
{
    CMessageBoxes* previous = g_boxes;
    g_boxes = boxes;
    return previous;
}

int ShowMessageBox(const std::wstring& text, uint32_t style)
{
    if (g_boxes)
        return g_boxes->Show(text, style);
    std::fprintf(stderr, "%s\n", plat::text::ToUtf8(text).c_str());
    return (style & 0xF) == kMbYesNo ? kIdAnswerNo : kIdAnswerOk;
}

} // namespace mfcx
