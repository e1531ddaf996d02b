// A second process for the settings tests: it reads or writes settings
// through its own registry connection, or reports the launch options it was
// started with, and prints what it found as UTF-8 lines "name=value"
// (for read: "type:name=value").
//
//   qvx_test_helper read <profile name> <section> <type:name>...
//       type s (text), i (int), b (bool), d (double), v (the raw value text)
//   qvx_test_helper write <profile name> <section> <name> <text>
//   qvx_test_helper launch <profile name> <letter> [options...]
//   qvx_test_helper cmdline [arguments...]
//       the process's own command line: "program=<path>", then
//       "token<i>=<text>" for each token
//   qvx_test_helper machine <profile name> <section>
//       as an ordinary user (the superuser becomes nobody first): the
//       section of the machine settings, its ShowSchemaWarning, a value
//       written and then looked for through a second store
#include <qvx/AppRegistry.h>
#include <qvx/CmdLine.h>
#include <qvx/LaunchOptions.h>
#include <qvx/ProfileLocalMachine.h>
#include <qvx/ProfilePrivate.h>

#include <plat/Text.h>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

void Print(const std::wstring& name, const std::wstring& value)
{
    std::printf("%s=%s\n", plat::text::ToUtf8(name).c_str(), plat::text::ToUtf8(value).c_str());
}

int Read(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    qvx::SetApplicationRegistryKey(L"Quarvane", plat::text::FromUtf8(argv[2]));
    qvx::CProfilePrivate profile(plat::text::FromUtf8(argv[3]));
    for (int i = 4; i < argc; ++i) {
        const std::wstring spec = plat::text::FromUtf8(argv[i]);
        if (spec.size() < 3 || spec[1] != L':')
            return 2;
        const std::wstring name = spec.substr(2);
        switch (spec[0]) {
        case L's':
            Print(spec, profile.GetString(name, L"<default>", false));
            break;
        case L'i':
            Print(spec, std::to_wstring(profile.GetInt(name, -999, false)));
            break;
        case L'b':
            Print(spec, profile.GetBool(name, false, false) ? L"true" : L"false");
            break;
        case L'd':
            Print(spec, qvx::CProfileString::FormatDouble(profile.GetDouble(name, -999.0, false)));
            break;
        case L'v':
            profile.SelectEntry(name);
            Print(spec, profile.ReadValue());
            break;
        default:
            return 2;
        }
    }
    return 0;
}

int Write(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    qvx::SetApplicationRegistryKey(L"Quarvane", plat::text::FromUtf8(argv[2]));
    qvx::CProfilePrivate profile(plat::text::FromUtf8(argv[3]));
    profile.SetString(plat::text::FromUtf8(argv[4]), plat::text::FromUtf8(argv[5]));
    return 0;
}

int Launch(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    qvx::SetApplicationRegistryKey(L"Quarvane", plat::text::FromUtf8(argv[2]));
    // The options come from the process's own command line; the words
    // before them are no options and are ignored.
    const qvx::CLaunchOptions options(plat::text::FromUtf8(argv[3]).at(0));
    Print(L"store", options.GetStoreFolder());
    Print(L"title", options.GetTitle());
    Print(L"help", options.GetHelpFile());
    Print(L"monitor", std::to_wstring(options.GetMonitor()));
    Print(L"a", std::to_wstring(options.GetA()) + (options.GetAGiven() ? L" given" : L""));
    Print(L"d", std::to_wstring(options.GetD()));
    Print(L"p", std::to_wstring(options.GetP()));
    Print(L"f", options.GetFGiven() ? L"given " + options.GetF() : L"absent");
    return 0;
}

int CommandLine()
{
    const qvx::CCmdLine line;
    Print(L"program", line.GetProgramPath());
    for (size_t i = 0; i < line.GetTokens().size(); ++i)
        Print(L"token" + std::to_wstring(i), line.GetTokens()[i]);
    return 0;
}

int Machine(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
        Print(L"error", L"setuid");
        return 1;
    }
    qvx::SetApplicationRegistryKey(L"Quarvane", plat::text::FromUtf8(argv[2]));
    const std::wstring section = plat::text::FromUtf8(argv[3]);
    {
        qvx::CProfileLocalMachine profile(section);
        Print(L"key", profile.HasKey() ? L"yes" : L"no");
        Print(L"ShowSchemaWarning", profile.GetBool(L"ShowSchemaWarning", true, true) ? L"true" : L"false");
        profile.SetString(L"New", L"lost");
    }
    qvx::CProfileLocalMachine again(section);
    Print(L"New", again.GetString(L"New", L"absent", false));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string command = argv[1];
    if (command == "read")
        return Read(argc, argv);
    if (command == "write")
        return Write(argc, argv);
    if (command == "launch")
        return Launch(argc, argv);
    if (command == "cmdline")
        return CommandLine();
    if (command == "machine")
        return Machine(argc, argv);
    return 2;
}
