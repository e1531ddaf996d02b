/*
 * Builds a map from row id to label style out of the text files in one folder. ReadTextLabelStyles
 * chooses between two layouts: four linked tables, where a join row names a character row and
 * perhaps a location row, or a single TEXT.TXT whose rows carry the style themselves. Both paths
 * share the helpers that turn justification, distance and direction into style fields, and both
 * check colour indexes against the colour table. An index out of range or a link that leads
 * nowhere throws, and styles stored before that stay in the caller's map.
 */
#include <vpf/TextLabelStyle.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <system_error>

#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/ItemsFromString.h>
#include <qvx/LocaleNumberFormat.h>
#include <vpf/Cache.h>
#include <vpf/GeosymFile.h>
#include <vpf/TextAbbreviations.h>

namespace vpf {

namespace {

const wchar_t* const kLabelUnit = L"TextLabelStyle";
constexpr int kLabelLineHex = 30;
constexpr int kLabelLineColour = 52;
constexpr int kLabelLineNoChar = 140;
constexpr int kLabelLineNoLoc = 147;
constexpr int kLabelLineNoAbbr = 160;
constexpr int kLabelLineNoFiles = 205;

constexpr int kLabelJustifySounding = 10;
// Metres per millimetre over metres per inch, about 0.03937, so 10 mm becomes about 0.394 inches.
constexpr double kLabelInchesPerMm = 0.001 / 0.0254;

// Horizontal and vertical alignment of justification codes 1 to 9.
constexpr int kLabelAlign[9][2] = {{0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 0}};

std::wstring LabelNamed(const wchar_t* name, int32_t value)
{
    return env::FormatNamedValue(name, env::IntToText(value));
}

bool LabelFileExists(const std::wstring& path)
{
    // The error_code overload makes a failed file query count as "not there" instead of throwing,
    // so the caller can go on to the other layout.
    std::error_code ec;
    return std::filesystem::is_regular_file(ResolvePathCase(plat::text::ToUtf8(path)), ec);
}

// The colour of a colour index cell, checked against the table.
uint32_t LabelColour(const std::vector<uint32_t>& colours, int32_t index, const std::wstring& cell)
{
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    // With 64 colours, 63 passes and 64 throws.
    if (index < 0 || static_cast<size_t>(index) >= colours.size())
        throw env::CExceptionUser(L"Invalid Colour Index " + cell,
                                  L"Number in the range 0 .. " +
                                      qvx::FormatIntegerForLocale(static_cast<double>(colours.size())) + L" expected",
                                  kLabelUnit, kLabelLineColour);
    return colours[static_cast<size_t>(index)];
}

void LabelSetStyleBits(STextLabelStyle& style, int32_t bits)
{
    // The bits are independent: 5 gives bold and underline without italic. All three flags are
    // assigned, so earlier values do not survive.
    style.bBold = (bits & 1) != 0;
    style.bItalic = (bits & 2) != 0;
    style.bUnderline = (bits & 4) != 0;
}

std::vector<STextJoin> LabelReadJoins(const std::wstring& path)
{
    std::vector<STextJoin> joins;
    CGeosymFile file(path, 3);
    while (file.ReadRow()) {
        const auto& cells = file.CurrentRow();
        joins.push_back({ParseCellInt(cells[0]), ParseCellInt(cells[1]), ParseCellInt(cells[2])});
    }
    return joins;
}

std::vector<STextChar> LabelReadChars(const std::wstring& path, const std::vector<uint32_t>& colours)
{
    std::vector<STextChar> chars;
    CGeosymFile file(path, 8);
    while (file.ReadRow()) {
        const auto& cells = file.CurrentRow();
        STextChar row;
        row.nRowId = ParseCellInt(cells[0]);
        row.nFont = ParseCellInt(cells[1]);
        row.nStyle = ParseCellInt(cells[2]);
        row.nSize = ParseCellInt(cells[3]);
        row.nColourIndex = ParseCellInt(cells[4]);
        row.sPrepend = ParseHexCodes(cells[5]);
        row.sAppend = ParseHexCodes(cells[6]);
        // An empty cell leaves the optional unset, which later means a style without
        // abbreviations. Index 0 therefore remains usable as a real group.
        if (!cells[7].empty())
            row.onAbbrevIndex = ParseCellInt(cells[7]);
        // Called only for its range check. LabelReadFourFiles indexes the colour table with this
        // value unchecked, so a row must not get past here with a bad index.
        LabelColour(colours, row.nColourIndex, cells[4]);
        chars.push_back(std::move(row));
    }
    return chars;
}

std::vector<STextLoc> LabelReadLocs(const std::wstring& path)
{
    std::vector<STextLoc> locs;
    CGeosymFile file(path, 4);
    while (file.ReadRow()) {
        const auto& cells = file.CurrentRow();
        locs.push_back({ParseCellInt(cells[0]), ParseCellInt(cells[1]), ParseCellInt(cells[2]), ParseCellInt(cells[3])});
    }
    return locs;
}

void LabelReadFourFiles(const std::wstring& folder, const std::vector<uint32_t>& colours, TextLabelStyleMap& styles)
{
    // All four files are read before any style is stored, so a file that fails to parse leaves the
    // caller's map untouched.
    const std::vector<STextJoin> joins = LabelReadJoins(folder + L"textjoin.txt");
    const std::vector<STextChar> chars = LabelReadChars(folder + L"textchar.txt", colours);
    const std::vector<STextLoc> locs = LabelReadLocs(folder + L"textloc.txt");
    const TextAbbreviationTable abbreviations = ReadTextAbbreviations(folder + L"textabbr.txt");

    for (const STextJoin& join : joins) {
        STextLabelStyle style;
        const STextChar* character = nullptr;
        // Linear search in file order: when several rows share an id, the first one is used. The
        // pointer stays valid because the vector is not changed after loading.
        for (const STextChar& c : chars)
            if (c.nRowId == join.nTextCharId) {
                character = &c;
                break;
            }
        if (!character)
            throw env::CExceptionUser(L"Missing row in textchar.txt", LabelNamed(L"textJoin.nTextCharId", join.nTextCharId),
                                      kLabelUnit, kLabelLineNoChar);
        // -1 means the join has no location, and the style keeps its default alignment and offset.
        // Any other id must be present in textloc.txt.
        if (join.nTextLocId != -1) {
            const STextLoc* location = nullptr;
            for (const STextLoc& l : locs)
                if (l.nRowId == join.nTextLocId) {
                    location = &l;
                    break;
                }
            if (!location)
                throw env::CExceptionUser(L"Missing row in textloc.txt", LabelNamed(L"textJoin.nTextLocId", join.nTextLocId),
                                          kLabelUnit, kLabelLineNoLoc);
            ApplyJustification(style, location->nJustification);
            ApplyOffset(style, location->nDistanceMm, location->nDirectionDeg);
        }
        LabelSetStyleBits(style, character->nStyle);
        style.colour = colours[static_cast<size_t>(character->nColourIndex)];
        style.sPrepend = character->sPrepend;
        style.sAppend = character->sAppend;
        if (character->onAbbrevIndex) {
            const auto found = abbreviations.find(*character->onAbbrevIndex);
            if (found == abbreviations.end())
                throw env::CExceptionUser(L"Missing abbreviation in textabbr.txt",
                                          LabelNamed(L"textChar.nRowId", character->nRowId) + L" " +
                                              LabelNamed(L"*textChar.onAbbrevIndex", *character->onAbbrevIndex),
                                          kLabelUnit, kLabelLineNoAbbr);
            // Copies the group, because several character rows may refer to the same one and the
            // table is const.
            style.abbreviations = found->second;
        }
        // A later join row with the same id replaces the earlier style, and so does a row whose id
        // was already in the caller's map.
        styles[join.nRowId] = std::move(style);
    }
}

// TEXT.TXT: id, (font), style, (size), justification, colour, distance, direction.
void LabelReadTextTxt(const std::wstring& path, const std::vector<uint32_t>& colours, TextLabelStyleMap& styles)
{
    CGeosymFile file(path, 8);
    while (file.ReadRow()) {
        const auto& cells = file.CurrentRow();
        const int32_t id = ParseCellInt(cells[0]);
        STextLabelStyle style;
        LabelSetStyleBits(style, ParseCellInt(cells[2]));
        const int32_t justification = ParseCellInt(cells[4]);
        // The raw cell is passed along with its number so that the error message can quote the
        // text as it stands in the file.
        style.colour = LabelColour(colours, ParseCellInt(cells[5]), cells[5]);
        const int32_t distance = ParseCellInt(cells[6]);
        const int32_t direction = ParseCellInt(cells[7]);
        ApplyJustification(style, justification);
        ApplyOffset(style, distance, direction);
        styles[id] = std::move(style);
    }
}

} // namespace

// Turns '+'-separated hexadecimal codes into text, one UTF-16 unit per code: "41+42" becomes "AB".
std::wstring ParseHexCodes(const std::wstring& cell)
{
    std::wstring text;
    for (const std::wstring& token : qvx::SplitString(cell, L"+", 1)) {
        const SParsedNumber parsed = ParseNumber(token, 16);
        const uint32_t unit = static_cast<uint32_t>(parsed.number) & 0xFFFFu;
        // Units D800 to DFFF are surrogate halves and stand for no character alone, so they are
        // refused even when the number itself parsed.
        if (parsed.result != kParseNumberRead || (unit >= 0xD800u && unit <= 0xDFFFu))
            throw env::CExceptionUser(L"Invalid hex number " + token, env::FormatNamedValue(L"sField", cell), kLabelUnit,
                                      kLabelLineHex);
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

void ApplyJustification(STextLabelStyle& style, int32_t justification)
{
    // Code 6 reads entry 5 of the table and gives horizontal 2 and vertical 1. The sounding code
    // sets its flag but leaves the alignment alone, and any other code changes nothing.
    if (justification >= 1 && justification <= 9) {
        style.nHorzAlign = kLabelAlign[justification - 1][0];
        style.nVertAlign = kLabelAlign[justification - 1][1];
    } else if (justification == kLabelJustifySounding) {
        style.bSounding = true;
    }
}

void ApplyOffset(STextLabelStyle& style, int32_t distanceMm, int32_t directionDeg)
{
    // fmod keeps the sign of its first argument, so -90 stays -90 and needs the added turn to
    // become 270. 450 becomes 90.
    double degrees = std::fmod(static_cast<double>(directionDeg), 360.0);
    if (degrees < 0.0)
        degrees += 360.0;
    const double radians = degrees * std::numbers::pi / 180.0;
    const double inches = distanceMm * kLabelInchesPerMm;
    // Direction 0 points along negative y and 90 along positive x: 10 mm at 0 gives (0, -0.394),
    // and at 90 gives about (0.394, 0).
    style.fOffsetX = static_cast<float>(inches * std::sin(radians));
    style.fOffsetY = static_cast<float>(-(inches * std::cos(radians)));
}

void ReadTextLabelStyles(const std::wstring& folder, const std::vector<uint32_t>& colours, TextLabelStyleMap& styles)
{
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'/')
        base += L'/';
    // The four files count only as a complete set. If one is missing, the other three are ignored
    // and TEXT.TXT is tried.
    const bool fourFiles = LabelFileExists(base + L"textjoin.txt") && LabelFileExists(base + L"textchar.txt") &&
                           LabelFileExists(base + L"textloc.txt") && LabelFileExists(base + L"textabbr.txt");
    if (fourFiles) {
        LabelReadFourFiles(base, colours, styles);
        return;
    }
    if (LabelFileExists(base + L"TEXT.TXT")) {
        LabelReadTextTxt(base + L"TEXT.TXT", colours, styles);
        return;
    }
    throw env::CExceptionUser(L"Can't find text file(s)", L"", kLabelUnit, kLabelLineNoFiles);
}

} // namespace vpf
