/*
 * Runs the dialog that waits for a wanted CD, leaving every decision about the CD to m_rules. The
 * folder control reports what it sees as application messages; OnAppMessage hands these to the
 * rules, shows the status lines they return and closes the dialog when they recognise the CD.
 * DoModal first lets the rules try a remembered folder, so the window may never be built. Skip and
 * Attempt end the dialog without asking the rules.
 */
#include "wizard/PromptForARCS_CD_Dlg.h"

#include "wizard/ProgramResources.h"

#include <env/ContextScope.h>
#include <mfcx/BitmapWnd.h>
#include <mfcx/IconWnd.h>
#include <mfcx/LogFontWnd.h>
#include <mfcx/XPropSheet.h>

#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace rasui {

namespace {

constexpr const wchar_t* kPromptUnit = L"PromptForARCS_CD_Dlg.cpp";
constexpr int kSkipLine = 40;
constexpr int kCancelLine = 41;
constexpr int kAttemptLine = 42;
constexpr int kHeadlineTemplateLine = 43;
constexpr int kEitherLine = 44;
constexpr int kSkipTextLine = 45;
constexpr int kCancelTextLine = 46;
constexpr int kAttemptTextLine = 47;
constexpr int kTitleLine = 60;
constexpr int kHeadlineLine = 61;
constexpr int kBrowseTitleLine = 62;

constexpr uint32_t kCentredText = mfcx::dlgstyle::kChild | mfcx::dlgstyle::kVisible | mfcx::dlgstyle::kStaticCenter;
constexpr uint32_t kPlainStatic = mfcx::dlgstyle::kChild | mfcx::dlgstyle::kVisible;
constexpr uint32_t kEditStyle = mfcx::dlgstyle::kChild | mfcx::dlgstyle::kVisible | mfcx::dlgstyle::kTabStop |
                                mfcx::dlgstyle::kBorder;
constexpr int kIconSide = 32;
// Anchors: everything keeps its place; the folder and the status lines do
// not grow, since the frame is fixed.
constexpr int32_t kStay = 0;

std::wstring TS(const wchar_t* text, int line)
{
    return env::TranslateText(text, kPromptUnit, line);
}

} // namespace

mfcx::CDynamicDialog::CTemplate CPromptForARCS_CD_Dlg::MakeTemplate()
{
    mfcx::CDynamicDialog::CTemplate t(0, 0, 290, 178);
    // The texts "Static" and the empty ones below are placeholders; OnInitDialog and the folder
    // messages fill them in by control id.
    t.AddDefaultButton(TS(L"Skip", kSkipLine), kIdSkip, 80, 110, 50, 14, kStay, kStay);
    t.AddButton(TS(L"Cancel", kCancelLine), kEndCancel, 80, 152, 50, 14, kStay, kStay);
    t.AddButton(TS(L"Attempt", kAttemptLine), kIdAttempt, 80, 131, 50, 14, kStay, kStay);
    t.AddItem(L"", kFolderEditId, L"Edit", kEditStyle, 7, 66, 258, 14, kStay, kStay);
    t.AddItem(L"", kPictureId, L"Static", kPlainStatic, 7, 108, 66, 60, kStay, kStay);
    t.AddText(L"Static", kInsertTextId, 7, 34, 276, 16, kStay, kStay);
    t.AddStatic(L"", kFirstStatusId, kCentredText, 0, 7, 84, 276, 9, kStay, kStay);
    t.AddStatic(L"", kSecondStatusId, kCentredText, 0, 7, 94, 276, 9, kStay, kStay);
    t.AddItem(L"", kIconId, L"Static", kPlainStatic, 7, 7, 21, 20, kStay, kStay);
    t.AddStatic(TS(L"When the CD is detected the update process will continue automatically", kHeadlineTemplateLine),
                kHeadlineId, kCentredText, 0, 34, 11, 249, 12, kStay, kStay);
    t.AddText(TS(L"Either insert the CD or browse to the folder containing the CD", kEitherLine), 26151, 7, 54, 276, 10,
              kStay, kStay);
    t.AddText(TS(L"Continue updating without the required CD", kSkipTextLine), 26152, 136, 112, 147, 10, kStay,
              kStay);
    t.AddText(TS(L"Abort the whole update process", kCancelTextLine), 26153, 136, 154, 147, 10, kStay, kStay);
    // This text has the id -1, as no code looks it up later.
    t.AddText(TS(L"Try and use this CD even though it is the wrong one", kAttemptTextLine), -1, 136, 131, 147, 18,
              kStay, kStay);
    return t;
}

CPromptForARCS_CD_Dlg::CPromptForARCS_CD_Dlg(const std::wstring& requestedName, const pvc::CDateTime& requestedDate,
                                             int updateCdFolderIndex, bool eject, wxWindow* parent,
                                             ArcsCdReader reader)
    : CDynamicDialog(MakeTemplate(), parent),
      m_folder(0, 1, {}, TS(L"Insert an ARCS CD", kBrowseTitleLine), updateCdFolderIndex, kMsgFolderState,
               kMsgFolderChange),
      m_rules(ras::CArcCdIdentity{requestedName, requestedDate}, std::move(reader))
{
    // The eject happens during construction, so it comes before DoModal tries the remembered
    // folder. The flag is set before the call and therefore records that an eject was tried, not
    // that it worked.
    if (eject) {
        m_ejectAttempted = true;
        EjectRememberedDrive(updateCdFolderIndex);
    }
}

CPromptForARCS_CD_Dlg::~CPromptForARCS_CD_Dlg() = default;

int CPromptForARCS_CD_Dlg::DoModal()
{
    // A Chart CD still where it was last found needs no question; the
    // window is never made.
    if (m_rules.AcceptRememberedFolder())
        return kEndOk;
    return CDynamicDialog::DoModal();
}

// The template describes the picture, the icon and the headline as plain Static items, and this
// override swaps in the classes that can draw them. OnInitDialog finds the picture and the icon by
// dynamic_cast, so without their cases here the casts would give null and both would stay blank.
// Each new window has the dialog as parent, which destroys it.
wxWindow* CPromptForARCS_CD_Dlg::CreateItem(const CItem& item, const wxRect& rect)
{
    switch (item.controlId) {
    case kPictureId: return new mfcx::CBitmapWnd(this, item.controlId, rect.GetPosition(), rect.GetSize());
    case kIconId: return new mfcx::CIconWnd(this, item.controlId, rect.GetPosition(), rect.GetSize());
    case kHeadlineId: {
        auto* headline = new mfcx::CBigBoldFontWnd;
        headline->Create(this, item.controlId, wxString(item.text), rect.GetPosition(), rect.GetSize());
        return headline;
    }
    default: return CDynamicDialog::CreateItem(item, rect);
    }
}

bool CPromptForARCS_CD_Dlg::TransferDataToWindow()
{
    auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(kFolderEditId));
    if (!edit)
        return false;
    // The notify window is set before the edit control is attached, so a report sent during
    // attachment already has a receiver.
    m_folder.SetNotifyWindow(this);
    mfcx::DDX_FolderNameCtrl(edit, m_folder);
    mfcx::DDX_FolderName(edit, m_typedText, false);
    return true;
}

bool CPromptForARCS_CD_Dlg::OnInitDialog()
{
    // Bound ahead of the base call, because setting up the controls also connects the folder
    // control, and a state message sent that early would otherwise find no handler.
    Bind(mfcx::EVT_MFCX_APP_MESSAGE, &CPromptForARCS_CD_Dlg::OnAppMessage, this);
    CDynamicDialog::OnInitDialog();
    SetTitle(TS(L"Find ARCS CD", kTitleLine));
    SetLine(kInsertTextId, m_rules.GetInsertText());
    if (auto* picture = dynamic_cast<mfcx::CBitmapWnd*>(FindWindow(kPictureId)))
        picture->SetBitmap(arcs::kCdPictureBitmap, 0, 0x00FFFFFFu);
    if (auto* icon = dynamic_cast<mfcx::CIconWnd*>(FindWindow(kIconId)))
        icon->SetIcon(arcs::kProgramIcon, {kIconSide, kIconSide}, mfcx::CIconWnd::kDrawNormal);
    // Replaces the longer headline of the template with this shorter one.
    if (wxWindow* headline = FindWindow(kHeadlineId))
        headline->SetLabel(wxString(TS(L"Update processing will continue automatically", kHeadlineLine)));
    // The remembered Chart CD folder was tried before the window was made.
    return true;
}

// A control that does not exist is passed over silently, so callers need not check for it.
void CPromptForARCS_CD_Dlg::SetLine(int id, const std::wstring& text)
{
    if (wxWindow* line = FindWindow(id))
        line->SetLabel(wxString(text));
}

void CPromptForARCS_CD_Dlg::OnAppMessage(wxCommandEvent& event)
{
    // Messages other than the folder state, such as kMsgFolderChange, are skipped so that other
    // handlers can still take them.
    if (event.GetId() != int(kMsgFolderState)) {
        event.Skip();
        return;
    }
    // The message's extra long carries the kind of report and its string the text that goes with
    // it.
    const CPromptForArcsCdRules::SStatusEffect effect =
        m_rules.OnFolderState(event.GetExtraLong(), event.GetString().ToStdWstring());
    // An unset line leaves the control as it was, while a set but empty one clears it. A report of
    // kind 0 with the text "Searching" therefore blanks the first line and shows "Searching" on
    // the second.
    if (effect.firstLine)
        SetLine(kFirstStatusId, *effect.firstLine);
    if (effect.secondLine)
        SetLine(kSecondStatusId, *effect.secondLine);
    if (effect.endWithOk)
        EndDialog(kEndOk);
}

bool CPromptForARCS_CD_Dlg::OnDialogButton(int id)
{
    // Neither button saves the dialog's data: the folder is the one last
    // reported by the folder control.
    switch (id) {
    // The button's id is 1, the same number as kEndOk, so it has to be turned into kEndSkip (7)
    // here; used directly as an end code it would read as a CD that was found.
    case kIdSkip:
        EndDialog(kEndSkip);
        return true;
    // Attempt returns the same code as a recognised CD, so the caller cannot tell them apart by
    // the result. It does not go through CheckCd, so the folder is neither compared with the
    // request nor stored as the CD's location.
    case kIdAttempt:
        EndDialog(kEndOk);
        return true;
    // Cancel is not handled here and is left to the base class.
    default: return false;
    }
}

} // namespace rasui
