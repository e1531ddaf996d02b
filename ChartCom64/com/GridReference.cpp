/*
 * Walks a cursor through typed text, led by the word list a grid formatter gives for its own
 * layout, so the same reader serves different grids. Literals are compared as they stand; other
 * words go to ReadPart, which turns letters or digits into the number kept for that part. The
 * first word that does not fit ends the reading with nullopt, and the cursor is not wound back to
 * try another way. PartsToValue then makes the position from the collected numbers. Two accessors
 * hold the grids, each built on first use and shared afterwards.
 */
#include "com/GridReference.h"

#include <dag/LatLonFmtGridUTM.h>

#include <cstdint>

namespace chartcom {

namespace {

using Part = pvcui::CLatLonFormatter::PartType;

constexpr std::wstring_view kBandLetters = L"CDEFGHJKLMNPQRSTUVWX";
constexpr std::wstring_view kColumnLetters = L"ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr std::wstring_view kRowLetters = L"ABCDEFGHJKLMNPQRSTUV";
// Longer runs of digits name nothing on the earth; refusing them keeps the
// numbers within 32 bits.
constexpr size_t kMaxDigits = 9;

// A cursor over the text being read.
class CReader {
public:
    explicit CReader(std::wstring_view text) : m_text(text) {}

    bool Literal(std::wstring_view literal)
    {
        // m_at never passes the end of the text, so substr cannot throw; text that stops early
        // yields a shorter piece, which fails the comparison.
        if (m_text.substr(m_at, literal.size()) != literal)
            return false;
        m_at += literal.size();
        return true;
    }
    // The index of the next character in the letter set.
    bool Letter(std::wstring_view letters, int32_t& index)
    {
        if (m_at >= m_text.size())
            return false;
        const size_t found = letters.find(m_text[m_at]);
        if (found == std::wstring_view::npos)
            return false;
        index = static_cast<int32_t>(found);
        ++m_at;
        return true;
    }
    bool Digits(int32_t& value)
    {
        size_t end = m_at;
        int64_t number = 0;
        while (end < m_text.size() && m_text[end] >= L'0' && m_text[end] <= L'9') {
            // Leading zeros count towards the limit: "0000500000" is refused at its tenth digit,
            // while "00500" reads as 500.
            if (end - m_at == kMaxDigits)
                return false;
            number = number * 10 + (m_text[end] - L'0');
            ++end;
        }
        if (end == m_at)
            return false;
        value = static_cast<int32_t>(number);
        m_at = end;
        return true;
    }

private:
    std::wstring_view m_text;
    size_t m_at = 0;
};

bool ReadPart(CReader& reader, Part part, pvcui::CLatLonFormatter::CParts& parts)
{
    int32_t value = 0;
    switch (part) {
    case Part::GridZone2: {
        // The central meridian; stored as the zone less one.
        int32_t west = 0, meridian = 0;
        if (!reader.Letter(L"EW", west) || !reader.Digits(meridian))
            return false;
        // East counts positive. E3 gives (3 + 183) / 6 = 31, kept as 30; W177 gives (-177 + 183) /
        // 6 = 1, kept as 0; E177 gives zone 60, kept as 59.
        const int32_t zone = ((west ? -meridian : meridian) + 183) / 6;
        parts.Set(part, zone - 1);
        return true;
    }
    case Part::LatHemisphere:
        if (!reader.Letter(L"NS", value))
            return false;
        break;
    case Part::GridLatitudeBand:
        if (!reader.Letter(kBandLetters, value))
            return false;
        break;
    case Part::GridSquare3: {
        int32_t column = 0, row = 0;
        if (!reader.Letter(kColumnLetters, column) || !reader.Letter(kRowLetters, row))
            return false;
        // With 20 row letters, each pair gets a number of its own: "CD" is 2 * 20 + 3 = 43, and
        // the last, "ZV", is 23 * 20 + 19 = 479.
        value = column * 20 + row;
        break;
    }
    case Part::GridZone1:
        // This zone number is kept as typed, not less one as in the central-meridian form.
        if (!reader.Digits(value) || value < 1 || value > 60)
            return false;
        break;
    case Part::GridCoordinate4:
    case Part::GridCoordinate5:
    case Part::GridReferenceDigits1:
    case Part::GridReferenceDigits2:
        if (!reader.Digits(value))
            return false;
        break;
    // A layout holding a part of another kind cannot be read at all, whatever the text.
    default:
        return false;
    }
    parts.Set(part, value);
    return true;
}

} // namespace

std::optional<pvc::CGeoPoint> ReadGridReference(const pvcui::CLatLonFormatter& grid, std::wstring_view text)
{
    mfcx::CMultiWordFormatter::CA words;
    grid.Layout(words);
    CReader reader(text);
    pvcui::CLatLonFormatter::CParts parts;
    for (const auto& word : words) {
        if (word.PartType == Part::LiteralText) {
            if (!reader.Literal(word.Text))
                return std::nullopt;
        } else if (!ReadPart(reader, static_cast<Part>(word.PartType), parts)) {
            return std::nullopt;
        }
    }
    pvc::CGeoPoint point;
    if (!grid.PartsToValue(point, parts) || !point.IsDefined())
        return std::nullopt;
    return point;
}

const pvcui::CLatLonFormatter& UtmCentralMeridianGrid()
{
    static const dag::CLatLonFmtGridUTM_WGS84 grid(true, false);
    return grid;
}

const pvcui::CLatLonFormatter& MgrsGrid()
{
    static const dag::CLatLonFmtGridMGRS_WGS84 grid(false);
    return grid;
}

} // namespace chartcom
