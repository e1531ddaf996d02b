/*
 * Walks the fields of a DAI text, gathers the symbol definitions of one kind and turns their
 * plotter text into indexed drawing commands. ImportSymbols runs a small state machine over
 * CPresLibWalk; a complete definition goes to CreateSymbol, which joins its vector fields, has
 * BuildCommands translate them and moves the points so that the pivot becomes the origin.
 * CCommandBuilder reads the text once, keeps the selected pen apart from the pen last written, and
 * ends in Finish, which closes outlines and thins the lists. Commands refer to points by index, so
 * until Finish points are only appended.
 */
#include "preslib/PresLibFile_Symbols.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/LocaleNumberFormat.h>
#include <qvx/ProgressMonitor.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace s57 {

namespace {

constexpr const wchar_t* kSymbolsUnit = L"PresLibFile_Symbols";
// Marks a width, colour or transparency that is not set yet. No accepted value can equal it: SW
// takes 0 to 1000, ST takes 0 to 3, and colours are added to kPaletteColourReference.
constexpr int32_t kNotSet = -1;
// Applied when a Pen command is written: SW2 is stored as width 60.
constexpr int32_t kPenWidthFactor = 30;
constexpr int32_t kMaxSymbolNameLength = 31;

using Kind = SymbolCommandKind;

// Does not return, which lets callers use a value straight after checking it and lets the default
// branch in SymbolCall leave kind unset.
[[noreturn]] void FailCommand(const wchar_t* problem, const wchar_t* detail, int line)
{
    throw env::CExceptionUser(problem, detail, kSymbolsUnit, line);
}

// The end of the text counts too, so the last command needs no semicolon. A letter right after the
// digits does not, so "12a" is refused.
bool EndsNumber(wchar_t c)
{
    return c == L'\0' || c == L',' || c == L';';
}

// The state of one build, with the reading position in the text.
class CCommandBuilder {
public:
    CCommandBuilder(CPresLibSymbol::Points& points, CPresLibSymbol::SubSymbols& subSymbols,
                    CPresLibSymbol::Commands& commands, const PresLibColourPairs& colourPairs,
                    const std::wstring& text, const CSymbolDB_Point& pointSymbols)
        : m_points(points), m_subSymbols(subSymbols), m_commands(commands), m_text(text.c_str()),
          m_pos(text.c_str()), m_pointSymbols(pointSymbols)
    {
        // The mask keeps the number within 16 bits, so adding it to kPaletteColourReference later
        // cannot carry into the upper bits; an index of -1 becomes 65535.
        for (const auto& [letter, index] : colourPairs)
            m_colourMap[letter] = static_cast<int32_t>(static_cast<uint32_t>(index) & 0xFFFFu);
    }

    void Run();

private:
    // Readers: each answers whether it read a value; pos moves as told.
    bool Read16(int32_t& value);
    // A coordinate: the value and where its digits end (nullptr when no
    // digit was read).
    const wchar_t* ReadCoordinate(int32_t& value) const;

    void Command();
    void PenColour();
    void PenUpOrDown(bool down);
    void Circle();
    void PolygonMode();
    void EdgePolygon();
    void FillPolygon();
    void CompoundFill();
    void SymbolCall();
    void Dot(const wchar_t* polygonModeProblem, int line);
    void EmitPen();
    void Finish();
    void RemoveRedundant(Kind kind, bool (*harmless)(int32_t));

    // The last point stored serves as the pen position. It is -1 while there is none, so commands
    // that store it check m_points first.
    int32_t Current() const { return static_cast<int32_t>(m_points.size()) - 1; }
    // Only FilledShapes uses c, for its third packed shape; the other kinds leave it 0.
    void AddCommand(Kind kind, int32_t a, int32_t b, int32_t c = 0)
    {
        m_commands.push_back({static_cast<int32_t>(kind), a, b, c});
    }

    CPresLibSymbol::Points& m_points;
    CPresLibSymbol::SubSymbols& m_subSymbols;
    CPresLibSymbol::Commands& m_commands;
    const wchar_t* m_text;
    // Points into the caller's string, which must stay alive and unchanged while Run works.
    const wchar_t* m_pos;
    const CSymbolDB_Point& m_pointSymbols;
    std::map<wchar_t, int32_t> m_colourMap;

    // Pen state.
    std::vector<std::pair<int32_t, int32_t>> m_circles; // centre, radius
    std::vector<std::pair<int32_t, int32_t>> m_penRuns; // first, last
    std::vector<std::pair<int32_t, int32_t>> m_polygons; // first, last
    // First point of the subpolygon being collected. After PM1 it is one past the last point, the
    // index the next new point will get.
    int32_t m_start = 0;
    bool m_polygonMode = false;
    int32_t m_transparency = 0;
    // Width and colour as selected by SW and SP. They reach m_commands only when something is
    // drawn, so a selection replaced before that costs no command.
    int32_t m_width = kNotSet;
    int32_t m_colour = kNotSet;
    // Brush and pen as last written to m_commands; comparing them with the selection avoids
    // writing the same one again.
    int32_t m_brushTransparency = kNotSet;
    int32_t m_brushColour = kNotSet;
    int32_t m_penWidth = kNotSet;
    int32_t m_penColour = kNotSet;
};

// The number must be followed directly by a comma, a semicolon or the end, otherwise m_pos stays
// where it was. For a number outside 16 bits m_pos has already moved, which does not matter
// because the callers throw on false.
bool CCommandBuilder::Read16(int32_t& value)
{
    wchar_t* end = nullptr;
    const long v = std::wcstol(m_pos, &end, 10);
    if (end == m_pos || !EndsNumber(*end))
        return false;
    m_pos = end;
    if (v < SHRT_MIN || v > SHRT_MAX)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

// Leaves m_pos alone, so the caller can look at the character after the digits before advancing. A
// number beyond 32 bits is clamped, not refused: 3000000000 becomes 2147483647.
const wchar_t* CCommandBuilder::ReadCoordinate(int32_t& value) const
{
    wchar_t* end = nullptr;
    const long v = std::wcstol(m_pos, &end, 10);
    if (end == m_pos)
        return nullptr;
    value = static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
    return end;
}

// Each command must stop exactly at a semicolon or the end. Whatever a handler leaves unread, such
// as the second value in "SW2,3;", raises the missing semicolon error.
void CCommandBuilder::Run()
{
    while (*m_pos != L'\0') {
        Command();
        if (*m_pos != L'\0') {
            if (*m_pos != L';')
                FailCommand(L"Missing semicolon", L"", 120);
            ++m_pos;
        }
        // Extra semicolons and # marks between commands are filler: "SW1;;##;PU5,5" holds two
        // commands.
        while (*m_pos == L';')
            ++m_pos;
        while (*m_pos == L'#')
            ++m_pos;
        while (*m_pos == L';')
            ++m_pos;
    }
    Finish();
}

void CCommandBuilder::Command()
{
    const wchar_t* start = m_pos;
    const wchar_t a = m_pos[0];
    const wchar_t b = a != L'\0' ? m_pos[1] : L'\0';
    auto is = [&](const wchar_t* letters) { return a == letters[0] && b == letters[1]; };
    // A lone last letter is not stepped over, so m_pos cannot pass the terminator; the letter then
    // matches no command and is reported as invalid.
    if (b != L'\0')
        m_pos += 2;
    if (is(L"SP")) {
        PenColour();
    } else if (is(L"ST")) {
        int32_t v = 0;
        if (!Read16(v) || v < 0 || v > 3)
            FailCommand(L"Invalid value in transparency command", L"ST", 145);
        m_transparency = v;
    } else if (is(L"SW")) {
        int32_t v = 0;
        if (!Read16(v) || v < 0 || v > 1000)
            FailCommand(L"Invalid value in line width command", L"SW", 150);
        m_width = v;
    } else if (is(L"PU")) {
        PenUpOrDown(false);
    } else if (is(L"PD")) {
        PenUpOrDown(true);
    } else if (is(L"CI")) {
        Circle();
    } else if (is(L"AA")) {
        FailCommand(L"Arc command not implemented", L"AA", 160);
    } else if (is(L"PM")) {
        PolygonMode();
    } else if (is(L"EP")) {
        EdgePolygon();
    } else if (is(L"FP")) {
        FillPolygon();
    } else if (is(L"SC")) {
        SymbolCall();
    } else {
        // The detail is the whole remaining text from this command on, not just its two letters.
        throw env::CExceptionUser(L"Invalid command", std::wstring(start), kSymbolsUnit, 171);
    }
}

// Takes exactly one letter; a second one stays unread and trips the semicolon check in Run. Pen
// and brush share the colour chosen here.
void CCommandBuilder::PenColour()
{
    if (*m_pos == L'\0')
        FailCommand(L"No colour found in colour command", L"SP", 177);
    const auto it = m_colourMap.find(*m_pos);
    if (it == m_colourMap.end())
        FailCommand(L"Invalid value in colour command", L"SP", 180);
    ++m_pos;
    m_colour = kPaletteColourReference + it->second;
}

// Reached by PD without coordinates and by a PD that adds no point. Both are refused while a
// polygon is collected, each with its own problem text.
void CCommandBuilder::Dot(const wchar_t* polygonModeProblem, int line)
{
    if (m_polygonMode)
        FailCommand(polygonModeProblem, L"PD", line);
    EmitPen();
    AddCommand(Kind::Dot, Current(), 0);
}

// Appends the coordinate pairs as points, then compares the last index before the move (h) with
// the one after it (l) to decide what was drawn. PU only appends points.
void CCommandBuilder::PenUpOrDown(bool down)
{
    const wchar_t* detail = down ? L"PD" : L"PU";
    // A pen-down move with no point to start from would refer to point -1.
    if (down && m_points.empty())
        FailCommand(L"Invalid x,y position in command", detail, 196);
    // Must be caught before the loop, which insists on at least one coordinate.
    if (down && *m_pos == L';') {
        Dot(L"Point command not supported when filling buffer", 198);
        return;
    }
    // This is -1 when PU opens the text, but PU returns before h is used.
    const int32_t h = Current();
    for (;;) {
        int32_t x = 0;
        const wchar_t* end = ReadCoordinate(x);
        if (!end || !EndsNumber(*end))
            FailCommand(L"Invalid x,y position in command", detail, 206);
        if (*end != L',') {
            if (down || m_points.empty())
                FailCommand(L"Invalid x,y position in command", detail, 209);
            m_pos = end; // PU with an x alone keeps the current point
            return;
        }
        m_pos = end + 1;
        int32_t y = 0;
        end = ReadCoordinate(y);
        if (!end || !EndsNumber(*end))
            FailCommand(L"Invalid x,y position in command", detail, 217);
        m_pos = end;
        const plat::gdi::Point p{x, y};
        // A step to the same place stores no point, so consecutive points always differ and l
        // stays equal to h when nothing moved.
        if (m_points.empty() || m_points.back() != p)
            m_points.push_back(p);
        if (*m_pos != L',')
            break;
        ++m_pos;
    }
    if (!down)
        return;
    const int32_t l = Current();
    // A stroke without length, as in "PU100,100;PD100,100;", is drawn as a dot.
    if (l == h) {
        Dot(L"Dot command not supported when filling buffer", 230);
        return;
    }
    if (!m_polygonMode) {
        // Continues the previous polyline if the pen is unchanged and that line ended where this
        // one starts. With a = 0 and b = 3 it covers points 0 to 2; h = 2 and l = 4 raise b to 5.
        // Only the last command is looked at, so a circle or dot in between starts a new line.
        if (m_width == m_penWidth && m_colour == m_penColour && !m_commands.empty()) {
            SSymbolCommand& last = m_commands.back();
            if (last.kind == static_cast<int32_t>(Kind::Polyline) && last.a + last.b - 1 == h) {
                last.b += l - h;
                return;
            }
        }
        EmitPen();
        AddCommand(Kind::Polyline, h, l - h + 1);
        return;
    }
    // While a polygon is collected, strokes are only noted for EP to draw. A run is extended only
    // if it began in the current subpolygon; otherwise an edge would link two outlines.
    if (!m_penRuns.empty() && m_penRuns.back().second == h && m_penRuns.back().first >= m_start) {
        m_penRuns.back().second = l;
        return;
    }
    // Suppose PM1 came after point 6, so m_start is 7. A PD adding points 7 and 8 has h = 6, yet
    // its run is (7, 8), with no edge from the old outline; a PD adding only point 7 gives no run.
    const int32_t s = std::max(h, m_start);
    if (l > s)
        m_penRuns.emplace_back(s, l);
}

// The pen position stays at the centre. While a polygon is collected the circle is kept as a shape
// of its own and adds no vertex to the outline.
void CCommandBuilder::Circle()
{
    int32_t radius = 0;
    if (!Read16(radius) || radius < 0)
        FailCommand(L"No radius in circle command", L"CI", 252);
    // A circle with no point to centre on would refer to point -1.
    if (m_points.empty())
        FailCommand(L"Invalid x,y position in command", L"CI", 255);
    if (m_polygonMode) {
        m_circles.emplace_back(Current(), radius);
        return;
    }
    EmitPen();
    AddCommand(Kind::Circle, Current(), radius);
}

// PM0 starts collecting, PM1 closes one subpolygon and goes on, PM2 closes the last and stops. The
// collected shapes survive PM2, so EP and FP can both use them, in either order, until the next
// PM0 clears them.
void CCommandBuilder::PolygonMode()
{
    int32_t v = 0;
    if (!Read16(v))
        FailCommand(L"No value for buffer command", L"PM", 267);
    auto closeSubPolygon = [&] {
        // At least four points are needed, such as a triangle with its closing point: start 0 and
        // points 0 to 3 give size 4, above 0 + 3. Shorter outlines are passed over without an
        // error, so PM2 right after PM1 adds nothing.
        if (static_cast<int32_t>(m_points.size()) > m_start + 3)
            m_polygons.emplace_back(m_start, Current());
        m_start = static_cast<int32_t>(m_points.size());
    };
    switch (v) {
    case 0:
        if (m_points.empty())
            FailCommand(L"No start x,y position for buffer", L"PM", 276);
        m_polygonMode = true;
        m_circles.clear();
        m_penRuns.clear();
        m_polygons.clear();
        // The point reached before PM0 is the first vertex, which is why PM0 needs one.
        m_start = Current();
        break;
    case 1:
        if (!m_polygonMode)
            FailCommand(L"PM1 without a preceeding PM0", L"PM", 284);
        closeSubPolygon();
        break;
    case 2:
        if (!m_polygonMode)
            FailCommand(L"PM2 without a preceeding PM0", L"PM", 289);
        closeSubPolygon();
        m_polygonMode = false;
        break;
    default:
        FailCommand(L"Invalid value for buffer command", L"PM", 294);
    }
}

// Draws only the stretches made with the pen down, whereas FP fills the complete outline, pen-up
// moves included.
void CCommandBuilder::EdgePolygon()
{
    EmitPen();
    for (const auto& [first, last] : m_penRuns) {
        if (last - first + 1 < 2)
            FailCommand(L"Too few vertices for line", L"EP", 303);
        AddCommand(Kind::Polyline, first, last - first + 1);
    }
    for (const auto& [centre, radius] : m_circles)
        AddCommand(Kind::Circle, centre, radius);
}

void CCommandBuilder::FillPolygon()
{
    if (m_colour == kNotSet)
        FailCommand(L"Attempted to use a brush without a preceeding pen command", L"SP", 313);
    // Written before the shapes are counted, so FP with nothing collected still leaves a Brush.
    // RemoveRedundant drops it if another Brush follows with only pen, line or dot commands
    // between.
    if (m_transparency != m_brushTransparency || m_colour != m_brushColour) {
        AddCommand(Kind::Brush, m_colour, m_transparency);
        m_brushTransparency = m_transparency;
        m_brushColour = m_colour;
    }
    const size_t shapes = m_polygons.size() + m_circles.size();
    if (shapes == 0)
        return;
    // A single shape gets a command of its own with plain index and size; only mixtures are packed
    // and bound to the 16-bit limits.
    if (m_polygons.size() == 1 && m_circles.empty()) {
        const auto [first, last] = m_polygons.front();
        if (last - first + 1 < 3)
            FailCommand(L"Too few vertices for polygon", L"FP", 325);
        AddCommand(Kind::FilledPolygon, first, last - first + 1);
        return;
    }
    if (m_circles.size() == 1 && m_polygons.empty()) {
        AddCommand(Kind::FilledCircle, m_circles.front().first, m_circles.front().second);
        return;
    }
    CompoundFill();
}

// Packs each shape into one of the command's three numbers, hence at most three shapes. Polygons
// come before circles, whatever their order in the text, and an unused entry stays 0.
void CCommandBuilder::CompoundFill()
{
    env::CContextScope scope(L"Multiple polygons and circles", L"", kSymbolsUnit, 338);
    if (m_polygons.size() + m_circles.size() > 3)
        FailCommand(L"Too many polygons and circles", L"FP", 340);
    int32_t entries[3] = {0, 0, 0};
    size_t n = 0;
    for (const auto& [first, last] : m_polygons) {
        if (first < 0 || first > SHRT_MAX)
            FailCommand(L"Invalid index for first point of polygon", L"FP", 345);
        const int32_t count = last - first + 1;
        if (count < 3 || count > SHRT_MAX)
            FailCommand(L"Invalid number of points for polygon", L"FP", 348);
        entries[n++] = PackShape(first, count);
    }
    for (const auto& [centre, radius] : m_circles) {
        if (centre < 0 || centre > SHRT_MAX)
            FailCommand(L"Invalid index for centre of circle", L"FP", 353);
        if (radius < 1 || radius > SHRT_MAX)
            FailCommand(L"Invalid radius for circle", L"FP", 355);
        // The negative radius tells a circle from a polygon, whose count is positive: points 0 to
        // 4 are packed as (0, 5), a circle of radius 50 about point 5 as (5, -50). Radius 0 would
        // carry no sign, so it is refused above.
        entries[n++] = PackShape(centre, -radius);
    }
    AddCommand(Kind::FilledShapes, entries[0], entries[1], entries[2]);
}

// Reads a name and an orientation, as in "SCABC,1". The search for the end of the name is bounded,
// so an unterminated name fails early.
void CCommandBuilder::SymbolCall()
{
    const wchar_t* name = m_pos;
    size_t length = 0;
    while (length <= kMaxSymbolNameLength && !EndsNumber(name[length]))
        ++length;
    // A name needs its terminator within 31 characters, and an orientation
    // after it.
    if (length > kMaxSymbolNameLength || name[length] == L'\0')
        FailCommand(L"Error", L"", 369);
    m_pos = name + length + 1;
    const SymbolPoint index = GetSymbolId(std::wstring_view(name, length), m_pointSymbols);
    if (static_cast<int32_t>(index) == kSymbolPointCount)
        FailCommand(L"Error", L"", 373);
    int32_t orientation = 0;
    if (!Read16(orientation))
        FailCommand(L"Error", L"", 376);
    Kind kind;
    const wchar_t* tooFew = nullptr;
    switch (orientation) {
    case 0: kind = Kind::SymbolUpright; tooFew = L"Insufficient points for an upright symbol"; break;
    case 1: kind = Kind::SymbolTangential; tooFew = L"Insufficient points for a tangential symbol"; break;
    case 2: kind = Kind::SymbolPerpendicular; tooFew = L"Insufficient points for a perpendicular symbol"; break;
    default: FailCommand(L"Error", L"", 383);
    }
    // One point is enough for all three orientations; the switch comes first because the message
    // depends on the orientation.
    if (m_points.empty())
        FailCommand(tooFew, L"", 386);
    // Each call appends its own entry, even for a symbol called before, and the command refers to
    // it by position in this list.
    m_subSymbols.push_back(FindSymbol(index, m_pointSymbols));
    AddCommand(kind, static_cast<int32_t>(m_subSymbols.size()) - 1, Current());
}

// Called before a pen-drawn command is added, so that the Pen command precedes it in the list.
// Unlike transparency, width and colour have no default: drawing before SW and SP throws.
void CCommandBuilder::EmitPen()
{
    if (m_width == kNotSet)
        FailCommand(L"Attempted to use a pen without a preceeding line width command", L"SW", 394);
    if (m_colour == kNotSet)
        FailCommand(L"Attempted to use a pen without a preceeding pen command", L"SP", 396);
    if (m_width != m_penWidth || m_colour != m_penColour) {
        AddCommand(Kind::Pen, m_colour, m_width * kPenWidthFactor);
        m_penWidth = m_width;
        m_penColour = m_colour;
    }
}

// Removes, for each command of the kind, a later equal one (same a and b),
// and the command itself when only harmless kinds lie between it and the
// next of its kind.
void CCommandBuilder::RemoveRedundant(Kind kind, bool (*harmless)(int32_t))
{
    const auto k = static_cast<int32_t>(kind);
    size_t i = 0;
    while (i < m_commands.size()) {
        if (m_commands[i].kind != k) {
            ++i;
            continue;
        }
        size_t m = i + 1;
        while (m < m_commands.size() && m_commands[m].kind != k)
            ++m;
        // The last command of the kind has no successor to make it redundant, so it stays.
        if (m == m_commands.size()) {
            ++i;
            continue;
        }
        // i stays put, so the kept command is compared with the next one too, and a series of
        // equal commands shrinks to its first.
        if (m_commands[m].a == m_commands[i].a && m_commands[m].b == m_commands[i].b) {
            m_commands.erase(m_commands.begin() + static_cast<ptrdiff_t>(m));
            continue;
        }
        // If nothing in between used command i, its successor replaces it. After the erase i
        // already stands on the following command and must not advance.
        bool unused = true;
        for (size_t j = i + 1; j < m && unused; ++j)
            unused = harmless(m_commands[j].kind);
        if (unused)
            m_commands.erase(m_commands.begin() + static_cast<ptrdiff_t>(i));
        else
            ++i;
    }
}

// Closing points are dropped first, so the sharing and compacting steps get point runs of their
// final length.
void CCommandBuilder::Finish()
{
    // A square of points 0 to 4 ending where it began turns from b = 5 into a closed line with b =
    // 4. The test b > 3 leaves a line out and back (A, B, A) open.
    for (SSymbolCommand& c : m_commands)
        if (c.kind == static_cast<int32_t>(Kind::Polyline) && c.b > 3 && m_points[c.a] == m_points[c.a + c.b - 1]) {
            c.kind = static_cast<int32_t>(Kind::ClosedPolyline);
            --c.b;
        }
    // Shapes packed in FilledShapes are not touched here and keep their closing points.
    for (SSymbolCommand& c : m_commands)
        if (c.kind == static_cast<int32_t>(Kind::FilledPolygon) && m_points[c.a] == m_points[c.a + c.b - 1]) {
            if (--c.b < 3)
                FailCommand(L"Invalid polygon with less than 3 distinct vertices", L"", 446);
        }
    for (SSymbolCommand& c : m_commands)
        CPresLibSymbol::ShareIdenticalPointRuns(c, m_points);
    CPresLibSymbol::CompactPoints(m_points, m_commands);
    // These kinds count as not using the brush. Any other kind in between, a circle or symbol call
    // included, keeps the earlier Brush.
    RemoveRedundant(Kind::Brush, [](int32_t kind) {
        return kind == static_cast<int32_t>(Kind::Pen) || kind == static_cast<int32_t>(Kind::Polyline) ||
               kind == static_cast<int32_t>(Kind::ClosedPolyline) || kind == static_cast<int32_t>(Kind::Dot);
    });
    RemoveRedundant(Kind::Pen, [](int32_t kind) { return kind == static_cast<int32_t>(Kind::Brush); });
    // A missing PM2 can only be known once the whole text has been read.
    if (m_polygonMode)
        FailCommand(L"PM0 and PM2 not balanced", L"", 457);
}

} // namespace

void BuildCommands(CPresLibSymbol::Points& points, CPresLibSymbol::SubSymbols& subSymbols,
                   CPresLibSymbol::Commands& commands, const PresLibColourPairs& colourPairs,
                   const std::wstring& vectorText, const CSymbolDB_Point& pointSymbols)
{
    env::CContextScope scope(L"BuildCommands for symbol", L"", kSymbolsUnit, 466);
    // The builder merely refers to the lists and the text, so it need not outlive this statement;
    // the results are in the caller's lists.
    CCommandBuilder(points, subSymbols, commands, colourPairs, vectorText, pointSymbols).Run();
}

namespace {

// The values index the table in KindText and the kind names in ImportSymbols, so both must keep
// this order.
enum class SymbolKind { Point, Line, Area };

// What tells the modules of one kind apart and what the pass says.
struct SSymbolKindText {
    const char* module;
    const char* definition;
    const char* explanation;
    const char* colours;
    const char* vector;
    const char* bitmap; // nullptr: the kind has no raster form
    const wchar_t* passContext;
    const wchar_t* createContext;
    const wchar_t* action;
    const wchar_t* loaded;
};

const SSymbolKindText& KindText(SymbolKind kind)
{
    static const SSymbolKindText texts[] = {
        {"SYMB", "SYMD", "SXPO", "SCRF", "SVCT", "SBTM", L"Building symbol table for Point features",
         L"Creating Point Symbol ", L"Importing Point Symbols", L" point symbols loaded from the Presentation Library"},
        {"LNST", "LIND", "LXPO", "LCRF", "LVCT", nullptr, L"Building symbol table for Line features",
         L"Creating Line Symbol ", L"Importing Line Symbols", L" line symbols loaded from the Presentation Library"},
        {"PATT", "PATD", "PXPO", "PCRF", "PVCT", "PBTM", L"Building symbol table for Area features",
         L"Creating Area Symbol ", L"Importing Area Symbols", L" area symbols loaded from the Presentation Library"},
    };
    return texts[static_cast<int>(kind)];
}

// The fields of the definition being collected.
struct SSymbolDefinition {
    SPresLibField definition;
    SPresLibField explanation;
    SPresLibField colours;
    std::vector<std::wstring> texts;
    bool raster = false;
    int32_t rowsLeft = 0;
};

std::wstring DefinitionName(SymbolKind kind, const SPresLibField& f)
{
    switch (kind) {
    case SymbolKind::Point: return CPresLibRecord_SYMD(f.data, f.length).GetName();
    case SymbolKind::Line: return CPresLibRecord_LIND(f.data, f.length).GetName();
    default: return CPresLibRecord_PATD(f.data, f.length).GetName();
    }
}

// Translates first and places afterwards: commands hold point indexes, so shifting the points
// needs no change to them.
CPresLibSymbol CreateSymbol(SymbolKind kind, const SSymbolDefinition& d, const CSymbolDB_Point& pointSymbols)
{
    const SSymbolKindText& k = KindText(kind);
    const std::wstring name = DefinitionName(kind, d.definition);
    env::CContextScope scope(k.createContext + name, L"", kSymbolsUnit, 540);
    PresLibColourPairs pairs;
    CPresLibRecord_xCRF(d.colours.data, d.colours.length).GetColourPairs(pairs);
    std::wstring vector;
    // The fields are joined with nothing between them, so a command may start in one and end in
    // the next.
    for (const std::wstring& t : d.texts)
        vector += t;
    CPresLibSymbol::Points points;
    CPresLibSymbol::SubSymbols calls;
    CPresLibSymbol::Commands commands;
    BuildCommands(points, calls, commands, pairs, vector, pointSymbols);

    plat::gdi::RectL box;
    plat::gdi::Point pivot;
    const SPresLibField& f = d.definition;
    // Kept beyond the switch because the constructor call for areas reads two more subfields. Only
    // Area fills it, and only Area reaches that call.
    std::optional<CPresLibRecord_PATD> pattern;
    switch (kind) {
    case SymbolKind::Point: {
        const CPresLibRecord_SYMD r(f.data, f.length);
        r.GetBoundingBox(box);
        // The pivot's place depends on the record: subfields 2 and 3 in SYMD, 1 and 2 in LIND, 6
        // and 7 in PATD.
        pivot = {r.GetSubfieldInt(2), r.GetSubfieldInt(3)};
        break;
    }
    case SymbolKind::Line: {
        const CPresLibRecord_LIND r(f.data, f.length);
        r.GetBoundingBox(box);
        pivot = {r.GetSubfieldInt(1), r.GetSubfieldInt(2)};
        break;
    }
    case SymbolKind::Area:
        pattern.emplace(f.data, f.length);
        pattern->GetBoundingBox(box);
        pivot = {pattern->GetSubfieldInt(6), pattern->GetSubfieldInt(7)};
        break;
    }
    // With the pivot at (750, 600) the point (900, 650) becomes (150, 50). The box moves by the
    // same amount, so the two stay aligned.
    for (plat::gdi::Point& p : points)
        p = {p.X - pivot.X, p.Y - pivot.Y};
    box = {box.left - pivot.X, box.top - pivot.Y, box.right - pivot.X, box.bottom - pivot.Y};
    std::wstring explanation = CPresLibRecord_Text(d.explanation.data, d.explanation.length).GetText();
    constexpr int32_t kResolution = 2540;
    switch (kind) {
    case SymbolKind::Point:
        return CPresLibSymbol(L"SymbolVector", name, box, std::move(explanation), std::move(vector), kResolution,
                              std::move(points), std::move(calls), {}, std::move(commands));
    case SymbolKind::Line: {
        // False for names beginning with CHCRDEL or CHCRID, true for all others; a name shorter
        // than the prefix compares as different.
        const bool joins = name.compare(0, 7, L"CHCRDEL") != 0 && name.compare(0, 6, L"CHCRID") != 0;
        return CPresLibSymbol(L"LineVector", name, box, std::move(explanation), std::move(vector), kResolution,
                              std::move(points), std::move(calls), {}, std::move(commands), joins);
    }
    default:
        return CPresLibSymbol(L"PatternVector", name, box, std::move(explanation), std::move(vector), kResolution,
                              std::move(points), std::move(calls), {}, std::move(commands),
                              pattern->GetSubfield(2) != L"LIN", pattern->GetSubfieldInt(4));
    }
}

// Each field decides the next state. One that breaks the expected order ends the definition and is
// not itself tried as the start of another module.
std::vector<CPresLibSymbol> ImportSymbols(SymbolKind kind, const char* text, size_t length,
                                          qvx::CProgressMonitor& monitor, const CSymbolDB_Point& pointSymbols,
                                          std::vector<std::wstring>* problems)
{
    const SSymbolKindText& k = KindText(kind);
    env::CContextScope scope(k.passContext, L"", kSymbolsUnit, 612);
    const int total = static_cast<int>(std::min<size_t>(length, INT32_MAX));
    monitor.Start(total, env::TranslateText(k.action, kSymbolsUnit, 614));
    std::vector<CPresLibSymbol> result;
    enum State { Outside, Module, Definition, Explanation, Vector, Raster };
    State state = Outside;
    SSymbolDefinition d;
    // Also runs after a finished definition, so no text, row count or raster flag carries over to
    // the next.
    auto abandon = [&] {
        d = SSymbolDefinition{};
        state = Outside;
    };
    auto finish = [&] {
        if (d.raster) {
            // Bitmap rows are no vector text: the definition is left out, and
            // its name draws the question mark.
            monitor.Log(qvx::CLogger::CDestinationSet(2),
                        L"Raster definition " + DefinitionName(kind, d.definition) +
                            L" skipped: raster symbols are not supported");
        } else if (!problems) {
            result.push_back(CreateSymbol(kind, d, pointSymbols));
        } else {
            env::CContextTrail& trail = env::ThreadContextTrail();
            // Taken before the attempt, so cutting back to it removes the failed definition's
            // steps but keeps those of the surrounding pass.
            const size_t trailBefore = trail.size();
            try {
                result.push_back(CreateSymbol(kind, d, pointSymbols));
            } catch (const env::CExceptionUser& e) {
                // One bad definition costs its own name, not the library;
                // the failure is handled here, its steps with it.
                trail.resize(trailBefore);
                static const wchar_t* const kinds[] = {L"point symbol ", L"line style ", L"area pattern "};
                problems->push_back(L"The " + std::wstring(kinds[static_cast<int>(kind)]) +
                                    DefinitionName(kind, d.definition) + L" at byte " +
                                    std::to_wstring(d.definition.offset) + L" does not build (" + e.GetProblem() +
                                    (e.GetDetail().empty() ? L"" : L" - " + e.GetDetail()) + L")");
            }
        }
        // Comes last because the messages above still read d.definition.
        abandon();
    };
    CPresLibWalk walk(text, length);
    for (size_t fields = 1; walk.Next(); ++fields) {
        const SPresLibField& f = walk.Field();
        switch (state) {
        case Outside:
            if (walk.Is(k.module))
                state = Module;
            break;
        case Module:
            if (walk.Is(k.definition)) {
                d.definition = f;
                state = Definition;
            } else {
                abandon();
            }
            break;
        case Definition:
            if (walk.Is(k.explanation)) {
                d.explanation = f;
                state = Explanation;
            } else {
                abandon();
            }
            break;
        case Explanation:
            if (!walk.Is(k.colours)) {
                abandon();
                break;
            }
            d.colours = f;
            // Holds unless the record says it is not a vector one. Lines are not asked, so they
            // never enter Raster, where their bitmap name would be nullptr.
            state = Vector;
            if (kind == SymbolKind::Point && !CPresLibRecord_SYMD(d.definition.data, d.definition.length).IsVector())
                d.raster = true;
            else if (kind == SymbolKind::Area &&
                     !CPresLibRecord_PATD(d.definition.data, d.definition.length).IsVector())
                d.raster = true;
            if (d.raster) {
                plat::gdi::RectL box;
                if (kind == SymbolKind::Point)
                    CPresLibRecord_SYMD(d.definition.data, d.definition.length).GetBoundingBox(box);
                else
                    CPresLibRecord_PATD(d.definition.data, d.definition.length).GetBoundingBox(box);
                // The box height is the number of bitmap fields to expect: top 0 and bottom 12 ask
                // for twelve.
                d.rowsLeft = box.bottom - box.top;
                state = Raster;
            }
            break;
        case Vector:
            if (walk.Is(k.vector))
                d.texts.push_back(CPresLibRecord_Text(f.data, f.length).GetText());
            else if (walk.Is("****"))
                finish();
            else
                abandon();
            break;
        case Raster:
            // A definition without rows never completes: it goes at once.
            if (d.rowsLeft <= 0 || !walk.Is(k.bitmap)) {
                abandon();
                break;
            }
            d.texts.push_back(CPresLibRecord_Text(f.data, f.length).GetText());
            // The last row completes the definition; a "****" after it arrives in Outside and is
            // ignored.
            if (--d.rowsLeft == 0)
                finish();
            break;
        }
        // Progress is counted in bytes, like the total given to Start, and capped the same way.
        if (fields % 1000 == 0)
            monitor.SetProgress(false, static_cast<int>(std::min<size_t>(walk.NextOffset(), INT32_MAX)));
    }
    // The last vector definition counts even without a closing "****". A raster definition still
    // short of rows is dropped without a message.
    if (state == Vector)
        finish();
    monitor.Log(qvx::CLogger::CDestinationSet(2),
                qvx::FormatIntegerForLocale(static_cast<double>(result.size())) + k.loaded);
    monitor.SetProgress(false, total);
    return result;
}

} // namespace

// Calls between point symbols are looked up in the given pointSymbols, not in the list this pass
// is building.
std::vector<CPresLibSymbol> ImportPointSymbols(const char* text, size_t length, qvx::CProgressMonitor& monitor,
                                               const CSymbolDB_Point& pointSymbols,
                                  std::vector<std::wstring>* problems)
{
    return ImportSymbols(SymbolKind::Point, text, length, monitor, pointSymbols, problems);
}

std::vector<CPresLibSymbol> ImportLineSymbols(const char* text, size_t length, qvx::CProgressMonitor& monitor,
                                              const CSymbolDB_Point& pointSymbols,
                                  std::vector<std::wstring>* problems)
{
    return ImportSymbols(SymbolKind::Line, text, length, monitor, pointSymbols, problems);
}

std::vector<CPresLibSymbol> ImportAreaSymbols(const char* text, size_t length, qvx::CProgressMonitor& monitor,
                                              const CSymbolDB_Point& pointSymbols,
                                  std::vector<std::wstring>* problems)
{
    return ImportSymbols(SymbolKind::Area, text, length, monitor, pointSymbols, problems);
}

} // namespace s57
