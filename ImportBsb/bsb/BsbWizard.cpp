/*
 * Keeps the decisions of an import wizard apart from its windows: which page follows which, how a
 * source folder is described, and a sortable list of the chart files found in it. The list sorts
 * row numbers that point into a shared source, so the source itself stays in its own order.
 * TakeSelection joins the two parts: it turns the selected rows into the state's bases and
 * updates, and the state then picks the next page from them. The list has no rows until Fill has
 * been called with a source.
 */
#include "bsb/BsbWizard.h"

#include <env/ContextScope.h>
#include <plat/Locale.h>
#include <pvc/TimeZone.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/CompareNatural.h>
#include <ras/NativeFormat.h>
#include <ras/RencFolderName.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <limits>

namespace rasui {

namespace {

constexpr const wchar_t* kBeginUnit = L"ImportBsb_WizPage_Begin";
constexpr const wchar_t* kSelectUnit = L"ImportBsb_WizPage_Select";
constexpr int kBsbDataLine = 60;
constexpr int kInstallFromLine = 61;
constexpr int kNotValidLine = 62;
constexpr int kPressNextLine = 80;
constexpr int kSelectFilesLine = 81;
constexpr const wchar_t* kSheetUnit = L"ImportBsb_WizSheet";
constexpr int kSystemLogLine = 120;

// A list without lines at the top of a new run log.
class CNoChartList : public CRencLog::CChartList {
public:
    void GetLines(std::vector<std::wstring>&) override {}
};

std::wstring ShortDate(const pvc::CDateTime& t)
{
    // An unset date shows as an empty cell.
    if (t.IsNull())
        return std::wstring();
    // Formatted in UTC, so the day shown is not shifted by the user's time zone.
    static const pvcui::CDateTimeFormatter formatter(pvcui::CDateTimeFormatter::DateShort,
                                                     pvcui::CDateTimeFormatter::TimeNone, pvc::CTimeZone::Utc(),
                                                     plat::locale::kLocaleUserDefault, pvc::DaylightModes::Automatic);
    std::wstring text;
    return pvcui::FormatDateTime(t, text, formatter);
}

// Whole hours from b to a, truncated toward zero and held within 32 bits;
// an unset date sorts before a set one.
int CompareHours(const pvc::CDateTime& a, const pvc::CDateTime& b)
{
    // Two unset dates are equal; an unset a against a set b gives 0 - 1 = -1.
    if (a.IsNull() || b.IsNull())
        return (a.IsNull() ? 0 : 1) - (b.IsNull() ? 0 : 1);
    const double hours = std::trunc((a - b) * 24.0);
    const double limit = std::numeric_limits<int32_t>::max();
    // Clamped before the cast, because converting a double outside the range of int is undefined.
    return int(std::clamp(hours, -limit, limit));
}

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

// The length decides only when the shorter text matches the start of the longer one: "Chart" comes
// before "charts".
int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wint_t x = std::towlower(wint_t(a[i])), y = std::towlower(wint_t(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The folder is cut off first, so a dot in a folder name is not taken for the extension. Only the
// last extension goes: "in/12.34.cht" gives "12.34".
std::wstring FileTitle(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'/');
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

} // namespace

const SStorePageTexts& BsbStorePageTexts()
{
    static const SStorePageTexts texts{L"ImportBsb_WizPage_FindRenc", L"ImportBsb_WizPage_Upgrade", L"ImportBsb"};
    return texts;
}

// ---------------------------------------------------------------------------

CBsbWizardState::CBsbWizardState(const std::wstring& storeFolder) : m_storeFolder(storeFolder)
{
    // Tested once, at the start, so the page for finding a store stays in the page list after a
    // valid store has been chosen. An empty path is caught before a folder name is made from it.
    m_storeNotValidAtStart =
        storeFolder.empty() || !ras::CRencFolderName(file::CFolderName(storeFolder)).IsRenc();
}

// The upgrade page is listed in any case; whether it is shown is decided by GetFirstPage and
// GetNextPage.
std::vector<int> CBsbWizardState::GetPages() const
{
    std::vector<int> pages;
    if (m_storeNotValidAtStart)
        pages.push_back(kPageFindRenc);
    for (int page : {kPageUpgrade, kPageBegin, kPageSelect, kPageOptions, kPageInstall})
        pages.push_back(page);
    return pages;
}

int CBsbWizardState::GetFirstPage() const
{
    if (m_storeNotValidAtStart)
        return kPageFindRenc;
    return StoreShowsSchemaWarning(m_storeFolder) ? kPageUpgrade : kPageBegin;
}

int CBsbWizardState::GetNextPage(int current) const
{
    switch (current) {
    // The schema test runs on the store folder as it is at this moment, so a newly chosen store is
    // taken into account.
    case kPageFindRenc: return StoreShowsSchemaWarning(m_storeFolder) ? kPageUpgrade : kPageBegin;
    case kPageUpgrade: return kPageBegin;
    case kPageBegin: return kPageSelect;
    // The options page is shown only when there are bases to install; a selection of updates alone
    // goes straight to installing.
    case kPageSelect: return basesToInstall.empty() ? kPageInstall : kPageOptions;
    case kPageOptions: return kPageInstall;
    default: return 0;
    }
}

int CBsbWizardState::GetPreviousPage(int current) const
{
    switch (current) {
    // The target need not be among the wizard's pages; CanGoBack sorts that out.
    case kPageBegin: return StoreShowsSchemaWarning(m_storeFolder) ? kPageUpgrade : kPageFindRenc;
    case kPageSelect:
    // Going back from the install page skips the options and the selection.
    case kPageInstall: return kPageBegin;
    case kPageOptions: return kPageSelect;
    case kPageUpgrade: return kPageFindRenc;
    default: return 0;
    }
}

// With a store that was valid at the start and shows no schema warning, the page before the begin
// page would be the find page. GetPages does not list it, so the answer is false.
bool CBsbWizardState::CanGoBack(int current) const
{
    const int target = GetPreviousPage(current);
    const std::vector<int> pages = GetPages();
    return target != 0 && std::find(pages.begin(), pages.end(), target) != pages.end();
}

void CBsbWizardState::EnableLogging(int nativeFormat)
{
    // Earlier logs are dropped first, so that a repeated call starts again with the current store
    // folder.
    m_logs.Reset();
    env::CContextScope scope(L"Setting up system log", std::wstring(), kSheetUnit, kSystemLogLine);
    m_logs.SetUp(ras::CRencFolderName(file::CFolderName(m_storeFolder)), ras::CNativeFormat(nativeFormat),
                 std::make_unique<CNoChartList>());
}

// ---------------------------------------------------------------------------

SBsbSourceDescription DescribeBsbSource(const std::wstring& folder, bool controlExists)
{
    SBsbSourceDescription d;
    // Without the control the folder is not searched at all, and only the type line is filled.
    if (!controlExists) {
        d.typeLine = env::TranslateText(L"Not valid BSB Chart Data", kBeginUnit, kNotValidLine);
        return d;
    }
    const CSource_BSB source(folder);
    d.holdsBsbData = source.HasFiles();
    if (d.holdsBsbData) {
        d.typeLine = env::TranslateText(L"BSB Chart Data", kBeginUnit, kBsbDataLine);
        d.infoLine = env::TranslateText(L"Install bases/updates from this folder", kBeginUnit, kInstallFromLine);
    } else {
        // A folder without chart files is described by its volume, and the info line stays empty.
        d.typeLine = source.GetVolumeDescription();
    }
    return d;
}

// ---------------------------------------------------------------------------

const std::array<CBsbSelectList::SColumn, CBsbSelectList::kColumns>& CBsbSelectList::Columns()
{
    // The position in this table is the column number used by ColumnText and CompareColumn, so a
    // column that is moved or added here has to change in both switches too.
    static const std::array<SColumn, kColumns> columns{{{L"Name", false, 60},
                                                        {L"Type", false, 40},
                                                        {L"Description", false, 170},
                                                        {L"Edition Date", false, 65},
                                                        {L"Edition Number", true, 35},
                                                        {L"NTM Edition", true, 45},
                                                        {L"Panels", true, 45},
                                                        {L"Revised Date", false, 65}}};
    return columns;
}

std::wstring CBsbSelectList::ColumnText(const CSource_BSB::CSourceFile& file, size_t column)
{
    switch (column) {
    case 0: return file.isUpdate ? FileTitle(file.path) : file.chartNumber;
    case 1: return file.isUpdate ? L"Update" : L"Base";
    case 2: return file.name;
    case 3: return ShortDate(file.editionDate);
    case 4: return std::to_wstring(file.sourceEdition);
    case 5: return file.editionNumber.ToText();
    case 6: return file.isUpdate ? std::wstring() : std::to_wstring(file.panelKeys.size());
    case 7: return file.isUpdate ? ShortDate(file.noticeDate) : std::wstring();
    default: return std::wstring();
    }
}

// Starts again from the source's own order but keeps the sort columns clicked before. A null
// source leaves an empty list.
void CBsbSelectList::Fill(std::shared_ptr<const CSource_BSB> source)
{
    m_source = std::move(source);
    m_rows.clear();
    if (m_source)
        for (size_t i = 0; i < m_source->GetCount(); ++i)
            m_rows.push_back(i);
    Sort();
}

void CBsbSelectList::Clear()
{
    m_rows.clear();
    m_source.reset();
}

std::wstring CBsbSelectList::GetText(size_t row, size_t column) const
{
    // A row outside the list makes at() throw std::out_of_range.
    return ColumnText(m_source->GetSourceFile(m_rows.at(row)), column);
}

// Dates and numbers are compared by value and not by their cell text, which depends on the user's
// date format and would put "10" before "9".
int CBsbSelectList::CompareColumn(const CSource_BSB::CSourceFile& a, const CSource_BSB::CSourceFile& b, size_t column)
{
    switch (column) {
    case 0: return CompareNatural(ColumnText(a, 0), ColumnText(b, 0));
    case 1: return CompareNatural(ColumnText(a, 1), ColumnText(b, 1));
    case 2: return CompareNoCase(a.name, b.name);
    case 3: return CompareHours(a.editionDate, b.editionDate);
    case 4: return Sign(a.sourceEdition - b.sourceEdition);
    case 5: return a.editionNumber == b.editionNumber ? 0 : (a.editionNumber < b.editionNumber ? -1 : 1);
    case 6: {
        // Updates have an empty cell here and sort as if they had 0 panels.
        const long pa = a.isUpdate ? 0 : long(a.panelKeys.size()), pb = b.isUpdate ? 0 : long(b.panelKeys.size());
        return Sign(int(pa - pb));
    }
    case 7: return CompareHours(a.noticeDate, b.noticeDate);
    default: return 0;
    }
}

// The first column in the sort order that differs decides, each with its own direction. A result
// of 0 lets the stable sort keep the rows' present order.
int CBsbSelectList::Compare(const CSource_BSB::CSourceFile& a, const CSource_BSB::CSourceFile& b) const
{
    for (size_t column : m_order) {
        const int r = CompareColumn(a, b, column);
        if (r != 0)
            return m_descending[column] ? -r : r;
    }
    return 0;
}

void CBsbSelectList::Sort()
{
    if (!m_source)
        return;
    std::stable_sort(m_rows.begin(), m_rows.end(), [this](size_t x, size_t y) {
        return Compare(m_source->GetSourceFile(x), m_source->GetSourceFile(y)) < 0;
    });
}

void CBsbSelectList::ClickColumn(size_t column)
{
    if (column >= kColumns)
        return;
    // A click on the leading column turns its direction round. Another column moves to the front
    // with the direction it had before, and the rest break ties: from the order 0, 1, 2 a click on
    // 2 gives 2, 0, 1.
    if (!m_order.empty() && m_order.front() == column) {
        m_descending[column] = !m_descending[column];
    } else {
        m_order.erase(std::remove(m_order.begin(), m_order.end(), column), m_order.end());
        m_order.insert(m_order.begin(), column);
    }
    Sort();
}

std::wstring CBsbSelectList::BottomLine(bool anySelected)
{
    return anySelected ? env::TranslateText(L"Press Next to continue", kSelectUnit, kPressNextLine)
                       : env::TranslateText(L"Select one or more files from the list above", kSelectUnit,
                                            kSelectFilesLine);
}

int CBsbSelectList::TakeSelection(const std::vector<size_t>& selectedRows, CBsbWizardState& state) const
{
    // The previous choice is discarded, so returning to the page and selecting again does not add
    // to it.
    state.basesToInstall.clear();
    state.updatesToApply.clear();
    std::vector<size_t> rows = selectedRows;
    // Sorted by position in the list, so that for a chart number found in several folders the
    // topmost selected row wins, whatever order the rows were passed in.
    std::sort(rows.begin(), rows.end());
    for (size_t row : rows) {
        // Row numbers beyond the list are skipped, not treated as an error.
        if (row >= m_rows.size() || !m_source)
            continue;
        const CSource_BSB::CSourceFile& file = m_source->GetSourceFile(m_rows[row]);
        if (file.isUpdate)
            state.updatesToApply.insert(file.path);
        else
            state.basesToInstall.emplace(file.chartNumber, file.folder);  // the first folder stays
    }
    // Has to follow the loop, as the next page depends on whether any bases were collected.
    return state.GetNextPage(kPageSelect);
}

} // namespace rasui
