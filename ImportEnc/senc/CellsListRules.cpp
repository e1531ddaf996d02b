/*
 * Turns cell directory entries into the titles, texts and sort order of a list with columns, and
 * keeps a table that ties row numbers to cell identifiers. A column number selects both the text
 * in CellColumnText and the ordering in CompareCellEntries, so a change to one column usually
 * concerns both switches. Texts are made for display, while most orderings use the raw fields. The
 * row table holds two maps, one from row to cell and one back, which Add fills together and Clear
 * resets together.
 */
#include "senc/CellsListRules.h"

#include <env/ContextScope.h>
#include <pvcui/DateTimeFormatter.h>
#include <pvcui/LatLonFormatter.h>
#include <pvcui/LatLonFormatterDB.h>
#include <qvx/LocaleNumberFormat.h>
#include <s57/catalogue/ProductAndUsage.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace s57ui {

namespace {

constexpr const wchar_t* kUnit = L"CellsListRules";

// The list view's column formats.
constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kCentre = 2;

std::wstring FormatDate(const pvc::CDateTime& t, pvcui::CDateTimeFormatter& formatter)
{
    if (t.IsNull())
        return {};
    std::wstring text;
    return pvcui::FormatDateTime(t, text, formatter);
}

// The time zone is fixed to UTC here, so the day shown does not shift with the user's zone; locale
// and daylight mode still come from the database.
std::wstring FormatUtcDate(const pvc::CDateTime& t, pvcui::CDateTimeFormatterDB& db)
{
    if (t.IsNull())
        return {};
    const auto formatter = db.Formatter(1, 0, pvc::CTimeZone::Utc(), db.Locale(), db.DaylightMode());
    return FormatDate(t, *formatter);
}

std::wstring FormatCorner(const pvc::CGeoPoint& point, const pvcui::CLatLonFormatterDB& db)
{
    std::wstring text;
    return pvcui::FormatLatLon(point, text, *db.CurrentFormatter());
}

// "<north-west corner> --- <south-east corner>".
std::wstring RegionText(const s57::CCellDirectoryEntry& entry, const pvcui::CLatLonFormatterDB& db)
{
    const pvc::CGeoRect& r = entry.extent;
    return FormatCorner(pvc::CGeoPoint(r.LatN(), r.LonW()), db) + L" --- " +
           FormatCorner(pvc::CGeoPoint(r.LatS(), r.LonE()), db);
}

// Needs only operator< and gives -1, 0 or 1, so a caller can use a nonzero result directly as
// "decided".
template <typename T>
int Order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A null date counts as 0.0, which gives missing dates one common place in the order and makes two
// of them equal.
double DateNumber(const pvc::CDateTime& t)
{
    return t.IsNull() ? 0.0 : t.Value();
}

// Not withdrawn and not suppressed, not withdrawn and suppressed, withdrawn.
int WithdrawalRank(const s57::CCellDirectoryEntry& e)
{
    if (e.IsWithdrawn())
        return 2;
    return e.IsSuppressed() ? 1 : 0;
}

} // namespace

const std::array<SCellColumn, kCellColumnCount>& CellColumns()
{
    // CellColumnTitle indexes this array by column number, so each entry must stand at the
    // position equal to its column constant.
    static const std::array<SCellColumn, kCellColumnCount> columns = {{
        {kColumnCell, L"Cell", kLeft, 90},
        {kColumnEdition, L"Installed Edition", kRight, 70},
        {kColumnWithdrawn, L"Withdrawn", kCentre, 70},
        {kColumnNavPurpose, L"Nav. Purpose", kLeft, 70},
        {kColumnScale, L"Compilation Scale", kRight, 70},
        {kColumnDescription, L"Description", kLeft, 100},
        {kColumnCorrectedTo, L"Corrected To", kLeft, 70},
        {kColumnLastUpdatedOn, L"Last Updated On", kLeft, 70},
        {kColumnBaseIssueDate, L"Base Issue Date", kLeft, 70},
        {kColumnRegion, L"Region", kLeft, 150},
    }};
    return columns;
}

std::wstring CellColumnTitle(int column)
{
    if (column < 0 || column >= kCellColumnCount)
        return {};
    // The text number is derived from the column, 70 for column 0 and 73 for column 3, so
    // renumbering columns also moves their translations.
    return env::TranslateText(CellColumns()[size_t(column)].title, kUnit, 70 + column);
}

std::wstring CellColumnText(const s57::CCellDirectoryEntry& entry, int column,
                            const pvcui::CLatLonFormatterDB& latLon, pvcui::CDateTimeFormatterDB& dateTime)
{
    switch (column) {
    case kColumnCell:
        return entry.identifier.name;
    case kColumnEdition: {
        // An edition of zero or less, or a negative update number, leaves the field blank.
        // Otherwise the update is padded to three digits: edition 3 with update 7 reads "3.007".
        if (entry.edition <= 0 || entry.updateNumber < 0)
            return {};
        wchar_t text[32];
        std::swprintf(text, 32, L"%d.%03d", entry.edition, entry.updateNumber);
        return text;
    }
    case kColumnWithdrawn:
        // Withdrawn is tested first, so a cell that is both withdrawn and suppressed reads "Yes";
        // WithdrawalRank keeps the same precedence for sorting.
        if (entry.IsWithdrawn())
            return env::TranslateText(L"Yes", kUnit, 110);
        if (entry.IsSuppressed())
            return env::TranslateText(L"No (Suppressed)", kUnit, 112);
        return env::TranslateText(L"No", kUnit, 113);
    case kColumnNavPurpose:
        return s57::DescribeProductAndUsage(s57::SProductAndUsage::FromValue(entry.identifier.productAndUsage));
    case kColumnScale:
        if (entry.compilationScale == 1)
            return env::TranslateText(L"Unscaled", kUnit, 120);
        if (entry.compilationScale == 0)
            return {};
        return qvx::FormatIntegerForLocale(double(entry.compilationScale));
    case kColumnDescription:
        return entry.longName;
    case kColumnCorrectedTo:
        return FormatUtcDate(entry.issueDate, dateTime);
    case kColumnLastUpdatedOn:
        return FormatDate(entry.lastChangeDate, *dateTime.Formatter(1, 0));
    case kColumnBaseIssueDate:
        return FormatUtcDate(entry.baseIssueDate, dateTime);
    case kColumnRegion:
        return RegionText(entry, latLon);
    default:
        return {};
    }
}

int CompareCellEntries(const s57::CCellDirectoryEntry& a, const s57::CCellDirectoryEntry& b, int column,
                       const pvcui::CLatLonFormatterDB& latLon)
{
    switch (column) {
    case kColumnCell:
        return Order(a.identifier.name, b.identifier.name);
    case kColumnEdition:
        // Edition decides and the update number only breaks ties. Both compare as numbers, so
        // 10.000 sorts after 9.005, which a comparison of the shown texts would reverse.
        if (const int r = Order(a.edition, b.edition))
            return r;
        return Order(a.updateNumber, b.updateNumber);
    case kColumnWithdrawn:
        return Order(WithdrawalRank(a), WithdrawalRank(b));
    case kColumnNavPurpose:
        return Order(s57::ProductAndUsageKey(s57::SProductAndUsage::FromValue(a.identifier.productAndUsage)),
                     s57::ProductAndUsageKey(s57::SProductAndUsage::FromValue(b.identifier.productAndUsage)));
    case kColumnScale:
        // Compares the stored numbers, so blank scales (0) come before "Unscaled" (1), and both
        // before larger scales.
        return Order(a.compilationScale, b.compilationScale);
    case kColumnDescription:
        return Order(a.longName, b.longName);
    case kColumnCorrectedTo:
        return Order(DateNumber(a.issueDate), DateNumber(b.issueDate));
    case kColumnLastUpdatedOn:
        return Order(DateNumber(a.lastChangeDate), DateNumber(b.lastChangeDate));
    case kColumnBaseIssueDate:
        return Order(DateNumber(a.baseIssueDate), DateNumber(b.baseIssueDate));
    case kColumnRegion:
        // Orders by the displayed text, not by position on the earth, so the result depends on the
        // current latitude/longitude format. Both texts are built anew for every comparison.
        return Order(RegionText(a, latLon), RegionText(b, latLon));
    default:
        return 0;
    }
}

// The high byte of a key is its product. The first key with product PD_WVS is dropped from the
// by-value copy and the others keep their order.
std::vector<uint16_t> CellManagerGroups(std::vector<uint16_t> keys)
{
    const auto worldMap = std::find_if(keys.begin(), keys.end(), [](uint16_t key) { return key >> 8 == s57::PD_WVS; });
    if (worldMap != keys.end())
        keys.erase(worldMap);
    return keys;
}

size_t CCellRowTable::SRowHash::operator()(uint32_t row) const
{
    // 32-bit FNV-1a over the four bytes of the row number, lowest byte first. Shifting instead of
    // reading memory gives the same hash on any byte order.
    uint32_t hash = 2166136261u;
    for (int i = 0; i < 4; ++i) {
        hash ^= (row >> (8 * i)) & 0xFF;
        hash *= 16777619u;
    }
    return hash;
}

size_t CCellRowTable::SCellHash::operator()(const s57::SCellIdentifier& id) const
{
    return std::hash<std::wstring>()(id.name) * 31 + id.productAndUsage;
}

void CCellRowTable::Clear()
{
    // Fresh maps, asked for at least 8 buckets, replace the old ones. Numbering restarts at 0, so
    // row numbers and pointers obtained earlier must not be used afterwards.
    m_rows = decltype(m_rows)(8);
    m_numbers = decltype(m_numbers)(8);
    m_next = 0;
}

// Adding an identifier again makes a second row: if the first was 0 and the next is 1, RowOf then
// gives 1, while Find(0) still returns the older row.
uint32_t CCellRowTable::Add(const s57::SCellIdentifier& identifier)
{
    const uint32_t row = m_next++;
    m_rows[row] = SRow{identifier, true};
    m_numbers[identifier] = row;
    return row;
}

// Null for an unknown row; otherwise the pointer refers to the table's own row, not a copy.
const CCellRowTable::SRow* CCellRowTable::Find(uint32_t row) const
{
    const auto found = m_rows.find(row);
    return found == m_rows.end() ? nullptr : &found->second;
}

CCellRowTable::SRow* CCellRowTable::Find(uint32_t row)
{
    const auto found = m_rows.find(row);
    return found == m_rows.end() ? nullptr : &found->second;
}

// The wider signed result keeps -1 distinct from every 32-bit row number.
int64_t CCellRowTable::RowOf(const s57::SCellIdentifier& identifier) const
{
    const auto found = m_numbers.find(identifier);
    return found == m_numbers.end() ? -1 : int64_t(found->second);
}

void CCellRowTable::SetAllFlags()
{
    for (auto& [number, row] : m_rows)
        row.flag = true;
}

} // namespace s57ui
