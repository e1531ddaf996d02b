// ImportEnc's wizard sheets and the pages they share: the sheet base (the
// SENC, the chosen source, the changed flag the cell manager reads), the
// progress page base on which the work pages run, the upgrade page, and the
// delete and update-service sheets. Page order, instruction lines and the
// start page are senc/WizardRules.h's; the deletion is senc/CellDeletion.h's.
#pragma once

#include "senc/WizardRules.h"

#include <file/FileName.h>
#include <mfcx/SupportAction.h>
#include <mfcx/XPropSheet.h>
#include <qvxui/WorkProgressPropPage.h>
#include <mfcx/WorkPageRun.h>
#include <s57/store/CellDirectory.h>

#include <memory>
#include <string>
#include <vector>

namespace s57ui {

// Every page caption: "ENC Velmora - " and the page's own words.
std::wstring WizardPageCaption(const wchar_t* words, const wchar_t* unit, int line);

// The instruction line, on every page.
constexpr int kInstructionLineId = 11111;
// The wizards' icon.
constexpr uint32_t kWizardIconId = 11247;
// The pages' size in pixels and the width of their controls.
constexpr int kWizardPageWidth = 480;
constexpr int kWizardPageHeight = 340;
constexpr int kWizardControlWidth = kWizardPageWidth - 24;
// The height of a label of one line.
constexpr int kWizardLineHeight = 18;

// The item's text, when the item exists and reads otherwise.
void SetItemText(wxWindow* parent, int id, const std::wstring& text);
// The height the label's text needs broken into lines at the label's width
// (0 for no text).
int WrappedLabelHeight(wxWindow& label);
// Places the labels one below the other from top, each as tall as its text
// needs and gap apart; an empty one takes no room. Their left edges and
// widths stay.
void StackLabels(wxWindow* parent, const std::vector<int>& ids, int top, int gap);

class CImportEnc_WizSheet_Base : public mfcx::CXPropSheet {
public:
    // What the Begin page chose.
    enum ESourceKind { kSourceSet = 0, kSourceSets = 1, kSourceZip = 2, kSourceNone = 3 };

    // The parent is the thread's main window.
    CImportEnc_WizSheet_Base(const file::CFolderName& sencFolder, mfcx::CSupportAction* supportAction);
    ~CImportEnc_WizSheet_Base() override;

    virtual int NextPage(int page) = 0;
    virtual int PreviousPage(int page) = 0;
    virtual std::wstring InstructionText(int page) = 0;

    bool OnInitDialog() override;
    int GetStartPage() const override { return m_startPage; }

    const file::CFolderName& GetSencFolder() const { return m_sencFolder; }
    mfcx::CSupportAction* GetSupportAction() const { return m_supportAction; }
    int GetSourceKind() const { return m_sourceKind; }
    void SetSourceKind(int kind) { m_sourceKind = kind; }
    const std::wstring& GetSourcePath() const { return m_sourcePath; }
    void SetSourcePath(const std::wstring& path) { m_sourcePath = path; }
    // Set by a work page once it may have changed the SENC.
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

protected:
    // Once the pages are added: the upgrade page when the SENC's schema
    // warning asks for it, else the page of the first working template.
    void ChooseStartPage(int firstWorkingPage);

private:
    int m_sourceKind = kSourceNone;
    std::wstring m_sourcePath;
    bool m_changed = false;
    file::CFolderName m_sencFolder;
    mfcx::CSupportAction* m_supportAction;
    int m_startPage = 0;
};

// A sheet whose page order and lines are one of the rule tables.
class CImportEnc_RuleSheet : public CImportEnc_WizSheet_Base {
public:
    CImportEnc_RuleSheet(EWizard wizard, const file::CFolderName& sencFolder, mfcx::CSupportAction* supportAction)
        : CImportEnc_WizSheet_Base(sencFolder, supportAction), m_wizard(wizard)
    {
    }
    int NextPage(int page) override { return WizardNextPage(m_wizard, page); }
    int PreviousPage(int page) override { return WizardPreviousPage(m_wizard, page); }
    std::wstring InstructionText(int page) override { return WizardInstructionText(m_wizard, page); }

private:
    EWizard m_wizard;
};

// The base of the work pages: the work (Run) starts once the page is shown
// and runs on this thread as mfcx::CWorkPageRun says (its window steps as
// qvxui/WorkProgressPropPage.h carries them out), the log view with
// tab stops at 1200 and 1400 twips; a problem the work hands the monitor is
// shown in the error dialog "Failed to install cell.". Each Run handles
// its own failures.
class CManage_WizPage_Progress : public qvxui::CWorkProgressPropPage<mfcx::CWorkPageRun> {
public:
    static constexpr uint32_t kMsgStartWork = 0x8000;
    static constexpr uint32_t kProblemIconId = 11147;
    // The error dialog's title and its text resource.
    static constexpr uint32_t kProblemTitleId = 11069;
    static constexpr const wchar_t* kProblemTitle = L"Failed to install cell.";

    CManage_WizPage_Progress(CImportEnc_WizSheet_Base& sheet, uint32_t templateId, const std::wstring& caption);
    ~CManage_WizPage_Progress() override;

    // The start message's handling: the whole run around Run.
    void OnStartWork();

protected:
    virtual void Run() = 0;
    // For work that goes on after Run returns (the import on its threads):
    // Run calls ContinueAfterRun, and the work's completion EndOfWork.
    void ContinueAfterRun() { m_continues = true; }
    void EndOfWork();
    // The progress page's controls, the log view over the top.
    void CreateControls() override;
    bool WindowProc(wxEvent& event) override;
    void SetInstructionLine(const std::wstring& text);
    CImportEnc_WizSheet_Base& m_sheet;

private:
    mfcx::CXPropSheet* WorkSheet() const override;
    void PostStartWork() override;
    int ShowProblem(bool ask, const env::CExceptionBase& e, const env::CContextTrail& trail) override;

    bool m_continues = false;
};

// Tells the user that the work will upgrade an older SENC (Next), or that a
// newer SENC cannot be updated (Finish only). Changes nothing itself.
class CImportEnc_WizPage_Upgrade : public mfcx::CXPropPage {
public:
    static constexpr int kProgramIconId = 11082;
    static constexpr int kWarningIconId = 11138;
    static constexpr int kTitleId = 11133;
    static constexpr int kFirstLineId = 11134;

    explicit CImportEnc_WizPage_Upgrade(CImportEnc_WizSheet_Base& sheet);
    ~CImportEnc_WizPage_Upgrade() override;

    bool OnSetActive() override;
    int OnWizardNext() override;
    const SSencUpgradeState& GetState() const { return m_state; }

protected:
    void CreateControls() override;
    // After the anchors' layout of a new size the lines are stacked again.
    bool WindowProc(wxEvent& event) override;

private:
    void StackLines();

    CImportEnc_WizSheet_Base& m_sheet;
    SSencUpgradeState m_state;
};

class CImportEnc_WizSheet_Delete;

class CImportEnc_WizPage_ConfirmDelete : public mfcx::CXPropPage {
public:
    static constexpr int kWarningLineId = 11134;

    explicit CImportEnc_WizPage_ConfirmDelete(CImportEnc_WizSheet_Base& sheet);
    ~CImportEnc_WizPage_ConfirmDelete() override;

    bool OnSetActive() override;
    int OnWizardNext() override;

protected:
    void CreateControls() override;

private:
    CImportEnc_WizSheet_Base& m_sheet;
};

// Removes the chosen cells, rebuilds the directory and offers Finish.
class CImportEnc_WizPage_Delete : public CManage_WizPage_Progress {
public:
    CImportEnc_WizPage_Delete(CImportEnc_WizSheet_Base& sheet,
                              std::vector<std::shared_ptr<const s57::CCellDirectoryEntry>> cells);
    ~CImportEnc_WizPage_Delete() override;

    int OnWizardBack() override;

protected:
    void Run() override;

private:
    std::vector<std::shared_ptr<const s57::CCellDirectoryEntry>> m_cells;
};

class CImportEnc_WizSheet_Delete : public CImportEnc_RuleSheet {
public:
    CImportEnc_WizSheet_Delete(const std::vector<std::shared_ptr<const s57::CCellDirectoryEntry>>& cells,
                               const file::CFolderName& sencFolder, mfcx::CSupportAction* supportAction);
    ~CImportEnc_WizSheet_Delete() override;

    CImportEnc_WizPage_Upgrade* GetUpgradePage() const { return m_upgrade.get(); }
    CImportEnc_WizPage_ConfirmDelete* GetConfirmPage() const { return m_confirm.get(); }
    CImportEnc_WizPage_Delete* GetDeletePage() const { return m_delete.get(); }

private:
    std::shared_ptr<CImportEnc_WizPage_Upgrade> m_upgrade;
    std::shared_ptr<CImportEnc_WizPage_ConfirmDelete> m_confirm;
    std::shared_ptr<CImportEnc_WizPage_Delete> m_delete;
};

class CImportEnc_Nydra_WizPage_Options;
class CImportEnc_Nydra_WizPage_Download;

// The update-service wizard: its upgrade page, then the provider's options
// and the download (wizard/NydraWizPages.h).
class CImportEnc_Nydra_WizSheet : public CImportEnc_RuleSheet {
public:
    CImportEnc_Nydra_WizSheet(const file::CFolderName& sencFolder, mfcx::CSupportAction* supportAction,
                              const std::wstring& serviceAddress);
    ~CImportEnc_Nydra_WizSheet() override;

    CImportEnc_WizPage_Upgrade* GetUpgradePage() const { return m_upgrade.get(); }
    CImportEnc_Nydra_WizPage_Options* GetOptionsPage() const { return m_options.get(); }
    CImportEnc_Nydra_WizPage_Download* GetDownloadPage() const { return m_download.get(); }
    const std::wstring& GetServiceAddress() const { return m_serviceAddress; }

    // The download page's two questions, answered by the options page: the
    // "Pause on error" check box as it stands, and the chosen provider.
    bool PauseOnError() const;
    int GetProvider() const;

private:
    std::shared_ptr<CImportEnc_WizPage_Upgrade> m_upgrade;
    std::shared_ptr<CImportEnc_Nydra_WizPage_Options> m_options;
    std::shared_ptr<CImportEnc_Nydra_WizPage_Download> m_download;
    std::wstring m_serviceAddress;
};

} // namespace s57ui
