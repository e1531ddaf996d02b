// The cell manager, ImportEnc's main dialog: every cell of the SENC in the
// cells list, and the three commands that change the SENC (install an
// exchange set, update from the chart update service, delete the selected
// cells). Each command runs its wizard modally; when the wizard changed the
// SENC, the dialog reloads the SENC and refills the list, and only then.
#pragma once

#include "wizard/CellsListCtrl.h"

#include "senc/Senc.h"

#include <mfcx/XDialog.h>
#include <s57/store/SencFolderName.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mfcx {
class CSupportAction;
}
namespace pvcui {
class CDateTimeFormatterDB;
}
namespace winx {
class CApplicationMutex;
}

namespace s57ui {

// Whether the user controls the program (true until the cell manager
// closes); once not, the program may end as soon as no client of its local
// server holds an object.
bool IsUserInControl();
void SetUserInControl(bool inControl);

class CCellManagerDlg : public mfcx::CXDialog {
public:
    static constexpr uint32_t kTemplateId = 11213;
    static constexpr uint32_t kIconId = 11247;
    static constexpr int kCellsListId = 11031;
    static constexpr int kDeleteCellsId = 11225;
    static constexpr int kInstallId = 11226;
    static constexpr int kUpdateId = 11227;

    // The SENC is opened for reading here and stays open with the dialog;
    // the single-instance guard is made only for a name.
    CCellManagerDlg(const s57::CSencFolderName& sencFolder, int exchangeSetFolderIndex, int zippedExchangeSetIndex,
                    mfcx::CSupportAction* supportAction, std::shared_ptr<pvcui::CDateTimeFormatterDB> dateTime,
                    const std::optional<std::wstring>& instanceName, wxWindow* parent = nullptr);
    ~CCellManagerDlg() override;

    bool OnInitDialog() override;
    // Refills the list from the SENC as loaded (nothing is reloaded): every
    // group but the world map's.
    void RefillCellList();

    // The commands, as their buttons run them.
    void OnInstallExchangeSet();
    void OnUpdateFromInternet();
    void OnDeleteCells();

    CCellsListCtrl* GetCellsList() const { return m_list; }
    const s57::CSenc& GetSenc() const { return m_senc; }
    const s57::CSencFolderName& GetSencFolder() const { return m_sencFolder; }
    int GetExchangeSetFolderIndex() const { return m_exchangeSetFolderIndex; }
    int GetZippedExchangeSetIndex() const { return m_zippedExchangeSetIndex; }
    mfcx::CSupportAction* GetSupportAction() const { return m_supportAction; }
    // The update service's base address: "Nydra" of the machine settings'
    // section "Web".
    static std::wstring UpdateServiceAddress();

protected:
    bool CreateFromTemplate() override;
    void CreateControls() override;
    bool OnDialogButton(int id) override;

    // The commands' wizards, run modally over the dialog; each answers
    // whether it changed the SENC.
    virtual bool RunInstallSheet();
    virtual bool RunUpdateSheet(const std::wstring& serviceAddress);
    virtual bool RunDeleteSheet(const std::vector<std::shared_ptr<const s57::CCellDirectoryEntry>>& cells);

private:
    void ReloadAndRefill();
    void OnSelectionChange(wxListEvent& event);
    // Delete is on exactly while cells are selected.
    void UpdateDeleteButton();
    void OnClose(wxCloseEvent& event);

    s57::CSencFolderName m_sencFolder;
    int m_exchangeSetFolderIndex;
    int m_zippedExchangeSetIndex;
    mfcx::CSupportAction* m_supportAction;
    std::unique_ptr<winx::CApplicationMutex> m_instance;
    s57::CSenc m_senc;
    CCellsListCtrl* m_list = nullptr;
    std::shared_ptr<pvcui::CLatLonFormatterDB> m_latLon;
    std::shared_ptr<pvcui::CDateTimeFormatterDB> m_dateTime;
    wxWindow* m_parent;
};

} // namespace s57ui
