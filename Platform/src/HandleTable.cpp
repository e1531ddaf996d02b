/*
 * Hands out 32-bit numbers in place of object pointers and turns them back, through one table
 * guarded by its lock. Registering takes the first free slot, lookup checks slot, generation and
 * kind, and release empties the slot and raises its generation so the old number stops matching.
 * The objects themselves are not freed here.
 */
#include <plat/gdi/HandleTable.h>
#include <plat/ProcessState.h>

namespace plat::gdi::detail {

namespace {

// Handles: low 16 bits the slot number + 1, high 16 bits the slot's
// generation, so 0 is never a handle and a reused slot gives a new value.
uint32_t MakeHandle(size_t slot, uint16_t generation)
{
    return (uint32_t(generation) << 16) | uint32_t(slot + 1);
}

} // namespace

HandleTable& Handles()
{
    // The address test asks whether the process-wide function is present; without it this module
    // uses its own table.
    if (&process_state::HandleTableOfProcess)
        return process_state::HandleTableOfProcess();
    static HandleTable* table = new HandleTable; // used until the process's very end
    return *table;
}

uint32_t RegisterHandle(void* object, HandleKind kind)
{
    HandleTable& t = Handles();
    std::lock_guard g(t.lock);
    size_t slot = 0;
    while (slot < t.slots.size() && t.slots[slot].object != nullptr)
        ++slot;
    // Slot 0xFFFE gives low bits 0xFFFF, the last value that fits.
    if (slot >= 0xFFFFu)
        return 0;
    if (slot == t.slots.size())
        t.slots.emplace_back();
    t.slots[slot].object = object;
    t.slots[slot].kind = kind;
    return MakeHandle(slot, t.slots[slot].generation);
}

void* FindHandle(uint32_t handle, HandleKind kind)
{
    if (handle == 0)
        return nullptr;
    HandleTable& t = Handles();
    std::lock_guard g(t.lock);
    // Low bits of 0 wrap to the largest size_t, which the bounds test refuses.
    const size_t slot = size_t(handle & 0xFFFFu) - 1;
    if (slot >= t.slots.size() || t.slots[slot].generation != uint16_t(handle >> 16) || t.slots[slot].kind != kind)
        return nullptr;
    return t.slots[slot].object;
}

void ReleaseHandle(uint32_t handle)
{
    if (handle == 0)
        return;
    HandleTable& t = Handles();
    std::lock_guard g(t.lock);
    const size_t slot = size_t(handle & 0xFFFFu) - 1;
    if (slot < t.slots.size() && t.slots[slot].generation == uint16_t(handle >> 16) && t.slots[slot].object) {
        t.slots[slot].object = nullptr;
        t.slots[slot].kind = HandleKind::None;
        ++t.slots[slot].generation;
    }
}

} // namespace plat::gdi::detail
