// The GeoTIFF import wizard: the program's main window, a modeless wizard
// sheet owning its pages: the store folder (only when the store given at
// start is not a writable store), the store upgrade, the image selection,
// the datums and grids, the options and the installation. What the pages
// decide is rasui::CGeoTiffWizardState's (geotiff/GeoTiffWizard.h); the
// store pages and the sheet's skeleton are the raster importers' shared ones
// (rasui/RasterWizSheet.h), the datum page is wizard/WizPage_Datum.h's.
#pragma once

#include "geotiff/BriselLatLonFormatterDB.h"
#include "geotiff/GeoTiffSelectList.h"
#include "geotiff/GeoTiffWizard.h"
#include "wizard/WizPage_Datum.h"

#include <mfcx/FolderNameCtrl.h>
#include <mfcx/SupportAction.h>
#include <mfcx/XListCtrl.h>
#include <mfcx/XPropSheet.h>
#include <rasui/Manage_WizPage_Progress.h>
#include <rasui/RasterWizSheet.h>
#include <rasui/StorePageWindows.h>

#include <wx/listbase.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <vector>

namespace rasui {

class CImportGeoTiff_WizSheet;

// The store page: the shared one with this program's read-only line, and
// the owner of the store's logs for the rest of the run.
class CImportGeoTiff_WizPage_FindRenc : public CStoreFolderPage {
public:
    CImportGeoTiff_WizPage_FindRenc(CStoreWizardHost& host, int namedFolderIndex, SStorePageTexts texts,
                                    const wchar_t* caption);
    ~CImportGeoTiff_WizPage_FindRenc() override;

    // The shared Next; once it goes on, the logs of the chosen store.
    int OnWizardNext() override;
    // The logs of a folder, any failure shown in the error dialog (the
    // sheet's start on a writable store).
    void EnableLogging(const std::wstring& folder);
    void UpdateFolderStatus() { RefreshDescription(); }
    const CRencLogs& GetLogs() const { return m_logs.GetLogs(); }

protected:
    SStoreFolderState Describe(const std::wstring& folder) override;

private:
    // Throws what the logs' set-up does not drop.
    void EnableLoggingInternal(const ras::CRencFolderName& store);

    CStoreWizardHost& m_host;
    CGeoTiffStoreLogs m_logs;
};

using CImportGeoTiff_WizPage_Upgrade = CStoreUpgradePage;

// The size of the program's own pages, wide enough for the image list's
// eight columns.
constexpr int kGeoTiffPageWidth = 640;
constexpr int kGeoTiffPageHeight = 380;

// The image selection: the folder of the images, searched in the
// background with its sub-folders; every image listed with its facts,
// those that cannot be installed in red; Next hands the selection on as
// the wizard's image groups. What it decides is CGeoTiffSelectList's.
class CImportGeoTiff_WizPage_Select : public mfcx::CXPropPage {
public:
    static constexpr int kFolderEditId = 26131;
    static constexpr int kFolderLineId = 26182;
    static constexpr int kVolumeLineId = 26183;
    static constexpr int kResultLineId = 26184;
    static constexpr int kListId = 26022;
    static constexpr int kLargeImagesLineId = 26186;
    static constexpr int kBottomLineId = 26045;
    // The folder control's state message (its change message goes unheard).
    static constexpr uint32_t kScanStatusMessage = 0x80C8;
    static constexpr uint32_t kFolderChangeMessage = 0x8064;

    // The list: the cells of rows that go with the selection highlighted,
    // red rows' text in red.
    class CTiffListCtrl : public mfcx::CXListCtrl {
    public:
        explicit CTiffListCtrl(CImportGeoTiff_WizPage_Select& page) : m_page(page) {}
        ~CTiffListCtrl() override;

    protected:
        void DrawCellText(wxDC& dc, const wxRect& rect, int item, int column, int format) override;

    private:
        CImportGeoTiff_WizPage_Select& m_page;
    };

    CImportGeoTiff_WizPage_Select(CImportGeoTiff_WizSheet& sheet, int namedFolderIndex,
                                  mfcx::CSupportAction* supportAction);
    ~CImportGeoTiff_WizPage_Select() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardNext() override;
    int OnWizardBack() override;

    CTiffListCtrl* GetList() const { return m_list.get(); }
    mfcx::CFolderNameCtrl& GetFolderCtrl() { return m_folder; }
    const CGeoTiffSelectList& GetRows() const { return m_rows; }
    // The entries of the selected rows, in row order.
    std::vector<size_t> GetSelectedEntries() const;
    // The folder control's state: 0 not a folder, 1 a search started, 2
    // the volume, 3 the search over (found the files it handed over).
    void OnScanStatus(int state, const std::wstring& text, const std::vector<file::CFileName>* found);
    void UpdateControls();

protected:
    void CreateControls() override;
    bool ExchangeData(bool save) override;
    bool WindowProc(wxEvent& event) override;

private:
    void FillList();
    void ClearList();
    void SortList();
    void OnColumnClick(wxListEvent& event);
    void OnSelectionChanged(wxListEvent& event);
    void OnDoubleClick(wxListEvent& event);

    CImportGeoTiff_WizSheet& m_sheet;
    mfcx::CFolderNameCtrl m_folder;
    wxWeakRef<CTiffListCtrl> m_list;
    CGeoTiffSelectList m_rows;
    // The files of the last search that completed, handed over with its
    // completion; read and written on the window's thread only.
    std::vector<file::CFileName> m_foundFiles;
    // A search of the folder has completed since the page was made.
    bool m_searched = false;
    mfcx::CSupportAction* m_supportAction;
};

// The run's two options, kept while the wizard runs and never stored:
// pause on error (off) and the maximum resolution (1200, 48 to 12000).
class CImportGeoTiff_WizPage_Options : public mfcx::CXPropPage {
public:
    static constexpr int kPauseId = 26157;
    static constexpr int kMaximumDpiId = 26185;
    static constexpr int kBottomLineId = 26045;
    static constexpr uint32_t kDefaultMaximumDpi = 1200;
    static constexpr uint32_t kLeastDpi = 48;
    static constexpr uint32_t kMostDpi = 12000;

    explicit CImportGeoTiff_WizPage_Options(CImportGeoTiff_WizSheet& sheet);
    ~CImportGeoTiff_WizPage_Options() override;

    bool OnSetActive() override;
    int OnWizardNext() override;
    int OnWizardBack() override;

    bool GetPauseOnError() const { return m_pauseOnError != 0; }
    uint32_t GetMaximumDpi() const { return m_maximumDpi; }

protected:
    void CreateControls() override;
    bool ExchangeData(bool save) override;

private:
    CImportGeoTiff_WizSheet& m_sheet;
    int m_pauseOnError = 0;
    uint32_t m_maximumDpi = kDefaultMaximumDpi;
};

// The installation: the selected groups into the store, watched in the
// log, then the store's chart directory rebuilt; Back and Finish after.
class CImportGeoTiff_WizPage_Install : public CManage_WizPage_Progress {
public:
    CImportGeoTiff_WizPage_Install(CImportGeoTiff_WizSheet& sheet, mfcx::CSupportAction* supportAction);
    ~CImportGeoTiff_WizPage_Install() override;

    int OnWizardNext() override;
    int OnWizardBack() override;

protected:
    void CreateControls() override;
    void Run() override;

private:
    CImportGeoTiff_WizSheet& m_sheet;
};

// The datum and grid page on the sheet's images.
class CImportGeoTiff_WizPage_Datum : public geotiffui::CWizPage_Datum {
public:
    explicit CImportGeoTiff_WizPage_Datum(CImportGeoTiff_WizSheet& sheet);

    // The page's own checks first; then where the sheet says.
    int OnWizardNext() override;
    int OnWizardBack() override;

protected:
    void GetFiles(DatumAndGridMap& files) override;
    void SetChoices(const DatumAndGridMap& choices) override;
    bool ShowAllFiles() override;

private:
    CImportGeoTiff_WizSheet& m_sheet;
};

class CImportGeoTiff_WizSheet : public CRasterWizSheet<CGeoTiffWizardState, CImportGeoTiff_WizPage_FindRenc> {
public:
    // The named folders of the images (0) and of the store (1).
    CImportGeoTiff_WizSheet(int imageFolderIndex, int storeFolderIndex, mfcx::CSupportAction* supportAction,
                            const std::wstring& storeFolder,
                            std::shared_ptr<geotiff::CBriselLatLonFormatterDB> database);
    ~CImportGeoTiff_WizSheet() override;

    bool CanGoBack(int current) const { return m_state.CanGoBack(current); }
    void SetImageGroups(const GeoTiffImageGroups& groups) { m_state.SetImageGroups(groups); }
    const GeoTiffImageGroups& GetImageGroups() const { return m_state.GetImageGroups(); }
    void SetDatumNeeded(bool needed) { m_state.SetDatumNeeded(needed); }
    void SetPauseOnError(bool pause) { m_state.SetPauseOnError(pause); }
    void SetMaximumDpi(uint32_t dpi) { m_state.SetMaximumDpi(dpi); }
    bool GetPauseOnError() const { return m_state.GetPauseOnError(); }
    uint32_t GetMaximumDpi() const { return m_state.GetMaximumDpi(); }

    // The datum exchange with the datum page.
    void GetFiles(geotiffui::DatumAndGridMap& files) const { m_state.GetFiles(files); }
    void SetChoices(const geotiffui::DatumAndGridMap& choices) { m_state.SetChoices(choices); }
    bool ShowAllFiles() const { return CGeoTiffWizardState::ShowAllFiles(); }

    std::shared_ptr<geotiff::CBriselLatLonFormatterDB> GetFormatterDatabase() const { return m_database; }
    int GetImageFolderIndex() const { return m_imageFolderIndex; }

    const std::shared_ptr<CImportGeoTiff_WizPage_Select>& GetSelectPage() const { return m_select; }
    const std::shared_ptr<CImportGeoTiff_WizPage_Datum>& GetDatumPage() const { return m_datum; }
    const std::shared_ptr<CImportGeoTiff_WizPage_Options>& GetOptionsPage() const { return m_options; }
    const std::shared_ptr<CImportGeoTiff_WizPage_Install>& GetInstallPage() const { return m_install; }

private:
    int m_imageFolderIndex;
    std::shared_ptr<geotiff::CBriselLatLonFormatterDB> m_database;
    std::shared_ptr<CImportGeoTiff_WizPage_Select> m_select;
    std::shared_ptr<CImportGeoTiff_WizPage_Datum> m_datum;
    std::shared_ptr<CImportGeoTiff_WizPage_Options> m_options;
    std::shared_ptr<CImportGeoTiff_WizPage_Install> m_install;
};

} // namespace rasui
