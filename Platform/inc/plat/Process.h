// Child processes: the importers started by the chart SDK and the external
// updater whose report is read through a pipe. A program is started with an
// argument vector (posix_spawn, never a shell), so an argument holding blanks
// or quotes reaches the child as it was given.
//
// A started process is waited for with a time limit, killed, or left alone:
// when a CProcess is destroyed (or was started detached) before its child has
// been waited for, a small background thread waits for the child, so no
// zombie is left and no process-wide SIGCHLD handling is imposed. Detached
// children also run in a session of their own, so a terminal's signals for
// the parent do not reach them.
//
// Descriptors are not inherited beyond the standard ones this unit sets up
// (every descriptor of the platform layer is close-on-exec).
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/types.h>

namespace plat::proc {

// A start that failed: Error() is errno (ENOENT for a missing program,
// EACCES for one that may not be executed, ...).
class CProcessError : public std::runtime_error {
public:
    CProcessError(int error, const std::string& program);
    int Error() const noexcept { return m_error; }

private:
    int m_error;
};

struct StartInfo {
    std::string program;                // UTF-8 path of the program file
    std::vector<std::string> arguments; // argv[1..]; argv[0] is the program
    std::string workingFolder;          // empty: the caller's
    bool searchPath = false;            // look a bare name up in PATH
    bool captureOutput = false;         // stdout and stderr into one pipe
    bool pipeInput = false;             // stdin from a pipe, else /dev/null when output is captured
    bool detached = false;              // never waited for; own session
};

// The first executable regular file of that name in the folders of PATH;
// empty when there is none.
std::string FindOnSearchPath(const std::string& name);

class CProcess {
public:
    CProcess() = default;
    ~CProcess();
    CProcess(CProcess&& other) noexcept;
    CProcess& operator=(CProcess&& other) noexcept;
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // Throws CProcessError when the program cannot be started.
    static CProcess Start(const StartInfo& info);

    pid_t Id() const noexcept { return m_pid; }

    // Blocking read of the captured output; 0 at its end (all writers gone).
    size_t ReadOutput(void* buffer, size_t count);
    // The same read waiting at most timeout for output: nothing when none
    // arrived in that time, else the bytes read (0 at the end).
    std::optional<size_t> ReadOutputFor(void* buffer, size_t count, std::chrono::milliseconds timeout);
    std::string ReadAllOutput();
    // Writes to the child's input pipe; false when the child closed it.
    bool WriteInput(const void* data, size_t count);
    // Ends the child's input.
    void CloseInput() noexcept;

    // Waits up to timeout for the end; the exit code, or nothing while it
    // still runs. A negative timeout waits without limit. A detached child
    // is never waited for: nothing is returned (IsRunning still tells).
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));
    bool IsRunning();
    // Sends the signal (SIGKILL by default); false when already ended.
    bool Kill(int signal = 9);

    // After the end: the exit status, or 128 + the signal that ended it.
    int ExitCode() const noexcept { return m_exitCode; }
    // The signal that ended it, 0 for a normal exit.
    int TermSignal() const noexcept { return m_signal; }

private:
    void Release() noexcept;
    bool Reap(bool block);

    pid_t m_pid = -1;
    int m_pidfd = -1;
    int m_output = -1;
    int m_input = -1;
    bool m_ended = false;
    bool m_detached = false;
    int m_exitCode = -1;
    int m_signal = 0;
};

} // namespace plat::proc
