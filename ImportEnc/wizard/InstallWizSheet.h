// The install wizard: the upgrade page when needed, the choice of the
// exchange set (a folder or a zip file, described as the user types), the
// install options and the installation itself. What the pages decide is
// senc/InstallWizard.h's; the sheet's page order is senc/WizardRules.h's.
#pragma once

#include "senc/InstallWizard.h"
#include "wizard/ImportEncWizSheets.h"

#include <mfcx/FileNameCtrl.h>
#include <mfcx/FolderNameCtrl.h>

#include <memory>
#include <string>

namespace s57ui {

// Declared ahead because the install page refers to the sheet, while the sheet's class needs the
// page classes first.
class CImportEnc_WizSheet;

class CImportEnc_WizPage_Begin : public mfcx::CXPropPage {
public:
    // The ids come in folder and zip pairs, and the code picks one of a pair by the radio choice.
    // They must differ within the page, since controls are looked up by id.
    static constexpr int kFolderEditId = 11121;
    static constexpr int kZipEditId = 11122;
    static constexpr int kFolderVolumeLineId = 11125;
    static constexpr int kZipVolumeLineId = 11126;
    static constexpr int kFolderDescriptionId = 11127;
    static constexpr int kZipDescriptionId = 11128;
    static constexpr int kFolderRadioId = 11229;
    static constexpr int kZipRadioId = 11230;
    // The controls' state messages.
    static constexpr uint32_t kMsgFolderState = 0x80C8;
    // Must differ from the folder's id, as WindowProc tells the two controls apart by nothing
    // else.
    static constexpr uint32_t kMsgZipState = 0x80C9;

    CImportEnc_WizPage_Begin(CImportEnc_WizSheet_Base& sheet, int folderIndex, int zipIndex);
    ~CImportEnc_WizPage_Begin() override;

    bool OnSetActive() override;
    int OnWizardNext() override;
    const CBeginChoice& GetChoice() const { return m_choice; }
    // The radio choice, as a click on either button makes it.
    void ChooseZip(bool zip);
    mfcx::CFolderNameCtrl& GetFolderCtrl() { return m_folderCtrl; }
    mfcx::CFileNameCtrl& GetZipCtrl() { return m_zipCtrl; }

protected:
    void CreateControls() override;
    bool ExchangeData(bool save) override;
    bool WindowProc(wxEvent& event) override;

private:
    void UpdateState();
    void ShowLines();

    // A plain reference, so the sheet has to outlive the page.
    CImportEnc_WizSheet_Base& m_sheet;
    mfcx::CFolderNameCtrl m_folderCtrl;
    // Written by a save only while the folder is chosen; OnWizardNext reads it after that save.
    // m_zipPath is its counterpart.
    std::wstring m_folderPath;
    mfcx::CFileNameCtrl m_zipCtrl;
    std::wstring m_zipPath;
    // Holds the radio choice together with the last report for each source, including the one not
    // chosen.
    CBeginChoice m_choice;
};

class CImportEnc_WizPage_Options2 : public mfcx::CXPropPage {
public:
    static constexpr int kPauseId = 11211;
    static constexpr int kEjectId = 11267;

    explicit CImportEnc_WizPage_Options2(CImportEnc_WizSheet_Base& sheet);
    ~CImportEnc_WizPage_Options2() override;

    bool OnSetActive() override;
    int OnWizardNext() override;
    int OnWizardBack() override;
    const SInstallSettings& GetSettings() const { return m_settings; }

protected:
    void CreateControls() override;
    bool ExchangeData(bool save) override;

private:
    void Save();

    CImportEnc_WizSheet_Base& m_sheet;
    // Read once at construction, updated from the check boxes by a save and written out when the
    // page is left by Next or Back.
    SInstallSettings m_settings;
};

class CImportEnc_WizPage_Install : public CManage_WizPage_Progress {
public:
    explicit CImportEnc_WizPage_Install(CImportEnc_WizSheet& sheet);
    ~CImportEnc_WizPage_Install() override;

    int OnWizardBack() override;
    CExchangeSetInstall& GetInstall() { return m_install; }
    // The import's completion (0 stopped, 1 all installed, 2 some failed).
    void OnImportFinished(int result);
    int GetLastResult() const { return m_lastResult; }

protected:
    void Run() override;

private:
    // The same sheet that the base class knows as m_sheet, kept under its full type because
    // PauseOnError and EjectAfterUse are declared only there.
    CImportEnc_WizSheet& m_installSheet;
    CExchangeSetInstall m_install;
    // Stays -1 until a first import has ended, so it can be told from a stopped run, which is 0.
    int m_lastResult = -1;
};

class CImportEnc_WizSheet : public CImportEnc_RuleSheet {
public:
    CImportEnc_WizSheet(int folderIndex, int zipIndex, const file::CFolderName& sencFolder,
                        mfcx::CSupportAction* supportAction);
    ~CImportEnc_WizSheet() override;

    // Reads the options page at the time of the call, so it gives what was last saved there and
    // not an unsaved click.
    bool PauseOnError() const { return m_options->GetSettings().pauseOnError; }
    bool EjectAfterUse() const { return m_options->GetSettings().ejectAfterUse; }

    // The pointers from these getters stay owned by the sheet and must not be deleted or kept
    // beyond it.
    CImportEnc_WizPage_Upgrade* GetUpgradePage() const { return m_upgrade.get(); }
    CImportEnc_WizPage_Begin* GetBeginPage() const { return m_begin.get(); }
    CImportEnc_WizPage_Options2* GetOptionsPage() const { return m_options.get(); }
    CImportEnc_WizPage_Install* GetInstallPage() const { return m_install.get(); }

private:
    std::shared_ptr<CImportEnc_WizPage_Upgrade> m_upgrade;
    std::shared_ptr<CImportEnc_WizPage_Begin> m_begin;
    std::shared_ptr<CImportEnc_WizPage_Options2> m_options;
    std::shared_ptr<CImportEnc_WizPage_Install> m_install;
};

} // namespace s57ui
