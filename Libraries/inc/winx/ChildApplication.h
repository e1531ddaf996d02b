// Starts one of the importer programs as a separate process for the SDK and
// brings an already running copy to the front instead of starting another.
// The program gets its arguments as a vector: a folder name holding quotes
// or blanks arrives as one argument, unchanged, and can never add options.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <winx/ApplicationMutex.h>

namespace winx {

class CChildApplication {
public:
    // windowTitle empty: the running copy is found by its application mutex,
    // named after the program file's title in lower case.
    CChildApplication(const std::wstring& programPath, std::vector<std::wstring> arguments,
                      const std::wstring& windowTitle);
    ~CChildApplication();
    CChildApplication(const CChildApplication&) = delete;
    CChildApplication& operator=(const CChildApplication&) = delete;

    // Starts the program with the construction arguments followed by the
    // extra ones, in the program's folder; never waits for it. Throws
    // env::CExceptionUser "Unable to start <program>".
    void Start(const std::vector<std::wstring>& extraArguments);
    // True when a running copy was found (and brought to the front).
    bool Activate();

    uint32_t GetProcessId() const { return m_processId; }
    // The command line as one text for logs: the quoted program path, a
    // blank, and the arguments as given (display only, never executed).
    std::wstring GetCommandLineText(const std::vector<std::wstring>& extraArguments) const;
    const std::wstring& GetWorkingFolder() const { return m_workingFolder; }

    // Finds a top-level window of the process whose lower-case title holds
    // the given text and brings it to the front. The user-interface layer
    // installs it; without one no window is found.
    using WindowFinder = bool (*)(uint32_t processId, const std::wstring& titleLowerCase);
    static void SetWindowFinder(WindowFinder finder);

private:
    uint32_t m_processId = 0;
    std::wstring m_windowTitle;
    std::wstring m_programPath;
    std::vector<std::wstring> m_arguments;
    std::wstring m_workingFolder;
    std::unique_ptr<CApplicationMutex> m_mutex;
};

} // namespace winx
