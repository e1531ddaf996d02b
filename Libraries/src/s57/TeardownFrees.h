// The memory a large cell's teardown leaves to the area workers to free.
//
// A cell's objects go one after the other on the thread that releases the
// cell, each release deleting what loses its last holder as before. But
// most of their lists (positions, runs, attributes) were made on other
// threads, in those threads' heaps, and freeing them all on one thread is a
// long serial tail. While a teardown collects, an object going hands over
// each list whose block lies in another heap than the collecting thread's;
// the lists are freed afterwards, every heap's blocks on one thread (two
// threads freeing blocks of one heap wait for each other), the heaps side
// by side on the area workers. What an object holds, its count and the
// order of the releases are untouched: only where and when a dying
// object's list memory is freed changes.
#pragma once

#include <s57/AttributeBlock.h>
#include <s57/Vector_Sounding.h>

#include <pvc/GeoPos.h>
#include <vc/Face.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace s57 {

class CAreaWorkerGroup;
class CAreaWorkerReservation;
class CFeature;
class CVector_Area;
class CVector_Edge;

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

    // Takes over a list an object going frees, when its block lies in
    // another heap. Left in place when it cannot be taken.
    template <class T>
    void Take(std::vector<T>& list) noexcept
    {
        if (!list.empty() && InOtherHeap(list.data()))
            Keep(std::get<std::vector<std::vector<T>>>(m_lists), std::move(list));
    }
    void Take(CAttributeBlock& attributes) noexcept
    {
        if (!attributes.IsEmpty() && InOtherHeap(attributes.Units().data()))
            Keep(std::get<std::vector<CAttributeBlock>>(m_lists), std::move(attributes));
    }
    // Stops collecting, frees what was taken, each heap's on one thread, on
    // the area workers, and waits for alongside (or calls it, when no worker
    // ran it).
    void FreeAll();

private:
    void FreeTaken();
    bool InOtherHeap(const void* block) const;
    template <class List, class T>
    static void Keep(List& kept, T&& item) noexcept
    {
        try {
            kept.push_back(std::move(item));
        } catch (...) {
            // Left where it was: its owner frees it.
        }
    }

    CTeardownFrees* m_previous;
    uintptr_t m_home; // the collecting thread's heap
    std::tuple<std::vector<std::vector<pvc::CGeoPos>>, std::vector<std::vector<vc::CFace::CEdgeRun>>,
               std::vector<std::vector<CFeature*>>, std::vector<std::vector<CVector_Edge*>>,
               std::vector<std::vector<uint8_t>>, std::vector<std::vector<CVector_Area*>>,
               std::vector<std::vector<CVector_Sounding::SSounding>>, std::vector<CAttributeBlock>>
        m_lists;
    std::function<void()> m_alongside;
    std::unique_ptr<CAreaWorkerReservation> m_alongsideWorker;
    std::unique_ptr<CAreaWorkerGroup> m_alongsideGroup;
    bool m_alongsideRan = false; // set by the worker, read after joining it
    bool m_freed = false;
};

} // namespace s57
