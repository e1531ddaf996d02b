// The wizard page on which the user gives the images that lack them a
// horizontal datum and a grid, and its two small dialogs that offer the
// formatter database's datums and grids. The page lists the files that
// lack something (or all, when the wizard asks), keeps Next off while a
// file lacks a datum or a grid it requires, and on Next refuses grids that
// belong to another datum than their file's before it hands every file's
// choice back to the wizard. Its decisions are CDatumPageModel's
// (geotiff/DatumPageModel.h).
//
// The page is abstract: the wizard's own page supplies the files, takes the
// choices, says whether every file is listed and where Back leads.
#pragma once

#include "geotiff/DatumPageModel.h"

#include <mfcx/XDialog.h>
#include <mfcx/XListCtrl.h>
#include <mfcx/XPropSheet.h>

#include <wx/weakref.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class wxListBox;
class wxCommandEvent;
class wxListEvent;

namespace geotiffui {

// What the two dialogs share: a sorted list box of choices over OK and
// Cancel. Each item carries the index of its object in the dialog's own
// list; OK is enabled exactly while an item is selected, and a double
// click chooses.
class CChoiceListDlg : public mfcx::CXDialog {
public:
    static constexpr int kDialogWidth = 186;  // dialog units
    static constexpr int kDialogHeight = 185;

    wxListBox* GetList() const { return m_list; }
    // The chosen item's index; -1 until OK.
    int GetChosenIndex() const { return m_chosen; }
    // Chooses the selected item and closes with OK; stays open without one.
    void OnOK();

protected:
    CChoiceListDlg(const mfcx::SAnchorRow* anchors, size_t anchorCount, uint32_t templateId, int listId,
                   const wchar_t* caption, wxWindow* parent);

    bool OnInitDialog() override;
    // Adds the dialog's choices to the list (AddItem).
    virtual void FillList() = 0;
    void AddItem(const std::wstring& text, size_t index);

    bool CreateFromTemplate() override;
    void CreateControls() override;
    bool OnDialogButton(int id) override;

private:
    void UpdateOk();
    void OnSelectionChange(wxCommandEvent& event);
    void OnDoubleClick(wxCommandEvent& event);

    int m_listId;
    std::wstring m_caption;
    wxListBox* m_list = nullptr;
    int m_chosen = -1;
};

// One horizontal datum of the database, or WGS84.
class CDatumDlg : public CChoiceListDlg {
public:
    static constexpr uint32_t kTemplateId = 13801;
    static constexpr int kListId = 13805;

    explicit CDatumDlg(std::shared_ptr<dag::CLatLonFormatterDB> database, wxWindow* parent = nullptr);
    ~CDatumDlg() override;

    // To be called only after DoModal answered OK.
    DatumPtr GetDatum() const;

protected:
    void FillList() override;

private:
    void AddDatum(const DatumPtr& datum);

    std::shared_ptr<dag::CLatLonFormatterDB> m_database;
    std::vector<DatumPtr> m_datums;
};

// One grid of the database, those of the datum code first.
class CGridDlg : public CChoiceListDlg {
public:
    static constexpr uint32_t kTemplateId = 13807;
    static constexpr int kListId = 13808;

    CGridDlg(std::shared_ptr<dag::CLatLonFormatterDB> database, const std::wstring& datumCode,
             wxWindow* parent = nullptr);
    ~CGridDlg() override;

    // To be called only after DoModal answered OK.
    GridPtr GetGrid() const;

protected:
    void FillList() override;

private:
    std::shared_ptr<dag::CLatLonFormatterDB> m_database;
    std::wstring m_datumCode;
    std::vector<GridPtr> m_grids;
};

class CWizPage_Datum : public mfcx::CXPropPage {
public:
    using SEntry = geotiffui::SEntry;
    using SDatumAndGrid = geotiffui::SDatumAndGrid;
    using DatumAndGridMap = geotiffui::DatumAndGridMap;

    static constexpr uint32_t kTemplateId = 13800;
    static constexpr int kListId = 13802;
    static constexpr int kStatusId = 13803;
    static constexpr int kSetDatumId = 13804;
    static constexpr int kSetGridId = 13806;
    static constexpr int kPageWidth = 326;  // dialog units
    static constexpr int kPageHeight = 223;

    // completionText: the status line once every file is complete.
    CWizPage_Datum(mfcx::CXPropSheet& owner, const std::wstring& completionText,
                   std::shared_ptr<dag::CLatLonFormatterDB> database);
    ~CWizPage_Datum() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    // Validates; hands every file's choice to the wizard; 0, or -1 to stay.
    int OnWizardNext() override;
    int OnWizardBack() override = 0;

    // The list made afresh from the wizard's files, and the buttons and
    // status line for it.
    void Refresh();
    void UpdateControls();
    // The buttons' handlers (a double click on the list sets a datum too).
    void OnSetDatum();
    void OnSetGrid();
    // The selected list items, ascending.
    std::vector<int> GetSelectedItems() const;
    std::vector<int> GetGridCandidates() const;

    mfcx::CXListCtrl* GetList() const { return m_list.get(); }
    const CDatumPageModel& GetModel() const { return m_model; }

protected:
    // Every file to install, with its current datum and grid.
    virtual void GetFiles(DatumAndGridMap& files) = 0;
    // Every file's datum and grid for the wizard's records.
    virtual void SetChoices(const DatumAndGridMap& choices) = 0;
    // True when every file is listed, not only the incomplete ones.
    virtual bool ShowAllFiles() = 0;

    void CreateControls() override;
    // Saving checks that every grid belongs to its file's datum.
    bool ExchangeData(bool save) override;

private:
    void ShowRows();
    void FocusList();

    mfcx::CXPropSheet& m_owner;
    std::wstring m_completionText;
    std::shared_ptr<dag::CLatLonFormatterDB> m_database;
    wxWeakRef<mfcx::CXListCtrl> m_list;
    CDatumPageModel m_model;
};

} // namespace geotiffui
