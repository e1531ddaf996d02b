// The CD prompt of an ARCS update run: names the CD wanted, lets the user
// insert it or browse to a folder holding it, closes by itself once the
// folder holds that CD (or a later issue of the Chart CD), and offers to
// skip the CD, to use a CD that is not the one asked for, or to abort the
// update. A Chart CD still in the folder where it was last found is taken
// without showing the dialog.
#pragma once

#include "wizard/PromptForArcsCdRules.h"

#include <mfcx/DynamicDialog.h>
#include <mfcx/FolderNameCtrl.h>

#include <cstdint>
#include <string>

namespace mfcx {
class CBitmapWnd;
class CIconWnd;
class CBigBoldFontWnd;
} // namespace mfcx

namespace rasui {

class CPromptForARCS_CD_Dlg : public mfcx::CDynamicDialog {
public:
    static constexpr uint32_t kTemplateId = 26143;
    static constexpr int kIdSkip = 1;
    static constexpr int kIdAttempt = 26181;
    static constexpr int kFolderEditId = 26162;
    static constexpr int kPictureId = 26163;
    static constexpr int kInsertTextId = 26164;
    static constexpr int kFirstStatusId = 26165;
    static constexpr int kSecondStatusId = 26166;
    static constexpr int kIconId = 26167;
    static constexpr int kHeadlineId = 26150;
    // The folder control's state and change messages (WM_APP + 200, + 100).
    static constexpr uint32_t kMsgFolderState = 0x80C8;
    static constexpr uint32_t kMsgFolderChange = 0x8064;
    // The end codes: the CD recognised or Attempt, Skip, Cancel.
    static constexpr int kEndOk = 1;
    static constexpr int kEndSkip = 7;
    static constexpr int kEndCancel = 2;

    // With eject set, the disc in the drive of the folder remembered for the
    // Update CD (named folder updateCdFolderIndex) is ejected first.
    CPromptForARCS_CD_Dlg(const std::wstring& requestedName, const pvc::CDateTime& requestedDate,
                          int updateCdFolderIndex, bool eject, wxWindow* parent,
                          ArcsCdReader reader = ReadArcsCdIdentity);
    ~CPromptForARCS_CD_Dlg() override;

    // IDOK at once, never shown, when a Chart CD's remembered folder still
    // holds it; otherwise the dialog runs.
    int DoModal() override;
    bool OnInitDialog() override;
    // The accepted folder when there is one, otherwise the typed folder.
    std::wstring GetFolder() const { return m_rules.GetFolder(); }

    CPromptForArcsCdRules& GetRules() { return m_rules; }
    mfcx::CFolderNameCtrl& GetFolderCtrl() { return m_folder; }
    bool WasEjectAttempted() const { return m_ejectAttempted; }

    // The CD prompt's template (dialog units), shown for the headless tests.
    static mfcx::CDynamicDialog::CTemplate MakeTemplate();

protected:
    wxWindow* CreateItem(const CItem& item, const wxRect& rect) override;
    bool OnDialogButton(int id) override;
    bool TransferDataToWindow() override;

private:
    void OnAppMessage(wxCommandEvent& event);
    void SetLine(int id, const std::wstring& text);

    mfcx::CFolderNameCtrl m_folder;
    CPromptForArcsCdRules m_rules;
    std::wstring m_typedText;
    bool m_ejectAttempted = false;
};

} // namespace rasui
