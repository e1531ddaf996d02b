/*
 * Loads a folder of map symbols and drawing rules into memory and hands out the rules for a
 * product. The constructor does all the reading, in a fixed order, because the symbology tables
 * are resolved against the symbols, line styles, attribute tests and label styles gathered before
 * them. Text tables are read row by row, with neighbouring rows of equal key handed on as one
 * group. Afterwards lookups only choose between the simplified and the full set and fall back on a
 * default where a product has no rules.
 */
#include <vpf/PresentationLibrary.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <functional>
#include <set>
#include <system_error>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/MfcException.h>
#include <plat/Text.h>
#include <qvx/Logger.h>
#include <vpf/CgmBaseFile.h>
#include <vpf/GeosymFile.h>

namespace vpf {

namespace {

const wchar_t* const kPresLibUnit = L"PresentationLibrary.cpp";
constexpr int kPresLibLineColour = 40;
constexpr int kPresLibLineCode = 60;
constexpr int kPresLibLineCgm = 80;
constexpr int kPresLibLineAttExp = 100;
constexpr int kPresLibLineRow = 110;
constexpr int kPresLibLineSym = 120;
constexpr int kPresLibLineProduct = 130;
constexpr int kPresLibLineFile = 140;

constexpr int kPresLibColourColumns = 5;
constexpr int kPresLibCodeColumns = 5;
constexpr int kPresLibAttExpColumns = 6;
constexpr int32_t kPresLibMaxColourIndex = 65535;

using Row = std::vector<std::wstring>;
using Rows = std::vector<Row>;

// Rows of a table gathered into runs: a row joins the pending run while
// sameRun(first row of the run, row) holds; each finished run goes to
// handOver. Each row is read inside a context "Reading row" valued by its
// column rowName, so a run handed over when the next run starts carries
// that row's context, and the last run none.
void ReadRuns(CGeosymFile& file, size_t rowName, const std::function<bool(const Row&, const Row&)>& sameRun,
              const std::function<void(const Rows&)>& handOver)
{
    Rows pending;
    while (file.ReadRow()) {
        const Row& row = file.CurrentRow();
        env::CContextScope scope(L"Reading row", row[rowName], kPresLibUnit, kPresLibLineRow);
        // Compares with the first row of the run, and only neighbours are joined: keys 1, 1, 2, 1
        // make three runs, not two.
        if (!pending.empty() && !sameRun(pending.front(), row)) {
            handOver(pending);
            pending.clear();
        }
        // Stores a copy, so the run does not depend on what the next ReadRow does to the current
        // row.
        pending.push_back(row);
    }
    // No further row follows to trigger the hand-over of the last run. An empty file hands over
    // nothing, so handOver can rely on at least one row.
    if (!pending.empty())
        handOver(pending);
}

// Ignores case, so "12.CGM" is accepted too.
bool EndsWithCgm(const std::wstring& name)
{
    if (name.size() < 4)
        return false;
    std::wstring ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return ext == L".cgm";
}

// The "*.cgm" files of the folder (no sub-folders), in name order.
std::vector<std::wstring> ListCgmFiles(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(plat::text::ToUtf8(folder), ec);
    // Errors go to ec instead of being thrown: a folder that cannot be opened gives an empty list,
    // and an error midway ends the walk with the names found so far.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const std::wstring name = plat::text::FromUtf8(it->path().filename().string());
        if (EndsWithCgm(name))
            names.push_back(name);
    }
    // Directory order is unspecified. Sorting fixes which file wins when two symbols carry the
    // same number, since ReadSymbols lets the later one replace the earlier. The order is by
    // character, so "10.cgm" comes before "9.cgm".
    std::sort(names.begin(), names.end());
    return names;
}

// The number comes from the name passed in, while fileName serves only the error message. Text
// that is not a decimal number, or a negative one, throws.
unsigned SymbolNumber(const std::wstring& name, const std::wstring& fileName)
{
    const SParsedNumber parsed = ParseNumber(name, 10);
    if (parsed.result != kParseNumberRead || parsed.number < 0)
        throw env::CExceptionUser(L"Invalid CGM filename " + fileName, L"Numeric name expected", kPresLibUnit,
                                  kPresLibLineCgm);
    return static_cast<unsigned>(parsed.number);
}

// Stores nothing: it checks that three codes have the meaning expected here and throws if a
// description differs. Rows for other codes are passed over.
void ReadCodes(const std::wstring& path)
{
    env::CContextScope scope(L"Reading CODE.TXT", path, kPresLibUnit, kPresLibLineCode);
    CGeosymFile file(path, kPresLibCodeColumns);
    while (file.ReadRow()) {
        const Row& row = file.CurrentRow();
        const int32_t value = ParseCellInt(row[3]);
        const std::wstring& name = row[1];
        const std::wstring& attribute = row[2];
        const std::wstring& description = row[4];
        const auto need = [&](const wchar_t* expected, const wchar_t* problem) {
            if (description != expected)
                throw env::CExceptionUser(problem, description, kPresLibUnit, kPresLibLineCode);
        };
        if ((name == L"fullsym.txt" || name == L"simpsym.txt") && attribute == L"pid" && value == 5)
            need(L"DNC", L"Failed to find DNC");
        else if (name == L"attexp.txt" && attribute == L"oper" && value == 1)
            need(L"=", L"Failed to find operation");
        else if (name == L"attexp.txt" && attribute == L"connector" && value == 0)
            need(L"None", L"Failed to find connector");
    }
}

// A symbol the set holds but cannot draw as it is meant: one line to the
// technical log (destination 2) of the process-wide destinations; the
// symbol is read once with its set, so named once.
void ReportSymbolProblem(const std::wstring& text)
{
    static qvx::CLogger processLog;
    try {
        processLog.Log(2, text);
    } catch (...) {
        // A log that cannot be written must not stop the reading it reports on.
    }
}

// Works in two passes, because a line style is built with the symbol map and may need a symbol
// from a file that sorts after its own. The first pass fills the map and notes the line style
// files, the second reads those files again.
void ReadSymbols(const std::wstring& folder, CgmSymbolMap& symbols, CgmLineMap& lines)
{
    std::set<std::wstring> lineStylePaths;
    for (const std::wstring& name : ListCgmFiles(folder)) {
        const std::wstring path = folder + name;
        const CCgmBaseFile file(path);
        auto symbol = std::make_unique<CCgmSymbol>(file);
        // The problem is only logged; the symbol is still stored below.
        if (!symbol->ColourProblem().empty())
            ReportSymbolProblem(L"CGM symbol " + path + L": " + symbol->ColourProblem());
        // Taken before the move on the next line, after which symbol is null.
        const unsigned number = SymbolNumber(symbol->Name(), name);
        symbols[number] = std::move(symbol);
        if (CCgmLine::IsLineStyle(file))
            lineStylePaths.insert(path);
    }
    for (const std::wstring& path : lineStylePaths) {
        const CCgmBaseFile file(path);
        auto line = std::make_unique<CCgmLine>(file, symbols);
        const std::wstring fileName = path.substr(folder.size());
        lines[SymbolNumber(line->Name(), fileName)] = std::move(line);
    }
}

// Neighbouring rows with the same first column form one attribute test, so the rows of a test must
// stand together in the file.
void ReadAttributeTests(const std::wstring& path, AttributeTestMap& tests)
{
    env::CContextScope scope(L"Reading ATTEXP.TXT", path, kPresLibUnit, kPresLibLineAttExp);
    CGeosymFile file(path, kPresLibAttExpColumns);
    ReadRuns(
        file, 0, [](const Row& first, const Row& row) { return first[0] == row[0]; },
        [&](const Rows& rows) { AddAttributeTest(tests, rows); });
}

// Groups rows by product, feature code and delineation and adds each group to the symbology of its
// product. The tests, symbols, lines and label styles in data must already be loaded, since
// AddRows is given them.
void ReadSymbologies(const std::wstring& path, const wchar_t* context, CPresentationLibrary::SPimpl& data,
                     std::vector<std::shared_ptr<CSymbology>>& symbologies)
{
    using C = CSymbology::Column;
    env::CContextScope scope(context, path, kPresLibUnit, kPresLibLineSym);
    CGeosymFile file(path, CSymbology::kColumnCount);
    const auto sameRun = [](const Row& first, const Row& row) {
        return first[C::Col_Product] == row[C::Col_Product] && first[C::Col_FeatureCode] == row[C::Col_FeatureCode] &&
               first[C::Col_Delineation] == row[C::Col_Delineation];
    };
    const auto handOver = [&](const Rows& rows) {
        const std::wstring& pid = rows.front()[C::Col_Product];
        const int32_t product = ParseCellInt(pid);
        // Checked before the resize below, so a wild number in the file cannot ask for a huge
        // vector.
        if (product < 0 || product > CPresentationLibrary::kMaxProductId)
            throw env::CExceptionUser(L"Invalid product", pid, kPresLibUnit, kPresLibLineProduct);
        const size_t index = static_cast<size_t>(product);
        // The product id is the index. If product 5 comes first, the vector grows to six entries
        // and 0 to 4 stay null until rows for them turn up; readers have to expect such gaps.
        if (symbologies.size() <= index)
            symbologies.resize(index + 1);
        if (!symbologies[index])
            symbologies[index] = std::make_shared<CSymbology>();
        symbologies[index]->AddRows(rows, data.tests, data.symbols, data.lines, data.labelStyles);
    };
    ReadRuns(file, C::Col_Id, sameRun, handOver);
}

} // namespace

// Returns colours as 0xAARRGGBB, indexed by the number in the first column. Indices that the file
// skips are opaque black, and a repeated index takes the last row's colour.
std::vector<uint32_t> ReadColourTable(const std::wstring& path)
{
    env::CContextScope scope(L"Reading COLOR.TXT", path, kPresLibUnit, kPresLibLineColour);
    CGeosymFile file(path, kPresLibColourColumns);
    std::vector<uint32_t> colours;
    while (file.ReadRow()) {
        const Row& row = file.CurrentRow();
        const int32_t index = ParseCellInt(row[0]);
        // The upper limit also bounds the table at 65536 entries.
        if (index < 0 || index > kPresLibMaxColourIndex)
            throw env::CExceptionUser(L"Invalid Colour Index " + row[0], L"Number in the range 0 .. 65535 expected",
                                      kPresLibUnit, kPresLibLineColour);
        // Only the low eight bits are kept, so 256 becomes 0 and no component can spill into its
        // neighbour in the sum below.
        const uint32_t red = static_cast<uint32_t>(ParseCellInt(row[2])) & 0xFFu;
        const uint32_t green = static_cast<uint32_t>(ParseCellInt(row[3])) & 0xFFu;
        const uint32_t blue = static_cast<uint32_t>(ParseCellInt(row[4])) & 0xFFu;
        const size_t at = static_cast<size_t>(index);
        if (at >= colours.size())
            colours.resize(at + 1, 0xFF000000u);
        // Red 255, green 128 and blue 0 give 0xFFFF8000.
        colours[at] = 0xFF000000u + red * 65536u + green * 256u + blue;
    }
    return colours;
}

// The folder must end with a separator, because file names are appended to it directly. Everything
// is built in a local object that becomes m_pimpl only at the end, so an exception on the way
// leaves no half-filled library.
CPresentationLibrary::CPresentationLibrary(const std::wstring& folder)
{
    auto data = std::make_shared<SPimpl>();
    try {
        const std::vector<uint32_t> colours = ReadColourTable(folder + L"COLOR.TXT");
        ReadCodes(folder + L"CODE.TXT");
        ReadSymbols(folder, data->symbols, data->lines);
        ReadAttributeTests(folder + L"ATTEXP.TXT", data->tests);
        ReadTextLabelStyles(folder, colours, data->labelStyles);
        ReadSymbologies(folder + L"SIMPSYM.TXT", L"Reading SIMPSYM.TXT", *data, data->simplified);
        ReadSymbologies(folder + L"FULLSYM.TXT", L"Reading FULLSYM.TXT", *data, data->full);
    } catch (const plat::mfc::CFileException& e) {
        // A table that cannot be opened: reported as the SDK reports files.
        throw env::CExceptionMFC_File(&e, kPresLibUnit, kPresLibLineFile);
    }
    // Defaults are built once all rows are in, and null entries are products without rows. The
    // flag is true for the simplified set and false for the full one.
    for (const auto& symbology : data->simplified)
        if (symbology)
            symbology->BuildDefaults(true, data->symbols, data->lines);
    for (const auto& symbology : data->full)
        if (symbology)
            symbology->BuildDefaults(false, data->symbols, data->lines);
    // These two have no rows of their own and serve the products that the tables do not mention.
    data->defaultSimplified.BuildDefaults(true, data->symbols, data->lines);
    data->defaultFull.BuildDefaults(false, data->symbols, data->lines);
    m_pimpl = std::move(data);
}

// Gives a usable symbology for any id: a negative one, one past the end or a gap in the vector
// leads to the default of the chosen set. The reference points into data held by m_pimpl, so it
// must not be used after that data is gone.
const CSymbology& CPresentationLibrary::Symbology(int productId, bool simplified) const
{
    const auto& symbologies = simplified ? m_pimpl->simplified : m_pimpl->full;
    if (productId >= 0 && static_cast<size_t>(productId) < symbologies.size() && symbologies[static_cast<size_t>(productId)])
        return *symbologies[static_cast<size_t>(productId)];
    return simplified ? m_pimpl->defaultSimplified : m_pimpl->defaultFull;
}

} // namespace vpf
