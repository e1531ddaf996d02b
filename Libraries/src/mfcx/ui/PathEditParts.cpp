#include "PathEditParts.h"

#include <mfcx/ButtonElement.h>
#include <mfcx/XPropSheet.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <gio/gio.h>

#include <algorithm>
#include <thread>

#include <wx/weakref.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace mfcx {

namespace {

// The worker's niceness: below the window thread's.
constexpr int kWorkerNiceness = 10;

// The mounted file systems as GIO's volume monitor sees them: each mount
// added or removed reaches the main window as the device-change message.
class CMountWatch {
public:
    static void Ensure()
    {
        static CMountWatch watch;
        (void)watch;
    }

private:
    CMountWatch() : m_monitor(g_volume_monitor_get())
    {
        g_signal_connect(m_monitor, "mount-added", G_CALLBACK(&CMountWatch::OnAdded), nullptr);
        g_signal_connect(m_monitor, "mount-removed", G_CALLBACK(&CMountWatch::OnRemoved), nullptr);
    }
    static void Post(uintptr_t kind)
    {
        if (wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
            PostAppMessage(main, kDeviceChangeMessage, kind);
    }
    static void OnAdded(GVolumeMonitor*, GMount*, gpointer) { Post(kDeviceArrivalKind); }
    static void OnRemoved(GVolumeMonitor*, GMount*, gpointer) { Post(kDeviceRemovalKind); }

    GVolumeMonitor* m_monitor;
};

// A single-line entry of the toolkit takes no underline from its font: the
// underline goes on as a text attribute of the native entry (its calls
// looked up at run time; no toolkit development headers are needed).
void SetEntryUnderline(wxTextCtrl& edit, bool underline)
{
    using NewList = void* (*)();
    using NewUnderline = void* (*)(int);
    using Insert = void (*)(void*, void*);
    using SetAttributes = void (*)(void*, void*);
    using Unref = void (*)(void*);
    static const auto newList = reinterpret_cast<NewList>(::dlsym(RTLD_DEFAULT, "pango_attr_list_new"));
    static const auto newUnderline = reinterpret_cast<NewUnderline>(::dlsym(RTLD_DEFAULT, "pango_attr_underline_new"));
    static const auto insert = reinterpret_cast<Insert>(::dlsym(RTLD_DEFAULT, "pango_attr_list_insert"));
    static const auto setAttributes =
        reinterpret_cast<SetAttributes>(::dlsym(RTLD_DEFAULT, "gtk_entry_set_attributes"));
    static const auto unref = reinterpret_cast<Unref>(::dlsym(RTLD_DEFAULT, "pango_attr_list_unref"));
    void* entry = edit.GetHandle();
    if (edit.IsMultiLine() || !entry || !newList || !newUnderline || !insert || !setAttributes || !unref)
        return;
    void* list = newList();
    if (underline)
        insert(list, newUnderline(1)); // PANGO_UNDERLINE_SINGLE
    setAttributes(entry, list);
    unref(list);
}

} // namespace

CCheckWorker::CCheckWorker(CPathCheckController& controller)
    : m_alive(std::make_shared<CPathCheckController*>(&controller)), m_oneAtATime(std::make_shared<std::mutex>())
{
}

CCheckWorker::~CCheckWorker() = default;

void CCheckWorker::Start(std::shared_ptr<CCheckJob> job)
{
    const std::weak_ptr<CPathCheckController*> alive = m_alive;
    // Results come back as queued calls carrying copies; a control gone by
    // then is never reached.
    std::thread([job = std::move(job), alive, serial = m_oneAtATime, handler = wxTheApp]() {
        ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), kWorkerNiceness);
        const std::lock_guard<std::mutex> one(*serial);
        auto deliver = [&](int kind, const std::wstring& text) {
            if (!handler)
                return;
            handler->CallAfter([alive, job, kind, text] {
                if (auto self = alive.lock())
                    (*self)->OnJobResult(job.get(), kind, text);
            });
        };
        RunCheckJob(*job, deliver);
        if (handler)
            handler->CallAfter([alive, job] {
                if (auto self = alive.lock())
                    (*self)->OnJobFinished(job.get());
            });
    }).detach();
}

namespace pathedit {

void CDeviceChangeHookBase::HookMainWindow()
{
    if (wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) {
        Attach(main);
        CMountWatch::Ensure();
    }
}

bool CDeviceChangeHookBase::WindowProc(wxEvent& event)
{
    if (event.GetEventType() == EVT_MFCX_APP_MESSAGE && event.GetId() == int(kDeviceChangeMessage)) {
        const auto kind = uintptr_t(static_cast<wxCommandEvent&>(event).GetExtraLong());
        if (kind == kDeviceArrivalKind || kind == kDeviceRemovalKind)
            m_controller.OnDeviceChange();
    }
    return CSubclassWnd::WindowProc(event);
}

wxButton* AddBrowseButton(wxTextCtrl& edit, int id, std::function<void()> action)
{
    wxWindow* parent = edit.GetParent();
    const wxRect rect = edit.GetRect();
    const int scroll = std::max(8, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &edit));
    int width = 2 * scroll;
    if ((rect.width - 4) / 2 < width)
        width = std::max((rect.width - 4) / 2, scroll);
    auto* button = new CButtonElement;
    if (!parent || !button->Create(wxRect(rect.GetRight() + 1 - width, rect.y, width, rect.height), L"...", id, &edit,
                                   kBrowseClickMessage)) {
        delete button;
        return nullptr;
    }
    button->MoveAfterInTabOrder(&edit);
    button->Enable(edit.IsEnabled() && edit.IsEditable());
    wxWeakRef<wxTextCtrl> watched(&edit);
    button->Bind(wxEVT_UPDATE_UI, [watched](wxUpdateUIEvent& e) {
        e.Enable(watched && watched->IsEnabled() && watched->IsEditable());
    });
    // The click reaches the edit as the browse message, queued, so the
    // action runs after the click.
    edit.Bind(
        EVT_MFCX_APP_MESSAGE, [action = std::move(action)](wxCommandEvent&) { action(); }, int(kBrowseClickMessage));
    edit.SetSize(rect.x, rect.y, rect.width - width - 2, rect.height);
    return button;
}

void FollowEdit(wxTextCtrl& edit, wxButton& button)
{
    const wxRect rect = edit.GetRect();
    button.SetSize(rect.GetRight() + 3, rect.y, button.GetSize().x, rect.height);
}

void MakeEditFonts(wxTextCtrl& edit, wxButton* button, CXFont& normal, CXFont& underlined)
{
    LogFont font = LogFontFromWxFont(edit.GetParent()->GetFont());
    font.underline = 0;
    normal.Create(font);
    font.underline = 1;
    underlined.Create(font);
    if (const wxFont* plain = normal.GetFont()) {
        edit.SetFont(*plain);
        if (button)
            button->SetFont(*plain);
    }
}

void ShowUnderlined(wxTextCtrl& edit, const CXFont& normal, const CXFont& underlined, bool underline)
{
    if (const wxFont* font = (underline ? underlined : normal).GetFont())
        edit.SetFont(*font);
    if (edit.IsMultiLine()) {
        wxTextAttr look;
        look.SetFontUnderlined(underline);
        edit.SetDefaultStyle(look);
        edit.SetStyle(0, edit.GetLastPosition(), look);
    } else {
        SetEntryUnderline(edit, underline);
    }
    edit.Refresh();
}

void PostToWindow(wxWindow* target, uint32_t message, int wParam, const std::wstring& text)
{
    if (!target)
        return;
    auto* event = new wxCommandEvent(EVT_MFCX_APP_MESSAGE, int(message));
    event->SetExtraLong(wParam);
    event->SetString(wxString(text));
    event->SetEventObject(target);
    target->GetEventHandler()->QueueEvent(event);
}

void SelectAllAndFocus(wxTextCtrl& edit)
{
    edit.SelectAll();
    edit.ShowPosition(edit.GetLastPosition());
    edit.SetFocus();
}

SLeaveScene LeaveScene(const wxFocusEvent& event, wxTextCtrl& edit, const wxButton* button)
{
    wxWindow* target = event.GetWindow();
    SLeaveScene scene;
    scene.targetExists = target != nullptr;
    scene.sameFrame = target && wxGetTopLevelParent(target) == wxGetTopLevelParent(&edit);
    scene.targetId = target ? target->GetId() : 0;
    scene.targetIsBrowseButton = target && target == button;
    scene.continueModal = scene.sameFrame && wxGetTopLevelParent(&edit)->IsShown();
    return scene;
}

} // namespace pathedit
} // namespace mfcx
