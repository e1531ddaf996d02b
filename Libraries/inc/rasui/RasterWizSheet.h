// The skeleton of a raster importer's wizard sheet: the program's main
// window, a modeless wizard sheet that owns the store pages (the store
// folder, shown only when the store given at start is not a writable store,
// and the store upgrade), leads Next and Back where the program's wizard
// state says, opens on the state's first page and shows caught failures in
// the program's error dialog. Each importer makes its own pages and adds
// them after the store pages, then turns the sheet into a wizard.
//
// The wizard state (TState) is the program's: it keeps the store folder,
// tells whether the store page is needed and leads from page to page
// (GetStoreFolder, SetStoreFolder, IsStoreNotValidAtStart, GetFirstPage,
// GetNextPage, GetPreviousPage). A program whose store page tells more of a
// folder names its own page class (TStoreFolderPage), made as the shared
// one is.
#pragma once

#include <rasui/StorePageWindows.h>

#include <env/Exception.h>
#include <mfcx/SupportAction.h>
#include <mfcx/XPropSheet.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace rasui {

// What a program names of its store pages.
struct SRasterSheetStorePages {
    // The pages' texts (rasui/StorePages.h).
    const SStorePageTexts& texts;
    // The unit the pages' captions are translated under
    // ("ImportBsb_WizSheet").
    const wchar_t* captionUnit;
    // The store-folder page's caption, for a program whose page has a
    // shorter title.
    const wchar_t* storeFolderCaption = L"Raster Velmora - Select Raster Chart Folder";
};

// What does not depend on the program's wizard state.
class CRasterWizSheetBase : public mfcx::CXPropSheet, public CStoreWizardHost {
public:
    // The error dialog's icon.
    static constexpr uint32_t kErrorIconId = 26009;

    // CStoreWizardHost: in the error dialog, when the program has a support
    // action.
    void ShowCaughtError(const env::CExceptionBase& failure) override;
    mfcx::CSupportAction* GetSupportAction() const { return m_supportAction; }

protected:
    // On the application's top window.
    explicit CRasterWizSheetBase(mfcx::CSupportAction* supportAction);
    ~CRasterWizSheetBase() override;

    // The store pages' captions in the program's unit.
    static std::wstring StoreFolderCaption(const SRasterSheetStorePages& pages);
    static std::wstring UpgradeCaption(const SRasterSheetStorePages& pages);
    // The index of the page of a template; the first page when the
    // template's page is not in the sheet.
    int PageIndexOrFirst(int templateId) const;

private:
    mfcx::CSupportAction* m_supportAction;
};

template <class TState, class TStoreFolderPage = CStoreFolderPage>
class CRasterWizSheet : public CRasterWizSheetBase {
public:
    // CStoreWizardHost: the state's answers.
    std::wstring GetStoreFolder() const override { return m_state.GetStoreFolder(); }
    void SetStoreFolder(const std::wstring& folder) override { m_state.SetStoreFolder(folder); }
    bool IsStoreNotValidAtStart() const override { return m_state.IsStoreNotValidAtStart(); }
    int GetNextPage(int current) const override { return m_state.GetNextPage(current); }
    int GetPreviousPage(int current) const override { return m_state.GetPreviousPage(current); }

    // The state's first page.
    int GetStartPage() const override { return PageIndexOrFirst(m_state.GetFirstPage()); }

    // For a state that keeps the store's run logs: the logs for the run's
    // chart kind; a failure is shown in the error dialog and that run logs
    // nowhere.
    template <class TChartKind>
    void EnableLogging(const TChartKind& kind)
    {
        try {
            m_state.EnableLogging(kind);
        } catch (const env::CExceptionBase& e) {
            ShowCaughtError(e);
        }
    }

    TState& GetState() { return m_state; }
    const TState& GetState() const { return m_state; }
    const std::shared_ptr<TStoreFolderPage>& GetFindRencPage() const { return m_findRenc; }
    const std::shared_ptr<CStoreUpgradePage>& GetUpgradePage() const { return m_upgrade; }

protected:
    // The state of its arguments first, then the store pages (the folder
    // page on the named folder), added to the sheet.
    template <class... TStateArgs>
    CRasterWizSheet(mfcx::CSupportAction* supportAction, int storeFolderIndex, const SRasterSheetStorePages& pages,
                    TStateArgs&&... stateArgs)
        : CRasterWizSheetBase(supportAction),
          m_state(std::forward<TStateArgs>(stateArgs)...),
          m_findRenc(std::make_shared<TStoreFolderPage>(*this, storeFolderIndex, pages.texts,
                                                        StoreFolderCaption(pages).c_str())),
          m_upgrade(std::make_shared<CStoreUpgradePage>(*this, pages.texts, UpgradeCaption(pages).c_str()))
    {
        if (m_state.IsStoreNotValidAtStart())
            AddPage(m_findRenc);
        AddPage(m_upgrade);
    }

    TState m_state;

private:
    std::shared_ptr<TStoreFolderPage> m_findRenc;
    std::shared_ptr<CStoreUpgradePage> m_upgrade;
};

} // namespace rasui
