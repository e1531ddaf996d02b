// The table behind the drawing surface's 32-bit handles (device contexts,
// regions and DIB sections): a handle is a slot number with the slot's generation, never an
// address, so a stale or forged handle finds nothing. The table is one per
// process where the shared component library is linked (a client and the
// SDK then share it); a program without it has its own.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace plat::gdi::detail {

enum class HandleKind : uint8_t { None = 0, DeviceContext = 1, Region = 2, DibSection = 3 };

struct HandleTable {
    std::mutex lock;
    struct Slot {
        void* object = nullptr;
        uint16_t generation = 0;
        HandleKind kind = HandleKind::None;
    };
    std::vector<Slot> slots;
};

// The table of the process (or of this module without the component library).
HandleTable& Handles();
// A new handle for object; 0 when the table is full.
uint32_t RegisterHandle(void* object, HandleKind kind);
// The object of a live handle of that kind, else null.
void* FindHandle(uint32_t handle, HandleKind kind);
// Frees the handle's slot (the next user of the slot gets a new generation).
void ReleaseHandle(uint32_t handle);

// A handle owned by an object: made on first use, released with the owner;
// a copy of the owner has none of its own until it asks.
class CHandleRegistration {
public:
    CHandleRegistration() = default;
    CHandleRegistration(const CHandleRegistration&) {}
    CHandleRegistration& operator=(const CHandleRegistration&) { return *this; }
    ~CHandleRegistration() { Release(); }

    uint32_t Get(void* owner, HandleKind kind)
    {
        if (!m_handle)
            m_handle = RegisterHandle(owner, kind);
        return m_handle;
    }
    void Release()
    {
        if (m_handle)
            ReleaseHandle(m_handle);
        m_handle = 0;
    }

private:
    uint32_t m_handle = 0;
};

} // namespace plat::gdi::detail
