// S57CatalogueObserver made by its ProgID from the real library as a client
// makes it, with sinks connected through its connection point: what fires
// OnChanged (the opens and closes of the registered manager's SENC, and the
// reload after the importer's tool added a cell from another process while
// the client pumps its message loop), what does not (the shoreline SENC, an
// open without a SENC folder, an earlier manager), sinks that unregister or
// release their observer from inside OnChanged, and aggregation.
#include "ComTestSupport.h"
#include "com/S57CatalogueObserver.h"
#include "com/S57Manager.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>
#include <plat/com/EventSink.h>
#include <plat/MessageLoop.h>
#include <plat/Text.h>

#include "SencIteratorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

namespace com_s57_observer_test {

using namespace plat::com;

const std::filesystem::path kSampleS57 = std::filesystem::path(QV_SHARED_DATA) / "s57";

class ComS57Observer : public com_test_support::ComObjectsTest {
protected:
    // A sink of the observer's events counting OnChanged; act, when set,
    // runs inside each OnChanged after the count.
    struct SSink {
        CComPtr<CEventSink> sink;
        CComPtr<IConnectionPoint> point;
        uint32_t cookie = 0;
        int changes = 0;
        std::function<void()> act;
    };

    static void SetUpTestSuite()
    {
        harbour = new sencstatetest::CTestSenc("qv_com_s57observer");
        EXPECT_TRUE(senc_iterator_test::SencToolSucceeds(
            {"cellfile", Utf8(*harbour), (kSampleS57 / "noaa_US5HA24M/US5HA24M/US5HA24M.000").string()}));
    }
    static void TearDownTestSuite()
    {
        delete harbour;
        harbour = nullptr;
    }
    void SetUp() override
    {
        ComObjectsTest::SetUp();
        m_library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
        ASSERT_EQ(m_library->Construct(), S_OK);
    }
    void TearDown() override
    {
        m_library.Reset();
        ComObjectsTest::TearDown();
    }

    static std::string Utf8(const sencstatetest::CTestSenc& senc) { return plat::text::ToUtf8(senc.Folder().AsString()); }
    static CComBSTR Folder(const sencstatetest::CTestSenc& senc) { return CComBSTR(senc.Folder().AsString()); }

    static CComPtr<IS57CatalogueObserver> MakeObserver()
    {
        return Make<IS57CatalogueObserver>(L"ChartCom.S57CatalogueObserver", IID_IS57CatalogueObserver);
    }
    static CComPtr<IS57Manager> MakeManager() { return Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager); }
    static void Connect(IS57CatalogueObserver& observer, SSink& sink)
    {
        sink.sink.Attach(CEventSink::Create(DIID__IS57CatalogueObserverEvents));
        sink.sink->On(1, [&sink](const std::vector<const VARIANT*>& arguments) {
            EXPECT_TRUE(arguments.empty());
            ++sink.changes;
            if (sink.act)
                sink.act();
            return S_OK;
        });
        CComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(observer.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container.Out())),
                  S_OK);
        ASSERT_EQ(container->FindConnectionPoint(DIID__IS57CatalogueObserverEvents, &sink.point), S_OK);
        ASSERT_EQ(sink.point->Advise(sink.sink.Get(), &sink.cookie), S_OK);
    }
    static void Disconnect(SSink& sink)
    {
        if (sink.point) {
            EXPECT_EQ(sink.point->Unadvise(sink.cookie), S_OK);
        }
        sink.point.Reset(); // a connection point holds its observer
    }
    static bool PumpUntil(const std::function<bool()>& condition, uint32_t ms)
    {
        return plat::thread::CMessageLoop::ForThisThread().PumpUntil(condition, ms);
    }

    static sencstatetest::CTestSenc* harbour;
    CComPtr<ILibrary> m_library;
};

sencstatetest::CTestSenc* ComS57Observer::harbour = nullptr;

TEST_F(ComS57Observer, OpensAndClosesOfTheRegisteredManagersSencFireOnceForEachObserver)
{
    CComPtr<IS57CatalogueObserver> a = MakeObserver(), b = MakeObserver();
    EXPECT_EQ(a->Register(nullptr), E_INVALIDARG);
    EXPECT_EQ(a->Unregister(), S_OK) << "never registered";
    SSink sa, sb;
    Connect(*a.Get(), sa);
    Connect(*b.Get(), sb);
    CComPtr<IS57Manager> first = MakeManager(), second = MakeManager();
    EXPECT_EQ(a->Register(reinterpret_cast<IS57Manager*>(m_library.Get())), E_INVALIDARG) << "not a manager";
    ASSERT_EQ(a->Register(first.Get()), S_OK);
    ASSERT_EQ(a->Register(first.Get()), S_OK) << "again: still told once";
    ASSERT_EQ(b->Register(first.Get()), S_OK);

    ASSERT_EQ(first->OpenSenc(m_library.Get(), Folder(*harbour)), S_OK);
    EXPECT_EQ(sa.changes, 1);
    EXPECT_EQ(sb.changes, 1);
    ASSERT_EQ(first->CloseSenc(), S_OK);
    EXPECT_EQ(sa.changes, 2);
    EXPECT_EQ(sb.changes, 2);
    // No SENC folder: the SENC is not opened; the shoreline SENC is not
    // the one observed.
    ASSERT_EQ(first->OpenSencAndWVS(m_library.Get(), CComBSTR(L""), CComBSTR(L"")), S_OK);
    ASSERT_EQ(first->OpenSencAndWVS(m_library.Get(), CComBSTR(L""), Folder(*harbour)), S_OK);
    EXPECT_EQ(sa.changes, 2);
    ASSERT_EQ(first->OpenSencAndWVS(m_library.Get(), Folder(*harbour), Folder(*harbour)), S_OK);
    EXPECT_EQ(sa.changes, 3) << "the SENC itself, once";

    // Unregistered: nothing more.
    ASSERT_EQ(a->Unregister(), S_OK);
    ASSERT_EQ(first->OpenSenc(m_library.Get(), Folder(*harbour)), S_OK);
    EXPECT_EQ(sa.changes, 3);
    EXPECT_EQ(sb.changes, 4);

    // Registered with a second manager: only that manager's SENC fires.
    ASSERT_EQ(b->Register(second.Get()), S_OK);
    ASSERT_EQ(first->CloseSenc(), S_OK);
    EXPECT_EQ(sb.changes, 4);
    ASSERT_EQ(second->OpenSenc(m_library.Get(), Folder(*harbour)), S_OK);
    EXPECT_EQ(sb.changes, 5);
    EXPECT_EQ(atlx::Resolve<chartcom::CS57CatalogueObserver>(b.Get())->RegisteredSenc(),
              atlx::Resolve<chartcom::CS57Manager>(second.Get())->Senc().get());

    // The observer keeps its manager: the client's last reference to the
    // manager goes, the registration stays in force until the observer goes.
    ASSERT_EQ(a->Register(second.Get()), S_OK);
    second.Reset();
    EXPECT_NE(atlx::Resolve<chartcom::CS57CatalogueObserver>(a.Get())->RegisteredSenc(), nullptr);
    Disconnect(sa);
    Disconnect(sb);
    a.Reset();
    b.Reset(); // the manager goes with its last observer; TearDown sees nothing left
}

TEST_F(ComS57Observer, ASinkMayUnregisterOrReleaseItsObserverFromInsideOnChanged)
{
    CComPtr<IS57Manager> manager = MakeManager();
    CComPtr<IS57CatalogueObserver> leaving = MakeObserver(), released = MakeObserver(), staying = MakeObserver();
    SSink sl, sr, ss;
    Connect(*leaving.Get(), sl);
    Connect(*released.Get(), sr);
    Connect(*staying.Get(), ss);
    for (IS57CatalogueObserver* observer : {leaving.Get(), released.Get(), staying.Get()})
        ASSERT_EQ(observer->Register(manager.Get()), S_OK);
    sl.act = [&] { EXPECT_EQ(leaving->Unregister(), S_OK); };
    sr.act = [&] {
        sr.point.Reset(); // unadvised by the observer's end
        released.Reset(); // the client's last reference
    };
    ASSERT_EQ(manager->OpenSenc(m_library.Get(), Folder(*harbour)), S_OK);
    EXPECT_EQ((std::vector<int>{sl.changes, sr.changes, ss.changes}), (std::vector<int>{1, 1, 1}));
    EXPECT_FALSE(released);
    ASSERT_EQ(manager->CloseSenc(), S_OK);
    EXPECT_EQ((std::vector<int>{sl.changes, sr.changes, ss.changes}), (std::vector<int>{1, 1, 2}));

    // A sink that disconnects another sink of its observer: that one is not
    // called in the round.
    SSink other;
    Connect(*staying.Get(), other);
    ss.act = [&] { Disconnect(other); };
    ASSERT_EQ(manager->OpenSenc(m_library.Get(), Folder(*harbour)), S_OK);
    EXPECT_EQ(ss.changes, 3);
    EXPECT_EQ(other.changes, 0);
    ss.act = nullptr;
    Disconnect(sl);
    Disconnect(ss);
}

TEST_F(ComS57Observer, AggregatedByAnOuterObjectAndTheStandardConnectionPointAnswers)
{
    // An outer object that hands every interface but IUnknown to the inner.
    struct SOuter final : IUnknown {
        HRESULT QueryInterface(const GUID& iid, void** object) override
        {
            ++queries;
            if (SameGuid(iid, IID_IUnknown)) {
                *object = static_cast<IUnknown*>(this);
                AddRef();
                return S_OK;
            }
            return inner->QueryInterface(iid, object);
        }
        uint32_t AddRef() override { return ++refs; }
        uint32_t Release() override { return --refs; }
        IUnknown* inner = nullptr;
        int queries = 0;
        uint32_t refs = 1;
    } outer;
    GUID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"ChartCom.S57CatalogueObserver", &clsid), S_OK);
    EXPECT_EQ(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IS57CatalogueObserver,
                               reinterpret_cast<void**>(&outer.inner)),
              CLASS_E_NOAGGREGATION)
        << "an aggregate asks for IUnknown";
    ASSERT_EQ(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    IS57CatalogueObserver* observer = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IID_IS57CatalogueObserver, reinterpret_cast<void**>(&observer)), S_OK);
    EXPECT_EQ(outer.refs, 2u) << "the aggregate's count is the outer object's";
    IUnknown* identity = nullptr;
    ASSERT_EQ(observer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer)) << "the identity is the outer object";
    EXPECT_EQ(outer.queries, 1);
    identity->Release();

    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(observer->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    IConnectionPoint* point = nullptr;
    EXPECT_EQ(container->FindConnectionPoint(DIID__IRasCatalogueObserverEvents, &point), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point, nullptr);
    ASSERT_EQ(container->FindConnectionPoint(DIID__IS57CatalogueObserverEvents, &point), S_OK);
    GUID events{};
    EXPECT_EQ(point->GetConnectionInterface(&events), S_OK);
    EXPECT_TRUE(SameGuid(events, DIID__IS57CatalogueObserverEvents));
    EXPECT_EQ(point->Unadvise(12345), CONNECT_E_NOCONNECTION);
    CComPtr<CEventSink> sink;
    sink.Attach(CEventSink::Create(DIID__IS57CatalogueObserverEvents));
    uint32_t cookie = 0;
    ASSERT_EQ(point->Advise(sink.Get(), &cookie), S_OK);
    CComPtr<IS57Manager> manager = MakeManager();
    int changes = 0;
    sink->On(1, [&](const std::vector<const VARIANT*>&) {
        ++changes;
        return S_OK;
    });
    ASSERT_EQ(observer->Register(manager.Get()), S_OK);
    ASSERT_EQ(manager->OpenSenc(m_library.Get(), Folder(*harbour)), S_OK);
    EXPECT_EQ(changes, 1) << "the aggregated observer fires too";
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    point->Release();
    container->Release();
    observer->Release();
    EXPECT_EQ(outer.refs, 1u);
    outer.inner->Release(); // the outer object lets go of the inner one
}

// The SENC opened writable is watched: when the importer's tool installs a
// cell from another process and releases the store, the reload fires once
// while the client pumps its loop. A second install reaches an observer
// that is its manager's only holder, and the sink lets the observer go:
// observer, manager and SENC end inside the SENC's own notification.
TEST_F(ComS57Observer, AnInstallByAnotherProcessFiresOnceWhileTheClientPumpsItsLoop)
{
    sencstatetest::CTestSenc senc("qv_com_s57observer_watch");
    std::filesystem::copy(harbour->Path(), senc.Path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // The test senc's own registry settings give way to the test's.
    setenv("QV_REGISTRY_USER_DIR", m_dir.c_str(), 1);
    setenv("QV_REGISTRY_MACHINE_DIR", m_dir.c_str(), 1);
    CComPtr<IS57Manager> manager = MakeManager();
    ASSERT_EQ(manager->OpenSenc(m_library.Get(), Folder(senc)), S_OK);
    ASSERT_TRUE(atlx::Resolve<chartcom::CS57Manager>(manager.Get())->Senc()->IsWatching());
    CComPtr<IS57CatalogueObserver> observer = MakeObserver();
    SSink sink;
    Connect(*observer.Get(), sink);
    ASSERT_EQ(observer->Register(manager.Get()), S_OK);
    PumpUntil([] { return false; }, 1200); // the watch takes its baseline
    EXPECT_EQ(sink.changes, 0);

    const std::filesystem::path bay = kSampleS57 / "noaa_US4MD81M/US4MD81M";
    ASSERT_TRUE(senc_iterator_test::SencToolSucceeds({"cellfile", Utf8(senc), (bay / "US4MD81M.000").string()}));
    EXPECT_TRUE(PumpUntil([&] { return sink.changes > 0; }, 3000)) << "seen within 3 s";
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(sink.changes, 1);
    CComPtr<IS57CellIdentifier> cell = Make<IS57CellIdentifier>(L"ChartCom.S57CellIdentifier", IID_IS57CellIdentifier);
    ASSERT_EQ(cell->Construct(::PD_ENC, CComBSTR(L"US4MD81M")), S_OK);
    CComPtr<IS57CellInfo> info;
    EXPECT_EQ(manager->CellInfo(cell.Get(), &info), S_OK) << "the reloaded SENC holds the new cell";
    info.Reset();

    sink.act = [&] {
        sink.point.Reset();
        observer.Reset();
    };
    manager.Reset(); // the observer holds the manager alone
    ASSERT_TRUE(senc_iterator_test::SencToolSucceeds({"cellfile", Utf8(senc), (bay / "US4MD81M.001").string()}));
    EXPECT_TRUE(PumpUntil([&] { return sink.changes > 1; }, 3000)) << "seen within 3 s";
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(sink.changes, 2);
    EXPECT_FALSE(observer);
}

} // namespace com_s57_observer_test
