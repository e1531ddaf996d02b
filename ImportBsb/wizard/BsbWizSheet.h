// The BSB wizard: the program's main window, a modeless wizard sheet owning
// its pages. Its decisions are rasui::CBsbWizardState's (bsb/BsbWizard.h);
// the store pages are the raster importers' shared ones.
#pragma once

#include "bsb/BsbWizard.h"

#include <mfcx/FolderNameCtrl.h>
#include <mfcx/SupportAction.h>
#include <mfcx/XPropSheet.h>
#include <mfcx/XListCtrl.h>
#include <rasui/Manage_WizPage_Progress.h>
#include <rasui/StorePageWindows.h>
#include <winx/Ticker.h>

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

class CImportBsb_WizPage_Begin : public mfcx::CXPropPage {
public:
    static constexpr int kFolderEditId = 26021;
    static constexpr int kTypeLineId = 26025;
    static constexpr int kInfoLineId = 26027;
    static constexpr int kBottomLineId = 26045;

    CImportBsb_WizPage_Begin(CImportBsb_WizSheet& sheet, int namedFolderIndex);
    ~CImportBsb_WizPage_Begin() override;

    bool OnSetActive() override;
    bool OnKillActive() override;
    int OnWizardNext() override;
    int OnWizardBack() override;
    void OnTik(winx::TickerIndex<0>);
    void RefreshDescription();
    const SBsbSourceDescription& GetDescription() const { return m_description; }
    mfcx::CFolderNameCtrl& GetFolderCtrl() { return m_folder; }

protected:
    void CreateControls() override;
    bool ExchangeData(bool save) override;
    bool WindowProc(wxEvent& event) override;

private:
    void SetButtons();

    CImportBsb_WizSheet& m_sheet;
    mfcx::CFolderNameCtrl m_folder;
    std::wstring m_folderText;
    winx::CTicker<0, CImportBsb_WizPage_Begin> m_ticker;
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

class CImportBsb_WizSheet : public mfcx::CXPropSheet, public CStoreWizardHost {
public:
    CImportBsb_WizSheet(int sourceFolderIndex, int storeFolderIndex, mfcx::CSupportAction* supportAction,
                        const std::wstring& storeFolder);
    ~CImportBsb_WizSheet() override;

    // CStoreWizardHost
    std::wstring GetStoreFolder() const override { return m_state.GetStoreFolder(); }
    void SetStoreFolder(const std::wstring& folder) override { m_state.SetStoreFolder(folder); }
    bool IsStoreNotValidAtStart() const override { return m_state.IsStoreNotValidAtStart(); }
    int GetNextPage(int current) const override { return m_state.GetNextPage(current); }
    int GetPreviousPage(int current) const override { return m_state.GetPreviousPage(current); }
    void ShowCaughtError(const env::CExceptionBase& failure) override;

    // The store's run logs for a chart-source kind; a failure is shown in
    // the error dialog and that run logs nowhere.
    void EnableLogging(int nativeFormat);
    void DisableLogging() { m_state.DisableLogging(); }
    bool HasSourceFolder() const { return m_state.HasSourceFolder(); }
    bool GetScaleTo200Microns() const { return m_state.scaleTo200Microns; }
    bool GetAntiAlias() const { return m_state.antiAlias; }
    bool GetPauseOnError() const { return m_state.pauseOnError; }
    CBsbWizardState& GetState() { return m_state; }
    mfcx::CSupportAction* GetSupportAction() const { return m_supportAction; }

    int GetStartPage() const override;
    void PostNcDestroy() override;

    const std::shared_ptr<CStoreFolderPage>& GetFindRencPage() const { return m_findRenc; }
    const std::shared_ptr<CStoreUpgradePage>& GetUpgradePage() const { return m_upgrade; }
    const std::shared_ptr<CImportBsb_WizPage_Begin>& GetBeginPage() const { return m_begin; }
    const std::shared_ptr<CImportBsb_WizPage_Select>& GetSelectPage() const { return m_select; }
    const std::shared_ptr<CImportBsb_WizPage_Options>& GetOptionsPage() const { return m_options; }
    const std::shared_ptr<CImportBsb_WizPage_Install>& GetInstallPage() const { return m_install; }

private:
    CBsbWizardState m_state;
    mfcx::CSupportAction* m_supportAction;
    std::shared_ptr<CStoreFolderPage> m_findRenc;
    std::shared_ptr<CStoreUpgradePage> m_upgrade;
    std::shared_ptr<CImportBsb_WizPage_Begin> m_begin;
    std::shared_ptr<CImportBsb_WizPage_Select> m_select;
    std::shared_ptr<CImportBsb_WizPage_Options> m_options;
    std::shared_ptr<CImportBsb_WizPage_Install> m_install;
};

} // namespace rasui
