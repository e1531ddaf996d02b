// A class served by a program of its own, on a private session bus: a
// client's create by ProgID starts the program, whose objects answer
// through the bus (numbers, texts, objects handed out, failures with their
// description); the program ends when the last object is released, and a
// killed client keeps nothing alive. Over the bus travel too: enumerators,
// objects handed back to their server, error information, and events from
// a server's thread to a sink on the client's thread, in order.
#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <plat/com/Dispatch.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/EventSink.h>
#include <plat/com/LocalServer.h>
#include <plat/com/Registration.h>

#include "PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

using namespace plat::com;

namespace {

// The three ids differ only in the last digit of their first field, so a comparison that skipped
// that field would take one for another.
constexpr GUID kProbeClsid = {0x6C1F2A10, 0x3B7D, 0x4E55, {0x9A, 0x21, 0x5D, 0x0C, 0x7E, 0x44, 0x18, 0x02}};
constexpr GUID kProbeIid = {0x6C1F2A11, 0x3B7D, 0x4E55, {0x9A, 0x21, 0x5D, 0x0C, 0x7E, 0x44, 0x18, 0x02}};
constexpr GUID kProbeEvents = {0x6C1F2A12, 0x3B7D, 0x4E55, {0x9A, 0x21, 0x5D, 0x0C, 0x7E, 0x44, 0x18, 0x02}};
// SetUp registers the same text as BusName. The two must agree, or ProbeOwner would watch a name
// that the registration does not give the server.
constexpr const char* kProbeName = "com.quarvane.Test.Probe";

using qvtest::WaitUntil;

// Asks the bus afresh at each call, so tests can poll it: an empty answer means that no server is
// running, and an equal answer before and after a step means that the same connection still
// serves.
std::string ProbeOwner()
{
    return qvtest::OwnerOfName(kProbeName);
}

VARIANT I4(int32_t value)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// The variant owns the string that ToBstr allocates. Pass it to Call, which clears it, or clear it
// yourself.
VARIANT Text(std::wstring_view text)
{
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = ToBstr(text);
    return v;
}

// Invokes a member as a method and takes over the arguments: each is cleared here whatever Invoke
// returns, so callers pass temporaries and never clear them. The result belongs to the caller, who
// must free a string or release an object found in it.
HRESULT Call(IDispatch* object, DISPID dispid, std::vector<VARIANT> arguments, VARIANT& result,
             std::wstring* description = nullptr)
{
    // DISPPARAMS holds the arguments last first.
    std::reverse(arguments.begin(), arguments.end());
    // After the reversal, Call(first, 1, {I4(2), I4(40)}, result) puts 40 in rgvarg[0] and 2 in
    // rgvarg[1]. With no arguments the pointer is null and the count 0.
    DISPPARAMS params;
    params.rgvarg = arguments.empty() ? nullptr : arguments.data();
    params.cArgs = static_cast<uint32_t>(arguments.size());
    EXCEPINFO exception;
    uint32_t argumentError = 0;
    // VariantInit overwrites without freeing. A caller who reuses a result must first have cleared
    // it or taken over the string or object it held.
    VariantInit(&result);
    const HRESULT hr =
        object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &exception,
                       &argumentError);
    for (VARIANT& argument : arguments)
        VariantClear(&argument);
    // A failure without exception text gives an empty description rather than leaving the caller's
    // old text in place. The copy has to be made before the strings are freed below.
    if (description)
        *description = exception.bstrDescription ? FromBstr(exception.bstrDescription) : L"";
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    return hr;
}

// Gives each test a fresh registry directory with the probe class registered in it, while the bus
// is shared by the whole suite. Because of that sharing, a server left running by one test would
// be found by the next, so tests release everything and wait for the name to become free.
class LocalServer : public ::testing::Test {
protected:
    // One private bus for the suite.
    static void SetUpTestSuite() { ASSERT_TRUE(s_bus.Start()) << "dbus-daemon gave no address"; }
    static void TearDownTestSuite() { s_bus.Stop(); }
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's
        // directories. Leftovers under the same id are removed first.
        m_dir = std::filesystem::temp_directory_path() / ("qv-localserver-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // This must be set before RegisterScript and stay set during the test, so that
        // registration and lookup use the same directory.
        setenv("QV_REGISTRY_USER_DIR", m_dir.c_str(), 1);
        using Key = CRegistryScriptKey;
        const std::wstring clsid = GuidKeyText(kProbeClsid);
        // Two entries lead from name to program: the ProgID key holds the class id, and the class
        // key holds LocalServer32 with the program's path and bus name. %MODULE% is replaced by
        // the path given to RegisterScript. No in-process server is registered, which a later test
        // relies on.
        const CRegistryScript script = {
            Key{L"QvProbe.Counter", Key::Removal::Normal, L"Probe", {},
                {Key{L"CLSID", Key::Removal::Normal, clsid, {}, {}}}},
            Key{L"CLSID", Key::Removal::NoRemove, std::nullopt, {},
                {Key{clsid, Key::Removal::ForceRemove, L"Probe", {},
                     {Key{L"LocalServer32", Key::Removal::Normal, L"%MODULE%", {{L"BusName", L"com.quarvane.Test.Probe"}},
                          {}}}}}}};
        ASSERT_EQ(RegisterScript(script, {{L"MODULE", QV_LOCAL_SERVER_PROBE_W}}), S_OK);
        CoInitialize();
    }
    void TearDown() override
    {
        // The directory and its variable go only after the wait, so a server that is still ending
        // does not lose its registration midway. The wait gives up after 15 seconds, and its
        // outcome is not checked here.
        CoUninitialize();
        WaitUntil([] { return ProbeOwner().empty(); });
        unsetenv("QV_REGISTRY_USER_DIR");
        std::filesystem::remove_all(m_dir);
    }
    // Looks the class up by ProgID and creates it in its server. The caller owns the one reference
    // returned and must release it, or the server stays up. Null means that the lookup or the
    // create failed.
    IDispatch* Create()
    {
        GUID clsid;
        if (CLSIDFromProgID(L"QvProbe.Counter", &clsid) != S_OK)
            return nullptr;
        IDispatch* object = nullptr;
        const HRESULT hr =
            CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object));
        EXPECT_EQ(hr, S_OK);
        return SUCCEEDED(hr) ? object : nullptr;
    }

    static inline qvtest::CPrivateSessionBus s_bus;
    std::filesystem::path m_dir;
};

} // namespace

TEST_F(LocalServer, ACreateByProgIdStartsTheProgramWhichServesUntilTheLastRelease)
{
    // Proves that the create below starts the program, and does not merely find one left over from
    // an earlier test.
    ASSERT_TRUE(ProbeOwner().empty());
    IDispatch* first = Create();
    ASSERT_NE(first, nullptr);
    const std::string server = ProbeOwner();
    EXPECT_FALSE(server.empty()) << "the program owns its name";

    VARIANT result;
    ASSERT_EQ(Call(first, 1, {I4(2), I4(40)}, result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 42);
    ASSERT_EQ(Call(first, 2, {Text(L"\u00fcber Kai")}, result), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(FromBstr(result.bstrVal), L"probe: \u00fcber Kai");
    VariantClear(&result);

    // Two kinds of failure are told apart: member 4 exists and fails with a text of its own, while
    // number 9 names no member at all.
    std::wstring description;
    EXPECT_EQ(Call(first, 4, {}, result, &description), DISP_E_EXCEPTION);
    EXPECT_EQ(description, L"probe failure");
    EXPECT_EQ(Call(first, 9, {}, result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(first, 1, {Text(L"2"), I4(1)}, result),
              DISP_E_TYPEMISMATCH);

    // An object the server hands out answers in turn and keeps it serving.
    ASSERT_EQ(Call(first, 3, {}, result), S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    // The reference in the result is taken over here without an AddRef. The variant is therefore
    // not cleared, and child->Release() below gives that reference back.
    IDispatch* child = result.pdispVal;
    IDispatch* second = Create();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ProbeOwner(), server) << "a running server is used, not started again";
    first->Release();
    second->Release();
    // Both created objects are gone by now, so an answer from the child shows that a handed-out
    // object alone keeps the server running.
    VARIANT sum;
    ASSERT_EQ(Call(child, 1, {I4(5), I4(6)}, sum), S_OK);
    EXPECT_EQ(sum.lVal, 11);
    EXPECT_EQ(ProbeOwner(), server);
    child->Release();
    // The program ends some time after the release, in its own process, so the name is polled
    // every 20 ms instead of being checked once.
    EXPECT_TRUE(WaitUntil([] { return ProbeOwner().empty(); })) << "the last release ends the program";
}

TEST_F(LocalServer, MembersAreFoundByNameAsTheServersObjectNamesThem)
{
    IDispatch* probe = Create();
    ASSERT_NE(probe, nullptr);
    struct SRow {
        std::vector<std::u16string> names;
        HRESULT expected;
        std::vector<DISPID> dispids;
        const char* why;
    };
    // The first name is the member and the rest are its arguments, numbered by position: for Add,
    // left is 0 and right is 1, so asking for right before left gives {1, 1, 0}. Where one name is
    // unknown the call fails, yet the names that were found still get their numbers, as in {1,
    // DISPID_UNKNOWN}.
    const SRow rows[] = {
        {{u"Add"}, S_OK, {1}, "a member's number"},
        {{u"PREFIX"}, S_OK, {2}, "the object compares as it does, here case-blind"},
        {{u"Add", u"right", u"left"}, S_OK, {1, 1, 0}, "argument names after the member's"},
        {{u"Add", u"middle"}, DISP_E_UNKNOWNNAME, {1, DISPID_UNKNOWN}, "an unknown argument name"},
        {{u"Subtract"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}, "an unknown member"},
        {{u"F\u00fcre"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}, "a name beyond ASCII travels whole"},
    };
    for (const SRow& row : rows) {
        std::vector<const char16_t*> names;
        for (const std::u16string& name : row.names)
            names.push_back(name.c_str());
        // 99 is neither an expected number nor DISPID_UNKNOWN, so a slot that the call fails to
        // fill shows up in the comparison.
        std::vector<DISPID> dispids(names.size(), 99);
        EXPECT_EQ(probe->GetIDsOfNames(IID_NULL, names.data(), static_cast<uint32_t>(names.size()),
                                       LOCALE_USER_DEFAULT, dispids.data()),
                  row.expected)
            << row.why;
        EXPECT_EQ(dispids, row.dispids) << row.why;
    }
    DISPID none = 99;
    const char16_t* nothing = nullptr;
    EXPECT_EQ(probe->GetIDsOfNames(IID_NULL, &nothing, 0, LOCALE_USER_DEFAULT, &none), E_INVALIDARG);

    // Called by the number its name gave.
    const char16_t* add = u"add";
    DISPID dispid = DISPID_UNKNOWN;
    ASSERT_EQ(probe->GetIDsOfNames(IID_NULL, &add, 1, LOCALE_USER_DEFAULT, &dispid), S_OK);
    VARIANT result;
    ASSERT_EQ(Call(probe, dispid, {I4(20), I4(22)}, result), S_OK);
    EXPECT_EQ(result.lVal, 42);
    probe->Release();
    EXPECT_TRUE(WaitUntil([] { return ProbeOwner().empty(); }));
}

TEST_F(LocalServer, AKilledClientKeepsNothingAlive)
{
    std::string line;
    // The client is a process of its own, because it must die without running any release. Reading
    // its line waits until it has reported the create, so the kill cannot come too early.
    const pid_t client = qvtest::StartAndReadLine(QV_LOCAL_SERVER_PROBE, "client", "QvProbe.Counter", line);
    ASSERT_GT(client, 0);
    EXPECT_EQ(line, "created");
    EXPECT_FALSE(ProbeOwner().empty());
    kill(client, SIGKILL);
    // Reaps the killed child, so that it does not remain as a zombie of the test program.
    waitpid(client, nullptr, 0);
    EXPECT_TRUE(WaitUntil([] { return ProbeOwner().empty(); })) << "the server ends with its client";
}

TEST_F(LocalServer, AnObjectInTheServersProcessCannotBeAggregated)
{
    GUID clsid;
    ASSERT_EQ(CLSIDFromProgID(L"QvProbe.Counter", &clsid), S_OK);
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_LOCAL_SERVER, IID_IClassFactory, factory.Out()), S_OK);
    // Any object would do as the outer one, since the create is expected to be refused. A sink is
    // simply at hand.
    CEventSink* outer = CEventSink::Create(kProbeEvents);
    IDispatch* object = nullptr;
    EXPECT_EQ(factory->CreateInstance(outer, IID_IDispatch, reinterpret_cast<void**>(&object)), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    outer->Release();
    // The same factory still works after the refusal, so the failure above came from the outer
    // object and not from the server.
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
    object->Release();
    // The factory is released before the wait, so that no reference held by this test can keep the
    // server running.
    factory.Reset();
    EXPECT_TRUE(WaitUntil([] { return ProbeOwner().empty(); }));
}

TEST_F(LocalServer, AServerEndingAsTheCreateArrivesIsStartedAgain)
{
    // The first server the create reaches ends without answering.
    const std::filesystem::path marker = m_dir / "ended";
    // The variable is set only around this create. SetUp emptied the directory, so a marker found
    // afterwards was written during the create, which shows that the successful answer came after
    // a first server had ended.
    setenv("QV_PROBE_END_AT_FIRST_CREATE", marker.c_str(), 1);
    IDispatch* probe = Create();
    unsetenv("QV_PROBE_END_AT_FIRST_CREATE");
    EXPECT_TRUE(std::filesystem::exists(marker)) << "the first server ended at the create";
    ASSERT_NE(probe, nullptr);
    VARIANT result;
    ASSERT_EQ(Call(probe, 1, {I4(1), I4(2)}, result), S_OK);
    EXPECT_EQ(result.lVal, 3);
    probe->Release();
    EXPECT_TRUE(WaitUntil([] { return ProbeOwner().empty(); }));
}

TEST_F(LocalServer, AClassWithoutAServerIsNotRegistered)
{
    IUnknown* object = nullptr;
    const GUID unknown = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    // This class is registered, but only with LocalServer32, so a request limited to in-process
    // servers has nothing to load.
    EXPECT_EQ(CoCreateInstance(kProbeClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG)
        << "an in-process create never starts a program";
    EXPECT_TRUE(ProbeOwner().empty());
}

namespace {

// Adds a reference for the variant, because Call clears its arguments and would otherwise release
// the caller's own reference.
VARIANT Object(IDispatch* object)
{
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    object->AddRef();
    return v;
}

} // namespace

TEST_F(LocalServer, EnumeratorsObjectArgumentsAndErrorInformationTravel)
{
    IDispatch* probe = Create();
    ASSERT_NE(probe, nullptr);
    VARIANT result;
    ASSERT_EQ(Call(probe, 5, {}, result), S_OK);
    ASSERT_EQ(result.vt, VT_UNKNOWN);
    CComPtr<IEnumVARIANT> numbers;
    ASSERT_EQ(result.punkVal->QueryInterface(IID_IEnumVARIANT, numbers.Out()), S_OK);
    // Clearing releases the result's reference. The enumerator stays alive through the one
    // QueryInterface gave to numbers.
    VariantClear(&result);
    VARIANT items[2];
    uint32_t fetched = 0;
    ASSERT_EQ(numbers->Next(2, items, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(items[0].lVal, 10);
    EXPECT_EQ(items[1].lVal, 20);
    // Only 30 is left of 10, 20 and 30, so asking for two gives one item and S_FALSE. That is the
    // normal end of an enumeration, not an error.
    EXPECT_EQ(numbers->Next(2, items, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(items[0].lVal, 30);
    EXPECT_EQ(numbers->Reset(), S_OK);
    // After Reset and a skip of one, the position is at 20. The clone has to start there too, not
    // at the beginning.
    EXPECT_EQ(numbers->Skip(1), S_OK);
    CComPtr<IEnumVARIANT> copy;
    ASSERT_EQ(numbers->Clone(&copy), S_OK);
    ASSERT_EQ(copy->Next(1, items, &fetched), S_OK);
    EXPECT_EQ(items[0].lVal, 20);
    CComPtr<IConnectionPointContainer> none;
    EXPECT_EQ(numbers->QueryInterface(IID_IConnectionPointContainer, none.Out()), E_NOINTERFACE)
        << "a proxy answers only what its object answers";

    // An object the server handed out goes back as the server's own; one of
    // the client's own as a stand-in.
    ASSERT_EQ(Call(probe, 3, {}, result), S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    IDispatch* child = result.pdispVal;
    VARIANT mine;
    ASSERT_EQ(Call(probe, 6, {Object(child)}, mine), S_OK);
    EXPECT_EQ(mine.boolVal, VARIANT_TRUE);
    // A local object goes through the same member as the child did. The answer must now be false,
    // so the check above cannot pass just because the member agrees to everything.
    CEventSink* local = CEventSink::Create(kProbeEvents);
    ASSERT_EQ(Call(probe, 6, {Object(local)}, mine), S_OK);
    EXPECT_EQ(mine.boolVal, VARIANT_FALSE);
    local->Release();
    child->Release();

    // The error information of a failure: text, source, interface.
    ClearErrorInfo();
    EXPECT_EQ(Call(probe, 8, {}, result), E_INVALIDARG);
    const std::optional<CErrorInfo> info = GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->description, L"probe refuses");
    EXPECT_EQ(info->source, L"QvProbe.Counter.1");
    EXPECT_TRUE(SameGuid(info->guid, kProbeIid));
    // The enumerator and its clone go before the wait, as each counts as a held object in the
    // server.
    numbers.Reset();
    copy.Reset();
    probe->Release();
    EXPECT_TRUE(WaitUntil([] { return ProbeOwner().empty(); })) << "enumerators count as held objects";
}

TEST_F(LocalServer, EventsFromAServerThreadReachTheSinkOnTheAdvisingThreadInOrder)
{
    IDispatch* probe = Create();
    ASSERT_NE(probe, nullptr);
    std::vector<int32_t> values;
    int ends = 0;
    bool otherThread = false;
    const std::thread::id self = std::this_thread::get_id();
    CEventSink* sink = CEventSink::Create(kProbeEvents);
    // The handlers capture this test's locals by reference, so they must not be called after the
    // test returns. Unadvise and the final releases below end the connection first.
    sink->On(1, [&](const std::vector<const VARIANT*>& arguments) {
        values.push_back(arguments.at(0)->lVal);
        otherThread = otherThread || std::this_thread::get_id() != self;
        return S_OK;
    });
    sink->On(2, [&](const std::vector<const VARIANT*>&) {
        ++ends;
        return S_OK;
    });
    CComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(probe->QueryInterface(IID_IConnectionPointContainer, container.Out()), S_OK);
    CComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(kProbeIid, &point), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(kProbeEvents, &point), S_OK);
    GUID iid;
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_TRUE(SameGuid(iid, kProbeEvents));
    uint32_t cookie = 0;
    // A sink of some other events is refused, as a connection point refuses it.
    CEventSink* stranger = CEventSink::Create(kProbeIid);
    EXPECT_EQ(point->Advise(stranger, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    stranger->Release();
    ASSERT_EQ(point->Advise(sink, &cookie), S_OK);
    EXPECT_EQ(cookie, 1u);
    // The connection keeps its own reference from Advise, so the sink goes on receiving events
    // after this release.
    sink->Release();

    VARIANT result;
    ASSERT_EQ(Call(probe, 7, {I4(200)}, result), S_OK);
    // Events arrive while this thread dispatches, so the loop has to pump them. It stops at the
    // end event, or after 300 rounds so that a lost event fails the test instead of hanging it.
    for (int i = 0; i < 300 && ends == 0; ++i)
        DispatchLocalServerEvents(100);
    ASSERT_EQ(ends, 1);
    std::vector<int32_t> expected(200);
    for (int32_t i = 0; i < 200; ++i)
        expected[i] = i + 1;
    // Comparing the whole list with 1 to 200 catches lost, repeated and reordered events at once.
    EXPECT_EQ(values, expected);
    EXPECT_FALSE(otherThread);

    // Unadvised: the next events go nowhere.
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(Call(probe, 7, {I4(3)}, result), S_OK);
    // Dispatching gives a wrongly delivered event the chance to arrive: three more would make 203
    // values, and another end event would raise ends to 2.
    DispatchLocalServerEvents(500, false);
    EXPECT_EQ(values.size(), 200u);
    EXPECT_EQ(ends, 1);
    point.Reset();
    container.Reset();
    probe->Release();
    EXPECT_TRUE(WaitUntil([] { return ProbeOwner().empty(); }));
}
