// The picture interpreter of a parsed metafile: a cursor over the elements
// strictly between BEGIN PICTURE BODY and END PICTURE that keeps the drawing
// attributes the attribute elements set (colours, line and edge styles,
// interior style, colour table, fill patterns) and decodes the geometry of
// the primitive under it. The symbol and line-style builders drive it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Types.h>
#include <vpf/CgmBaseFile.h>

namespace vpf {

// The colour table of a picture: MAXIMUM COLOUR INDEX entries of opaque
// black (255 entries for a maximum of 255), at most kCgmMaxColourTable;
// indexes past it read as opaque black.
constexpr size_t kCgmMaxColourTable = 65536;
std::vector<uint32_t> CgmInitialColourTable(const CCgmBaseFile& file);

// COLOUR TABLE: a start index, then direct colours to the end of the
// parameters, each stored at the next index while it lies in the table.
void CgmApplyColourTable(const CCgmBaseFile& file, const SCgmElement& element, std::vector<uint32_t>& table);

class CCgmPictureReader {
public:
    // Pattern tables above this many cells, or with a side below 1, give no
    // pattern.
    static constexpr int64_t kMaxPatternCells = 1024 * 1024;

    struct SCircle {
        float x = 0;
        float y = 0;
        float radius = 0;
    };

    // Axis form: the semi-axes (never negative) and the anticlockwise angle
    // in degrees (VDC y up) from the x axis to the semi-axis of radius1.
    struct SEllipse {
        float x = 0;
        float y = 0;
        float radius1 = 0;
        float radius2 = 0;
        float angle = 0;
    };

    // The cursor stands on BEGIN PICTURE BODY. The file must outlive the
    // reader.
    explicit CCgmPictureReader(const CCgmBaseFile& file);
    CCgmPictureReader(const CCgmPictureReader&) = delete;
    CCgmPictureReader& operator=(const CCgmPictureReader&) = delete;

    // Moves to the next element; false (and nothing applied) once the cursor
    // reaches END PICTURE. An attribute element is applied; true for any
    // element. Decoder failures of the file propagate.
    bool Next();

    // The element under the cursor: its code (-1 and empty parameters when
    // the file has no element there).
    int CurrentCode() const;
    const std::vector<uint8_t>& CurrentParameters() const;

    // The parameters as (x, y) pairs of signed 16-bit VDC values (whole
    // pairs only).
    std::vector<plat::gdi::PointF> ReadPoints() const;
    // Centre and radius.
    SCircle ReadCircle() const;
    // From the centre and the two conjugate diameter endpoints.
    SEllipse ReadEllipse() const;

    const std::vector<uint32_t>& ColourTable() const { return m_colourTable; }
    uint32_t LineColour() const { return m_lineColour; }
    int LineType() const { return m_lineType; }
    int16_t LineWidth() const { return m_lineWidth; }
    int InteriorStyle() const { return m_interiorStyle; }
    // The pattern of an index; null when there is none.
    const plat::gdi::Bitmap* Pattern(int index) const;
    size_t PatternCount() const { return m_patterns.size(); }
    int16_t PatternIndex() const { return m_patternIndex; }
    int PatternHeight() const { return m_patternHeight; }
    int PatternWidth() const { return m_patternWidth; }
    uint32_t FillColour() const { return m_fillColour; }
    uint32_t EdgeColour() const { return m_edgeColour; }
    int EdgeType() const { return m_edgeType; }
    int16_t EdgeWidth() const { return m_edgeWidth; }
    bool EdgeVisible() const { return m_edgeVisible; }
    int LineCap() const { return m_lineCap; }
    int DashCap() const { return m_dashCap; }
    int LineJoin() const { return m_lineJoin; }
    int LineTypeContinuation() const { return m_lineTypeContinuation; }
    bool Transparency() const { return m_transparency; }
    // The first colour index met so far (a line, fill or edge colour, or a
    // pattern cell) that lies past the colour table, which reads as opaque
    // black; none while every index lay inside it.
    std::optional<uint32_t> FirstIndexPastTable() const { return m_firstIndexPastTable; }

private:
    void NoteIndex(uint32_t index);
    void Apply(const SCgmElement& element);
    void ApplyPatternTable(const CCgmBytes& p);
    const SCgmElement* Current() const;

    const CCgmBaseFile& m_file;
    int m_cursor = 0;
    std::vector<uint32_t> m_colourTable;
    std::optional<uint32_t> m_firstIndexPastTable;
    uint32_t m_lineColour = 0;
    int m_lineType = 1;
    int16_t m_lineWidth = 2;
    int m_interiorStyle = 0;
    std::vector<std::unique_ptr<plat::gdi::Bitmap>> m_patterns;
    int16_t m_patternIndex = 0;
    int m_patternHeight = 16;
    int m_patternWidth = 16;
    uint32_t m_fillColour = 0;
    uint32_t m_edgeColour = 0;
    int m_edgeType = 1;
    int16_t m_edgeWidth = 2;
    bool m_edgeVisible = false;
    int m_lineCap = 2;
    int m_dashCap = 2;
    int m_lineJoin = 2;
    int m_lineTypeContinuation = 1;
    bool m_transparency = true;
};

} // namespace vpf
