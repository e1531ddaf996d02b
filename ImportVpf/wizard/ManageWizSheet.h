// The VPF importer's wizard: the program's main window, a modeless wizard
// sheet owning its pages. It first settles which VENC to work on (Find
// VENC, left out when the folder given at start is a VENC already), then
// asks whether to install a database or apply updates (Choose Action), then
// where the database or the updates are (Find Database, Find Updates), and
// does the work (Install, Update). Its
// decisions are venc/VencWizardRules.h's.
#pragma once

#include "venc/VencFolderName.h"
#include "venc/VencLog.h"
#include "venc/VencWizardRules.h"
#include "wizard/WizPageFindSource.h"
#include "wizard/WizPageWork.h"

#include <mfcx/FolderNameCtrl.h>
#include <mfcx/SupportAction.h>
#include <mfcx/XPropSheet.h>
#include <mfcx/XRichEditCtrl.h>
#include <winx/Ticker.h>

#include <wx/weakref.h>

#include <memory>
#include <string>

namespace env {
class CExceptionBase;
}

namespace vpf {

class CManage_WizSheet;

// Sets the text of a page's item (none: nothing).
void SetItemText(wxWindow* parent, int id, const std::wstring& text);

// The pages' size, and the width of their controls.
constexpr int kVencPageWidth = 424;
constexpr int kVencPageHeight = 328;
// The prompt line at the bottom of every page.
constexpr int kPromptLineId = 24009;
// The icon of the pages' error dialogs.
constexpr uint16_t kVencErrorIcon = 24002;

class CWizPage_Find_Venc : public mfcx::CXPropPage, public mfcx::CFolderCtrlInterface {
public:
    static constexpr int kFolderEditId = 24018;
    static constexpr int kDescriptionId = 24004;

    CWizPage_Find_Venc(CManage_WizSheet& sheet, const CVencFolderName& startFolder, int vencFolderIndex,
                       mfcx::CSupportAction* supportAction);
    ~CWizPage_Find_Venc() override;

    bool OnSetActive() override;
    bool OnKillActive() override;
    int OnWizardNext() override;
    void OnTik(winx::TickerIndex<1>);
    // A mounted file system came or went: look again soon.
    void OnDeviceChange(uintptr_t kind);

    // Looks at the typed folder: the description, the Next button, the
    // prompt.
    void Check();
    // The run logs for the VENC taken (the first one of the run only).
    void EnableLoggingInternal(const CVencFolderName& venc);

    const CVencFolderName& GetVencFolder() const { return m_venc; }
    const CVencLogs& GetLogs() const { return m_logs; }
    const SVencFolderState& GetState() const { return m_state; }
    mfcx::CFolderNameCtrl& GetFolderCtrl() override { return m_folder; }
    mfcx::CXRichEditCtrl* GetDescription() const { return m_description.get(); }
    winx::CTicker_Base& GetTicker() { return m_ticker; }

protected:
    void CreateControls() override;
    bool ExchangeData(bool save) override;
    bool WindowProc(wxEvent& event) override;

private:
    CManage_WizSheet& m_sheet;
    CVencFolderName m_venc;
    wxWeakRef<mfcx::CXRichEditCtrl> m_description;
    mfcx::CSupportAction* m_supportAction;
    CVencLogs m_logs;
    mfcx::CFolderNameCtrl m_folder;
    std::wstring m_folderText;
    winx::CTicker<1, CWizPage_Find_Venc> m_ticker;
    SVencFolderState m_state;
    // Whether the folder control reported the typed folder as existing at
    // the last check.
    bool m_reportedExisting = false;
};

class CWizPage_Choose_Action : public mfcx::CXPropPage {
public:
    static constexpr int kInstallId = 24007;
    static constexpr int kUpdateId = 24008;

    explicit CWizPage_Choose_Action(CManage_WizSheet& sheet);
    ~CWizPage_Choose_Action() override;

    bool OnSetActive() override;
    int OnWizardBack() override;
    int OnWizardNext() override;

    // 0 install a database, 1 apply updates.
    int GetAction() const { return m_action; }

protected:
    void CreateControls() override;
    bool ExchangeData(bool save) override;

private:
    void ShowPrompt();

    CManage_WizSheet& m_sheet;
    int m_action = kActionInstall;
};

// The named folders the source pages remember their choices under.
struct SSourceFolderIndices {
    int installFolder = 0;
    int installZip = 3;
    int updateFolder = 2;
    int updateZip = 4;
};

class CManage_WizSheet : public mfcx::CXPropSheet {
public:
    CManage_WizSheet(int installFolderIndex, int installZipIndex, int vencFolderIndex, int updateFolderIndex,
                     int updateZipIndex, mfcx::CSupportAction* supportAction, const CVencFolderName& startFolder);
    ~CManage_WizSheet() override;

    // The page Next or Back leads to from a page, 0 for none; the prompt
    // line of a page (empty for an unknown one).
    int GetNextPage(int templateId) const;
    int GetPreviousPage(int templateId) const;
    std::wstring GetPrompt(int templateId) const;
    const CVencFolderName& GetVencFolder() const { return m_findVenc->GetVencFolder(); }
    // Whether the Find VENC page is the wizard's first page.
    bool HasPageOne() const { return m_pageOne; }
    const SSourceFolderIndices& GetSourceFolderIndices() const { return m_sources; }
    // What the source pages accepted: the database root and its name, the
    // folder of the update files.
    std::wstring GetInstallFolder() const { return m_findDatabase->GetInstallFolder(); }
    std::wstring GetDatabaseName() const { return m_findDatabase->GetDatabaseName(); }
    std::wstring GetInstallSourceName() const { return m_findDatabase->GetInstallSourceName(); }
    std::wstring GetUpdatesFolder() const { return m_findUpdates->GetUpdatesFolder(); }

    // Shows a failure caught on a page in the error dialog.
    void ShowCaughtError(const env::CExceptionBase& failure);
    mfcx::CSupportAction* GetSupportAction() const { return m_supportAction; }

    bool OnInitDialog() override;
    void PostNcDestroy() override;

    const std::shared_ptr<CWizPage_Find_Venc>& GetFindVencPage() const { return m_findVenc; }
    const std::shared_ptr<CWizPage_Choose_Action>& GetChooseActionPage() const { return m_chooseAction; }
    const std::shared_ptr<CWizPage_Find_Database>& GetFindDatabasePage() const { return m_findDatabase; }
    const std::shared_ptr<CWizPage_Find_Updates>& GetFindUpdatesPage() const { return m_findUpdates; }
    const std::shared_ptr<CWizPage_Install>& GetInstallPage() const { return m_install; }
    const std::shared_ptr<CWizPage_Update>& GetUpdatePage() const { return m_update; }

private:
    void OnAppMessage(wxCommandEvent& event);

    mfcx::CSupportAction* m_supportAction;
    SSourceFolderIndices m_sources;
    std::shared_ptr<CWizPage_Find_Venc> m_findVenc;
    std::shared_ptr<CWizPage_Choose_Action> m_chooseAction;
    std::shared_ptr<CWizPage_Find_Database> m_findDatabase;
    std::shared_ptr<CWizPage_Find_Updates> m_findUpdates;
    std::shared_ptr<CWizPage_Install> m_install;
    std::shared_ptr<CWizPage_Update> m_update;
    bool m_pageOne = false;
};

} // namespace vpf
