// The support message dialog: the error report followed by the program's
// information text, sent in an e-mail, saved in a text file, printed on the
// default printer or copied to the clipboard. A click on an action's icon
// chooses it. The e-mail choice is preselected when the desktop can compose
// mail, else the save choice.
#pragma once

#include <mfcx/ApplicationInformation.h>
#include <mfcx/DynamicDialog.h>
#include <qvxui/SupportMessage.h>

#include <memory>
#include <string>

namespace mfcx {
class CFileSaveDialog;
}

namespace qvxui {

class CSupportMessageDlg : public mfcx::CDynamicDialog {
public:
    enum EChoice { kChoiceMail = 0, kChoiceSave = 1, kChoicePrint = 2, kChoiceCopy = 3 };
    static constexpr int kFirstRadioId = 23388;
    static constexpr int kFirstIconId = 23392;
    static constexpr int kFirstIconResource = 23398;

    // information is kept, not owned; null gives an empty information text.
    CSupportMessageDlg(const std::wstring& recipient, const std::wstring& message,
                       const mfcx::CApplicationInformation* information, wxWindow* parent);
    ~CSupportMessageDlg() override;

    bool OnInitDialog() override;
    // Moves the choice into the radio buttons, or (saving) takes it from
    // them.
    void DoDataExchange(bool saveAndValidate);
    // OK: takes the choice from the radio buttons and runs its action;
    // false (the dialog stays open) when the file dialog was cancelled.
    bool OnOK();
    // The toolkit's OK path: OnOK.
    bool TransferDataFromWindow() override { return OnOK(); }

    int GetChoice() const { return m_choice; }
    // Chooses an action and shows it in the radio buttons (an icon's click).
    void SetChoice(int choice);
    const std::wstring& GetRecipient() const { return m_recipient; }
    // What every action passes on: the message, then the information text.
    std::wstring GetText() const;
    // "%1 Support Message" with the program's description.
    std::wstring GetMessageTitle() const;
    const CMapiMailer& GetMailer() const { return m_mailer; }

protected:
    wxWindow* CreateItem(const CItem& item, const wxRect& rect) override;
    // The save dialog asked for the file (a test may answer it).
    virtual std::unique_ptr<mfcx::CFileSaveDialog> MakeSaveDialog() const;

private:
    void SendMail();
    bool SaveToFile();
    void PrintText();
    void CopyToClipboard();
    void OnIconClick(wxMouseEvent& event);

    int m_choice;
    std::wstring m_recipient;
    std::wstring m_message;
    const mfcx::CApplicationInformation* m_information;
    CMapiMailer m_mailer;
};

// Runs the support message modally without a parent (the support action's
// message dialog).
void RunSupportMessageDlg(const std::wstring& recipient, const std::wstring& errorText,
                          const mfcx::CApplicationInformation& information);
// Installs RunSupportMessageDlg as the message dialog of the programs'
// support action (CLocalSupportAction).
void InstallSupportMessageDialog();

} // namespace qvxui
