/*
 * Turns rows of symbol rules into tables keyed by feature code and then picks the symbols and
 * labels for a feature. AddRows takes the rows of one product, feature code and delineation,
 * checks them and stores them as point, line or area entries, each with its attribute test.
 * BuildDefaults fills the fallback symbols, the light flares and the sector outlines, and has to
 * run before the Get methods can fall back on them. The Get methods evaluate every entry of a
 * feature's code against its attributes and append the parts of those that hold, using the
 * defaults when none does.
 */
#include <vpf/Symbology.h>

#include <array>
#include <cwchar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string_view>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/ItemsFromString.h>
#include <vpf/Feature.h>
#include <vpf/GeosymFile.h>
#include <vpf/Table.h>

namespace vpf {

namespace {

const wchar_t* const kSymbologyUnit = L"Symbology";
constexpr int kSymbologyLineNumber = 40;
constexpr int kSymbologyLineAdd = 60;
constexpr int kSymbologyLineRow = 80;
constexpr int kSymbologyLineBuild = 120;
constexpr int kSymbologyLineDefaults = 300;
constexpr int kSymbologyLineFlares = 340;

const wchar_t* const kSymbologyFailed = L"Failed to build symbology";

// The feature code whose point symbol 1256 is left out.
const char* const kSymbologyBe020 = "BE020";
constexpr int32_t kSymbologyBe020Symbol = 1256;
const char* const kSymbologyBuoy = "BC020";
const char* const kSymbologySector = "BC060";
constexpr int kSymbologyFlarePriority = 8;
constexpr int kSymbologySectorPriority = 14;
constexpr int kSymbologyDefaultPriority = 5;

// The limits a run of rows must stay below (the look-up lists' capacities
// less their end).
constexpr size_t kPointPointLimit = 50;
constexpr size_t kPointLabelLimit = 35;
constexpr size_t kLineLineLimit = 20;
constexpr size_t kLinePointLimit = 10;
constexpr size_t kLineLabelLimit = 10;
constexpr size_t kAreaAreaLimit = 50;
constexpr size_t kAreaLineLimit = 50;
constexpr size_t kAreaPointLimit = 20;
constexpr size_t kAreaLabelLimit = 7;

[[noreturn]] void SymbologyFail(const std::wstring& detail, int line = kSymbologyLineBuild)
{
    throw env::CExceptionUser(kSymbologyFailed, detail, kSymbologyUnit, line);
}

// A cell that must be a decimal number.
int32_t SymbologyNumber(const std::wstring& cell)
{
    const SParsedNumber parsed = ParseNumber(cell, 10);
    if (parsed.result != kParseNumberRead)
        throw env::CExceptionUser(L"Invalid number " + cell, L"Number expected", kSymbologyUnit,
                                  kSymbologyLineNumber);
    return parsed.number;
}

// A cell that may be empty (0).
int32_t SymbologyOptionalNumber(const std::wstring& cell)
{
    return cell.empty() ? 0 : SymbologyNumber(cell);
}

std::wstring SymbologyRowText(const wchar_t* what, int32_t id)
{
    return what + std::to_wstring(id);
}

CSymbology::SPointSymbol SymbologyPointSymbol(int32_t number, int priority, const std::string& orientation,
                                             const CgmSymbolMap& symbols, int32_t id)
{
    env::CContextScope scope(SymbologyRowText(L"Building point symbol for row ", id), std::wstring(), kSymbologyUnit,
                             kSymbologyLineBuild);
    // A negative number turns into a huge unsigned key here, so the sign is tested separately
    // below and such a number fails even if the map happened to hold that key.
    const auto found = symbols.find(static_cast<unsigned>(number));
    if (number < 0 || found == symbols.end() || !found->second)
        SymbologyFail(L"Missing point symbol");
    return {priority, orientation, found->second.get()};
}

CSymbology::SSymbolRef SymbologyLineSymbol(int32_t number, int priority, const CgmLineMap& lines, int32_t id)
{
    env::CContextScope scope(SymbologyRowText(L"Building line symbol for row ", id), std::wstring(), kSymbologyUnit,
                             kSymbologyLineBuild);
    const auto found = lines.find(static_cast<unsigned>(number));
    if (number < 0 || found == lines.end() || !found->second)
        SymbologyFail(L"Missing line symbol");
    return {priority, found->second.get(), nullptr};
}

CSymbology::SSymbolRef SymbologyAreaSymbol(int32_t number, int priority, const CgmSymbolMap& symbols, int32_t id)
{
    env::CContextScope scope(SymbologyRowText(L"Building area symbol for row ", id), std::wstring(), kSymbologyUnit,
                             kSymbologyLineBuild);
    const auto found = symbols.find(static_cast<unsigned>(number));
    if (number < 0 || found == symbols.end() || !found->second)
        SymbologyFail(L"Missing point symbol");
    return {priority, nullptr, found->second.get()};
}

// Fails at the first count that reaches its limit.
void SymbologyCheckLimit(size_t count, size_t limit, const wchar_t* detail)
{
    // Reaching the limit already fails: with a limit of 50, 49 symbols pass and the 50th is
    // refused.
    if (count >= limit)
        SymbologyFail(detail);
}

template <class TEntry, class F>
size_t SymbologyCount(const std::vector<TEntry>& entries, F&& has)
{
    size_t n = 0;
    for (const TEntry& e : entries)
        n += has(e) ? 1 : 0;
    return n;
}

// Whether any of the texts occurs in the colours (case-sensitive).
// The colour abbreviations a light's text names, in the groups of the
// flares: white, yellow, orange and amber; green; red; blue; violet. Only a
// word made of colour abbreviations alone ("R", "WRG", "Bu") names colours,
// so the rhythm ("Fl(2+1)", "Q", "Mo(U)", "Gp Fl") is never read as one.
std::array<bool, 5> SymbologyColourGroups(const std::wstring& text)
{
    struct SAbbreviation {
        const wchar_t* text;
        int group;
    };
    static const SAbbreviation kAbbreviations[] = {{L"Bu", 3}, {L"Vi", 4}, {L"Or", 0}, {L"Am", 0},
                                                    {L"W", 0},  {L"Y", 0},  {L"G", 1},  {L"R", 2}};
    std::array<bool, 5> groups{};
    size_t at = 0;
    while (at < text.size()) {
        // Without a further separator find_first_of gives npos, which min cuts to the text's
        // length, so the last word is handled like the others. Two separators in a row give an
        // empty word, which names no colour.
        const size_t end = std::min(text.find_first_of(L" \t,;()/", at), text.size());
        std::array<bool, 5> word{};
        bool colours = end > at;
        // Each round must match one abbreviation at i, or the word is given up. "WRG" matches W, R
        // and G and sets groups 0, 2 and 1; "Gp" matches G, fails at p, and the G already noted in
        // word is thrown away.
        for (size_t i = at; colours && i < end;) {
            colours = false;
            for (const SAbbreviation& a : kAbbreviations) {
                const size_t n = std::wcslen(a.text);
                if (text.compare(i, n, a.text) == 0 && i + n <= end) {
                    word[static_cast<size_t>(a.group)] = true;
                    i += n;
                    colours = true;
                    break;
                }
            }
        }
        if (colours)
            for (size_t g = 0; g < groups.size(); ++g)
                groups[g] = groups[g] || word[g];
        at = end + 1;
    }
    return groups;
}

// Hands every entry of the code whose test holds to use, in table order;
// whether any did.
template <class TTable, class TUse>
bool SymbologyWalkEntries(const TTable& table, const std::string& code, const CFeature& feature,
                          const CDisplaySettings& settings, TUse&& use)
{
    const auto found = table.find(code);
    if (found == table.end())
        return false;
    // The result tells whether a test held, not whether anything was drawn. An entry without any
    // symbol or label still counts as a match and so keeps the caller from adding default symbols.
    bool matched = false;
    const CAttributeRow row = feature.AttributeRow();
    for (const auto& entry : found->second)
        if (entry.test.Evaluate(row, settings)) {
            matched = true;
            use(entry);
        }
    return matched;
}

// Appends a symbol or label part when it is present.
template <class TList, class TItem>
void SymbologyAppend(TList& list, const TItem& item)
{
    // The list is given the item's address, so callers pass entries and defaults held by the
    // CSymbology, never temporaries.
    if (item.IsPresent())
        list.Append(&item);
}

} // namespace

// Builds the entries in local lists and stores them only after every row and limit has been
// checked, so a run that throws leaves the tables as they were. A run replaces the earlier entries
// of the same feature code and delineation instead of adding to them, so all rows of a code must
// come in one call.
void CSymbology::AddRows(const std::vector<std::vector<std::wstring>>& rows, const AttributeTestMap& tests,
                         const CgmSymbolMap& symbols, const CgmLineMap& lines, const TextLabelStyleMap& styles)
{
    if (rows.empty())
        return;
    // All widths are checked before any cell is read, because the code below indexes columns
    // without further tests, starting with the first and last rows in the scope text.
    for (const auto& row : rows)
        if (row.size() < static_cast<size_t>(kColumnCount))
            throw env::CExceptionUser(kSymbologyFailed, L"Invalid number of columns", kSymbologyUnit,
                                      kSymbologyLineAdd);
    env::CContextScope scope(L"Adding symbol, row " + rows.front()[Col_Id], L"lastrow is " + rows.back()[Col_Id],
                             kSymbologyUnit, kSymbologyLineAdd);
    const int32_t product = SymbologyNumber(rows.front()[Col_Product]);
    const std::string featureCode = plat::text::ToAnsi(rows.front()[Col_FeatureCode]);
    // The code is converted back so that rows are compared with the text the table key stands for.
    // A code that the ANSI conversion changes therefore fails on its own first row.
    const std::wstring featureCodeWide = plat::text::FromAnsi(featureCode);
    const int32_t delineation = SymbologyNumber(rows.front()[Col_Delineation]);

    std::vector<SPointEntry> points;
    std::vector<SLineEntry> lineEntries;
    std::vector<SAreaEntry> areas;
    for (const auto& row : rows) {
        env::CContextScope rowScope(L"Processing row " + row[Col_Id], std::wstring(), kSymbologyUnit,
                                    kSymbologyLineRow);
        const int32_t id = SymbologyOptionalNumber(row[Col_Id]);
        // The product is not stored with the entries; it is read only to make sure that rows of
        // different products are not merged into one run.
        if (SymbologyNumber(row[Col_Product]) != product)
            SymbologyFail(L"Mixed product", kSymbologyLineRow);
        if (row[Col_FeatureCode] != featureCodeWide)
            SymbologyFail(L"Mixed FACC", kSymbologyLineRow);
        if (SymbologyNumber(row[Col_Delineation]) != delineation)
            SymbologyFail(L"Mixed deliniation", kSymbologyLineRow);
        const int32_t pointNumber = SymbologyOptionalNumber(row[Col_PointSymbol]);
        const int32_t lineNumber = SymbologyOptionalNumber(row[Col_LineSymbol]);
        const int32_t areaNumber = SymbologyOptionalNumber(row[Col_AreaSymbol]);
        const int priority = SymbologyNumber(row[Col_Priority]);
        const std::string orientation = plat::text::ToAnsi(row[Col_Orientation]);

        // The view looks at a temporary string that lives until the end of this statement; the
        // resulting names own their text, so nothing refers to it afterwards.
        std::vector<std::string> names =
            qvx::SplitString(std::string_view(plat::text::ToAnsi(row[Col_LabelAttributes])), ",", 1);
        const std::vector<std::wstring> numbers = qvx::SplitString(row[Col_LabelStyles], L",", 1);
        // Names and styles belong together by position, so lists of different length cannot be
        // paired and the row is refused.
        if (names.size() != numbers.size())
            SymbologyFail(L"Different number of fields '" + row[Col_LabelAttributes] + L"' : '" +
                              row[Col_LabelStyles] + L"'",
                          kSymbologyLineRow);
        std::vector<STextLabelStyle> labelStyles;
        labelStyles.reserve(numbers.size());
        for (const std::wstring& token : numbers) {
            const int32_t number = SymbologyNumber(token);
            // Style 0 and a number missing from the map both give a default style instead of an
            // error. A style is pushed for each token, so "3,0,7" gives three styles and the third
            // name still gets style 7 if the map has it.
            const auto found = number != 0 ? styles.find(number) : styles.end();
            labelStyles.push_back(found != styles.end() ? found->second : STextLabelStyle());
        }

        // A row whose id is empty or 0, or for which the map has no test, keeps the
        // default-constructed test; the missing test is not treated as an error.
        CAttributeTest test;
        if (id != 0) {
            env::CContextScope testScope(SymbologyRowText(L"Finding attribute test for row ", id), std::wstring(),
                                         kSymbologyUnit, kSymbologyLineRow);
            const auto found = tests.find(id);
            if (found != tests.end())
                test = found->second;
        }
        // Moves names and labelStyles out of the row's locals, so it may be called only once per
        // row. Each case below does so once, after its symbols have been resolved.
        const auto makeLabels = [&] {
            env::CContextScope labelScope(SymbologyRowText(L"Building text symbol for row ", id), std::wstring(),
                                          kSymbologyUnit, kSymbologyLineBuild);
            return SLabels{priority, std::move(names), std::move(labelStyles)};
        };

        switch (delineation) {
        case Delin_Point: {
            SPointEntry entry{test, {}, {}};
            // For BE020 with symbol 1256 only the point is left out. The entry is still added with
            // its test and labels, so a feature that meets the test counts as matched and gets no
            // default symbol.
            if (pointNumber != 0 && !(featureCode == kSymbologyBe020 && pointNumber == kSymbologyBe020Symbol))
                entry.point = SymbologyPointSymbol(pointNumber, priority, orientation, symbols, id);
            if (lineNumber != 0)
                SymbologyFail(L"Point cannot have a Line symbol");
            if (areaNumber != 0)
                SymbologyFail(L"Point cannot have an Area symbol");
            entry.labels = makeLabels();
            points.push_back(std::move(entry));
            break;
        }
        case Delin_Line: {
            SLineEntry entry{test, {}, {}, {}};
            if (pointNumber != 0)
                entry.point = SymbologyPointSymbol(pointNumber, priority, orientation, symbols, id);
            if (lineNumber != 0)
                entry.line = SymbologyLineSymbol(lineNumber, priority, lines, id);
            // The delineation limits the symbols a row may name: a point row takes only a point
            // symbol, a line row a point and a line, an area row all three. A symbol number that
            // does not fit stops the whole run.
            if (areaNumber != 0)
                SymbologyFail(L"Line cannot have a Area symbol");
            entry.labels = makeLabels();
            lineEntries.push_back(std::move(entry));
            break;
        }
        case Delin_Area: {
            SAreaEntry entry{test, {}, {}, {}, {}};
            if (pointNumber != 0)
                entry.point = SymbologyPointSymbol(pointNumber, priority, orientation, symbols, id);
            if (lineNumber != 0)
                entry.line = SymbologyLineSymbol(lineNumber, priority, lines, id);
            if (areaNumber != 0)
                entry.area = SymbologyAreaSymbol(areaNumber, priority, symbols, id);
            entry.labels = makeLabels();
            areas.push_back(std::move(entry));
            break;
        }
        default:
            SymbologyFail(L"Unexpected deliniation");
        }
    }

    // These lambdas are generic because the entry types differ. hasLine is called only for line
    // and area entries, since a point entry has no line part.
    const auto hasPoint = [](const auto& e) { return e.point.IsPresent(); };
    const auto hasLine = [](const auto& e) { return e.line.IsPresent(); };
    const auto hasLabels = [](const auto& e) { return e.labels.IsPresent(); };
    switch (delineation) {
    case Delin_Point:
        // The limits count entries that carry the part, not rows: 60 point rows of which 40 have a
        // symbol pass this check. They are counted as if all tests held at once, so no feature can
        // exceed them by matching many entries.
        SymbologyCheckLimit(SymbologyCount(points, hasPoint), kPointPointLimit, L"Point has too many point symbols");
        SymbologyCheckLimit(SymbologyCount(points, hasLabels), kPointLabelLimit, L"Point has too many texts");
        m_points.insert_or_assign(featureCode, std::move(points));
        break;
    case Delin_Line:
        SymbologyCheckLimit(SymbologyCount(lineEntries, hasLine), kLineLineLimit, L"Line has too many line symbols");
        SymbologyCheckLimit(SymbologyCount(lineEntries, hasPoint), kLinePointLimit, L"Line has too many point symbols");
        SymbologyCheckLimit(SymbologyCount(lineEntries, hasLabels), kLineLabelLimit, L"Line has too many texts");
        m_lines.insert_or_assign(featureCode, std::move(lineEntries));
        break;
    // Only area rows arrive here, since any other delineation has already thrown in the row loop,
    // which ran at least once.
    default:
        SymbologyCheckLimit(SymbologyCount(areas, [](const SAreaEntry& e) { return e.area.IsPresent(); }),
                            kAreaAreaLimit, L"Area has too many area symbols");
        SymbologyCheckLimit(SymbologyCount(areas, hasLine), kAreaLineLimit, L"Area has too many line symbols");
        SymbologyCheckLimit(SymbologyCount(areas, hasPoint), kAreaPointLimit, L"Area has too many point symbols");
        SymbologyCheckLimit(SymbologyCount(areas, hasLabels), kAreaLabelLimit, L"Area has too many texts");
        m_areas.insert_or_assign(featureCode, std::move(areas));
        break;
    }
}

// Looks up the fallback symbols and throws if a required one is missing. Only the sector outlines
// may be absent. Nothing is rolled back on a throw, so defaults set before the failure stay set.
void CSymbology::BuildDefaults(bool simplified, const CgmSymbolMap& symbols, const CgmLineMap& lines)
{
    const auto point = [&] {
        const auto found = symbols.find(kDefaultPointSymbol);
        if (found == symbols.end() || !found->second)
            SymbologyFail(L"Missing default point symbol", kSymbologyLineDefaults);
        return SPointSymbol{kSymbologyDefaultPriority, std::string(), found->second.get()};
    };
    const auto line = [&](unsigned number) {
        const auto found = lines.find(number);
        if (found == lines.end() || !found->second)
            SymbologyFail(L"Missing default line symbol", kSymbologyLineDefaults);
        return SSymbolRef{kSymbologyDefaultPriority, found->second.get(), nullptr};
    };
    {
        env::CContextScope scope(L"Building default point symbol", std::wstring(), kSymbologyUnit,
                                 kSymbologyLineDefaults);
        m_defaultPoint.point = point();
    }
    {
        env::CContextScope scope(L"Building default line symbol", std::wstring(), kSymbologyUnit,
                                 kSymbologyLineDefaults);
        m_defaultLine.line = line(kDefaultLineStyle);
    }
    {
        env::CContextScope scope(L"Building default area symbol", std::wstring(), kSymbologyUnit,
                                 kSymbologyLineDefaults);
        m_defaultArea.point = point();
        // Default areas get a point and an outline but no fill symbol here; simplified changes
        // just the outline's line style.
        m_defaultArea.line = line(simplified ? kSimplifiedAreaOutline : kDefaultLineStyle);
    }
    env::CContextScope scope(L"Building light flare symbols", std::wstring(), kSymbologyUnit, kSymbologyLineFlares);
    for (int flare = 0; flare < kFlareCount; ++flare) {
        const unsigned number = kFlareSymbols[flare];
        const auto found = symbols.find(number);
        if (found == symbols.end() || !found->second) {
            wchar_t name[32];
            // The name in the error is padded to four digits, so symbol 7 is reported as 0007.cgm.
            std::swprintf(name, std::size(name), L"%04u.cgm", number);
            throw env::CExceptionUser(L"Expected symbol not found", name, kSymbologyUnit, kSymbologyLineFlares);
        }
        m_flares[static_cast<size_t>(flare)] = {kSymbologyFlarePriority, std::string(), found->second.get()};
    }
    // The sector outlines are optional: a symbol set without them draws
    // light sectors with the default area symbols.
    for (int flare = 0; flare < kFlareCount; ++flare) {
        const auto found = lines.find(kSectorLineStyles[flare]);
        // A missing outline is stored as an empty reference, which overwrites one left by an
        // earlier call and which GetAreaSymbols recognises by IsPresent.
        m_sectorLines[static_cast<size_t>(flare)] =
            found != lines.end() && found->second
                ? SSymbolRef{kSymbologySectorPriority, found->second.get(), nullptr}
                : SSymbolRef{};
    }
}

// Gives an index from 0 to 3 into the flares and sector outlines. Text without a colour gives 0,
// the same as white or yellow, and "Fl(2+1) R 10s" gives 2, because R is the only word made of
// colours.
int CSymbology::LightFlareOfColours(const std::wstring& colours)
{
    const std::array<bool, 5> groups = SymbologyColourGroups(colours);
    int found = 0, which = 0;
    for (int g = 0; g < 5; ++g)
        if (groups[g]) {
            ++found;
            which = g;
        }
    if (found == 0)
        return 0;
    // Groups are counted, not letters: "WRG" names three and gives the shared flare 3, while "W Y"
    // stays within group 0 and gives 0.
    if (found > 1)
        return 3;
    // Violet, group 4, has no flare of its own and shares index 3 with blue.
    return which >= 3 ? 3 : which;
}

// Returns -1 when the feature has no table, no "col" column or no present value, so callers must
// test the sign before using the result as an index.
int CSymbology::LightFlareOf(const CFeature& feature)
{
    const CTable* table = feature.GetTable();
    const int column = table ? table->ColumnIndex("col") : 0;
    if (column == 0)
        return -1;
    std::wstring colours;
    // A null character of light ("N/A", blanks) means the buoy carries no
    // light: no flare, rather than one of a colour it does not show.
    return table->GetValue(colours, feature.Id(), column) == VR_Present ? LightFlareOfColours(colours) : -1;
}

void CSymbology::GetPointSymbols(SPointSymbols& result, const CFeature& feature,
                                 const CDisplaySettings& settings) const
{
    // The lists are emptied first, so one result object can be reused from feature to feature
    // without keeping earlier symbols.
    result.points.Clear();
    result.labels.Clear();
    const std::string code = plat::text::ToAnsi(feature.FeatureCode());
    const bool matched = SymbologyWalkEntries(m_points, code, feature, settings, [&](const SPointEntry& entry) {
        SymbologyAppend(result.points, entry.point);
        SymbologyAppend(result.labels, entry.labels);
    });
    // A buoy's flare is added whether or not a row matched, and it does not count as a match: an
    // unmatched lit buoy gets both the flare and the default point.
    if (code == kSymbologyBuoy) {
        const int flare = LightFlareOf(feature);
        if (flare >= 0)
            SymbologyAppend(result.points, m_flares[static_cast<size_t>(flare)]);
    }
    if (!matched)
        SymbologyAppend(result.points, m_defaultPoint.point);
}

void CSymbology::GetLineSymbols(SLineSymbols& result, const CFeature& feature, const CDisplaySettings& settings) const
{
    result.lines.Clear();
    result.points.Clear();
    result.labels.Clear();
    const std::string code = plat::text::ToAnsi(feature.FeatureCode());
    const bool matched = SymbologyWalkEntries(m_lines, code, feature, settings, [&](const SLineEntry& entry) {
        SymbologyAppend(result.lines, entry.line);
        SymbologyAppend(result.points, entry.point);
        SymbologyAppend(result.labels, entry.labels);
    });
    if (matched)
        return;
    // BuildDefaults sets no point for default lines, so this appends something only if the member
    // was filled elsewhere.
    SymbologyAppend(result.points, m_defaultLine.point);
    SymbologyAppend(result.lines, m_defaultLine.line);
}

void CSymbology::GetAreaSymbols(SAreaSymbols& result, const CFeature& feature, const CDisplaySettings& settings) const
{
    result.areas.Clear();
    result.lines.Clear();
    result.points.Clear();
    result.labels.Clear();
    const std::string code = plat::text::ToAnsi(feature.FeatureCode());
    const bool matched = SymbologyWalkEntries(m_areas, code, feature, settings, [&](const SAreaEntry& entry) {
        // Several entries may hold for one feature, and their parts add up in table order; the
        // first match does not end the walk.
        SymbologyAppend(result.areas, entry.area);
        SymbologyAppend(result.lines, entry.line);
        SymbologyAppend(result.points, entry.point);
        SymbologyAppend(result.labels, entry.labels);
    });
    if (matched)
        return;
    // A light sector no row draws is outlined in its light's colour.
    if (code == kSymbologySector) {
        const int flare = LightFlareOf(feature);
        // A sector without a readable light colour, or whose outline the symbol set lacks, falls
        // through to the ordinary defaults. When an outline is found it replaces them all,
        // including the default point.
        if (flare >= 0 && m_sectorLines[static_cast<size_t>(flare)].IsPresent()) {
            SymbologyAppend(result.lines, m_sectorLines[static_cast<size_t>(flare)]);
            return;
        }
    }
    SymbologyAppend(result.points, m_defaultArea.point);
    SymbologyAppend(result.lines, m_defaultArea.line);
    SymbologyAppend(result.areas, m_defaultArea.area);
}

plat::gdi::RectL PointSymbolExtent(double x, double y)
{
    // Positions far off the device (or not finite) are held inside the
    // 32-bit range rather than converted out of it.
    const auto whole = [](double v) {
        // The margin of 16 leaves room for the 8 and 9 added below, so even a clamped position
        // cannot overflow the rectangle.
        constexpr double kLimit = std::numeric_limits<int32_t>::max() - 16;
        // Written as a negated comparison so that NaN enters this branch too, as every comparison
        // with it is false. NaN becomes 0, and values at or below the lower limit are held there.
        if (!(v > -kLimit))
            return static_cast<int32_t>(v != v ? 0 : -kLimit);
        return static_cast<int32_t>(std::round(std::min(v, kLimit)));
    };
    const int32_t cx = whole(x), cy = whole(y);
    // The box is 17 units wide and high around the rounded position, if right and bottom are taken
    // as exclusive: x = 100.4 gives 92 to 109, that is units 92 to 108 with 100 in the middle.
    return {cx - 8, cy - 8, cx + 9, cy + 9};
}

int LineWidthFromDotsPerInch(const CSymbology::SSymbolRef&, int dotsPerInch)
{
    // Integer division drops the remainder: 300 dots per inch give 3, 250 give 2, and anything
    // from 0 to 99 gives 0. The symbol has no influence on the width.
    return dotsPerInch / 100;
}

} // namespace vpf
