/*
 * Cuts presentation library text into tagged fields and reads typed values out of each field's
 * bytes. A walk steps over the fields in order and hands out views into the caller's text, so that
 * text must outlive them. A record class laid over a field's data supplies a list of subfield
 * widths, and the shared readers of the base class use it to find and convert subfield n. Reading
 * does not fail loudly: short or missing data comes back as empty text or 0, so callers check
 * IsValid, where a record has it, before relying on the values.
 */
#include "preslib/PresLibRecord.h"

#include "senc/ColourTokenTable.h"

#include <plat/Text.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cwchar>
#include <locale.h>

namespace s57 {

locale_t PresLibCLocale()
{
    // Created once on first use and kept for the life of the process. Numbers then parse alike
    // whatever locale the program has set, with '.' as the decimal point.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

namespace {

constexpr char kPresLibUnitTerminator = 0x1F;
constexpr char kPresLibFieldTerminator = 0x1E;
constexpr size_t kPresLibFieldHead = 9; // tag and length

// The field length as the C library's unsigned conversion reads it: blanks,
// an optional sign, digits. A negative length wraps to a huge one, which
// runs past any text.
size_t PresLibFieldLength(const char* p)
{
    // Looks at five characters at most and needs them all readable. "  120" gives 120, "12A45"
    // stops at the letter and gives 12, and no digits at all give 0.
    size_t i = 0;
    while (i < 5 && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < 5 && (p[i] == '+' || p[i] == '-'))
        negative = p[i++] == '-';
    size_t value = 0;
    for (; i < 5 && p[i] >= '0' && p[i] <= '9'; ++i)
        value = value * 10 + static_cast<size_t>(p[i] - '0');
    return negative && value != 0 ? SIZE_MAX : value;
}

bool PresLibStartsWith(const std::wstring& text, wchar_t c)
{
    return !text.empty() && text[0] == c;
}

} // namespace

CPresLibWalk::CPresLibWalk(const char* text, size_t length)
    : m_text(text), m_length(text ? length : 0)
{
}

bool CPresLibWalk::Next()
{
    // With the tag at offset 0 and a length of 30, the data starts at 9 and the next field is
    // looked for at 39.
    const size_t at = m_next;
    if (at >= m_length || m_length - at < kPresLibFieldHead)
        return false;
    const size_t n = PresLibFieldLength(m_text + at + 4);
    // Compared with what is left rather than added to the offset, because a length of SIZE_MAX
    // would wrap the sum and pass. The check above keeps the subtraction from going below 0.
    if (n > m_length - at - kPresLibFieldHead) {
        // An overlong field ends the walk for good: later calls return false too, and m_field
        // keeps the previous field.
        m_next = m_length;
        return false;
    }
    m_field.tag = std::string_view(m_text + at, 4);
    m_field.data = m_text + at + kPresLibFieldHead;
    m_field.length = static_cast<int32_t>(n);
    m_field.offset = at;
    size_t next = at + kPresLibFieldHead + n;
    if (next < m_length) {
        // One line break after the data is skipped, CR LF or a lone LF. A lone CR is not, and
        // would be taken as the first character of the next tag.
        if (m_text[next] == '\r' && next + 1 < m_length && m_text[next + 1] == '\n')
            next += 2;
        else if (m_text[next] == '\n')
            next += 1;
    }
    m_next = next;
    return true;
}

CPresLibRecord::CPresLibRecord(const char* data, int32_t length)
    : m_data(data), m_length(data ? std::max<int32_t>(length, 0) : 0)
{
}

std::string_view CPresLibRecord::SubfieldBytes(size_t n) const
{
    const std::span<const uint32_t> widths = GetWidths();
    if (n >= widths.size())
        return {};
    const size_t end = static_cast<size_t>(m_length);
    // Where a subfield starts depends on the ones before it, so each call scans from the first.
    // With widths 2, 5, 3, 0, subfield 3 starts at byte 10 and runs to a terminator or the end.
    size_t cursor = 0;
    for (size_t i = 0;; ++i) {
        const uint32_t w = widths[i];
        size_t from = std::min(cursor, end), to = from;
        // A fixed width counts bytes without looking for terminators; a record that ends early
        // yields a shorter or empty subfield.
        if (w > 0) {
            to = std::min(end, from + w);
            cursor = to;
        } else {
            while (to < end && m_data[to] != kPresLibUnitTerminator && m_data[to] != kPresLibFieldTerminator)
                ++to;
            // Only a unit terminator is stepped over. The cursor stays on a field terminator, so
            // the variable subfields that follow it come out empty.
            cursor = to < end && m_data[to] == kPresLibUnitTerminator ? to + 1 : to;
        }
        if (i == n)
            return std::string_view(m_data + from, to - from);
    }
}

bool CPresLibRecord::SubfieldStartsWith(size_t n, char c) const
{
    const std::string_view bytes = SubfieldBytes(n);
    return !bytes.empty() && bytes[0] == c;
}

void CPresLibRecord::BoxFromSubfields(plat::gdi::RectL& rect, size_t left, size_t top, size_t width,
                                      size_t height, bool atLeastOne) const
{
    int32_t w = GetSubfieldInt(width), h = GetSubfieldInt(height);
    if (atLeastOne) {
        // Widths of 0 and below become 1 as well: left 100 with width 0 gives right 101.
        w = w < 2 ? 1 : w;
        h = h < 2 ? 1 : h;
    }
    // The subfields are at most 5 digits wide, so the sums stay in range.
    rect.left = GetSubfieldInt(left);
    rect.top = GetSubfieldInt(top);
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
}

std::wstring CPresLibRecord::GetSubfield(size_t n) const
{
    return plat::text::FromAnsi(SubfieldBytes(n));
}

int32_t CPresLibRecord::GetSubfieldInt(size_t n) const
{
    const std::wstring text = GetSubfield(n);
    // Text without leading digits gives 0, which can't be told from a real 0. The clamp matters
    // where long has 64 bits.
    const long v = wcstol_l(text.c_str(), nullptr, 10, PresLibCLocale());
    return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

double CPresLibRecord::GetSubfieldReal(size_t n) const
{
    const std::wstring text = GetSubfield(n);
    return wcstod_l(text.c_str(), nullptr, PresLibCLocale());
}

std::span<const uint32_t> CPresLibRecord_Text::GetWidths() const
{
    static constexpr std::array<uint32_t, 1> widths{0};
    return widths;
}

std::wstring CPresLibRecord_Text::GetText() const
{
    // Takes the whole data rather than subfield 0, so terminators inside the text are kept and
    // just one at the very end is dropped.
    std::string_view bytes(Data(), static_cast<size_t>(Length()));
    if (!bytes.empty() && bytes.back() == kPresLibUnitTerminator)
        bytes.remove_suffix(1);
    return plat::text::FromAnsi(bytes);
}

uint32_t CPresLibRecord_Text::GetUInt() const
{
    const std::wstring text = GetText();
    const unsigned long v = wcstoul_l(text.c_str(), nullptr, 10, PresLibCLocale());
    // With a 64-bit long, a larger number is capped instead of losing its high bits; "-1" also
    // ends up as 4294967295.
    return static_cast<uint32_t>(std::min<unsigned long>(v, UINT32_MAX));
}

PresLibDisplayCategory CPresLibRecord_DISC::GetDisplayCategory() const
{
    const std::wstring text = GetText();
    if (text.empty())
        return DC_Empty;
    static const std::pair<const wchar_t*, PresLibDisplayCategory> kCategories[] = {
        {L"DISPLAYBASE", DC_DisplayBase},
        {L"STANDARD", DC_Standard},
        {L"OTHER", DC_Other},
        {L"MARINERS STANDARD", DC_MarinersStandard},
        {L"MARINERS OTHER", DC_MarinersOther},
        {L"2DISPLAYBASE", DC_DisplayBase2},
    };
    // Names must match whole, including case; a trailing blank already gives DC_Unknown.
    for (const auto& [name, code] : kCategories)
        if (text == name)
            return code;
    return DC_Unknown;
}

std::span<const uint32_t> CPresLibRecord_LUPT::GetWidths() const
{
    static constexpr std::array<uint32_t, 8> widths{2, 5, 3, 6, 1, 5, 1, 0};
    return widths;
}

bool CPresLibRecord_LUPT::IsValid() const
{
    const std::wstring stat = GetSubfield(2), ftyp = GetSubfield(4), rpri = GetSubfield(6),
                       table = GetSubfield(7);
    const bool statOk = stat == L"ADD" || stat == L"MOD" || stat == L"DEL" || stat == L"NIL";
    const bool ftypOk = PresLibStartsWith(ftyp, L'A') || PresLibStartsWith(ftyp, L'L') ||
                        PresLibStartsWith(ftyp, L'P');
    const bool rpriOk = PresLibStartsWith(rpri, L'O') || PresLibStartsWith(rpri, L'S');
    const bool tableOk = table == L"SYMBOLIZED_BOUNDARIES" || table == L"PAPER_CHART" ||
                         table == L"PLAIN_BOUNDARIES" || table == L"SIMPLIFIED" || table == L"LINES";
    // Subfield 3 has a fixed width of 6, so the size test catches a record that ends inside it,
    // not one padded with blanks.
    return GetSubfield(3).size() == 6 && statOk && ftypOk && rpriOk && tableOk;
}

S57FeatureGeometry CPresLibRecord_LUPT::GetObjectType() const
{
    const std::wstring ftyp = GetSubfield(4);
    if (PresLibStartsWith(ftyp, L'P'))
        return FG_Point;
    if (PresLibStartsWith(ftyp, L'L'))
        return FG_Line;
    if (PresLibStartsWith(ftyp, L'A'))
        return FG_Area;
    return FG_Unknown;
}

bool CPresLibRecord_LUPT::IsSimplifiedTable() const
{
    const std::wstring table = GetSubfield(7);
    // Tests for the two other names, so LINES, an empty name and an unknown name count as
    // simplified too.
    return table != L"SYMBOLIZED_BOUNDARIES" && table != L"PAPER_CHART";
}

CPresLibRecord_ATTC::CPresLibRecord_ATTC(const char* data, int32_t length)
    : CPresLibRecord(data, length)
{
    if (Length() <= 6)
        return;
    // Each pair is a 6-byte acronym and a value closed by a unit terminator, so the terminators
    // count the pairs. Two of them give widths 6, 0, 6, 0; a last value without its terminator is
    // left out.
    const size_t terminators = static_cast<size_t>(
        std::count(Data(), Data() + Length(), kPresLibUnitTerminator));
    m_pairs = static_cast<uint16_t>(std::min<size_t>(terminators, UINT16_MAX));
    m_widths.reserve(2u * m_pairs);
    for (uint16_t i = 0; i < m_pairs; ++i) {
        m_widths.push_back(6);
        m_widths.push_back(0);
    }
}

bool CPresLibRecord_ATTC::GetAttribute(size_t i, std::wstring& acronym, std::wstring& value) const
{
    // Past the last pair both outputs stay as they were.
    if (i >= m_pairs)
        return false;
    acronym = GetSubfield(2 * i);
    value = GetSubfield(2 * i + 1);
    return true;
}

CPresLibRecord_xCRF::CPresLibRecord_xCRF(const char* data, int32_t length)
    : CPresLibRecord(data, length)
{
    // A pair takes 6 bytes, one letter and a 5-byte colour name. 14 bytes give 2 pairs and the
    // last 2 bytes are ignored.
    m_pairs = static_cast<uint16_t>(std::min<int32_t>(Length() / 6, UINT16_MAX));
    m_widths.reserve(2u * m_pairs);
    for (uint16_t i = 0; i < m_pairs; ++i) {
        m_widths.push_back(1);
        m_widths.push_back(5);
    }
}

void CPresLibRecord_xCRF::GetColourPairs(PresLibColourPairs& list) const
{
    for (size_t i = 0; i < m_pairs; ++i) {
        const std::wstring letter = GetSubfield(2 * i);
        // Pairs are appended to what the list already holds; one whose letter does not convert to
        // exactly one character is skipped.
        if (letter.size() != 1)
            continue;
        list.emplace_back(letter[0], ColourTokenFromName(GetSubfield(2 * i + 1)));
    }
}

std::span<const uint32_t> CPresLibRecord_COLS::GetWidths() const
{
    static constexpr std::array<uint32_t, 4> widths{2, 5, 3, 0};
    return widths;
}

bool CPresLibRecord_COLS::IsValid() const
{
    return GetSubfield(0) == L"CS" && GetSubfield(2) == L"NIL" && GetTableIndex() != CT_Unknown;
}

PresLibColourTable CPresLibRecord_COLS::GetTableIndex() const
{
    const std::wstring name = GetSubfield(3);
    static const std::pair<const wchar_t*, PresLibColourTable> kTables[] = {
        {L"DAY_BRIGHT", CT_DayBright}, {L"DAY", CT_Day},     {L"DAY_BLACKBACK", CT_DayBlackBack},
        {L"DUSK", CT_Dusk},            {L"NIGHT", CT_Night}, {L"NIGHT_UNFILTERED", CT_NightUnfiltered},
    };
    // Whole names are compared, so DAY does not catch DAY_BLACKBACK and the order of the table is
    // free.
    for (const auto& [table, code] : kTables)
        if (name == table)
            return code;
    return CT_Unknown;
}

std::span<const uint32_t> CPresLibRecord_CCIE::GetWidths() const
{
    static constexpr std::array<uint32_t, 5> widths{5, 0, 0, 0, 0};
    return widths;
}

std::span<const uint32_t> CPresLibRecord_SYMD::GetWidths() const
{
    static constexpr std::array<uint32_t, 8> widths{8, 1, 5, 5, 5, 5, 5, 5};
    return widths;
}

bool CPresLibRecord_SYMD::IsValid() const
{
    const std::wstring kind = GetSubfield(1);
    return kind == L"V" || kind == L"R";
}

bool CPresLibRecord_SYMD::IsVector() const
{
    return SubfieldStartsWith(1, 'V');
}

void CPresLibRecord_SYMD::GetBoundingBox(plat::gdi::RectL& rect) const
{
    // Position comes after size in the record: width and height are subfields 4 and 5, left and
    // top 6 and 7.
    BoxFromSubfields(rect, 6, 7, 4, 5, false);
}

std::span<const uint32_t> CPresLibRecord_PATD::GetWidths() const
{
    static constexpr std::array<uint32_t, 12> widths{8, 1, 3, 3, 5, 5, 5, 5, 5, 5, 5, 5};
    return widths;
}

bool CPresLibRecord_PATD::IsValid() const
{
    const std::wstring kind = GetSubfield(1), spacing = GetSubfield(2);
    // Checks the kind and the spacing only; the numbers after them are not looked at.
    return (kind == L"V" || kind == L"R") && (spacing == L"LIN" || spacing == L"STG");
}

bool CPresLibRecord_PATD::IsVector() const
{
    return SubfieldStartsWith(1, 'V');
}

void CPresLibRecord_PATD::GetBoundingBox(plat::gdi::RectL& rect) const
{
    BoxFromSubfields(rect, 10, 11, 8, 9, false);
}

std::span<const uint32_t> CPresLibRecord_LIND::GetWidths() const
{
    static constexpr std::array<uint32_t, 7> widths{8, 5, 5, 5, 5, 5, 5};
    return widths;
}

void CPresLibRecord_LIND::GetBoundingBox(plat::gdi::RectL& rect) const
{
    // A flat line style may have a height of 0, so the box is kept at least one unit wide and
    // high.
    BoxFromSubfields(rect, 5, 6, 3, 4, true);
}

} // namespace s57
