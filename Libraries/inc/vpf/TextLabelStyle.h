// How the labels of a symbol-assignment row look: one style per text row
// id (the txrowid of FULLSYM/SIMPSYM rows), built from the symbol set's text
// tables. Two forms are read: the four tables textjoin.txt (row -> character
// row and location row), textchar.txt (emphasis, colour, texts put around
// the value, abbreviation index), textloc.txt (justification, distance and
// direction of the anchor) and textabbr.txt; or, when any of them is
// missing, the older single table TEXT.TXT (emphasis, justification,
// colour and offset only).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <plat/gdi/Types.h>

namespace vpf {

struct STextLabelStyle {
    bool bSounding = false;   // drawn as sounding text (justification 10)
    bool bBold = false;       // style bit 0
    bool bItalic = false;     // style bit 1
    bool bUnderline = false;  // style bit 2
    int nHorzAlign = 0;       // 0 left, 1 centre, 2 right of the anchor
    int nVertAlign = 0;       // 0 top, 1 centre, 2 bottom at the anchor
    uint32_t colour = 0xFF000000u; // ARGB
    std::wstring sPrepend;
    std::wstring sAppend;
    std::map<int32_t, std::wstring> abbreviations; // attribute value -> abbreviation
    // Offset of the anchor from the feature in inches, x right, y down.
    float fOffsetX = 0.0f;
    float fOffsetY = 0.0f;

    // The offset in device units for a factor (the drawing list's dots per
    // inch): offset x factor x 0.5.
    plat::gdi::PointF ScaledOffset(int factor) const
    {
        return {fOffsetX * static_cast<float>(factor) * 0.5f, fOffsetY * static_cast<float>(factor) * 0.5f};
    }
};

// Text row id -> style.
using TextLabelStyleMap = std::unordered_map<int32_t, STextLabelStyle>;

// A row of textjoin.txt; a location id of -1 names no location row.
struct STextJoin {
    int32_t nRowId = 0;
    int32_t nTextCharId = 0;
    int32_t nTextLocId = -1;
};

// A row of textchar.txt. Font and size are checked as numbers, not used.
struct STextChar {
    int32_t nRowId = 0;
    int32_t nFont = 0;
    int32_t nStyle = 0;
    int32_t nSize = 0;
    int32_t nColourIndex = 0;
    std::wstring sPrepend;
    std::wstring sAppend;
    std::optional<int32_t> onAbbrevIndex; // absent for an empty cell
};

// A row of textloc.txt.
struct STextLoc {
    int32_t nRowId = 0;
    int32_t nJustification = 0;
    int32_t nDistanceMm = 0;
    int32_t nDirectionDeg = 0;
};

// A text cell of hexadecimal character codes joined by '+' ("0028",
// "0020+0073"), each code one character (its low 16 bits); an empty cell is
// an empty text. A token that is no hexadecimal number, or whose low 16 bits
// are a surrogate (no character on its own), raises env::CExceptionUser
// "Invalid hex number " followed by the token, detail "sField(<cell>)".
std::wstring ParseHexCodes(const std::wstring& cell);

// Sets the alignment for a justification code (1 to 9 laid out as on a
// numeric keypad: 1 bottom left, 5 centre, 9 top right; 10 marks sounding
// text and keeps the alignment; any other code changes nothing).
void ApplyJustification(STextLabelStyle& style, int32_t justification);
// Sets the offset for a distance in millimetres in the direction of an
// azimuth in degrees (clockwise from up).
void ApplyOffset(STextLabelStyle& style, int32_t distanceMm, int32_t directionDeg);

// Fills styles from the text tables of the folder, the colour indexes
// resolved through colours (ARGB by colour index, from COLOR.TXT); a style
// of an id already in the map replaces it. Raises env::CExceptionUser on the
// first bad table or reference (unit "TextLabelStyle"), or when neither form
// is present ("Can't find text file(s)").
void ReadTextLabelStyles(const std::wstring& folder, const std::vector<uint32_t>& colours,
                         TextLabelStyleMap& styles);

} // namespace vpf
