// Symbols of the symbol set: the picture of a metafile turned into drawing
// commands once, replayed at a device position, angle and resolution.
#include <vpf/CgmSymbol.h>

#include <cmath>

#include <env/ContextScope.h>
#include <plat/gdi/Pen.h>
#include <vpf/CgmPictureReader.h>

namespace vpf {

namespace {

const wchar_t* const kCgmSymbolUnit = L"CgmSymbol";
constexpr int kCgmSymbolLineBuilding = 162;

} // namespace

// Collects the commands of one picture, element by element.
class CCgmSymbol::CBuilder {
public:
    CBuilder(CCgmSymbol& symbol, const CCgmPictureReader& reader) : m_symbol(symbol), m_reader(reader) {}

    // The command is added first with PenIndex(), the slot the next pen will take, and AddPen then
    // fills that slot: with 2 pens stored, the command gets style 2 and the new pen becomes
    // m_pens[2]. A pen added in between would leave the command with the wrong one.
    void Polyline()
    {
        const auto points = m_reader.ReadPoints();
        AddLineCommand(E_Polyline, points, PenIndex());
        AddPen(m_reader.LineColour(), float(m_reader.LineWidth()), DashStyleOfLineType(m_reader.LineType()));
    }

    // Reads the points once for both the interior and the edge. Draw replays commands in the order
    // they were added, so the interior comes first and the edge is painted over it.
    void Polygon()
    {
        const auto points = m_reader.ReadPoints();
        Interior(E_FillPolygon, E_PolygonOutline, [&](int kind, int style) {
            if (kind == E_FillPolygon)
                AddFillCommand(points, style);
            else
                AddLineCommand(kind, points, style);
        });
        AddLineCommand(E_PolygonOutline, points, PenIndex());
        AddEdgePen();
    }

    // An ellipse, or a circle (radius2 = radius1, angle 0).
    void Ellipse(bool circle)
    {
        SCommand c;
        plat::gdi::PointF centre;
        if (circle) {
            const auto r = m_reader.ReadCircle();
            centre = {r.x, r.y};
            c.radius1 = c.radius2 = r.radius;
        } else {
            const auto e = m_reader.ReadEllipse();
            centre = {e.x, e.y};
            c.radius1 = e.radius1;
            c.radius2 = e.radius2;
            c.angle = e.angle;
        }
        // The index the centre will have once it is pushed at the end of this method. Interior and
        // edge commands share that one entry, which works because nothing else is appended to
        // m_linePoints in between.
        c.start = static_cast<int>(m_symbol.m_linePoints.size());
        c.count = 1;
        const int fill = circle ? E_FillCircle : E_FillEllipse;
        const int outline = circle ? E_CircleOutline : E_EllipseOutline;
        Interior(fill, outline, [&](int kind, int style) { AddCommand(c, kind, style); });
        if (m_reader.EdgeVisible()) {
            AddCommand(c, outline, PenIndex());
            AddEdgePen();
        }
        m_symbol.m_linePoints.push_back(centre);
    }

private:
    // The interior by the interior style: hollow as an outline in the fill
    // colour, 1 VDC unit wide; solid; the current pattern when it exists.
    // add(kind, style) appends the command.
    template <class F>
    void Interior(int fillKind, int outlineKind, F&& add)
    {
        // In each branch the command comes before its pen or brush, since PenIndex and BrushIndex
        // name the slot about to be filled. Styles other than 0, 1 and 2 add nothing.
        switch (m_reader.InteriorStyle()) {
        case 0:
            add(outlineKind, PenIndex());
            AddPen(m_reader.FillColour(), 1.0f, 0);
            break;
        case 1:
            add(fillKind, BrushIndex());
            AddSolidBrush(m_reader.FillColour());
            break;
        case 2:
            // Without a pattern neither command nor brush is added, so no command names a brush
            // that does not exist. A pattern brush does not count for m_firstColour.
            if (const plat::gdi::Bitmap* pattern = m_reader.Pattern(m_reader.PatternIndex())) {
                add(fillKind, BrushIndex());
                m_symbol.m_brushes.push_back(std::make_unique<plat::gdi::TextureBrush>(*pattern));
            }
            break;
        default: break;
        }
    }

    int PenIndex() const { return static_cast<int>(m_symbol.m_pens.size()); }
    int BrushIndex() const { return static_cast<int>(m_symbol.m_brushes.size()); }

    // Keeps the first pen or solid brush colour of the picture. Zero stands for not yet set, so a
    // colour of 0 is passed over and the next one that differs from it is kept.
    void FirstColourRule(plat::gdi::ARGB colour)
    {
        if (m_symbol.m_firstColour == 0)
            m_symbol.m_firstColour = colour;
    }

    void AddPen(plat::gdi::ARGB colour, float width, int dashStyle)
    {
        m_symbol.m_pens.push_back({colour, width, dashStyle});
        FirstColourRule(colour);
    }

    void AddEdgePen()
    {
        AddPen(m_reader.EdgeColour(), float(m_reader.EdgeWidth()), DashStyleOfLineType(m_reader.EdgeType()));
    }

    void AddSolidBrush(plat::gdi::ARGB colour)
    {
        m_symbol.m_brushes.push_back(std::make_unique<plat::gdi::SolidBrush>(colour));
        FirstColourRule(colour);
    }

    // Takes the command by value, so Ellipse can pass the same radii and centre index twice and
    // get two commands that differ in kind and style.
    void AddCommand(SCommand c, int kind, int style)
    {
        c.kind = kind;
        c.style = style;
        m_symbol.m_commands.push_back(c);
    }

    // The start index is read before the points are appended: with 5 points stored, a line of 3
    // gets start 5 and count 3 and takes entries 5 to 7.
    void AddLineCommand(int kind, const std::vector<plat::gdi::PointF>& points, int style)
    {
        SCommand c;
        c.start = static_cast<int>(m_symbol.m_linePoints.size());
        c.count = static_cast<int>(points.size());
        AddCommand(c, kind, style);
        m_symbol.m_linePoints.insert(m_symbol.m_linePoints.end(), points.begin(), points.end());
    }

    // Fill polygons keep their points apart from the other commands. Draw reads E_FillPolygon from
    // m_fillPoints and the rest from m_linePoints, so a start index holds for one of the two lists
    // only.
    void AddFillCommand(const std::vector<plat::gdi::PointF>& points, int style)
    {
        SCommand c;
        c.start = static_cast<int>(m_symbol.m_fillPoints.size());
        c.count = static_cast<int>(points.size());
        AddCommand(c, E_FillPolygon, style);
        m_symbol.m_fillPoints.insert(m_symbol.m_fillPoints.end(), points.begin(), points.end());
    }

    CCgmSymbol& m_symbol;
    const CCgmPictureReader& m_reader;
};

// Moves types 1 to 5 onto dash styles 0 to 4, so 3 becomes 2; anything else, such as 0 or 7, is
// drawn with style 0.
int CCgmSymbol::DashStyleOfLineType(int lineType)
{
    return lineType >= 1 && lineType <= 5 ? lineType - 1 : 0;
}

CCgmSymbol::CCgmSymbol(const CCgmBaseFile& file)
    : m_name(file.Name()), m_vdcExtent(file.VdcExtent()), m_scale(static_cast<float>(file.ScaleFactor()))
{
    env::CContextScope scope(L"Building symbol " + file.Name(), std::wstring(), kCgmSymbolUnit,
                             kCgmSymbolLineBuilding);
    // The reader, and with it the pattern bitmaps, goes at the end of
    // building; the texture brushes hold copies of theirs.
    CCgmPictureReader reader(file);
    CBuilder builder(*this, reader);
    while (reader.Next()) {
        switch (static_cast<ECgmElement>(reader.CurrentCode())) {
        case ECgmElement::E_Polyline: builder.Polyline(); break;
        case ECgmElement::E_Polygon: builder.Polygon(); break;
        case ECgmElement::E_Circle: builder.Ellipse(true); break;
        case ECgmElement::E_Ellipse: builder.Ellipse(false); break;
        default: break;
        }
    }
    if (const std::optional<uint32_t> index = reader.FirstIndexPastTable())
        m_colourProblem = L"colour index " + std::to_wstring(*index) + L" lies past its colour table of " +
                          std::to_wstring(reader.ColourTable().size()) + L" entries and is drawn black";
}

// Replays the commands with position as the symbol's origin. At a scale of 0.01 and 254 dots per
// inch k is 0.1, so the point (100, 50) lands 10 pixels right of the origin and 5 above it before
// the turn.
void CCgmSymbol::Draw(plat::gdi::Graphics& graphics, plat::gdi::PointF position, float angle, int dotsPerInch) const
{
    // Device pixels per VDC unit; VDC y grows upwards, device y downwards.
    const float k = m_scale / 25.4f * static_cast<float>(dotsPerInch);
    // A place, turn or size that is not a number would leave a transform
    // the drawing surface cannot use, for this and every later drawing.
    if (m_commands.empty() || !std::isfinite(position.X) || !std::isfinite(position.Y) || !std::isfinite(angle) ||
        !std::isfinite(k))
        return;
    const plat::gdi::Matrix saved = graphics.GetTransform();
    graphics.TranslateTransform(position.X, position.Y);
    graphics.RotateTransform(angle);
    auto device = [k](plat::gdi::PointF p) { return plat::gdi::PointF{k * p.X, -k * p.Y}; };
    // Pens are stored in VDC units and made anew for each command that needs one, because their
    // device width depends on k and so on the resolution of this call.
    auto makePen = [&](int style) {
        const SPen& spec = m_pens[static_cast<size_t>(style)];
        plat::gdi::Pen pen(spec.colour, spec.width * k);
        pen.SetDashStyle(static_cast<plat::gdi::DashStyle>(spec.dashStyle));
        return pen;
    };

    std::vector<plat::gdi::PointF> linePoints;
    std::vector<plat::gdi::Point> fillPoints;
    for (const SCommand& c : m_commands) {
        switch (c.kind) {
        case E_FillPolygon: {
            fillPoints.clear();
            for (int i = 0; i < c.count; ++i) {
                const plat::gdi::PointF d = device(m_fillPoints[static_cast<size_t>(c.start + i)]);
                // Fill corners are rounded to whole pixels, 2.5 to 3 and -2.5 to -3, while the
                // line points below keep their fractions.
                fillPoints.push_back({plat::gdi::RoundHalfAway(d.X), plat::gdi::RoundHalfAway(d.Y)});
            }
            graphics.FillPolygon(*m_brushes[static_cast<size_t>(c.style)], fillPoints.data(), c.count,
                                 plat::gdi::FillMode::Alternate);
            break;
        }
        case E_PolygonOutline:
        case E_Polyline: {
            linePoints.clear();
            for (int i = 0; i < c.count; ++i)
                linePoints.push_back(device(m_linePoints[static_cast<size_t>(c.start + i)]));
            const plat::gdi::Pen pen = makePen(c.style);
            if (c.kind == E_PolygonOutline)
                graphics.DrawPolygon(pen, linePoints.data(), c.count);
            else
                graphics.DrawLines(pen, linePoints.data(), c.count);
            break;
        }
        case E_FillEllipse:
        case E_EllipseOutline: {
            const plat::gdi::PointF centre = device(m_linePoints[static_cast<size_t>(c.start)]);
            // The ellipse is turned about its own centre, so the origin is moved there first and
            // the transform put back afterwards; otherwise the next command would be moved and
            // turned as well. The angle is negated because the flip of y reverses the sense of a
            // turn.
            const plat::gdi::Matrix beforeEllipse = graphics.GetTransform();
            graphics.TranslateTransform(centre.X, centre.Y);
            graphics.RotateTransform(-c.angle);
            // With k 0.5 and radii 20 and 10 this is {-10, -5, 20, 10}, centred on the moved
            // origin.
            const plat::gdi::RectF rect{-k * c.radius1, -k * c.radius2, 2 * k * c.radius1, 2 * k * c.radius2};
            if (c.kind == E_FillEllipse)
                graphics.FillEllipse(*m_brushes[static_cast<size_t>(c.style)], rect);
            else
                graphics.DrawEllipse(makePen(c.style), rect);
            graphics.SetTransform(beforeEllipse);
            break;
        }
        case E_FillCircle:
        case E_CircleOutline: {
            // A circle looks the same at any turn, so its centre goes straight into the rectangle
            // and no transform of its own is needed.
            const plat::gdi::PointF centre = device(m_linePoints[static_cast<size_t>(c.start)]);
            const float r = k * c.radius1;
            const plat::gdi::RectF rect{centre.X - r, centre.Y - r, 2 * r, 2 * r};
            if (c.kind == E_FillCircle)
                graphics.FillEllipse(*m_brushes[static_cast<size_t>(c.style)], rect);
            else
                graphics.DrawEllipse(makePen(c.style), rect);
            break;
        }
        default: break;
        }
    }
    graphics.SetTransform(saved);
}

// Fills the points as given, without the symbol's scale or turn. It needs exactly one brush: a
// symbol with none, or with several, fills nothing.
void CCgmSymbol::FillArea(plat::gdi::Graphics& graphics, const plat::gdi::Point* points, int count) const
{
    if (m_brushes.size() != 1)
        return;
    graphics.FillPolygon(*m_brushes.front(), points, count, plat::gdi::FillMode::Alternate);
}

} // namespace vpf
