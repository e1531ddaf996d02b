// A session bus of the tests' own: a dbus-daemon started for the test
// program, whose address the program (and every program it starts) uses,
// and the owner of a well-known name on it.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qvtest {

class CPrivateSessionBus {
public:
    // Starts the daemon; false when it gave no address.
    bool Start()
    {
        int out[2];
        if (pipe(out) != 0)
            return false;
        m_daemon = fork();
        if (m_daemon == 0) {
            dup2(out[1], 1);
            close(out[0]);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr);
            _exit(127);
        }
        close(out[1]);
        std::string address;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            address.push_back(c);
        close(out[0]);
        if (address.empty())
            return false;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        return true;
    }
    void Stop()
    {
        if (m_daemon > 0) {
            kill(m_daemon, SIGTERM);
            waitpid(m_daemon, nullptr, 0);
            m_daemon = -1;
        }
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

private:
    pid_t m_daemon = -1;
};

// The bus call's one string or number answer; nothing when it failed.
inline GVariant* CallBus(const char* method, const char* name, const char* replyType)
{
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!connection)
        return nullptr;
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, g_variant_new("(s)", name),
                                                  G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                                  nullptr);
    g_object_unref(connection);
    return reply;
}

// Who owns the name; empty when nobody.
inline std::string OwnerOfName(const char* name)
{
    GVariant* reply = CallBus("GetNameOwner", name, "(s)");
    if (!reply)
        return {};
    const gchar* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    std::string text = owner;
    g_variant_unref(reply);
    return text;
}

// The process behind a connection's unique name; -1 when unknown.
inline pid_t ProcessOfConnection(const std::string& uniqueName)
{
    GVariant* reply = CallBus("GetConnectionUnixProcessID", uniqueName.c_str(), "(u)");
    if (!reply)
        return -1;
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    return static_cast<pid_t>(pid);
}

// Starts program with its arguments and reads the first line it writes
// (without the line end); the child's process, -1 when it did not start.
inline pid_t StartAndReadLine(const char* program, const char* argument1, const char* argument2,
                              std::string& firstLine)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        execl(program, program, argument1, argument2, nullptr);
        _exit(127);
    }
    close(out[1]);
    firstLine.clear();
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        firstLine.push_back(c);
    close(out[0]);
    return child;
}

inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(15))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace qvtest
