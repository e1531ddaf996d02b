// One line style of the symbol set: how a line feature is stroked along its
// device polyline, as plain or offset lines, repeating patterns of dashes,
// gaps and symbols, or one pattern at the start, the middle or the end. Built
// from the "LineStyle" description of a metafile, or from a metafile that
// only ends with one horizontal two-point line from the origin.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <plat/gdi/Graphics.h>
#include <plat/gdi/Types.h>
#include <vpf/CgmBaseFile.h>
#include <vpf/CgmSymbol.h>

namespace vpf {

class CCgmLine {
public:
    // A symbol of the symbol set's map (not owned) as a symbol element uses
    // it.
    struct SSymbolRef {
        const CCgmSymbol* symbol = nullptr;
        double scale = 1.0;       // "SymbolScale"
        int orientation = 1;      // "SymbolOrientation": 0 fixed, 1 along the line
        double initialAngle = 0;  // "SymbolInitialAngle", degrees
    };

    enum EElementKind : int { E_Gap = 0, E_Line = 1, E_Symbol = 2 };

    // One step of a pattern, in millimetres: the offset along the line to
    // the symbol's VDC origin (symbols only), the displacement across it
    // (positive to the left of the direction of travel on the screen) and the
    // length along it (negative moves back).
    struct SLineElement {
        int kind = 0;
        int symbolRef = 0;
        float offset = 0;
        float displacement = 0;
        float length = 0;
    };

    enum EComponentKind : int {
        E_Continuous = 0,  // one line through all points
        E_Parallel = 1,    // one line at a distance (positive: right of travel on the screen)
        E_BeforeStart = 2, // the pattern once, ending where the line starts
        E_AtMiddle = 3,    // the pattern once, from half the line's length
        E_BeyondEnd = 4,   // the pattern once, from the last point on
        E_Repeated = 5,    // the pattern from the start to the end, repeated
    };

    // What is drawn: elements [firstElement, firstElement + elementCount) of
    // the pattern kinds; width, phase and displacement in millimetres.
    struct SLineComponent {
        int kind = 0;
        int firstElement = -1;
        int elementCount = 0;
        plat::gdi::ARGB colour = 0;
        float width = 0;
        float phase = 0;
        float displacement = 0;
    };

    // Result codes of ParseNumberNarrow.
    enum EParseResult : int { E_Read = 0, E_NotANumber = 1, E_Empty = 2, E_NoText = 3 };

    // Whether the metafile describes a line style: it has line-style
    // components, or its picture holds no area, circle or ellipse primitive
    // before it ends with a two-point horizontal polyline from or to x = 0.
    static bool IsLineStyle(const CCgmBaseFile& file);

    // Builds the line style; symbol elements name symbols of the map, which
    // must outlive the line style. Throws env::CExceptionUser (source
    // "CgmLine") with "Symbol not found for line" (detail the
    // "SymbolDefinition" text) and "Nothing to draw for line"; the reader's
    // failures propagate.
    CCgmLine(const CCgmBaseFile& file, const CgmSymbolMap& symbols);
    CCgmLine(const CCgmLine&) = delete;
    CCgmLine& operator=(const CCgmLine&) = delete;

    // Strokes the device polyline (pixels = millimetres / 25.4 x dots per
    // inch); nothing with fewer than 2 points. Failing calls leave their
    // status on the graphics.
    void Draw(plat::gdi::Graphics& graphics, const plat::gdi::PointF* points, int count, int dotsPerInch) const;

    const std::wstring& Name() const { return m_name; }
    const std::vector<SSymbolRef>& SymbolRefs() const { return m_symbolRefs; }
    const std::vector<SLineElement>& Elements() const { return m_elements; }
    const std::vector<SLineComponent>& Components() const { return m_components; }
    // Millimetres per stored unit (1).
    float UnitScale() const { return m_unitScale; }

    // A number of an 8-bit text in the base (0: a "0x" prefix selects
    // hexadecimal, else decimal; 2 to 36). Leading '0' characters are
    // skipped but one directly before an 'x' or 'X'; nothing left reads as 0.
    // Then leading white space and one sign are accepted, and the rest must
    // be read completely as a signed 32-bit number. result receives an
    // EParseResult; the number is 0 unless it is E_Read.
    static int ParseNumberNarrow(const char* text, int base, int& result);

private:
    class CWalker;

    void BuildComponents(const CCgmBaseFile& file, const CgmSymbolMap& symbols);
    void BuildClosingLine(const CCgmBaseFile& file);
    void DrawParallel(plat::gdi::Graphics& graphics, const plat::gdi::Pen& pen, const SLineComponent& component,
                      const plat::gdi::PointF* points, int count, float k) const;

    std::wstring m_name;
    std::vector<SSymbolRef> m_symbolRefs;
    std::vector<SLineElement> m_elements;
    std::vector<SLineComponent> m_components;
    float m_unitScale = 1.0f;
};

// The line styles of a symbol set by the number in their file names; the map
// owns them.
using CgmLineMap = std::unordered_map<unsigned int, std::unique_ptr<CCgmLine>>;

} // namespace vpf
