/*
 * Starts an importer from its command line and turns the outcome into an exit code. RunImporter
 * answers --version and --help, then checks for a display, and after that hands control to
 * wxWidgets. In the helper functions an empty optional means go on, and a number is the exit code
 * to end with.
 */
#include <qvxui/ImporterStart.h>

#include <qvx/AppInit.h>
#include <qvxui/ImporterApp.h>

#include <plat/VersionInfo.h>

#include <wx/app.h>

#include <cstdio>
#include <cstring>

namespace qvxui {

// The first match wins and has to be exact; other arguments are passed over here.
std::optional<int> AnswerInformationSwitches(int argc, char** argv, const char* switches)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts(plat::version::VersionLine(plat::version::ThisModule()).c_str());
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(switches, stdout);
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> RefuseWithoutDisplay(const char* program)
{
    if (CAppInit::HasDisplay())
        return std::nullopt;
    std::fprintf(stderr, "%s: a display is needed (neither DISPLAY nor WAYLAND_DISPLAY is set); see %s --help\n",
                 program, program);
    return 1;
}

std::optional<int> AnswerBeforeToolkit(int argc, char** argv, const char* program, const char* switches)
{
    // Asked before the display check, so that --version and --help also work without a display.
    if (const std::optional<int> end = AnswerInformationSwitches(argc, argv, switches))
        return end;
    return RefuseWithoutDisplay(program);
}

std::string ImporterUsage(const SImporterSwitches& switches)
{
    const std::string program = switches.program;
    return "usage: " + program + " " + switches.synopsis + " [-m MONITOR] [-h HELPFILE]\n" + "       " + program +
           " --version | --help\n" + switches.lines +
           "  -m MONITOR    show the windows on this monitor (0 the first)\n"
           "  -h HELPFILE   the help file (.chm) the Help buttons open\n"
           "  --version     print the version, then end\n"
           "  --help        print these switches, then end\n"
           "A switch's value may also follow it directly (" +
           switches.attached + ") or after a colon (" + switches.colon + ").\n";
}

int RunImporter(int argc, char** argv, const SImporterSwitches& switches)
{
    const std::string usage = ImporterUsage(switches);
    if (const std::optional<int> end = AnswerBeforeToolkit(argc, argv, switches.program, usage.c_str()))
        return *end;
    // The toolkit answers -1 for a start that failed (no display, a window
    // not made, a fatal error shown): the process ends with 1.
    const int code = wxEntry(argc, argv);
    // Another copy gives 0 although the start was broken off; otherwise 0 stays 0, and -1, like
    // other values, becomes 1.
    return CImporterApp::EndedForAnotherCopy() ? 0 : (code == 0 ? 0 : 1);
}

} // namespace qvxui
