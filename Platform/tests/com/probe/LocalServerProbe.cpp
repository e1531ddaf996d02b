// A local server for the tests, and a client of it. As a server
// ("/Embedding") it owns "com.quarvane.Test.Probe" and serves one class,
// whose objects answer by number: 1 adds two numbers, 2 prefixes a text,
// 3 hands out another such object, 4 fails with a description, 5 hands out
// an enumerator of 10, 20 and 30, 6 tells whether its object argument is
// one of its own, 7 fires events 1 (with 1 to n) and 2 from a thread of
// its own to the sinks advised at its connection point, 8 fails with error
// information (source "QvProbe.Counter.1", interface kProbeIid); members 1,
// 2 and 7 also answer to the names "Add", "Prefix" and "Fire" (any case),
// and "Add" takes the argument names "left" and "right"; it ends
// when the last object its clients hold goes (or after a minute without
// any). As a client ("client <ProgID>") it creates one object, says
// "created" and waits to be killed.
#include <plat/com/Client.h>
#include <plat/com/Dispatch.h>
#include <plat/com/DispatchObject.h>
#include <plat/com/LocalServer.h>

#include <plat/com/ErrorInfo.h>

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace plat::com;

namespace {

// The four ids differ only in the last digit of their first field.
constexpr GUID kProbeClsid = {0x6C1F2A10, 0x3B7D, 0x4E55, {0x9A, 0x21, 0x5D, 0x0C, 0x7E, 0x44, 0x18, 0x02}};

// Passed to ReportError by member 8 as the interface that failed; the QueryInterface of CCounter
// does not test for it itself.
constexpr GUID kProbeIid = {0x6C1F2A11, 0x3B7D, 0x4E55, {0x9A, 0x21, 0x5D, 0x0C, 0x7E, 0x44, 0x18, 0x02}};
// Serves twice: clients ask for the connection point by it, and a sink has to answer to it before
// Advise accepts it.
constexpr GUID kProbeEvents = {0x6C1F2A12, 0x3B7D, 0x4E55, {0x9A, 0x21, 0x5D, 0x0C, 0x7E, 0x44, 0x18, 0x02}};
// Answered by the probe's own objects only.
constexpr GUID kProbeOwn = {0x6C1F2A13, 0x3B7D, 0x4E55, {0x9A, 0x21, 0x5D, 0x0C, 0x7E, 0x44, 0x18, 0x02}};

// Counts its references from 0, so whoever creates one has to call AddRef before handing it out,
// as member 5 and Clone do.
class CNumbers final : public IEnumVARIANT {
public:
    explicit CNumbers(size_t position = 0) : m_position(position) {}
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (SameGuid(iid, IID_IUnknown) || SameGuid(iid, IID_IEnumVARIANT)) {
            *object = static_cast<IEnumVARIANT*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT Next(uint32_t count, VARIANT* items, uint32_t* fetched) override
    {
        uint32_t given = 0;
        // Stops at the end of the request or of the three items, whichever comes first. Asked for
        // 5 at position 1 it gives 20 and 30, reports 2 fetched and returns S_FALSE.
        for (; given < count && m_position < 3; ++given, ++m_position) {
            items[given].vt = VT_I4;
            items[given].lVal = static_cast<int32_t>(10 * (m_position + 1));
        }
        if (fetched)
            *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(uint32_t count) override
    {
        // The position may run past the end: Skip(2) at position 2 leaves 4 and returns S_FALSE.
        // Next then gives nothing until Reset.
        m_position += count;
        return m_position <= 3 ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    // The copy starts at the current position and moves on independently; its one reference
    // belongs to the caller.
    HRESULT Clone(IEnumVARIANT** copy) override
    {
        *copy = new CNumbers(m_position);
        (*copy)->AddRef();
        return S_OK;
    }

private:
    // Index of the next item, whose value is 10 * (index + 1).
    size_t m_position;
    uint32_t m_refs = 0;
};

// One object plays the dispatch object, the connection point container and its single connection
// point, all under the one reference count of CDispatchObject. Objects handed out by member 3 are
// of this class too, each with its own sinks and firing thread.
class CCounter final : public CDispatchObject, public IConnectionPointContainer, public IConnectionPoint {
public:
    // A server that ends just as a client's create arrives, as one whose
    // last client went a moment before: with QV_PROBE_END_AT_FIRST_CREATE
    // naming a file that does not exist yet, the first object made makes the
    // file and ends the program, the create unanswered.
    CCounter()
    {
        const char* marker = std::getenv("QV_PROBE_END_AT_FIRST_CREATE");
        if (marker && marker[0]) {
            // Mode "wx" fails when the file exists, so test and creation are one step, and a
            // server started afterwards finds the marker and carries on. _exit leaves at once,
            // without running destructors or exit handlers.
            if (std::FILE* file = std::fopen(marker, "wx")) {
                std::fclose(file);
                _exit(0);
            }
        }
    }

    // Each cast picks the base whose table of methods fits the id, as the bases lie at different
    // addresses within the object. Ids not handled here go to CDispatchObject and return directly,
    // so the AddRef below is for the three cases above it.
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (SameGuid(iid, IID_IConnectionPointContainer))
            *object = static_cast<IConnectionPointContainer*>(this);
        else if (SameGuid(iid, IID_IConnectionPoint))
            *object = static_cast<IConnectionPoint*>(this);
        else if (SameGuid(iid, kProbeOwn))
            *object = static_cast<IDispatch*>(this);
        else
            return CDispatchObject::QueryInterface(iid, object);
        AddRef();
        return S_OK;
    }
    // The interfaces each declare AddRef and Release; these overrides send calls through any of
    // them to the same count.
    uint32_t AddRef() override { return CDispatchObject::AddRef(); }
    uint32_t Release() override { return CDispatchObject::Release(); }

    // The first name is the member and the rest are its argument names, which only member 1 has.
    // "Add", "RIGHT" gives 1 and 1; "Prefix", "left" gives 2 and DISPID_UNKNOWN, and the call
    // returns DISP_E_UNKNOWNNAME with both slots filled.
    HRESULT GetIDsOfNames(const GUID&, const char16_t* const* names, uint32_t count, LCID, DISPID* dispids) override
    {
        // The names must be stored in lower case, because only the caller's name is lowered before
        // the comparison.
        static const std::vector<std::pair<std::wstring, DISPID>> members = {{L"add", 1}, {L"prefix", 2}, {L"fire", 7}};
        static const std::vector<std::pair<std::wstring, DISPID>> addArguments = {{L"left", 0}, {L"right", 1}};
        const auto lower = [](const char16_t* name) {
            std::wstring text = FromBstr(name);
            for (wchar_t& c : text)
                c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
            return text;
        };
        const auto find = [&](const std::vector<std::pair<std::wstring, DISPID>>& table, const char16_t* name) {
            for (const auto& [known, dispid] : table)
                if (known == lower(name))
                    return dispid;
            return DISPID_UNKNOWN;
        };
        bool all = true;
        for (uint32_t i = 0; i < count; ++i) {
            // Slot 0 is filled in the first round, so later rounds can rely on it to choose the
            // argument table.
            dispids[i] = i == 0 ? find(members, names[0]) : dispids[0] == 1 ? find(addArguments, names[i])
                                                                             : DISPID_UNKNOWN;
            all = all && dispids[i] != DISPID_UNKNOWN;
        }
        return all ? S_OK : DISP_E_UNKNOWNNAME;
    }

    HRESULT FindConnectionPoint(const GUID& iid, IConnectionPoint** point) override
    {
        *point = nullptr;
        if (!SameGuid(iid, kProbeEvents))
            return CONNECT_E_NOCONNECTION;
        *point = this;
        AddRef();
        return S_OK;
    }
    HRESULT GetConnectionInterface(GUID* iid) override
    {
        *iid = kProbeEvents;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override
    {
        *container = this;
        AddRef();
        return S_OK;
    }
    // The reference that QueryInterface returns is the one m_sinks keeps, until Unadvise or the
    // destructor releases it. The cookie is the index plus one, so 0 is not a cookie. The sink is
    // asked before the lock is taken, so no foreign code runs under it.
    HRESULT Advise(IUnknown* sink, uint32_t* cookie) override
    {
        IDispatch* events = nullptr;
        if (FAILED(sink->QueryInterface(kProbeEvents, reinterpret_cast<void**>(&events))))
            return CONNECT_E_CANNOTCONNECT;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sinks.push_back(events);
        *cookie = static_cast<uint32_t>(m_sinks.size());
        return S_OK;
    }
    HRESULT Unadvise(uint32_t cookie) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Refuses 0, a number past the end and a sink already removed, so a second Unadvise with
        // one cookie does not release twice.
        if (cookie == 0 || cookie > m_sinks.size() || !m_sinks[cookie - 1])
            return CONNECT_E_NOCONNECTION;
        m_sinks[cookie - 1]->Release();
        // The slot is emptied, not erased, because cookies are positions: with three sinks,
        // dropping cookie 2 must leave cookie 3 at index 2.
        m_sinks[cookie - 1] = nullptr;
        return S_OK;
    }

    HRESULT Invoke(DISPID dispid, const GUID&, LCID, uint16_t, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, uint32_t*) override
    {
        switch (dispid) {
        case 1:
            if (params->cArgs != 2 || params->rgvarg[0].vt != VT_I4 || params->rgvarg[1].vt != VT_I4)
                return DISP_E_TYPEMISMATCH;
            result->vt = VT_I4;
            // Arguments arrive last first, so rgvarg[1] is the left one and rgvarg[0] the right.
            result->lVal = params->rgvarg[1].lVal + params->rgvarg[0].lVal;
            return S_OK;
        case 2:
            if (params->cArgs != 1 || params->rgvarg[0].vt != VT_BSTR)
                return DISP_E_TYPEMISMATCH;
            result->vt = VT_BSTR;
            result->bstrVal = ToBstr(L"probe: " + FromBstr(params->rgvarg[0].bstrVal));
            return S_OK;
        case 3: {
            auto* child = new CCounter;
            // This reference goes to the caller along with the result.
            child->AddRef();
            result->vt = VT_DISPATCH;
            result->pdispVal = child;
            return S_OK;
        }
        case 4:
            // DISP_E_EXCEPTION tells the caller to look for the details in this structure.
            exception->bstrDescription = ToBstr(L"probe failure");
            return DISP_E_EXCEPTION;
        case 5: {
            auto* numbers = new CNumbers;
            numbers->AddRef();
            result->vt = VT_UNKNOWN;
            result->punkVal = numbers;
            return S_OK;
        }
        case 6: {
            if (params->cArgs != 1 || params->rgvarg[0].vt != VT_DISPATCH || !params->rgvarg[0].pdispVal)
                return DISP_E_TYPEMISMATCH;
            void* own = nullptr;
            // Only CCounter answers this id, so success means the argument reached Invoke as one
            // of the probe's objects. Success also brings a reference, which is released below.
            const bool mine = SUCCEEDED(params->rgvarg[0].pdispVal->QueryInterface(kProbeOwn, &own));
            if (own)
                static_cast<IUnknown*>(own)->Release();
            result->vt = VT_BOOL;
            result->boolVal = mine ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        case 7: {
            if (params->cArgs != 1 || params->rgvarg[0].vt != VT_I4)
                return DISP_E_TYPEMISMATCH;
            // The sinks are copied under the lock, each with a reference of its own, and called
            // later without it. A sink can thus call Unadvise during an event without a deadlock,
            // and one removed meanwhile stays alive until the thread is done.
            std::vector<IDispatch*> sinks;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (IDispatch* sink : m_sinks)
                    if (sink) {
                        sink->AddRef();
                        sinks.push_back(sink);
                    }
            }
            // Assigning to a std::thread that is still joinable ends the program, so a second Fire
            // waits here for the first to finish.
            if (m_firing.joinable())
                m_firing.join();
            // Sinks and count are captured by value, since Invoke returns, and its parameters may
            // go, while the thread still runs.
            m_firing = std::thread([sinks, count = params->rgvarg[0].lVal] {
                // The extra round sends event 2 without arguments. A count of 2 gives event 1 with
                // 1, event 1 with 2, then event 2; a count of 0 gives event 2 alone.
                for (int32_t i = 1; i <= count + 1; ++i) {
                    VARIANT argument;
                    argument.vt = VT_I4;
                    argument.lVal = i;
                    DISPPARAMS eventParams;
                    eventParams.rgvarg = i <= count ? &argument : nullptr;
                    eventParams.cArgs = i <= count ? 1 : 0;
                    for (IDispatch* sink : sinks) {
                        VARIANT ignored;
                        sink->Invoke(i <= count ? 1 : 2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                     &eventParams, &ignored, nullptr, nullptr);
                    }
                }
                // Gives back the references taken for this thread's copy of the list.
                for (IDispatch* sink : sinks)
                    sink->Release();
            });
            return S_OK;
        }
        // Unlike member 4, this one leaves the EXCEPINFO alone and reports through the error
        // information.
        case 8: return ReportError(L"QvProbe.Counter.1", L"probe refuses", kProbeIid, E_INVALIDARG);
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // Private, so that an object ends through Release and not by a direct delete or as a local
    // variable. The thread is joined first, because destroying a joinable std::thread ends the
    // program.
    ~CCounter() override
    {
        if (m_firing.joinable())
            m_firing.join();
        for (IDispatch* sink : m_sinks)
            if (sink)
                sink->Release();
    }

    // Guards m_sinks, which Advise, Unadvise and Invoke may use from different threads.
    std::mutex m_mutex;
    // Position plus one is the cookie; a null entry is a sink that was removed.
    std::vector<IDispatch*> m_sinks;
    std::thread m_firing;
};

int Serve()
{
    // Static, so that the factory outlives this function and its registration.
    static CStaticClassObject<CCounter> factory;
    GMainLoop* loop = g_main_loop_new(nullptr, false);
    uint32_t cookie = 0;
    // The class is registered before the server is started, so a client that finds the server also
    // finds the class.
    if (CoRegisterClassObject(kProbeClsid, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie) != S_OK ||
        StartLocalServer(L"com.quarvane.Test.Probe") != S_OK)
        return 2;
    SetLocalServerIdleCallback([loop] { g_main_loop_quit(loop); });
    g_timeout_add_seconds(
        60,
        [](gpointer data) -> gboolean {
            // Looks once every 60 seconds from the start, and the source stays in place when
            // objects are held. This ends a server that was started but in which no client came to
            // hold an object.
            if (LocalServerClientObjectCount() == 0)
                g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_CONTINUE;
        },
        loop);
    g_main_loop_run(loop);
    CoRevokeClassObject(cookie);
    StopLocalServer();
    g_main_loop_unref(loop);
    return 0;
}

int Client(const char* progId)
{
    CoInitialize();
    GUID clsid;
    // Widens byte by byte, which fits a ProgID of plain ASCII letters, digits and dots.
    const std::wstring name(progId, progId + std::string(progId).size());
    // The exit codes tell the failures apart: 3 for an unknown ProgID, 4 for an object that could
    // not be created, while main returns 1 for arguments it does not know.
    if (CLSIDFromProgID(name.c_str(), &clsid) != S_OK)
        return 3;
    IDispatch* object = nullptr;
    if (CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object)) !=
        S_OK)
        return 4;
    std::puts("created");
    // Output to a pipe is buffered, and this process does not reach a normal exit that would flush
    // it, so the waiting test would not see the line.
    std::fflush(stdout);
    // pause returns after a handled signal, hence the loop. The object is not released, so killing
    // the client leaves the server with a reference whose holder has vanished.
    for (;;)
        pause();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "/Embedding")
        return Serve();
    if (argc >= 3 && std::string(argv[1]) == "client")
        return Client(argv[2]);
    return 1;
}
