// The intrusive reference count shared by topology nodes, edges and faces
// and by the S-57 and VPF objects derived from them. The count is a plain
// integer on purpose: an object and everything that holds it are used by
// one thread at a time (the chart state pins whole cells for a reader), so
// the cost of atomic updates buys nothing. The holder whose release leaves
// the count below 1 deletes the object through its virtual destructor.
#pragma once

#include <cstdint>
#include <utility>

namespace vc {

template <class T>
class CReferenceCount {
public:
    CReferenceCount() = default;
    CReferenceCount(const CReferenceCount&) = delete;
    CReferenceCount& operator=(const CReferenceCount&) = delete;
    virtual ~CReferenceCount() = default;

    void AddRef() { ++m_count; }
    void Release()
    {
        if (--m_count < 1)
            delete static_cast<T*>(this); // T's address: the count may not be T's first base
    }
    int32_t RefCount() const { return m_count; }

protected:
    // For objects loaded from an archive that stores their count.
    void RestoreRefCount(int32_t count) { m_count = count; }
    // The count itself, for a walk that tallies references in it on several
    // threads at once (through std::atomic_ref).
    int32_t& RefCountStorage() { return m_count; }

private:
    int32_t m_count = 0;
};

// A holder that takes a reference for its lifetime (null allowed).
template <class T>
class CRefPtr {
public:
    CRefPtr() = default;
    CRefPtr(T* object) : m_object(object) // NOLINT: implicit by design, like a raw pointer
    {
        if (m_object)
            m_object->AddRef();
    }
    CRefPtr(const CRefPtr& other) : CRefPtr(other.m_object) {}
    CRefPtr(CRefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    CRefPtr& operator=(CRefPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~CRefPtr()
    {
        if (m_object)
            m_object->Release();
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

} // namespace vc
