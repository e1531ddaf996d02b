/*
 * Hands out the calling thread's message loop by forwarding to CMessageLoop, and one handle table
 * that is built on first use and never freed.
 */
#include <plat/MessageLoop.h>
#include <plat/ProcessState.h>
#include <plat/gdi/HandleTable.h>

namespace plat::process_state {

std::shared_ptr<thread::CMessageLoop> MessageLoopForThisThread()
{
    return thread::CMessageLoop::ForThisThreadOfModule();
}

gdi::detail::HandleTable& HandleTableOfProcess()
{
    static gdi::detail::HandleTable* table = new gdi::detail::HandleTable; // used until the process's very end
    return *table;
}

} // namespace plat::process_state
