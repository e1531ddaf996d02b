// The dialog framework's z-order state for modal dialogs: the number of
// z-order scopes open in the process and the innermost dialog. Every module
// of a process (each program, and the SDK library in its client's process)
// carries its own copy of the framework, yet they must see one block, while
// separate processes must never share one. The block is ordinary memory of
// the process, reached through an inline accessor whose static the toolchain
// makes unique across all modules of the process (a GNU unique object, kept
// even in libraries built with hidden visibility by the attribute below).
// Nothing outside the process can read or write it; it never holds an
// address that came from outside.
//
// Each module also has its own z-order switch, off at start; the scopes
// change the block only while their module's switch is on.
#pragma once

#include <cstdint>

namespace mfcx {

struct CDialogZOrderBlock {
    // Scopes open in the process, over all its modules.
    int32_t m_openScopeCount = 0;
    // The address of the window-handle member of the dialog that opened the
    // innermost open scope; null when no scope is open or it has no dialog.
    void* m_innermostDialog = nullptr;
};

[[gnu::visibility("default")]] inline CDialogZOrderBlock& GetDialogZOrderBlock()
{
    static CDialogZOrderBlock block;
    return block;
}

// This module's switch.
bool IsDialogZOrderEnabled();
void EnableDialogZOrder(bool on);

} // namespace mfcx
