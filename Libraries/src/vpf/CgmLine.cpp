// Line styles of the symbol set: built from the line-style description of a
// metafile (or its closing two-point line), drawn along device polylines with
// the pattern walker.
#include <vpf/CgmLine.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <plat/gdi/Pen.h>
#include <vpf/CgmLineStyleDef.h>
#include <vpf/CgmPictureReader.h>

namespace vpf {

namespace {

const wchar_t* const kCgmLineUnit = L"CgmLine";

// Lines named by the failures of this unit.
constexpr int kCgmLineLineBuilding = 151;
constexpr int kCgmLineLineSymbolNotFound = 190;
constexpr int kCgmLineLineNothingToDraw = 157;

// A walk ends when less than this is left of a segment, and an element is
// used up when less than this is left of it (pixels).
constexpr float kCgmLineTolerance = 0.0001f;

// Degrees per radian.
constexpr double kCgmLineDegrees = 57.29577951308232;

// The factor that ends a pattern drawn before the line's start a little
// short of the first point.
constexpr double kCgmLineBeforeStartFactor = 1.0001;

// True for the filled shapes. IsLineStyle takes one of these ahead of the closing line as proof
// that the picture is not a line style.
bool CgmLineIsAreaPrimitive(int code)
{
    switch (static_cast<ECgmElement>(code)) {
    case ECgmElement::E_Polygon:
    case ECgmElement::E_PolygonSet:
    case ECgmElement::E_Circle:
    case ECgmElement::E_CircularArcCentre:
    case ECgmElement::E_Ellipse:
    case ECgmElement::E_EllipticalArc: return true;
    default: return false;
    }
}

// The element under the reader (at the element index) is a POLYLINE of two
// points on the x axis, one of them the origin, and the last element before
// END PICTURE.
bool CgmLineIsClosingLine(const CCgmPictureReader& reader, int index, const CCgmBaseFile& file)
{
    // PictureEnd is the index of END PICTURE, so the test on index passes for one element at most.
    // It comes before ReadPoints so that other elements cost no point list.
    if (reader.CurrentCode() != CgmCode(ECgmElement::E_Polyline) || index != file.PictureEnd() - 1)
        return false;
    const auto points = reader.ReadPoints();
    if (points.size() != 2)
        return false;
    const auto& a = points[0];
    const auto& b = points[1];
    // Because the X values differ and one is 0, the line has a length: (0,0)-(500,0) passes, while
    // (10,0)-(500,0) and (0,0)-(0,0) do not.
    return a.Y == 0 && b.Y == 0 && a.X != b.X && (a.X == 0 || b.X == 0);
}

// The walk adds up many small steps, so it is kept in double; coordinates become float only when
// something is drawn.
struct SCgmLinePoint {
    double x = 0;
    double y = 0;
};

} // namespace

// Definitions in application structures settle the question at once. Without them the picture is
// walked in order, and the first area primitive met before the closing line makes the answer
// false.
bool CCgmLine::IsLineStyle(const CCgmBaseFile& file)
{
    if (!CCgmLineStyleDef(file).Components().empty())
        return true;
    CCgmPictureReader reader(file);
    // The reader starts on BodyStart and moves before it applies an element, so index begins one
    // further on to stay level with its cursor. CgmLineIsClosingLine relies on the two agreeing.
    for (int index = file.BodyStart() + 1; reader.Next(); ++index) {
        if (CgmLineIsAreaPrimitive(reader.CurrentCode()))
            return false;
        if (CgmLineIsClosingLine(reader, index, file))
            return true;
    }
    return false;
}

// The outcome goes into result and the value is returned; every failure returns 0, so a caller
// must look at result to tell a failure from a real 0. Base 0 means decimal unless a 0x prefix
// says hexadecimal: "0012" gives 12, not an octal value, and "0x1F" gives 31.
int CCgmLine::ParseNumberNarrow(const char* text, int base, int& result)
{
    if (text == nullptr) {
        result = E_NoText;
        return 0;
    }
    const std::wstring wide = plat::text::FromAnsi(text);
    if (wide.empty()) {
        result = E_Empty;
        return 0;
    }
    size_t at = 0;
    // Leading zeros are dropped here, except a zero that belongs to 0x: "007" leaves "7", "00x1F"
    // leaves "0x1F".
    while (at < wide.size() && wide[at] == L'0' &&
           !(at + 1 < wide.size() && (wide[at + 1] == L'x' || wide[at + 1] == L'X')))
        ++at;
    // The result is set to failure in advance, so the plain returns further down report
    // E_NotANumber; only text made of zeros alone and a complete parse replace it.
    result = E_NotANumber;
    // Nothing but zeros was there, which is a valid 0. It must be caught here, as no digit is left
    // for the loop below to count.
    if (at == wide.size()) {
        result = E_Read;
        return 0;
    }
    if (base != 0 && (base < 2 || base > 36))
        return 0;
    while (at < wide.size() && std::iswspace(static_cast<wint_t>(wide[at])))
        ++at;
    bool negative = false;
    if (at < wide.size() && (wide[at] == L'+' || wide[at] == L'-'))
        negative = wide[at++] == L'-';
    const bool hexPrefix = at + 1 < wide.size() && wide[at] == L'0' && (wide[at + 1] == L'x' || wide[at + 1] == L'X');
    if ((base == 0 || base == 16) && hexPrefix) {
        // The prefix counts as no digit, so "0x" alone ends with digits at 0 and fails.
        at += 2;
        base = 16;
    } else if (base == 0) {
        base = 10;
    }
    // Accumulated as a magnitude; the limit is that of the sign.
    const int64_t limit = negative ? int64_t(INT_MAX) + 1 : int64_t(INT_MAX);
    int64_t magnitude = 0;
    size_t digits = 0;
    for (; at < wide.size(); ++at, ++digits) {
        const wchar_t c = wide[at];
        // 36 is above the highest digit of any base allowed, so a character that is neither digit
        // nor letter ends the loop.
        int digit = 36;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (c >= L'a' && c <= L'z')
            digit = c - L'a' + 10;
        else if (c >= L'A' && c <= L'Z')
            digit = c - L'A' + 10;
        if (digit >= base)
            break;
        magnitude = magnitude * base + digit;
        // Checked after each digit, which keeps the magnitude far inside 64 bits. "2147483648"
        // fails, but "-2147483648" passes because the negative limit is one higher.
        if (magnitude > limit)
            return 0;
    }
    // Text left after the digits makes the whole parse fail: "12a" in base 10 gives no 12.
    if (digits == 0 || at != wide.size())
        return 0;
    result = E_Read;
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// The closing line is only a fallback, used when the definitions gave no component. A line that
// ends up with no component at all is refused with an exception, so a constructed object has at
// least one.
CCgmLine::CCgmLine(const CCgmBaseFile& file, const CgmSymbolMap& symbols) : m_name(file.Name())
{
    env::CContextScope scope(L"Building line style " + file.Name(), std::wstring(), kCgmLineUnit,
                             kCgmLineLineBuilding);
    BuildComponents(file, symbols);
    if (m_components.empty())
        BuildClosingLine(file);
    if (m_components.empty())
        throw env::CExceptionUser(L"Nothing to draw for line", std::wstring(), kCgmLineUnit,
                                  kCgmLineLineNothingToDraw);
}

// Turns each definition into up to two sorts of drawing component: one for every zero-length line
// element, and one pattern for the remaining elements. The elements of all patterns share
// m_elements, and each pattern keeps its range there as an index and a count, which stay valid
// when the vector grows.
void CCgmLine::BuildComponents(const CCgmBaseFile& file, const CgmSymbolMap& symbols)
{
    const CCgmLineStyleDef definitions(file);
    for (const CCgmLineStyleDef::SComponent& c : definitions.Components()) {
        const size_t first = m_elements.size();
        for (const CCgmLineStyleDef::SElement& e : c.elements) {
            switch (e.elementType) {
            // A gap keeps its sign. One of negative length makes the walker step back, so that the
            // next element overlaps the previous one.
            case E_Gap: m_elements.push_back({E_Gap, 0, 0, 0, float(e.elementLength)}); break;
            case E_Line:
                // A positive length joins the pattern, 0 becomes a component of its own, and a
                // negative length adds nothing.
                if (e.elementLength > 0) {
                    m_elements.push_back({E_Line, 0, 0, float(e.verticalDisplacement), float(e.elementLength)});
                } else if (e.elementLength == 0) {
                    // A continuous line of its own, beside or on the polyline.
                    SLineComponent line;
                    line.kind = e.verticalDisplacement != 0 ? E_Parallel : E_Continuous;
                    line.colour = c.lineColour;
                    line.width = float(c.lineWidth);
                    line.phase = float(c.startPhase);
                    line.displacement = float(e.verticalDisplacement);
                    m_components.push_back(line);
                }
                break;
            case E_Symbol: {
                // The symbol's key is the number before the first dot: "0123.x" gives "0123" and
                // then key 123. Without a dot, find returns npos and the whole text is used.
                const std::string number = e.symbolDefinition.substr(0, e.symbolDefinition.find('.'));
                int result = E_NotANumber;
                const int key = ParseNumberNarrow(number.c_str(), 0, result);
                const auto found = result == E_Read && key >= 0 ? symbols.find(static_cast<unsigned int>(key))
                                                                 : symbols.end();
                // A key that does not parse, is negative, is not in the map or has an empty entry
                // ends the construction with an exception; no symbol is skipped silently.
                if (found == symbols.end() || !found->second)
                    throw env::CExceptionUser(L"Symbol not found for line", plat::text::FromAnsi(e.symbolDefinition),
                                              kCgmLineUnit, kCgmLineLineSymbolNotFound);
                const CCgmSymbol& symbol = *found->second;
                // Only the symbol's address is kept and Draw uses it later, so the symbol must
                // outlive this line.
                m_symbolRefs.push_back({&symbol, e.symbolScale, e.symbolOrientation, e.symbolInitialAngle});
                // The symbol's extent in millimetres on the device.
                const double v = e.symbolScale / m_unitScale * symbol.Scale();
                SLineElement element;
                element.kind = E_Symbol;
                element.symbolRef = static_cast<int>(m_symbolRefs.size() - 1);
                // Moves the symbol's origin so that the left edge of its extent falls on the
                // element's start: an extent beginning at -200 puts the origin 200 symbol units
                // further along.
                element.offset = float(-symbol.VdcExtent().x * v);
                element.displacement = float(e.verticalDisplacement);
                element.length = float(symbol.VdcExtent().width * v);
                m_elements.push_back(element);
                break;
            }
            default: break;
            }
        }
        // A component that was empty or held only zero-length lines has no pattern, so the walker
        // is never given an element count of 0.
        if (m_elements.size() == first)
            continue;
        SLineComponent pattern;
        // A start anchor outside 0 to 2 counts as 0.
        switch (c.startAnchor) {
        case 1: pattern.kind = E_AtMiddle; break;
        case 2: pattern.kind = E_BeyondEnd; break;
        default: pattern.kind = c.iterationType == 1 ? E_BeforeStart : E_Repeated; break;
        }
        pattern.firstElement = static_cast<int>(first);
        pattern.elementCount = static_cast<int>(m_elements.size() - first);
        pattern.colour = c.lineColour;
        // Without a colour of its own ("LineColor" 0xFFFF) the component
        // takes the first colour of its first symbol.
        for (size_t i = first; i < m_elements.size() && c.lineColour == 0; ++i)
            if (m_elements[i].kind == E_Symbol) {
                pattern.colour = m_symbolRefs[static_cast<size_t>(m_elements[i].symbolRef)].symbol->FirstColour();
                break;
            }
        double sum = 0;
        for (size_t i = first; i < m_elements.size(); ++i)
            sum += m_elements[i].length;
        pattern.width = float(c.lineWidth);
        pattern.phase = float(c.startPhase);
        // Sets the pattern back by its own length so that it ends at the start phase instead of
        // beginning there. With start phase 0 and a sum of 10 the phase is -10.001; Draw adds the
        // length of the first segment to it.
        if (pattern.kind == E_BeforeStart)
            pattern.phase = float((c.startPhase - sum) * kCgmLineBeforeStartFactor);
        m_components.push_back(pattern);
    }
}

// The reader has to pass through all earlier elements, because they set the line colour and width
// in force at the closing line.
void CCgmLine::BuildClosingLine(const CCgmBaseFile& file)
{
    CCgmPictureReader reader(file);
    for (int index = file.BodyStart() + 1; reader.Next(); ++index) {
        if (!CgmLineIsClosingLine(reader, index, file))
            continue;
        SLineComponent line;
        line.kind = E_Continuous;
        line.colour = reader.LineColour();
        // Divided by m_unitScale because Draw multiplies each pen width by it again.
        line.width = float(reader.LineWidth() * file.ScaleFactor() / m_unitScale);
        m_components.push_back(line);
    }
}

// The pattern walker of one component: the current element, what is left of
// it and of the phase carry over from segment to segment.
class CCgmLine::CWalker {
public:
    // The pen, the elements and the symbol references are held, not copied, so they must live as
    // long as the walker. The phase may be negative; it then skips nothing and the pattern starts
    // at the first point.
    CWalker(plat::gdi::Graphics& graphics, const plat::gdi::Pen& pen, const SLineElement* elements, int count,
            const std::vector<SSymbolRef>& refs, int dotsPerInch, bool repeat, double phase)
        : m_graphics(graphics), m_pen(pen), m_elements(elements), m_count(count), m_refs(refs),
          m_dotsPerInch(dotsPerInch), m_repeat(repeat), m_phase(phase)
    {
    }

    // Draws as much of the pattern as fits between a and b. An element that does not end here is
    // continued by the next call, so the segments must be passed in their order along the line.
    void Segment(SCgmLinePoint a, SCgmLinePoint b)
    {
        if (m_done)
            return;
        const double dx = b.x - a.x, dy = b.y - a.y;
        double length = std::hypot(dx, dy);
        // A segment without length has no direction.
        if (!(length > 0))
            return;
        const SCgmLinePoint u{dx / length, dy / length};
        const SCgmLinePoint n{-u.y, u.x};
        // The phase is used up before anything is drawn and can span segments: phase 25 over
        // segments of 10 and 40 skips the first and starts 15 into the second.
        if (m_phase > 0) {
            if (m_phase >= length) {
                m_phase -= length;
                return;
            }
            a = Along(a, u, m_phase);
            length -= m_phase;
            m_phase = 0;
        }
        while (length > kCgmLineTolerance) {
            if (m_left <= kCgmLineTolerance) {
                if (!TakeNext())
                    return;
                // An element of negative length moves the position back and gives the length back
                // to the segment: -3 with 20 left continues 3 earlier with 23 left. It also lowers
                // m_roundUsed, which lets TakeNext recognise a round that makes no progress.
                if (m_left < 0) {
                    a = Along(a, u, m_left);
                    length -= m_left;
                    m_roundUsed += m_left;
                    m_left = 0;
                    continue;
                }
            }
            const SLineElement& e = m_elements[m_index];
            const double m = std::min(m_left, length);
            const SCgmLinePoint start = Along(a, n, e.displacement);
            switch (e.kind) {
            case E_Line: Line(start, Along(start, u, m)); break;
            case E_Symbol:
                // A symbol is drawn only when its whole length fits in this segment. Otherwise a
                // straight line takes its place on both sides of the corner: a symbol of 10 with 4
                // left becomes a line of 4 here and one of 6 on the next segment, since m then
                // stays below e.length.
                if (m >= e.length)
                    Symbol(e, Along(start, u, e.offset), std::atan2(dy, dx));
                else
                    Line(start, Along(start, u, m));
                break;
            default: break;
            }
            m_left -= m;
            length -= m;
            m_roundUsed += m;
            a = Along(a, u, m);
        }
    }

private:
    static SCgmLinePoint Along(SCgmLinePoint p, SCgmLinePoint direction, double distance)
    {
        return {p.x + direction.x * distance, p.y + direction.y * distance};
    }

    // Moves to the next element; false, and the walk over for good, when
    // none is left, or when a whole round of a repeated pattern used up no
    // length (zero-length elements, or gaps that give back what the others
    // take, would never use up the segment).
    bool TakeNext()
    {
        // The count is compared before the index moves. At the end of a round a repeated pattern
        // goes back to -1, so the increment below lands on its first element.
        if (m_index + 1 >= m_count) {
            if (!m_repeat || m_roundUsed <= kCgmLineTolerance) {
                m_done = true;
                return false;
            }
            m_index = -1;
            m_roundUsed = 0;
        }
        ++m_index;
        m_left = m_elements[m_index].length;
        return true;
    }

    void Line(SCgmLinePoint a, SCgmLinePoint b)
    {
        // Coordinates that are infinite or not a number are dropped before they reach the
        // graphics.
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
            return;
        m_graphics.DrawLine(m_pen, {float(a.x), float(a.y)}, {float(b.x), float(b.y)});
    }

    void Symbol(const SLineElement& e, SCgmLinePoint at, double direction)
    {
        // Orientation 0 draws the symbol at its fixed initial angle, 1 adds the direction of the
        // segment, and any other value draws nothing, although the walker still uses up the
        // element's length.
        const SSymbolRef& r = m_refs[static_cast<size_t>(e.symbolRef)];
        double angle = 0;
        if (r.orientation == 0)
            angle = r.initialAngle;
        else if (r.orientation == 1)
            angle = direction * kCgmLineDegrees + r.initialAngle;
        else
            return;
        // The symbol's own resolution carries its scale; one beyond the
        // integers is not drawn.
        const double dotsPerInch = std::trunc(m_dotsPerInch * r.scale);
        // The range test is negated so that a value that is not a number fails it as well;
        // converting such a value to int would be undefined.
        if (!(dotsPerInch >= INT_MIN && dotsPerInch <= INT_MAX) || !r.symbol)
            return;
        r.symbol->Draw(m_graphics, {float(at.x), float(at.y)}, float(angle), static_cast<int>(dotsPerInch));
    }

    plat::gdi::Graphics& m_graphics;
    const plat::gdi::Pen& m_pen;
    const SLineElement* m_elements;
    int m_count;
    const std::vector<SSymbolRef>& m_refs;
    int m_dotsPerInch;
    bool m_repeat;
    double m_phase;
    int m_index = -1;
    double m_left = 0;
    double m_roundUsed = 0;
    bool m_done = false;
};

// Draws the components in the order they were built, so later ones lie over earlier ones. Fewer
// than two points give no segment and draw nothing.
void CCgmLine::Draw(plat::gdi::Graphics& graphics, const plat::gdi::PointF* points, int count, int dotsPerInch) const
{
    if (points == nullptr || count < 2)
        return;
    // Pixels per stored unit: with m_unitScale 1 and 254 dots per inch, k is 10.
    const float k = m_unitScale / 25.4f * static_cast<float>(dotsPerInch);
    // Scaled in a copy, because the stored elements do not depend on the resolution and this
    // method may be called with another one.
    std::vector<SLineElement> elements(m_elements);
    for (SLineElement& e : elements) {
        e.offset *= k;
        // The walker's normal for a segment running towards +x is (0, 1), so the changed sign
        // makes a positive displacement lower y.
        e.displacement *= -k;
        e.length *= k;
    }
    auto point = [points](int i) { return SCgmLinePoint{points[i].X, points[i].Y}; };
    for (const SLineComponent& c : m_components) {
        const plat::gdi::Pen pen(c.colour, c.width * k);
        if (c.kind == E_Continuous) {
            // The polyline is drawn in one call, so its corners are joined by the pen.
            graphics.DrawLines(pen, points, count);
            continue;
        }
        if (c.kind == E_Parallel) {
            DrawParallel(graphics, pen, c, points, count, k);
            continue;
        }
        const bool repeat = c.kind == E_Repeated;
        const double phase = double(c.phase) * k;
        const SLineElement* first = elements.data() + c.firstElement;
        switch (c.kind) {
        // The pattern lies on the first segment mirrored at the first point: for (10,0) and (30,0)
        // the walk goes from (-10,0) to (10,0). With a first segment of 100 and a phase of -10.001
        // it starts at 89.999 and ends just short of the line. A pattern longer than the segment
        // starts at the mirrored point and is cut off at the first point.
        case E_BeforeStart: {
            const SCgmLinePoint p0 = point(0), p1 = point(1);
            CWalker walker(graphics, pen, first, c.elementCount, m_symbolRefs, dotsPerInch, repeat,
                           phase + std::hypot(p1.x - p0.x, p1.y - p0.y));
            walker.Segment({2 * p0.x - p1.x, 2 * p0.y - p1.y}, p0);
            break;
        }
        // One pass of the pattern starts halfway along the whole polyline, shifted by the phase:
        // segments of 60 and 40 with phase 0 start it 50 into the first.
        case E_AtMiddle: {
            double total = 0;
            for (int i = 1; i < count; ++i)
                total += std::hypot(double(points[i].X) - points[i - 1].X, double(points[i].Y) - points[i - 1].Y);
            CWalker walker(graphics, pen, first, c.elementCount, m_symbolRefs, dotsPerInch, repeat,
                           phase + float(total) / 2);
            for (int i = 1; i < count; ++i)
                walker.Segment(point(i - 1), point(i));
            break;
        }
        // The last segment is mirrored at the last point, so the pattern carries on in the same
        // direction, for at most the length of that segment.
        case E_BeyondEnd: {
            const SCgmLinePoint last = point(count - 1), before = point(count - 2);
            CWalker walker(graphics, pen, first, c.elementCount, m_symbolRefs, dotsPerInch, repeat, phase);
            walker.Segment(last, {2 * last.x - before.x, 2 * last.y - before.y});
            break;
        }
        case E_Repeated: {
            // One walker serves all segments, so the pattern runs on round the corners instead of
            // starting again at each point.
            CWalker walker(graphics, pen, first, c.elementCount, m_symbolRefs, dotsPerInch, repeat, phase);
            for (int i = 1; i < count; ++i)
                walker.Segment(point(i - 1), point(i));
            break;
        }
        default: break;
        }
    }
}

// Each segment is shifted sideways on its own and drawn separately, so neighbouring pieces are not
// joined at the corners. The phase shortens the start of the line and is carried over segments it
// covers completely.
void CCgmLine::DrawParallel(plat::gdi::Graphics& graphics, const plat::gdi::Pen& pen, const SLineComponent& component,
                            const plat::gdi::PointF* points, int count, float k) const
{
    double phase = double(component.phase) * k;
    const double d = double(component.displacement) * k;
    for (int i = 1; i < count; ++i) {
        double ax = points[i - 1].X, ay = points[i - 1].Y;
        const double bx = points[i].X, by = points[i].Y;
        const double dx = bx - ax, dy = by - ay;
        const double length = std::hypot(dx, dy);
        if (!(length > 0))
            continue;
        if (phase > 0) {
            if (phase >= length) {
                phase -= length;
                continue;
            }
            ax += phase * dx / length;
            ay += phase * dy / length;
            phase = 0;
        }
        // The segment's unit normal times the displacement, so the distance from the polyline does
        // not depend on the segment's length.
        const double nx = -dy / length * d, ny = dx / length * d;
        graphics.DrawLine(pen, {float(ax + nx), float(ay + ny)}, {float(bx + nx), float(by + ny)});
    }
}

} // namespace vpf
