// What every importer's main answers before the toolkit starts, so that a
// call from a shell or a script never needs (or opens) a window: "--version"
// prints the version line and "--help" the program's switches, both ending
// with 0; a session without a display ends with 1 and a line saying that the
// program needs one (the toolkit would only fail to start).
#pragma once

#include <optional>
#include <string>

namespace qvxui {

// "--version" or "--help" among the arguments: the line or the switches
// on standard output and 0; otherwise none.
std::optional<int> AnswerInformationSwitches(int argc, char** argv, const char* switches);

// No display in the session: "<program>: a display is needed ..." on
// standard error and 1; otherwise none.
std::optional<int> RefuseWithoutDisplay(const char* program);

// Both, in that order: what ends the program before the toolkit starts.
std::optional<int> AnswerBeforeToolkit(int argc, char** argv, const char* program, const char* switches);

// An importer's own launch options (those its qvx::CLaunchOptions reads
// beside the monitor and the help file every importer takes).
struct SImporterSwitches {
    const char* program;  // "ImportArcs"
    const char* synopsis; // its switches in the usage line: "[-r STORE] [-w DAYS]"
    const char* lines;    // a line (or more) for each, ending in a line feed
    const char* attached; // a value written after its letter: "-rSTORE"
    const char* colon;    // a value after a colon: "/r:STORE"
};
// The usage: the program's switches, then "-m MONITOR", "-h HELPFILE",
// "--version" and "--help".
std::string ImporterUsage(const SImporterSwitches& switches);

// The main of an importer without a start of its own: AnswerBeforeToolkit
// with its usage, then the application (wxIMPLEMENT_APP_NO_MAIN in the
// program) with the toolkit's code, 0 when it ended because another copy
// runs.
int RunImporter(int argc, char** argv, const SImporterSwitches& switches);

} // namespace qvxui
