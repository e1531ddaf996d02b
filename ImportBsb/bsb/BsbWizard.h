// What the BSB wizard decides, apart from its windows: what the pages hand
// one another (store and source folders, the bases to install and updates
// to apply, the run's options), which page Next and Back lead to, the Begin
// page's description of a source folder, and the Select page's rows, their
// order and what the selection becomes. The windows of the program stand on
// these; the tests run them without a display.
#pragma once

#include "bsb/Install_BSB.h"
#include "bsb/Portfolio_BSB.h"
#include "bsb/Source_BSB.h"

#include <rasui/RencLog.h>
#include <rasui/StorePages.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace rasui {

// The pages' templates, by which Next and Back name them.
enum EBsbPage : int {
    kPageFindRenc = 26170,
    kPageUpgrade = 26019,
    kPageBegin = 26014,
    kPageSelect = 26015,
    kPageOptions = 26016,
    kPageInstall = 26017,
};

// The texts' units of the store pages in this program.
const SStorePageTexts& BsbStorePageTexts();

class CBsbWizardState {
public:
    explicit CBsbWizardState(const std::wstring& storeFolder);

    // The pages of the wizard in order; the store-folder page only when the
    // store given at start was not a store.
    std::vector<int> GetPages() const;
    // The page the wizard opens on.
    int GetFirstPage() const;
    // The page Next or Back leads to from a page; 0 for the default order.
    // The store's schema warning is asked afresh each time.
    int GetNextPage(int current) const;
    int GetPreviousPage(int current) const;
    // Back is offered only where the page it leads to is in the wizard.
    bool CanGoBack(int current) const;

    bool IsStoreNotValidAtStart() const { return m_storeNotValidAtStart; }
    void SetStoreFolder(const std::wstring& folder) { m_storeFolder = folder; }
    const std::wstring& GetStoreFolder() const { return m_storeFolder; }
    bool HasSourceFolder() const { return !sourceFolder.empty(); }

    // (Re)opens the store's run logs for a chart-source kind; the previous
    // logs' destinations are removed first. Throws as the logs' set-up does.
    void EnableLogging(int nativeFormat);
    void DisableLogging() { m_logs.Reset(); }
    const rasui::CRencLogs& GetLogs() const { return m_logs; }

    std::wstring sourceFolder;
    BsbInstallList basesToInstall;
    ras::BsbUpdateList updatesToApply;
    // The Options page's choices: all off at every start.
    bool scaleTo200Microns = false;
    bool antiAlias = false;
    bool pauseOnError = false;

private:
    std::wstring m_storeFolder;
    bool m_storeNotValidAtStart = false;
    rasui::CRencLogs m_logs;
};

// The Begin page's lines for a source folder. Before the folder control's
// window exists nothing is looked at.
struct SBsbSourceDescription {
    std::wstring typeLine;  // 26025
    std::wstring infoLine;  // 26027
    bool holdsBsbData = false;
};
SBsbSourceDescription DescribeBsbSource(const std::wstring& folder, bool controlExists);

// The Select page's list: one row per source file, its column texts, the
// column sort order and the selection handed on.
class CBsbSelectList {
public:
    static constexpr size_t kColumns = 8;
    struct SColumn {
        const wchar_t* title;
        bool rightAligned;
        int width;
    };
    static const std::array<SColumn, kColumns>& Columns();

    // The source's files as rows, sorted by the current order.
    void Fill(std::shared_ptr<const CSource_BSB> source);
    void Clear();
    size_t GetRowCount() const { return m_rows.size(); }
    // The source file index shown in a row.
    size_t GetFileIndex(size_t row) const { return m_rows.at(row); }
    std::wstring GetText(size_t row, size_t column) const;
    static std::wstring ColumnText(const CSource_BSB::CSourceFile& file, size_t column);

    // A header click: the first column turns round; another column comes
    // first with its direction kept.
    void ClickColumn(size_t column);
    const std::vector<size_t>& GetSortOrder() const { return m_order; }
    bool IsDescending(size_t column) const { return m_descending.at(column); }
    // Negative, 0 or positive as file a sorts before, with or after b.
    int Compare(const CSource_BSB::CSourceFile& a, const CSource_BSB::CSourceFile& b) const;
    static int CompareColumn(const CSource_BSB::CSourceFile& a, const CSource_BSB::CSourceFile& b, size_t column);

    // The bottom line for a selection.
    static std::wstring BottomLine(bool anySelected);
    // Next: the selected rows (in row order) into the state's lists; the
    // page Next leads to.
    int TakeSelection(const std::vector<size_t>& selectedRows, CBsbWizardState& state) const;

private:
    void Sort();

    std::shared_ptr<const CSource_BSB> m_source;
    std::vector<size_t> m_rows;
    std::vector<size_t> m_order{0, 1, 2, 3, 4, 5, 6, 7};
    std::array<bool, kColumns> m_descending{};
};

} // namespace rasui
