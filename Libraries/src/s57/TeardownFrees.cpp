#include "TeardownFrees.h"

#include "AreaBuildAhead.h"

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

template <class T>
const void* TeardownBlock(const std::vector<T>& list)
{
    return list.data();
}
const void* TeardownBlock(const CAttributeBlock& attributes)
{
    return attributes.Units().data();
}

template <class T>
void TeardownFree(std::vector<T>& list)
{
    std::vector<T>().swap(list);
}
void TeardownFree(CAttributeBlock& attributes)
{
    attributes = CAttributeBlock();
}

} // namespace

CTeardownFrees::CTeardownFrees(std::function<void()> alongside)
    : m_previous(t_teardownFrees), m_alongside(std::move(alongside))
{
    // This thread's heap: where a block it asks for lies.
    m_home = TeardownHeapStretch(std::make_unique<char>().get());
    m_alongsideWorker = std::make_unique<CAreaWorkerReservation>(1);
    if (m_alongsideWorker->Count() != 0) {
        m_alongsideGroup = std::make_unique<CAreaWorkerGroup>([this] {
            m_alongside();
            m_alongsideRan = true;
        });
        try {
            m_alongsideGroup->Start(1);
        } catch (...) {
            // Whether or not a worker was given it: FreeAll calls it when
            // none ran it.
        }
    }
    t_teardownFrees = this;
}

CTeardownFrees::~CTeardownFrees()
{
    if (!m_freed)
        FreeAll();
}

CTeardownFrees* CTeardownFrees::Current()
{
    return t_teardownFrees;
}

bool CTeardownFrees::InOtherHeap(const void* block) const
{
    return TeardownHeapStretch(block) != m_home;
}

void CTeardownFrees::FreeAll()
{
    if (t_teardownFrees == this)
        t_teardownFrees = m_previous;
    m_freed = true;
    FreeTaken();
    // Alongside, when no worker ran it: here.
    if (m_alongsideGroup)
        m_alongsideGroup->Join();
    if (!m_alongsideRan)
        m_alongside();
}

void CTeardownFrees::FreeTaken()
{
    // Every kind of block taken, as one list each.
    const auto everyList = [this](auto&& visit) {
        std::apply([&](auto&... lists) { (visit(lists), ...); }, m_lists);
    };
    // The stretch of every item, in the lists' order (the tasks read these,
    // never an item another task frees), and every stretch once.
    std::vector<uintptr_t> itemStretches;
    std::vector<uintptr_t> stretches;
    // Which stretches' tasks have run.
    std::vector<uint8_t> done;
    try {
        everyList([&](const auto& list) {
            for (const auto& item : list)
                itemStretches.push_back(TeardownHeapStretch(TeardownBlock(item)));
        });
        stretches = itemStretches;
        std::sort(stretches.begin(), stretches.end());
        stretches.erase(std::unique(stretches.begin(), stretches.end()), stretches.end());
        done.resize(stretches.size());
    } catch (...) {
        // Then everything is freed here.
        everyList([](auto& list) {
            for (auto& item : list)
                TeardownFree(item);
        });
        return;
    }
    const auto task = [&](size_t k) {
        size_t i = 0;
        everyList([&](auto& list) {
            for (auto& item : list)
                if (itemStretches[i++] == stretches[k])
                    TeardownFree(item);
        });
        done[k] = 1;
    };
    try {
        RunOnAreaWorkers(stretches.size(), true, task);
    } catch (...) {
        // A task the workers could not be given runs here (one that began
        // has ended by now).
        for (size_t k = 0; k < stretches.size(); ++k)
            if (!done[k])
                task(k);
    }
}

} // namespace s57
