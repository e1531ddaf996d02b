// The hidden message window: an object that other threads post messages to
// and that handles them on the thread that made it, in posting order. It
// stands on the per-thread message loop of that thread, so it works while
// that thread pumps its loop (a GUI's event loop, or RunOnce/PumpPending in
// tests and tools).
//
// Workers hold a CMsgWndHandle, never the window: a message posted after the
// window was destroyed is dropped, not delivered to a dead object.
#pragma once

#include <plat/MessageLoop.h>

#include <cstdint>
#include <memory>

namespace winx {

class CMsgWnd_Base;

// A message to a window made ready beforehand (CMsgWndHandle::Reserve):
// sending it needs no memory, for a worker's last word when memory may have
// run out. It arrives in its turn among the window's other messages, and is
// dropped, as they are, when the window has gone.
class CMsgWndReservedPost {
public:
    CMsgWndReservedPost() = default;
    // Once, from any thread. False when nothing was reserved, it was sent
    // already, or the window's thread has ended.
    bool Post(uint32_t msg, uint64_t wParam, int64_t lParam) noexcept;

private:
    friend class CMsgWndHandle;
    std::weak_ptr<plat::thread::CMessageLoop> m_loop;
    plat::thread::CMessageLoop::CReservedPost m_post;
};

// What a worker keeps of the window: copyable, usable from any thread.
class CMsgWndHandle {
public:
    CMsgWndHandle() = default;
    // False when the window's thread has ended or there is no window.
    bool Post(uint32_t msg, uint64_t wParam, int64_t lParam) const;
    // Takes now what a later post will need (std::bad_alloc when there is
    // nothing to take). Without a window it reserves nothing.
    CMsgWndReservedPost Reserve() const;

private:
    friend class CMsgWnd_Base;
    struct CState;
    explicit CMsgWndHandle(std::shared_ptr<CState> state) : m_state(std::move(state)) {}
    std::shared_ptr<CState> m_state;
};

class CMsgWnd_Base {
public:
    // On the thread whose loop is to deliver the messages.
    CMsgWnd_Base();
    // On the same thread; messages still queued are dropped.
    virtual ~CMsgWnd_Base();
    CMsgWnd_Base(const CMsgWnd_Base&) = delete;
    CMsgWnd_Base& operator=(const CMsgWnd_Base&) = delete;

    CMsgWndHandle GetHandle() const { return CMsgWndHandle(m_state); }
    bool Post(uint32_t msg, uint64_t wParam, int64_t lParam) const { return GetHandle().Post(msg, wParam, lParam); }

    virtual int64_t OnMessage(uint32_t msg, uint64_t wParam, int64_t lParam) = 0;

private:
    std::shared_ptr<CMsgWndHandle::CState> m_state;
};

// Hands every message to an owner's OnMessage(msg, wParam, lParam).
template <class T>
class CMsgWnd : public CMsgWnd_Base {
public:
    explicit CMsgWnd(T* owner) : m_owner(owner) {}
    ~CMsgWnd() override = default;
    int64_t OnMessage(uint32_t msg, uint64_t wParam, int64_t lParam) override
    {
        return m_owner ? m_owner->OnMessage(msg, wParam, lParam) : 0;
    }

private:
    T* m_owner;
};

} // namespace winx
