// One point or area symbol of the symbol set, built once from a parsed
// metafile: a short list of drawing commands in VDC units with the pens and
// brushes they use, so that drawing is setting a transform and replaying the
// list. Polylines, polygons (solid, hollow or pattern interiors, and their
// edges), circles and ellipses are drawn; polygon sets, arcs and texts are
// not.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <plat/gdi/Brush.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Types.h>
#include <vpf/CgmBaseFile.h>

namespace vpf {

class CCgmSymbol {
public:
    enum ECommandKind : int {
        E_FillPolygon = 0,
        E_PolygonOutline = 1,
        E_Polyline = 2,
        E_FillEllipse = 3,
        E_EllipseOutline = 4,
        E_FillCircle = 5,
        E_CircleOutline = 6,
    };

    // What to draw: points from start (count of them) in the fill points
    // (kind 0) or the line points (the others; an ellipse or circle uses one,
    // its centre); style indexes the brushes (0, 3, 5) or the pens (1, 2, 4,
    // 6); radii in VDC units, the angle anticlockwise in degrees (VDC y up).
    struct SCommand {
        int kind = 0;
        int start = 0;
        int count = 0;
        int style = 0;
        float radius1 = 0;
        float radius2 = 0;
        float angle = 0;
    };

    // A pen: the width in VDC units, the dash style as plat::gdi::DashStyle
    // numbers it.
    struct SPen {
        plat::gdi::ARGB colour = 0;
        float width = 0;
        int dashStyle = 0;
    };

    // Builds the symbol from the picture; the reader's failures ("CMKY not
    // implemented", "Colour model not implemented", "No real precision")
    // propagate. The file may go once the constructor returns.
    explicit CCgmSymbol(const CCgmBaseFile& file);
    CCgmSymbol(const CCgmSymbol&) = delete;
    CCgmSymbol& operator=(const CCgmSymbol&) = delete;

    // Draws the symbol with its VDC origin at the device position, turned by
    // the angle (degrees, clockwise on the screen), at pixels = millimetres /
    // 25.4 x dots per inch. The graphics' world transform is restored; a
    // failing call leaves its status on the graphics and the other commands
    // are still drawn.
    void Draw(plat::gdi::Graphics& graphics, plat::gdi::PointF position, float angle, int dotsPerInch) const;
    // Fills the polygon (even-odd) with the symbol's brush, in the graphics'
    // current transform, when the symbol has exactly one brush; otherwise
    // draws nothing.
    void FillArea(plat::gdi::Graphics& graphics, const plat::gdi::Point* points, int count) const;

    const std::wstring& Name() const { return m_name; }
    const SCgmExtent& VdcExtent() const { return m_vdcExtent; }
    // Millimetres per VDC unit.
    float Scale() const { return m_scale; }
    // The first non-zero colour given to a pen or a solid brush while
    // building; 0 when none.
    plat::gdi::ARGB FirstColour() const { return m_firstColour; }
    // Why the symbol does not draw in the colours it asks for (a colour
    // index past its colour table, drawn opaque black); empty when it does.
    const std::wstring& ColourProblem() const { return m_colourProblem; }

    const std::vector<SCommand>& Commands() const { return m_commands; }
    const std::vector<SPen>& Pens() const { return m_pens; }
    const std::vector<plat::gdi::PointF>& LinePoints() const { return m_linePoints; }
    const std::vector<plat::gdi::PointF>& FillPoints() const { return m_fillPoints; }
    size_t BrushCount() const { return m_brushes.size(); }
    const plat::gdi::Brush& BrushAt(size_t index) const { return *m_brushes[index]; }

    // The dash style of a CGM line or edge type: 1 to 5 give solid, dash,
    // dot, dash-dot and dash-dot-dot; any other value solid.
    static int DashStyleOfLineType(int lineType);

private:
    class CBuilder;

    std::wstring m_name;
    std::vector<SCommand> m_commands;
    std::vector<plat::gdi::PointF> m_linePoints;
    std::vector<plat::gdi::PointF> m_fillPoints;
    std::vector<std::unique_ptr<plat::gdi::Brush>> m_brushes;
    std::vector<SPen> m_pens;
    plat::gdi::ARGB m_firstColour = 0;
    std::wstring m_colourProblem;
    SCgmExtent m_vdcExtent;
    float m_scale = 1.0f;
};

// The symbols of a symbol set by the number in their file names; the map
// owns them.
using CgmSymbolMap = std::unordered_map<unsigned int, std::unique_ptr<CCgmSymbol>>;

} // namespace vpf
