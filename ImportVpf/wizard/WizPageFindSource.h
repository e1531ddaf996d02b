// The source pages of the importer's wizard: Find Database chooses the
// database to install, Find Updates the DNC update files to apply; each
// takes a folder or a zip. A folder is judged at once; a zip is unpacked
// by the file control's background check into a scratch folder that the
// page keeps for the work page to read. What they judge is
// venc/FindSource.h's; the zip's result reaches the page only as handed
// over by its check, once the control reports the check's end.
#pragma once

#include "venc/FindSource.h"

#include <mfcx/FileNameCtrl.h>
#include <mfcx/FolderNameCtrl.h>
#include <mfcx/XPropSheet.h>
#include <mfcx/XRichEditCtrl.h>
#include <winx/Ticker.h>

#include <wx/weakref.h>

#include <memory>
#include <string>

namespace vpf {

class CManage_WizSheet;

// What the two source pages share: the folder and zip controls with their
// mode buttons, and the zip check.
class CWizPage_Find_Source : public mfcx::CXPropPage, public mfcx::CFolderCtrlInterface {
public:
    static constexpr int kFolderModeId = 24039;
    static constexpr int kFolderEditId = 24018;
    static constexpr int kZipModeId = 24040;
    static constexpr int kZipEditId = 24006;
    // The zip control's state message (WM_APP + 201) and its kinds.
    static constexpr uint32_t kZipMessage = 0x80C9;
    enum EMode : int { kModeFolder = 0, kModeZip = 1 };

    int GetMode() const { return m_mode; }
    // The result the zip check last handed over.
    const SZipResult& GetZipResult() const { return m_zipResult; }
    mfcx::CFolderNameCtrl& GetFolderCtrl() override { return m_folder; }
    mfcx::CFileNameCtrl& GetFileCtrl() { return m_file; }
    winx::CTicker_Base& GetTicker() { return m_ticker; }
    // A mounted file system came or went: look again soon.
    void OnDeviceChange(uintptr_t kind);
    // The mode button's click.
    void SetMode(int mode);
    void OnTik(winx::TickerIndex<1>);

protected:
    struct SSetup {
        const mfcx::SAnchorRow* anchors;
        int anchorCount;
        uint32_t templateId;
        const wchar_t* caption;
        const wchar_t* prompt;
        int folderOfferCreate;
        std::wstring folderTitle;
        int folderIndex;
        uint32_t folderStateMessage;
        std::wstring zipTitle;
        int zipIndex;
        CZipCheck::Evaluation evaluate;
        double deviceDelay;
    };
    CWizPage_Find_Source(CManage_WizSheet& sheet, const SSetup& setup);

    // The prompt and the two controls with their mode buttons, top down;
    // the y below them.
    int CreateSourceControls();
    bool ExchangeData(bool save) override;
    bool WindowProc(wxEvent& event) override;
    bool OnInitDialog() override;
    bool OnKillActive() override;

    // The folder control's folder was checked or changed.
    virtual void CheckFolder() = 0;
    // The zip result changed.
    virtual void RefreshZipView() = 0;

    CManage_WizSheet& m_sheet;
    mfcx::CFolderNameCtrl m_folder;
    std::shared_ptr<CZipCheck> m_zipCheck;
    mfcx::CFileNameCtrl m_file;
    SZipResult m_zipResult;
    winx::CTicker<1, CWizPage_Find_Source> m_ticker;
    int m_mode = kModeFolder;

private:
    void EnableForMode();

    uint32_t m_folderStateMessage;
    std::wstring m_prompt;
    double m_deviceDelay;
    std::wstring m_folderText;
    std::wstring m_zipText;
};

class CWizPage_Find_Database : public CWizPage_Find_Source {
public:
    static constexpr int kDescriptionId = 24003;

    CWizPage_Find_Database(CManage_WizSheet& sheet, int folderIndex, int zipIndex);
    ~CWizPage_Find_Database() override;

    bool OnSetActive() override;
    int OnWizardBack() override;
    int OnWizardNext() override;

    // The file control's check (on its check thread).
    std::wstring CheckZip(const file::CFileName& zip, const std::atomic<bool>& stop);

    bool IsValid() const { return m_valid; }
    const std::wstring& GetInstallFolder() const { return m_installFolder; }
    const std::wstring& GetDatabaseName() const { return m_databaseName; }
    // How the VENC's log names the source: the zip the user chose (the
    // install folder is then its scratch copy); empty for a folder.
    std::wstring GetInstallSourceName() const
    {
        return m_valid && GetMode() == kModeZip ? GetZipResult().zip : std::wstring();
    }
    std::wstring GetDescriptionText() const;

protected:
    void CreateControls() override;
    void CheckFolder() override;
    void RefreshZipView() override;

private:
    void CheckFolderPath(const file::CFolderName& path);
    void ShowButtons();

    wxWeakRef<mfcx::CXRichEditCtrl> m_description;
    std::wstring m_installFolder;
    std::wstring m_lastFolder;
    bool m_valid = false;
    std::wstring m_databaseName;
};

class CWizPage_Find_Updates : public CWizPage_Find_Source {
public:
    static constexpr int kFirstLineId = 24017;
    static constexpr int kSecondLineId = 24019;

    CWizPage_Find_Updates(CManage_WizSheet& sheet, int folderIndex, int zipIndex);
    ~CWizPage_Find_Updates() override;

    bool OnSetActive() override;
    int OnWizardBack() override;
    int OnWizardNext() override;

    std::wstring CheckZip(const file::CFileName& zip, const std::atomic<bool>& stop);

    const SUpdatesFolderView& GetView() const { return m_view; }
    const std::wstring& GetUpdatesFolder() const { return m_updatesFolder; }

protected:
    void CreateControls() override;
    void CheckFolder() override;
    void RefreshZipView() override;

private:
    void Show(const SUpdatesFolderView& view);

    SUpdatesFolderView m_view;
    std::wstring m_updatesFolder;
};

} // namespace vpf
