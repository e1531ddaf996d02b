// The class and collection templates and the error reporting of the SDK's
// COM classes, on small test classes built from them as the SDK's classes
// are.
#include "com/Atlx.h"
#include "com/Cloneable.h"
#include "com/Collections.h"
#include "com/ConnectionPoint.h"
#include "com/ReportComError.h"

#include <ChartCom64.h>

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/EventSink.h>

#include <gtest/gtest.h>

#include <vector>

namespace com_templates_test {

using namespace plat::com;

// The ids differ from one another in the first field alone, which is enough for SameGuid to tell
// them apart. A new one needs a first field not yet taken.
constexpr GUID IID_ITestItem{0x7E570001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr GUID CLSID_TestItem{0x7E570002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr GUID IID_ITestItems{0x7E570003, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr GUID CLSID_TestItems{0x7E570004, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr GUID IID_ITestValues{0x7E570005, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr GUID CLSID_TestValues{0x7E570006, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr GUID CLSID_TestSource{0x7E570007, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr GUID DIID_ITestEvents{0x7E570008, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr GUID CLSID_TestGuarded{0x7E570009, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

// The item interface shared by the three test classes with values: CTestItem implements it in
// full, while CTestSource and CTestGuarded use it as their default interface and answer E_NOTIMPL
// where a test has no need of a member.
class ITestItem : public IDispatch {
public:
    virtual HRESULT get_Value(int32_t* value) = 0;
    virtual HRESULT put_Value(int32_t value) = 0;
    virtual HRESULT Copy(ITestItem** copy) = 0;
    virtual HRESULT Address(ULONG_PTR* value) = 0;

protected:
    // Protected and not virtual, so a client cannot delete an object through the interface
    // pointer; its life ends through Release.
    ~ITestItem() = default;
};

// Two index conventions meet here: get_Item takes a VARIANT and counts from 1, Remove takes a
// plain number and counts from 0. The first of three items is therefore get_Item(1) but Remove(0).
class ITestItems : public IDispatch {
public:
    virtual HRESULT get_Item(VARIANT index, ITestItem** item) = 0;
    virtual HRESULT get_Count(int32_t* count) = 0;
    virtual HRESULT get__NewEnum(IUnknown** enumerator) = 0;
    virtual HRESULT Add(ITestItem* item) = 0;
    virtual HRESULT Remove(int32_t index) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT Address(ULONG_PTR* value) = 0;

protected:
    ~ITestItems() = default;
};

// The read-only counterpart of ITestItems. Having no Add, it is filled by the tests through the
// container of the implementing class.
class ITestValues : public IDispatch {
public:
    virtual HRESULT get_Item(VARIANT index, ITestItem** item) = 0;
    virtual HRESULT get_Count(int32_t* count) = 0;
    virtual HRESULT get__NewEnum(IUnknown** enumerator) = 0;
    virtual HRESULT Address(ULONG_PTR* value) = 0;

protected:
    ~ITestValues() = default;
};

// Address is pure in ITestItem and not defined here, so the class template has to supply it,
// together with the IUnknown and IDispatch members and the factory functions.
class CTestItem : public atlx::CCoClassCloneable<CTestItem, ITestItem, IID_ITestItem, CLSID_TestItem> {
public:
    HRESULT get_Value(int32_t* value) override
    {
        if (!value)
            return E_POINTER;
        *value = m_value;
        return S_OK;
    }
    HRESULT put_Value(int32_t value) override
    {
        m_value = value;
        return S_OK;
    }
    HRESULT Copy(ITestItem** copy) override
    {
        // The copy comes from the class factory, not from a copy constructor, so it starts with a
        // reference count of its own; that reference passes to the caller. The cast below holds
        // because this factory makes nothing but CTestItem objects.
        const HRESULT hr = CreateNotAggregated(nullptr, IID_ITestItem, reinterpret_cast<void**>(copy));
        if (SUCCEEDED(hr))
            static_cast<CTestItem*>(*copy)->SetValue(m_value);
        return hr;
    }
    // Sets the value on the concrete class, without the HRESULT of put_Value, for code that
    // already holds a CTestItem.
    void SetValue(int32_t value) { m_value = value; }

private:
    int32_t m_value = 0;
};

// Empty on purpose: the indexing, the enumerator, Add, Remove and Clear come from the template, so
// the tests on this class exercise the template's code alone. The container holds interface
// pointers.
class CTestItems : public atlx::ICollectionModify<CTestItems, ITestItems, IID_ITestItems, CLSID_TestItems, ITestItem> {
};

// The container holds plain numbers, which a client cannot receive as objects. The copy policy in
// the last argument closes the gap: it turns an int32_t into a CTestItem and hands that out as
// ITestItem.
class CTestValues
    : public atlx::ICollection<CTestValues, ITestValues, IID_ITestValues, CLSID_TestValues, std::vector<int32_t>,
                               ITestItem, atlx::CCollectionCopy<int32_t, CTestItem, ITestItem, IID_ITestItem>> {
};

// Makes a T through its factory and returns it as Itf; iid must be the id of Itf, since the
// pointer is written untyped. The check is an EXPECT because an ASSERT returns without a value and
// does not compile in a function that returns one.
template <class T, class Itf>
CComPtr<Itf> Make(const GUID& iid)
{
    CComPtr<Itf> made;
    EXPECT_EQ(T::CreateNotAggregated(nullptr, iid, made.Out()), S_OK);
    return made;
}

CComPtr<ITestItem> Item(int32_t value)
{
    CComPtr<ITestItem> item = Make<CTestItem, ITestItem>(IID_ITestItem);
    item->put_Value(value);
    return item;
}

// Starts at -1, a value no test here expects, so a getter that reports success without writing is
// noticed.
int32_t ValueOf(ITestItem* item)
{
    int32_t value = -1;
    EXPECT_EQ(item->get_Value(&value), S_OK);
    return value;
}

TEST(ComCollection, ItemTakesAnyVariantAsA1BasedIndexAndRemoveA0BasedOne)
{
    CComPtr<ITestItems> items = Make<CTestItems, ITestItems>(IID_ITestItems);
    // The temporary pointer from Item gives up its reference at the end of the statement. The
    // collection must hold one of its own, or the reads below would meet destroyed objects.
    for (int32_t v : {10, 20, 30})
        ASSERT_EQ(items->Add(Item(v).Get()), S_OK);
    struct Row {
        const char* why;
        CComVariant index;
        HRESULT hr;
        int32_t value;
    };
    // The text "2" converts to the number 2, which is element 1 of {10, 20, 30} and so 20. The two
    // ends are refused differently: an index below 1 gives E_INVALIDARG, one past the end gives
    // E_FAIL.
    const Row rows[] = {
        {"a number held as text", CComVariant(std::wstring_view(L"2")), S_OK, 20},
        {"a double", CComVariant(3.0), S_OK, 30},
        {"below 1", CComVariant(int32_t(0)), E_INVALIDARG, 0},
        {"an empty VARIANT converts to 0", CComVariant(), E_INVALIDARG, 0},
        {"Count + 1", CComVariant(int32_t(4)), E_FAIL, 0},
        {"letters that form no number", CComVariant(std::wstring_view(L"abc")), E_INVALIDARG, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // A fresh pointer per row, so that the check for an empty result after a refusal cannot
        // see the item of an earlier row.
        CComPtr<ITestItem> item;
        EXPECT_EQ(items->get_Item(row.index, &item), row.hr);
        if (row.hr == S_OK)
            EXPECT_EQ(ValueOf(item.Get()), row.value);
        else
            EXPECT_FALSE(item);
    }
    // The index is valid here, so the missing out pointer is the sole reason for the refusal.
    EXPECT_EQ(items->get_Item(CComVariant(int32_t(1)), nullptr), E_POINTER);

    EXPECT_EQ(items->Remove(3), E_INVALIDARG) << "0-based: 3 of three is past the end";
    EXPECT_EQ(items->Remove(-1), E_INVALIDARG);
    // Takes out the 10 and leaves {20, 30}: the count falls to 2, and index 1 now finds the 20.
    EXPECT_EQ(items->Remove(0), S_OK);
    int32_t count = 0;
    EXPECT_EQ(items->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    CComPtr<ITestItem> first;
    ASSERT_EQ(items->get_Item(CComVariant(int32_t(1)), &first), S_OK);
    EXPECT_EQ(ValueOf(first.Get()), 20) << "the later items moved down";
    // Clear drops the collection's references. The item in first lives on through the reference
    // that get_Item gave the test.
    EXPECT_EQ(items->Clear(), S_OK);
    EXPECT_EQ(items->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ValueOf(first.Get()), 20) << "the client's own reference keeps the item";
}

TEST(ComCollection, InterfaceCollectionsHandOutTheStoredObjectValueCollectionsANewOne)
{
    CComPtr<ITestItems> items = Make<CTestItems, ITestItems>(IID_ITestItems);
    CComPtr<ITestItem> stored = Item(5);
    items->Add(stored.Get());
    CComPtr<ITestItem> a, b;
    ASSERT_EQ(items->get_Item(CComVariant(int32_t(1)), &a), S_OK);
    ASSERT_EQ(items->get_Item(CComVariant(int32_t(1)), &b), S_OK);
    // Equal addresses show that the very object that was added comes back, not a copy with the
    // same value.
    EXPECT_EQ(a.Get(), stored.Get());
    EXPECT_EQ(b.Get(), stored.Get());

    CComPtr<ITestValues> values = Make<CTestValues, ITestValues>(IID_ITestValues);
    // Reaches the container through the concrete class, which Make is known to have created. Index
    // 2 below is element 1 of {7, 8}, hence the 8.
    static_cast<CTestValues*>(values.Get())->Items() = {7, 8};
    CComPtr<ITestItem> c, d;
    ASSERT_EQ(values->get_Item(CComVariant(int32_t(2)), &c), S_OK);
    ASSERT_EQ(values->get_Item(CComVariant(int32_t(2)), &d), S_OK);
    // Both pointers are still held at this point, so different addresses prove two objects; had
    // the first been released, its address could have been used again.
    EXPECT_NE(c.Get(), d.Get());
    EXPECT_EQ(ValueOf(c.Get()), 8);
    EXPECT_EQ(ValueOf(d.Get()), 8);
}

TEST(ComCollection, TheEnumeratorWalksTheLiveContainerAndKeepsItsCollection)
{
    // Declared outside the block so that it outlives the client's pointer to the collection, which
    // goes at the closing brace.
    CComPtr<IEnumVARIANT> enumerator;
    {
        CComPtr<ITestValues> values = Make<CTestValues, ITestValues>(IID_ITestValues);
        static_cast<CTestValues*>(values.Get())->Items() = {1, 2, 3};
        CComPtr<IUnknown> unknown;
        ASSERT_EQ(values->get__NewEnum(&unknown), S_OK);
        ASSERT_EQ(unknown.QueryInterface(IID_IEnumVARIANT, &enumerator), S_OK);
    } // the enumerator holds the collection now

    // Left uninitialised, as Next treats the array as output. It follows that just the elements
    // reported as fetched may be read or cleared.
    VARIANT two[2];
    EXPECT_EQ(enumerator->Next(2, two, nullptr), E_POINTER) << "two asked for without an out count";
    // Starts at a value that Next cannot report for two elements, so a count left unwritten shows.
    uint32_t fetched = 99;
    ASSERT_EQ(enumerator->Next(2, two, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    ASSERT_EQ(two[0].vt, VT_DISPATCH);
    CComPtr<ITestItem> item;
    ASSERT_EQ(two[1].pdispVal->QueryInterface(IID_ITestItem, item.Out()), S_OK);
    EXPECT_EQ(ValueOf(item.Get()), 2);
    // A fetched VARIANT owns a reference to its object. It has to be cleared before the array is
    // used again, because the next call overwrites it without releasing the old content.
    VariantClear(&two[0]);
    VariantClear(&two[1]);

    CComPtr<IEnumVARIANT> clone;
    // Taken after two of the three elements, so the clone stands before the 3. The original then
    // moves on to the end, and the clone must still deliver the 3: the two positions are
    // independent.
    ASSERT_EQ(enumerator->Clone(&clone), S_OK);
    EXPECT_EQ(enumerator->Clone(nullptr), E_POINTER);
    // One element was left for two asked, so S_FALSE comes with a count of 1, and two[0] alone is
    // cleared afterwards.
    ASSERT_EQ(enumerator->Next(2, two, &fetched), S_FALSE) << "past the end";
    EXPECT_EQ(fetched, 1u);
    VariantClear(&two[0]);
    VARIANT one;
    // The out count may be null when a single element is asked for; the call for two at the start
    // was refused for the same null.
    ASSERT_EQ(clone->Next(1, &one, nullptr), S_OK) << "the clone is where its original was";
    ASSERT_EQ(one.pdispVal->QueryInterface(IID_ITestItem, item.Out()), S_OK);
    EXPECT_EQ(ValueOf(item.Get()), 3);
    VariantClear(&one);
    // The clone has reached the end, so there is nothing to skip. After Reset, Skip(3) lands
    // exactly behind the last of three elements, and that still counts as success.
    EXPECT_EQ(clone->Skip(1), S_FALSE);
    EXPECT_EQ(clone->Reset(), S_OK);
    EXPECT_EQ(clone->Skip(0), S_OK);
    EXPECT_EQ(clone->Skip(3), S_OK);
}

TEST(ComCloneable, CloneGivesAnIndependentCopyAsUnknown)
{
    CComPtr<ITestItem> item = Item(41);
    CComPtr<ICloneable> cloneable;
    ASSERT_EQ(item.QueryInterface(IID_ICloneable, &cloneable), S_OK);
    CComVariant copy;
    // The copy arrives in a VARIANT as a plain IUnknown, so a client has to query it for the
    // interface it wants.
    ASSERT_EQ(cloneable->Clone(&copy), S_OK);
    ASSERT_EQ(copy.vt, VT_UNKNOWN);
    CComPtr<ITestItem> copied;
    ASSERT_EQ(copy.punkVal->QueryInterface(IID_ITestItem, copied.Out()), S_OK);
    EXPECT_NE(copied.Get(), item.Get());
    EXPECT_EQ(ValueOf(copied.Get()), 41);
    // Writing to the copy and then reading the original shows that the two share no state: 1 goes
    // into the copy, and 41 stays in the item.
    copied->put_Value(1);
    EXPECT_EQ(ValueOf(item.Get()), 41);
}

// An outer object that aggregates a test item.
class COuter final : public IUnknown {
public:
    // IUnknown has to be answered here and not be passed on, since COM compares objects by that
    // pointer and the pair must appear as one object. Other ids go to the inner object; while none
    // is set, they are refused.
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (SameGuid(iid, IID_IUnknown)) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(iid, object) : E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++refs; }
    // Counts without deleting at zero, because the object lives on the test's stack.
    uint32_t Release() override { return --refs; }
    // A raw pointer that stands for one reference to the inner object. The test hands it in after
    // the creation and releases it by hand at the end.
    IUnknown* inner = nullptr;
    // Starts at 1 for the test itself, so 2 means that one interface pointer is out.
    uint32_t refs = 1;
};

TEST(ComAggregation, AnAggregatedObjectAnswersForItsOuterObject)
{
    COuter outer;
    void* raw = nullptr;
    // While an object is being aggregated, the outer one may ask for nothing but IUnknown, as it
    // needs the inner object's own unknown to control its life.
    EXPECT_EQ(CTestItem::CreateInstance(&outer, IID_ITestItem, &raw), CLASS_E_NOAGGREGATION)
        << "an outer object asks for IUnknown";
    EXPECT_EQ(CTestItem::CreateNotAggregated(&outer, IID_IUnknown, &raw), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(CTestItem::CreateInstance(&outer, IID_IUnknown, &raw), S_OK);
    // This is the inner object's own unknown, whose AddRef and Release count for the item itself.
    // The item's other interfaces pass their counting on to the outer object.
    outer.inner = static_cast<IUnknown*>(raw);
    CComPtr<ITestItem> item;
    // The outer object forwards the query to the inner one, and the reference for the result is
    // counted on the outer object: refs goes from 1 to 2.
    ASSERT_EQ(outer.QueryInterface(IID_ITestItem, item.Out()), S_OK);
    EXPECT_EQ(outer.refs, 2u) << "the item's references are the outer object's";
    // The item's IUnknown is the outer object's identity.
    CComPtr<IUnknown> identity;
    ASSERT_EQ(item->QueryInterface(IID_IUnknown, identity.Out()), S_OK);
    EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
    // Both pointers must go before the inner object does. Their Release calls run through the item
    // to the outer object, and after the last line of the test there is no item left to run
    // through.
    identity.Reset();
    item.Reset();
    EXPECT_EQ(outer.refs, 1u);
    outer.inner->Release(); // the outer object gives back the inner unknown
}

// An object with one event interface.
class CTestSource : public atlx::CDualImpl<CTestSource, ITestItem, IID_ITestItem, CLSID_TestSource>,
                    public IConnectionPointContainer {
    using Base = atlx::CDualImpl<CTestSource, ITestItem, IID_ITestItem, CLSID_TestSource>;

public:
    // The class inherits the IUnknown methods by way of the item interface and again through
    // IConnectionPointContainer. These three overrides serve both and pass to Base, so there is
    // one reference count.
    HRESULT QueryInterface(const GUID& iid, void** object) override { return Base::QueryInterface(iid, object); }
    uint32_t AddRef() override { return Base::AddRef(); }
    uint32_t Release() override { return Base::Release(); }
    // Names the interface that the class adds to those of its base; null means not known here. The
    // cast is needed because the result is untyped: it moves the pointer to the second base, where
    // a caller of IConnectionPointContainer expects its function table.
    void* FindOtherInterface(const GUID& iid)
    {
        return SameGuid(iid, IID_IConnectionPointContainer) ? static_cast<IConnectionPointContainer*>(this) : nullptr;
    }
    HRESULT FindConnectionPoint(const GUID& iid, IConnectionPoint** point) override
    {
        if (!point)
            return E_POINTER;
        *point = nullptr;
        // The out pointer is cleared before this test, so a refusal leaves the caller with null
        // and not with an old pointer.
        if (!SameGuid(iid, DIID_ITestEvents))
            return CONNECT_E_NOCONNECTION;
        return m_events.QueryInterface(IID_IConnectionPoint, reinterpret_cast<void**>(point));
    }
    HRESULT get_Value(int32_t*) override { return E_NOTIMPL; }
    // Fires event 1 with the value.
    HRESULT put_Value(int32_t value) override
    {
        CComVariant argument(value);
        return m_events.Fire(1, {argument});
    }
    HRESULT Copy(ITestItem**) override { return E_NOTIMPL; }

private:
    // A member of the source, so the connection point cannot outlive it, and whoever holds the
    // point depends on the source still being there.
    atlx::CConnectionPoint m_events{*static_cast<ITestItem*>(this), *this, DIID_ITestEvents};
};

TEST(ComEvents, ASinkThatUnadvisesItselfWhileTheEventFiresIsSafe)
{
    CComPtr<ITestItem> source = Make<CTestSource, ITestItem>(IID_ITestItem);
    CComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(source.QueryInterface(IID_IConnectionPointContainer, &container), S_OK);
    CComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID_ITestEvents, &point), S_OK);
    CComPtr<IConnectionPoint> none;
    EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, &none), CONNECT_E_NOCONNECTION);

    std::vector<int> calls;
    // Declared before the handlers, which capture them by reference and read them when the event
    // fires. By then Advise has filled them in.
    uint32_t selfCookie = 0, otherCookie = 0;
    CComPtr<CEventSink> self, other;
    // Create returns a reference that is already counted; Attach takes it over without adding
    // another, which would keep the sink alive for good.
    self.Attach(CEventSink::Create(DIID_ITestEvents));
    other.Attach(CEventSink::Create(DIID_ITestEvents));
    // With 17 fired, this handler records 17 and removes both connections while Fire is still
    // going through its sinks. The other handler would add -1, so calls staying at {17} proves
    // that it was skipped.
    self->On(1, [&](const std::vector<const VARIANT*>& args) {
        calls.push_back(args.at(0)->lVal);
        // Unadvises itself and the sink that would come next.
        EXPECT_EQ(point->Unadvise(selfCookie), S_OK);
        EXPECT_EQ(point->Unadvise(otherCookie), S_OK);
        return S_OK;
    });
    other->On(1, [&](const std::vector<const VARIANT*>&) {
        calls.push_back(-1);
        return S_OK;
    });
    // The order matters: the sink that removes the connections is advised first, so the other one
    // is still ahead in the same round.
    ASSERT_EQ(point->Advise(self.Get(), &selfCookie), S_OK);
    ASSERT_EQ(point->Advise(other.Get(), &otherCookie), S_OK);
    EXPECT_NE(selfCookie, 0u);
    EXPECT_EQ(source->put_Value(17), S_OK);
    EXPECT_EQ(calls, std::vector<int>{17}) << "the sink unadvised meanwhile is not called";
    // With no sink left, firing still succeeds and calls nobody.
    EXPECT_EQ(source->put_Value(18), S_OK);
    EXPECT_EQ(calls, std::vector<int>{17});
    EXPECT_EQ(point->Unadvise(selfCookie), CONNECT_E_NOCONNECTION);
}

// A class with error support whose guarded member fails.
class CTestGuarded
    : public atlx::CCoClassIDLErrorSupport<CTestGuarded, ITestItem, IID_ITestItem, CLSID_TestGuarded> {
public:
    // Public together with detail so that a test can set both on the concrete object before it
    // calls get_Value through the interface.
    chartcom::ComErrorText kind = chartcom::ComErrorText::Full;
    std::wstring detail;
    HRESULT get_Value(int32_t*) override
    {
        // The report goes out under the palette's class id, because that class has a ProgID to
        // show as the source. The 10 is the guard's own line and the 12 below the exception's; in
        // the one-line text it is the 12 that appears. E_FAIL is the result for the caller.
        return chartcom::GuardedComMethod(CLSID_DisplayPalette, IID_ITestItem, L"TestGuarded.cpp", 10, kind, E_FAIL,
                                          [&]() -> HRESULT {
                                              // The scope is already closed by unwinding when the
                                              // guard builds its text, yet its action and object
                                              // still appear there as "Opening /charts".
                                              env::CContextScope scope(L"Opening", L"/charts", L"TestGuarded.cpp", 9);
                                              throw env::CExceptionUser(L"No chart", detail, L"TestGuarded.cpp", 12);
                                          });
    }
    HRESULT put_Value(int32_t) override
    {
        return chartcom::GuardedComMethod(CLSID_TestGuarded, IID_ITestItem, L"TestGuarded.cpp", 20,
                                          chartcom::ComErrorText::Problem, 0,
                                          []() -> HRESULT { throw std::runtime_error("bad"); });
    }
    HRESULT Copy(ITestItem**) override { return E_NOTIMPL; }
};

TEST(ComErrorReport, GuardedMethodsReportTheirChosenTextUnderTheClassesProgId)
{
    CComPtr<ITestItem> guarded = Make<CTestGuarded, ITestItem>(IID_ITestItem);
    auto* impl = static_cast<CTestGuarded*>(guarded.Get());
    // Null does no harm, as the guarded code throws before it would write a value.
    EXPECT_EQ(guarded->get_Value(nullptr), E_FAIL);
    auto info = GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->source, L"ChartCom.DisplayPalette.3");
    EXPECT_EQ(info->guid, IID_ITestItem);
    // The detail is empty, so the blank line before "Context:" follows the message directly.
    EXPECT_EQ(info->description, L"There was a problem...\nNo chart\n\nContext: \nOpening /charts");

    // The trail was emptied: the next failure starts afresh. With an empty
    // detail and trail the text ends in its line break.
    {
        // A failure without a scope.
        impl->kind = chartcom::ComErrorText::Full;
        EXPECT_EQ(chartcom::GuardedComMethod(CLSID_DisplayPalette, IID_ITestItem, L"TestGuarded.cpp", 30,
                                             chartcom::ComErrorText::Full, E_INVALIDARG,
                                             []() -> HRESULT {
                                                 throw env::CExceptionUser(L"No chart", L"", L"TestGuarded.cpp", 31);
                                             }),
                  E_INVALIDARG);
        info = GetErrorInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->description, L"There was a problem...\nNo chart\n");
    }
    impl->kind = chartcom::ComErrorText::OneLine;
    impl->detail = L"x (3)";
    EXPECT_EQ(guarded->get_Value(nullptr), E_FAIL);
    info = GetErrorInfo();
    ASSERT_TRUE(info);
    // This form takes file and line from the exception and joins message and detail by a dash. The
    // scope was open here too, but its context is left out.
    EXPECT_EQ(info->description, L"TestGuarded.cpp(12): No chart - x (3)");

    // A foreign exception is converted; 0 reports as DISP_E_EXCEPTION; a
    // class without a ProgID reports no source.
    EXPECT_EQ(guarded->put_Value(1), DISP_E_EXCEPTION);
    info = GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->source, L"");
    EXPECT_FALSE(info->description.empty());

    // Error support answers for the default interface only.
    CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(guarded.QueryInterface(IID_ISupportErrorInfo, &support), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITestItem), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
}

TEST(ComErrorReport, AStringResourceNumberBecomesItsTextAndHResult)
{
    // The resource number becomes the low half of the result: 100 is 0x64, which gives 0x80040064.
    // The cast to unsigned is there because an HRESULT is signed and error values are negative.
    EXPECT_EQ(static_cast<uint32_t>(chartcom::ReportComError(CLSID_DisplayPalette, 100u, IID_IDisplayPalette, 0)),
              0x80040064u);
    auto info = GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, L"ChartCom");
    // The number is kept even when there is no string for it: 64999 is 0xFDE7, so the result still
    // tells which one was asked for.
    EXPECT_EQ(static_cast<uint32_t>(chartcom::ReportComError(CLSID_DisplayPalette, 64999u, IID_IDisplayPalette, 0)),
              0x8004FDE7u);
    info = GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, L"Unknown Error") << "a missing string";
    // A result other than 0 is returned as given and not replaced by one built from the number.
    EXPECT_EQ(chartcom::ReportComError(CLSID_DisplayPalette, 100u, IID_IDisplayPalette, E_INVALIDARG), E_INVALIDARG);
    // Reading the error information takes it off the thread, so the report just made is not left
    // for a later test to find.
    GetErrorInfo();
}

} // namespace com_templates_test
