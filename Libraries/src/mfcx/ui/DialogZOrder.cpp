#include <mfcx/DialogZOrder.h>

#include <mfcx/DialogZOrderBlock.h>

#include <wx/app.h>
#include <wx/toplevel.h>

namespace mfcx {

namespace {

wxWeakRef<wxWindow>& LastActiveWindow()
{
    static wxWeakRef<wxWindow> last;
    return last;
}

// The live top-level window the block names; the pointer is only compared,
// never followed, until it is found among the live windows.
wxWindow* LiveTopLevelWindow(void* named)
{
    if (!named)
        return nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (static_cast<void*>(window) == named && !window->IsBeingDeleted())
            return window;
    return nullptr;
}

} // namespace

CDialogZOrder_ScopedDisableWindows::CDialogZOrder_ScopedDisableWindows(wxWindow* dialog, wxWindow* parent)
{
    if (!IsDialogZOrderEnabled())
        return;
    CDialogZOrderBlock& block = GetDialogZOrderBlock();
    m_savedInnermost = block.m_innermostDialog;
    block.m_innermostDialog = static_cast<void*>(dialog);
    if (++block.m_openScopeCount != 1)
        return;
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!main)
        return;
    wxWindow* over = parent ? wxGetTopLevelParent(parent) : nullptr;
    if (!over || over == main) {
        wxWindow* last = LastActiveWindow().get();
        over = last ? wxGetTopLevelParent(last) : nullptr;
    }
    if (!main->IsShown() && main->IsEnabled() && main != over) {
        main->Disable();
        m_disabled = main;
    }
}

CDialogZOrder_ScopedDisableWindows::~CDialogZOrder_ScopedDisableWindows()
{
    if (!IsDialogZOrderEnabled())
        return;
    CDialogZOrderBlock& block = GetDialogZOrderBlock();
    block.m_innermostDialog = m_savedInnermost;
    if (block.m_openScopeCount > 0 && --block.m_openScopeCount == 0)
        if (wxWindow* disabled = m_disabled.get(); disabled && !disabled->IsEnabled())
            disabled->Enable();
}

void CDialogZOrder::OnWindowActivated(wxWindow* activated)
{
    const CDialogZOrderBlock& block = GetDialogZOrderBlock();
    if (wxWindow* innermost = LiveTopLevelWindow(block.m_innermostDialog); innermost && innermost != activated)
        innermost->CallAfter([innermost] { innermost->Raise(); });
    if (block.m_openScopeCount == 0)
        LastActiveWindow() = activated;
}

wxWindow* CDialogZOrder::GetInnermostDialog()
{
    return LiveTopLevelWindow(GetDialogZOrderBlock().m_innermostDialog);
}

wxWindow* CDialogZOrder::GetLastActiveWindow()
{
    return LastActiveWindow().get();
}

} // namespace mfcx
