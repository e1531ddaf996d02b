// The memory a large cell's teardown leaves to the area workers to free.
//
// A cell's objects go one after the other on the thread that releases the
// cell, each release deleting what loses its last holder as before. Freeing
// their memory there too makes a long serial tail: the lists (positions,
// runs, attributes) of objects made on other threads lie in those threads'
// heaps, and the thread's own heap is shared with whatever else is freed at
// the time. While a teardown collects, an object going hands over its lists
// and its own block instead, in batches, one heap's blocks per batch; the
// area workers free the batches while the releases go on, every heap's
// blocks on one thread at a time (two threads freeing blocks of one heap
// wait for each other), the heaps side by side. What an object holds, its
// count and the order of the releases are untouched: only where and when a
// dying object's memory is freed changes.
#pragma once

#include <s57/model/AttributeBlock.h>

#include <plat/Thread.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace s57 {

class CTeardownFrees {
public:
    // Becomes the calling thread's collector until FreeAll, and starts
    // alongside on an area worker when one is free (it must not throw).
    explicit CTeardownFrees(std::function<void()> alongside);
    // FreeAll, when it was not called.
    ~CTeardownFrees();
    CTeardownFrees(const CTeardownFrees&) = delete;
    CTeardownFrees& operator=(const CTeardownFrees&) = delete;

    // The calling thread's collector, or null.
    static CTeardownFrees* Current();
    // Frees the block of an object whose destructor has run, through the
    // calling thread's collector when there is one: the operator delete of
    // the classes a cell's teardown deletes.
    static void FreeObject(void* block) noexcept;

    // Takes over the block of a list an object going frees (left in place
    // when it cannot be taken, or holds elements with destructors).
    template <class T>
    void Take(std::vector<T>& list) noexcept
    {
        if (list.capacity() != 0 && (std::is_trivially_destructible_v<T> || list.empty()))
            TakeOver(list, list.data());
    }
    void Take(CAttributeBlock& attributes) noexcept
    {
        if (!attributes.IsEmpty())
            TakeOver(attributes, attributes.Units().data());
    }
    // The block of an object whose destructor has run: freed with the
    // rest, or here when it cannot be taken.
    void TakeBlock(void* block) noexcept;
    // Stops collecting, frees what is left, with the workers and on this
    // thread, and waits for alongside (or calls it, when no worker ran it).
    void FreeAll();

    // The blocks a batch holds.
    static constexpr size_t kBatchBlocks = 2048;

private:
    struct SBatch {
        uintptr_t stretch = 0; // the heap of every block
        size_t count = 0;
        void* blocks[kBatchBlocks];
    };

    // Moves what holds the block into a husk that is never destroyed, so
    // that only the batch frees the block. A list's block comes from
    // ::operator new (std::allocator), which ::operator delete pairs.
    template <class Holder>
    void TakeOver(Holder& holder, const void* block) noexcept
    {
        if (void** slot = NextSlot(block)) {
            *slot = const_cast<void*>(block);
            alignas(Holder) unsigned char husk[sizeof(Holder)];
            new (husk) Holder(std::move(holder));
            Commit();
        }
    }
    // Room for one block of the block's heap (Commit keeps it), or null.
    void** NextSlot(const void* block) noexcept;
    void Commit() noexcept;
    // Queues a batch for the workers (frees it here when it cannot); when
    // asked, gives back an empty one to fill next (null when none is at
    // hand).
    std::unique_ptr<SBatch> Hand(std::unique_ptr<SBatch> batch, bool wantNext) noexcept;
    std::unique_ptr<SBatch> NewBatch(uintptr_t stretch) noexcept;
    static void FreeBatch(SBatch& batch) noexcept;
    // The batches kept between teardowns.
    static std::mutex& KeptBatchesMutex();
    static std::vector<std::unique_ptr<SBatch>>& KeptBatches();
    // Frees the oldest queued batch of a heap no other thread frees into
    // and gives it back emptied; null when there is none. Called and left
    // with the lock held.
    std::unique_ptr<SBatch> FreeOldest(std::unique_lock<std::mutex>& lock) noexcept;
    // Frees queued batches until the collecting has stopped and none is
    // left; on the workers and, at the end, on the collecting thread.
    void Drain() noexcept;

    CTeardownFrees* m_previous;
    // The batches being filled, one per heap met, and the one the last item
    // went to (collecting thread only).
    std::vector<std::unique_ptr<SBatch>> m_filling;
    SBatch* m_last = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::unique_ptr<SBatch>> m_queued; // oldest first
    std::vector<std::unique_ptr<SBatch>> m_spare;
    std::vector<uintptr_t> m_busy; // the heaps a thread is freeing into
    size_t m_draining = 0; // threads in Drain
    size_t m_waiting = 0; // of them, parked
    bool m_closed = false;

    std::unique_ptr<plat::thread::CWorkerReservation> m_drainWorkers;
    std::unique_ptr<plat::thread::CWorkerGroup> m_drainGroup;

    std::function<void()> m_alongside;
    std::unique_ptr<plat::thread::CWorkerReservation> m_alongsideWorker;
    std::unique_ptr<plat::thread::CWorkerGroup> m_alongsideGroup;
    bool m_alongsideRan = false; // set by the worker, read after joining it
    bool m_freed = false;
};

} // namespace s57
