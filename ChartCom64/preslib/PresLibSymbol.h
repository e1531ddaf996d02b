// One drawable definition of the presentation library: a point symbol, a
// complex line style or an area pattern, kept as a list of points and a list
// of drawing commands in symbol units (0.01 mm from the definition's pivot,
// x to the right, y downward), as BuildCommands makes them from the
// definition's vector text. The object draws itself onto a CDrawSurface at
// any position, rotation (degrees, clockwise on the screen) and device
// resolution (dots per inch); a device pixel is resolution / 2540 symbol
// units.
//
// Texts inside symbols share one process-wide font (CSymbolTextFont), which
// lives while any symbol object does. The font and the count of live objects
// are not locked: all drawing runs on one thread.
#pragma once

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/Font.h>
#include <plat/gdi/GraphicsPath.h>
#include <plat/gdi/Pen.h>
#include <plat/gdi/Types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDrawSurface;
class CPixelPolygons;

namespace geo {
class CPixelPolyLines;
} // namespace geo

namespace s57 {

enum class SymbolCommandKind : int32_t {
    Pen = 0,                 // a colour reference, b width (symbol units)
    Brush = 1,               // a colour reference, b transparency 0..3
    Polyline = 2,            // a first point, b point count
    ClosedPolyline = 3,      // a first point, b point count (the closing point not counted)
    Circle = 4,              // a centre point, b radius
    Dot = 5,                 // a point
    FilledPolygon = 6,       // a first point, b point count
    FilledCircle = 7,        // a centre point, b radius
    SymbolUpright = 8,       // a sub-symbol index, b point
    SymbolTangential = 9,    // a sub-symbol index, b point
    SymbolPerpendicular = 10, // a sub-symbol index, b point
    TextCentred = 11,        // a text index, b point
    TextTop = 12,            // a text index, b point
    Image = 13,              // a image index, b first of three points
    // a, b and c each hold (first point index in the low 16 bits, count in
    // the high 16 bits, both signed): a positive count is a polygon, a
    // negative one a circle of radius -count around the point; a count of 0
    // ends the list.
    FilledShapes = 14,
};

struct SSymbolCommand {
    int32_t kind = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    friend bool operator==(const SSymbolCommand&, const SSymbolCommand&) = default;
};

// One entry of a FilledShapes command.
inline int32_t PackShape(int32_t first, int32_t count)
{
    return static_cast<int32_t>((static_cast<uint32_t>(count) << 16) | (static_cast<uint32_t>(first) & 0xFFFFu));
}
inline int32_t ShapeFirst(int32_t packed) { return static_cast<int16_t>(packed & 0xFFFF); }
inline int32_t ShapeCount(int32_t packed) { return static_cast<int16_t>(static_cast<uint32_t>(packed) >> 16); }

// The colour reference of a palette entry (a colour number).
constexpr int32_t kPaletteColourReference = 0x01000000;

class CPresLibSymbol;

// The transform and drawing tools of one drawing call.
class CSymbolDrawContext {
public:
    CSymbolDrawContext();

    // The symbol's pivot at the position, turned by the angle, at the
    // resolution; only the translation changes when angle and resolution
    // are those of the last call.
    void SetTransform(plat::gdi::PointF position, float angle, float resolution);
    // Axes given by their cosine and sine directly.
    void SetAligned(plat::gdi::PointF position, double cosine, double sine, float resolution);
    plat::gdi::PointF Map(plat::gdi::Point p) const;

    // Device pixels per symbol unit at a resolution (dots per inch).
    static double ScaleOf(float resolution);

    double Scale() const { return m_scale; }
    double Cosine() const { return m_cos; }
    double Sine() const { return m_sin; }
    float Resolution() const { return m_resolution; }

    // The points mapped to pixels, and the pen and brush of the commands
    // (a failing drawing call keeps its status in the surface's graphics).
    std::vector<plat::gdi::PointF> m_points;
    plat::gdi::Pen m_pen;
    plat::gdi::SolidBrush m_brush;

private:
    void Compute(double cosine, double sine, float resolution);

    bool m_valid = false;
    float m_angle = 0;
    float m_resolution = -1;
    double m_cos = 1;
    double m_sin = 0;
    double m_scale = 0;
    double m_invScale = 0;
    double m_scaleCos = 0;
    double m_negScaleSin = 0;
    double m_cosOverScale = 0;
    double m_sinOverScale = 0;
    float m_tx = 0;
    float m_ty = 0;
};

// The font of texts inside symbols: "Arial", regular, em size in pixels.
class CSymbolTextFont {
public:
    // The font of that em size, made when the size differs from the current
    // one.
    static const plat::gdi::Font* Get(float emSize);
    static bool Exists();
    static int LiveObjects();

    // Counts one live symbol object while it exists; the last one gone
    // deletes the font.
    class CTicket {
    public:
        CTicket();
        CTicket(const CTicket&);
        CTicket& operator=(const CTicket&) { return *this; }
        ~CTicket();
    };

private:
    static void Acquire();
    static void Release();
};

class CPresLibSymbol {
public:
    using Points = std::vector<plat::gdi::Point>;
    using SubSymbols = std::vector<const CPresLibSymbol*>;
    using Texts = std::vector<std::wstring>;
    using Commands = std::vector<SSymbolCommand>;

    // A point symbol.
    CPresLibSymbol(std::wstring typeTag, std::wstring name, const plat::gdi::RectL& box, std::wstring explanation,
                   std::wstring commandText, int32_t resolution, Points points, SubSymbols subSymbols, Texts texts,
                   Commands commands);
    // A complex line style.
    CPresLibSymbol(std::wstring typeTag, std::wstring name, const plat::gdi::RectL& box, std::wstring explanation,
                   std::wstring commandText, int32_t resolution, Points points, SubSymbols subSymbols, Texts texts,
                   Commands commands, bool drawConnectingPieces);
    // An area pattern.
    CPresLibSymbol(std::wstring typeTag, std::wstring name, const plat::gdi::RectL& box, std::wstring explanation,
                   std::wstring commandText, int32_t resolution, Points points, SubSymbols subSymbols, Texts texts,
                   Commands commands, bool staggered, int32_t minimumDistance);
    CPresLibSymbol(const CPresLibSymbol& other) = default;
    CPresLibSymbol& operator=(const CPresLibSymbol& other) = default;

    const std::wstring& TypeTag() const { return m_typeTag; }
    const std::wstring& Name() const { return m_name; }
    const plat::gdi::RectL& Box() const { return m_box; }
    const std::wstring& Explanation() const { return m_explanation; }
    const std::wstring& CommandText() const { return m_commandText; }
    const Points& GetPoints() const { return m_points; }
    const SubSymbols& GetSubSymbols() const { return m_subSymbols; }
    const Texts& GetTexts() const { return m_texts; }
    const Commands& GetCommands() const { return m_commands; }
    bool DrawsConnectingPieces() const { return m_drawConnectingPieces; }
    bool IsStaggered() const { return m_staggered; }
    int32_t MinimumDistance() const { return m_minimumDistance; }
    plat::gdi::Point NearestPoint() const { return m_nearest; }
    int32_t LastPenColour() const { return m_lastPenColour; }
    int32_t LastPenWidth() const { return m_lastPenWidth; }
    int32_t PenColourCount() const { return m_penColourCount; }
    // A complex line style: the length of one repeat (symbol units), whether
    // its plain dashes are drawn as one dashed line along the whole line
    // (dash mode; the commands then hold only its symbols and texts), and
    // that line's dash offset and dash, gap, dash ... lengths in pen widths.
    int32_t RepeatLength() const { return m_repeatLength; }
    bool IsDashMode() const { return m_dashMode; }
    float DashOffset() const { return m_dashOffset; }
    const std::vector<float>& Dashes() const { return m_dashes; }
    // Images of Image commands (none from the presentation library).
    std::vector<std::shared_ptr<plat::gdi::Bitmap>>& Images() { return m_images; }

    // Draws the symbol with its pivot at the position; always true.
    bool DrawAt(CDrawSurface& surface, plat::gdi::PointF position, float angle, float resolution) const;
    // Draws it with its axes given by a cosine and sine.
    void DrawAligned(CDrawSurface& surface, plat::gdi::PointF position, double cosine, double sine,
                     float resolution) const;
    // Maps all points with the context and runs every command in order.
    void Draw(CDrawSurface& surface, CSymbolDrawContext& context) const;
    void DrawCommand(CDrawSurface& surface, CSymbolDrawContext& context, const SSymbolCommand& command) const;

    // The pixels the box covers there: left and top 2 beyond the least
    // mapped corner, right and bottom 3 beyond the greatest.
    plat::gdi::RectL GetPixelBounds(plat::gdi::PointF position, float angle, float resolution) const;
    // The nearest point of the box in pixels, unrotated.
    plat::gdi::Point GetNearestPointOffset(float resolution) const;
    int32_t GetPixelHeight(float resolution) const;
    // The box of a text command's string in symbol units, measured at the
    // desktop's resolution.
    plat::gdi::RectL MeasureText(const SSymbolCommand& command) const;

    // Complex line styles (PresLibLineStyle.cpp). Draws the style along
    // every polyline of pixel points; true when the polylines hold more than
    // one point in all.
    bool DrawAlongPolylines(CDrawSurface& surface, const geo::CPixelPolyLines& polylines, float resolution) const;
    // One polyline in general mode: whole copies laid along each segment,
    // centred in it, and the stretches between them drawn with the
    // connecting pen (unless the style draws no connecting pieces). False
    // for fewer than 2 points.
    bool DrawRepeatedAlongPolyline(CDrawSurface& surface, CSymbolDrawContext& context,
                                   const plat::gdi::PointF* points, int32_t count, float resolution) const;
    // One polyline in dash mode: the dashes as one dashed line along it, the
    // symbols and texts placed by the distance travelled, across vertices.
    bool DrawDashedAlongPolyline(CDrawSurface& surface, CSymbolDrawContext& context,
                                 const plat::gdi::PointF* points, int32_t count, float resolution) const;
    // The connecting pen: the last pen colour, the width (pixels), dashes 12
    // on and 6 off with offset -3 (pen widths).
    void SetConnectingPen(const CDrawSurface& surface, plat::gdi::Pen& pen, float width) const;
    // The pen of the dash-mode line at that scale (pixels per symbol unit).
    plat::gdi::Pen MakeDashModePen(const CDrawSurface& surface, double scale) const;

    // Area patterns (PresLibPatternFill.cpp). The phase is in symbol units,
    // the origin in pixels; the grid of copies is anchored to the two, not
    // to the area. False when there is nothing to fill, the grid has no
    // spacing at the resolution or the clip bounds cannot be read.
    bool FillPixelPolygons(CDrawSurface& surface, const CPixelPolygons& polygons, float resolution,
                           plat::gdi::Point phase, plat::gdi::Point origin) const;
    bool FillPolygon(CDrawSurface& surface, const plat::gdi::Point* points, int32_t count, float resolution,
                     plat::gdi::Point phase, plat::gdi::Point origin) const;
    bool FillPath(CDrawSurface& surface, CSymbolDrawContext& context, const plat::gdi::GraphicsPath& path,
                  float resolution, plat::gdi::Point phase, plat::gdi::Point origin) const;
    // The tile in symbol units: the box widened to hold the pivot, plus the
    // minimum distance.
    int32_t TileWidth() const;
    int32_t TileHeight() const;
    // Column spacing and row period (twice the row step when staggered) in
    // whole pixels at the context's scale and angle.
    plat::gdi::Point GetTileSpacing(const CSymbolDrawContext& context) const;
    // Moves a phase (symbol units) by a pixel offset, keeping it within the
    // tile; a tile side of 0 leaves that coordinate.
    void ShiftPhase(plat::gdi::PointF& phase, plat::gdi::PointF pixelOffset, float resolution) const;

    // The path a FilledShapes command fills with the context's points: a
    // polygon's last point is left out when it lies within 0.2 squared
    // pixels of its first.
    plat::gdi::GraphicsPath MakeShapesPath(const CSymbolDrawContext& context, const SSymbolCommand& command) const;

    // Makes the command use the earliest run of the points identical to its
    // own run.
    static void ShareIdenticalPointRuns(SSymbolCommand& command, const Points& points);
    // Removes the points no command uses and renumbers the commands.
    static void CompactPoints(Points& points, Commands& commands);
    static int32_t CountPenColours(const Commands& commands);

private:
    struct SKindValues {
        bool pointSymbol;
        bool drawConnectingPieces;
        bool staggered;
        int32_t minimumDistance;
    };
    CPresLibSymbol(const SKindValues& kind, std::wstring typeTag, std::wstring name, const plat::gdi::RectL& box,
                   std::wstring explanation, std::wstring commandText, int32_t resolution, Points points,
                   SubSymbols subSymbols, Texts texts, Commands commands);

    void Convert(int32_t resolution);
    void Derive();
    void AnalyseDashMode();
    void PreparePen(CSymbolDrawContext& context) const;
    void DrawText(CDrawSurface& surface, CSymbolDrawContext& context, const SSymbolCommand& command) const;
    void DrawImage(CDrawSurface& surface, CSymbolDrawContext& context, const SSymbolCommand& command) const;
    void FillShapes(CDrawSurface& surface, CSymbolDrawContext& context, const SSymbolCommand& command) const;

    CSymbolTextFont::CTicket m_fontTicket;
    std::wstring m_typeTag;
    std::wstring m_name;
    plat::gdi::RectL m_box;
    std::wstring m_explanation;
    std::wstring m_commandText;
    Points m_points;
    SubSymbols m_subSymbols;
    Texts m_texts;
    std::vector<std::shared_ptr<plat::gdi::Bitmap>> m_images;
    Commands m_commands;
    bool m_drawConnectingPieces = false;
    int32_t m_minimumDistance = 0;
    bool m_staggered = false;
    plat::gdi::Point m_nearest;
    int32_t m_lastPenColour = 0;
    int32_t m_lastPenWidth = 1;
    int32_t m_penColourCount = 0;
    int32_t m_repeatLength = 0;
    bool m_dashMode = false;
    float m_dashOffset = 0;
    std::vector<float> m_dashes;
};

} // namespace s57
