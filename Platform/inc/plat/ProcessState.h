// State that must exist once per process where a client and the SDK meet:
// the apartment's message loop of each thread and the drawing surface's
// handle table. The shared component library (libplatcom.so) defines these
// hooks; each module that carries the static stand-ins asks them first and
// keeps state of its own only where the component library is not linked.
#pragma once

#include <memory>

namespace plat::thread {
class CMessageLoop;
}
namespace plat::gdi::detail {
struct HandleTable;
}

namespace plat::process_state {

// The calling thread's loop, made by the component library.
__attribute__((weak, visibility("default"))) std::shared_ptr<thread::CMessageLoop> MessageLoopForThisThread();
// The process's handle table, kept by the component library.
__attribute__((weak, visibility("default"))) gdi::detail::HandleTable& HandleTableOfProcess();

} // namespace plat::process_state
