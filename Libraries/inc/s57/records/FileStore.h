// Room for the records and fields of a large file read into memory, taken
// from the heap in a few large blocks instead of one heap block each.
//
// Records, fields and field bytes are allocated through CFileStore::Allocate:
// while a store is current on the thread (CFileStore::CScope) the room comes
// from the store's block, otherwise from the heap. Each allocation carries a
// small header naming its block, so CFileStore::Free (their operator delete)
// needs no store: a block goes back to the heap once the store has moved on
// and every object made in it has been freed, on whatever thread and in
// whatever order. An object read into a store can thus outlive the file that
// read it, as a heap object could.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

namespace s57 {

class CFileStore {
public:
    CFileStore() = default;
    // Lets go of the block being filled.
    ~CFileStore();
    CFileStore(const CFileStore&) = delete;
    CFileStore& operator=(const CFileStore&) = delete;

    // Makes a store the calling thread's current one while it lives.
    class CScope {
    public:
        explicit CScope(CFileStore& store);
        ~CScope();
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;

    private:
        CFileStore* m_previous;
    };

    // `bytes` of room aligned to eight bytes (what records, fields and their
    // lists and bytes need): from the calling thread's current store, or
    // from the heap when none is current or the room is large. Throws
    // std::bad_alloc.
    static void* Allocate(size_t bytes);
    // Room Allocate gave (none: nothing).
    static void Free(void* room) noexcept;

    // The size of the blocks a store takes from the heap (a freed block is
    // kept for the next stores, up to 16 MB of them).
    static constexpr size_t kBlockBytes = size_t(64) << 10;

private:
    struct SBlock;
    void* AllocateHere(size_t bytes);
    // Gives up the store's hold on the block being filled.
    void LetGo() noexcept;

    SBlock* m_block = nullptr;
    size_t m_used = 0;    // bytes of the block handed out
    size_t m_objects = 0; // allocations made in the block
};

// An allocator for lists that live in records read into a store.
template <class T>
class CFileStoreAllocator {
    static_assert(alignof(T) <= 8, "the store's room is aligned to eight bytes");

public:
    using value_type = T;
    CFileStoreAllocator() = default;
    template <class U>
    CFileStoreAllocator(const CFileStoreAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(CFileStore::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t) noexcept { CFileStore::Free(p); }
    template <class U>
    friend bool operator==(const CFileStoreAllocator&, const CFileStoreAllocator<U>&) noexcept
    {
        return true;
    }
};

} // namespace s57
