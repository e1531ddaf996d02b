// VPFManager, its iterator guide and VPFCatalogueObserver made by their
// CLSID from the real library, on copies of the sample VENC: the opens and
// their refusals, the guide's tree and its Use flags, what a change of the
// store and a second OpenVenc do to the guide, to a draw object's
// subscription and to observers (with sinks that unregister themselves),
// use objects that outlive their entries, and the importer start with a
// stand-in that holds the importer's mutex.
#include "ComTestSupport.h"
#include "com/VPFCatalogueObserver.h"
#include "com/VPFManager.h"

#include "SymbolSet/ScopedSymbologyFolder.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/EventSink.h>
#include <plat/com/Variant.h>
#include <plat/MessageLoop.h>
#include <plat/Text.h>
#include <vpf/Venc.h>

#include "VpfTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace com_vpf_manager_test {

using namespace plat::com;
using vpftest::CSampleVenc;

// The longest wait for something that should happen. PumpUntil comes back as soon as its condition
// holds, so a passing test seldom spends the whole time.
constexpr uint32_t kSeenMs = 4000;
// The wait for something that should not happen. It runs in full, since a second event can be
// ruled out only by giving it time to arrive.
constexpr uint32_t kQuietMs = 1500;
// Pumped between opening a store and the first Touch of it in a test, so that the change comes
// clearly after the open.
constexpr uint32_t kBaselineMs = 1200;

// A draw object's stand-in: the VENCs that published to it and their
// change states.
struct SVencRecorder : qvx::CSubscriber<vpf::CVenc> {
    // The state is read inside the call, as it may be another by the time a test looks. Both
    // vectors grow together, so entries with the same index belong to one notice.
    void OnPublished(vpf::CVenc& venc) override
    {
        publishers.push_back(&venc);
        states.push_back(venc.ChangeState());
    }
    // Kept for comparing addresses and not for use: a recorder does not keep a VENC alive.
    std::vector<const vpf::CVenc*> publishers;
    std::vector<int32_t> states;
};

// Gives a test the registered SDK and a constructed library object. The base class expects no
// server to be loaded after the test, so a reference that outlives a test body, in a member or a
// handler, makes the teardown fail.
class ComVPFManager : public com_test_support::ComObjectsTest {
protected:
    // One client connection to an observer. Connect stores a reference to this struct in the
    // handler, so an instance must stay at its address and exist for as long as the connection
    // does.
    struct SSink {
        CComPtr<CEventSink> sink;
        CComPtr<IConnectionPoint> point;
        uint32_t cookie = 0;
        int changes = 0;
        // Runs inside the event, after the count has gone up; left empty, the sink just counts.
        std::function<void()> act;
    };

    void SetUp() override
    {
        // The base comes first, because it registers the classes that Make then looks up by
        // ProgID.
        ComObjectsTest::SetUp();
        m_library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
        ASSERT_EQ(m_library->Construct(), S_OK);
    }
    void TearDown() override
    {
        // Released ahead of the base's teardown, which unloads unused servers and then checks that
        // none is left. A library object still held here would keep the server loaded.
        m_library.Reset();
        ComObjectsTest::TearDown();
    }

    static CComPtr<IVPFManager> MakeManager()
    {
        CComPtr<IVPFManager> made;
        // Made by its class id, since the class has no ProgID that Make could look up.
        EXPECT_EQ(CoCreateInstance(CLSID_VPFManager, nullptr, CLSCTX_INPROC_SERVER, IID_IVPFManager, made.Out()),
                  S_OK);
        return made;
    }
    static CComPtr<IVPFCatalogueObserver> MakeObserver()
    {
        return Make<IVPFCatalogueObserver>(L"ChartCom.VPFCatalogueObserver", IID_IVPFCatalogueObserver);
    }
    // Reaches the C++ object behind the interface for state that the interface does not show. The
    // result holds no reference, so it is good only as long as the test keeps the manager.
    static chartcom::CVPFManager& Impl(IVPFManager* manager) { return *atlx::Resolve<chartcom::CVPFManager>(manager); }
    static CComPtr<IVPFIteratorGuide> Guide(IVPFManager& manager)
    {
        CComPtr<IVPFIteratorGuide> guide;
        EXPECT_EQ(manager.get_IteratorGuide(&guide), S_OK);
        return guide;
    }
    // Indexes count from 1, so the default is the guide's first database.
    static CComPtr<IVPFIteratorGuide_DatabaseUse> Database(IVPFIteratorGuide& guide, int32_t index = 1)
    {
        CComPtr<IVPFIteratorGuide_DatabaseUse> database;
        EXPECT_EQ(guide.get_Item(CComVariant(index), &database), S_OK);
        return database;
    }
    static CComPtr<IVPFIteratorGuide_LibraryUse> Library(IVPFIteratorGuide& guide)
    {
        CComPtr<IVPFIteratorGuide_LibraryUse> library;
        EXPECT_EQ(Database(guide)->get_Item(CComVariant(int32_t(1)), &library), S_OK);
        return library;
    }
    // The coverage of that name in the guide's first library.
    static CComPtr<IVPFIteratorGuide_CoverageUse> Coverage(IVPFIteratorGuide& guide, const std::wstring& name)
    {
        // Goes through the library by index and compares whole names, case included. An unknown
        // name is reported as a failure of the running test, and the result is then null.
        const CComPtr<IVPFIteratorGuide_LibraryUse> library = Library(guide);
        int32_t count = 0;
        EXPECT_EQ(library->get_Count(&count), S_OK);
        for (int32_t i = 1; i <= count; ++i) {
            CComPtr<IVPFIteratorGuide_CoverageUse> coverage;
            EXPECT_EQ(library->get_Item(CComVariant(i), &coverage), S_OK);
            if (Name(*coverage.Get()) == name)
                return coverage;
        }
        ADD_FAILURE() << "no coverage " << plat::text::ToUtf8(name);
        return {};
    }
    // A template because the database, library and coverage interfaces have a get_Name each but no
    // common base that declares it.
    template <class Itf>
    static std::wstring Name(Itf& use)
    {
        CComBSTR name;
        EXPECT_EQ(use.get_Name(&name), S_OK);
        return name.Text();
    }
    template <class Itf>
    static VARIANT_BOOL Use(Itf& use)
    {
        // Starts at 1, which is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0). A getter that
        // succeeds without writing thus fails a comparison with either.
        VARIANT_BOOL used = 1;
        EXPECT_EQ(use.get_Use(&used), S_OK);
        return used;
    }
    template <class Itf>
    static int32_t Count(Itf& collection)
    {
        int32_t count = -1;
        EXPECT_EQ(collection.get_Count(&count), S_OK);
        return count;
    }

    static void Connect(IVPFCatalogueObserver& observer, SSink& sink)
    {
        sink.sink.Attach(CEventSink::Create(DIID__IVPFCatalogueObserverEvents));
        // Event 1 is the change notice. The count goes up before act runs, so an act that
        // disconnects its own sink has still been counted.
        sink.sink->On(1, [&sink](const std::vector<const VARIANT*>&) {
            ++sink.changes;
            if (sink.act)
                sink.act();
            return S_OK;
        });
        CComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(observer.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container.Out())),
                  S_OK);
        ASSERT_EQ(container->FindConnectionPoint(DIID__IVPFCatalogueObserverEvents, &sink.point), S_OK);
        ASSERT_EQ(sink.point->Advise(sink.sink.Get(), &sink.cookie), S_OK);
    }
    // Does nothing on a second call, as the point is gone by then. It gives up the connection but
    // keeps the sink object, so it can be called from within that sink's own handler.
    static void Disconnect(SSink& sink)
    {
        if (sink.point)
            sink.point->Unadvise(sink.cookie);
        sink.point.Reset();
    }
    // Runs the message loop of the test's thread while it waits; a plain sleep would leave the
    // thread's messages lying. Returns whether the condition came true in time.
    static bool PumpUntil(const std::function<bool()>& condition, uint32_t ms)
    {
        return plat::thread::CMessageLoop::ForThisThread().PumpUntil(condition, ms);
    }
    // The condition cannot come true, so the full time is spent.
    static void PumpFor(uint32_t ms) { PumpUntil([] { return false; }, ms); }

    HRESULT Open(IVPFManager& manager, const CSampleVenc& venc)
    {
        return manager.OpenVenc(m_library.Get(), CComBSTR(venc.Folder()));
    }

    // The library handed to OpenVenc, constructed once per test and shared by the managers made in
    // it.
    CComPtr<ILibrary> m_library;
};

TEST_F(ComVPFManager, OpensWithOrWithoutTheSeparatorAndRefusesWhatIsNoVenc)
{
    // Declared before the manager and so destroyed after it: the folder is still there while the
    // manager lets go of its store.
    CSampleVenc sample;
    CComPtr<IVPFManager> manager = MakeManager();
    chartcom::CVPFManager& impl = Impl(manager.Get());
    EXPECT_EQ(manager->CloseVenc(), S_OK) << "before any open";
    EXPECT_EQ(manager->OpenVenc(nullptr, CComBSTR(sample.Folder())), E_INVALIDARG);
    // The pointer has the type of a library but belongs to a manager. The refusal shows that the
    // object itself is asked for what it is, whatever the static type says.
    EXPECT_EQ(manager->OpenVenc(reinterpret_cast<ILibrary*>(manager.Get()), CComBSTR(sample.Folder())), E_INVALIDARG)
        << "not a library";
    EXPECT_FALSE(impl.GetVenc());
    EXPECT_FALSE(impl.GuideState());

    const std::wstring bare = plat::text::FromUtf8(sample.Root().string());
    ASSERT_EQ(manager->OpenVenc(m_library.Get(), CComBSTR(bare)), S_OK);
    const std::shared_ptr<vpf::CVenc> first = impl.GetVenc();
    ASSERT_TRUE(first);
    // The separator is added when the caller leaves it out, so both spellings lead to the same
    // folder text.
    EXPECT_EQ(first->Folder(), bare + L"/");
    ASSERT_TRUE(impl.GetPresentationLibrary());
    EXPECT_NE(impl.GetPresentationLibrary()->Folder().find(L"yarv_vpfsymbols"), std::wstring::npos);
    ASSERT_EQ(manager->OpenVenc(m_library.Get(), CComBSTR(bare + L"/")), S_OK);
    EXPECT_EQ(impl.GetVenc()->Folder(), first->Folder()) << "one store either way";

    // A plain folder: the error of the folder test, the store kept open.
    const std::shared_ptr<vpf::CVenc> kept = impl.GetVenc();
    const auto state = impl.GuideState();
    const HRESULT hr = manager->OpenVenc(m_library.Get(), CComBSTR(plat::text::FromUtf8(sample.Databases().string())));
    EXPECT_EQ(hr, E_FAIL);
    const std::optional<CErrorInfo> error = GetErrorInfo();
    ASSERT_TRUE(error);
    EXPECT_NE(error->description.find(L"Not a valid VPF chart folder"), std::wstring::npos)
        << plat::text::ToUtf8(error->description);
    EXPECT_TRUE(SameGuid(error->guid, IID_IVPFManager));
    EXPECT_EQ(error->source, L"ChartCom.VPFManager.3") << "the class has no ProgID: the same form of its name";
    EXPECT_EQ(impl.GetVenc(), kept);
    EXPECT_EQ(impl.GuideState(), state);

    CComPtr<IVPFIteratorGuide> a = Guide(*manager.Get()), b = Guide(*manager.Get());
    EXPECT_EQ(a.Get(), b.Get()) << "one guide object";
    // The manager serves as outer object here. IUnknown is asked for, so the refusal is due to the
    // class not supporting aggregation and not to a wrong interface id.
    CComPtr<IUnknown> outer;
    EXPECT_EQ(CoCreateInstance(CLSID_VPFManager, manager.Get(), CLSCTX_INPROC_SERVER, IID_IUnknown, outer.Out()),
              CLASS_E_NOAGGREGATION);
}

TEST_F(ComVPFManager, TheGuideListsTheSampleLibraryAndItsCoveragesWithTheirFlags)
{
    CSampleVenc sample;
    CComPtr<IVPFManager> manager = MakeManager();
    // Fetched before there is a store. The same guide object lists the databases after the open
    // below, so a client need not fetch it again.
    CComPtr<IVPFIteratorGuide> guide = Guide(*manager.Get());
    EXPECT_EQ(Count(*guide.Get()), 0) << "no VENC yet";
    CComPtr<IVPFIteratorGuide_DatabaseUse> none;
    EXPECT_EQ(guide->get_Item(CComVariant(int32_t(1)), &none), E_INVALIDARG);
    ASSERT_EQ(Open(*manager.Get(), sample), S_OK);

    ASSERT_EQ(Count(*guide.Get()), 1);
    // Below the range, above it, and no number at all: the guide refuses the three alike, and the
    // out pointer stays empty.
    for (const CComVariant& index : {CComVariant(int32_t(0)), CComVariant(int32_t(2)), CComVariant(L"abc")}) {
        CComPtr<IVPFIteratorGuide_DatabaseUse> refused;
        EXPECT_EQ(guide->get_Item(index, &refused), E_INVALIDARG);
        EXPECT_FALSE(refused);
    }
    const CComPtr<IVPFIteratorGuide_DatabaseUse> database = Database(*guide.Get());
    EXPECT_EQ(Name(*database.Get()), L"DNC17");
    ASSERT_EQ(Count(*database.Get()), 1);
    const CComPtr<IVPFIteratorGuide_LibraryUse> library = Library(*guide.Get());
    EXPECT_EQ(Name(*library.Get()), L"coa17d") << "as the library attribute table spells it";
    CComPtr<IGeoRect> extent;
    ASSERT_EQ(library->get_Extent(&extent), S_OK);
    double n = 0, s = 0, e = 0, w = 0;
    ASSERT_EQ(extent->get_LatN(&n), S_OK);
    ASSERT_EQ(extent->get_LatS(&s), S_OK);
    ASSERT_EQ(extent->get_LonE(&e), S_OK);
    ASSERT_EQ(extent->get_LonW(&w), S_OK);
    // In the order north, south, east, west; the two western longitudes are negative, and the
    // eastern edge is the greater of them.
    EXPECT_EQ(std::vector<double>({n, s, e, w}), std::vector<double>({42, 36, -75, -78}));

    // Ten coverages in name order, without tileref and libref; lim and dqy
    // not in use.
    std::vector<std::wstring> names;
    std::vector<std::wstring> unused;
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(library->get__NewEnum(&unknown), S_OK);
    CComPtr<IEnumVARIANT> items;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(items.Out())), S_OK);
    VARIANT item;
    uint32_t fetched = 0;
    // Next returns S_FALSE once nothing is left, which ends the loop.
    while (items->Next(1, &item, &fetched) == S_OK) {
        CComPtr<IVPFIteratorGuide_CoverageUse> coverage;
        ASSERT_EQ(item.pdispVal->QueryInterface(IID_IVPFIteratorGuide_CoverageUse,
                                                reinterpret_cast<void**>(coverage.Out())),
                  S_OK);
        // Cleared as soon as the coverage has been queried, because that pointer has a reference
        // of its own and the next round overwrites the VARIANT.
        VariantClear(&item);
        names.push_back(Name(*coverage.Get()));
        if (!Use(*coverage.Get()))
            unused.push_back(names.back());
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"cul", L"dqy", L"ecr", L"hyd", L"iwy", L"lcr", L"lim", L"nav",
                                                L"obs", L"por"}));
    EXPECT_EQ(unused, (std::vector<std::wstring>{L"dqy", L"lim"}));
    CComBSTR description;
    ASSERT_EQ(Coverage(*guide.Get(), L"cul")->get_Description(&description), S_OK);
    EXPECT_EQ(description.Text(), L"Cultural Landmarks");
    int32_t level = -1;
    ASSERT_EQ(Coverage(*guide.Get(), L"hyd")->get_TopologicalLevel(&level), S_OK);
    EXPECT_EQ(level, 3);

    // Item with the text "2" is the second entry.
    CComPtr<IVPFIteratorGuide_CoverageUse> second;
    ASSERT_EQ(library->get_Item(CComVariant(L"2"), &second), S_OK);
    EXPECT_EQ(Name(*second.Get()), L"dqy");

    // Use: any non-zero value sets, seen by every use object of the entry.
    const CComPtr<IVPFIteratorGuide_CoverageUse> lim = Coverage(*guide.Get(), L"lim");
    // A second object for the same entry. Writing through one and reading through the other shows
    // that the flag lives in the guide and not in the use object.
    const CComPtr<IVPFIteratorGuide_CoverageUse> limAgain = Coverage(*guide.Get(), L"lim");
    for (const VARIANT_BOOL value : {VARIANT_BOOL(1), VARIANT_BOOL(-1)}) {
        // Set to false first, so that each value has a change to make. The 1 is read back as
        // VARIANT_TRUE, which is -1: the flag is stored as yes or no, not as the number given.
        ASSERT_EQ(lim->put_Use(VARIANT_FALSE), S_OK);
        EXPECT_EQ(Use(*limAgain.Get()), VARIANT_FALSE);
        ASSERT_EQ(lim->put_Use(value), S_OK);
        EXPECT_EQ(Use(*limAgain.Get()), VARIANT_TRUE) << value;
    }
    ASSERT_EQ(database->put_Use(VARIANT_FALSE), S_OK);
    EXPECT_EQ(Use(*Database(*guide.Get()).Get()), VARIANT_FALSE);
    // The manager's own guide sees the flag as well, so a client's choice reaches code that does
    // not go through the interfaces.
    EXPECT_FALSE(Impl(manager.Get()).GetGuide().IsDatabaseUsed(L"DNC17"));
}

TEST_F(ComVPFManager, ADrawTakesTheGuideWhenItChangedAndNotAgain)
{
    CSampleVenc sample;
    CComPtr<IVPFManager> manager = MakeManager();
    chartcom::CVPFManager& impl = Impl(manager.Get());
    EXPECT_FALSE(impl.IsGuideChanged()) << "an empty guide and an empty snapshot";
    ASSERT_EQ(Open(*manager.Get(), sample), S_OK);
    // The guide is held against the snapshot taken last. Opening fills it, so it differs from the
    // empty one; taking a snapshot makes the two equal again, and switching off hyd below makes
    // them differ once more.
    EXPECT_TRUE(impl.IsGuideChanged());
    impl.TakeGuideSnapshot();
    EXPECT_FALSE(impl.IsGuideChanged());
    CComPtr<IVPFIteratorGuide> guide = Guide(*manager.Get());
    ASSERT_EQ(Coverage(*guide.Get(), L"hyd")->put_Use(VARIANT_FALSE), S_OK);
    EXPECT_TRUE(impl.IsGuideChanged());
    EXPECT_FALSE(impl.GetGuide().IsCoverageUsed(L"DNC17", L"coa17d", L"hyd"));
    impl.TakeGuideSnapshot();
    EXPECT_FALSE(impl.IsGuideChanged());

    // A change of the store sets the changed flag, also when the guide
    // comes out the same.
    PumpFor(kBaselineMs);
    sample.Touch();
    // The change is noticed while messages are pumped, so the flag may turn a while after Touch.
    EXPECT_TRUE(PumpUntil([&] { return impl.IsGuideChanged(); }, kSeenMs));
    EXPECT_FALSE(impl.GetGuide().IsCoverageUsed(L"DNC17", L"coa17d", L"hyd")) << "the flag carried over";
}

TEST_F(ComVPFManager, AChangeOfTheStoreRebuildsTheGuideAndFiresOnceKeepingTheFlags)
{
    CSampleVenc sample;
    CComPtr<IVPFManager> manager = MakeManager();
    CComPtr<IVPFCatalogueObserver> observer = MakeObserver();
    SSink sink;
    // Two links are needed before an event arrives: this one from the sink to the observer, and
    // Register from the observer to the manager's guide. Either can be made first.
    Connect(*observer.Get(), sink);
    EXPECT_EQ(observer->Register(nullptr), E_INVALIDARG);
    EXPECT_EQ(observer->Unregister(), S_OK) << "never registered";
    // There is no guide state before the first open, and hence nothing to register with. The
    // failed call leaves the observer unregistered, as the null state below shows.
    EXPECT_EQ(observer->Register(manager.Get()), E_FAIL);
    const std::optional<CErrorInfo> error = GetErrorInfo();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, L"Call OpenVenc first");
    EXPECT_EQ(error->source, L"ChartCom.VPFCatalogueObserver.3");
    EXPECT_EQ(atlx::Resolve<chartcom::CVPFCatalogueObserver>(observer.Get())->RegisteredState(), nullptr);

    ASSERT_EQ(Open(*manager.Get(), sample), S_OK);
    ASSERT_EQ(observer->Register(manager.Get()), S_OK);
    ASSERT_EQ(observer->Register(manager.Get()), S_OK) << "again: still told once";
    CComPtr<IVPFIteratorGuide> guide = Guide(*manager.Get());
    // Fetched before the rebuild and read again after it, to show that a client's use object finds
    // its entry in the rebuilt guide.
    const CComPtr<IVPFIteratorGuide_CoverageUse> hyd = Coverage(*guide.Get(), L"hyd");
    ASSERT_EQ(hyd->put_Use(VARIANT_FALSE), S_OK);
    EXPECT_EQ(sink.changes, 0) << "Use raises no event";

    PumpFor(kBaselineMs);
    sample.Touch();
    EXPECT_TRUE(PumpUntil([&] { return sink.changes > 0; }, kSeenMs));
    // The wait above ends at the first event. Pumping on gives a second one, from the repeated
    // Register for instance, the time to arrive and spoil the count of 1.
    PumpFor(kQuietMs);
    EXPECT_EQ(sink.changes, 1);
    EXPECT_EQ(Use(*hyd.Get()), VARIANT_FALSE) << "the use object kept across the rebuild";
    EXPECT_EQ(Use(*Coverage(*guide.Get(), L"hyd").Get()), VARIANT_FALSE);
    // cul is still in use while hyd is not, so the flags are carried over entry by entry.
    EXPECT_EQ(Use(*Coverage(*guide.Get(), L"cul").Get()), VARIANT_TRUE);

    // After CloseVenc the guide state is still there to register with.
    ASSERT_EQ(manager->CloseVenc(), S_OK);
    ASSERT_EQ(manager->CloseVenc(), S_OK);
    EXPECT_EQ(observer->Register(manager.Get()), S_OK);
    EXPECT_EQ(Count(*guide.Get()), 1);
    Disconnect(sink);
}

TEST_F(ComVPFManager, ASecondOpenMovesTheDrawSubscriptionsAndLeavesTheObserverOnTheOldGuide)
{
    CSampleVenc one, two;
    CComPtr<IVPFManager> manager = MakeManager();
    chartcom::CVPFManager& impl = Impl(manager.Get());
    SVencRecorder draw, waiting;
    // Subscribed while there is no VENC yet: the manager keeps the subscriber waiting, and the
    // open hands it to the new store, which leaves the list of waiting ones empty.
    impl.AddPendingSubscriber(&waiting);
    ASSERT_EQ(Open(*manager.Get(), one), S_OK);
    EXPECT_EQ(impl.PendingSubscriberCount(), 0u);
    EXPECT_EQ(waiting.states, std::vector<int32_t>{vpf::CVenc::CS_TakenOver}) << "the waiting one came over";
    const std::shared_ptr<vpf::CVenc> first = impl.GetVenc();
    // Subscribed to the VENC directly, unlike the waiting one, so the second open has a live
    // subscription to move.
    first->Subscribe(&draw);

    CComPtr<IVPFCatalogueObserver> observer = MakeObserver();
    SSink sink;
    Connect(*observer.Get(), sink);
    ASSERT_EQ(observer->Register(manager.Get()), S_OK);
    CComPtr<IVPFIteratorGuide> guide = Guide(*manager.Get());
    const CComPtr<IVPFIteratorGuide_CoverageUse> hyd = Coverage(*guide.Get(), L"hyd");
    const CComPtr<IVPFIteratorGuide_LibraryUse> library = Library(*guide.Get());
    // Holding the old state keeps it in existence after the manager has replaced it, so that it
    // can be examined below.
    const auto oldState = impl.GuideState();

    ASSERT_EQ(Open(*manager.Get(), two), S_OK);
    const std::shared_ptr<vpf::CVenc> second = impl.GetVenc();
    ASSERT_NE(second, first);
    // The subscriber is told once, by the new VENC, with the state for a takeover. From then on it
    // belongs to the second store and no longer to the first.
    EXPECT_EQ(draw.states, std::vector<int32_t>{vpf::CVenc::CS_TakenOver});
    EXPECT_EQ(draw.publishers, std::vector<const vpf::CVenc*>{second.get()});
    EXPECT_TRUE(second->IsSubscribed(&draw));
    EXPECT_FALSE(first->IsSubscribed(&draw));
    EXPECT_EQ(sink.changes, 1) << "the old guide state published the takeover once";
    EXPECT_NE(impl.GuideState(), oldState);
    EXPECT_TRUE(oldState->IsDiscarded());
    EXPECT_FALSE(second->IsSubscribed(oldState.get())) << "a discarded state leaves every VENC";
    EXPECT_FALSE(first->IsSubscribed(oldState.get()));
    EXPECT_TRUE(second->IsSubscribed(impl.GuideState().get()));
    EXPECT_EQ(Count(*guide.Get()), 1) << "the new store's databases";

    // Use objects of the replaced state: their entries are gone.
    EXPECT_EQ(Use(*hyd.Get()), VARIANT_FALSE);
    EXPECT_EQ(hyd->put_Use(VARIANT_TRUE), S_OK);
    EXPECT_EQ(Use(*hyd.Get()), VARIANT_FALSE) << "a vanished entry ignores puts";
    EXPECT_EQ(Count(*library.Get()), 0);
    int32_t level = 0;
    EXPECT_EQ(hyd->get_TopologicalLevel(&level), S_OK);
    EXPECT_EQ(level, -1);
    EXPECT_EQ(Name(*hyd.Get()), L"hyd");
    EXPECT_EQ(Use(*Coverage(*guide.Get(), L"hyd").Get()), VARIANT_TRUE) << "the new guide's own entry";

    // A change of the new store reaches the draw, not the observer, until
    // it registers again.
    PumpFor(kBaselineMs);
    two.Touch();
    EXPECT_TRUE(PumpUntil([&] { return draw.states.size() > 1; }, kSeenMs));
    PumpFor(kQuietMs);
    EXPECT_EQ(draw.states, (std::vector<int32_t>{vpf::CVenc::CS_TakenOver, vpf::CVenc::CS_Changed}));
    EXPECT_EQ(sink.changes, 1);
    // Registers with the manager's present guide state, so the next Touch brings the count to 2.
    ASSERT_EQ(observer->Register(manager.Get()), S_OK);
    two.Touch();
    EXPECT_TRUE(PumpUntil([&] { return sink.changes > 1; }, kSeenMs));
    PumpFor(kQuietMs);
    EXPECT_EQ(sink.changes, 2);

    // Released manager and guide: the use object keeps its (discarded)
    // state, which nothing reaches any more.
    ASSERT_EQ(observer->Unregister(), S_OK);
    // The recorder lives on the stack and the VENC holds its plain address, so the subscription
    // ends before the store is touched again.
    second->Unsubscribe(&draw);
    // The second store is still held by the local pointer, so the Touch below changes a store that
    // exists; the count stays at 2 because the observer is unregistered.
    manager.Reset();
    guide.Reset();
    two.Touch();
    PumpFor(kQuietMs);
    EXPECT_EQ(sink.changes, 2);
    // The use objects hold what they need to answer, even with manager and guide released. Both
    // read as not in use.
    EXPECT_EQ(Use(*hyd.Get()), VARIANT_FALSE);
    EXPECT_EQ(Use(*library.Get()), VARIANT_FALSE);
    Disconnect(sink);
}

TEST_F(ComVPFManager, SinksMayUnregisterInsideOnChangedAndASecondManagerTakesTheObserver)
{
    CSampleVenc one, two;
    CComPtr<IVPFManager> first = MakeManager(), second = MakeManager();
    ASSERT_EQ(Open(*first.Get(), one), S_OK);
    ASSERT_EQ(Open(*second.Get(), two), S_OK);
    CComPtr<IVPFCatalogueObserver> observer = MakeObserver(), other = MakeObserver();
    SSink leaving, staying, moved;
    // Two sinks on one observer and one on another. The first connected is the one that leaves
    // inside the event, so the second is still to be told when that happens.
    Connect(*observer.Get(), leaving);
    Connect(*observer.Get(), staying);
    Connect(*other.Get(), moved);
    // The first sink unregisters the observer and releases its own
    // connection inside the event; the second is still told.
    leaving.act = [&] {
        EXPECT_EQ(observer->Unregister(), S_OK);
        Disconnect(leaving);
    };
    ASSERT_EQ(observer->Register(first.Get()), S_OK);
    ASSERT_EQ(other->Register(first.Get()), S_OK);
    // An observer is registered with one guide at a time, so the second Register ends the first.
    // That is why moved hears nothing from store one and does hear from store two.
    ASSERT_EQ(other->Register(second.Get()), S_OK) << "moves to the second manager";
    PumpFor(kBaselineMs);
    one.Touch();
    EXPECT_TRUE(PumpUntil([&] { return staying.changes > 0; }, kSeenMs));
    PumpFor(kQuietMs);
    // One event for leaving and one for staying make 2. A further Touch of the same store keeps
    // the sum at 2, because the observer is no longer registered.
    EXPECT_EQ(leaving.changes + staying.changes, 2);
    EXPECT_EQ(moved.changes, 0) << "the first manager's store no longer reaches it";
    one.Touch();
    PumpFor(kQuietMs + kQuietMs);
    EXPECT_EQ(leaving.changes + staying.changes, 2) << "unregistered";
    two.Touch();
    EXPECT_TRUE(PumpUntil([&] { return moved.changes > 0; }, kSeenMs));
    EXPECT_EQ(moved.changes, 1);
    // The leaving sink is missing here because it gave up its connection inside the event.
    Disconnect(staying);
    Disconnect(moved);
}

class ComVPFInstaller : public ComVPFManager {
protected:
    std::filesystem::path WriteStub(const std::string& folder)
    {
        const std::filesystem::path dir = m_dir / folder;
        std::filesystem::create_directories(dir);
        // The copy gets the name that RunInstallApplication looks for. copy_file throws if the
        // target exists, so a folder name can be used once per test.
        std::filesystem::copy_file(QV_STUBIMPORTER_PATH, dir / "ImportVpf");
        return dir;
    }
    // The program runs as a process of its own, so its output has to be waited for: up to ten
    // seconds, looked for every 20 ms. If none comes, the result is empty and the caller's
    // comparison fails. A line is one argument.
    static std::vector<std::string> Arguments(const std::filesystem::path& dir)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(dir / "args.txt") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(dir / "args.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    static void Release(const std::filesystem::path& dir)
    {
        std::ofstream(dir / "release") << "";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::filesystem::exists(dir / "release") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

TEST_F(ComVPFInstaller, TheImporterGetsTheVencFolderAsItsOwnArgumentAndOneCopyRuns)
{
    CSampleVenc sample;
    // The blank in the folder name checks that the program's path is not split on its way to the
    // new process.
    const std::filesystem::path bin = WriteStub("bin one");
    const std::wstring binText = plat::text::FromUtf8(bin.string());
    CComPtr<IVPFManager> manager = MakeManager();
    EXPECT_EQ(manager->RunInstallApplication(CComBSTR(binText)), E_FAIL) << "before OpenVenc";
    ASSERT_EQ(Open(*manager.Get(), sample), S_OK);

    const std::wstring empty = plat::text::FromUtf8((m_dir / "empty").string());
    // A folder with the importer's name exists at the path, so a bare test for existence would let
    // it pass. It has to be refused as not found.
    std::filesystem::create_directories(m_dir / "empty" / "ImportVpf");
    EXPECT_EQ(manager->RunInstallApplication(CComBSTR(empty)), E_INVALIDARG) << "a folder of that name";
    const std::optional<CErrorInfo> error = GetErrorInfo();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, L"File not found, " + empty + L"/ImportVpf");

    ASSERT_EQ(manager->RunInstallApplication(CComBSTR(binText)), S_OK);
    // Exactly two entries: the switch and the store's folder, with the folder as one whole
    // argument.
    EXPECT_EQ(Arguments(bin), (std::vector<std::string>{"/v", sample.Root().string() + "/"}))
        << "the folder as the client named it, less its last separator";
    // Removed so that a second start would show by writing the file again.
    std::filesystem::remove(bin / "args.txt");
    EXPECT_EQ(manager->RunInstallApplication(CComBSTR(binText + L"/")), E_FAIL) << "while it runs";
    // A process started by mistake needs a moment to write its arguments, so the check for the
    // file waits first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(std::filesystem::exists(bin / "args.txt")) << "started again";
    Release(bin);

    // A program of another folder gets a launcher of its own.
    const std::filesystem::path other = WriteStub("bin two");
    ASSERT_EQ(manager->RunInstallApplication(CComBSTR(plat::text::FromUtf8(other.string()))), S_OK);
    EXPECT_EQ(Arguments(other).size(), 2u);
    Release(other);

    // Closed, or after a failed open: nothing starts.
    ASSERT_EQ(manager->CloseVenc(), S_OK);
    EXPECT_EQ(manager->RunInstallApplication(CComBSTR(binText)), E_FAIL) << "after CloseVenc";
    // Opened again so that the refusal below comes from the failed open and not from the earlier
    // close. A failed open keeps the old store, as the first test shows, but the importer is still
    // not started for it.
    ASSERT_EQ(Open(*manager.Get(), sample), S_OK);
    EXPECT_EQ(manager->OpenVenc(m_library.Get(), CComBSTR(empty)), E_FAIL);
    EXPECT_EQ(manager->RunInstallApplication(CComBSTR(binText)), E_FAIL) << "after a failed OpenVenc";
    // The file was removed while the first copy ran, so its absence here covers the refused starts
    // since then as well.
    EXPECT_FALSE(std::filesystem::exists(bin / "args.txt"));
}

} // namespace com_vpf_manager_test
