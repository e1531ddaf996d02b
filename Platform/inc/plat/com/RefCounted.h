// The frame of an object that answers IUnknown and a fixed set of
// interfaces, all through one interface it derives from: reference counting
// and interface discovery. It is made with no reference and deleted with its
// last Release.
#pragma once

#include <plat/com/Unknown.h>

#include <atomic>

namespace plat::com {

template <class Itf, const GUID&... Iids>
class CRefCounted : public Itf {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (SameGuid(iid, IID_IUnknown) || (SameGuid(iid, Iids) || ...)) {
            *object = static_cast<Itf*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    CRefCounted() = default;
    virtual ~CRefCounted() = default;

private:
    std::atomic<uint32_t> m_refs{0};
};

} // namespace plat::com
