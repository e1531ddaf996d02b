// Second process for the platform tests: takes share locks, writes the
// registry, holds named memory, echoes its arguments, tells the processors it
// may run on, so the tests can see what another process sees. Each command reports on stdout, one line per
// step, flushed at once; commands that hold something keep it until their
// input ends.
#include <plat/File.h>
#include <plat/Processors.h>
#include <plat/Registry.h>
#include <plat/SharedMemory.h>
#include <plat/Text.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// C output to a pipe is normally buffered in full. Unflushed, a line would stay in this process
// while it holds its resource, and a test waiting for that line would not get it.
void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Blocks until the test closes our input.
void HoldUntilInputEnds()
{
    // Bytes received are thrown away; end of input (0) or a read error (negative) ends the wait.
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
}

// Any word other than "r" or "w" gives ReadWrite, so a misspelt one is not reported.
plat::fs::Access ParseAccess(const std::string& s)
{
    return s == "r" ? plat::fs::Access::Read : s == "w" ? plat::fs::Access::Write : plat::fs::Access::ReadWrite;
}

// Unknown words fall through to DenyNone.
plat::fs::Share ParseShare(const std::string& s)
{
    if (s == "denyread")
        return plat::fs::Share::DenyRead;
    if (s == "denywrite")
        return plat::fs::Share::DenyWrite;
    if (s == "denyall")
        return plat::fs::Share::DenyAll;
    return plat::fs::Share::DenyNone;
}

int Lock(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    // Declared outside the try block so that the file object, and with it the lock, lives on
    // through the hold below.
    plat::fs::CFile file;
    try {
        file.Open(argv[2], ParseAccess(argv[3]), ParseShare(argv[4]));
        Say("ok");
    } catch (const plat::fs::CFileError& e) {
        // A refused open still holds and exits with 0: the test learns the outcome from the
        // printed line, not from the exit status.
        Say(e.IsSharingViolation() ? "sharing" : "error " + std::to_string(e.Error()));
    }
    HoldUntilInputEnds();
    return 0;
}

int ReadShared(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    try {
        plat::fs::CFile file(argv[2], plat::fs::Access::Read, plat::fs::Share::DenyNone);
        std::string text(static_cast<size_t>(file.Size()), '\0');
        // Read may deliver fewer bytes than Size reported, so the text is cut to what was actually
        // read.
        text.resize(file.Read(text.data(), text.size()));
        Say("read " + text);
    } catch (const plat::fs::CFileError& e) {
        Say(e.IsSharingViolation() ? "sharing" : "error " + std::to_string(e.Error()));
    }
    return 0;
}

// Writes value pairs forever, reporting each pair once both are committed.
int RegistryWrite()
{
    plat::reg::CKey key;
    if (plat::reg::CKey::Create(plat::reg::Hive::CurrentUser, L"Software\\Quarvane\\CrashTest", plat::reg::Access::All, key) !=
        plat::reg::Error::Success) {
        Say("error create");
        return 1;
    }
    // Left to run, the loop ends after 1000000 pairs with status 0.
    for (uint32_t i = 0; i < 1000000; ++i) {
        const std::wstring n = std::to_wstring(i);
        // The number goes first and the string only if that succeeded. Pair 5 is n5 = 5 and s5 =
        // "text 5"; a process killed between the two calls can leave n5 without s5, but then
        // "committed 5" was never printed.
        if (key.SetDword(L"n" + n, i) != plat::reg::Error::Success ||
            key.SetString(L"s" + n, L"text " + n) != plat::reg::Error::Success) {
            Say("error set");
            return 1;
        }
        Say("committed " + std::to_string(i));
    }
    return 0;
}

// Reads and tries to write the machine hive as a user without rights to it.
int RegistryAsNobody()
{
    // The group must change first: once setuid has given up root, setgid would be refused. A
    // process not started as root keeps its own user.
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
        Say("error setuid");
        return 1;
    }
    plat::reg::CKey key;
    // Only AccessDenied lets the command go on; even Success is an error here.
    if (plat::reg::CKey::Create(plat::reg::Hive::LocalMachine, L"SOFTWARE\\Quarvane\\ImportBsb", plat::reg::Access::All, key) !=
        plat::reg::Error::AccessDenied) {
        Say("error create was not refused");
        return 1;
    }
    // Opening for reading must work, so the key has to exist before this command is run.
    const plat::reg::Error open =
        plat::reg::CKey::Open(plat::reg::Hive::LocalMachine, L"SOFTWARE\\Quarvane\\ImportBsb", plat::reg::Access::Read, key);
    if (open != plat::reg::Error::Success) {
        Say("error open " + std::to_string(static_cast<int>(open)));
        return 1;
    }
    std::wstring title;
    // The title is fetched before the write attempt. Both result codes are printed as numbers,
    // leaving the test to judge them.
    const plat::reg::Error read = key.GetString(L"Title", title);
    const plat::reg::Error write = key.SetString(L"Title", L"changed");
    Say("read " + std::to_string(static_cast<int>(read)) + " " + plat::text::ToUtf8(title) + " write " +
        std::to_string(static_cast<int>(write)));
    return 0;
}

int SharedMemory(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    plat::shm::CSharedMemory memory;
    // The size is parsed as decimal; text that isn't a number gives 0.
    const int error = memory.Create(plat::text::FromUtf8(argv[2]), std::strtoul(argv[3], nullptr, 10),
                                    plat::shm::Access::ReadWrite);
    if (error != 0) {
        Say("error " + std::to_string(error));
        return 1;
    }
    auto* bytes = static_cast<char*>(memory.Data());
    if (memory.AlreadyExisted()) {
        // strnlen stops at the end of the block, since its contents need not include a NUL.
        Say("existed " + std::string(bytes, strnlen(bytes, memory.Size())));
    } else {
        // strncpy fills the rest of the block with zeros, but a block of 6 bytes or fewer gets no
        // terminator.
        std::strncpy(bytes, "helper", memory.Size());
        Say("created");
    }
    // Keeps the mapping alive while the test looks at it.
    HoldUntilInputEnds();
    return 0;
}

// Starts after the program name and the command. Arguments "a", "" and "b c" come out as a, NUL,
// NUL, b c, NUL, so an empty argument stays visible.
int Arguments(int argc, char** argv)
{
    // NUL after each argument, so every byte of every argument shows.
    for (int i = 2; i < argc; ++i)
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace

// Status 2 means a missing or unknown command, or too few arguments for one that checks them; the
// "exit" command can return it too.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string command = argv[1];
    if (command == "lock")
        return Lock(argc, argv);
    if (command == "readshared")
        return ReadShared(argc, argv);
    if (command == "regwrite")
        return RegistryWrite();
    if (command == "regnobody")
        return RegistryAsNobody();
    if (command == "shm")
        return SharedMemory(argc, argv);
    if (command == "args")
        return Arguments(argc, argv);
    if (command == "cwd") {
        char buffer[4096];
        Say(getcwd(buffer, sizeof buffer) ? buffer : "?");
        return 0;
    }
    if (command == "streams") {
        std::fputs("to stdout\n", stdout);
        // Flushed before stderr is written, so the order holds even if both streams lead to the
        // same place.
        std::fflush(stdout);
        std::fputs("to stderr\n", stderr);
        std::fflush(stderr);
        return 0;
    }
    if (command == "processors") {
        Say(std::to_string(plat::proc::AllowedProcessorCount()));
        return 0;
    }
    if (command == "session") {
        // The session id equals this process's own id only if it leads its session, which shows
        // whether it was started in a new one.
        Say(std::to_string(getsid(0)));
        return 0;
    }
    // The parent sees only the low eight bits, so 256 arrives as 0.
    if (command == "exit")
        return argc > 2 ? std::atoi(argv[2]) : 0;
    if (command == "sleep") {
        // pause returns after a handled signal, hence the loop; the process ends only when a
        // signal terminates it.
        for (;;)
            pause();
    }
    return 2;
}
