/*
 * Runs a private X server as a child process for the length of the test program and opens the wx
 * toolkit on it. A static registration hands the environment to GoogleTest, which calls SetUp
 * before the first test and TearDown after the last. One flag, set at the end of SetUp past its
 * early returns, is what HaveDisplay reports. Pump and the two screenshot functions use the
 * toolkit without looking at that flag, so they need it to be true.
 */
#include "XvfbEnvironment.h"

#include <wx/dcscreen.h>

#include <gtest/gtest.h>

#include <mfcx/SizingGrip.h>
#include <mfcx/XWinApp.h>
#include <mfcx/XWnd.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mfcx_ui_test {

namespace {

bool g_display = false;

class CXvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The pipe brings the display number back: with -displayfd the server picks a free number
        // itself and writes it, so none has to be fixed here.
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_server = fork();
        if (m_server == 0) {
            // The server goes with the test program, even when it crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            // Reached only when exec failed. _exit skips the exit handlers and buffered output
            // copied from the parent.
            _exit(127);
        }
        // The parent's write end must go before the read, or a server that dies early would never
        // give end of file and the read would block.
        close(fds[1]);
        std::string number;
        char c = 0;
        // "99" and a newline give "99", hence DISPLAY ":99"; end of file at once leaves it empty.
        while (m_server > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            return;
        // Must precede wxEntryStart, which connects to the display named here.
        setenv("DISPLAY", (":" + number).c_str(), 1);
        // No accessibility bus on a private display.
        setenv("NO_AT_BRIDGE", "1", 1);
        // The native dialogs keep their settings in memory, not in a
        // settings daemon the test machine may not have.
        setenv("GSETTINGS_BACKEND", "memory", 0);
        // Static, because the toolkit may keep pointers to the arguments after SetUp returns.
        static int argc = 1;
        static char name[] = "test_mfcx_ui";
        static char* argv[] = {name, nullptr};
        // The programs' application base: its window hooks and message-loop
        // bridge serve the tests too.
        wxApp::SetInstance(new mfcx::CXWinApp);
        if (!wxEntryStart(argc, argv))
            return;
        wxTheApp->CallOnInit();
        wxInitAllImageHandlers();
        g_display = true;
    }

    void TearDown() override
    {
        // The toolkit closes while its server still runs; the other order would cut its
        // connection.
        if (g_display)
            wxEntryCleanup();
        g_display = false;
        // Also covers a SetUp that returned early after the fork; waitpid leaves no zombie behind.
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
    }

private:
    pid_t m_server = -1;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new CXvfbEnvironment);

} // namespace

bool HaveDisplay()
{
    return g_display;
}

std::string PictureDir()
{
    const char* env = std::getenv("QV_PICTURE_DIR");
    const std::filesystem::path dir = std::filesystem::path(env ? env : ::testing::TempDir()) / "mfcx-ui";
    std::filesystem::create_directories(dir);
    return dir.string();
}

void Pump(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Tests run outside the application's main loop, so a loop is made active for this call and
    // the previous one comes back on return.
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    while (std::chrono::steady_clock::now() < end) {
        while (loop.Pending())
            loop.Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool SaveClientShot(wxWindow* window, const std::string& name)
{
    window->Update();
    const wxSize size = window->GetClientSize();
    wxBitmap shot(size.x, size.y, 24);
    {
        // The inner scope ends the memory DC, which releases the bitmap before it is saved.
        wxMemoryDC memory(shot);
        wxClientDC client(window);
        memory.Blit(0, 0, size.x, size.y, &client, 0, 0);
        for (wxWindow* child : window->GetChildren())
            if (child->IsShown() && (dynamic_cast<mfcx::CXWnd*>(child) || dynamic_cast<mfcx::CSizingGrip*>(child))) {
                wxClientDC own(child);
                const wxRect r = child->GetRect();
                memory.Blit(r.x, r.y, r.width, r.height, &own, 0, 0);
            }
    }
    return shot.SaveFile((std::filesystem::path(PictureDir()) / name).string(), wxBITMAP_TYPE_PNG);
}

bool SaveScreenShot(const std::string& name)
{
    wxScreenDC screen;
    const wxSize size = screen.GetSize();
    wxBitmap shot(size.x, size.y, 24);
    {
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    return shot.SaveFile((std::filesystem::path(PictureDir()) / name).string(), wxBITMAP_TYPE_PNG);
}

} // namespace mfcx_ui_test
