#include <qvxui/DisableMainWindowClose.h>

#include <wx/app.h>
#include <wx/toplevel.h>

#include <dlfcn.h>

namespace qvxui {
namespace {

int g_disableMainCloseCount = 0;

// The toolkit greys the frame's Close through the window manager's function
// hints only; the native window's own flag, which the desktop's title bars
// and the window list read, is set too (looked up at run time: the native
// layer's headers are not installed).
void SetNativeDeletable(wxWindow* window, bool enable)
{
    using DeletableFn = void (*)(void*, int);
    static const auto setDeletable = reinterpret_cast<DeletableFn>(dlsym(RTLD_DEFAULT, "gtk_window_set_deletable"));
    if (setDeletable && window->GetHandle())
        setDeletable(window->GetHandle(), enable ? 1 : 0);
}

wxWindow* MainWindowOfApp()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

} // namespace

void EnableCloseCommand(wxWindow* window, bool enable)
{
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(window); top && !top->IsBeingDeleted())
    {
        top->EnableCloseButton(enable);
        SetNativeDeletable(top, enable);
    }
}

CDisableMainWindowClose::CDisableMainWindowClose()
{
    ++g_disableMainCloseCount;
    EnableCloseCommand(MainWindowOfApp(), false);
}

CDisableMainWindowClose::~CDisableMainWindowClose()
{
    if (g_disableMainCloseCount > 0 && --g_disableMainCloseCount == 0)
        EnableCloseCommand(MainWindowOfApp(), true);
}

int CDisableMainWindowClose::GetCount()
{
    return g_disableMainCloseCount;
}

} // namespace qvxui
