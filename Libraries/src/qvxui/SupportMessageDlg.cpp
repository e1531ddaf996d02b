/*
 * Offers a support message for mailing, saving, printing or copying, and carries out the choice on
 * OK. One number from 0 to 3 ties the parts together: it is the offset of a radio button, of the
 * icon beside it and the value of m_choice. SetChoice moves that number to the controls, and
 * DoDataExchange(true) reads it back before OnOK acts on it. The text and title are put together
 * afresh for each delivery. InstallSupportMessageDialog registers RunSupportMessageDlg as the way
 * in.
 */
#include <qvxui/SupportMessageDlg.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FolderOperations.h>
#include <mfcx/FileSaveDialog.h>
#include <mfcx/IconWnd.h>
#include <mfcx/MessageBox.h>
#include <mfcx/SimplePrint.h>
#include <plat/ComError.h>
#include <plat/MfcException.h>
#include <winx/Clipboard.h>

#include <wx/radiobut.h>
#include <wx/utils.h>

#include <exception>

namespace qvxui {

namespace {

constexpr const wchar_t* kSupportDlgUnit = L"SupportMessageDlg.cpp";
constexpr int kMailLine = 60;
constexpr int kSaveLine = 61;
constexpr int kPrintLine = 62;
constexpr int kCopyLine = 63;
constexpr int kOkLine = 64;
constexpr int kCancelLine = 65;
constexpr int kPlainTextLine = 70;
constexpr int kContainsLine = 71;
constexpr int kThingsLine = 72;
constexpr int kCaptionLine = 120;
constexpr int kSaveTitleLine = 200;
constexpr int kSaveFilterLine = 201;
// The printing failures' position, as support engineers know it.
constexpr int kPrintLine306 = 306;

// The first radio button's style has one bit more, 0x20000, than that of the three after it.
constexpr uint32_t kRadioFirstStyle = 0x30009;
constexpr uint32_t kRadioStyle = 0x10009;
constexpr uint32_t kIconFrameStyle = 0x107;
constexpr uint32_t kSeparatorStyle = 0x1010;
constexpr int kSupportIconSide = 32;

std::wstring TS(const wchar_t* text, int line)
{
    return env::TranslateText(text, kSupportDlgUnit, line);
}

mfcx::CDynamicDialog::CTemplate SupportTemplate()
{
    mfcx::CDynamicDialog::CTemplate t(0, 0, 256, 197);
    // The offsets added to r and i are the choice numbers that OnOK switches on. Reordering the
    // items here without changing the kChoice constants would make a button do another button's
    // work.
    const int r = CSupportMessageDlg::kFirstRadioId, i = CSupportMessageDlg::kFirstIconId;
    t.AddItem(TS(L"Send the Support Message in an e-mail", kMailLine), r, L"Button", kRadioFirstStyle, 56, 75, 148, 14,
              0, 0);
    t.AddItem(TS(L"Save the Support Message in a text file", kSaveLine), r + 1, L"Button", kRadioStyle, 56, 99, 148,
              14, 0, 0);
    t.AddItem(TS(L"Print the Support Message directly", kPrintLine), r + 2, L"Button", kRadioStyle, 56, 123, 148, 14,
              0, 0);
    t.AddItem(TS(L"Copy the Support Message to the clipboard", kCopyLine), r + 3, L"Button", kRadioStyle, 56, 148,
              184, 14, 0, 0);
    t.AddDefaultButton(TS(L"OK", kOkLine), 1, 70, 176, 50, 14, 0, 0, true);
    t.AddButton(TS(L"Cancel", kCancelLine), 2, 136, 176, 50, 14, 0, 0);
    // The icons come out at 72, 96, 120 and 145, each 3 units above its radio button at 75, 99,
    // 123 and 148. The last one needs the extra unit because its button sits 25 below the third,
    // not 24.
    for (int k = 0; k < 4; ++k)
        t.AddItem(L"", i + k, L"Static", kIconFrameStyle, 22, int16_t(72 + 24 * k + (k == 3 ? 1 : 0)), 21, 20, 0, 0);
    t.AddText(TS(L"Support Messages are always sent in plain text so that you can see exactly what information they "
                L"contain.",
                kPlainTextLine),
              -1, 6, 26, 242, 16, 0, 0);
    t.AddText(TS(L"A Support Message contains information which can be useful in finding and solving problems.",
                kContainsLine),
              -1, 6, 7, 242, 16, 0, 0);
    t.AddText(TS(L"There are several things that can be done with the Support Message:", kThingsLine), -1, 6, 56, 242,
              8, 0, 0);
    t.AddItem(L"", -1, L"Static", kSeparatorStyle, 26, 48, 162, 1, 0, 0);
    return t;
}

} // namespace

// The application information may be null; the text then goes out without the support part. It is
// not copied here, so it has to outlive the dialog. Mail is preselected only if a composer was
// found, otherwise saving is.
CSupportMessageDlg::CSupportMessageDlg(const std::wstring& recipient, const std::wstring& message,
                                       const mfcx::CApplicationInformation* information, wxWindow* parent)
    : CDynamicDialog(SupportTemplate(), parent),
      m_recipient(TrimRecipient(recipient)),
      m_message(message),
      m_information(information)
{
    m_choice = m_mailer.IsAvailable() ? kChoiceMail : kChoiceSave;
}

CSupportMessageDlg::~CSupportMessageDlg() = default;

wxWindow* CSupportMessageDlg::CreateItem(const CItem& item, const wxRect& rect)
{
    // The framed statics beside the choices are their icons.
    if (item.controlId >= kFirstIconId && item.controlId < kFirstIconId + 4)
        return new mfcx::CIconWnd(this, item.controlId, rect.GetPosition(), rect.GetSize());
    return CDynamicDialog::CreateItem(item, rect);
}

std::wstring CSupportMessageDlg::GetText() const
{
    return m_information ? SupportMessageText(m_message, *m_information) : m_message;
}

std::wstring CSupportMessageDlg::GetMessageTitle() const
{
    // Gives the title something to be formatted from when the dialog has no application
    // information.
    const mfcx::CApplicationInformation none;
    return SupportMessageTitle(m_information ? *m_information : none);
}

bool CSupportMessageDlg::OnInitDialog()
{
    CDynamicDialog::OnInitDialog();
    SetTitle(TS(L"Create a Support Message", kCaptionLine));
    for (int k = 0; k < 4; ++k)
        if (auto* icon = dynamic_cast<mfcx::CIconWnd*>(FindWindow(kFirstIconId + k))) {
            icon->SetIcon(uint16_t(kFirstIconResource + k), {kSupportIconSide, kSupportIconSide}, mfcx::CIconWnd::kDrawNormal);
            icon->Bind(wxEVT_LEFT_UP, &CSupportMessageDlg::OnIconClick, this);
        }
    // The mail choice is enabled even without a composer. Choosing it then makes Send answer
    // kMailUnavailable, which SendMail shows as a failure text.
    if (wxWindow* mail = FindWindow(kFirstRadioId))
        mail->Enable();
    mfcx::CPrintSystem* printing = mfcx::GetPrintSystem();
    // Printing is offered only when there is a print system and it has printer defaults.
    if (wxWindow* print = FindWindow(kFirstRadioId + kChoicePrint))
        print->Enable(printing && printing->HasPrinterDefaults());
    // Comes last, when the buttons have been found and enabled, and shows the choice made in the
    // constructor.
    SetChoice(m_choice);
    return true;
}

void CSupportMessageDlg::SetChoice(int choice)
{
    m_choice = choice;
    DoDataExchange(false);
}

// With false, m_choice is written to its radio button; with true, the selected button is read into
// m_choice. If no button is selected, m_choice keeps its value.
void CSupportMessageDlg::DoDataExchange(bool saveAndValidate)
{
    if (!saveAndValidate) {
        if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(kFirstRadioId + m_choice)))
            radio->SetValue(true);
        return;
    }
    for (int k = 0; k < 4; ++k)
        if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(kFirstRadioId + k)); radio && radio->GetValue())
            m_choice = k;
}

void CSupportMessageDlg::OnIconClick(wxMouseEvent& event)
{
    // The icon's id gives the choice: kFirstIconId + 2 selects choice 2, the same as its radio
    // button.
    if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()))
        SetChoice(window->GetId() - kFirstIconId);
    event.Skip();
}

// The buttons are read first, since a click on a radio button does not itself update m_choice. The
// only false answer comes from SaveToFile, when the file dialog is left without OK.
bool CSupportMessageDlg::OnOK()
{
    DoDataExchange(true);
    switch (m_choice) {
    case kChoiceMail: SendMail(); return true;
    case kChoiceSave: return SaveToFile();
    case kChoicePrint: PrintText(); return true;
    case kChoiceCopy: CopyToClipboard(); return true;
    default: return true;
    }
}

void CSupportMessageDlg::SendMail()
{
    // The inner block ends the busy cursor before a message box can open. Sending may hold the
    // dialog for as long as the mailer waits for its composer. A user's own abort is not reported
    // as a failure.
    uint32_t result = kMailSent;
    {
        wxBusyCursor wait;
        result = m_mailer.Send(m_recipient, GetMessageTitle(), GetText());
    }
    if (result != kMailSent && result != kMailUserAbort)
        mfcx::ShowMessageBox(MailFailureText(result), mfcx::kMbOk);
}

std::unique_ptr<mfcx::CFileSaveDialog> CSupportMessageDlg::MakeSaveDialog() const
{
    // Static, so that the characters handed over by c_str() still exist after this function has
    // returned the dialog.
    static const std::wstring filter = TS(L"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", kSaveFilterLine);
    return std::make_unique<mfcx::CFileSaveDialog>(TS(L"Save the support information to a file", kSaveTitleLine),
                                                   nullptr, filter.c_str(), -1, true, nullptr);
}

bool CSupportMessageDlg::SaveToFile()
{
    const file::CDirectorySaver keepFolder;
    const std::unique_ptr<mfcx::CFileSaveDialog> dialog = MakeSaveDialog();
    // Leaving the file dialog without OK gives false. A failed write gives true like a successful
    // one, after its reason has been shown.
    if (dialog->DoModal() != mfcx::CFileSaveDialog::kIdOk)
        return false;
    std::wstring reason;
    bool written = false;
    {
        wxBusyCursor wait;
        written = WriteSupportMessageFile(dialog->GetPathNameWithExtension(), GetText(), reason);
    }
    if (!written)
        mfcx::ShowMessageBox(WriteFailureText(reason), mfcx::kMbOk);
    return true;
}

// Two levels of try: the inner one turns platform and standard exceptions into env exceptions that
// carry a position, the outer one reduces these to a problem text. The message box comes after
// both, when the handlers are left and the busy cursor is gone.
void CSupportMessageDlg::PrintText()
{
    std::wstring problem;
    try {
        try {
            wxBusyCursor wait;
            mfcx::CTextPrinter printer(GetText());
            mfcx::CSimplePrint job(printer, GetMessageTitle(), false);
            job.Print(false);
            // The first handler that fits is taken, so file and archive exceptions stand before
            // the general CException, where their own kinds would be lost.
            return;
        } catch (const plat::mfc::CFileException& e) {
            throw env::CExceptionMFC_File(&e, kSupportDlgUnit, kPrintLine306);
        } catch (const plat::mfc::CArchiveException& e) {
            throw env::CExceptionMFC_Archive(&e, kSupportDlgUnit, kPrintLine306);
        } catch (const plat::mfc::CException& e) {
            throw env::CExceptionMFC(&e, kSupportDlgUnit, kPrintLine306);
        } catch (const plat::com::CComError& e) {
            throw env::CExceptionCOM(e, kSupportDlgUnit, kPrintLine306);
        } catch (const std::exception& e) {
            throw env::CExceptionSTL(e, kSupportDlgUnit, kPrintLine306);
        }
    } catch (const mfcx::CSimplePrint::CExceptionCancelled&) {
        env::TakeContextTrail(env::ThreadContextTrail());
        return;
    } catch (const env::CExceptionBase& e) {
        problem = e.GetProblem();
    }
    env::TakeContextTrail(env::ThreadContextTrail());
    mfcx::ShowMessageBox(problem, mfcx::kMbOk | mfcx::kMbIconError);
}

void CSupportMessageDlg::CopyToClipboard()
{
    wxBusyCursor wait;
    winx::CClipboard clipboard;
    clipboard.SetText(GetText());
}

void RunSupportMessageDlg(const std::wstring& recipient, const std::wstring& errorText,
                          const mfcx::CApplicationInformation& information)
{
    // The dialog gets the address of the caller's information, which stays valid because DoModal
    // ends before this function returns.
    CSupportMessageDlg dialog(recipient, errorText, &information, nullptr);
    dialog.DoModal();
}

void InstallSupportMessageDialog()
{
    CLocalSupportAction::SetMessageDialog(&RunSupportMessageDlg);
}

} // namespace qvxui
