// The update-service wizard's own pages: the choice of the provider and of
// whether a failed cell stops the installation, and the download page that
// runs the update and offers Back and Finish at its end. What they decide
// and the run itself are senc/WizardRules.h's; the sheet that holds them
// is wizard/ImportEncWizSheets.h's.
#pragma once

#include "senc/WizardRules.h"
#include "wizard/ImportEncWizSheets.h"

#include <string>

class wxRadioButton;

namespace s57ui {

class CImportEnc_Nydra_WizPage_Options : public mfcx::CXPropPage {
public:
    // The page's settings are read here.
    explicit CImportEnc_Nydra_WizPage_Options(CImportEnc_WizSheet_Base& sheet);
    ~CImportEnc_Nydra_WizPage_Options() override;

    bool OnSetActive() override;
    // The choices are saved and written to the settings; on to the download.
    int OnWizardNext() override;

    // The checked button's provider (0 NOAA, 1 PRIMAR, anything else 2).
    int GetProvider() const;
    // The check box as it stands.
    bool IsPauseOnErrorChecked() const;
    // The radio index (-1 none) and the pause flag as last exchanged.
    int GetRadioIndex() const { return m_radioIndex; }
    bool GetPauseOnError() const { return m_pauseOnError; }
    // The instruction line and the wizard buttons for the buttons' state; a
    // click on any of them comes here.
    void UpdateControls();

protected:
    void CreateControls() override;
    bool ExchangeData(bool save) override;

private:
    // The radio index the controls show, -1 for none.
    int CheckedIndex() const;
    void SaveSettings();

    CImportEnc_WizSheet_Base& m_sheet;
    int m_radioIndex = -1;
    bool m_pauseOnError = false;
    // A hidden member of the group: checked, no provider button is (the
    // toolkit's radio groups always have one checked).
    wxRadioButton* m_noneButton = nullptr;
};

class CImportEnc_Nydra_WizPage_Download : public CManage_WizPage_Progress {
public:
    CImportEnc_Nydra_WizPage_Download(CImportEnc_Nydra_WizSheet& sheet, const std::wstring& serviceAddress);
    ~CImportEnc_Nydra_WizPage_Download() override;

    int OnWizardBack() override;
    // The page's end of a run (0 cancelled, 1 succeeded, 2 failed): the
    // changed flag, Back and Finish, the instruction line, the running state
    // left. The run has released the lock and the log by then.
    void Finish(int outcome);

    CUpdateServiceDownload& GetDownload() { return m_download; }
    int GetLastOutcome() const { return m_download.GetLastOutcome(); }
    const std::wstring& GetServiceAddress() const { return m_serviceAddress; }

protected:
    void Run() override;

private:
    CImportEnc_Nydra_WizSheet& m_nydraSheet;
    std::wstring m_serviceAddress;
    CUpdateServiceDownload m_download;
};

} // namespace s57ui
