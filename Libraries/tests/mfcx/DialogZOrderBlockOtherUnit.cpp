/*
 * Gives the block's address as a second translation unit sees it.
 */
#include <mfcx/DialogZOrderBlock.h>

namespace dialog_zorder_test {

mfcx::CDialogZOrderBlock* BlockSeenElsewhere()
{
    return &mfcx::GetDialogZOrderBlock();
}

} // namespace dialog_zorder_test
