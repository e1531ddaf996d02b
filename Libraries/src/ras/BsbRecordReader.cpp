/*
 * Reads keyword records from chart header text held in memory or in a file. FindNext moves to the
 * next matching line and joins its continuation lines into m_record, which the field readers then
 * parse without moving the reading position. They can therefore be called repeatedly and in any
 * order until the next FindNext. Most values pass through FindField, which cuts out a sub-field,
 * and Pieces, which splits it. Single-value readers change their outputs only on success.
 */
#include <ras/BsbRecordReader.h>

#include <plat/File.h>
#include <plat/Text.h>
#include <pvc/TimeZone.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwctype>
#include <limits>

namespace ras {

namespace {

constexpr size_t kBsbFileReadSize = 16384;
// Stands for an end not found yet; NextFileByte replaces it with the real position.
constexpr uint64_t kBsbNoTextEnd = std::numeric_limits<uint64_t>::max();

// The ASCII bytes of one number piece with its leading blanks and a "+"
// dropped and everything from a CR on cut off; false for a character beyond
// ASCII, an empty number or a second sign.
bool BsbNumberText(const std::wstring& piece, std::string& text)
{
    text.clear();
    size_t i = 0;
    // iswspace also accepts a CR, but here it ends the number, so it must not be skipped as a
    // blank.
    while (i < piece.size() && std::iswspace(static_cast<wint_t>(piece[i])) && piece[i] != L'\r')
        ++i;
    if (i < piece.size() && piece[i] == L'+')
        ++i;
    for (; i < piece.size() && piece[i] != L'\r'; ++i) {
        if (piece[i] > 0x7F)
            return false;
        text += static_cast<char>(piece[i]);
    }
    // from_chars takes no leading plus, which is why one was dropped above.
    return !text.empty() && text[0] != '+';
}

bool BsbParseInteger(const std::wstring& piece, bool allowMinus, int64_t minimum, int64_t maximum, int64_t& value)
{
    std::string text;
    if (!BsbNumberText(piece, text) || (!allowMinus && text[0] == '-'))
        return false;
    int64_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
    // The end test refuses trailing characters: "12a" fails instead of giving 12.
    if (error != std::errc() || end != text.data() + text.size() || parsed < minimum || parsed > maximum)
        return false;
    value = parsed;
    return true;
}

bool BsbParseDouble(const std::wstring& piece, double& value)
{
    std::string text;
    if (!BsbNumberText(piece, text))
        return false;
    double parsed = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
    // Not-a-number and infinities are no chart values.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool BsbLeapYear(int year)
{
    // So 2000 is a leap year and 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int BsbDaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12 because it indexes the table; ReadDate tests it first.
    return month == 2 && BsbLeapYear(year) ? 29 : kDays[month - 1];
}

} // namespace

// The bytes are copied, so the caller may release them afterwards. A null pointer gives an empty
// text whatever the count.
CBsbRecordReader::CBsbRecordReader(const void* bytes, size_t count, const std::wstring& keyword, size_t keywordLength)
    : m_bytes(bytes != nullptr ? std::string(static_cast<const char*>(bytes), count) : std::string()),
      m_keyword(keyword),
      m_keywordLength(keywordLength)
{
}

// Keeps a pointer to the file, which must outlive the reader. Reading starts at the beginning
// wherever the file stood before.
CBsbRecordReader::CBsbRecordReader(plat::fs::CFile& file, const std::wstring& keyword, size_t keywordLength)
    : m_file(&file),
      m_keyword(keyword),
      m_keywordLength(keywordLength)
{
    m_file->Seek(0, plat::fs::SeekOrigin::Begin);
    m_textEnd = kBsbNoTextEnd;
}

bool CBsbRecordReader::ReadLine(std::wstring& line)
{
    return m_file != nullptr ? ReadFileLine(line) : ReadBufferLine(line);
}

bool CBsbRecordReader::ReadBufferLine(std::wstring& line)
{
    line.clear();
    const size_t start = m_position;
    size_t stop = start;
    // In memory a 0x1A byte ends just its line and reading goes on after it, whereas a file's text
    // ends there.
    while (stop < m_bytes.size() && m_bytes[stop] != '\n' && m_bytes[stop] != '\x1A')
        ++stop;
    line = plat::text::FromAnsi(std::string_view(m_bytes).substr(start, stop - start));
    if (stop < m_bytes.size()) {
        m_position = stop + 1;
        return true;
    }
    m_position = stop;
    // A last line without a line feed still counts: "A", line feed, "B" gives two lines and then
    // false.
    return !line.empty();
}

uint64_t CBsbRecordReader::Tell() const
{
    return m_file != nullptr ? m_fileBufferStart + m_position : m_position;
}

void CBsbRecordReader::SeekTo(uint64_t position)
{
    if (m_file == nullptr) {
        m_position = static_cast<size_t>(position);
        return;
    }
    // A target inside the loaded block, its end included, needs no file access; at the end,
    // NextFileByte loads the next block.
    if (position >= m_fileBufferStart && position - m_fileBufferStart <= m_fileBuffer.size()) {
        m_position = static_cast<size_t>(position - m_fileBufferStart);
        return;
    }
    m_file->Seek(static_cast<int64_t>(position), plat::fs::SeekOrigin::Begin);
    // An empty buffer with position 0 makes the next NextFileByte read from the new place.
    m_fileBuffer.clear();
    m_fileBufferStart = position;
    m_position = 0;
}

int CBsbRecordReader::NextFileByte()
{
    if (Tell() >= m_textEnd)
        return -1;
    if (m_position == m_fileBuffer.size()) {
        // Moved by the old block's size before the refill, so Tell gives the same position before
        // and after.
        m_fileBufferStart += m_fileBuffer.size();
        m_fileBuffer.resize(kBsbFileReadSize);
        // Shrinks the buffer to the bytes actually read; none at all means the end of the file.
        m_fileBuffer.resize(m_file->Read(m_fileBuffer.data(), kBsbFileReadSize));
        m_position = 0;
        if (m_fileBuffer.empty()) {
            m_textEnd = m_fileBufferStart;
            return -1;
        }
    }
    // The unsigned cast keeps byte 0xFF at 255, apart from the -1 that means the end.
    const int byte = static_cast<unsigned char>(m_fileBuffer[m_position]);
    if (byte == 0x1A) {
        // A text-mode file ends at its first 0x1A byte.
        m_textEnd = Tell();
        return -1;
    }
    ++m_position;
    return byte;
}

bool CBsbRecordReader::ReadFileLine(std::wstring& line)
{
    line.clear();
    std::string bytes;
    bool any = false;
    for (;;) {
        const int byte = NextFileByte();
        if (byte < 0)
            break;
        any = true;
        if (byte == '\n')
            break;
        if (byte == '\r') {
            // CR LF reads as LF; a lone CR stays in the text.
            const uint64_t after = Tell();
            if (NextFileByte() == '\n')
                break;
            // Gives the byte after a lone CR back, even if looking at it loaded another block.
            SeekTo(after);
        }
        bytes += static_cast<char>(byte);
    }
    line = plat::text::FromAnsi(bytes);
    // An empty line returns true because its line feed was read; false means that nothing was
    // left.
    return any;
}

bool CBsbRecordReader::FindNext()
{
    std::wstring line;
    for (;;) {
        if (!ReadLine(line))
            return false;
        if (line.empty() || line[0] == L'!')
            continue;
        if (line.size() < m_keywordLength)
            continue;
        // The keyword must be followed by a slash or the end of the line, so "RGB" does not match
        // a line starting "RGBX/".
        if (line.size() > m_keywordLength && line[m_keywordLength] != L'/')
            continue;
        if (line.compare(0, m_keyword.size(), m_keyword) != 0)
            continue;
        break;
    }
    m_record = line.size() > m_keywordLength ? line.substr(m_keywordLength + 1) : std::wstring();
    for (;;) {
        // Remembered before looking ahead, because a line that does not continue this record may
        // start the next one and must be read again.
        const uint64_t remembered = Tell();
        std::wstring next;
        if (!ReadLine(next))
            return true;
        if (next.compare(0, 4, L"    ") != 0 || next.size() < 4) {
            SeekTo(remembered);
            return true;
        }
        // The line feed also separates list items: "1,2" continued by "3" gives three pieces.
        m_record += L'\n';
        m_record += next.substr(4);
    }
}

bool CBsbRecordReader::FindField(std::wstring& value, const std::wstring& name) const
{
    std::wstring found;
    if (name.empty())
        found = m_record;
    else {
        const size_t match = m_record.find(name + L"=");
        if (match == std::wstring::npos)
            return false;
        // The value starts three characters after the match: every sub-field
        // name is two characters.
        const size_t first = match + 3;
        size_t end = m_record.size();   // one past the value's last character
        if (first < m_record.size()) {
            // The next equals sign belongs to the following sub-field, whose comma and two-letter
            // name take the three characters before it. In "NA=ABC,NU=123" the value starts at 3
            // and the sign is at 9, so the end is 6 and "ABC" remains.
            const size_t nextEquals = m_record.find(L'=', first + 1);
            if (nextEquals != std::wstring::npos)
                end = nextEquals >= 3 ? nextEquals - 3 : 0;
        }
        // A sub-field with nothing after its sign is found with an empty value, which differs from
        // a missing one.
        if (end > first)
            found = m_record.substr(first, end - first);
    }
    found.erase(std::remove(found.begin(), found.end(), L'\r'), found.end());
    value = std::move(found);
    return true;
}

bool CBsbRecordReader::Pieces(std::vector<std::wstring>& pieces, const std::wstring& name,
                              const wchar_t* separators) const
{
    pieces.clear();
    std::wstring value;
    if (!FindField(value, name))
        return false;
    size_t at = 0;
    while (at < value.size()) {
        // Separators in a row count as one, so "1,,2" gives two pieces and an empty item does not
        // hold its place.
        const size_t start = value.find_first_not_of(separators, at);
        if (start == std::wstring::npos)
            break;
        // For the last piece no separator is found, and min turns npos into the end of the value.
        const size_t stop = std::min(value.find_first_of(separators, start), value.size());
        pieces.push_back(value.substr(start, stop - start));
        at = stop;
    }
    return true;
}

bool CBsbRecordReader::ReadInt(int32_t& value, const std::wstring& name) const
{
    std::vector<std::wstring> pieces;
    int64_t parsed = 0;
    // Further pieces are ignored: "12,13" gives 12.
    if (!Pieces(pieces, name, L",\n") || pieces.empty() ||
        !BsbParseInteger(pieces[0], true, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                         parsed))
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

bool CBsbRecordReader::ReadUnsigned(uint32_t& value, const std::wstring& name) const
{
    std::vector<std::wstring> pieces;
    int64_t parsed = 0;
    // Parsed as 64 bits, so the full unsigned range can be tested before narrowing. A minus sign
    // is refused, even in "-0".
    if (!Pieces(pieces, name, L",\n") || pieces.empty() ||
        !BsbParseInteger(pieces[0], false, 0, std::numeric_limits<uint32_t>::max(), parsed))
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool CBsbRecordReader::ReadDouble(double& value, const std::wstring& name) const
{
    std::vector<std::wstring> pieces;
    return Pieces(pieces, name, L",\n") && !pieces.empty() && BsbParseDouble(pieces[0], value);
}

bool CBsbRecordReader::ReadIntPair(int32_t& first, int32_t& second, const std::wstring& name) const
{
    std::vector<std::wstring> pieces;
    int64_t a = 0;
    int64_t b = 0;
    constexpr int64_t low = std::numeric_limits<int32_t>::min();
    constexpr int64_t high = std::numeric_limits<int32_t>::max();
    if (!Pieces(pieces, name, L",\n") || pieces.size() < 2 || !BsbParseInteger(pieces[0], true, low, high, a) ||
        !BsbParseInteger(pieces[1], true, low, high, b))
        return false;
    first = static_cast<int32_t>(a);
    second = static_cast<int32_t>(b);
    return true;
}

bool CBsbRecordReader::ReadNumberList(std::vector<double>& values, const std::wstring& name) const
{
    values.clear();
    std::vector<std::wstring> pieces;
    if (!Pieces(pieces, name, L",\n") || pieces.empty())
        return false;
    for (const std::wstring& piece : pieces) {
        double number = 0;
        if (!BsbParseDouble(piece, number))
            return false;
        // Numbers are added as they are parsed, so a bad piece returns false with the earlier ones
        // left in the list.
        values.push_back(number);
    }
    return true;
}

bool CBsbRecordReader::ReadColour(uint8_t& index, uint32_t& colour) const
{
    std::vector<std::wstring> pieces;
    if (!Pieces(pieces, L"", L",\n") || pieces.size() < 4)
        return false;
    int64_t parts[4] = {};
    // The first number is the index, at most 127; the three colour parts go up to 255.
    for (size_t i = 0; i < 4; ++i)
        if (!BsbParseInteger(pieces[i], false, 0, i == 0 ? 127 : 255, parts[i]))
            return false;
    index = static_cast<uint8_t>(parts[0]);
    // The first colour part goes into the lowest byte: "5,255,128,0" gives index 5 and colour
    // 0x000080FF.
    colour = static_cast<uint32_t>(parts[1] | parts[2] << 8 | parts[3] << 16);
    return true;
}

bool CBsbRecordReader::ReadDate(pvc::CDateTime& date, const std::wstring& name) const
{
    std::vector<std::wstring> pieces;
    if (!Pieces(pieces, name, L"/") || pieces.size() < 3)
        return false;
    int64_t fields[3] = {};
    for (size_t i = 0; i < 3; ++i)
        if (!BsbParseInteger(pieces[i], true, std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max(), fields[i]))
            return false;
    // The pieces come as month, day and year.
    const int month = static_cast<int>(fields[0]);
    const int day = static_cast<int>(fields[1]);
    int year = static_cast<int>(fields[2]);
    if (year >= 0 && year < 100) {
        const pvc::CDateTime now = m_clock ? m_clock() : pvc::CDateTime::Now();
        const int currentYear = now.Year(pvc::CTimeZone::Utc(), pvc::DaylightModes::Standard);
        // A two-digit year falls in this century unless that lies in the future: if the current
        // year is 2024, 24 gives 2024 and 25 gives 1925.
        year = 2000 + year > currentYear ? 1900 + year : 2000 + year;
    }
    // The year and month are tested before BsbDaysInMonth is called, so its table index is in
    // range. A 29 February passes in leap years only.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > BsbDaysInMonth(year, month))
        return false;
    date = pvc::CDateTime::FromUtcFields(year, month, day);
    return true;
}

} // namespace ras
