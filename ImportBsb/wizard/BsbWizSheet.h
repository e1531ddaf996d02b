// The BSB wizard: the program's main window, a modeless wizard sheet owning
// its pages. Its decisions are rasui::CBsbWizardState's (bsb/BsbWizard.h);
// the store pages and the sheet's skeleton are the raster importers' shared
// ones (rasui/RasterWizSheet.h).
#pragma once

#include "bsb/BsbWizard.h"

#include <mfcx/FolderNameCtrl.h>
#include <mfcx/SupportAction.h>
#include <mfcx/XPropSheet.h>
#include <mfcx/XListCtrl.h>
#include <rasui/Manage_WizPage_Progress.h>
#include <rasui/RasterWizSheet.h>
#include <rasui/SourceFolderPage.h>
#include <rasui/StorePageWindows.h>

#include <wx/weakref.h>

#include <memory>
#include <string>

namespace rasui {

class CImportBsb_WizSheet;

// The size of the program's own pages, wide enough for the chart list's
// eight columns, and the width of their controls.
constexpr int kBsbPageWidth = 640;
constexpr int kBsbPageHeight = 320;
constexpr int kBsbControlWidth = kBsbPageWidth - 24;

using CImportBsb_WizPage_FindRenc = CStoreFolderPage;
using CImportBsb_WizPage_Upgrade = CStoreUpgradePage;

// The source folder: a BSB CD or the folder that holds the BSB charts.
class CImportBsb_WizPage_Begin : public CSourceFolderPage {
public:
    static constexpr int kTypeLineId = 26025;
    static constexpr int kInfoLineId = 26027;

    CImportBsb_WizPage_Begin(CImportBsb_WizSheet& sheet, int namedFolderIndex);
    ~CImportBsb_WizPage_Begin() override;

    // The wizard's choices of a source are forgotten.
    bool OnSetActive() override;
    int OnWizardNext() override;
    int OnWizardBack() override;
    void RefreshDescription();
    const SBsbSourceDescription& GetDescription() const { return m_description; }

protected:
    void CreateControls() override;
    bool ExchangeData(bool save) override;
    void ShowOnActivation() override { SetButtons(); }
    void LookAtFolder() override;

private:
    void SetButtons();

    CImportBsb_WizSheet& m_sheet;
    std::wstring m_folderText;
    SBsbSourceDescription m_description;
};

// The chart list: the source scanned when the page is shown, one row per
// base and update, sorted by header clicks; Next hands the selection on.
class CImportBsb_WizPage_Select : public CManage_WizPage_Progress {
public:
    static constexpr int kListId = 26022;
    static constexpr int kSelectLineId = 26171;
    static constexpr uint32_t kImageStripId = 26046;

    CImportBsb_WizPage_Select(CImportBsb_WizSheet& sheet, mfcx::CSupportAction* supportAction);
    ~CImportBsb_WizPage_Select() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardNext() override;
    int OnWizardBack() override;

    mfcx::CXListCtrl* GetList() const { return m_list.get(); }
    const CBsbSelectList& GetRows() const { return m_rows; }
    // The selected rows, in row order.
    std::vector<size_t> GetSelectedRows() const;

protected:
    void CreateControls() override;
    void Run() override;

private:
    void FillList();
    void ShowRows();
    void SetButtons();
    void OnColumnClick(wxListEvent& event);
    void OnSelectionChanged(wxListEvent& event);
    void OnDoubleClick(wxListEvent& event);

    CImportBsb_WizSheet& m_sheet;
    wxWeakRef<mfcx::CXListCtrl> m_list;
    CBsbSelectList m_rows;
};

// The run: the portfolio of the chosen bases and updates on the store.
class CImportBsb_WizPage_Install : public CManage_WizPage_Progress {
public:
    CImportBsb_WizPage_Install(CImportBsb_WizSheet& sheet, mfcx::CSupportAction* supportAction);
    ~CImportBsb_WizPage_Install() override;

    int OnWizardNext() override;
    int OnWizardBack() override;

protected:
    void CreateControls() override;
    void Run() override;

private:
    CImportBsb_WizSheet& m_sheet;
};

class CImportBsb_WizPage_Options : public mfcx::CXPropPage {
public:
    static constexpr int kScaleId = 26047;
    static constexpr int kAntiAliasId = 26048;
    static constexpr int kPauseId = 26049;

    explicit CImportBsb_WizPage_Options(CImportBsb_WizSheet& sheet);
    ~CImportBsb_WizPage_Options() override;

    bool OnSetActive() override;
    int OnWizardNext() override;
    int OnWizardBack() override;

protected:
    void CreateControls() override;
    bool ExchangeData(bool save) override;

private:
    CImportBsb_WizSheet& m_sheet;
};

class CImportBsb_WizSheet : public CRasterWizSheet<CBsbWizardState> {
public:
    CImportBsb_WizSheet(int sourceFolderIndex, int storeFolderIndex, mfcx::CSupportAction* supportAction,
                        const std::wstring& storeFolder);
    ~CImportBsb_WizSheet() override;

    // The end of the store's run logs, which EnableLogging opens for a
    // chart-source kind.
    void DisableLogging() { m_state.DisableLogging(); }
    bool HasSourceFolder() const { return m_state.HasSourceFolder(); }
    bool GetScaleTo200Microns() const { return m_state.scaleTo200Microns; }
    bool GetAntiAlias() const { return m_state.antiAlias; }
    bool GetPauseOnError() const { return m_state.pauseOnError; }

    const std::shared_ptr<CImportBsb_WizPage_Begin>& GetBeginPage() const { return m_begin; }
    const std::shared_ptr<CImportBsb_WizPage_Select>& GetSelectPage() const { return m_select; }
    const std::shared_ptr<CImportBsb_WizPage_Options>& GetOptionsPage() const { return m_options; }
    const std::shared_ptr<CImportBsb_WizPage_Install>& GetInstallPage() const { return m_install; }

private:
    std::shared_ptr<CImportBsb_WizPage_Begin> m_begin;
    std::shared_ptr<CImportBsb_WizPage_Select> m_select;
    std::shared_ptr<CImportBsb_WizPage_Options> m_options;
    std::shared_ptr<CImportBsb_WizPage_Install> m_install;
};

} // namespace rasui
