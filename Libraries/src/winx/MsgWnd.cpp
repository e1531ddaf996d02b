/*
 * Carries messages to a window object through the message loop of the thread that constructed it.
 * Handles, reserved posts and queued tasks share one state, whose window pointer the destructor
 * clears, so a message still queued then has no effect. That pointer has no lock, so the window
 * must be destroyed on its loop's thread.
 */
#include <winx/MsgWnd.h>

#include <plat/MessageLoop.h>

namespace winx {

// Shared by the window and every handle; `window` is read and cleared only on
// the loop's thread, where the posted tasks run.
struct CMsgWndHandle::CState {
    std::weak_ptr<plat::thread::CMessageLoop> loop;
    CMsgWnd_Base* window = nullptr;
};

bool CMsgWndHandle::Post(uint32_t msg, uint64_t wParam, int64_t lParam) const
{
    if (!m_state)
        return false;
    const std::shared_ptr<plat::thread::CMessageLoop> loop = m_state->loop.lock();
    if (!loop)
        return false;
    std::shared_ptr<CState> state = m_state;
    // True tells only that the task was queued; the window may be gone when it runs.
    return loop->Post([state, msg, wParam, lParam] {
        if (state->window)
            state->window->OnMessage(msg, wParam, lParam);
    });
}

CMsgWndReservedPost CMsgWndHandle::Reserve() const
{
    // From an empty handle the reservation has no loop, and its Post returns false.
    CMsgWndReservedPost reserved;
    if (!m_state)
        return reserved;
    reserved.m_loop = m_state->loop;
    reserved.m_post = plat::thread::CMessageLoop::Reserve(
        [state = m_state](uint32_t msg, uint64_t wParam, int64_t lParam) {
            if (state->window)
                state->window->OnMessage(msg, wParam, lParam);
        });
    return reserved;
}

bool CMsgWndReservedPost::Post(uint32_t msg, uint64_t wParam, int64_t lParam) noexcept
{
    const std::shared_ptr<plat::thread::CMessageLoop> loop = m_loop.lock();
    return loop && loop->Post(m_post, msg, wParam, lParam);
}

CMsgWnd_Base::CMsgWnd_Base() : m_state(std::make_shared<CMsgWndHandle::CState>())
{
    m_state->loop = plat::thread::CMessageLoop::ForThisThreadShared();
    m_state->window = this;
}

CMsgWnd_Base::~CMsgWnd_Base()
{
    m_state->window = nullptr;
}

} // namespace winx
