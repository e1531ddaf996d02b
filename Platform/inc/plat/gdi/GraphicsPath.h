// A path of the drawing surface: figures of lines and curves in world
// coordinates with a fill mode (alternate, the even-odd rule, or winding).
// Used to fill and stroke shapes and to build regions.
#pragma once

#include <plat/gdi/Matrix.h>
#include <plat/gdi/Types.h>

#include <string>
#include <vector>

namespace plat::gdi {

class StringFormat;

enum class FillMode { Alternate = 0, Winding = 1 };

class GraphicsPath {
public:
    enum class Op : uint8_t { Move, Line, Curve, Close };
    struct Element {
        Op op;
        PointF p[3];
    };

    explicit GraphicsPath(FillMode mode = FillMode::Alternate) : m_mode(mode) {}

    FillMode GetFillMode() const { return m_mode; }
    void SetFillMode(FillMode mode) { m_mode = mode; }

    // Lines continue the open figure; the others start their own figure.
    Status AddLine(PointF a, PointF b);
    Status AddLines(const PointF* points, int count);
    Status AddPolygon(const PointF* points, int count);
    Status AddPolygon(const Point* points, int count);
    Status AddRectangle(const RectF& r);
    Status AddEllipse(const RectF& r);
    Status AddPath(const GraphicsPath& other);
    // The arc of the ellipse inscribed in the box from the start angle over
    // the sweep (degrees, clockwise on the screen from the x axis, a sweep
    // beyond 360 either way counting as a whole turn), as cubic pieces of at
    // most a quarter turn each. Like lines, it continues the open figure (a
    // line joins the figure's end to the arc's start). A box without width or
    // height is refused.
    Status AddArc(const RectF& box, float startAngle, float sweepAngle);
    // The outlines of the text's glyphs, one closed figure per contour: the
    // text laid out by the text library in the family and style at the em
    // size (world units) with its layout box placed at the origin as
    // DrawString places it at a point (by the format's alignments); measured
    // with unhinted metrics, so the figures do not depend on a device. An
    // empty text adds nothing; a size that is not positive and finite, or
    // above 10000, is refused.
    Status AddString(const std::wstring& text, const std::wstring& family, int style, float emSize, PointF origin,
                     const StringFormat* format);
    void StartFigure() { m_open = false; }
    void CloseFigure();
    void Reset();
    void Transform(const Matrix& m);

    int GetPointCount() const;
    bool IsEmpty() const { return m_elements.empty(); }
    // Bounds of the control points (x, y, width, height); zeros when empty.
    RectF GetBounds() const;

    const std::vector<Element>& Elements() const { return m_elements; }

    // The last failing status of an operation on the path, reset to Ok by
    // the call.
    Status GetLastStatus()
    {
        const Status s = m_lastStatus;
        m_lastStatus = Status::Ok;
        return s;
    }

private:
    Status Keep(Status s)
    {
        if (s != Status::Ok)
            m_lastStatus = s;
        return s;
    }

    void LineTo(PointF p);

    FillMode m_mode;
    std::vector<Element> m_elements;
    bool m_open = false;
    Status m_lastStatus = Status::Ok;
};

} // namespace plat::gdi
