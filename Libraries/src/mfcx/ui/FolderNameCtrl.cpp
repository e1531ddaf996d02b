#include <mfcx/FolderNameCtrl.h>

#include <mfcx/FolderCheck.h>
#include <mfcx/FolderDialog.h>
#include <mfcx/XPropSheet.h>
#include <env/ContextScope.h>
#include <file/SpecialFolder.h>

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/validate.h>

#include <cwctype>

namespace mfcx {

namespace {

constexpr const wchar_t* kFolderWndUnit = L"FolderNameCtrl.cpp";
constexpr int kSelectDirectoryLine = 610;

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

} // namespace

CFolderNameCtrl::CFolderNameCtrl(int offerCreate, int bindToNamedFolder, CDescribeCallback describe,
                                 std::wstring browseTitle, int namedFolderIndex, uint32_t stateMessage,
                                 uint32_t changeMessage)
    : CPathEditCtrl(this, {.underline = SPathEditLook::EUnderline::UnusablePath, .selectAllAfterOwnText = true},
                          {.offerCreate = offerCreate,
                           .bindToNamedFolder = bindToNamedFolder,
                           .namedFolderIndex = namedFolderIndex,
                           .stateMessage = stateMessage,
                           .changeMessage = changeMessage,
                           .describe = std::move(describe),
                           .describeFindings = {},
                           .resultLimit = kDescriptionLimit}),
      m_browseTitle(std::move(browseTitle))
{
}

CFolderNameCtrl::~CFolderNameCtrl() = default;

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
    const SPathCheckSettings& s = GetController().Settings();
    SetText(s.namedFolderIndex >= 0 ? file::CNamedFolders::Instance().GetFolder(s.namedFolderIndex).AsString()
                                    : file::GetSpecialFolder(5).AsString());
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

void CFolderNameCtrl::PostFindingsToOwner(uint32_t message, int wParam, const std::wstring& text,
                                          std::any findings)
{
    wxWindow* target = OwnerWindow();
    if (!target)
        return;
    auto* event = new CPathFindingsEvent(EVT_MFCX_APP_MESSAGE, int(message), std::move(findings));
    event->SetExtraLong(wParam);
    event->SetString(wxString(text));
    event->SetEventObject(target);
    target->GetEventHandler()->QueueEvent(event);
}

void CFolderNameCtrl::StoreNamedEntry(int index, const std::wstring& text)
{
    file::CNamedFolders::Instance().SetFolder(index, file::CFolderName(text));
}

bool CFolderNameCtrl::RunFolderDialog(const std::wstring& title, const std::wstring& start, std::wstring& chosen)
{
    CFolderDialog dialog(start, title);
    if (dialog.DoModal() != CFolderDialog::kIdOk)
        return false;
    chosen = dialog.GetFolderName().AsString();
    return true;
}

void CFolderNameCtrl::Browse()
{
    if (!m_edit)
        return;
    std::wstring start = m_edit->GetValue().ToStdWstring();
    const SPathCheckSettings& s = GetController().Settings();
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
    --GetController().ProgrammaticDepth();
    const bool ok = RunFolderDialog(title, folder.AsString(), chosen);
    ++GetController().ProgrammaticDepth();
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
