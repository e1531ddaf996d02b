#include <mfcx/DialogZOrderBlock.h>

namespace mfcx {

namespace {

// Internal linkage: one switch per module, as the framework wants.
bool g_dialogZOrderEnabled = false;

} // namespace

bool IsDialogZOrderEnabled()
{
    return g_dialogZOrderEnabled;
}

void EnableDialogZOrder(bool on)
{
    g_dialogZOrderEnabled = on;
}

} // namespace mfcx
