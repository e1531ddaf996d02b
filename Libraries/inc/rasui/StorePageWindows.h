// The raster importers' store pages as wizard pages: the store-folder page
// (choose or create the raster chart store) and the upgrade page. Their
// decisions are rasui/StorePages.h's; the wizard that shows them answers
// through CStoreWizardHost.
#pragma once

#include <rasui/StorePages.h>

#include <mfcx/FolderNameCtrl.h>
#include <mfcx/XPropSheet.h>
#include <winx/Ticker.h>

#include <cstdint>
#include <memory>
#include <string>

namespace env {
class CExceptionBase;
}

namespace rasui {

// What the store pages ask of their wizard.
class CStoreWizardHost {
public:
    virtual ~CStoreWizardHost() = default;
    virtual std::wstring GetStoreFolder() const = 0;
    virtual void SetStoreFolder(const std::wstring& folder) = 0;
    virtual bool IsStoreNotValidAtStart() const = 0;
    virtual int GetNextPage(int current) const = 0;
    virtual int GetPreviousPage(int current) const = 0;
    // Shows a caught failure in the error dialog (inside its catch).
    virtual void ShowCaughtError(const env::CExceptionBase& failure) = 0;
};

class CStoreFolderPage : public mfcx::CXPropPage {
public:
    // The page's template unless the program's texts name another.
    static constexpr uint32_t kTemplateId = 26170;
    static constexpr int kFolderEditId = 26131;
    static constexpr int kVolumeLineId = 26130;
    static constexpr int kStateLineId = 26132;
    static constexpr int kBottomLineId = 26045;

    CStoreFolderPage(CStoreWizardHost& host, int namedFolderIndex, SStorePageTexts texts, const wchar_t* caption);
    ~CStoreFolderPage() override;

    bool OnSetActive() override;
    bool OnKillActive() override;
    int OnWizardNext() override;
    int OnWizardBack() override { return -1; }

    // The description of the typed folder, and its store state.
    void RefreshDescription();
    void OnTik(winx::TickerIndex<0>);
    mfcx::CFolderNameCtrl& GetFolderCtrl() { return m_folder; }
    const SStoreFolderState& GetState() const { return m_state; }
    const winx::CTicker_Base& GetTicker() const { return m_ticker; }
    // A volume arrived or went (the device-change message's kind): while
    // the page is shown it looks again soon, when the program asks it to.
    void OnDeviceChange(uintptr_t kind);

    // The question a folder that is not a store brings (the window layer
    // asks it; tests answer it).
    virtual bool AskYesNo(const std::wstring& question);

protected:
    // What the page says of a folder; the shared description unless a
    // program tells more.
    virtual SStoreFolderState Describe(const std::wstring& folder);
    const SStorePageTexts& GetTexts() const { return m_texts; }
    void CreateControls() override;
    bool ExchangeData(bool save) override;
    bool WindowProc(wxEvent& event) override;

private:
    class CDeviceChangeHook;

    CStoreWizardHost& m_host;
    SStorePageTexts m_texts;
    mfcx::CFolderNameCtrl m_folder;
    std::wstring m_folderText;
    winx::CTicker<0, CStoreFolderPage> m_ticker;
    SStoreFolderState m_state;
    // On the wizard's window, where the device-change message arrives.
    std::unique_ptr<CDeviceChangeHook> m_deviceHook;
};

class CStoreUpgradePage : public mfcx::CXPropPage {
public:
    static constexpr uint32_t kTemplateId = 26019;
    static constexpr int kProgramIconId = 26140;
    static constexpr int kWarningIconId = 26172;
    static constexpr int kTitleId = 26173;
    static constexpr int kFirstLineId = 26174;
    static constexpr int kBottomLineId = 26045;
    static constexpr uint16_t kProgramIconResource = 26012;

    CStoreUpgradePage(CStoreWizardHost& host, SStorePageTexts texts, const wchar_t* caption);
    ~CStoreUpgradePage() override;

    bool OnSetActive() override;
    int OnWizardNext() override;
    int OnWizardBack() override;
    const SUpgradeState& GetState() const { return m_state; }

protected:
    void CreateControls() override;
    bool ExchangeData(bool save) override { return CXPropPage::ExchangeData(save); }

private:
    CStoreWizardHost& m_host;
    SStorePageTexts m_texts;
    SUpgradeState m_state;
};

} // namespace rasui
