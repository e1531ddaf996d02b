#include "venc/DatabaseCheck.h"

#include <file/FileFinder.h>
#include <plat/Text.h>
#include <vpf/Cache.h>
#include <vpf/Coverage.h>
#include <vpf/Table.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

namespace vpf {

namespace {

const std::set<std::wstring> kTablesWithoutExtension = {L"DHT", L"LAT", L"LHT", L"CAT", L"GRT", L"DQT",
                                                        L"FCS", L"FCA", L"END", L"CND", L"EDG", L"FAC",
                                                        L"RNG", L"FBR", L"EBR", L"TXT", L"ENT"};
const std::set<std::wstring> kTableExtensions = {L"PFT", L"LFT", L"AFT", L"TFT", L"CFT", L"NJT", L"AJT", L"LJT",
                                                 L"PJT", L"TJT", L"CJT", L"FIT", L"VDT", L"DOC", L"RAT"};

// The path of name inside folder, its case as the media has it.
std::wstring InFolder(const std::wstring& folder, const std::wstring& name)
{
    return plat::text::FromUtf8(ResolvePathCase(plat::text::ToUtf8(folder + name)));
}

bool IsFolder(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::is_directory(plat::text::ToUtf8(path), error);
}

bool IsFile(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(plat::text::ToUtf8(path), error);
}

// A table the database cannot do without: there, whole and with rows.
std::optional<SDatabaseFault> RequiredTableFault(const std::wstring& path)
{
    if (!IsFile(path))
        return SDatabaseFault{path, L"the file is missing"};
    const std::wstring problem = CTable::CheckWhole(path);
    if (!problem.empty())
        return SDatabaseFault{path, problem};
    if (CTable(path, nullptr).RowCount() < 1)
        return SDatabaseFault{path, L"the table holds no rows"};
    return std::nullopt;
}

// The values a coverage's value description table allows, by table and
// attribute (lower case); a missing or damaged table allows nothing to be
// checked.
class CCodedValues {
public:
    // Why a coded field of the table holds a value its value description
    // table does not give; empty when all do (and for a table with none).
    std::wstring Fault(const std::wstring& tablePath)
    {
        const CTable table(tablePath, nullptr);
        const std::wstring folder = file::CFileName(tablePath).GetFolderName().AsString();
        const std::wstring tableName = plat::text::ToLower(file::CFileName(tablePath).GetNameAndExtension());
        for (int column = 1; column <= table.ColumnCount(); ++column) {
            const std::wstring vdt = plat::text::ToLower(table.Column(column).ValueDescriptionTable());
            if (vdt != L"int.vdt" && vdt != L"char.vdt")
                continue;
            const auto* allowed = Allowed(folder, vdt, tableName, plat::text::ToLower(
                                                                     plat::text::FromUtf8(table.ColumnName(column))));
            if (!allowed)
                continue;
            for (int32_t row = 1; row <= table.RowCount(); ++row) {
                std::wstring value;
                if (!Read(table, row, column, value))
                    continue;
                if (allowed->count(value) == 0)
                    return L"row " + std::to_wstring(row) + L", column " +
                           plat::text::FromUtf8(table.ColumnName(column)) + L": the value " + value +
                           L" is not one that " + vdt + L" gives";
            }
        }
        return std::wstring();
    }

private:
    using Values = std::set<std::wstring>;

    // A coded field's value as the table compares it: a number in decimal,
    // a text without trailing blanks; false for a null or unreadable one.
    static bool Read(const CTable& table, int32_t row, int column, std::wstring& out)
    {
        const char type = table.Column(column).Type();
        if (type == 'I' || type == 'S') {
            int32_t number = 0;
            if (table.GetValue(number, row, column) != VR_Present)
                return false;
            out = std::to_wstring(number);
            return true;
        }
        if (table.GetValue(out, row, column) != VR_Present)
            return false;
        while (!out.empty() && out.back() == L' ')
            out.pop_back();
        return true;
    }

    const Values* Allowed(const std::wstring& folder, const std::wstring& vdt, const std::wstring& table,
                          const std::wstring& attribute)
    {
        const std::wstring path = InFolder(folder, vdt);
        auto loaded = m_loaded.find(path);
        if (loaded == m_loaded.end()) {
            std::map<std::pair<std::wstring, std::wstring>, Values> values;
            const CTable description(path, nullptr);
            const int tableColumn = description.ColumnIndex("table");
            const int attributeColumn = description.ColumnIndex("attribute");
            const int valueColumn = description.ColumnIndex("value");
            if (description.Problem().empty() && tableColumn && attributeColumn && valueColumn) {
                for (int32_t row = 1; row <= description.RowCount(); ++row) {
                    std::wstring name, field, value;
                    if (description.GetValue(name, row, tableColumn) != VR_Present ||
                        description.GetValue(field, row, attributeColumn) != VR_Present ||
                        !Read(description, row, valueColumn, value))
                        continue;
                    values[{Trimmed(plat::text::ToLower(name)), Trimmed(plat::text::ToLower(field))}].insert(value);
                }
            }
            loaded = m_loaded.emplace(path, std::move(values)).first;
        }
        const auto found = loaded->second.find({table, attribute});
        return found == loaded->second.end() ? nullptr : &found->second;
    }

    static std::wstring Trimmed(std::wstring text)
    {
        while (!text.empty() && text.back() == L' ')
            text.pop_back();
        return text;
    }

    std::map<std::wstring, std::map<std::pair<std::wstring, std::wstring>, Values>> m_loaded;
};

std::wstring Text(const CTable& table, int32_t row, int column)
{
    std::wstring value;
    if (column == 0 || table.GetValue(value, row, column) != VR_Present)
        return std::wstring();
    while (!value.empty() && value.back() == L' ')
        value.pop_back();
    return value;
}

// The tile folders of a library by their tile reference row id, as the
// tile reference area table "TILEREF/TILEREF.AFT" names them (upper case,
// as the media spell them, with '/' for the '\' of media made for Windows,
// as the reader takes them); empty for a library without tiles.
std::map<int32_t, std::wstring> TileNames(const std::wstring& library)
{
    std::map<int32_t, std::wstring> tiles;
    const std::wstring path = InFolder(library, L"TILEREF/TILEREF.AFT");
    if (!IsFile(path))
        return tiles;
    const CTable table(path, nullptr);
    const int idColumn = table.ColumnIndex("id");
    const int nameColumn = table.ColumnIndex("tile_name");
    if (!table.Problem().empty() || idColumn == 0 || nameColumn == 0)
        return tiles;
    for (int32_t row = 1; row <= table.RowCount(); ++row) {
        int32_t id = 0;
        const std::wstring name = Text(table, row, nameColumn);
        if (table.GetValue(id, row, idColumn) == VR_Present && !name.empty())
            tiles[id] = CCoverage::CFolderIterator::TileFolder(plat::text::ToUpper(name));
    }
    return tiles;
}

// Whether the coverage holds every part its library says it has: the
// feature class schema table "FCS", each table the schema names (a table
// with extension in the coverage folder; a primitive table too when the
// coverage is not tiled), and, where the coverage is tiled, the folder of
// every tile its features lie in.
std::optional<SDatabaseFault> CoverageFault(const std::wstring& coverage, const std::map<int32_t, std::wstring>& tiles)
{
    const std::wstring fcsPath = InFolder(coverage, L"FCS");
    if (auto fault = RequiredTableFault(fcsPath))
        return fault;
    // Untiled, as the reader takes it, where the coverage folder holds
    // primitive tables of its own (the tile and library references).
    const bool tiled = !tiles.empty() && !CCoverage::CFolderIterator::HoldsOwnPrimitives(coverage);
    const CTable fcs(fcsPath, nullptr);
    std::set<std::wstring> named;
    // The primitive tables each feature table is joined to.
    std::map<std::wstring, std::set<std::wstring>> primitives;
    const int first = fcs.ColumnIndex("table1"), second = fcs.ColumnIndex("table2");
    for (const auto& [index, column] : {std::pair{first, L"table1"}, std::pair{second, L"table2"}}) {
        if (index == 0)
            return SDatabaseFault{fcsPath, L"the table has no column \"" + std::wstring(column) + L"\""};
    }
    for (int32_t row = 1; row <= fcs.RowCount(); ++row) {
        const std::wstring a = plat::text::ToUpper(Text(fcs, row, first));
        const std::wstring b = plat::text::ToUpper(Text(fcs, row, second));
        for (const std::wstring* name : {&a, &b}) {
            if (!name->empty())
                named.insert(*name);
        }
        const bool aFeature = a.find(L'.') != std::wstring::npos, bFeature = b.find(L'.') != std::wstring::npos;
        if (aFeature && !bFeature && !b.empty())
            primitives[a].insert(b);
        else if (bFeature && !aFeature && !a.empty())
            primitives[b].insert(a);
    }
    for (const std::wstring& name : named) {
        if (name.find_first_of(L"/\\") != std::wstring::npos || name == L"." || name == L"..")
            return SDatabaseFault{fcsPath, L"the table names " + name + L", which is not a table of the coverage"};
        if (name.find(L'.') == std::wstring::npos && tiled)
            continue;
        const std::wstring path = InFolder(coverage, name);
        if (!IsFile(path))
            return SDatabaseFault{path, L"the table is missing, which the feature class schema table " + fcsPath +
                                            L" names"};
    }
    if (!tiled)
        return std::nullopt;
    for (const std::wstring& name : named) {
        if (name.find(L'.') == std::wstring::npos)
            continue;
        const std::wstring path = InFolder(coverage, name);
        const CTable table(path, nullptr);
        const int tileColumn = table.ColumnIndex("tile_id");
        if (!table.Problem().empty() || tileColumn == 0)
            continue;
        std::set<int32_t> used;
        for (int32_t row = 1; row <= table.RowCount(); ++row) {
            int32_t id = 0;
            if (table.GetValue(id, row, tileColumn) == VR_Present)
                used.insert(id);
        }
        for (const int32_t id : used) {
            const auto tile = tiles.find(id);
            if (tile == tiles.end())
                return SDatabaseFault{path, L"features lie in tile " + std::to_wstring(id) +
                                                L", which the tile reference table does not give"};
            const std::wstring folder = InFolder(coverage, tile->second);
            if (!IsFolder(folder))
                return SDatabaseFault{folder, L"the tile " + tile->second + L" is missing, in which features of " +
                                                  path + L" lie"};
            // The tile holds the primitives of those features.
            for (const std::wstring& primitive : primitives[name]) {
                const std::wstring primitivePath = InFolder(folder + L"/", primitive);
                if (!IsFile(primitivePath))
                    return SDatabaseFault{primitivePath, L"the table is missing, which features of " + path +
                                                             L" in the tile " + tile->second + L" are drawn from"};
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<SDatabaseFault> FindSymbolicLink(const file::CFolderName& root)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> links;
    for (fs::recursive_directory_iterator it(plat::text::ToUtf8(root.GetWithoutBackslash()), error), end;
         !error && it != end; it.increment(error)) {
        if (it->is_symlink(error))
            links.push_back(it->path());
    }
    if (links.empty())
        return std::nullopt;
    std::sort(links.begin(), links.end());
    return SDatabaseFault{plat::text::FromUtf8(links.front().string()),
                          L"a symbolic link: the database must hold its files and folders themselves"};
}

bool IsVpfTableName(const std::wstring& fileName)
{
    const std::wstring upper = plat::text::ToUpper(fileName);
    const size_t dot = upper.rfind(L'.');
    if (dot == std::wstring::npos)
        return kTablesWithoutExtension.count(upper) != 0;
    return kTableExtensions.count(upper.substr(dot + 1)) != 0;
}

std::optional<SDatabaseFault> FindDatabaseFault(const file::CFolderName& root, const file::CFolderName& installed)
{
    const std::wstring folder = root.AsString();
    if (auto fault = FindSymbolicLink(root))
        return fault;
    if (auto fault = RequiredTableFault(InFolder(folder, L"DHT")))
        return fault;
    const std::wstring latPath = InFolder(folder, L"LAT");
    if (auto fault = RequiredTableFault(latPath))
        return fault;

    // A database is spread over several media: the libraries the library
    // attribute table lists need not all be here, but at least one must be,
    // each one here must be listed, and each must hold its header and its
    // coverage table.
    const CTable lat(latPath, nullptr);
    const int nameColumn = lat.ColumnIndex("library_name");
    if (nameColumn == 0)
        return SDatabaseFault{latPath, L"the table has no column \"library_name\""};
    std::set<std::wstring> listed;
    bool anyPresent = false;
    for (int32_t row = 1; row <= lat.RowCount(); ++row) {
        std::wstring name;
        if (lat.GetValue(name, row, nameColumn) != VR_Present || name.empty() ||
            name.find_first_of(L"/\\") != std::wstring::npos || name == L"." || name == L"..")
            return SDatabaseFault{latPath, L"row " + std::to_wstring(row) + L" names no library"};
        listed.insert(plat::text::ToUpper(name));
        const std::wstring library = InFolder(folder, plat::text::ToUpper(name));
        if (!IsFolder(library)) {
            if (!installed.IsEmpty() && IsFolder(InFolder(installed.AsString(), plat::text::ToUpper(name))))
                anyPresent = true;
            continue;
        }
        anyPresent = true;
        for (const wchar_t* table : {L"LHT", L"CAT"}) {
            const std::wstring path = InFolder(library + L"/", table);
            if (!IsFile(path))
                return SDatabaseFault{path, L"the file is missing"};
        }
        // Each coverage the coverage attribute table lists, whole.
        const std::wstring catPath = InFolder(library + L"/", L"CAT");
        const CTable cat(catPath, nullptr);
        const int coverageColumn = cat.ColumnIndex("coverage_name");
        if (!cat.Problem().empty())
            return SDatabaseFault{catPath, cat.Problem()};
        if (coverageColumn == 0)
            return SDatabaseFault{catPath, L"the table has no column \"coverage_name\""};
        const std::map<int32_t, std::wstring> tiles = TileNames(library + L"/");
        for (int32_t row = 1; row <= cat.RowCount(); ++row) {
            const std::wstring coverage = plat::text::ToUpper(Text(cat, row, coverageColumn));
            if (coverage.empty() || coverage.find_first_of(L"/\\") != std::wstring::npos || coverage == L"." ||
                coverage == L"..")
                return SDatabaseFault{catPath, L"row " + std::to_wstring(row) + L" names no coverage"};
            const std::wstring coveragePath = InFolder(library + L"/", coverage);
            if (!IsFolder(coveragePath))
                return SDatabaseFault{coveragePath, L"the coverage " + coverage +
                                                        L" is missing, which the coverage attribute table " +
                                                        catPath + L" lists"};
            if (auto fault = CoverageFault(coveragePath + L"/", tiles))
                return fault;
        }
    }
    const file::CFileList libraries(root.Combine(L"*.*"), false, nullptr, file::CFileList::Kind::Folders);
    for (uint32_t n = 0; n < libraries.GetCount(); ++n) {
        std::wstring library = libraries.GetPath(n);
        while (!library.empty() && (library.back() == L'/' || library.back() == L'\\'))
            library.pop_back();
        const std::wstring name = file::CFileName(library).GetNameAndExtension();
        if (listed.count(plat::text::ToUpper(name)) == 0)
            return SDatabaseFault{library, L"the library " + name + L" is not listed in the library attribute table " +
                                               latPath};
    }
    if (!anyPresent)
        return SDatabaseFault{latPath, L"none of the libraries the table lists is present"};

    // Every table the installation would copy, in a fixed order.
    const file::CFileList files(root, L"*.*", true);
    std::vector<std::wstring> tables;
    for (uint32_t n = 0; n < files.GetCount(); ++n) {
        const std::wstring path = files.GetPath(n);
        if (IsVpfTableName(file::CFileName(path).GetNameAndExtension()))
            tables.push_back(path);
    }
    std::sort(tables.begin(), tables.end());
    CCodedValues coded;
    for (const std::wstring& path : tables) {
        std::wstring problem = CTable::CheckWhole(path);
        // A damaged byte inside a record leaves it whole; where the field
        // is coded, the value description table tells.
        if (problem.empty())
            problem = coded.Fault(path);
        if (!problem.empty())
            return SDatabaseFault{path, problem};
    }
    return std::nullopt;
}

} // namespace vpf
