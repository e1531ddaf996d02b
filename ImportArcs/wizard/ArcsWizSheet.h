// The ARCS wizard: the program's main window, a modeless wizard sheet owning
// its pages: the store folder (only when the store given at start is not a
// writable store), the store upgrade, the one-off chart directory, the run's
// options, the Update CD, the planning and the update. What the pages decide
// is rasui::CArcsWizardState's and the rules of wizard/ArcsWizardRules.h;
// the store pages and the sheet's skeleton are the raster importers' shared
// ones (rasui/RasterWizSheet.h).
#pragma once

#include "wizard/ArcsWizardRules.h"

#include "arcs/Portfolio_ARCS.h"

#include <mfcx/FolderNameCtrl.h>
#include <mfcx/SupportAction.h>
#include <mfcx/XPropSheet.h>
#include <rasui/Manage_WizPage_Progress.h>
#include <rasui/RasterWizSheet.h>
#include <rasui/SourceFolderPage.h>
#include <rasui/StorePageWindows.h>

#include <functional>
#include <memory>
#include <string>

namespace rasui {

class CImportArcs_WizSheet;

// The pages' common base: Next and Back lead where the sheet says for the
// page's template; Cancel closes the wizard.
class CImportArcs_WizPage : public mfcx::CXPropPage {
public:
    static constexpr int kBottomLineId = 26045;

    CImportArcs_WizPage(CImportArcs_WizSheet& sheet, const mfcx::SAnchorRow* anchors, int rowCount, int templateId,
                        const wchar_t* caption);
    int OnWizardNext() override;
    int OnWizardBack() override;

protected:
    // Back where its page is in the wizard, Next when asked.
    void SetButtons(bool next);
    CImportArcs_WizSheet& m_sheet;

private:
    int m_templateId;
};

// The shared store page, with a missing folder told apart.
class CImportArcs_WizPage_FindRenc : public CStoreFolderPage {
public:
    using CStoreFolderPage::CStoreFolderPage;

protected:
    SStoreFolderState Describe(const std::wstring& folder) override;
};

using CImportArcs_WizPage_Upgrade = CStoreUpgradePage;

class CImportArcs_WizPage_Charts : public CImportArcs_WizPage {
public:
    static constexpr int kNoteId = 26172;

    explicit CImportArcs_WizPage_Charts(CImportArcs_WizSheet& sheet);
    bool OnSetActive() override;
    // Builds the chart directory once, under the store's lock, in a
    // progress dialog.
    int OnWizardNext() override;

protected:
    void CreateControls() override;
};

class CImportArcs_WizPage_Options : public CImportArcs_WizPage {
public:
    static constexpr int kPauseId = 26157;
    static constexpr int kDeleteId = 26156;
    static constexpr int kEjectId = 26158;
    static constexpr int kExplanationId = 26141;

    // Reads the choices of the last run ("Install settings").
    explicit CImportArcs_WizPage_Options(CImportArcs_WizSheet& sheet);
    bool OnSetActive() override;
    // Both store the boxes before leaving.
    int OnWizardNext() override;
    int OnWizardBack() override;
    const std::wstring& GetExplanation() const { return m_explanation; }

protected:
    void CreateControls() override;
    bool ExchangeData(bool save) override;

private:
    bool Save();
    std::wstring m_explanation;
};

// The Update CD: the CD or the folder that holds it.
class CImportArcs_WizPage_SelectCD : public CSourceFolderPage {
public:
    static constexpr int kVolumeId = 26025;
    static constexpr int kDriveId = 26026;
    static constexpr int kDescriptionId = 26027;
    static constexpr int kFreeTextId = 26002;

    CImportArcs_WizPage_SelectCD(CImportArcs_WizSheet& sheet, int namedFolderIndex);
    ~CImportArcs_WizPage_SelectCD() override;
    int OnWizardNext() override;
    int OnWizardBack() override;
    // The lines and buttons for the typed folder.
    void RefreshDescription();
    const SArcsUpdateCdDescription& GetDescription() const { return m_description; }

protected:
    void CreateControls() override;
    bool ExchangeData(bool save) override;
    void ShowOnActivation() override { RefreshDescription(); }
    void LookAtFolder() override { RefreshDescription(); }

private:
    CImportArcs_WizSheet& m_sheet;
    SArcsUpdateCdDescription m_description;
};

// The working pages: the raster progress page with Next and Back by the
// page's template and Cancel closing the wizard.
class CImportArcs_WizPage_Progress : public CManage_WizPage_Progress {
public:
    static constexpr int kCdLineId = 26037;

    CImportArcs_WizPage_Progress(CImportArcs_WizSheet& sheet, const mfcx::SAnchorRow* anchors, int rowCount,
                                 int templateId, const wchar_t* caption);
    int OnWizardNext() override;
    int OnWizardBack() override;

protected:
    // The CD line (the planning page's), the action and the two bars with
    // their percentages, the log view and the bottom line.
    void CreateControls() override;
    void SetLine(int id, const std::wstring& text);
    CImportArcs_WizSheet& m_sheet;

private:
    int m_templateId;
};

class CImportArcs_WizPage_PreUpdate : public CImportArcs_WizPage_Progress {
public:
    // The plan, with the CD prompt behind its requests for CDs.
    class CPortfolio : public ras::CPortfolio_ARCS {
    public:
        CPortfolio(qvx::CProgressMonitor& monitor, const std::wstring& cdFolder, const std::wstring& storeFolder,
                   const pvc::CDateTime& deletionThreshold, int cdFolderIndex, bool ejectCd);
        int GetCdFolderIndex() const { return m_cdFolderIndex; }
        bool GetEjectCd() const { return m_ejectCd; }
        // Shows the CD prompt for the CD; the folder becomes the dialog's.
        void RequestCD(int32_t& answer, std::wstring& folder, const ras::CArcCdIdentity& cd) override;
        // The request's answer for the prompt's end: use the CD, skip it,
        // cancel the run; another end leaves the answer as it was.
        static void TakePromptEnd(int end, int32_t& answer);

    private:
        int m_cdFolderIndex;
        bool m_ejectCd;
    };

    explicit CImportArcs_WizPage_PreUpdate(CImportArcs_WizSheet& sheet);
    ~CImportArcs_WizPage_PreUpdate() override;
    // Deletes the plan (and so frees the store's lock).
    int OnWizardBack() override;
    CPortfolio* GetPlan() const { return m_plan.get(); }
    // The clock of the deletion threshold; tests fix it.
    void SetClock(std::function<pvc::CDateTime()> clock) { m_clock = std::move(clock); }

protected:
    void Run() override;

private:
    std::unique_ptr<CPortfolio> m_plan;
    std::function<pvc::CDateTime()> m_clock;
};

class CImportArcs_WizPage_Update : public CImportArcs_WizPage_Progress {
public:
    explicit CImportArcs_WizPage_Update(CImportArcs_WizSheet& sheet);
    ~CImportArcs_WizPage_Update() override;

    // How the plan is carried out; the portfolio run unless set.
    using CRunner = std::function<void(ras::CPortfolio_ARCS& plan, qvx::CProgressMonitor& monitor)>;
    void SetRunner(CRunner runner) { m_runner = std::move(runner); }

protected:
    void Run() override;

private:
    CRunner m_runner;
};

class CImportArcs_WizSheet : public CRasterWizSheet<CArcsWizardState, CImportArcs_WizPage_FindRenc> {
public:
    // The named folders of the Update CD (0) and of the store (2).
    CImportArcs_WizSheet(double withdrawnDays, int cdFolderIndex, int storeFolderIndex,
                         mfcx::CSupportAction* supportAction, const std::wstring& storeFolder);
    ~CImportArcs_WizSheet() override;

    // The end of the store's run logs, which EnableLogging opens for the
    // Update CD's series.
    void DisableLogging() { m_state.DisableLogging(); }

    std::wstring GetCdFolder() const { return m_state.cdFolder; }
    bool GetDeleteWithdrawn() const { return m_state.options.deleteWithdrawn; }
    bool GetPauseOnError() const { return m_state.options.pauseOnError; }
    bool GetEjectCd() const { return m_state.options.ejectCd; }
    CImportArcs_WizPage_PreUpdate::CPortfolio* GetPlan() const { return m_preUpdate->GetPlan(); }
    int GetCdFolderIndex() const { return m_cdFolderIndex; }

    const std::shared_ptr<CImportArcs_WizPage_Charts>& GetChartsPage() const { return m_charts; }
    const std::shared_ptr<CImportArcs_WizPage_Options>& GetOptionsPage() const { return m_options; }
    const std::shared_ptr<CImportArcs_WizPage_SelectCD>& GetSelectCdPage() const { return m_selectCd; }
    const std::shared_ptr<CImportArcs_WizPage_PreUpdate>& GetPreUpdatePage() const { return m_preUpdate; }
    const std::shared_ptr<CImportArcs_WizPage_Update>& GetUpdatePage() const { return m_update; }

private:
    int m_cdFolderIndex;
    std::shared_ptr<CImportArcs_WizPage_Charts> m_charts;
    std::shared_ptr<CImportArcs_WizPage_Options> m_options;
    std::shared_ptr<CImportArcs_WizPage_SelectCD> m_selectCd;
    std::shared_ptr<CImportArcs_WizPage_PreUpdate> m_preUpdate;
    std::shared_ptr<CImportArcs_WizPage_Update> m_update;
};

} // namespace rasui
