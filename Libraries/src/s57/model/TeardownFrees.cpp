#include "TeardownFrees.h"

#include <s57/model/TeardownBlock.h>

#include <plat/Thread.h>

#include <algorithm>

namespace s57 {

namespace {

thread_local CTeardownFrees* t_teardownFrees = nullptr;

// The stretch of address space a block lies in, standing for its heap: each
// thread's heap besides the first is a 64 MB stretch of its own (aligned),
// so blocks of one stretch belong to one heap. A guess at worst: a wrong one
// only costs time.
uintptr_t TeardownHeapStretch(const void* block)
{
    return reinterpret_cast<uintptr_t>(block) >> 26;
}

// Batches kept for reuse, so that the collecting thread rarely asks its
// heap for one while the workers free into it.
constexpr size_t kTeardownSpareBatches = 32;
// Made at the start, before the workers free into this thread's heap.
constexpr size_t kTeardownFirstBatches = 16;
// The workers that free beside the releasing thread: a teardown's blocks
// lie in few heaps, and most in the releasing thread's own.
constexpr unsigned kTeardownDrainWorkers = 4;

} // namespace

CTeardownFrees::CTeardownFrees(std::function<void()> alongside)
    : m_previous(t_teardownFrees), m_alongside(std::move(alongside))
{
    // Room set aside first: what the workers keep under the lock never
    // grows while they run.
    m_filling.reserve(64);
    m_queued.reserve(256);
    m_spare.reserve(kTeardownSpareBatches);
    {
        // The batches of an earlier teardown first.
        std::lock_guard<std::mutex> lock(KeptBatchesMutex());
        std::vector<std::unique_ptr<SBatch>>& kept = KeptBatches();
        while (!kept.empty() && m_spare.size() < kTeardownFirstBatches) {
            m_spare.push_back(std::move(kept.back()));
            kept.pop_back();
        }
    }
    while (m_spare.size() < kTeardownFirstBatches)
        m_spare.emplace_back(new SBatch);
    m_alongsideWorker = std::make_unique<plat::thread::CWorkerReservation>(1);
    m_drainWorkers = std::make_unique<plat::thread::CWorkerReservation>(kTeardownDrainWorkers);
    m_busy.reserve(m_drainWorkers->Count() + 1);
    if (m_drainWorkers->Count() != 0)
        m_drainGroup = std::make_unique<plat::thread::CWorkerGroup>([this] { Drain(); });
    if (m_alongsideWorker->Count() != 0)
        m_alongsideGroup = std::make_unique<plat::thread::CWorkerGroup>([this] {
            m_alongside();
            m_alongsideRan = true;
        });
    // Nothing below throws past here: whatever started is joined in FreeAll.
    if (m_alongsideGroup) {
        try {
            m_alongsideGroup->Start(1);
        } catch (...) {
            // Whether or not a worker was given it: FreeAll calls it when
            // none ran it.
        }
    }
    if (m_drainGroup) {
        try {
            m_drainGroup->Start(m_drainWorkers->Count());
        } catch (...) {
            // The workers that were given the drain free with this thread.
        }
    }
    t_teardownFrees = this;
}

CTeardownFrees::~CTeardownFrees()
{
    if (!m_freed)
        FreeAll();
    // A few batches stay for the next teardown, made then without asking
    // a heap others are freeing into.
    std::lock_guard<std::mutex> lock(KeptBatchesMutex());
    std::vector<std::unique_ptr<SBatch>>& kept = KeptBatches();
    while (!m_spare.empty() && kept.size() < kTeardownFirstBatches && kept.size() < kept.capacity()) {
        kept.push_back(std::move(m_spare.back()));
        m_spare.pop_back();
    }
}

std::mutex& CTeardownFrees::KeptBatchesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::unique_ptr<CTeardownFrees::SBatch>>& CTeardownFrees::KeptBatches()
{
    static std::vector<std::unique_ptr<SBatch>> kept = [] {
        std::vector<std::unique_ptr<SBatch>> room;
        room.reserve(kTeardownFirstBatches);
        return room;
    }();
    return kept;
}

CTeardownFrees* CTeardownFrees::Current()
{
    return t_teardownFrees;
}

void CTeardownFrees::FreeObject(void* block) noexcept
{
    if (CTeardownFrees* frees = t_teardownFrees)
        frees->TakeBlock(block);
    else
        ::operator delete(block);
}

void* CTeardownBlock::operator new(std::size_t size)
{
    return ::operator new(size);
}

void CTeardownBlock::operator delete(void* block) noexcept
{
    CTeardownFrees::FreeObject(block);
}

void CTeardownFrees::TakeBlock(void* block) noexcept
{
    if (void** slot = NextSlot(block)) {
        *slot = block;
        Commit();
    } else {
        ::operator delete(block);
    }
}

void** CTeardownFrees::NextSlot(const void* block) noexcept
{
    const uintptr_t stretch = TeardownHeapStretch(block);
    if (!m_last || m_last->stretch != stretch) {
        const auto it = std::find_if(m_filling.begin(), m_filling.end(),
                                     [stretch](const std::unique_ptr<SBatch>& batch) { return batch->stretch == stretch; });
        if (it != m_filling.end()) {
            m_last = it->get();
        } else {
            std::unique_ptr<SBatch> batch = NewBatch(stretch);
            if (!batch)
                return nullptr;
            try {
                m_filling.push_back(std::move(batch));
            } catch (...) {
                return nullptr;
            }
            m_last = m_filling.back().get();
        }
    }
    return &m_last->blocks[m_last->count];
}

void CTeardownFrees::Commit() noexcept
{
    if (++m_last->count < kBatchBlocks)
        return;
    // The full batch goes to the workers, a spare one takes its place.
    const auto it = std::find_if(m_filling.begin(), m_filling.end(),
                                 [this](const std::unique_ptr<SBatch>& batch) { return batch.get() == m_last; });
    const uintptr_t stretch = m_last->stretch;
    m_last = nullptr;
    std::unique_ptr<SBatch> next = Hand(std::move(*it), true);
    if (next) {
        next->stretch = stretch;
        next->count = 0;
    } else {
        next = NewBatch(stretch);
    }
    if (next)
        *it = std::move(next);
    else
        m_filling.erase(it);
}

std::unique_ptr<CTeardownFrees::SBatch> CTeardownFrees::NewBatch(uintptr_t stretch) noexcept
{
    std::unique_ptr<SBatch> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_spare.empty()) {
            batch = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    if (!batch)
        batch.reset(new (std::nothrow) SBatch);
    if (batch) {
        batch->stretch = stretch;
        batch->count = 0;
    }
    return batch;
}

void CTeardownFrees::FreeBatch(SBatch& batch) noexcept
{
    for (size_t i = 0; i < batch.count; ++i)
        ::operator delete(batch.blocks[i]);
    batch.count = 0;
}

std::unique_ptr<CTeardownFrees::SBatch> CTeardownFrees::Hand(std::unique_ptr<SBatch> batch, bool wantNext) noexcept
{
    std::unique_ptr<SBatch> next;
    if (m_drainGroup) {
        std::unique_lock<std::mutex> lock(m_mutex);
        try {
            m_queued.push_back(std::move(batch));
        } catch (...) {
            // Freed below, here.
        }
        // A parked worker is woken here only when none is awake: the
        // awake ones wake the others (a wake costs the waker more than a
        // batch's frees).
        if (m_waiting != 0 && m_waiting == m_draining) {
            lock.unlock();
            m_wake.notify_one();
            lock.lock();
        }
        if (wantNext && !m_spare.empty()) {
            next = std::move(m_spare.back());
            m_spare.pop_back();
        } else if (wantNext && !batch) {
            // The workers lag: this thread frees a batch (and fills it
            // next) rather than asking its heap for a new one.
            next = FreeOldest(lock);
        }
    }
    if (batch) {
        FreeBatch(*batch);
        if (wantNext && !next)
            next = std::move(batch);
    }
    return next;
}

std::unique_ptr<CTeardownFrees::SBatch> CTeardownFrees::FreeOldest(std::unique_lock<std::mutex>& lock) noexcept
{
    const auto takeable = [this](const std::unique_ptr<SBatch>& batch) {
        return std::find(m_busy.begin(), m_busy.end(), batch->stretch) == m_busy.end();
    };
    const auto it = std::find_if(m_queued.begin(), m_queued.end(), takeable);
    if (it == m_queued.end())
        return nullptr;
    std::unique_ptr<SBatch> batch = std::move(*it);
    m_queued.erase(it);
    m_busy.push_back(batch->stretch); // within the room reserved: one per thread
    // More than this thread can take: a parked one helps.
    const bool wake = m_waiting != 0 && std::any_of(m_queued.begin(), m_queued.end(), takeable);
    lock.unlock();
    if (wake)
        m_wake.notify_one();
    FreeBatch(*batch);
    lock.lock();
    m_busy.erase(std::find(m_busy.begin(), m_busy.end(), batch->stretch));
    return batch;
}

void CTeardownFrees::Drain() noexcept
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_draining;
    for (;;) {
        if (std::unique_ptr<SBatch> batch = FreeOldest(lock)) {
            if (m_spare.size() < m_spare.capacity()) {
                m_spare.push_back(std::move(batch));
            } else {
                lock.unlock();
                batch.reset();
                lock.lock();
            }
            continue;
        }
        // What is queued belongs to heaps being freed into: their threads
        // take it next.
        if (m_closed)
            break;
        ++m_waiting;
        m_wake.wait(lock);
        --m_waiting;
    }
    --m_draining;
}

void CTeardownFrees::FreeAll()
{
    if (t_teardownFrees == this)
        t_teardownFrees = m_previous;
    m_freed = true;
    m_last = nullptr;
    for (std::unique_ptr<SBatch>& batch : m_filling)
        if (batch->count != 0)
            Hand(std::move(batch), false);
    m_filling.clear();
    if (m_drainGroup) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        }
        m_wake.notify_all();
        // This thread frees beside the workers, and whatever no worker
        // began.
        Drain();
        m_drainGroup->Join();
    }
    // Alongside, when no worker ran it: here.
    if (m_alongsideGroup)
        m_alongsideGroup->Join();
    if (!m_alongsideRan)
        m_alongside();
}

} // namespace s57
