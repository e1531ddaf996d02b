/*
 * Carries COM calls between processes over the D-Bus session bus and holds both ends. The serving
 * process takes a bus name in StartLocalServer and exports its class objects; each object it hands
 * out gets a path that belongs to the client receiving it, and OnMethodCall routes the calls. A
 * client gets a CRemoteClassFactory, which starts the server program when needed, and
 * CRemoteObject proxies that turn COM calls into blocking bus calls. ToWire and FromWire translate
 * the values. Calls and events are delivered while the receiving thread's main context runs, for
 * instance in DispatchLocalServerEvents.
 */
#include <plat/com/LocalServer.h>

#include "LocalServerClient.h"

#include <plat/Registry.h>
#include <plat/Text.h>
#include <plat/com/Client.h>
#include <plat/com/Dispatch.h>
#include <plat/com/DispatchObject.h>
#include <plat/com/RefCounted.h>
#include <plat/com/DispatchProxy.h>
#include <plat/com/ErrorInfo.h>

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace plat::com {

namespace {

// The bus daemon's interface has the same name as its service, so this constant serves for both.
constexpr const char* kBusService = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
// This name and the next must match kIntrospection, where InterfaceInfo looks them up. The events
// interface carries signals alone and is not declared there.
constexpr const char* kClassInterface = "com.quarvane.Com.ClassObject";
constexpr const char* kObjectInterface = "com.quarvane.Com.Object";
constexpr const char* kEventsInterface = "com.quarvane.Com.Events";
// A class path ends in GuidPathPart of the class identifier, so a client can work it out; object
// and sink paths end in a running number.
constexpr const char* kClassPath = "/com/quarvane/Com/Class/";
constexpr const char* kObjectPath = "/com/quarvane/Com/Object/";
constexpr const char* kSinkPath = "/com/quarvane/Com/Sink/";
// How long a client waits for a server it started to take its name.
constexpr auto kStartLimit = std::chrono::seconds(30);
// How often an idle server with work still running looks again.
constexpr guint kWorkPollMilliseconds = 100;
// The most names one GetIDsOfNames takes: a member and its arguments.
constexpr gsize kMostNames = 64;

// Every answer of an object ends with the error information "(sss)":
// description, source and the interface's identifier (empty when none).
constexpr const char* kIntrospection =
    "<node>"
    " <interface name='com.quarvane.Com.ClassObject'>"
    "  <method name='CreateInstance'><arg type='i' direction='out'/><arg type='o' direction='out'/></method>"
    " </interface>"
    " <interface name='com.quarvane.Com.Object'>"
    "  <method name='Invoke'>"
    "   <arg type='i' direction='in'/><arg type='q' direction='in'/><arg type='a(qv)' direction='in'/>"
    "   <arg type='i' direction='out'/><arg type='(qv)' direction='out'/><arg type='i' direction='out'/>"
    "   <arg type='(sss)' direction='out'/>"
    "  </method>"
    "  <method name='GetIDsOfNames'>"
    "   <arg type='s' direction='in'/><arg type='as' direction='in'/>"
    "   <arg type='i' direction='out'/><arg type='ai' direction='out'/><arg type='(sss)' direction='out'/>"
    "  </method>"
    "  <method name='QueryInterface'><arg type='s' direction='in'/><arg type='b' direction='out'/></method>"
    "  <method name='Next'>"
    "   <arg type='u' direction='in'/><arg type='i' direction='out'/><arg type='a(qv)' direction='out'/>"
    "   <arg type='(sss)' direction='out'/>"
    "  </method>"
    "  <method name='Skip'><arg type='u' direction='in'/><arg type='i' direction='out'/>"
    "   <arg type='(sss)' direction='out'/></method>"
    "  <method name='Reset'><arg type='i' direction='out'/><arg type='(sss)' direction='out'/></method>"
    "  <method name='Clone'><arg type='i' direction='out'/><arg type='o' direction='out'/>"
    "   <arg type='(sss)' direction='out'/></method>"
    "  <method name='FindConnectionPoint'><arg type='s' direction='in'/><arg type='i' direction='out'/>"
    "   <arg type='o' direction='out'/><arg type='(sss)' direction='out'/></method>"
    "  <method name='Advise'><arg type='o' direction='in'/><arg type='i' direction='out'/>"
    "   <arg type='u' direction='out'/><arg type='(sss)' direction='out'/></method>"
    "  <method name='Unadvise'><arg type='u' direction='in'/><arg type='i' direction='out'/>"
    "   <arg type='(sss)' direction='out'/></method>"
    "  <method name='Release'/>"
    " </interface>"
    "</node>";

// Answered only by the client's proxies, so that an object argument that
// came from the server goes back to it as the server's own object.
constexpr GUID kIidRemoteObject{0x3b7e52d1, 0x0c4a, 0x4e8f, {0xa2, 0x19, 0x6d, 0x50, 0x8e, 0x3f, 0x71, 0xc4}};

// The session bus when the session has one: its address in the
// environment or the user's runtime folder's socket. A bus is never
// launched for the caller (that would leave a daemon behind per program).
// The layer keeps one connection of its own per address, made again when
// the address changes or the bus closed it (a test's private bus going
// and another coming in one process). A new reference for the caller.
GDBusConnection* SessionBus()
{
    // The environment's address goes first, and an empty variable counts as unset.
    const char* variable = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string address = variable ? variable : "";
    if (address.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        // The overload with an error code reports a folder that cannot be read as false instead of
        // throwing.
        if (!runtime || !runtime[0] || !std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec))
            return nullptr;
        address = std::string("unix:path=") + (std::filesystem::path(runtime) / "bus").string();
    }
    static std::mutex mutex;
    static GDBusConnection* kept = nullptr;
    static std::string keptAddress;
    // Held while connecting as well, so that two threads arriving together share one connection
    // instead of making two.
    std::lock_guard<std::mutex> lock(mutex);
    // Only the kept reference is dropped here. A caller still holding the old connection has its
    // own reference and is not cut off from it.
    if (kept && (keptAddress != address || g_dbus_connection_is_closed(kept))) {
        g_object_unref(kept);
        kept = nullptr;
    }
    if (!kept) {
        // The second flag makes GDBus register with the bus and receive a unique name, by which
        // the server tells its clients apart. After a failure nothing is kept, so the next call
        // tries again.
        kept = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!kept)
            return nullptr;
        // A server's bus going must not end the program by itself.
        g_dbus_connection_set_exit_on_close(kept, FALSE);
        keptAddress = address;
    }
    return G_DBUS_CONNECTION(g_object_ref(kept));
}

GDBusNodeInfo* Introspection()
{
    // Parsed once and kept, because InterfaceInfo hands out pointers into it.
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return node;
}

// Writes 32 lower-case hex digits without braces or dashes, since an object path allows letters,
// digits and underscores between its slashes. Leading zeros stay: a Data1 of 0x1 becomes 00000001,
// so each field keeps its fixed place for ParseGuidPathPart.
std::string GuidPathPart(const GUID& guid)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08x%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x", guid.Data1, guid.Data2,
                  guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
                  guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

// The identifier GuidPathPart wrote; false for anything else.
bool ParseGuidPathPart(const char* text, GUID& guid)
{
    // Length and alphabet are checked first, so std::stoul below cannot throw. Upper-case digits
    // are refused, and guid stays untouched on failure.
    if (!text || std::strlen(text) != 32 || std::strspn(text, "0123456789abcdef") != 32)
        return false;
    const auto hex = [&](size_t from, size_t count) {
        return static_cast<uint32_t>(std::stoul(std::string(text + from, count), nullptr, 16));
    };
    guid.Data1 = hex(0, 8);
    guid.Data2 = static_cast<uint16_t>(hex(8, 4));
    guid.Data3 = static_cast<uint16_t>(hex(12, 4));
    // The eight bytes start at digit 16, two digits each: i = 7 reads digits 30 and 31, the last
    // ones.
    for (size_t i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<uint8_t>(hex(16 + 2 * i, 2));
    return true;
}

std::string Utf8(BSTR text)
{
    // COM treats a null BSTR as an empty string, so both give the same text.
    return text ? text::ToUtf8(FromBstr(text)) : std::string();
}

// A VARIANT on the wire: its type and its value ("b" false for VT_EMPTY).
// An object goes as the path exportObject gives it, or, when it gives no
// path (an object the other side cannot reach), as the text it gives: the
// interfaces the object answers, by identifier, comma-separated.
GVariant* ToWire(const VARIANT& value, const std::function<std::string(IUnknown*)>& exportObject)
{
    // The result is a floating reference, taken over by the tuple or builder it is put into. A
    // VT_I4 holding 7 travels as (3, int32 7).
    switch (value.vt) {
    case VT_I4: return g_variant_new("(qv)", value.vt, g_variant_new_int32(value.lVal));
    case VT_R8: return g_variant_new("(qv)", value.vt, g_variant_new_double(value.dblVal));
    case VT_BOOL: return g_variant_new("(qv)", value.vt, g_variant_new_boolean(value.boolVal != VARIANT_FALSE));
    case VT_BSTR: return g_variant_new("(qv)", value.vt, g_variant_new_string(Utf8(value.bstrVal).c_str()));
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        IUnknown* object = value.vt == VT_DISPATCH ? value.pdispVal : value.punkVal;
        if (object && exportObject) {
            const std::string path = exportObject(object);
            // An object path begins with a slash and a list of identifiers cannot, so the first
            // character tells the two apart. The list may be empty and still travels as a string.
            if (!path.empty() && path[0] == '/')
                return g_variant_new("(qv)", value.vt, g_variant_new_object_path(path.c_str()));
            return g_variant_new("(qv)", value.vt, g_variant_new_string(path.c_str()));
        }
        // A null object, or any object when there is no exporter, arrives as VT_EMPTY and not as a
        // null pointer.
        return g_variant_new("(qv)", VT_EMPTY, g_variant_new_boolean(false));
    }
    // Other types also become VT_EMPTY here; the client's Invoke refuses them beforehand, so an
    // argument is not lost unnoticed.
    default: return g_variant_new("(qv)", VT_EMPTY, g_variant_new_boolean(false));
    }
}

// The wire form as a VARIANT; false for a type that does not travel. An
// object becomes what makeObject makes of its path (null for one the
// sender could not name, with the interfaces it answers), with one
// reference.
bool FromWire(GVariant* wire, VARIANT& value,
              const std::function<IUnknown*(const char* path, const char* interfaces)>& makeObject)
{
    guint16 type = 0;
    GVariant* inner = nullptr;
    // This gives inner a reference of its own, dropped at the end on success and failure alike.
    g_variant_get(wire, "(qv)", &type, &inner);
    bool ok = true;
    // Done before any check, so the caller may clear value whatever is returned.
    VariantInit(&value);
    // The type number and the actual wire type must agree: a VT_I4 tag on a string falls through
    // to the last branch and fails.
    if (type == VT_I4 && g_variant_is_of_type(inner, G_VARIANT_TYPE_INT32)) {
        value.vt = VT_I4;
        value.lVal = g_variant_get_int32(inner);
    } else if (type == VT_R8 && g_variant_is_of_type(inner, G_VARIANT_TYPE_DOUBLE)) {
        value.vt = VT_R8;
        value.dblVal = g_variant_get_double(inner);
    } else if (type == VT_BOOL && g_variant_is_of_type(inner, G_VARIANT_TYPE_BOOLEAN)) {
        value.vt = VT_BOOL;
        value.boolVal = g_variant_get_boolean(inner) ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (type == VT_BSTR && g_variant_is_of_type(inner, G_VARIANT_TYPE_STRING)) {
        value.vt = VT_BSTR;
        value.bstrVal = ToBstr(text::FromUtf8(g_variant_get_string(inner, nullptr)));
    } else if ((type == VT_DISPATCH || type == VT_UNKNOWN) && makeObject &&
               (g_variant_is_of_type(inner, G_VARIANT_TYPE_OBJECT_PATH) ||
                g_variant_is_of_type(inner, G_VARIANT_TYPE_STRING))) {
        // An object path names an object the receiver can look up; a plain string lists the
        // interfaces of one it cannot reach. makeObject gets one of the two and null for the
        // other.
        const bool named = g_variant_is_of_type(inner, G_VARIANT_TYPE_OBJECT_PATH);
        const char* text = g_variant_get_string(inner, nullptr);
        IUnknown* object = makeObject(named ? text : nullptr, named ? nullptr : text);
        if (!object) {
            ok = false;
        } else if (type == VT_UNKNOWN) {
            value.vt = VT_UNKNOWN;
            value.punkVal = object;
        } else {
            // The reference from makeObject is exchanged for one on IDispatch. An object without
            // that interface is released and the conversion fails.
            IDispatch* dispatch = nullptr;
            ok = SUCCEEDED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
            object->Release();
            if (ok) {
                value.vt = VT_DISPATCH;
                value.pdispVal = dispatch;
            }
        }
    } else {
        // What is left succeeds only as VT_EMPTY, whatever placeholder came with it.
        ok = type == VT_EMPTY;
    }
    g_variant_unref(inner);
    return ok;
}

// The calling thread's error information for a failed answer (taken).
GVariant* ErrorTail(HRESULT hr)
{
    // Success gives three empty strings, so an answer has the same signature either way.
    std::string description, source, iid;
    if (FAILED(hr)) {
        if (std::optional<CErrorInfo> info = GetErrorInfo()) {
            description = text::ToUtf8(info->description);
            source = text::ToUtf8(info->source);
            iid = GuidPathPart(info->guid);
        }
    }
    return g_variant_new("(sss)", description.c_str(), source.c_str(), iid.c_str());
}

// The answer's error information onto the calling thread (none: cleared).
void TakeErrorTail(GVariant* tail, HRESULT hr)
{
    // After a success the thread keeps the error information it had.
    if (SUCCEEDED(hr))
        return;
    const gchar* description = nullptr;
    const gchar* source = nullptr;
    const gchar* iidText = nullptr;
    // The texts are borrowed from tail, so the caller must not release it before this returns.
    g_variant_get(tail, "(&s&s&s)", &description, &source, &iidText);
    GUID iid = IID_NULL;
    // An empty or malformed identifier leaves IID_NULL in place.
    ParseGuidPathPart(iidText, iid);
    // An identifier without description or source does not count as error information.
    if ((description && description[0]) || (source && source[0]))
        SetErrorInfo(CErrorInfo{text::FromUtf8(description), text::FromUtf8(source), iid});
    else
        ClearErrorInfo();
}

// ---------------------------------------------------------------------------
// The server side.

struct SServer {
    // Null until StartLocalServer owns the bus name; the other functions take it as the sign that
    // the server runs.
    GDBusConnection* connection = nullptr;
    std::string busName;
    guint ownerWatch = 0;
    // A class object under its cookie, with one reference held. A registration of 0 means not
    // exported: the class came before the server started, or the server was stopped.
    struct SClass {
        GUID clsid;
        IUnknown* object = nullptr;
        guint registration = 0;
    };
    std::map<uint32_t, SClass> classes;
    uint32_t nextCookie = 1;
    // One hand-out of an object: a reference, and in owner the unique bus name of the client that
    // may use and release it.
    struct SObject {
        IUnknown* object = nullptr;
        std::string owner;
        guint registration = 0;
    };
    // Keyed by object path. The same object handed out twice has two entries, each released
    // separately.
    std::map<std::string, SObject> objects;
    // Counts up and is not reset by StopLocalServer, so a path left over in a client does not come
    // to mean a later object.
    uint64_t nextObject = 1;
    std::function<void()> idle;
    std::function<bool()> working;
    // The timer's source id, 0 when none runs.
    guint workPoll = 0;
};

SServer& Server()
{
    static SServer* server = new SServer; // used until the process's very end
    return *server;
}

void OnMethodCall(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                  const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer);

// The empty slots are the property handlers; kIntrospection declares methods only.
const GDBusInterfaceVTable kVTable = {OnMethodCall, nullptr, nullptr, {}};

GDBusInterfaceInfo* InterfaceInfo(const char* name)
{
    return g_dbus_node_info_lookup_interface(Introspection(), name);
}

// Exports the object for owner, with a reference of its own.
std::string ExportObject(IUnknown* object, const std::string& owner)
{
    // A new path is made on each call, even for an object exported before, because each proxy in
    // the client sends its own Release.
    SServer& server = Server();
    const std::string path = kObjectPath + std::to_string(server.nextObject++);
    // GDBus delivers calls to this path in the main context that is the default of the thread
    // registering it.
    const guint registration = g_dbus_connection_register_object(server.connection, path.c_str(),
                                                                  InterfaceInfo(kObjectInterface), &kVTable, nullptr,
                                                                  nullptr, nullptr);
    // No reference has been taken at this point, so a failed export leaves the object's count as
    // it was.
    if (registration == 0)
        return "/";
    object->AddRef();
    server.objects[path] = {object, owner, registration};
    return path;
}

void ReleaseExport(std::map<std::string, SServer::SObject>::iterator it)
{
    SServer& server = Server();
    g_dbus_connection_unregister_object(server.connection, it->second.registration);
    // The pointer is copied and the entry erased before the object is released: the last Release
    // may run the object's destructor, which then finds a table that no longer lists it.
    IUnknown* object = it->second.object;
    server.objects.erase(it);
    object->Release();
}

void NotifyIdle();

gboolean OnWorkPoll(gpointer)
{
    SServer& server = Server();
    // A client got an object while the timer ran. Polling ends, and the release of the last object
    // starts the check anew through NotifyIdle.
    if (!server.objects.empty()) {
        server.workPoll = 0;
        return G_SOURCE_REMOVE;
    }
    if (server.working && server.working())
        return G_SOURCE_CONTINUE;
    // Cleared before NotifyIdle, which may have to start a new timer if work has begun again; the
    // return value then removes this one.
    server.workPoll = 0;
    NotifyIdle();
    return G_SOURCE_REMOVE;
}

void NotifyIdle()
{
    // Runs the idle callback once no client holds an object and the work test reports nothing
    // running. While work goes on, a timer repeats the question every 100 milliseconds.
    SServer& server = Server();
    if (!server.objects.empty() || !server.idle)
        return;
    if (server.working && server.working()) {
        // One timer is enough, however often this is reached while work is running.
        if (server.workPoll == 0)
            server.workPoll = g_timeout_add(kWorkPollMilliseconds, OnWorkPoll, nullptr);
        return;
    }
    // Called through a copy, so the callback may set another one without destroying the function
    // being run.
    const std::function<void()> idle = server.idle;
    idle();
}

// What a client passed that the server did not hand out: an object of the
// client's own, which stays in the client. The stand-in answers the dual
// interfaces the object answers (through their generated proxies), so that
// a server tells it from its own objects as it would tell the object
// itself; calls to it fail, since no call goes from a server to a client.
class CClientObjectStandIn final : public CDispatchObject {
public:
    explicit CClientObjectStandIn(const char* interfaces)
    {
        std::string list = interfaces ? interfaces : "";
        for (size_t from = 0; from < list.size();) {
            // Without a further comma find gives npos and the minimum becomes the end of the list.
            // Two identifiers make 65 characters: the parts are 0 to 32 and 33 to 65, and from =
            // 66 ends the loop.
            const size_t end = std::min(list.find(',', from), list.size());
            GUID iid;
            // A part that is no identifier is skipped and the others still count.
            if (ParseGuidPathPart(list.substr(from, end - from).c_str(), iid))
                m_interfaces.push_back(iid);
            from = end + 1;
        }
    }
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // Only the interfaces the client listed are answered through a proxy; the rest go to the
        // base class.
        for (const GUID& answered : m_interfaces) {
            if (!SameGuid(answered, iid))
                continue;
            const DispatchProxyMaker maker = FindDispatchProxy(iid);
            // Listed by the client, but no proxy is registered in this process: the base class
            // decides.
            if (!maker)
                break;
            *object = maker(this);
            return *object ? S_OK : E_OUTOFMEMORY;
        }
        return CDispatchObject::QueryInterface(iid, object);
    }
    HRESULT Invoke(DISPID, const GUID&, LCID, uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*, uint32_t*) override
    {
        return E_NOTIMPL;
    }

private:
    std::vector<GUID> m_interfaces;
};

// An object argument of sender: the server's own object when the path is
// one sender holds, else a stand-in.
IUnknown* ResolveArgument(const std::string& sender, const char* path, const char* interfaces)
{
    SServer& server = Server();
    if (path) {
        const auto found = server.objects.find(path);
        if (found != server.objects.end() && found->second.owner == sender) {
            found->second.object->AddRef();
            return found->second.object;
        }
    }
    IUnknown* standIn = static_cast<IDispatch*>(new CClientObjectStandIn(interfaces));
    // This is the one reference FromWire expects from its maker.
    standIn->AddRef();
    return standIn;
}

// A sink of a client, advised at a connection point of the server: each
// event goes to that client alone as a signal on the sink's path, and the
// last release tells the client it may let the sink go. Events may come
// from any thread; those of one thread keep their order.
class CRemoteSink final : public CDispatchObject {
public:
    CRemoteSink(GDBusConnection* connection, std::string client, std::string path, const GUID& eventIid)
        : m_connection(G_DBUS_CONNECTION(g_object_ref(connection))), m_client(std::move(client)),
          m_path(std::move(path)), m_eventIid(eventIid)
    {
    }
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        // A connection point asks a sink for its events interface when advised. The sink answers
        // with its IDispatch, through which the events then come.
        if (object && SameGuid(iid, m_eventIid)) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return CDispatchObject::QueryInterface(iid, object);
    }
    HRESULT Invoke(DISPID dispid, const GUID&, LCID, uint16_t, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   uint32_t*) override
    {
        GVariantBuilder arguments;
        g_variant_builder_init(&arguments, G_VARIANT_TYPE("a(qv)"));
        const uint32_t count = params ? params->cArgs : 0;
        // DISPPARAMS holds the arguments last first, while the wire has them in order. For f(1, 2)
        // rgvarg is {2, 1}, and i = 0 takes rgvarg[1], the 1. Without an exporter, object
        // arguments arrive as VT_EMPTY.
        for (uint32_t i = 0; i < count; ++i)
            g_variant_builder_add_value(&arguments, ToWire(params->rgvarg[count - 1 - i], nullptr));
        GError* error = nullptr;
        // Success means that the connection accepted the signal. A signal has no answer, so what
        // the client's sink made of the event is not known here.
        const bool sent = g_dbus_connection_emit_signal(m_connection, m_client.c_str(), m_path.c_str(),
                                                        kEventsInterface, "Event",
                                                        g_variant_new("(ia(qv))", dispid, &arguments), &error);
        g_clear_error(&error);
        return sent ? S_OK : RPC_E_DISCONNECTED;
    }

private:
    ~CRemoteSink() override
    {
        // Sent on the same connection as the events, so the client receives it after the events
        // emitted before it.
        g_dbus_connection_emit_signal(m_connection, m_client.c_str(), m_path.c_str(), kEventsInterface, "Released",
                                      nullptr, nullptr);
        g_object_unref(m_connection);
    }

    GDBusConnection* m_connection;
    std::string m_client;
    std::string m_path;
    GUID m_eventIid;
};

void CreateInstance(const std::string& sender, const std::string& path, GDBusMethodInvocation* invocation)
{
    SServer& server = Server();
    IUnknown* classObject = nullptr;
    // The map is ordered by cookie and the search does not stop at a match, so of two
    // registrations of one class the later one serves.
    for (const auto& [cookie, entry] : server.classes)
        if (kClassPath + GuidPathPart(entry.clsid) == path)
            classObject = entry.object;
    IClassFactory* factory = nullptr;
    HRESULT hr = classObject ? classObject->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory))
                             : REGDB_E_CLASSNOTREG;
    std::string objectPath = "/";
    if (SUCCEEDED(hr)) {
        IUnknown* object = nullptr;
        // Created as plain IUnknown. The client asks for the interface it wants afterwards,
        // through its proxy.
        hr = factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object));
        factory->Release();
        if (SUCCEEDED(hr) && object) {
            objectPath = ExportObject(object, sender);
            // ExportObject holds its own reference, so the one from creation is dropped, also when
            // the export failed.
            object->Release();
        } else if (SUCCEEDED(hr)) {
            // A factory that reports success without an object is turned into a failure, so the
            // client does not build a proxy for nothing.
            hr = E_NOINTERFACE;
        }
    }
    // A COM failure travels as an ordinary answer. The client's factory takes a missing answer to
    // mean that the server is gone, and would look for another one.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(io)", hr, objectPath.c_str()));
}

void Invoke(const std::string& sender, IUnknown* object, GVariant* parameters, GDBusMethodInvocation* invocation)
{
    gint32 dispid = 0;
    guint16 flags = 0;
    GVariant* wireArgs = nullptr;
    g_variant_get(parameters, "(iq@a(qv))", &dispid, &flags, &wireArgs);
    const gsize count = g_variant_n_children(wireArgs);
    std::vector<VARIANT> arguments(count);
    HRESULT hr = S_OK;
    // The loop goes on after a mismatch, so each element has been initialized by FromWire before
    // it is cleared further down.
    for (gsize i = 0; i < count; ++i) {
        GVariant* child = g_variant_get_child_value(wireArgs, i);
        // Arguments arrive in order; DISPPARAMS holds them last first.
        if (!FromWire(child, arguments[count - 1 - i],
                      [&](const char* path, const char* interfaces) { return ResolveArgument(sender, path, interfaces); }))
            hr = DISP_E_TYPEMISMATCH;
        g_variant_unref(child);
    }
    g_variant_unref(wireArgs);
    VARIANT result;
    EXCEPINFO exception;
    IDispatch* dispatch = nullptr;
    if (SUCCEEDED(hr))
        hr = object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    // Drops what an earlier call left on this thread, so that error information found afterwards
    // belongs to this call.
    ClearErrorInfo();
    if (SUCCEEDED(hr)) {
        DISPPARAMS params;
        params.rgvarg = arguments.empty() ? nullptr : arguments.data();
        params.cArgs = static_cast<uint32_t>(arguments.size());
        // A property put's value is its named argument.
        DISPID putId = DISPID_PROPERTYPUT;
        // The wire does not carry named arguments, so the name is rebuilt from the flags. Setting
        // an indexed item 3 to 5 arrives as 3, 5 and is stored as {5, 3}; the single named
        // argument is rgvarg[0], the new value 5.
        if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) && params.cArgs > 0) {
            params.rgdispidNamedArgs = &putId;
            params.cNamedArgs = 1;
        }
        uint32_t argumentError = 0;
        hr = dispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result, &exception,
                              &argumentError);
        dispatch->Release();
    }
    // Releases the strings and object references FromWire made; the member takes its own copies of
    // what it wants to keep.
    for (VARIANT& argument : arguments)
        VariantClear(&argument);
    // The error information the member left, or what the exception says.
    std::optional<CErrorInfo> info = FAILED(hr) ? GetErrorInfo() : std::nullopt;
    if (FAILED(hr) && !info && (exception.bstrDescription || exception.bstrSource))
        info = CErrorInfo{FromBstr(exception.bstrDescription), FromBstr(exception.bstrSource), IID_NULL};
    // GetErrorInfo took the information off the thread, so it is put back for ErrorTail, which
    // reads it from there.
    if (info)
        SetErrorInfo(info);
    // The strings in the exception belong to the caller of Invoke, which is this function.
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    GVariant* wireResult =
        ToWire(result, [&](IUnknown* handed) { return ExportObject(handed, sender); });
    // Cleared after the export, which has its own reference; the other way round, a freshly made
    // result object could be gone before it is exported.
    VariantClear(&result);
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(i@(qv)i@(sss))", hr, wireResult, exception.scode, ErrorTail(hr)));
}

// A member's name and its arguments' names as numbers, through the
// object's own IDispatch; a name it does not know is DISPID_UNKNOWN.
void ServeNames(IUnknown* object, GVariant* parameters, GDBusMethodInvocation* invocation)
{
    const gchar* iidText = nullptr;
    GVariant* wireNames = nullptr;
    g_variant_get(parameters, "(&s@as)", &iidText, &wireNames);
    const gsize count = g_variant_n_children(wireNames);
    GUID iid = IID_NULL;
    HRESULT hr = ParseGuidPathPart(iidText, iid) ? S_OK : E_INVALIDARG;
    // A member and its arguments: more names than that is no real call.
    if (SUCCEEDED(hr) && (count == 0 || count > kMostNames))
        hr = E_INVALIDARG;
    std::vector<BSTR> names;
    // Filled beforehand, so a refused request still answers with one number for each name.
    std::vector<DISPID> dispids(count, DISPID_UNKNOWN);
    for (gsize i = 0; SUCCEEDED(hr) && i < count; ++i) {
        const gchar* name = nullptr;
        g_variant_get_child(wireNames, i, "&s", &name);
        names.push_back(ToBstr(text::FromUtf8(name ? name : "")));
    }
    g_variant_unref(wireNames);
    ClearErrorInfo();
    IDispatch* dispatch = nullptr;
    if (SUCCEEDED(hr))
        hr = object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    if (SUCCEEDED(hr)) {
        // A failure may still have found some of the names, so the numbers are sent back whatever
        // hr says.
        hr = dispatch->GetIDsOfNames(iid, names.data(), static_cast<uint32_t>(names.size()), LOCALE_USER_DEFAULT,
                                     dispids.data());
        dispatch->Release();
    }
    for (BSTR name : names)
        SysFreeString(name);
    GVariantBuilder numbers;
    g_variant_builder_init(&numbers, G_VARIANT_TYPE("ai"));
    for (const DISPID dispid : dispids)
        g_variant_builder_add(&numbers, "i", dispid);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(iai@(sss))", hr, &numbers, ErrorTail(hr)));
}

// Hands the reference from QueryInterface to the caller, who must release it; null when the object
// does not answer.
template <class Itf>
Itf* AskFor(IUnknown* object, const GUID& iid)
{
    Itf* itf = nullptr;
    if (FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&itf))))
        return nullptr;
    return itf;
}

void ServeEnumerator(const std::string& sender, const gchar* method, IUnknown* object, GVariant* parameters,
                     GDBusMethodInvocation* invocation)
{
    // Null is not handled at once: each branch answers E_NOINTERFACE in its own reply signature,
    // which the client checks.
    IEnumVARIANT* enumerator = AskFor<IEnumVARIANT>(object, IID_IEnumVARIANT);
    ClearErrorInfo();
    if (g_strcmp0(method, "Next") == 0) {
        guint32 count = 0;
        g_variant_get(parameters, "(u)", &count);
        GVariantBuilder items;
        g_variant_builder_init(&items, G_VARIANT_TYPE("a(qv)"));
        HRESULT hr = E_NOINTERFACE;
        // A client asks for a few at a time; more than this is refused.
        if (enumerator && count > 4096) {
            hr = E_INVALIDARG;
        } else if (enumerator) {
            std::vector<VARIANT> values(count);
            uint32_t fetched = 0;
            hr = enumerator->Next(count, values.data(), &fetched);
            // An enumerator near its end succeeds with S_FALSE and fewer items. Asked for 5 with 2
            // left, it sends 2 values; the rest of the vector stays behind.
            for (uint32_t i = 0; SUCCEEDED(hr) && i < fetched && i < count; ++i)
                g_variant_builder_add_value(&items, ToWire(values[i], [&](IUnknown* handed) {
                                                return ExportObject(handed, sender);
                                            }));
            // The exported objects have references of their own by now, so the ones Next gave are
            // released.
            for (VARIANT& value : values)
                VariantClear(&value);
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ia(qv)@(sss))", hr, &items, ErrorTail(hr)));
    } else if (g_strcmp0(method, "Skip") == 0) {
        guint32 count = 0;
        g_variant_get(parameters, "(u)", &count);
        const HRESULT hr = enumerator ? enumerator->Skip(count) : E_NOINTERFACE;
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(i@(sss))", hr, ErrorTail(hr)));
    } else if (g_strcmp0(method, "Reset") == 0) {
        const HRESULT hr = enumerator ? enumerator->Reset() : E_NOINTERFACE;
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(i@(sss))", hr, ErrorTail(hr)));
    } else {
        // OnMethodCall sends four methods here, and this branch is the fourth, Clone. The copy
        // becomes an exported object with its own path and its own position.
        IEnumVARIANT* copy = nullptr;
        const HRESULT hr = enumerator ? enumerator->Clone(&copy) : E_NOINTERFACE;
        std::string path = "/";
        if (SUCCEEDED(hr) && copy) {
            path = ExportObject(copy, sender);
            copy->Release();
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(io@(sss))", hr, path.c_str(), ErrorTail(hr)));
    }
    if (enumerator)
        enumerator->Release();
}

void ServeConnections(const std::string& sender, const gchar* method, IUnknown* object, GVariant* parameters,
                      GDBusMethodInvocation* invocation)
{
    SServer& server = Server();
    ClearErrorInfo();
    // This method is asked of the connection point container; the two handled further down are
    // asked of a connection point, which the client reaches by the path returned here.
    if (g_strcmp0(method, "FindConnectionPoint") == 0) {
        const gchar* iidText = nullptr;
        g_variant_get(parameters, "(&s)", &iidText);
        GUID iid;
        HRESULT hr = ParseGuidPathPart(iidText, iid) ? S_OK : E_INVALIDARG;
        std::string path = "/";
        IConnectionPointContainer* container = nullptr;
        if (SUCCEEDED(hr))
            container = AskFor<IConnectionPointContainer>(object, IID_IConnectionPointContainer);
        if (SUCCEEDED(hr) && !container)
            hr = E_NOINTERFACE;
        if (container) {
            IConnectionPoint* point = nullptr;
            hr = container->FindConnectionPoint(iid, &point);
            if (SUCCEEDED(hr) && point) {
                // The point gets a path of its own, so the client can keep using it after
                // releasing its proxy for the container.
                path = ExportObject(point, sender);
                point->Release();
            }
            container->Release();
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(io@(sss))", hr, path.c_str(), ErrorTail(hr)));
        return;
    }
    IConnectionPoint* point = AskFor<IConnectionPoint>(object, IID_IConnectionPoint);
    if (g_strcmp0(method, "Advise") == 0) {
        const gchar* sinkPath = nullptr;
        g_variant_get(parameters, "(&o)", &sinkPath);
        uint32_t cookie = 0;
        HRESULT hr = E_NOINTERFACE;
        GUID eventIid;
        // The sink must answer the point's events interface, so the point is asked for it before
        // the sink is made.
        if (point && SUCCEEDED(hr = point->GetConnectionInterface(&eventIid))) {
            // The point keeps what it needs of the stand-in.
            auto* sink = new CRemoteSink(server.connection, sender, sinkPath, eventIid);
            // Holds the sink during Advise. If the point refuses and keeps no reference, the
            // Release below destroys the sink, which sends Released to the client.
            sink->AddRef();
            hr = point->Advise(static_cast<IDispatch*>(sink), &cookie);
            sink->Release();
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(iu@(sss))", hr, cookie, ErrorTail(hr)));
    } else {
        // Of the methods kIntrospection declares, Unadvise is the one left for this branch.
        guint32 cookie = 0;
        g_variant_get(parameters, "(u)", &cookie);
        const HRESULT hr = point ? point->Unadvise(cookie) : E_NOINTERFACE;
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(i@(sss))", hr, ErrorTail(hr)));
    }
    if (point)
        point->Release();
}

// GDBus checks method names and argument types against the registered interface first, so the
// formats read from parameters fit. A method added to kIntrospection needs its own branch here, or
// it ends up in ServeConnections.
void OnMethodCall(GDBusConnection*, const gchar* sender, const gchar* path, const gchar*, const gchar* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer)
{
    SServer& server = Server();
    const std::string caller = sender ? sender : "";
    // Handled before the lookup, since it is called on a class path, which is not in objects.
    if (g_strcmp0(method, "CreateInstance") == 0) {
        CreateInstance(caller, path, invocation);
        return;
    }
    const auto found = server.objects.find(path);
    // Only the client an object was handed to may use it.
    if (found == server.objects.end() || found->second.owner != caller) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT, "no such object");
        return;
    }
    if (g_strcmp0(method, "Release") == 0) {
        // Answered after the release and before NotifyIdle, so the client has its reply on the way
        // even if the idle callback ends the server.
        ReleaseExport(found);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        NotifyIdle();
        return;
    }
    // Held for the call: the member may release what clients hold.
    IUnknown* object = found->second.object;
    object->AddRef();
    if (g_strcmp0(method, "Invoke") == 0) {
        Invoke(caller, object, parameters, invocation);
    } else if (g_strcmp0(method, "GetIDsOfNames") == 0) {
        ServeNames(object, parameters, invocation);
    } else if (g_strcmp0(method, "QueryInterface") == 0) {
        const gchar* iidText = nullptr;
        g_variant_get(parameters, "(&s)", &iidText);
        GUID iid;
        bool answers = false;
        // The client wants a yes or no. The interface is released at once, because the proxy calls
        // the exported object and not this pointer.
        if (ParseGuidPathPart(iidText, iid)) {
            void* itf = nullptr;
            answers = SUCCEEDED(object->QueryInterface(iid, &itf)) && itf;
            if (itf)
                static_cast<IUnknown*>(itf)->Release();
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", answers));
    } else if (g_strcmp0(method, "Next") == 0 || g_strcmp0(method, "Skip") == 0 ||
               g_strcmp0(method, "Reset") == 0 || g_strcmp0(method, "Clone") == 0) {
        ServeEnumerator(caller, method, object, parameters, invocation);
    } else {
        ServeConnections(caller, method, object, parameters, invocation);
    }
    object->Release();
}

// A client's connection went: what it held goes with it.
void OnNameOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, gpointer)
{
    const gchar* name = nullptr;
    const gchar* oldOwner = nullptr;
    const gchar* newOwner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    // Unique names, which begin with a colon, identify connections; an empty new owner means that
    // the connection is gone. Changes of well-known names are ignored, since owner holds unique
    // names.
    if (!name || name[0] != ':' || (newOwner && newOwner[0]))
        return;
    SServer& server = Server();
    bool released = false;
    for (auto it = server.objects.begin(); it != server.objects.end();) {
        // Taken beforehand, because ReleaseExport erases the entry that it points to.
        auto next = std::next(it);
        if (it->second.owner == name) {
            ReleaseExport(it);
            released = true;
        }
        it = next;
    }
    // A client that held nothing does not cause an idle check, so a server that has just started
    // is not told to end when some other program leaves the bus.
    if (released)
        NotifyIdle();
}

void ExportClass(SServer::SClass& entry)
{
    SServer& server = Server();
    // Does nothing without a connection or for a class already exported, so classes may be
    // registered before or after StartLocalServer.
    if (!server.connection || entry.registration)
        return;
    const std::string path = kClassPath + GuidPathPart(entry.clsid);
    entry.registration = g_dbus_connection_register_object(server.connection, path.c_str(),
                                                           InterfaceInfo(kClassInterface), &kVTable, nullptr, nullptr,
                                                           nullptr);
}

// On true the reply belongs to the caller, who must release it. The arguments may be a floating
// reference, which the call takes over, and -1 means the default time limit.
bool CallBus(GDBusConnection* connection, const char* method, GVariant* arguments, const char* replyType,
             GVariant** reply)
{
    *reply = g_dbus_connection_call_sync(connection, kBusService, kBusPath, kBusService, method, arguments,
                                         G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    return *reply != nullptr;
}

// ---------------------------------------------------------------------------
// The client side.

// A sink advised through a proxy: the subscription to its signals holds it.
struct SClientSink {
    // The reference that Advise got from the caller's sink, released in FreeClientSink.
    IDispatch* sink = nullptr;
    // Set to 0 when the subscription is being ended; an event that still gets through is then
    // ignored.
    guint subscription = 0;
};

// GDBus calls this once the subscription is gone and its data no longer used. The entry must
// therefore not be deleted anywhere else.
void FreeClientSink(gpointer data)
{
    auto* entry = static_cast<SClientSink*>(data);
    entry->sink->Release();
    delete entry;
}

void OnSinkSignal(GDBusConnection* connection, const gchar*, const gchar*, const gchar*, const gchar* signal,
                  GVariant* parameters, gpointer data)
{
    auto* entry = static_cast<SClientSink*>(data);
    if (g_strcmp0(signal, "Released") == 0) {
        if (entry->subscription) {
            // Set to 0 before unsubscribing, so the entry is already marked as ended and is not
            // read after the call that may lead to its freeing.
            const guint subscription = entry->subscription;
            entry->subscription = 0;
            g_dbus_connection_signal_unsubscribe(connection, subscription);
        }
        return;
    }
    // Incoming signals are not checked against an interface description as method calls are, so
    // the argument types are tested before they are read.
    if (g_strcmp0(signal, "Event") != 0 || !entry->subscription ||
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ia(qv))")))
        return;
    gint32 dispid = 0;
    GVariant* wireArgs = nullptr;
    g_variant_get(parameters, "(i@a(qv))", &dispid, &wireArgs);
    const gsize count = g_variant_n_children(wireArgs);
    std::vector<VARIANT> arguments(count);
    for (gsize i = 0; i < count; ++i) {
        GVariant* child = g_variant_get_child_value(wireArgs, i);
        // Without a maker an object argument stays VT_EMPTY. The event is delivered all the same,
        // with its arguments turned back into last-first order.
        FromWire(child, arguments[count - 1 - i], nullptr);
        g_variant_unref(child);
    }
    g_variant_unref(wireArgs);
    DISPPARAMS params;
    params.rgvarg = arguments.empty() ? nullptr : arguments.data();
    params.cArgs = static_cast<uint32_t>(arguments.size());
    VARIANT result;
    // Held for the call: the sink may unadvise itself.
    IDispatch* sink = entry->sink;
    sink->AddRef();
    // The outcome goes nowhere, since a signal cannot be answered.
    sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    sink->Release();
    VariantClear(&result);
    for (VARIANT& argument : arguments)
        VariantClear(&argument);
}

// An object of the server as the client holds it: IDispatch always, and
// the enumerator and connection interfaces when the object answers them.
class CRemoteObject final : public IDispatch,
                            public IEnumVARIANT,
                            public IConnectionPointContainer,
                            public IConnectionPoint {
public:
    CRemoteObject(GDBusConnection* connection, std::string peer, std::string path)
        : m_connection(G_DBUS_CONNECTION(g_object_ref(connection))), m_peer(std::move(peer)), m_path(std::move(path))
    {
    }

    // A new proxy with one reference, as IUnknown.
    static IUnknown* Make(GDBusConnection* connection, const std::string& peer, const char* path)
    {
        auto* object = new CRemoteObject(connection, peer, path);
        // The count starts at 0, so this makes the caller's single reference. Its release ends the
        // proxy and tells the server.
        object->AddRef();
        return static_cast<IDispatch*>(object);
    }

    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // IUnknown gives the same pointer each time, as COM requires for comparing objects. The
        // private identifier must give the IDispatch pointer too, because PathOfOwnProxy casts
        // back from that type.
        if (SameGuid(iid, IID_IUnknown) || SameGuid(iid, IID_IDispatch) || SameGuid(iid, kIidRemoteObject))
            *object = static_cast<IDispatch*>(this);
        else if (SameGuid(iid, IID_IEnumVARIANT) && ServerAnswers(iid))
            *object = static_cast<IEnumVARIANT*>(this);
        else if (SameGuid(iid, IID_IConnectionPointContainer) && ServerAnswers(iid))
            *object = static_cast<IConnectionPointContainer*>(this);
        else if (SameGuid(iid, IID_IConnectionPoint) && ServerAnswers(iid))
            *object = static_cast<IConnectionPoint*>(this);
        if (*object) {
            AddRef();
            return S_OK;
        }
        // A dual interface through its generated proxy.
        const DispatchProxyMaker maker = FindDispatchProxy(iid);
        // The maker is looked for first, so an interface without a proxy is not asked of the
        // server.
        if (maker && ServerAnswers(iid)) {
            *object = maker(static_cast<IDispatch*>(this));
            return *object ? S_OK : E_OUTOFMEMORY;
        }
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_count; }
    uint32_t Release() override
    {
        // Kept in a local, since the member is gone after the delete.
        const uint32_t count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }

    HRESULT GetTypeInfoCount(uint32_t* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetIDsOfNames(const GUID& iid, const char16_t* const* names, uint32_t count, LCID,
                          DISPID* dispids) override
    {
        if (!names || !dispids)
            return E_POINTER;
        // Set first, so the caller finds no stale numbers after a refused, lost or short answer.
        for (uint32_t i = 0; i < count; ++i)
            dispids[i] = DISPID_UNKNOWN;
        // The server applies the same limit; here it saves the round trip.
        if (count == 0 || count > kMostNames)
            return E_INVALIDARG;
        GVariantBuilder wireNames;
        g_variant_builder_init(&wireNames, G_VARIANT_TYPE("as"));
        for (uint32_t i = 0; i < count; ++i)
            g_variant_builder_add(&wireNames, "s", text::ToUtf8(FromBstr(names[i])).c_str());
        GVariant* reply =
            Call("GetIDsOfNames", g_variant_new("(sas)", GuidPathPart(iid).c_str(), &wireNames), "(iai(sss))");
        if (!reply)
            return RPC_E_DISCONNECTED;
        gint32 hr = 0;
        GVariant* numbers = nullptr;
        GVariant* tail = nullptr;
        g_variant_get(reply, "(i@ai@(sss))", &hr, &numbers, &tail);
        // An answer with more numbers than were asked for must not write past the caller's array.
        const gsize given = std::min<gsize>(g_variant_n_children(numbers), count);
        for (gsize i = 0; i < given; ++i)
            g_variant_get_child(numbers, i, "i", &dispids[i]);
        TakeErrorTail(tail, hr);
        g_variant_unref(tail);
        g_variant_unref(numbers);
        g_variant_unref(reply);
        return hr;
    }
    HRESULT Invoke(DISPID dispid, const GUID&, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, uint32_t*) override
    {
        GVariantBuilder arguments;
        g_variant_builder_init(&arguments, G_VARIANT_TYPE("a(qv)"));
        const uint32_t count = params ? params->cArgs : 0;
        for (uint32_t i = 0; i < count; ++i) {
            const VARIANT& argument = params->rgvarg[count - 1 - i];
            // ToWire would send any other type as VT_EMPTY, and the member would run with a
            // missing argument. The call is refused before anything is sent.
            if (argument.vt != VT_EMPTY && argument.vt != VT_I4 && argument.vt != VT_R8 && argument.vt != VT_BOOL &&
                argument.vt != VT_BSTR && argument.vt != VT_DISPATCH && argument.vt != VT_UNKNOWN) {
                // The builder has not been handed to g_variant_new yet, so what it has collected
                // must be freed here.
                g_variant_builder_clear(&arguments);
                return DISP_E_TYPEMISMATCH;
            }
            g_variant_builder_add_value(&arguments, ToWire(argument, [this](IUnknown* object) {
                                            return PathOfOwnProxy(object);
                                        }));
        }
        GVariant* reply = Call("Invoke", g_variant_new("(iqa(qv))", dispid, flags, &arguments), "(i(qv)i(sss))");
        if (!reply)
            return RPC_E_DISCONNECTED;
        gint32 hr = 0;
        gint32 scode = 0;
        GVariant* wireResult = nullptr;
        GVariant* tail = nullptr;
        g_variant_get(reply, "(i@(qv)i@(sss))", &hr, &wireResult, &scode, &tail);
        VARIANT value;
        FromWire(wireResult, value, [this](const char* path, const char*) { return NewProxy(path); });
        // The plain copy moves strings and proxies to the caller, so value is not cleared in that
        // case. An unwanted result is cleared, which also releases an object the server exported
        // for it.
        if (result)
            *result = value;
        else
            VariantClear(&value);
        // The same texts fill the exception and, through TakeErrorTail, the thread's error
        // information, so a caller may use either one.
        if (exception && FAILED(hr)) {
            const gchar* description = nullptr;
            const gchar* source = nullptr;
            g_variant_get(tail, "(&s&s&s)", &description, &source, nullptr);
            exception->scode = scode;
            if (description && description[0])
                exception->bstrDescription = ToBstr(text::FromUtf8(description));
            if (source && source[0])
                exception->bstrSource = ToBstr(text::FromUtf8(source));
        }
        TakeErrorTail(tail, hr);
        g_variant_unref(tail);
        g_variant_unref(wireResult);
        g_variant_unref(reply);
        return hr;
    }

    HRESULT Next(uint32_t count, VARIANT* items, uint32_t* fetched) override
    {
        // COM allows a null fetched only for a request of at most one item.
        if (!items || (count > 1 && !fetched))
            return E_POINTER;
        GVariant* reply = Call("Next", g_variant_new("(u)", count), "(ia(qv)(sss))");
        if (!reply)
            return RPC_E_DISCONNECTED;
        gint32 hr = 0;
        GVariant* values = nullptr;
        GVariant* tail = nullptr;
        g_variant_get(reply, "(i@a(qv)@(sss))", &hr, &values, &tail);
        // Guards items against an answer longer than the request.
        const gsize given = std::min<gsize>(g_variant_n_children(values), count);
        for (gsize i = 0; i < given; ++i) {
            GVariant* child = g_variant_get_child_value(values, i);
            // Each object among the items becomes a proxy with one reference, which the caller
            // releases by clearing the item.
            FromWire(child, items[i], [this](const char* path, const char*) { return NewProxy(path); });
            g_variant_unref(child);
        }
        if (fetched)
            *fetched = static_cast<uint32_t>(given);
        TakeErrorTail(tail, hr);
        g_variant_unref(tail);
        g_variant_unref(values);
        g_variant_unref(reply);
        return hr;
    }
    HRESULT Skip(uint32_t count) override { return SimpleCall("Skip", g_variant_new("(u)", count)); }
    // Null parameters stand for an empty argument list.
    HRESULT Reset() override { return SimpleCall("Reset", nullptr); }
    HRESULT Clone(IEnumVARIANT** copy) override
    {
        if (!copy)
            return E_POINTER;
        *copy = nullptr;
        const char* path = nullptr;
        GVariant* reply = nullptr;
        const HRESULT hr = PathCall("Clone", nullptr, &reply, &path);
        if (SUCCEEDED(hr)) {
            // The path still lies inside reply, so the proxy copies it before the reply is
            // released.
            auto* object = new CRemoteObject(m_connection, m_peer, path);
            object->AddRef();
            *copy = object;
        }
        if (reply)
            g_variant_unref(reply);
        return hr;
    }

    HRESULT FindConnectionPoint(const GUID& iid, IConnectionPoint** point) override
    {
        if (!point)
            return E_POINTER;
        *point = nullptr;
        const char* path = nullptr;
        GVariant* reply = nullptr;
        const HRESULT hr =
            PathCall("FindConnectionPoint", g_variant_new("(s)", GuidPathPart(iid).c_str()), &reply, &path);
        if (SUCCEEDED(hr)) {
            auto* object = new CRemoteObject(m_connection, m_peer, path);
            // Remembered here, so GetConnectionInterface and Advise need not ask the server for
            // it.
            object->m_pointIid = iid;
            // The point's proxy holds its container's proxy through the AddRef below and releases
            // it in its destructor. The container does not refer to the point, so no cycle arises.
            object->m_container = static_cast<IConnectionPointContainer*>(this);
            AddRef();
            object->AddRef();
            *point = object;
        }
        if (reply)
            g_variant_unref(reply);
        return hr;
    }

    // Answered without a bus call. A proxy that was not made by FindConnectionPoint still has
    // IID_NULL here.
    HRESULT GetConnectionInterface(GUID* iid) override
    {
        if (!iid)
            return E_POINTER;
        *iid = m_pointIid;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override
    {
        if (!container)
            return E_POINTER;
        *container = m_container;
        // Only a proxy made by FindConnectionPoint knows its container.
        if (!m_container)
            return E_NOTIMPL;
        m_container->AddRef();
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, uint32_t* cookie) override
    {
        if (!cookie)
            return E_POINTER;
        *cookie = 0;
        if (!sink)
            return E_POINTER;
        // As a connection point takes a sink: one that answers the point's
        // events interface (always a dispatch interface here).
        IDispatch* events = nullptr;
        // Without a known events interface the sink is asked for plain IDispatch, which is what
        // the events are delivered through.
        const GUID& wanted = SameGuid(m_pointIid, IID_NULL) ? IID_IDispatch : m_pointIid;
        if (FAILED(sink->QueryInterface(wanted, reinterpret_cast<void**>(&events))) || !events)
            return CONNECT_E_CANNOTCONNECT;
        // Shared by all proxies of the process: they may use the same connection, where two sinks
        // on one path would receive each other's events.
        static std::atomic<uint64_t> nextSink{1};
        const std::string sinkPath = kSinkPath + std::to_string(nextSink++);
        // Subscribed before the server knows the sink, so that no event is
        // missed; delivered in this thread's main context.
        auto* entry = new SClientSink{events, 0};
        // Matches signals of this server on this path. The member is left open, so Event and
        // Released both arrive at OnSinkSignal. The entry now belongs to the subscription and
        // takes the reference in events with it.
        entry->subscription = g_dbus_connection_signal_subscribe(m_connection, m_peer.c_str(), kEventsInterface,
                                                                 nullptr, sinkPath.c_str(), nullptr,
                                                                 G_DBUS_SIGNAL_FLAGS_NONE, OnSinkSignal, entry,
                                                                 FreeClientSink);
        GVariant* reply = Call("Advise", g_variant_new("(o)", sinkPath.c_str()), "(iu(sss))");
        // Stands if no reply comes, so a lost server takes the same way out below as a refusal.
        HRESULT hr = RPC_E_DISCONNECTED;
        if (reply) {
            GVariant* tail = nullptr;
            guint32 given = 0;
            g_variant_get(reply, "(iu@(sss))", &hr, &given, &tail);
            if (SUCCEEDED(hr)) {
                *cookie = given;
                std::lock_guard<std::mutex> lock(m_mutex);
                // The server's cookie leads Unadvise to the local subscription.
                m_advised[given] = entry->subscription;
            }
            TakeErrorTail(tail, hr);
            g_variant_unref(tail);
            g_variant_unref(reply);
        }
        // The sink was not accepted, so the subscription made in advance is undone, and with it
        // the reference to the sink.
        if (FAILED(hr) && entry->subscription) {
            const guint subscription = entry->subscription;
            entry->subscription = 0;
            g_dbus_connection_signal_unsubscribe(m_connection, subscription);
        }
        return hr;
    }
    HRESULT Unadvise(uint32_t cookie) override
    {
        // The server goes first. If it refuses, for example because of an unknown cookie, the
        // local subscription stays and events keep coming.
        const HRESULT hr = SimpleCall("Unadvise", g_variant_new("(u)", cookie));
        if (FAILED(hr))
            return hr;
        // No event after the answer, even one already on its way.
        guint subscription = 0;
        {
            // The lock covers the lookup alone; it is released before the call into GDBus, which
            // may lead to the sink's own code.
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto found = m_advised.find(cookie);
            if (found != m_advised.end()) {
                subscription = found->second;
                m_advised.erase(found);
            }
        }
        if (subscription)
            g_dbus_connection_signal_unsubscribe(m_connection, subscription);
        return hr;
    }

private:
    // The last reference goes: so does the object in the server.
    ~CRemoteObject()
    {
        // Waits for the answer, so releasing the last reference may block. The result is not used:
        // a server that has gone has nothing left to release.
        GVariant* reply = g_dbus_connection_call_sync(m_connection, m_peer.c_str(), m_path.c_str(), kObjectInterface,
                                                      "Release", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                                      nullptr);
        if (reply)
            g_variant_unref(reply);
        if (m_container)
            m_container->Release();
        // Comes last, because the Release call above needs the connection.
        g_object_unref(m_connection);
    }

    // Null stands for everything that prevents an answer: a bus error, the time limit or a reply
    // of another type. Callers report it as RPC_E_DISCONNECTED. Otherwise the caller owns the
    // reply.
    GVariant* Call(const char* method, GVariant* parameters, const char* replyType)
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(m_connection, m_peer.c_str(), m_path.c_str(), kObjectInterface,
                                                      method, parameters, G_VARIANT_TYPE(replyType),
                                                      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        g_clear_error(&error);
        return reply;
    }
    // A call answering "(i(sss))".
    HRESULT SimpleCall(const char* method, GVariant* parameters)
    {
        GVariant* reply = Call(method, parameters, "(i(sss))");
        if (!reply)
            return RPC_E_DISCONNECTED;
        gint32 hr = 0;
        GVariant* tail = nullptr;
        g_variant_get(reply, "(i@(sss))", &hr, &tail);
        TakeErrorTail(tail, hr);
        g_variant_unref(tail);
        g_variant_unref(reply);
        return hr;
    }
    // A call answering "(io(sss))"; the path lives as long as *reply.
    HRESULT PathCall(const char* method, GVariant* parameters, GVariant** reply, const char** path)
    {
        *reply = Call(method, parameters, "(io(sss))");
        if (!*reply)
            return RPC_E_DISCONNECTED;
        gint32 hr = 0;
        GVariant* tail = nullptr;
        // The path is borrowed from the reply while the tail gets its own reference, which is why
        // only the tail is released here. The caller releases the reply even if hr is a failure.
        g_variant_get(*reply, "(i&o@(sss))", &hr, path, &tail);
        TakeErrorTail(tail, hr);
        g_variant_unref(tail);
        return hr;
    }
    bool ServerAnswers(const GUID& iid)
    {
        const std::string text = GuidPathPart(iid);
        {
            // The lock is not held during the bus call. Two threads may then ask the same question
            // at once, and both store the answer under the same key.
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto known = m_answers.find(text);
            if (known != m_answers.end())
                return known->second;
        }
        GVariant* reply = Call("QueryInterface", g_variant_new("(s)", text.c_str()), "(b)");
        gboolean answers = FALSE;
        if (reply) {
            g_variant_get(reply, "(b)", &answers);
            g_variant_unref(reply);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // Kept for the life of the proxy, so repeated QueryInterface calls do not each cost a
        // round trip; COM expects an object to answer the same interfaces throughout.
        m_answers[text] = answers;
        return answers;
    }
    // A null path means that the server sent an object it could not name. The null result makes
    // FromWire fail and leaves the value empty.
    IUnknown* NewProxy(const char* path) { return path ? Make(m_connection, m_peer, path) : nullptr; }
    // The path of a proxy of this server; for any other object the dual
    // interfaces with a registered proxy it answers (ToWire).
    std::string PathOfOwnProxy(IUnknown* object)
    {
        void* own = nullptr;
        // Only this process's proxies answer the private identifier, so a failure means an object
        // of the client's own.
        if (FAILED(object->QueryInterface(kIidRemoteObject, &own)) || !own) {
            std::string interfaces;
            for (const GUID& iid : RegisteredDispatchProxies()) {
                void* answered = nullptr;
                if (SUCCEEDED(object->QueryInterface(iid, &answered)) && answered) {
                    static_cast<IUnknown*>(answered)->Release();
                    // Comma-separated, as the constructor of CClientObjectStandIn takes it apart
                    // in the server.
                    interfaces += (interfaces.empty() ? "" : ",") + GuidPathPart(iid);
                }
            }
            return interfaces;
        }
        // The void pointer was stored as IDispatch, so it must go back through that type. With
        // several base classes, a direct cast to CRemoteObject could give a wrong address.
        auto* proxy = static_cast<CRemoteObject*>(static_cast<IDispatch*>(own));
        std::string path = proxy->m_connection == m_connection && proxy->m_peer == m_peer ? proxy->m_path : "";
        proxy->Release();
        return path;
    }

    GDBusConnection* m_connection;
    std::string m_peer;
    std::string m_path;
    // Starts at 0; whoever creates a proxy adds the first reference.
    std::atomic<uint32_t> m_count{0};
    // Guards m_answers and m_advised.
    std::mutex m_mutex;
    std::map<std::string, bool> m_answers;
    // A connection point's interface and container, and the subscriptions
    // of the sinks advised through this proxy by cookie.
    std::map<uint32_t, guint> m_advised;
    GUID m_pointIid = IID_NULL;
    // Set for a connection point made by FindConnectionPoint, and then holds one reference.
    IConnectionPointContainer* m_container = nullptr;
};

std::string OwnerOf(GDBusConnection* connection, const std::string& busName);
std::string FindOrStartServer(GDBusConnection* connection, const std::string& busName, const std::string& program);

class CRemoteClassFactory final : public CRefCounted<IClassFactory, IID_IClassFactory> {
public:
    // Besides the server's unique name it keeps the bus name and the program, so a server that has
    // ended can be started again from CreateInstance.
    CRemoteClassFactory(GDBusConnection* connection, std::string peer, std::string path, std::string busName,
                        std::string program)
        : m_connection(G_DBUS_CONNECTION(g_object_ref(connection))), m_peer(std::move(peer)), m_path(std::move(path)),
          m_busName(std::move(busName)), m_program(std::move(program))
    {
    }
    HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // An object in another process cannot be aggregated.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        GVariant* reply = Ask();
        if (!reply) {
            // The server went before it answered: one that was ending just
            // as the call came, its last client gone. A new one is started.
            const std::string owner = FindOrStartServer(m_connection, m_busName, m_program);
            // The same owner as before means that the server is still there and simply did not
            // answer, so the request is not sent to it a second time.
            if (owner.empty() || owner == m_peer)
                return CO_E_SERVER_EXEC_FAILURE;
            // Later calls go straight to the new server. The class path stays, since it depends on
            // the class identifier alone.
            m_peer = owner;
            reply = Ask();
        }
        if (!reply)
            return CO_E_SERVER_EXEC_FAILURE;
        gint32 hr = 0;
        const gchar* path = nullptr;
        g_variant_get(reply, "(i&o)", &hr, &path);
        if (SUCCEEDED(hr)) {
            // The interface as the object answers it (a dual interface
            // through its generated proxy).
            IUnknown* remote = CRemoteObject::Make(m_connection, m_peer, path);
            // On success the interface holds its own reference. On failure the Release below is
            // the last one, and the proxy's destructor makes the server drop the object too.
            hr = remote->QueryInterface(iid, object);
            remote->Release();
        }
        g_variant_unref(reply);
        return hr;
    }
    // Accepted without telling the server, so it does not keep the server running; exported
    // objects do that.
    HRESULT LockServer(bool) override { return S_OK; }

private:
    ~CRemoteClassFactory() override { g_object_unref(m_connection); }

    GVariant* Ask()
    {
        // A null result is the sign of a lost server, on which CreateInstance tries once more. A
        // COM failure comes back inside the answer instead.
        return g_dbus_connection_call_sync(m_connection, m_peer.c_str(), m_path.c_str(), kClassInterface,
                                           "CreateInstance", nullptr, G_VARIANT_TYPE("(io)"), G_DBUS_CALL_FLAGS_NONE,
                                           -1, nullptr, nullptr);
    }

    GDBusConnection* m_connection;
    std::string m_peer;
    std::string m_path;
    std::string m_busName;
    std::string m_program;
};

// The unique name owning busName, empty when nobody does.
std::string OwnerOf(GDBusConnection* connection, const std::string& busName)
{
    GVariant* reply = g_dbus_connection_call_sync(connection, kBusService, kBusPath, kBusService, "GetNameOwner",
                                                  g_variant_new("(s)", busName.c_str()), G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    // The bus answers with an error when nobody owns the name, and that also ends here as the
    // empty text.
    if (!reply)
        return {};
    const gchar* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    std::string result = owner ? owner : "";
    g_variant_unref(reply);
    return result;
}

// The unique name serving busName: the program's that owns it, else that of
// program started now as its client's server (the argument vector given as
// it is, no shell reads it); empty when none comes up in time.
std::string FindOrStartServer(GDBusConnection* connection, const std::string& busName, const std::string& program)
{
    std::string owner = OwnerOf(connection, busName);
    if (!owner.empty())
        return owner;
    gchar* argv[] = {const_cast<gchar*>(program.c_str()), const_cast<gchar*>("/Embedding"), nullptr};
    // True says that the program was launched, not that it serves. It has to take the bus name
    // first, which the loop below waits for.
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr))
        return {};
    const auto end = std::chrono::steady_clock::now() + kStartLimit;
    // Asks every 20 milliseconds for up to 30 seconds, so about 1500 times at most. The calling
    // thread blocks meanwhile.
    while ((owner = OwnerOf(connection, busName)).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return owner;
}

} // namespace

HRESULT StartLocalServer(const std::wstring& busName)
{
    SServer& server = Server();
    // A second start succeeds without doing anything, even with another bus name; StopLocalServer
    // has to come first for a change.
    if (server.connection)
        return S_OK;
    GDBusConnection* connection = SessionBus();
    if (!connection)
        return CO_E_SERVER_EXEC_FAILURE;
    const std::string name = text::ToUtf8(busName);
    GVariant* reply = nullptr;
    // 4: do not queue; 1 in the reply: this process owns the name now.
    guint32 answer = 0;
    if (CallBus(connection, "RequestName", g_variant_new("(su)", name.c_str(), 4u), "(u)", &reply)) {
        g_variant_get(reply, "(u)", &answer);
        g_variant_unref(reply);
    }
    // Covers both a failed call, where answer is still 0, and a name that another process owns.
    if (answer != 1) {
        g_object_unref(connection);
        return CO_E_SERVER_EXEC_FAILURE;
    }
    // The reference from SessionBus passes to the server here and is dropped in StopLocalServer.
    server.connection = connection;
    server.busName = name;
    // Tells the server when a client's connection ends, so objects of a client that crashed are
    // released as well.
    server.ownerWatch = g_dbus_connection_signal_subscribe(connection, kBusService, kBusService, "NameOwnerChanged",
                                                           kBusPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                           OnNameOwnerChanged, nullptr, nullptr);
    // Classes registered before the start become reachable now.
    for (auto& [cookie, entry] : server.classes)
        ExportClass(entry);
    return S_OK;
}

void StopLocalServer()
{
    SServer& server = Server();
    if (!server.connection)
        return;
    // Runs while the connection is still set, since ReleaseExport unregisters each path on it.
    // Every pass erases the first entry, so begin is read anew. The idle callback is not called.
    while (!server.objects.empty())
        ReleaseExport(server.objects.begin());
    for (auto& [cookie, entry] : server.classes) {
        if (entry.registration)
            g_dbus_connection_unregister_object(server.connection, entry.registration);
        // The classes stay registered with their references; the 0 lets a later StartLocalServer
        // export them again.
        entry.registration = 0;
    }
    g_dbus_connection_signal_unsubscribe(server.connection, server.ownerWatch);
    if (server.workPoll)
        g_source_remove(server.workPoll);
    server.workPoll = 0;
    GVariant* reply = nullptr;
    if (CallBus(server.connection, "ReleaseName", g_variant_new("(s)", server.busName.c_str()), "(u)", &reply))
        g_variant_unref(reply);
    // Sends what is still queued, such as Released signals, before the server lets go of the
    // connection.
    g_dbus_connection_flush_sync(server.connection, nullptr, nullptr);
    g_object_unref(server.connection);
    server.connection = nullptr;
    server.ownerWatch = 0;
}

HRESULT CoRegisterClassObject(const GUID& clsid, IUnknown* classObject, uint32_t context, uint32_t flags,
                              uint32_t* cookie)
{
    if (!classObject || !cookie)
        return E_POINTER;
    // Only a class object for other processes that serves any number of clients is supported;
    // other combinations are refused instead of being half obeyed.
    if (!(context & CLSCTX_LOCAL_SERVER) || flags != REGCLS_MULTIPLEUSE)
        return E_INVALIDARG;
    SServer& server = Server();
    // Held until CoRevokeClassObject; StopLocalServer does not release it.
    classObject->AddRef();
    *cookie = server.nextCookie++;
    SServer::SClass& entry = server.classes[*cookie];
    entry.clsid = clsid;
    entry.object = classObject;
    ExportClass(entry);
    return S_OK;
}

HRESULT CoRevokeClassObject(uint32_t cookie)
{
    SServer& server = Server();
    const auto found = server.classes.find(cookie);
    if (found == server.classes.end())
        return E_INVALIDARG;
    if (found->second.registration && server.connection)
        g_dbus_connection_unregister_object(server.connection, found->second.registration);
    // Erased before the release, as in ReleaseExport, so code run by the last Release no longer
    // finds the class.
    IUnknown* object = found->second.object;
    server.classes.erase(found);
    object->Release();
    return S_OK;
}

int LocalServerClientObjectCount()
{
    // Counts hand-outs: one object given to two clients counts twice.
    return static_cast<int>(Server().objects.size());
}

void SetLocalServerIdleCallback(std::function<void()> callback)
{
    // Setting it calls nothing by itself, even if no client holds an object. The callback is
    // considered when objects are released or the work timer runs.
    Server().idle = std::move(callback);
}

void SetLocalServerWorkTest(std::function<bool()> working)
{
    // Without a test the server counts as having no work.
    Server().working = std::move(working);
}

// Runs the calling thread's main context until timeoutMs has passed or, with untilOne, until
// something was delivered; the result says whether anything was. A timeout of 0 delivers what is
// ready and returns.
bool DispatchLocalServerEvents(uint32_t timeoutMs, bool untilOne)
{
    GMainContext* context = g_main_context_ref_thread_default();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool delivered = false;
    for (;;) {
        // Takes everything that is ready without waiting, so untilOne may still deliver several
        // events.
        while (g_main_context_iteration(context, FALSE))
            delivered = true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if ((delivered && untilOne) || left.count() <= 0)
            break;
        // Waits for the next source or the time left.
        bool fired = false;
        // The blocking iteration below has no time limit of its own, so this timer wakes it when
        // the time is up.
        GSource* timer = g_timeout_source_new(static_cast<guint>(left.count()));
        g_source_set_callback(
            timer, [](gpointer data) -> gboolean {
                *static_cast<bool*>(data) = true;
                return G_SOURCE_REMOVE;
            },
            &fired, nullptr);
        g_source_attach(timer, context);
        g_main_context_iteration(context, TRUE);
        // The timer's own wake-up must not count as a delivery.
        if (!fired)
            delivered = true;
        // If something else ended the wait, the timer is still attached and points to fired, which
        // goes out of scope here.
        g_source_destroy(timer);
        g_source_unref(timer);
    }
    g_main_context_unref(context);
    return delivered;
}

namespace detail {

HRESULT GetLocalServerClassObject(const GUID& clsid, const GUID& iid, void** object)
{
    *object = nullptr;
    reg::CKey key;
    const std::wstring keyPath = std::wstring(kClassesRoot) + L"\\CLSID\\" + GuidKeyText(clsid) + L"\\LocalServer32";
    // Both are needed: the program to start and the bus name under which it then appears. A class
    // lacking either counts as not registered.
    std::wstring program, busName;
    if (reg::CKey::Open(reg::Hive::CurrentUser, keyPath, reg::Access::Read, key) != reg::Error::Success ||
        key.GetString(L"", program) != reg::Error::Success || program.empty() ||
        key.GetString(L"BusName", busName) != reg::Error::Success || busName.empty())
        return REGDB_E_CLASSNOTREG;
    // Checked before the server is looked for, so a request that cannot succeed does not start a
    // program.
    if (!SameGuid(iid, IID_IUnknown) && !SameGuid(iid, IID_IClassFactory))
        return E_NOINTERFACE;
    GDBusConnection* connection = SessionBus();
    if (!connection)
        return CO_E_SERVER_EXEC_FAILURE;
    const std::string name = text::ToUtf8(busName);
    const std::string path = text::ToUtf8(program);
    // Started here if necessary, so a server that does not come up is reported when the class
    // object is fetched and not at the first CreateInstance.
    const std::string owner = FindOrStartServer(connection, name, path);
    if (owner.empty()) {
        g_object_unref(connection);
        return CO_E_SERVER_EXEC_FAILURE;
    }
    auto* factory = new CRemoteClassFactory(connection, owner, kClassPath + GuidPathPart(clsid), name, path);
    // The factory has taken its own reference to the connection, so the one from SessionBus is
    // dropped.
    g_object_unref(connection);
    factory->AddRef();
    *object = static_cast<IClassFactory*>(factory);
    return S_OK;
}

} // namespace detail

} // namespace plat::com
