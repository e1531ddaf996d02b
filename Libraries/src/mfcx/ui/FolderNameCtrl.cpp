#include <mfcx/FolderNameCtrl.h>

#include <mfcx/FolderCheck.h>
#include <mfcx/MessageBox.h>
#include <mfcx/XPropSheet.h>
#include <env/ContextScope.h>
#include <file/SpecialFolder.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/validate.h>

#include <gio/gio.h>

#include <algorithm>
#include <cwctype>
#include <thread>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace mfcx {

namespace {

constexpr const wchar_t* kFolderWndUnit = L"FolderNameCtrl.cpp";
constexpr int kSelectDirectoryLine = 610;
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
            PostAppMessage(main, CFolderNameCtrl::kMsgDeviceChange, kind);
    }
    static void OnAdded(GVolumeMonitor*, GMount*, gpointer) { Post(CFolderNameCtrl::kDeviceArrival); }
    static void OnRemoved(GVolumeMonitor*, GMount*, gpointer) { Post(CFolderNameCtrl::kDeviceRemoveComplete); }

    GVolumeMonitor* m_monitor;
};

// The exchange of the folder text through the item's validator.
class CFolderNameValidator : public wxValidator {
public:
    CFolderNameValidator(std::wstring* value, bool showMessage) : m_value(value), m_showMessage(showMessage) {}
    wxObject* Clone() const override { return new CFolderNameValidator(m_value, m_showMessage); }
    bool Validate(wxWindow*) override { return true; }
    bool TransferToWindow() override
    {
        CFolderNameCtrl* control = FolderCtrlOf(GetWindow());
        if (!control)
            return false;
        if (control->GetController().Settings().bindToNamedFolder == 1)
            control->SetDefaultFolder();
        else
            control->SetText(*m_value);
        return true;
    }
    bool TransferFromWindow() override
    {
        CFolderNameCtrl* control = FolderCtrlOf(GetWindow());
        if (!control)
            return false;
        wxTextCtrl* edit = control->GetEdit();
        if (!edit->IsEnabled() || !edit->IsEditable())
            return true;
        if (!control->Validate(m_showMessage))
            return false;
        *m_value = control->GetFolderName().AsString();
        return true;
    }

private:
    std::wstring* m_value;
    bool m_showMessage;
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

// Restarts the control's check when mounted volumes change; every message
// goes on to the main window.
class CFolderNameCtrl::CDeviceChangeHook : public winx::CSubclassWnd {
public:
    explicit CDeviceChangeHook(CFolderNameCtrl& control) : m_control(control) {}

protected:
    bool WindowProc(wxEvent& event) override
    {
        if (event.GetEventType() == EVT_MFCX_APP_MESSAGE && event.GetId() == int(kMsgDeviceChange)) {
            const auto kind = uintptr_t(static_cast<wxCommandEvent&>(event).GetExtraLong());
            if (kind == kDeviceArrival || kind == kDeviceRemoveComplete)
                m_control.GetController().OnDeviceChange();
        }
        return CSubclassWnd::WindowProc(event);
    }

private:
    CFolderNameCtrl& m_control;
};

CFolderNameCtrl::CFolderNameCtrl(int offerCreate, int bindToNamedFolder, CDescribeCallback describe,
                                 std::wstring browseTitle, int namedFolderIndex, uint32_t stateMessage,
                                 uint32_t changeMessage)
    : m_checkTicker(this),
      m_recheckTicker(this),
      m_controller(*this,
                   [&] {
                       SPathCheckSettings s;
                       s.offerCreate = offerCreate;
                       s.bindToNamedFolder = bindToNamedFolder;
                       s.namedFolderIndex = namedFolderIndex;
                       s.stateMessage = stateMessage;
                       s.changeMessage = changeMessage;
                       s.describe = std::move(describe);
                       return s;
                   }()),
      m_browseTitle(std::move(browseTitle)),
      m_alive(std::make_shared<CFolderNameCtrl*>(this))
{
}

CFolderNameCtrl::~CFolderNameCtrl()
{
    Detach();
}

void CFolderNameCtrl::Detach()
{
    m_controller.Shutdown();
    m_hook.reset();
    if (m_edit)
        m_edit->Unbind(wxEVT_KILL_FOCUS, &CFolderNameCtrl::OnKillFocus, this);
    m_edit = nullptr;
    m_button = nullptr;
}

bool CFolderNameCtrl::AttachEdit(wxTextCtrl* edit)
{
    if (!edit || m_edit)
        return false;
    m_edit = edit;
    Attach(edit);
    wxWindow* parent = edit->GetParent();
    const wxRect rect = edit->GetRect();
    const int scroll = std::max(8, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, edit));
    int width = 2 * scroll;
    if ((rect.width - 4) / 2 < width)
        width = std::max((rect.width - 4) / 2, scroll);
    m_button = new wxButton(parent, kBrowseButtonId, "...", wxPoint(rect.GetRight() + 1 - width, rect.y),
                            wxSize(width, rect.height), wxBU_EXACTFIT);
    m_button->MoveAfterInTabOrder(edit);
    m_button->Enable(edit->IsEnabled() && edit->IsEditable());
    // Enabled exactly while the field is enabled and not read-only.
    m_button->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        e.Enable(m_edit && m_edit->IsEnabled() && m_edit->IsEditable());
    });
    m_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (m_edit)
            m_edit->CallAfter([alive = std::weak_ptr<CFolderNameCtrl*>(m_alive)] {
                if (auto self = alive.lock())
                    (*self)->Browse();
            });
    });
    edit->SetSize(rect.x, rect.y, rect.width - width - 2, rect.height);

    LogFont font = LogFontFromWxFont(parent->GetFont());
    font.underline = 0;
    m_normalFont.Create(font);
    font.underline = 1;
    m_invalidFont.Create(font);
    if (const wxFont* normal = m_normalFont.GetFont()) {
        edit->SetFont(*normal);
        m_button->SetFont(*normal);
    }
    edit->Bind(wxEVT_KILL_FOCUS, &CFolderNameCtrl::OnKillFocus, this);

    if (edit->GetValue().empty() && !m_controller.Settings().emptyAllowed)
        SetDefaultFolder();
    else
        Validate(false);
    // The first validation shows its look even without a flip.
    ShowInvalidLook(!IsValid());
    if (wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) {
        m_hook = std::make_unique<CDeviceChangeHook>(*this);
        m_hook->Attach(main);
        CMountWatch::Ensure();
    }
    m_recheckTicker.Start(CPathCheckController::kRecheckPeriod);
    return true;
}

bool CFolderNameCtrl::WindowProc(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_TEXT && event.GetEventObject() == m_edit) {
        Validate(false);
    } else if ((type == wxEVT_SIZE || type == wxEVT_MOVE) && event.GetEventObject() == m_edit && m_button) {
        // The button follows the field (a page's anchors move and size it).
        const wxRect rect = m_edit->GetRect();
        m_button->SetSize(rect.GetRight() + 3, rect.y, m_button->GetSize().x, rect.height);
    } else if (type == wxEVT_DESTROY && event.GetEventObject() == m_edit) {
        Detach();
    }
    return CXEdit::WindowProc(event);
}

void CFolderNameCtrl::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    if (!m_edit || m_controller.ProgrammaticDepth() < 0)
        return;
    wxWindow* target = event.GetWindow();
    SLeaveScene scene;
    scene.warnOnLeaving = m_warnOnLeaving;
    scene.targetExists = target != nullptr;
    scene.sameFrame = target && wxGetTopLevelParent(target) == wxGetTopLevelParent(m_edit);
    scene.targetId = target ? target->GetId() : 0;
    scene.targetIsBrowseButton = target && target == m_button.get();
    scene.continueModal = scene.sameFrame && wxGetTopLevelParent(m_edit)->IsShown();
    scene.text = GetCheckedText();
    scene.lastWarnedText = m_controller.GetLastWarnedText();
    const bool warn = ShouldWarnOnLeaving(scene);
    // The box opens once the focus has moved.
    m_edit->CallAfter([alive = std::weak_ptr<CFolderNameCtrl*>(m_alive), warn] {
        if (auto self = alive.lock(); self && (*self)->m_edit)
            (*self)->Validate(warn);
    });
}

bool CFolderNameCtrl::Validate(bool showMessage)
{
    return m_controller.Validate(showMessage);
}

file::CFolderName CFolderNameCtrl::GetFolderName() const
{
    return file::CFolderName(GetCheckedText());
}

bool CFolderNameCtrl::FolderExists() const
{
    const file::CFolderName folder = GetFolderName();
    return IsValid() && !folder.IsEmpty() && folder.Exists();
}

void CFolderNameCtrl::SetDefaultFolder()
{
    const SPathCheckSettings& s = m_controller.Settings();
    SetText(s.namedFolderIndex >= 0 ? file::CNamedFolders::Instance().GetFolder(s.namedFolderIndex).AsString()
                                    : file::GetSpecialFolder(5).AsString());
}

void CFolderNameCtrl::SetText(const std::wstring& text)
{
    if (!m_edit)
        return;
    ++m_controller.ProgrammaticDepth();
    m_edit->ChangeValue(text);
    Validate(false);
    m_edit->CallAfter([alive = std::weak_ptr<CFolderNameCtrl*>(m_alive)] {
        if (auto self = alive.lock(); self && (*self)->m_edit)
            (*self)->m_edit->SelectAll();
    });
    --m_controller.ProgrammaticDepth();
}

std::wstring CFolderNameCtrl::GetCheckedText() const
{
    if (!m_edit)
        return {};
    std::wstring text = m_edit->GetValue().ToStdWstring();
    while (!text.empty() && std::iswspace(wint_t(text.back())))
        text.pop_back();
    if (!text.empty() && text.back() != L'/')
        text += L'/';
    return text;
}

bool CFolderNameCtrl::IsShownToUser() const
{
    return m_edit && m_edit->IsShownOnScreen();
}

void CFolderNameCtrl::ShowInvalidLook(bool invalid)
{
    if (!m_edit)
        return;
    if (const wxFont* font = (invalid ? m_invalidFont : m_normalFont).GetFont())
        m_edit->SetFont(*font);
    if (m_edit->IsMultiLine()) {
        wxTextAttr look;
        look.SetFontUnderlined(invalid);
        m_edit->SetDefaultStyle(look);
        m_edit->SetStyle(0, m_edit->GetLastPosition(), look);
    } else {
        SetEntryUnderline(*m_edit, invalid);
    }
    m_edit->Refresh();
}

void CFolderNameCtrl::PostToOwner(uint32_t message, int wParam, const std::wstring& text)
{
    wxWindow* target = m_notify ? m_notify : (m_edit ? m_edit->GetParent() : nullptr);
    if (!target)
        return;
    auto* event = new wxCommandEvent(EVT_MFCX_APP_MESSAGE, int(message));
    event->SetExtraLong(wParam);
    event->SetString(wxString(text));
    event->SetEventObject(target);
    target->GetEventHandler()->QueueEvent(event);
}

void CFolderNameCtrl::SelectAllAndFocus()
{
    if (!m_edit)
        return;
    m_edit->SelectAll();
    m_edit->ShowPosition(m_edit->GetLastPosition());
    m_edit->SetFocus();
}

void CFolderNameCtrl::StartWorker(std::shared_ptr<CCheckJob> job)
{
    if (!m_edit)
        return;
    const std::weak_ptr<CFolderNameCtrl*> alive = m_alive;
    // Results come back as queued calls carrying copies; a control gone by
    // then is never reached.
    std::thread([job = std::move(job), alive, handler = wxTheApp]() {
        ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), kWorkerNiceness);
        auto deliver = [&](int kind, const std::wstring& text) {
            if (!handler)
                return;
            handler->CallAfter([alive, job, kind, text] {
                if (auto self = alive.lock())
                    (*self)->m_controller.OnJobResult(job.get(), kind, text);
            });
        };
        RunCheckJob(*job, deliver);
        if (handler)
            handler->CallAfter([alive, job] {
                if (auto self = alive.lock())
                    (*self)->m_controller.OnJobFinished(job.get());
            });
    }).detach();
}

void CFolderNameCtrl::StoreNamedFolder(int index, const file::CFolderName& folder)
{
    file::CNamedFolders::Instance().SetFolder(index, folder);
}

bool CFolderNameCtrl::AskYesNo(const std::wstring& question)
{
    return ShowMessageBox(question, kMbYesNo | kMbIconWarning) == kIdAnswerYes;
}

void CFolderNameCtrl::ShowWarning(const std::wstring& text)
{
    ShowMessageBox(text, kMbOk | kMbIconWarning);
}

void CFolderNameCtrl::OnTik(winx::TickerIndex<0>)
{
    m_controller.OnCheckTick();
}

void CFolderNameCtrl::OnTik(winx::TickerIndex<1>)
{
    m_controller.OnRecheckTick();
}

bool CFolderNameCtrl::RunFolderDialog(const std::wstring& title, const std::wstring& start, std::wstring& chosen)
{
    wxDirDialog dialog(nullptr, wxString(title), wxString(start), wxDD_DEFAULT_STYLE | wxRESIZE_BORDER);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    chosen = dialog.GetPath().ToStdWstring();
    return true;
}

void CFolderNameCtrl::Browse()
{
    if (!m_edit)
        return;
    std::wstring start = m_edit->GetValue().ToStdWstring();
    const SPathCheckSettings& s = m_controller.Settings();
    if (start.empty() && s.namedFolderIndex >= 0)
        start = file::CNamedFolders::Instance().GetFolder(s.namedFolderIndex).AsString();
    // A folder that does not exist gives way to its nearest existing parent.
    file::CFolderName folder(start);
    while (!folder.IsEmpty() && !folder.Exists()) {
        if (folder.AsString().size() < 3) {
            folder = file::CFolderName();
            break;
        }
        folder = folder.GetParent();
    }
    if (folder.IsEmpty())
        folder = file::GetSpecialFolder(5);
    const std::wstring title =
        m_browseTitle.empty() ? env::TranslateText(L"Select directory", kFolderWndUnit, kSelectDirectoryLine)
                              : m_browseTitle;
    std::wstring chosen;
    --m_controller.ProgrammaticDepth();
    const bool ok = RunFolderDialog(title, folder.AsString(), chosen);
    ++m_controller.ProgrammaticDepth();
    if (!ok || !m_edit)
        return;
    // The choice counts as the user's change.
    m_edit->ChangeValue(file::CFolderName(chosen).AsString());
    Validate(false);
}

CFolderNameCtrl* FolderCtrlOf(wxWindow* item)
{
    for (winx::CSubclassWnd* s = winx::CSubclassWnd::CSubclassWndMap::Instance().Head(item); s; s = s->GetNext())
        if (auto* control = dynamic_cast<CFolderCtrlInterface*>(s))
            return &control->GetFolderCtrl();
    return nullptr;
}

void DDX_FolderNameCtrl(wxTextCtrl* item, CFolderNameCtrl& control)
{
    if (!control.IsAttached()) {
        if (!control.AttachEdit(item))
            throw env::CExceptionUser(L"The folder field cannot be bound", L"", kFolderWndUnit, 700);
        control.GetCheckTicker().Start(CPathCheckController::kCheckDelay);
    }
}

bool DDX_FolderItem(wxWindow* parent, int editId, CFolderNameCtrl& control, std::wstring& value, bool showMessage)
{
    auto* item = parent ? dynamic_cast<wxTextCtrl*>(parent->FindWindow(editId)) : nullptr;
    if (!item)
        return false;
    DDX_FolderNameCtrl(item, control);
    DDX_FolderName(item, value, showMessage);
    return true;
}

void DDX_FolderName(wxTextCtrl* item, std::wstring& value, bool showMessage)
{
    if (item)
        item->SetValidator(CFolderNameValidator(&value, showMessage));
}

} // namespace mfcx
