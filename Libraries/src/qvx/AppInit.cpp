/*
 * Checks at program start that the system, the needed libraries and the display will do, and loads
 * the rich-text and drawing libraries. A check that fails reports through ShowStartupError and
 * returns false, so the caller can stop. The message sink, the depth probe and the exit hooks are
 * shared by the whole process under one lock. The destructor runs the exit hooks and then lets go
 * of the loaded libraries.
 */
#include <qvx/AppInit.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfilePrivateDebug.h>
#include <winx/ErrorText.h>
#include <file/FileVersionInfo.h>
#include <winx/LibraryLoader.h>
#include <winx/SystemInfo.h>
#include <plat/Text.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

const wchar_t* const kUnit = L"AppInit";

// Guards the three variables below. Code that calls one of these functions copies it under the
// lock and calls it after release, so the called function may set a sink or add a hook without a
// deadlock.
std::mutex g_lock;
CAppInit::MessageSink g_sink;
std::vector<CAppInit::ExitHook> g_exitHooks;
CAppInit::DisplayDepthProbe g_depthProbe;

std::wstring T(const wchar_t* text)
{
    return env::TranslateText(text, kUnit, 0);
}

bool ReadSwitch(const wchar_t* name)
{
    qvx::CProfilePrivateDebug debug;
    return debug.GetBool(name, true, true);
}

// The libraries the programs need, by the version in their file names
// (Debian 12 or later).
const ModuleRequirement kBuiltIn[] = {
    {L"libxml2.so.2", 2, 9, 0},
    {L"libsqlite3.so.0", 0, 8, 6},
    {L"libzip.so.4", 4, 0, 0},
    {L"libcairo.so.2", 2, 11600, 0},
};

std::wstring Number(uint32_t v)
{
    return std::to_wstring(v);
}

// The colour depth of the X display, asked through the X protocol library
// loaded at run time (nothing to link for programs without a display).
int ProbeDisplayDepth()
{
    // Each failure on the way leaves the depth at 0, which CheckDisplayMode reports as an error in
    // testing the display.
    void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb)
        return 0;
    using Connect = void* (*)(const char*, int*);
    using Disconnect = void (*)(void*);
    using HasError = int (*)(void*);
    using GetSetup = const void* (*)(void*);
    // Mirrors the library's own iterator, which is returned by value. Order and types of the
    // members must match it exactly, or the call reads its result wrongly.
    struct ScreenIterator {
        const uint8_t* data;
        int rem;
        int index;
    };
    using Roots = ScreenIterator (*)(const void*);
    auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
    auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
    auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
    auto getSetup = reinterpret_cast<GetSetup>(::dlsym(xcb, "xcb_get_setup"));
    auto roots = reinterpret_cast<Roots>(::dlsym(xcb, "xcb_setup_roots_iterator"));
    int depth = 0;
    // All five functions must have been found before the first is called, since dlsym gives null
    // for a missing name.
    if (connect && disconnect && hasError && getSetup && roots) {
        // The null name makes the library use the DISPLAY variable. A failed connection still
        // comes back as an object, so hasError decides, and the object is disconnected in either
        // case.
        void* c = connect(nullptr, nullptr);
        if (c && !hasError(c)) {
            // Only the first screen is read. The depth lies at offset 38: 20 bytes up to the end
            // of the event mask, 12 for the six 2-byte fields, 4 for the root visual and 2 for the
            // two single bytes before it.
            const ScreenIterator it = roots(getSetup(c));
            // The screen record: root (4), default colormap (4), white and
            // black pixel (4 + 4), event mask (4), width, height, mm width,
            // mm height, min and max maps (2 each), root visual (4),
            // backing stores, save unders, root depth (1 each).
            if (it.data && it.rem > 0)
                depth = it.data[38];
        }
        if (c)
            disconnect(c);
    }
    ::dlclose(xcb);
    return depth;
}

} // namespace

void CAppInit::SetMessageSink(MessageSink sink)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_sink = std::move(sink);
}

void CAppInit::SetDisplayDepthProbe(DisplayDepthProbe probe)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_depthProbe = std::move(probe);
}

// Looks at the environment only and connects to nothing. A variable that is set but empty counts
// as no display.
bool CAppInit::HasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// The table is static, so the pointer stays valid for the life of the program and the caller must
// not free it.
const ModuleRequirement* CAppInit::BuiltInRequirements(size_t& count)
{
    count = sizeof kBuiltIn / sizeof kBuiltIn[0];
    return kBuiltIn;
}

// The name is read once, here. A key name set later does not reach the messages of this object.
CAppInit::CAppInit() : m_applicationName(qvx::GetApplicationKeyName()) {}

void CAppInit::AddExitHook(ExitHook hook)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_exitHooks.push_back(std::move(hook));
}

CAppInit::~CAppInit()
{
    std::vector<ExitHook> hooks;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        // The list is copied, not emptied: each CAppInit that is destroyed runs the hooks, in the
        // order they were added. A hook added while they run is not part of this pass.
        hooks = g_exitHooks;
    }
    for (const auto& hook : hooks)
        if (hook)
            hook();
    // Comes after the hooks, so that a hook can still use the rich-text libraries.
    for (auto& lib : m_richEdit)
        if (lib) {
            lib->Free();
            lib.reset();
        }
    m_drawing.reset();
}

void CAppInit::ShowStartupError(const std::wstring& text)
{
    env::CContextScope scope(L"Displaying message box ", L"", kUnit, 0);
    // The caller gives only the reason; the closing sentence with the application name is added
    // here for every message.
    const std::wstring message = text + L"\n" + m_applicationName + T(L" cannot be started.");
    MessageSink sink;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        sink = g_sink;
    }
    if (sink)
        sink(message);
    else
        std::fprintf(stderr, "%s\n", plat::text::ToUtf8(message).c_str());
}

bool CAppInit::CheckWindowsVersion()
{
    env::CContextScope scope(L"Checking windows version", L"", kUnit, 0);
    return TestWindowsVersion();
}

bool CAppInit::TestWindowsVersion()
{
    // With the switch off the test counts as passed, and the system is not looked at.
    if (!ReadSwitch(L"Check Windows Version"))
        return true;
    const winx::COSVersion os;
    if (os.IsAtLeastWindows2000())
        return true;
    wchar_t need[256];
    // The number is filled in after translation, so a translated text has to keep its %d.
    std::swprintf(need, 256,
                  T(L"You must install at least Windows 2000 Service Pack %d or a more recent version of Windows to "
                    L"run this application.").c_str(),
                  4);
    ShowStartupError(T(L"This version of Windows is:") + L"\n" + os.GetDescriptionWithBrowser() + L"\n\n" + need + L"\n");
    return false;
}

// Returns false only if the library cannot be loaded. The version holds major and minor in its
// high and low halves, and the build is the high half of the second word: 0.8.6 gives version 8
// and build 6.
bool CAppInit::GetModuleVersion(const std::wstring& module, uint32_t& version, uint32_t& build)
{
    version = 0;
    build = 0;
    // Kept mapped: the programs load these libraries anyway, and unloading
    // a library whose initialisers registered process-wide state is unsafe.
    void* handle = ::dlopen(plat::text::ToUtf8(module).c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
        return false;
    ::dlclose(handle);
    const file::CFileVersionInfo info(module.c_str());
    version = info.GetFixedInfo().fileVersionMS;
    build = info.GetFixedInfo().fileVersionLS >> 16;
    return true;
}

// Stops at the first row that fails, so one call shows one message at most. A null table passes.
bool CAppInit::CheckModuleList(const ModuleRequirement* table, size_t count)
{
    if (!table)
        return true;
    if (!ReadSwitch(L"Check Module Versions"))
        return true;
    const std::wstring advice = T(L"Try upgrading Windows and/or installing the latest version of Microsoft Internet Explorer");
    for (size_t i = 0; i < count; ++i) {
        const ModuleRequirement& row = table[i];
        std::wstring requires_;
        FormatString4(requires_, T(L"%1 requires version %2.%3.%4 or later of this file."), m_applicationName,
                      Number(row.major), Number(row.minor), Number(row.build));
        uint32_t version = 0, build = 0;
        if (!GetModuleVersion(row.module, version, build)) {
            std::wstring missing;
            FormatString1(missing, T(L"%1 could not be found."), row.module);
            ShowStartupError(missing + L"\n" + requires_ + L"\n" + advice);
            return false;
        }
        // A version of zero leaves nothing to compare, so it is enough that the library could be
        // loaded.
        if (version == 0)
            continue;
        // Packed the same way as the version read from the file: 2 and 11600 give 0x00022D50, so
        // one comparison covers major and minor.
        const uint32_t required = (row.major & 0xFFFF) << 16 | (row.minor & 0xFFFF);
        // The build counts only when major and minor are equal. Against a required 0.8.6, 0.8.5
        // fails while 0.9.0 passes.
        if (version < required || (version == required && build < row.build)) {
            std::wstring found;
            FormatString4(found, T(L"%1 version %2.%3.%4 detected."), row.module, Number(version >> 16),
                          Number(version & 0xFFFF), Number(build));
            ShowStartupError(found + L"\n" + requires_ + L"\n" + advice);
            return false;
        }
    }
    return true;
}

bool CAppInit::CheckModuleDependencies(const ModuleRequirement* table, size_t count)
{
    env::CContextScope scope(L"Checking module dependancies", L"", kUnit, 0);
    size_t builtInCount = 0;
    const ModuleRequirement* builtIn = BuiltInRequirements(builtInCount);
    // The built-in table goes first. If it fails, the caller's table is not looked at and the user
    // sees one message, not two.
    bool ok = CheckModuleList(builtIn, builtInCount);
    if (ok)
        ok = CheckModuleList(table, count);
    return ok;
}

bool CAppInit::CheckDisplayMode()
{
    env::CContextScope scope(L"Checking display mode", L"", kUnit, 0);
    if (!ReadSwitch(L"Check Display Mode"))
        return true;
    DisplayDepthProbe probe;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        probe = g_depthProbe;
    }
    // A probe that was set is used even without a display; only the built-in one depends on
    // HasDisplay.
    if (!probe) {
        // A batch run has no display to check.
        if (!HasDisplay())
            return true;
        probe = &ProbeDisplayDepth;
    }
    const int depth = probe();
    if (depth <= 0) {
        ShowStartupError(T(L"Error testing display"));
        return false;
    }
    // A depth of 8 bits, which is 256 colours, is still refused; 16 and 24 pass.
    if (depth <= 8) {
        ShowStartupError(T(L"You must set your display to use 65536 or more colours."));
        return false;
    }
    return true;
}

bool CAppInit::InitialiseRichEdit()
{
    env::CContextScope scope(L"Initialising richedit libraries", L"", kUnit, 0);
    // The rich-text control stands on the toolkit's core, its HTML layer
    // and the rich-text library itself.
    const wchar_t* libraries[3] = {L"libwx_gtk3u_core-3.2.so.0", L"libwx_gtk3u_html-3.2.so.0",
                                   L"libwx_gtk3u_richtext-3.2.so.0"};
    try {
        // If a library fails to load, those loaded before it stay in m_richEdit until the
        // destructor frees them.
        for (int i = 0; i < 3; ++i) {
            m_richEdit[i] = std::make_unique<winx::CLibraryLoader>(libraries[i]);
            // The toolkit registers types with the object system that can
            // never be unregistered: once loaded it must stay mapped, or a
            // later lookup of those types would jump into freed code.
            ::dlopen(plat::text::ToUtf8(libraries[i]).c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
    } catch (const env::CExceptionBase& e) {
        ShowStartupError(e.GetProblem() + L"\n" + e.GetDetail());
        return false;
    }
    return true;
}

bool CAppInit::InitialiseGdiPlus(bool showFailure)
{
    env::CContextScope scope(L"Initialising GDIPlus", L"", kUnit, 0);
    // The drawing library must load and draw on a small surface.
    bool ok = false;
    try {
        m_drawing = std::make_unique<winx::CLibraryLoader>(L"libcairo.so.2");
        using Create = void* (*)(int, int, int);
        using Status = int (*)(void*);
        using Destroy = void (*)(void*);
        auto create = reinterpret_cast<Create>(m_drawing->GetProcAddress("cairo_image_surface_create"));
        auto status = reinterpret_cast<Status>(m_drawing->GetProcAddress("cairo_surface_status"));
        auto destroy = reinterpret_cast<Destroy>(m_drawing->GetProcAddress("cairo_surface_destroy"));
        // Loading alone proves little, so a surface of one pixel is made. The library returns an
        // object even when creation fails, so its status decides, with 0 for success, and the
        // object is destroyed either way.
        if (create && status && destroy) {
            void* surface = create(0 /* ARGB32 */, 1, 1);
            ok = surface && status(surface) == 0;
            if (surface)
                destroy(surface);
        }
    } catch (const env::CExceptionBase&) {
        ok = false;
    }
    if (!ok) {
        // After a failure the library is let go, so m_drawing is set only when the test has
        // passed. With showFailure false the caller learns of the failure from the result alone.
        m_drawing.reset();
        if (showFailure)
            ShowStartupError(T(L"GDI+ Initialisation failed"));
    }
    return ok;
}
