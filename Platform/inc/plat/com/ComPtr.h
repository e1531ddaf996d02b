// An interface pointer that holds one reference for its holder.
#pragma once

#include <plat/com/Unknown.h>

#include <utility>

namespace plat::com {

template <class T>
class CComPtr {
public:
    CComPtr() = default;
    CComPtr(T* p) : m_p(p) { if (m_p) m_p->AddRef(); }
    CComPtr(const CComPtr& other) : CComPtr(other.m_p) {}
    CComPtr(CComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    CComPtr& operator=(CComPtr other) noexcept { std::swap(m_p, other.m_p); return *this; }
    ~CComPtr() { if (m_p) m_p->Release(); }

    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // The address to receive an interface that comes with its reference.
    T** operator&() { Reset(); return &m_p; }
    void** Out() { Reset(); return reinterpret_cast<void**>(&m_p); }
    void Reset() { if (m_p) std::exchange(m_p, nullptr)->Release(); }
    // Takes over a pointer whose reference the caller owned.
    void Attach(T* p) { Reset(); m_p = p; }
    T* Detach() { return std::exchange(m_p, nullptr); }

    template <class Q>
    HRESULT QueryInterface(const GUID& iid, Q** out) const
    {
        return m_p ? m_p->QueryInterface(iid, reinterpret_cast<void**>(out)) : E_POINTER;
    }

private:
    T* m_p = nullptr;
};

} // namespace plat::com
