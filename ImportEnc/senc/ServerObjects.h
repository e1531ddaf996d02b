// ImportEnc's component server: the class objects it registers for clients
// on the session bus under its well-known name (senc/ServerRegistration.h):
// the creatable Manager and CellsForUpdate. The server serves while clients
// hold objects, while any object of the server lives and while any job a
// Manager started runs (a job runs to its end after its Manager has gone,
// its client's release or death included). Built into the COM library.
// Besides the classes its registration scripts name, the server carries a
// probe class that only answers with the program's version line, for
// checking that a program serves: it is never registered by the program
// itself, so only a test or a support engineer who registers its CLSID
// reaches it.
#pragma once

#include <plat/ComError.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace s57ui {

// {D8B45D36-37A4-46FD-8ED4-85725C3B93CC}: "ImportEnc.ServerProbe"; its
// method 1 gives the version line.
inline constexpr plat::com::GUID kClsidServerProbe = {0xD8B45D36, 0x37A4, 0x46FD,
                                                      {0x8E, 0xD4, 0x85, 0x72, 0x5C, 0x3B, 0x93, 0xCC}};

class CImportEncServer {
public:
    CImportEncServer() = default;
    ~CImportEncServer() { Stop(); }
    CImportEncServer(const CImportEncServer&) = delete;
    CImportEncServer& operator=(const CImportEncServer&) = delete;

    // Registers the class objects and takes the bus name; false when the
    // program does not serve (no session bus, or another process owns the
    // name). The callback runs each time the last object clients hold goes
    // and no object of the server lives and no job runs.
    bool Start(std::function<void()> clientsGone);
    // Revokes the class objects and gives the name up.
    void Stop();

    bool IsServing() const { return m_serving; }
    // Objects clients hold now, with the server's live objects and its
    // running jobs (0 when not serving).
    int ClientObjects() const;

private:
    std::vector<uint32_t> m_cookies;
    bool m_serving = false;
};

} // namespace s57ui
