// The start-up checks every importer runs before it builds a window: the
// operating system, the versions of the libraries it needs, the display,
// the rich-text control libraries and the drawing library. The first step
// that fails shows its message followed by "<program> cannot be started."
// and ends start-up. The first three can be switched off in the program's
// "Debug" settings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace winx {
class CLibraryLoader;
}

struct ModuleRequirement {
    const wchar_t* module;
    uint32_t major, minor, build;
};

class CAppInit {
public:
    CAppInit();
    ~CAppInit();
    CAppInit(const CAppInit&) = delete;
    CAppInit& operator=(const CAppInit&) = delete;

    bool CheckWindowsVersion();
    bool CheckModuleDependencies(const ModuleRequirement* table, size_t count);
    bool CheckDisplayMode();
    bool InitialiseRichEdit();
    bool InitialiseGdiPlus(bool showFailure);

    // Where failure messages go; the dialog framework installs a message
    // box, the default writes to the standard error stream.
    using MessageSink = std::function<void(const std::wstring& text)>;
    static void SetMessageSink(MessageSink sink);

    // Work run first when the object goes, in the order added, before the
    // drawing library is freed: the dialog framework empties its image
    // caches here (its holders of rendered icons, then the icons' images).
    using ExitHook = std::function<void()>;
    static void AddExitHook(ExitHook hook);

    // The display's colour depth in bits per pixel; 0 when no display could
    // be asked. Replaceable for tests.
    using DisplayDepthProbe = std::function<int()>;
    static void SetDisplayDepthProbe(DisplayDepthProbe probe);
    // Whether this session has a display at all (a batch run has none).
    static bool HasDisplay();

    // The module version read as the system would: major << 16 | minor, build.
    static bool GetModuleVersion(const std::wstring& module, uint32_t& version, uint32_t& build);

    static const ModuleRequirement* BuiltInRequirements(size_t& count);

private:
    bool TestWindowsVersion();
    bool CheckModuleList(const ModuleRequirement* table, size_t count);
    void ShowStartupError(const std::wstring& text);

    std::unique_ptr<winx::CLibraryLoader> m_richEdit[3];
    std::wstring m_applicationName;
    std::unique_ptr<winx::CLibraryLoader> m_drawing;
};
