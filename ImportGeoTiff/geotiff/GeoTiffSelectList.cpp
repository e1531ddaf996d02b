/*
 * Models the file list of the selection page without any window code. A folder scan collects
 * images and GML files, Fill opens them and builds one entry per image, and the other methods
 * answer the page's questions about text, order, highlighting and the bottom message. Rows are
 * named throughout by their index in m_entries, not by their place on screen, so sorting returns
 * an index order and leaves the entries alone. TakeSelection finally turns chosen indexes into
 * groups of panel descriptors, reading the files again.
 */
#include "geotiff/GeoTiffSelectList.h"

#include "geotiff/GeoTiffFile.h"
#include "geotiff/GeoTiffPanel.h"

#include <dag/HorizontalDatum.h>
#include <dag/LatLonFmtGrid.h>
#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <file/FileSearch.h>
#include <plat/Text.h>
#include <qvx/CompareNatural.h>
#include <qvx/LocaleNumberFormat.h>
#include <qvx/ProfilePrivateDebug.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <system_error>
#include <utility>

namespace rasui {

namespace {

constexpr const wchar_t* kSelectUnit = L"ImportGeoTiff_WizPage_Select";
constexpr int kInstallableLine = 110;
constexpr int kNotKnownLine = 111;
constexpr int kNotApplicableLine = 112;
constexpr int kYesLine = 113;
constexpr int kDatumsLine = 114;
constexpr int kOptionsLine = 115;
constexpr int kSelectFilesLine = 116;
constexpr int kCollectGuardLine = 117;
constexpr int kFillGuardLine = 118;
constexpr const wchar_t* kDumpSetting = L"TIFF Metadata Dump file";
constexpr const wchar_t* kPanelFileEnding = L"_all.gml";

std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towupper(c));
    return text;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && Upper(a) == Upper(b);
}

bool EndsWithNoCase(const std::wstring& text, const std::wstring& ending)
{
    return text.size() >= ending.size() && EqualNoCase(text.substr(text.size() - ending.size()), ending);
}

bool IsImage(const file::CFileName& file)
{
    return EqualNoCase(file.GetExtension(), L".tif");
}

// Callers widen to long long before subtracting, so the difference of two int values cannot
// overflow before its sign is taken.
int Sign(long long v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

std::wstring Number(int value)
{
    return qvx::FormatIntegerForLocale(double(value));
}

bool IsRegularFile(const std::wstring& path)
{
    std::error_code error;
    // The error_code form reports an unreadable path as false instead of throwing. An image that
    // belongs to no panel file has an empty path and gives false as well.
    return !path.empty() && std::filesystem::is_regular_file(plat::text::ToUtf8(path), error);
}

// The entry's facts from its image; throws what the opening throws.
void ReadImage(SImageEntry& entry, std::ofstream* dump)
{
    const geotiff::CGeoTiffFile image(entry.path, false, false, 0);
    if (dump) {
        *dump << plat::text::ToUtf8(entry.path) << "\n";
        // The path is flushed before the fields are written, so the dump names the image at hand
        // even if writing its fields fails.
        dump->flush();
        image.Dump(*dump);
    }
    const std::wstring notKnown = env::TranslateText(L"<not known>", kSelectUnit, kNotKnownLine);
    if (const auto datum = image.CreateDatum()) {
        entry.datum = datum->GetName(1, false);
    } else {
        entry.datum = notKnown;
        entry.datumNeeded = true;
    }
    // Geographic images need no grid, so the missing projection does not mark them as needing
    // input from the user.
    if (image.m_eModel == geotiff::CGeoTiffFile::ModelGeographic) {
        entry.projection = env::TranslateText(L"n/a", kSelectUnit, kNotApplicableLine);
    } else {
        if (const auto grid = image.CreateGrid()) {
            entry.projection = grid->Name();
        } else {
            entry.projection = notKnown;
            // A missing grid sets the same flag as a missing datum, since either one sends the
            // user to the datum step.
            entry.datumNeeded = true;
        }
        // The kind is appended even when no grid could be made: a Mercator image without an
        // ellipsoid shows "<not known> (Mercator)".
        switch (image.m_ect) {
        case geotiff::CGeoTiffFile::ProjectionMercator: entry.projection += L" (Mercator)"; break;
        case geotiff::CGeoTiffFile::ProjectionTransverseMercator: entry.projection += L" (Transverse Mercator)"; break;
        case geotiff::CGeoTiffFile::ProjectionLambertConical: entry.projection += L" (Lambert Conical)"; break;
        default: break;
        }
    }
    entry.scale = image.m_nMapScale;
    entry.width = image.m_nSizeX;
    entry.height = image.m_nSizeY;
    entry.dpi = image.m_nDPI;
}

} // namespace

std::wstring ScanGeoTiffFolder(const file::CFolderName& folder, const std::atomic<bool>& cancel,
                               std::vector<file::CFileName>& found)
{
    // Results gather in a local list and reach the caller only after a complete search. A
    // cancelled scan leaves the caller's list empty and returns no text.
    std::vector<file::CFileName> files;
    file::SearchFiles(folder, L"*.*", [&](const std::wstring& path) {
        if (cancel)
            return true;
        const file::CFileName file(path);
        const std::wstring extension = file.GetExtension();
        // GML files are kept along with the images because Fill looks among them for panel files.
        if (EqualNoCase(extension, L".tif") || EqualNoCase(extension, L".gml"))
            files.push_back(file);
        return false;
    });
    found.clear();
    if (cancel)
        return std::wstring();
    found = std::move(files);
    return env::TranslateText(L"Installable data (GeoTIFF)", kSelectUnit, kInstallableLine);
}

const std::array<CGeoTiffSelectList::SColumn, CGeoTiffSelectList::kColumns>& CGeoTiffSelectList::Columns()
{
    // The position in this table is the column number used by CellText, CompareColumn and the sort
    // keys, so a change of order has to be made in all of them.
    static const std::array<SColumn, kColumns> columns{{{L"Name", 0, 90},
                                                        {L"Scale", 0, 60},
                                                        {L"Width", 2, 40},
                                                        {L"Height", 2, 40},
                                                        {L"DPI", 2, 40},
                                                        {L"PAG", 0, 40},
                                                        {L"Hor. Datum", 0, 90},
                                                        {L"Projection (Grid)", 0, 120}}};
    return columns;
}

void CGeoTiffSelectList::Fill(const std::vector<file::CFileName>& found)
{
    // Indexes obtained before this call no longer fit the entries afterwards.
    m_entries.clear();
    m_entries.reserve(found.size());

    std::unique_ptr<std::ofstream> dump;
    const std::wstring dumpPath = qvx::CProfilePrivateDebug().GetString(kDumpSetting, L"", true);
    if (!dumpPath.empty()) {
        dump = std::make_unique<std::ofstream>(plat::text::ToUtf8(dumpPath), std::ios::out | std::ios::trunc);
        // A dump file that cannot be opened is dropped, and the list is filled without it.
        if (!*dump)
            dump.reset();
    }

    // (panel file, image) of every panel file that could be read whole.
    std::vector<std::pair<std::wstring, std::wstring>> panels;
    // Panel files go first, because each image in the second pass is matched against the complete
    // list of panels.
    for (const file::CFileName& file : found) {
        if (!EndsWithNoCase(file.AsString(), kPanelFileEnding))
            continue;
        try {
            const auto listed =
                env::Guarded(kSelectUnit, kFillGuardLine, [&] { return ras::GetGmlPanels(file.AsString()); });
            // Reached only when the whole panel file was read. One missing image makes
            // GetGmlPanels throw, and then none of its images is linked to it.
            for (const ras::CGeoTiffPanel& panel : listed)
                panels.emplace_back(file.AsString(), panel.m_path);
        } catch (const env::CExceptionBase&) {
            // The failed file is passed over. Its context trail is taken and discarded, so that it
            // does not linger for a later error.
            env::TakeContextTrail(env::ThreadContextTrail());
        }
    }

    for (const file::CFileName& file : found) {
        if (!IsImage(file))
            continue;
        SImageEntry entry;
        entry.path = file.AsString();
        try {
            env::Guarded(kSelectUnit, kFillGuardLine, [&] { ReadImage(entry, dump.get()); });
            // The first panel file that lists the image wins. Paths are compared without regard to
            // case, as the GML's chart number may be written differently from the file name.
            for (const auto& [panelFile, image] : panels)
                if (EqualNoCase(image, entry.path)) {
                    entry.panelFile = panelFile;
                    break;
                }
            entry.panelFileFound = IsRegularFile(entry.panelFile);
        } catch (const env::CExceptionBase& e) {
            // A failing image stays in the list with its problem text and is barred from
            // installation, and the loop goes on to the next file.
            entry.notInstallable = true;
            entry.problem = e.GetProblem();
            env::TakeContextTrail(env::ThreadContextTrail());
        }
        m_entries.push_back(std::move(entry));
    }
}

std::wstring CGeoTiffSelectList::CellText(const SImageEntry& entry, size_t column)
{
    if (column == 0)
        return file::CFileName(entry.path).GetTitle();
    // A failed image shows just its title and, in the last column, the reason; its numbers would
    // be meaningless.
    if (entry.notInstallable)
        return column == 7 ? entry.problem : std::wstring();
    switch (column) {
    case 1: return L"1:" + Number(entry.scale);
    case 2: return Number(entry.width);
    case 3: return Number(entry.height);
    case 4: return Number(entry.dpi);
    case 5: return entry.panelFileFound ? env::TranslateText(L"Yes", kSelectUnit, kYesLine) : std::wstring();
    case 6: return entry.datum;
    case 7: return entry.projection;
    default: return std::wstring();
    }
}

int CGeoTiffSelectList::CompareColumn(const SImageEntry& a, const SImageEntry& b, size_t column)
{
    switch (column) {
    case 0: {
        const int titles = CompareNatural(file::CFileName(a.path).GetTitle(), file::CFileName(b.path).GetTitle());
        // Images of the same title in different folders are ordered by their full path.
        return titles != 0 ? titles : CompareNatural(a.path, b.path);
    }
    case 1: return Sign(static_cast<long long>(a.scale) - b.scale);
    case 2: return Sign(static_cast<long long>(a.width) - b.width);
    case 3: return Sign(static_cast<long long>(a.height) - b.height);
    case 4: return Sign(static_cast<long long>(a.dpi) - b.dpi);
    // Rows without a panel file sort before those with one, as false counts as 0.
    case 5: return int(a.panelFileFound) - int(b.panelFileFound);
    case 6: return CompareNatural(a.datum, b.datum);
    case 7: return CompareNatural(a.projection, b.projection);
    default: return 0;
    }
}

CGeoTiffSelectList::CGeoTiffSelectList()
{
    // All eight columns take part from the start, with the name as first key, so ties in one
    // column can be settled by the others.
    m_keys.Init({0, 1, 2, 3, 4, 5, 6, 7});
}

int CGeoTiffSelectList::Compare(size_t a, size_t b) const
{
    // The key list decides which columns count and in which direction, and calls back for one
    // column at a time.
    return m_keys.CompareRows(uintptr_t(a), uintptr_t(b), [this](int column, uintptr_t x, uintptr_t y) {
        return CompareColumn(m_entries.at(size_t(x)), m_entries.at(size_t(y)), size_t(column));
    });
}

std::vector<size_t> CGeoTiffSelectList::GetSortOrder() const
{
    std::vector<size_t> order;
    for (const mfcx::CListSortKeys::SKey& key : m_keys.Keys())
        order.push_back(size_t(key.column));
    return order;
}

std::vector<size_t> CGeoTiffSelectList::SortedEntries() const
{
    // Starts as 0, 1, 2 and so on, and is then sorted by the entries behind the numbers. Titles B,
    // A, C sorted by name give 1, 0, 2. The stable sort keeps equal rows in the order in which
    // they were found.
    std::vector<size_t> order(m_entries.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [this](size_t x, size_t y) { return Compare(x, y) < 0; });
    return order;
}

void CGeoTiffSelectList::ClickColumn(size_t column)
{
    if (column < kColumns)
        m_keys.Click(int(column));
}

bool CGeoTiffSelectList::IsHighlighted(size_t entry, bool selected, bool listHasFocus,
                                       const std::vector<size_t>& selectedEntries) const
{
    // A selected row is marked here only while the list lacks the focus.
    if (selected)
        return !listHasFocus;
    const SImageEntry& e = m_entries.at(entry);
    if (!e.panelFileFound)
        return false;
    // An unselected row is marked when another selected row belongs to the same chart of the same
    // panel file, because TakeSelection would bring it along. With "1234_1" selected, "1234_2"
    // lights up too.
    const std::wstring chart = ras::GetChartNameFromFile(e.path);
    for (size_t other : selectedEntries) {
        const SImageEntry& s = m_entries.at(other);
        if (other != entry && EqualNoCase(s.panelFile, e.panelFile) &&
            EqualNoCase(ras::GetChartNameFromFile(s.path), chart))
            return true;
    }
    return false;
}

bool CGeoTiffSelectList::IsInstallable(const std::vector<size_t>& selected) const
{
    // One usable image is enough, since TakeSelection skips the others. An empty selection gives
    // false.
    return std::any_of(selected.begin(), selected.end(),
                       [this](size_t e) { return !m_entries.at(e).notInstallable; });
}

bool CGeoTiffSelectList::IsDatumNeeded(const std::vector<size_t>& selected) const
{
    return std::any_of(selected.begin(), selected.end(), [this](size_t e) { return m_entries.at(e).datumNeeded; });
}

std::wstring CGeoTiffSelectList::BottomLine(const std::vector<size_t>& selected) const
{
    if (m_entries.empty())
        return std::wstring();
    // The order of the tests matters: a selection with nothing installable must ask for files
    // before datums or options are mentioned.
    if (!IsInstallable(selected))
        return env::TranslateText(L"Select one or more files from the list", kSelectUnit, kSelectFilesLine);
    if (IsDatumNeeded(selected))
        return env::TranslateText(L"Press Next to specify datum(s)", kSelectUnit, kDatumsLine);
    return env::TranslateText(L"Press Next to set options", kSelectUnit, kOptionsLine);
}

GeoTiffImageGroups CGeoTiffSelectList::TakeSelection(const std::vector<size_t>& selected,
                                                     const OnFailure& onFailure) const
{
    GeoTiffImageGroups groups;
    std::set<std::wstring> panelKeys;
    for (size_t i = 0; i < selected.size(); ++i) {
        const SImageEntry& entry = m_entries.at(selected[i]);
        // Failed images in a mixed selection are passed over without calling onFailure.
        if (entry.notInstallable)
            continue;
        try {
            env::Guarded(kSelectUnit, kCollectGuardLine, [&] {
                if (entry.panelFileFound) {
                    const std::wstring chart = ras::GetChartNameFromFile(entry.path);
                    // All panels of a chart are read at once, so a second selected image of that
                    // chart adds nothing: "1234_1" and "1234_2" give one group. The return leaves
                    // only the lambda. The key is stored before the reading, so a chart that
                    // failed is not tried again through its next image.
                    if (!panelKeys.insert(Upper(entry.panelFile + L"." + chart)).second)
                        return;
                    groups.push_back(ras::GetGmlChartPanels(entry.panelFile, chart));
                } else {
                    // An image without a panel file forms a group of its own.
                    groups.push_back({ras::GetGeoTiffPanel(entry.path)});
                }
            });
        } catch (const env::CExceptionBase& e) {
            // The callback hears of every failure and learns whether selected rows remain. The
            // loop goes on only if there is a callback, it returns true and rows remain; otherwise
            // it ends, and the groups collected so far are returned.
            const bool more = i + 1 < selected.size();
            if (!onFailure || !onFailure(e, more) || !more)
                break;
        }
    }
    return groups;
}

} // namespace rasui
