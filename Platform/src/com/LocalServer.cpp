#include <plat/com/LocalServer.h>

#include "LocalServerClient.h"

#include <plat/Registry.h>
#include <plat/Text.h>
#include <plat/com/Client.h>
#include <plat/com/DispatchObject.h>

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

namespace plat::com {

namespace {

constexpr const char* kBusService = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kClassInterface = "com.quarvane.Com.ClassObject";
constexpr const char* kObjectInterface = "com.quarvane.Com.Object";
constexpr const char* kClassPath = "/com/quarvane/Com/Class/";
constexpr const char* kObjectPath = "/com/quarvane/Com/Object/";
// How long a client waits for a server it started to take its name.
constexpr auto kStartLimit = std::chrono::seconds(30);

constexpr const char* kIntrospection =
    "<node>"
    " <interface name='com.quarvane.Com.ClassObject'>"
    "  <method name='CreateInstance'><arg type='i' direction='out'/><arg type='o' direction='out'/></method>"
    " </interface>"
    " <interface name='com.quarvane.Com.Object'>"
    "  <method name='Invoke'>"
    "   <arg type='i' direction='in'/><arg type='q' direction='in'/><arg type='a(qv)' direction='in'/>"
    "   <arg type='i' direction='out'/><arg type='(qv)' direction='out'/><arg type='s' direction='out'/>"
    "  </method>"
    "  <method name='Release'/>"
    " </interface>"
    "</node>";

// The session bus when the session has one: its address in the
// environment or the user's runtime folder's socket. A bus is never
// launched for the caller (that would leave a daemon behind per program).
GDBusConnection* SessionBus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !address[0]) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        if (!runtime || !runtime[0] || !std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec))
            return nullptr;
    }
    return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
}

GDBusNodeInfo* Introspection()
{
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return node;
}

std::string GuidPathPart(const GUID& guid)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08x%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x", guid.Data1, guid.Data2,
                  guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
                  guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

// A VARIANT on the wire: its type and its value ("b" false for VT_EMPTY).
// exportObject turns an object into a path, takes its reference.
GVariant* ToWire(const VARIANT& value, const std::function<std::string(IDispatch*)>& exportObject)
{
    switch (value.vt) {
    case VT_I4: return g_variant_new("(qv)", value.vt, g_variant_new_int32(value.lVal));
    case VT_R8: return g_variant_new("(qv)", value.vt, g_variant_new_double(value.dblVal));
    case VT_BOOL: return g_variant_new("(qv)", value.vt, g_variant_new_boolean(value.boolVal != VARIANT_FALSE));
    case VT_BSTR:
        return g_variant_new("(qv)", value.vt, g_variant_new_string(text::ToUtf8(FromBstr(value.bstrVal)).c_str()));
    case VT_DISPATCH:
        if (value.pdispVal && exportObject) {
            // The export may take the value's reference (and empty it).
            const std::string path = exportObject(value.pdispVal);
            return g_variant_new("(qv)", VT_DISPATCH, g_variant_new_object_path(path.c_str()));
        }
        return g_variant_new("(qv)", VT_EMPTY, g_variant_new_boolean(false));
    default: return g_variant_new("(qv)", VT_EMPTY, g_variant_new_boolean(false));
    }
}

// The wire form as a VARIANT; false for a type that does not travel. An
// object path becomes what makeObject makes of it.
bool FromWire(GVariant* wire, VARIANT& value, const std::function<IDispatch*(const char* path)>& makeObject)
{
    guint16 type = 0;
    GVariant* inner = nullptr;
    g_variant_get(wire, "(qv)", &type, &inner);
    bool ok = true;
    VariantInit(&value);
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
    } else if (type == VT_DISPATCH && g_variant_is_of_type(inner, G_VARIANT_TYPE_OBJECT_PATH) && makeObject) {
        value.vt = VT_DISPATCH;
        value.pdispVal = makeObject(g_variant_get_string(inner, nullptr));
    } else {
        ok = type == VT_EMPTY;
    }
    g_variant_unref(inner);
    return ok;
}

// ---------------------------------------------------------------------------
// The server side.

struct SServer {
    GDBusConnection* connection = nullptr;
    std::string busName;
    guint ownerWatch = 0;
    struct SClass {
        GUID clsid;
        IUnknown* object = nullptr;
        guint registration = 0;
    };
    std::map<uint32_t, SClass> classes;
    uint32_t nextCookie = 1;
    struct SObject {
        IDispatch* object = nullptr;
        std::string owner;
        guint registration = 0;
    };
    std::map<std::string, SObject> objects;
    uint64_t nextObject = 1;
    std::function<void()> idle;
};

SServer& Server()
{
    static SServer* server = new SServer; // used until the process's very end
    return *server;
}

void OnMethodCall(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                  const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer);

const GDBusInterfaceVTable kVTable = {OnMethodCall, nullptr, nullptr, {}};

GDBusInterfaceInfo* InterfaceInfo(const char* name)
{
    return g_dbus_node_info_lookup_interface(Introspection(), name);
}

std::string ExportObject(IDispatch* object, const std::string& owner)
{
    SServer& server = Server();
    const std::string path = kObjectPath + std::to_string(server.nextObject++);
    const guint registration = g_dbus_connection_register_object(server.connection, path.c_str(),
                                                                  InterfaceInfo(kObjectInterface), &kVTable, nullptr,
                                                                  nullptr, nullptr);
    if (registration == 0) {
        object->Release();
        return "/";
    }
    server.objects[path] = {object, owner, registration};
    return path;
}

void ReleaseExport(std::map<std::string, SServer::SObject>::iterator it)
{
    SServer& server = Server();
    g_dbus_connection_unregister_object(server.connection, it->second.registration);
    IDispatch* object = it->second.object;
    server.objects.erase(it);
    object->Release();
}

void NotifyIdle()
{
    SServer& server = Server();
    if (server.objects.empty() && server.idle) {
        const std::function<void()> idle = server.idle;
        idle();
    }
}

void CreateInstance(const std::string& sender, const std::string& path, GDBusMethodInvocation* invocation)
{
    SServer& server = Server();
    IUnknown* classObject = nullptr;
    for (const auto& [cookie, entry] : server.classes)
        if (kClassPath + GuidPathPart(entry.clsid) == path)
            classObject = entry.object;
    IClassFactory* factory = nullptr;
    HRESULT hr = classObject ? classObject->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory))
                             : REGDB_E_CLASSNOTREG;
    std::string objectPath = "/";
    if (SUCCEEDED(hr)) {
        IDispatch* object = nullptr;
        hr = factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object));
        factory->Release();
        if (SUCCEEDED(hr) && object)
            objectPath = ExportObject(object, sender);
        else if (SUCCEEDED(hr))
            hr = E_NOINTERFACE;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(io)", hr, objectPath.c_str()));
}

void Invoke(const std::string& sender, IDispatch* object, GVariant* parameters, GDBusMethodInvocation* invocation)
{
    gint32 dispid = 0;
    guint16 flags = 0;
    GVariant* wireArgs = nullptr;
    g_variant_get(parameters, "(iq@a(qv))", &dispid, &flags, &wireArgs);
    const gsize count = g_variant_n_children(wireArgs);
    std::vector<VARIANT> arguments(count);
    HRESULT hr = S_OK;
    for (gsize i = 0; i < count; ++i) {
        GVariant* child = g_variant_get_child_value(wireArgs, i);
        // Arguments arrive in order; DISPPARAMS holds them last first.
        if (!FromWire(child, arguments[count - 1 - i], nullptr))
            hr = DISP_E_TYPEMISMATCH;
        g_variant_unref(child);
    }
    g_variant_unref(wireArgs);
    VARIANT result;
    EXCEPINFO exception;
    if (SUCCEEDED(hr)) {
        DISPPARAMS params;
        params.rgvarg = arguments.empty() ? nullptr : arguments.data();
        params.cArgs = static_cast<uint32_t>(arguments.size());
        uint32_t argumentError = 0;
        hr = object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result, &exception,
                            &argumentError);
    }
    for (VARIANT& argument : arguments)
        VariantClear(&argument);
    const std::string description = exception.bstrDescription ? text::ToUtf8(FromBstr(exception.bstrDescription)) : "";
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    GVariant* wireResult = ToWire(result, [&](IDispatch* handed) {
        // The result's reference goes to the export.
        const std::string path = ExportObject(handed, sender);
        result.vt = VT_EMPTY;
        return path;
    });
    VariantClear(&result);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(i@(qv)s)", hr, wireResult, description.c_str()));
}

void OnMethodCall(GDBusConnection*, const gchar* sender, const gchar* path, const gchar*, const gchar* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer)
{
    SServer& server = Server();
    const std::string caller = sender ? sender : "";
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
    if (g_strcmp0(method, "Invoke") == 0) {
        IDispatch* object = found->second.object;
        object->AddRef();
        Invoke(caller, object, parameters, invocation);
        object->Release();
        return;
    }
    ReleaseExport(found);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    NotifyIdle();
}

// A client's connection went: what it held goes with it.
void OnNameOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, gpointer)
{
    const gchar* name = nullptr;
    const gchar* oldOwner = nullptr;
    const gchar* newOwner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    if (!name || name[0] != ':' || (newOwner && newOwner[0]))
        return;
    SServer& server = Server();
    bool released = false;
    for (auto it = server.objects.begin(); it != server.objects.end();) {
        auto next = std::next(it);
        if (it->second.owner == name) {
            ReleaseExport(it);
            released = true;
        }
        it = next;
    }
    if (released)
        NotifyIdle();
}

void ExportClass(SServer::SClass& entry)
{
    SServer& server = Server();
    if (!server.connection || entry.registration)
        return;
    const std::string path = kClassPath + GuidPathPart(entry.clsid);
    entry.registration = g_dbus_connection_register_object(server.connection, path.c_str(),
                                                           InterfaceInfo(kClassInterface), &kVTable, nullptr, nullptr,
                                                           nullptr);
}

bool CallBus(GDBusConnection* connection, const char* method, GVariant* arguments, const char* replyType,
             GVariant** reply)
{
    *reply = g_dbus_connection_call_sync(connection, kBusService, kBusPath, kBusService, method, arguments,
                                         G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    return *reply != nullptr;
}

// ---------------------------------------------------------------------------
// The client side.

class CRemoteObject final : public CDispatchObject {
public:
    CRemoteObject(GDBusConnection* connection, std::string peer, std::string path)
        : m_connection(G_DBUS_CONNECTION(g_object_ref(connection))), m_peer(std::move(peer)), m_path(std::move(path))
    {
    }

    HRESULT Invoke(DISPID dispid, const GUID&, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, uint32_t*) override
    {
        GVariantBuilder arguments;
        g_variant_builder_init(&arguments, G_VARIANT_TYPE("a(qv)"));
        const uint32_t count = params ? params->cArgs : 0;
        for (uint32_t i = 0; i < count; ++i) {
            const VARIANT& argument = params->rgvarg[count - 1 - i];
            if (argument.vt != VT_EMPTY && argument.vt != VT_I4 && argument.vt != VT_R8 && argument.vt != VT_BOOL &&
                argument.vt != VT_BSTR) {
                g_variant_builder_clear(&arguments);
                return DISP_E_TYPEMISMATCH;
            }
            g_variant_builder_add_value(&arguments, ToWire(argument, nullptr));
        }
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            m_connection, m_peer.c_str(), m_path.c_str(), kObjectInterface, "Invoke",
            g_variant_new("(iqa(qv))", dispid, flags, &arguments), G_VARIANT_TYPE("(i(qv)s)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (!reply) {
            g_clear_error(&error);
            return RPC_E_DISCONNECTED;
        }
        gint32 hr = 0;
        GVariant* wireResult = nullptr;
        const gchar* description = nullptr;
        g_variant_get(reply, "(i@(qv)&s)", &hr, &wireResult, &description);
        VARIANT value;
        FromWire(wireResult, value, [this](const char* path) -> IDispatch* {
            auto* object = new CRemoteObject(m_connection, m_peer, path);
            object->AddRef();
            return object;
        });
        if (result)
            *result = value;
        else
            VariantClear(&value);
        if (exception && description && description[0])
            exception->bstrDescription = ToBstr(text::FromUtf8(description));
        g_variant_unref(wireResult);
        g_variant_unref(reply);
        return hr;
    }

private:
    // The last reference goes: so does the object in the server.
    ~CRemoteObject() override
    {
        GVariant* reply = g_dbus_connection_call_sync(m_connection, m_peer.c_str(), m_path.c_str(), kObjectInterface,
                                                      "Release", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                                      nullptr);
        if (reply)
            g_variant_unref(reply);
        g_object_unref(m_connection);
    }

    GDBusConnection* m_connection;
    std::string m_peer;
    std::string m_path;
};

class CRemoteClassFactory final : public IClassFactory {
public:
    CRemoteClassFactory(GDBusConnection* connection, std::string peer, std::string path)
        : m_connection(G_DBUS_CONNECTION(g_object_ref(connection))), m_peer(std::move(peer)), m_path(std::move(path))
    {
    }
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (SameGuid(iid, IID_IUnknown) || SameGuid(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_count; }
    uint32_t Release() override
    {
        const uint32_t count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }
    HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return E_INVALIDARG;
        if (!SameGuid(iid, IID_IUnknown) && !SameGuid(iid, IID_IDispatch))
            return E_NOINTERFACE;
        GVariant* reply = g_dbus_connection_call_sync(m_connection, m_peer.c_str(), m_path.c_str(), kClassInterface,
                                                      "CreateInstance", nullptr, G_VARIANT_TYPE("(io)"),
                                                      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (!reply)
            return CO_E_SERVER_EXEC_FAILURE;
        gint32 hr = 0;
        const gchar* path = nullptr;
        g_variant_get(reply, "(i&o)", &hr, &path);
        if (SUCCEEDED(hr)) {
            auto* remote = new CRemoteObject(m_connection, m_peer, path);
            remote->AddRef();
            *object = static_cast<IDispatch*>(remote);
        }
        g_variant_unref(reply);
        return hr;
    }
    HRESULT LockServer(bool) override { return S_OK; }

private:
    ~CRemoteClassFactory() { g_object_unref(m_connection); }

    GDBusConnection* m_connection;
    std::string m_peer;
    std::string m_path;
    std::atomic<uint32_t> m_count{0};
};

// The unique name owning busName, empty when nobody does.
std::string OwnerOf(GDBusConnection* connection, const std::string& busName)
{
    GVariant* reply = g_dbus_connection_call_sync(connection, kBusService, kBusPath, kBusService, "GetNameOwner",
                                                  g_variant_new("(s)", busName.c_str()), G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply)
        return {};
    const gchar* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    std::string result = owner ? owner : "";
    g_variant_unref(reply);
    return result;
}

} // namespace

HRESULT StartLocalServer(const std::wstring& busName)
{
    SServer& server = Server();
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
    if (answer != 1) {
        g_object_unref(connection);
        return CO_E_SERVER_EXEC_FAILURE;
    }
    server.connection = connection;
    server.busName = name;
    server.ownerWatch = g_dbus_connection_signal_subscribe(connection, kBusService, kBusService, "NameOwnerChanged",
                                                           kBusPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                           OnNameOwnerChanged, nullptr, nullptr);
    for (auto& [cookie, entry] : server.classes)
        ExportClass(entry);
    return S_OK;
}

void StopLocalServer()
{
    SServer& server = Server();
    if (!server.connection)
        return;
    while (!server.objects.empty())
        ReleaseExport(server.objects.begin());
    for (auto& [cookie, entry] : server.classes) {
        if (entry.registration)
            g_dbus_connection_unregister_object(server.connection, entry.registration);
        entry.registration = 0;
    }
    g_dbus_connection_signal_unsubscribe(server.connection, server.ownerWatch);
    GVariant* reply = nullptr;
    if (CallBus(server.connection, "ReleaseName", g_variant_new("(s)", server.busName.c_str()), "(u)", &reply))
        g_variant_unref(reply);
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
    if (!(context & CLSCTX_LOCAL_SERVER) || flags != REGCLS_MULTIPLEUSE)
        return E_INVALIDARG;
    SServer& server = Server();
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
    IUnknown* object = found->second.object;
    server.classes.erase(found);
    object->Release();
    return S_OK;
}

int LocalServerClientObjectCount()
{
    return static_cast<int>(Server().objects.size());
}

void SetLocalServerIdleCallback(std::function<void()> callback)
{
    Server().idle = std::move(callback);
}

namespace detail {

HRESULT GetLocalServerClassObject(const GUID& clsid, const GUID& iid, void** object)
{
    *object = nullptr;
    reg::CKey key;
    const std::wstring keyPath = std::wstring(kClassesRoot) + L"\\CLSID\\" + GuidKeyText(clsid) + L"\\LocalServer32";
    std::wstring program, busName;
    if (reg::CKey::Open(reg::Hive::CurrentUser, keyPath, reg::Access::Read, key) != reg::Error::Success ||
        key.GetString(L"", program) != reg::Error::Success || program.empty() ||
        key.GetString(L"BusName", busName) != reg::Error::Success || busName.empty())
        return REGDB_E_CLASSNOTREG;
    if (!SameGuid(iid, IID_IUnknown) && !SameGuid(iid, IID_IClassFactory))
        return E_NOINTERFACE;
    GDBusConnection* connection = SessionBus();
    if (!connection)
        return CO_E_SERVER_EXEC_FAILURE;
    const std::string name = text::ToUtf8(busName);
    std::string owner = OwnerOf(connection, name);
    if (owner.empty()) {
        // The program, started as its client's server; the argument vector
        // is given as it is, no shell reads it.
        const std::string path = text::ToUtf8(program);
        gchar* argv[] = {const_cast<gchar*>(path.c_str()), const_cast<gchar*>("/Embedding"), nullptr};
        if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr)) {
            g_object_unref(connection);
            return CO_E_SERVER_EXEC_FAILURE;
        }
        const auto end = std::chrono::steady_clock::now() + kStartLimit;
        while ((owner = OwnerOf(connection, name)).empty() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (owner.empty()) {
            g_object_unref(connection);
            return CO_E_SERVER_EXEC_FAILURE;
        }
    }
    auto* factory = new CRemoteClassFactory(connection, owner, kClassPath + GuidPathPart(clsid));
    g_object_unref(connection);
    factory->AddRef();
    *object = static_cast<IClassFactory*>(factory);
    return S_OK;
}

} // namespace detail

} // namespace plat::com
