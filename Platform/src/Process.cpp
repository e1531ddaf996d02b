#include <plat/Process.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <csignal>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace plat::proc {

std::string FindOnSearchPath(const std::string& name)
{
    const char* pathEnv = std::getenv("PATH");
    std::istringstream dirs(pathEnv ? pathEnv : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty())
            continue;
        const std::string candidate = dir + "/" + name;
        std::error_code ec;
        if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate, ec))
            return candidate;
    }
    return {};
}


namespace {

int OpenPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

void CloseFd(int& fd) noexcept
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// The reaper runs code of the module that started the child. A library
// (the SDK in a client) that is unloaded before the child ends would take
// that code away under the waiting thread, which then crashes the process
// when the child ends. So the first reaper keeps its module loaded for the
// process's life; in a program it is a no-op.
void KeepReaperModuleLoaded() noexcept
{
    static std::once_flag once;
    try {
        std::call_once(once, [] {
            Dl_info info {};
            if (dladdr(reinterpret_cast<void*>(&KeepReaperModuleLoaded), &info) && info.dli_fname)
                dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        });
    } catch (const std::system_error&) {
        // Nothing kept: unloading the module early stays the caller's risk.
    }
}

// Waits for a child nobody else will wait for, so it leaves no zombie.
void ReapInBackground(pid_t pid) noexcept
{
    KeepReaperModuleLoaded();
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child stays a zombie until we end.
    }
}

// Frees the spawn attributes and actions on every path out of Start.
struct CSpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    CSpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~CSpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    CSpawnSetup(const CSpawnSetup&) = delete;
    CSpawnSetup& operator=(const CSpawnSetup&) = delete;
};

struct CPipe {
    int read = -1;
    int write = -1;
    ~CPipe()
    {
        CloseFd(read);
        CloseFd(write);
    }
    int Open() { return pipe2(&read, O_CLOEXEC) == 0 ? 0 : errno; }
};

} // namespace

CProcessError::CProcessError(int error, const std::string& program)
    : std::runtime_error("Starting '" + program + "': " + std::strerror(error)), m_error(error)
{
}

CProcess::~CProcess() { Release(); }

CProcess::CProcess(CProcess&& other) noexcept
    : m_pid(other.m_pid), m_pidfd(other.m_pidfd), m_output(other.m_output), m_input(other.m_input),
      m_ended(other.m_ended), m_detached(other.m_detached), m_exitCode(other.m_exitCode), m_signal(other.m_signal)
{
    other.m_pid = -1;
    other.m_pidfd = -1;
    other.m_output = -1;
    other.m_input = -1;
}

CProcess& CProcess::operator=(CProcess&& other) noexcept
{
    if (this != &other) {
        Release();
        m_pid = other.m_pid;
        m_pidfd = other.m_pidfd;
        m_output = other.m_output;
        m_input = other.m_input;
        m_ended = other.m_ended;
        m_detached = other.m_detached;
        m_exitCode = other.m_exitCode;
        m_signal = other.m_signal;
        other.m_pid = -1;
        other.m_pidfd = -1;
        other.m_output = -1;
        other.m_input = -1;
    }
    return *this;
}

void CProcess::Release() noexcept
{
    CloseFd(m_output);
    CloseFd(m_input);
    if (m_pid > 0 && !m_ended && !m_detached)
        ReapInBackground(m_pid);
    CloseFd(m_pidfd);
    m_pid = -1;
}

CProcess CProcess::Start(const StartInfo& info)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(info.program.c_str()));
    for (const auto& a : info.arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    CSpawnSetup setup;
    CPipe output, input;
    int error = 0;
    if (info.captureOutput) {
        error = output.Open();
        if (error == 0)
            error = posix_spawn_file_actions_adddup2(&setup.actions, output.write, STDOUT_FILENO);
        if (error == 0)
            error = posix_spawn_file_actions_adddup2(&setup.actions, output.write, STDERR_FILENO);
    }
    if (error == 0 && info.pipeInput) {
        error = input.Open();
        if (error == 0)
            error = posix_spawn_file_actions_adddup2(&setup.actions, input.read, STDIN_FILENO);
    } else if (error == 0 && (info.captureOutput || info.detached)) {
        error = posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (error == 0 && !info.workingFolder.empty())
        error = posix_spawn_file_actions_addchdir_np(&setup.actions, info.workingFolder.c_str());

    // The child starts with no blocked signals and default handlers,
    // whatever this process has set up for itself.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig = 1; sig < 32; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP)
            sigaddset(&defaults, sig);
    }
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (info.detached)
        flags |= POSIX_SPAWN_SETSID;
    if (error == 0)
        error = posix_spawnattr_setsigmask(&setup.attr, &none);
    if (error == 0)
        error = posix_spawnattr_setsigdefault(&setup.attr, &defaults);
    if (error == 0)
        error = posix_spawnattr_setflags(&setup.attr, flags);
    if (error != 0)
        throw CProcessError(error, info.program);

    pid_t pid = -1;
    error = info.searchPath ? posix_spawnp(&pid, info.program.c_str(), &setup.actions, &setup.attr, argv.data(), environ)
                            : posix_spawn(&pid, info.program.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
    if (error != 0)
        throw CProcessError(error, info.program);

    CProcess process;
    process.m_pid = pid;
    process.m_pidfd = OpenPidFd(pid);
    std::swap(process.m_output, output.read);
    std::swap(process.m_input, input.write);
    if (info.detached) {
        process.m_detached = true;
        ReapInBackground(pid);
    }
    return process;
}

size_t CProcess::ReadOutput(void* buffer, size_t count)
{
    if (m_output < 0)
        return 0;
    while (true) {
        const ssize_t n = ::read(m_output, buffer, count);
        if (n >= 0)
            return static_cast<size_t>(n);
        if (errno != EINTR)
            return 0;
    }
}

std::optional<size_t> CProcess::ReadOutputFor(void* buffer, size_t count, std::chrono::milliseconds timeout)
{
    if (m_output < 0)
        return size_t(0);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        pollfd ready {m_output, POLLIN, 0};
        const int n = ::poll(&ready, 1, int(std::max<int64_t>(0, left.count())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return std::nullopt;
        // Readable, at its end, or failed: the read itself tells which.
        return ReadOutput(buffer, count);
    }
}

std::string CProcess::ReadAllOutput()
{
    std::string text;
    char block[4096];
    size_t n;
    while ((n = ReadOutput(block, sizeof block)) > 0)
        text.append(block, n);
    return text;
}

bool CProcess::WriteInput(const void* data, size_t count)
{
    if (m_input < 0)
        return false;
    // A child that closed its input would raise SIGPIPE here; keep it from
    // ending this process and report false instead.
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    const bool wasPending = sigismember(&pendingBefore, SIGPIPE) == 1;

    const auto* p = static_cast<const char*>(data);
    bool ok = true;
    while (count > 0) {
        const ssize_t n = ::write(m_input, p, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        p += n;
        count -= static_cast<size_t>(n);
    }
    if (!ok && !wasPending) {
        const timespec zero {0, 0};
        sigtimedwait(&pipeSet, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

void CProcess::CloseInput() noexcept { CloseFd(m_input); }

bool CProcess::Reap(bool block)
{
    if (m_detached) {
        // The reaper thread owns the child; its pidfd still tells the end.
        if (m_pidfd < 0)
            return m_ended;
        pollfd p {m_pidfd, POLLIN, 0};
        if (poll(&p, 1, block ? -1 : 0) > 0)
            m_ended = true;
        return m_ended;
    }
    if (m_ended || m_pid <= 0)
        return m_ended;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return false;
    m_ended = true;
    CloseFd(m_pidfd);
    if (r < 0) {
        m_exitCode = -1; // somebody else reaped it
    } else if (WIFEXITED(status)) {
        m_exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        m_signal = WTERMSIG(status);
        m_exitCode = 128 + m_signal;
    }
    return true;
}

std::optional<int> CProcess::Wait(std::chrono::milliseconds timeout)
{
    if (m_pid <= 0 && !m_ended)
        return std::nullopt;
    if (m_ended)
        return m_exitCode;
    if (m_detached)
        return std::nullopt;
    if (timeout.count() < 0) {
        Reap(true);
        return m_exitCode;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!Reap(false)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        if (m_pidfd >= 0) {
            pollfd p {m_pidfd, POLLIN, 0};
            const int r = poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 1 << 30)));
            if (r < 0 && errno != EINTR)
                CloseFd(m_pidfd); // fall back to polling below
        } else {
            const timespec pause {0, 5 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }
    return m_exitCode;
}

bool CProcess::IsRunning()
{
    if (m_pid <= 0)
        return false;
    return !Reap(false);
}

bool CProcess::Kill(int signal)
{
    if (m_pid <= 0 || m_ended)
        return false;
    if (m_detached && m_pidfd < 0)
        return false; // the pid may have been reused since
#ifdef SYS_pidfd_send_signal
    if (m_pidfd >= 0)
        return syscall(SYS_pidfd_send_signal, m_pidfd, signal, nullptr, 0) == 0;
#endif
    return ::kill(m_pid, signal) == 0;
}

} // namespace plat::proc
