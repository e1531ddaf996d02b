// The SENC folder dialog of ImportEnc's start: the user types or browses to
// a folder; the status line says, as the folder control checks the typed
// folder, whether it is a usable SENC (senc/SencStartup.h decides); OK on a
// folder that is not a SENC yet makes an empty SENC there with its scheme
// certificates. The folder taken is remembered in the control's named
// folder. While the dialog is open it holds the program's name, so a second
// copy started meanwhile brings it to the front.
#pragma once

#include <mfcx/DynamicDialog.h>
#include <mfcx/FolderNameCtrl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace winx {
class CApplicationMutex;
}

namespace s57ui {

class CSencFolderDlg : public mfcx::CDynamicDialog {
public:
    static constexpr uint32_t kTemplateId = 11212;
    static constexpr int kFolderEditId = 11222;
    static constexpr int kStatusId = 11223;
    static constexpr int kChartsIconId = 11230;
    static constexpr int kFolderIconId = 11231;
    static constexpr uint16_t kChartsIcon = 11247;
    static constexpr uint16_t kFolderIcon = 11248;
    // The folder control's state message (WM_USER + 1) and change message.
    static constexpr uint32_t kMsgFolderState = 0x401;
    static constexpr uint32_t kMsgFolderChange = 0x402;
    // DoModal's end once a folder was taken (Cancel gives 2).
    static constexpr int kEndAccepted = 7;

    CSencFolderDlg(bool mayCreate, bool acceptReadOnly, int namedFolderIndex,
                   const std::optional<std::wstring>& instanceName, wxWindow* parent = nullptr);
    ~CSencFolderDlg() override;

    bool OnInitDialog() override;
    // The folder taken (after DoModal).
    const std::wstring& GetFolder() const { return m_folderText; }
    mfcx::CFolderNameCtrl& GetFolderCtrl() { return m_folder; }
    // The status line and OK for the folder as the control reports it.
    void UpdateStatus(const std::wstring& controlMessage);

    static CTemplate MakeTemplate();

protected:
    wxWindow* CreateItem(const CItem& item, const wxRect& rect) override;
    bool TransferDataToWindow() override;
    bool OnDialogButton(int id) override;

private:
    void OnAppMessage(wxCommandEvent& event);
    void OnOk();
    // Stores the chosen folder for the next start; says plainly when it
    // could not be stored, and why.
    void RememberFolder();

    mfcx::CFolderNameCtrl m_folder;
    std::wstring m_folderText;
    int m_namedFolderIndex;
    bool m_mayCreate;
    bool m_acceptReadOnly;
    std::unique_ptr<winx::CApplicationMutex> m_instance;
};

} // namespace s57ui
