/*
 * Pins down how the cell list turns catalogue entries into column texts, sort order, visible
 * groups and row numbers. Cases build entries in memory, set the fields under test and compare
 * results with literal strings or key lists, so a change of wording or format in the rules shows
 * up here. Column texts depend on the current locale and on the lat/lon and date formatters passed
 * in, so those tests fix a locale first. Sorting needs just the lat/lon database, and the group
 * and row cases need neither.
 */
#include "senc/CellsListRules.h"

#include <plat/Locale.h>
#include <pvc/TimeZone.h>
#include <pvcui/DateTimeFormatter.h>
#include <pvcui/LatLonFmtGeodetic.h>
#include <pvcui/LatLonFormatterDB.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using s57::CCellDirectoryEntry;
using namespace s57ui;

// The cell manager's lat/lon database: degrees, minutes and seconds with
// hundredths under number 2, the one it holds.
std::unique_ptr<pvcui::CLatLonFormatterDB> ManagerLatLon()
{
    // The number 2 here is the key that SetCurrentFormatIndex selects below, so the two must
    // change together.
    auto db = std::make_unique<pvcui::CLatLonFormatterDB>(std::vector<pvcui::CLatLonFormatterDB::Entry>{
        {2, std::make_shared<pvcui::CLatLonFmtGeodeticDMMSS_SS>(L'.', L'\'', L'"', false)}});
    db->SetCurrentFormatIndex(2);
    return db;
}

// The high byte of productAndUsage is the product and the low byte the intended usage: the default
// 0x0105 is product 1, usage 5, shown as "ENC Harbour".
CCellDirectoryEntry Entry(const wchar_t* name, uint16_t productAndUsage = 0x0105)
{
    CCellDirectoryEntry e;
    e.identifier = s57::SCellIdentifier(name, productAndUsage);
    return e;
}

// Holds the formatters for as long as a test needs them, so a call gives just the entry and the
// column. The date formatter is an open member because the date test replaces it.
struct STexts {
    std::unique_ptr<pvcui::CLatLonFormatterDB> latLon = ManagerLatLon();
    pvcui::CDateTimeFormatterDB dateTime;
    std::wstring operator()(const CCellDirectoryEntry& e, int column) { return CellColumnText(e, column, *latLon, dateTime); }
};

} // namespace

TEST(CellsListRules, EditionWithdrawalPurposeAndDescriptionTexts)
{
    plat::locale::CScopedLocale english(plat::locale::EnglishUS());
    STexts texts;
    // The update is padded to three digits, so 4 and 12 give "4.012". Update 0 is valid, but an
    // edition below 1 or a negative update leaves the whole text empty.
    struct {
        int edition, update;
        const wchar_t* text;
    } const editions[] = {{4, 12, L"4.012"}, {3, 0, L"3.000"}, {0, 5, L""}, {2, -1, L""}, {-1, 0, L""}};
    for (const auto& c : editions) {
        CCellDirectoryEntry e = Entry(L"US5HA24M");
        e.edition = c.edition;
        e.updateNumber = c.update;
        EXPECT_EQ(texts(e, kColumnEdition), c.text) << c.edition << "." << c.update;
    }
    // Withdrawn takes precedence: with both flags set the text is a plain "Yes", and suppression
    // is mentioned just for a cell that is not withdrawn.
    struct {
        uint8_t flags;
        const wchar_t* text;
    } const withdrawals[] = {{CCellDirectoryEntry::kFlagWithdrawn, L"Yes"},
                             {CCellDirectoryEntry::kFlagWithdrawn | CCellDirectoryEntry::kFlagSuppressed, L"Yes"},
                             {CCellDirectoryEntry::kFlagSuppressed, L"No (Suppressed)"},
                             {0, L"No"}};
    for (const auto& c : withdrawals) {
        CCellDirectoryEntry e = Entry(L"US5HA24M");
        e.flags = c.flags;
        // The cast makes a failure message print the flags as a number; a uint8_t would be
        // streamed as a character.
        EXPECT_EQ(texts(e, kColumnWithdrawn), c.text) << int(c.flags);
    }
    EXPECT_EQ(texts(Entry(L"US5HA24M", 0x0105), kColumnNavPurpose), L"ENC Harbour");
    // An unnamed combination falls back to its decoded numbers: 0x21 is 33 and 0x07 is 7.
    EXPECT_EQ(texts(Entry(L"XX", 0x2107), kColumnNavPurpose), L"(Product 33, Intended usage 7)");
    CCellDirectoryEntry e = Entry(L"US5HA24M");
    e.longName = L"Honolulu Harbor";
    EXPECT_EQ(texts(e, kColumnCell), L"US5HA24M");
    EXPECT_EQ(texts(e, kColumnDescription), L"Honolulu Harbor");
    // A column number with no text of its own yields an empty string.
    EXPECT_EQ(texts(e, 10), L"");
    EXPECT_EQ(CellColumnTitle(kColumnLastUpdatedOn), L"Last Updated On");
}

TEST(CellsListRules, ScaleIsGroupedByTheUsersLocale)
{
    // Two values are special: 1 reads "Unscaled" and 0 is blank. 999 stays below the first group
    // separator.
    struct {
        uint32_t scale;
        bool german;
        const wchar_t* text;
    } const cases[] = {
        {1, false, L"Unscaled"}, {0, false, L""}, {22000, false, L"22,000"}, {22000, true, L"22.000"},
        {1500000, false, L"1,500,000"}, {999, true, L"999"},
    };
    for (const auto& c : cases) {
        plat::locale::CScopedLocale locale(c.german ? plat::locale::GermanDE() : plat::locale::EnglishUS());
        STexts texts;
        CCellDirectoryEntry e = Entry(L"US5HA24M");
        e.compilationScale = c.scale;
        EXPECT_EQ(texts(e, kColumnScale), c.text) << c.scale << (c.german ? " de-DE" : " en-US");
    }
}

TEST(CellsListRules, DatesInUtcOrTheDatabasesZoneAndTheRegionInDegreesMinutesSeconds)
{
    plat::locale::CScopedLocale english(plat::locale::EnglishUS());
    STexts texts;
    // The database's zone ten hours east of UTC: 20:00 UTC is the next day there.
    texts.dateTime = pvcui::CDateTimeFormatterDB(pvc::CTimeZone::FromBiasDays(-10.0 / 24));
    CCellDirectoryEntry e = Entry(L"US5HA24M");
    e.issueDate = pvc::CDateTime::FromUtcFields(2017, 8, 29, 20);
    e.lastChangeDate = pvc::CDateTime::FromUtcFields(2017, 8, 29, 20);
    e.baseIssueDate = pvc::CDateTime::FromUtcFields(2013, 8, 27);
    // Both fields hold the same instant, so the differing days come from the columns: Corrected To
    // stays in UTC, while Last Updated On adds ten hours and reaches 06:00 on the 30th.
    const std::wstring corrected = texts(e, kColumnCorrectedTo), updated = texts(e, kColumnLastUpdatedOn);
    EXPECT_EQ(corrected, L"8/29/2017");
    EXPECT_EQ(updated, L"8/30/2017");
    EXPECT_EQ(texts(e, kColumnBaseIssueDate), L"8/27/2013");
    // A null issue date blanks its own column and leaves the base issue date showing.
    e.issueDate = pvc::CDateTime();
    EXPECT_EQ(texts(e, kColumnCorrectedTo), L"");
    EXPECT_EQ(texts(e, kColumnBaseIssueDate).empty(), false);

    // The angles go in as north, south, east, west, but the text pairs them as north-west corner,
    // then south-east corner. The fraction .25 becomes 15 minutes.
    e.extent = pvc::CGeoRect::FromAngles(21.5, 21.25, -157.75, -158.0);
    EXPECT_EQ(texts(e, kColumnRegion), L"21\u00B030'00.00\"N 158\u00B000'00.00\"W --- 21\u00B015'00.00\"N 157\u00B045'00.00\"W");
}

TEST(CellsListRules, EntriesCompareByColumn)
{
    const auto latLon = ManagerLatLon();
    // Entries are taken by value, so the caller's vector keeps its order and indexes such as
    // cells[0] stay valid after a sort.
    const auto sorted = [&latLon](std::vector<CCellDirectoryEntry> entries, int column) {
        // A stable sort keeps equal entries in input order, which makes the expected W1 before W2
        // dependable.
        std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
            return CompareCellEntries(a, b, column, *latLon) < 0;
        });
        std::vector<std::wstring> names;
        for (const auto& e : entries)
            names.push_back(e.identifier.name);
        return names;
    };
    // Withdrawn ascending: No, No (Suppressed), Yes; two withdrawn cells are equal.
    std::vector<CCellDirectoryEntry> cells = {Entry(L"W1"), Entry(L"S"), Entry(L"N"), Entry(L"W2")};
    cells[0].flags = CCellDirectoryEntry::kFlagWithdrawn | CCellDirectoryEntry::kFlagSuppressed;
    cells[1].flags = CCellDirectoryEntry::kFlagSuppressed;
    cells[3].flags = CCellDirectoryEntry::kFlagWithdrawn;
    EXPECT_EQ(sorted(cells, kColumnWithdrawn), (std::vector<std::wstring>{L"N", L"S", L"W1", L"W2"}));
    EXPECT_EQ(CompareCellEntries(cells[0], cells[3], kColumnWithdrawn, *latLon), 0);

    // Dates as numbers, a null date as 0: first.
    cells = {Entry(L"LATE"), Entry(L"NULL"), Entry(L"EARLY")};
    cells[0].issueDate = pvc::CDateTime::FromUtcFields(2017, 8, 29);
    cells[2].issueDate = pvc::CDateTime::FromUtcFields(2013, 8, 27);
    EXPECT_EQ(sorted(cells, kColumnCorrectedTo), (std::vector<std::wstring>{L"NULL", L"EARLY", L"LATE"}));

    // Edition, then update; scale as a number; the name by code units
    // (upper case first); the band by its ordering key.
    cells = {Entry(L"b", 0x0105), Entry(L"B", 0x0103), Entry(L"A", 0x0104)};
    // The values separate numeric from text order: as text "180,000" would precede "22,000", yet A
    // with 180000 must come last. Likewise 2.009 sorts before 3.001 because the edition decides
    // first.
    cells[0].edition = 3, cells[0].updateNumber = 2, cells[0].compilationScale = 22000;
    cells[1].edition = 3, cells[1].updateNumber = 1, cells[1].compilationScale = 1;
    cells[2].edition = 2, cells[2].updateNumber = 9, cells[2].compilationScale = 180000;
    EXPECT_EQ(sorted(cells, kColumnEdition), (std::vector<std::wstring>{L"A", L"B", L"b"}));
    EXPECT_EQ(sorted(cells, kColumnScale), (std::vector<std::wstring>{L"B", L"b", L"A"}));
    EXPECT_EQ(sorted(cells, kColumnCell), (std::vector<std::wstring>{L"A", L"B", L"b"}));
    EXPECT_EQ(sorted(cells, kColumnNavPurpose), (std::vector<std::wstring>{L"B", L"A", L"b"}));
    // The region by its text.
    cells[0].extent = pvc::CGeoRect::FromAngles(21.5, 21.25, -157.75, -158.0);
    cells[1].extent = pvc::CGeoRect::FromAngles(31.5, 21.25, -157.75, -158.0);
    cells[2].extent = pvc::CGeoRect::FromAngles(11.5, 1.25, -157.75, -158.0);
    // The text starts with the northern latitude, so 11, 21 and 31 degrees give A, b, B.
    EXPECT_EQ(sorted(cells, kColumnRegion), (std::vector<std::wstring>{L"A", L"b", L"B"}));
}

TEST(CellsListRules, WorldMapGroupLeftOutOfTheList)
{
    struct {
        std::vector<uint16_t> keys, shown;
    } const cases[] = {
        {{0x0104, 0x0105}, {0x0104, 0x0105}},
        {{0x0105, 0x1901}, {0x0105}},
        {{0x1901}, {}},
        {{}, {}},
        {{0x0104, 0x1901, 0x1902}, {0x0104, 0x1902}}, // only the first world-map group goes
    };
    // Remaining keys keep their order, and an empty list stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(CellManagerGroups(c.keys), c.shown);
}

TEST(CellsListRules, RowNumbersRestartAtZeroAndMapBothWays)
{
    CCellRowTable table;
    const s57::SCellIdentifier harbour(L"US5HA24M", 0x0105), approach(L"AA4C1XMS", 0x0104);
    EXPECT_EQ(table.Add(harbour), 0u);
    EXPECT_EQ(table.Add(approach), 1u);
    // Stops the test on a null row, since the next line dereferences the result.
    ASSERT_TRUE(table.Find(1));
    EXPECT_EQ(table.Find(1)->identifier, approach);
    EXPECT_EQ(table.RowOf(harbour), 0);
    EXPECT_EQ(table.Find(2), nullptr);

    table.Clear(); // an empty refill
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Find(0), nullptr);
    // A missing identifier gives -1, as 0 is a real row.
    EXPECT_EQ(table.RowOf(harbour), -1);
    EXPECT_EQ(table.Add(approach), 0u);
    EXPECT_EQ(table.RowOf(approach), 0);
    // Find returns a pointer into the table, so this write changes the stored row. Clearing the
    // flag first gives SetAllFlags something to change.
    table.Find(0)->flag = false;
    table.SetAllFlags();
    EXPECT_TRUE(table.Find(0)->flag);
}
