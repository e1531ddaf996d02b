// How the command-line tools begin and end, one shape for all of them:
// "--help" (or "-h") as the only argument prints the tool's usage on
// standard output and exits 0; a wrong call prints the usage on standard
// error and exits 2; any exception that leaves the tool's work is reported
// on standard error and the tool exits 1. The report is the exception
// family's one-line text: the platform's file, archive, framework and COM
// exceptions and standard exceptions are converted as every unit converts
// them, so the text names the file behind the failure; the thread's context
// follows, one entry a line.
#pragma once

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <env/ExceptionWin32.h>

#include <plat/Text.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace tools {

// The exit code of a wrong call.
constexpr int kUsageError = 2;

// Whether the call only asks for the usage.
inline bool AsksForHelp(int argc, char** argv)
{
    return argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
}

namespace toolmain {

constexpr const wchar_t* kSourceFile = L"ToolMain.h";
constexpr int kGuardLine = 72;

// "<tool>: <text>" and the context trail's entries, indented.
inline void Report(const char* tool, const std::wstring& text)
{
    std::fprintf(stderr, "%s: %s\n", tool, plat::text::ToUtf8(text).c_str());
    for (const env::CContextTrailEntry& entry : env::TakeContextTrail(env::ThreadContextTrail()))
        std::fprintf(stderr, "    %s\n", plat::text::ToUtf8(env::FormatContextEntry(entry)).c_str());
}

inline std::wstring TextOf(const env::CExceptionBase& e)
{
    // A cancel carries no texts of its own.
    return dynamic_cast<const env::CExceptionCancel*>(&e) ? std::wstring(L"Cancelled") : env::FormatException(e);
}

} // namespace toolmain

// Runs a tool: work() returns the exit code, kUsageError for a wrong call
// (after which the usage is printed). usage is the whole usage text, ending
// with a line break.
template <class Work>
int RunTool(const char* tool, const char* usage, int argc, char** argv, Work&& work)
{
    if (AsksForHelp(argc, argv)) {
        std::fputs(usage, stdout);
        return 0;
    }
    int result = 1;
    try {
        try {
            try {
                result = work();
            }
            // The guard stands on line toolmain::kGuardLine.
            QV_CONVERT_EXCEPTIONS(toolmain::kSourceFile, toolmain::kGuardLine)
        } catch (const env::CExceptionBase& e) {
            toolmain::Report(tool, toolmain::TextOf(e));
        } catch (const env::CExceptionWin32& e) {
            toolmain::Report(tool, env::FormatException(e));
        } catch (...) {
            toolmain::Report(tool, L"Unknown exception");
        }
    } catch (...) {
        // The report itself failed (out of memory): the exit code still tells.
        std::fprintf(stderr, "%s: the failure could not be reported\n", tool);
    }
    if (result == kUsageError)
        std::fputs(usage, stderr);
    return result;
}

} // namespace tools
