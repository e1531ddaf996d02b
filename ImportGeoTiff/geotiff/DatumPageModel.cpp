/*
 * Turns the wizard's map of paths and choices into page entries and list rows, applies the user's
 * datum and grid choices to both, and turns the entries back into a map. Refresh builds the two
 * together, and a row finds its entry through the path in its name column, so the changing methods
 * write the cell and the entry side by side. PrepareGrid settles which rows may share a grid
 * before SetGrid is given them. IsComplete decides the buttons and the status line, and
 * ValidationMessage compares the chosen grids with the datums.
 */
#include "geotiff/DatumPageModel.h"

#include "geotiff/GeoTiffFile.h"

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <mfcx/PropSheetState.h>
#include <pvc/GeoPoint.h>
#include <winx/ErrorText.h>

#include <cstdio>
#include <set>

namespace geotiffui {

namespace {

// The texts' unit: the page's own.
constexpr const wchar_t* kUnit = L"WizPage_Datum.cpp";
constexpr int kNotKnownLine = 120;
constexpr int kNotKnownOptionalLine = 121;
constexpr int kIncompleteLine = 122;
constexpr int kMixedDatumsLine = 123;
constexpr int kInvalidGridLine = 124;
constexpr int kInvalidGridsLine = 125;
constexpr int kOpenLine = 130;
// The failing grids a message names before it ends with "...".
constexpr size_t kNamedGrids = 5;

std::wstring T(const wchar_t* text, int line)
{
    return env::TranslateText(text, kUnit, line);
}

} // namespace

// Not translated, unlike the other cell texts; GetGridCandidates compares the grid cell with it to
// leave out geographic files.
const wchar_t* const kNotApplicable = L"n/a";

std::wstring NotKnownText()
{
    // Also serves as a marker: GetGridCandidates compares datum cells with a fresh call, which
    // works only while the translation gives the same text as when ShowEntry filled the cell.
    return T(L"<not known>", kNotKnownLine);
}

std::wstring NotKnownOptionalText()
{
    return T(L"<not known (optional)>", kNotKnownOptionalLine);
}

std::wstring IncompleteStatusText()
{
    return T(L"Select items to change datum or grid", kIncompleteLine);
}

std::wstring MixedDatumsText()
{
    return T(L"Can only choose a grid for a single horizontal datum at once", kMixedDatumsLine);
}

const std::vector<mfcx::SColumnDescription>& DatumPageColumns()
{
    // The order must follow the kColumn indices, because rows are filled by those indices.
    static const std::vector<mfcx::SColumnDescription> columns = {
        {L"Name", 0, 200}, {L"Datum", 0, 100}, {L"Projection (Grid)", 0, 100}, {L"Citation", 0, 75}};
    return columns;
}

SFileFacts ReadFileFacts(const std::wstring& path)
{
    SFileFacts facts;
    try {
        env::Guarded(kUnit, kOpenLine, [&] {
            const geotiff::CGeoTiffFile file(path, false, false, geotiff::CGeoTiffFile::ModelAny);
            // Any other model leaves the default, kGridOptional.
            if (file.m_eModel == geotiff::CGeoTiffFile::ModelProjected)
                facts.gridNeed = kGridRequired;
            else if (file.m_eModel == geotiff::CGeoTiffFile::ModelGeographic)
                facts.gridNeed = kGridNotNeeded;
            facts.citation = file.GetDatumCode();
        });
    } catch (const env::CExceptionBase&) {
        // The page lists such a file as one that may need a grid; the
        // installation reports what is wrong with it.
        env::TakeContextTrail(env::ThreadContextTrail());
        // The grid need may already be set when reading the datum code throws, so the half-filled
        // result is replaced by the defaults.
        facts = SFileFacts();
    }
    return facts;
}

// ---------------------------------------------------------------------------

void CDatumPageModel::Clear()
{
    m_entries.clear();
    m_rows.clear();
}

// Fills only the datum and grid cells; Refresh sets the path and citation. A grid that is present
// is shown by name whatever the need says, so a grid set on a geographic file replaces "n/a" at
// the next refresh too.
void CDatumPageModel::ShowEntry(Row& row, const SEntry& entry) const
{
    row[kColumnDatum] = entry.datum ? DatumListText(*entry.datum) : NotKnownText();
    if (entry.grid)
        row[kColumnGrid] = entry.grid->Name();
    else if (entry.gridNeed == kGridNotNeeded)
        row[kColumnGrid] = kNotApplicable;
    else if (entry.gridNeed == kGridOptional)
        row[kColumnGrid] = NotKnownOptionalText();
    else
        row[kColumnGrid] = NotKnownText();
}

void CDatumPageModel::Refresh(const DatumAndGridMap& files, bool showAll)
{
    // Row indices obtained before this point, and pointers from EntryOfRow, are no longer valid
    // afterwards.
    Clear();
    for (const auto& [path, choice] : files) {
        const SFileFacts facts = ReadFileFacts(path);
        SEntry& entry = m_entries[path];
        entry.datum = choice.datum;
        entry.gridNeed = facts.gridNeed;
        entry.grid = choice.grid;
        // An optional grid that is missing also lists the file, although IsComplete does not ask
        // for it: a file with a datum, need 1 and no grid appears as "<not known (optional)>"
        // while Next is already offered.
        if (!entry.datum || (entry.gridNeed != kGridNotNeeded && !entry.grid) || showAll) {
            Row row;
            row[kColumnName] = path;
            ShowEntry(row, entry);
            row[kColumnCitation] = facts.citation;
            m_rows.push_back(std::move(row));
        }
    }
}

bool CDatumPageModel::IsComplete() const
{
    // Walks the entries and not the rows, so a file left out of the list counts as well.
    for (const auto& [path, entry] : m_entries)
        if (!entry.datum || (entry.gridNeed == kGridRequired && !entry.grid))
            return false;
    return true;
}

uint32_t CDatumPageModel::GetWizardButtons() const
{
    return IsComplete() ? (mfcx::kWizardBack | mfcx::kWizardNext) : mfcx::kWizardBack;
}

std::wstring CDatumPageModel::GetStatusText(const std::wstring& completionText) const
{
    return IsComplete() ? completionText : IncompleteStatusText();
}

// Judges by the cell texts, not the entries. A row reading "<not known (optional)>" in the grid
// column stays a candidate; only "n/a" there, or an unknown or empty datum, rules it out. Indices
// outside the list are skipped and the order of the selection is kept.
std::vector<int> CDatumPageModel::GetGridCandidates(const std::vector<int>& selected) const
{
    std::vector<int> candidates;
    const std::wstring notKnown = NotKnownText();
    for (const int row : selected) {
        if (row < 0 || size_t(row) >= m_rows.size())
            continue;
        const Row& r = m_rows[size_t(row)];
        if (!r[kColumnDatum].empty() && r[kColumnDatum] != notKnown && r[kColumnGrid] != kNotApplicable)
            candidates.push_back(row);
    }
    return candidates;
}

SEntry* CDatumPageModel::EntryOfRow(int row)
{
    // The cast is sound because this overload runs only on a non-const model, whose entries are
    // not const either.
    return const_cast<SEntry*>(static_cast<const CDatumPageModel*>(this)->EntryOfRow(row));
}

// Goes from row index to path to entry, giving null for an index outside the list. Map nodes do
// not move, so the pointer holds until the entries are cleared.
const SEntry* CDatumPageModel::EntryOfRow(int row) const
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return nullptr;
    const auto it = m_entries.find(m_rows[size_t(row)][kColumnName]);
    return it == m_entries.end() ? nullptr : &it->second;
}

// An empty datum changes nothing. The row stays in the list even if its entry is now complete,
// since only Refresh decides which rows are listed.
void CDatumPageModel::SetDatum(const std::vector<int>& selected, const DatumPtr& datum)
{
    if (!datum)
        return;
    const std::wstring text = DatumListText(*datum);
    for (const int row : selected) {
        if (row < 0 || size_t(row) >= m_rows.size())
            continue;
        m_rows[size_t(row)][kColumnDatum] = text;
        if (SEntry* entry = EntryOfRow(row))
            entry->datum = datum;
    }
}

// Comparing with the first datum is enough, as equal codes are equal to each other. Codes WGE,
// none, WGE give all three rows and the code WGE; WGE and OGBM give a refusal with no rows and no
// code.
CDatumPageModel::SGridRequest CDatumPageModel::PrepareGrid(const std::vector<int>& selected) const
{
    SGridRequest request;
    const dag::CHorDatum* first = nullptr;
    for (const int row : selected) {
        const SEntry* entry = EntryOfRow(row);
        if (!entry)
            continue;
        if (entry->datum) {
            if (!first)
                first = entry->datum.get();
            else if (entry->datum->GetCode() != first->GetCode())
                return SGridRequest{true, {}, {}};
        }
        // Rows without a datum are taken too and will get the same grid.
        request.rows.push_back(row);
    }
    if (first)
        request.datumCode = first->GetCode();
    return request;
}

void CDatumPageModel::SetGrid(const std::vector<int>& rows, const GridPtr& grid)
{
    if (!grid)
        return;
    for (const int row : rows) {
        SEntry* entry = EntryOfRow(row);
        if (!entry)
            continue;
        // A non-null entry proves that the index is within m_rows, so no further range check is
        // needed.
        m_rows[size_t(row)][kColumnGrid] = grid->Name();
        entry->grid = grid;
    }
}

std::wstring CDatumPageModel::ValidationMessage() const
{
    // The set counts a grid name once however many files fail with it, and lists the names in
    // sorted order: three files with one wrong grid give the single-grid message.
    std::set<std::wstring> names;
    for (const auto& [path, entry] : m_entries) {
        // A grid with an empty datum id is not tied to a datum, so there is nothing to check.
        if (!entry.grid || entry.grid->DatumId().empty())
            continue;
        // Next is offered only once every entry has a datum; one without
        // cannot be checked and is left to the installation.
        if (entry.datum && !entry.grid->SupportsDatum(entry.datum->GetCode()))
            names.insert(entry.grid->Name());
    }
    if (names.empty())
        return {};
    std::wstring message;
    if (names.size() == 1) {
        FormatString1(message, T(L"Invalid datum for grid \"%1\"", kInvalidGridLine), *names.begin());
        return message;
    }
    const std::wstring format = T(L"Invalid datum for %d grids", kInvalidGridsLine);
    // The 32 extra characters leave room for the printed count, at most 11 characters for a 32-bit
    // int, and the terminating null.
    std::vector<wchar_t> text(format.size() + 32);
    std::swprintf(text.data(), text.size(), format.c_str(), int(names.size()));
    message = text.data();
    size_t named = 0;
    for (const std::wstring& name : names) {
        // Tested before a name is added, so five names appear in full without dots, while six give
        // five names and then "...".
        if (named == kNamedGrids) {
            message += L"\n    ...";
            break;
        }
        message += L"\n    " + name;
        ++named;
    }
    return message;
}

// Covers unlisted files as well; the grid need is dropped because Refresh reads it from the file
// again.
DatumAndGridMap CDatumPageModel::GetChoices() const
{
    DatumAndGridMap choices;
    for (const auto& [path, entry] : m_entries)
        choices[path] = SDatumAndGrid{entry.datum, entry.grid};
    return choices;
}

// ---------------------------------------------------------------------------

std::wstring DatumListText(const dag::CHorDatum& datum)
{
    return datum.GetName(1, false);
}

std::vector<DatumPtr> DatumsToOffer(const dag::CLatLonFormatterDB& database)
{
    std::vector<std::wstring> preferred, low;
    dag::HorDatumList datums;
    database.GetDatumPreferences(preferred, low, datums);
    std::vector<DatumPtr> offer;
    std::set<std::wstring> names;
    // Two datums with the same list text could not be told apart in the dialog, so the later one
    // is dropped.
    for (const DatumPtr& datum : datums)
        if (datum && names.insert(DatumListText(*datum)).second)
            offer.push_back(datum);
    // Added without the name check, so the offer is never empty, even with an empty database.
    offer.push_back(std::make_shared<dag::CHorDatumWGS84>());
    return offer;
}

std::vector<GridPtr> GridsToOffer(const dag::CLatLonFormatterDB& database, const std::wstring& datumCode)
{
    std::vector<dag::CLatLonFormatterDB::FormatterPtr> formats;
    std::vector<std::wstring> codes, texts;
    database.ListFormats(formats, codes, texts, nullptr, datumCode, pvc::CGeoPoint(), true);
    // Each grid object once, in the order first met.
    std::vector<GridPtr> all, matching;
    std::set<const dag::CLatLonFmtGrid*> seen;
    for (const auto& format : formats) {
        // The list can hold formatters that are not grids; the cast gives null for those and they
        // are skipped.
        GridPtr grid = std::dynamic_pointer_cast<dag::CLatLonFmtGrid>(format);
        if (!grid || !seen.insert(grid.get()).second)
            continue;
        all.push_back(grid);
        if (grid->SupportsDatum(datumCode))
            matching.push_back(grid);
    }
    // With four grids of which one accepts the code, that one is offered; when none accepts it,
    // all four are.
    return matching.empty() ? all : matching;
}

} // namespace geotiffui
