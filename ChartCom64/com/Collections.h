// The collection templates of the SDK: Item (1-based, index converted from
// any VARIANT), Count and _NewEnum over a container the collection object
// holds; Add, Remove (0-based) and Clear for modifiable collections of
// interface pointers; copy policies that hand out either the stored object
// itself or a new item object holding a copy of a stored value; and the
// IEnumVARIANT enumerator, which keeps its collection alive and reads the
// live container on every call.
#pragma once

#include "com/Atlx.h"
#include "com/Cloneable.h"
#include "com/ReportComError.h"

#include <plat/com/ComPtr.h>
#include <plat/com/RefCounted.h>
#include <plat/com/Variant.h>

#include <type_traits>
#include <utility>
#include <vector>

namespace atlx {

// Collections of interface pointers: the stored object itself, one more
// reference for the receiver; every call hands out the same object.
template <class ItemItf>
struct CCollectionCopyInterfacePtr {
    static HRESULT Copy(ItemItf* const& stored, ItemItf** out)
    {
        *out = stored;
        if (stored)
            stored->AddRef();
        return plat::com::S_OK;
    }
    static HRESULT CopyToVariant(ItemItf* const& stored, plat::com::VARIANT* out)
    {
        out->vt = plat::com::VT_DISPATCH;
        out->pdispVal = stored;
        if (stored)
            stored->AddRef();
        return plat::com::S_OK;
    }
};

// Collections of values: a new item object (ItemClass, made by the SDK)
// holding a copy of the stored value, on every call.
template <class Value, class ItemClass, class ItemItf, const GUID& ItemIid>
struct CCollectionCopy {
    static HRESULT Copy(const Value& stored, ItemItf** out)
    {
        ItemItf* item = nullptr;
        const HRESULT hr = ItemClass::CreateNotAggregated(nullptr, ItemIid, reinterpret_cast<void**>(&item));
        if (plat::com::FAILED(hr))
            return hr;
        static_cast<ItemClass*>(item)->SetValue(stored);
        *out = item;
        return plat::com::S_OK;
    }
    static HRESULT CopyToVariant(const Value& stored, plat::com::VARIANT* out)
    {
        ItemItf* item = nullptr;
        const HRESULT hr = Copy(stored, &item);
        if (plat::com::FAILED(hr))
            return hr;
        out->vt = plat::com::VT_DISPATCH;
        out->pdispVal = item;
        return plat::com::S_OK;
    }
};

// Enumeration copies the way Item does (CopyToVariant of the same policy):
// the stored object itself, or a new item object holding a copy of the value.
template <class ItemItf>
using CEnumerationCopyInterfacePtr = CCollectionCopyInterfacePtr<ItemItf>;
template <class Value, class ItemClass, class ItemItf, const GUID& ItemIid>
using CEnumerationCopy = CCollectionCopy<Value, ItemClass, ItemItf, ItemIid>;

// IEnumVARIANT over the container of a collection object; it holds one
// module lock.
template <class Container, class CopyPolicy>
class CEnumOnContainer final : public plat::com::CRefCounted<plat::com::IEnumVARIANT, plat::com::IID_IEnumVARIANT> {
public:
    CEnumOnContainer(IUnknown* collection, const Container* container, size_t position = 0)
        : m_collection(collection), m_container(container), m_position(position)
    {
        chartcom::CChartComModule::Instance().Lock();
    }
    ~CEnumOnContainer() override { chartcom::CChartComModule::Instance().Unlock(); }
    CEnumOnContainer(const CEnumOnContainer&) = delete;
    CEnumOnContainer& operator=(const CEnumOnContainer&) = delete;

    HRESULT Next(uint32_t count, plat::com::VARIANT* items, uint32_t* fetched) override
    {
        if (!items || (count > 1 && !fetched))
            return plat::com::E_POINTER;
        if (fetched)
            *fetched = 0;
        if (!m_container)
            return plat::com::E_FAIL;
        uint32_t copied = 0;
        while (copied < count && m_position < m_container->size()) {
            plat::com::VariantInit(&items[copied]);
            const HRESULT hr = CopyPolicy::CopyToVariant((*m_container)[m_position], &items[copied]);
            if (plat::com::FAILED(hr)) {
                for (uint32_t i = 0; i < copied; ++i)
                    plat::com::VariantClear(&items[i]);
                m_position -= copied;
                return hr;
            }
            ++copied;
            ++m_position;
        }
        if (fetched)
            *fetched = copied;
        return copied < count ? plat::com::S_FALSE : plat::com::S_OK;
    }
    HRESULT Skip(uint32_t count) override
    {
        const size_t size = m_container ? m_container->size() : 0;
        if (m_position + count > size) {
            m_position = size;
            return plat::com::S_FALSE;
        }
        m_position += count;
        return plat::com::S_OK;
    }
    HRESULT Reset() override
    {
        if (!m_container)
            return plat::com::E_FAIL;
        m_position = 0;
        return plat::com::S_OK;
    }
    HRESULT Clone(IEnumVARIANT** copy) override
    {
        if (!copy)
            return plat::com::E_POINTER;
        auto* clone = new (std::nothrow) CEnumOnContainer(m_collection.Get(), m_container, m_position);
        if (!clone) {
            *copy = nullptr;
            return plat::com::E_OUTOFMEMORY;
        }
        clone->AddRef();
        *copy = clone;
        return plat::com::S_OK;
    }

private:
    plat::com::CComPtr<IUnknown> m_collection; // keeps the container alive
    const Container* m_container;
    size_t m_position;
};

// Item, Count and _NewEnum over Container (a vector), for the collection
// class Derived implementing interface Itf with items ItemItf.
template <class Derived, class Itf, const GUID& Iid, const GUID& Clsid, class Container, class ItemItf,
          class CopyPolicy>
class ICollection : public CDualImpl<Derived, Itf, Iid, Clsid> {
public:
    HRESULT get_Item(plat::com::VARIANT index, ItemItf** item) override
    {
        if (!item)
            return plat::com::E_POINTER;
        *item = nullptr;
        plat::com::VARIANT number;
        if (plat::com::FAILED(plat::com::VariantChangeType(&number, &index, 0, plat::com::VT_I4)))
            return chartcom::ReportComError(Clsid, L"The index is not a number.", Iid, plat::com::E_INVALIDARG);
        if (number.lVal < 1)
            return chartcom::ReportComError(Clsid, L"The index is below 1, the first item's.", Iid,
                                            plat::com::E_INVALIDARG);
        if (size_t(number.lVal) > m_items.size())
            return chartcom::ReportComError(Clsid, L"The index is beyond the last item.", Iid, plat::com::E_FAIL);
        return CopyPolicy::Copy(m_items[size_t(number.lVal) - 1], item);
    }
    HRESULT get_Count(int32_t* count) override
    {
        if (!count)
            return plat::com::E_POINTER;
        *count = static_cast<int32_t>(m_items.size());
        return plat::com::S_OK;
    }
    HRESULT get__NewEnum(IUnknown** enumerator) override
    {
        if (!enumerator)
            return plat::com::E_POINTER;
        auto* created = new (std::nothrow) CEnumOnContainer<Container, CopyPolicy>(static_cast<Itf*>(this), &m_items);
        if (!created) {
            *enumerator = nullptr;
            return plat::com::E_OUTOFMEMORY;
        }
        created->AddRef();
        *enumerator = created;
        return plat::com::S_OK;
    }

    Container& Items() { return m_items; }

protected:
    Container m_items;
};

// A read-only collection only the SDK makes and fills (no factory, no
// script); with CCollectionCopy it is a collection of values.
template <class Derived, class Itf, const GUID& Iid, const GUID& Clsid, class Container, class ItemItf,
          class CopyPolicy>
using CCoCollectionClassNoIDL = ICollection<Derived, Itf, Iid, Clsid, Container, ItemItf, CopyPolicy>;

// A modifiable collection of interface pointers: it holds one reference on
// every stored item and gives them back when it is destroyed.
template <class Derived, class Itf, const GUID& Iid, const GUID& Clsid, class ItemItf>
class ICollectionModify : public ICollection<Derived, Itf, Iid, Clsid, std::vector<ItemItf*>, ItemItf,
                                             CCollectionCopyInterfacePtr<ItemItf>> {
public:
    ~ICollectionModify() override { ClearItems(); }

    HRESULT Add(ItemItf* item) override
    {
        // A null member would answer Item with S_OK and no object.
        if (!item)
            return chartcom::ReportComError(Clsid, L"The item to add is null.", Iid, plat::com::E_INVALIDARG);
        item->AddRef();
        this->m_items.push_back(item);
        return plat::com::S_OK;
    }
    HRESULT Remove(int32_t index) override
    {
        if (index < 0 || size_t(index) >= this->m_items.size())
            return chartcom::ReportComError(Clsid, L"There is no item at that position (counted from 0).", Iid,
                                            plat::com::E_INVALIDARG);
        ItemItf* item = this->m_items[size_t(index)];
        this->m_items.erase(this->m_items.begin() + index);
        if (item)
            item->Release();
        return plat::com::S_OK;
    }
    HRESULT Clear() override
    {
        ClearItems();
        return plat::com::S_OK;
    }

    // Fills the collection from source values (SDK use): one new item
    // object per value, in container order.
    template <class ItemClass, const GUID& ItemIid, class Values>
    HRESULT FillFrom(const Values& values)
    {
        ClearItems();
        for (const auto& value : values) {
            ItemItf* item = nullptr;
            const HRESULT hr = ItemClass::CreateNotAggregated(nullptr, ItemIid, reinterpret_cast<void**>(&item));
            if (plat::com::FAILED(hr))
                return hr;
            static_cast<ItemClass*>(item)->SetValue(value);
            this->m_items.push_back(item); // the creation's reference
        }
        return plat::com::S_OK;
    }

private:
    void ClearItems()
    {
        std::vector<ItemItf*> items;
        items.swap(this->m_items);
        for (ItemItf* item : items)
            if (item)
                item->Release();
    }
};

// A creatable, modifiable collection of interface pointers.
template <class Derived, class Itf, const GUID& Iid, const GUID& Clsid, class ItemItf>
using CCoCollectionClassIDL = ICollectionModify<Derived, Itf, Iid, Clsid, ItemItf>;

// A modifiable collection that takes only item objects of this server
// (ItemClass, found with atlx::Resolve): anything else is E_INVALIDARG. Its
// values in collection order are the items' own, as ItemValue gives them.
template <class Derived, class Itf, const GUID& Iid, const GUID& Clsid, class ItemItf, class ItemClass,
          auto ItemValue>
class ICollectionOfOwnItems : public ICollectionModify<Derived, Itf, Iid, Clsid, ItemItf> {
public:
    HRESULT Add(ItemItf* item) override
    {
        if (!atlx::Resolve<ItemClass>(item))
            return plat::com::E_INVALIDARG;
        return ICollectionModify<Derived, Itf, Iid, Clsid, ItemItf>::Add(item);
    }

    auto GetValues() const
    {
        std::vector<std::decay_t<decltype((std::declval<const ItemClass&>().*ItemValue)())>> values;
        for (ItemItf* item : this->m_items)
            if (const ItemClass* own = atlx::Resolve<ItemClass>(item))
                values.push_back((own->*ItemValue)());
        return values;
    }
};

// A creatable, modifiable collection of interface pointers that clients
// may also copy through ICloneable.
template <class Derived, class Itf, const GUID& Iid, const GUID& Clsid, class ItemItf>
using CCoCollectionClassCloneableIDL =
    CCloneableOn<Derived, Itf, ICollectionModify<Derived, Itf, Iid, Clsid, ItemItf>>;

} // namespace atlx
