/*
 * Reads text files made of a header, closed by a line holding only ";", and rows of cells parted
 * by "|". CGeosymTextFile turns buffered bytes into lines, and CGeosymFile skips the header on
 * construction, then splits one line per ReadRow and insists on a fixed number of columns.
 * ParseNumber and ParseCellInt turn cells into 32-bit integers, the first answering with a result
 * code, the second throwing.
 */
#include <vpf/GeosymFile.h>

#include <cerrno>
#include <limits>
#include <string_view>

#include <env/Exception.h>
#include <plat/MfcException.h>
#include <plat/Text.h>
#include <qvx/ItemsFromString.h>
#include <vpf/Cache.h>

namespace vpf {

namespace {

const wchar_t* const kGeosymUnit = L"GeosymFile";
constexpr int kGeosymLineHeader = 41;
constexpr int kGeosymLineColumns = 77;
constexpr int kGeosymLineNumber = 123;
constexpr size_t kGeosymChunk = 64 * 1024;

[[noreturn]] void GeosymFileFailure(const plat::fs::CFileError& e, const std::wstring& path)
{
    // A sharing violation is singled out before the general mapping from the error number, so
    // callers can tell a file in use from other failures.
    const int cause = e.IsSharingViolation() ? plat::mfc::CFileException::sharingViolation
                                             : plat::mfc::CFileException::ErrnoToCause(e.Error());
    throw plat::mfc::CFileException(cause, e.Error(), path);
}

bool GeosymIsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

int GeosymDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'z')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'Z')
        return c - L'A' + 10;
    // Larger than any base ParseNumber accepts (at most 36), so a character that is no digit fails
    // the same test as a digit too big for the base.
    return 99;
}

std::wstring_view GeosymTrim(std::wstring_view text)
{
    while (!text.empty() && GeosymIsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && GeosymIsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

CGeosymTextFile::CGeosymTextFile(const std::wstring& path) : m_path(path)
{
    try {
        m_file.Open(ResolvePathCase(plat::text::ToUtf8(path)), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
    } catch (const plat::fs::CFileError& e) {
        GeosymFileFailure(e, m_path);
    }
}

bool CGeosymTextFile::Fill()
{
    if (m_end)
        return false;
    // The bytes already handed out are dropped first, so the unread part moves to the front and
    // m_next becomes 0. Positions taken before this call no longer hold afterwards.
    m_buffer.erase(0, m_next);
    m_next = 0;
    const size_t had = m_buffer.size();
    m_buffer.resize(had + kGeosymChunk);
    size_t got = 0;
    try {
        got = m_file.Read(m_buffer.data() + had, kGeosymChunk);
    } catch (const plat::fs::CFileError& e) {
        GeosymFileFailure(e, m_path);
    }
    m_buffer.resize(had + got);
    if (got == 0)
        m_end = true;
    return got != 0;
}

bool CGeosymTextFile::ReadLine(std::wstring& line)
{
    line.clear();
    size_t searched = m_next;
    for (;;) {
        const size_t lf = m_buffer.find('\n', searched);
        if (lf != std::string::npos) {
            size_t stop = lf;
            if (stop > m_next && m_buffer[stop - 1] == '\r')
                --stop;
            line = plat::text::FromAnsi(std::string_view(m_buffer).substr(m_next, stop - m_next));
            m_next = lf + 1;
            return true;
        }
        // Where the search goes on after Fill has shifted the buffer. With 100 bytes held and
        // m_next at 30, the 70 unread bytes move to the front and the new ones begin at 70, so
        // nothing is searched twice.
        searched = m_buffer.size() - m_next;
        if (!Fill())
            break;
    }
    // The last line may lack its end of line (a CR ending it is dropped too).
    if (m_next >= m_buffer.size())
        return false;
    size_t stop = m_buffer.size();
    if (m_buffer[stop - 1] == '\r')
        --stop;
    line = plat::text::FromAnsi(std::string_view(m_buffer).substr(m_next, stop - m_next));
    m_next = m_buffer.size();
    return true;
}

void CGeosymTextFile::SkipHeader(const wchar_t* unit, int sourceLine)
{
    std::wstring line;
    // Leaves the file at the first line after the ";", where the rows begin. Blanks around the ";"
    // do not matter.
    while (ReadLine(line))
        if (GeosymTrim(line) == L";")
            return;
    throw env::CExceptionUser(L"Invalid file, expected \";\"", line, unit, sourceLine);
}

CGeosymFile::CGeosymFile(const std::wstring& path, int columnCount) : m_file(path), m_columnCount(columnCount)
{
    m_file.SkipHeader(kGeosymUnit, kGeosymLineHeader);
}

bool CGeosymFile::ReadRow()
{
    std::wstring line;
    if (!m_file.ReadLine(line))
        return false;
    std::vector<std::wstring> cells = qvx::SplitString(line, L"|", 0);
    // Checked before m_row is replaced, so after this exception the previous row is still held. An
    // empty line is not skipped but has to pass the same count.
    if (cells.size() != static_cast<size_t>(m_columnCount))
        throw env::CExceptionUser(L"Invalid number of columns", line, kGeosymUnit, kGeosymLineColumns);
    m_row = std::move(cells);
    return true;
}

SParsedNumber ParseNumber(const wchar_t* text, int base)
{
    SParsedNumber parsed;
    if (!text) {
        parsed.result = kParseNumberNoText;
        return parsed;
    }
    if (*text == L'\0') {
        parsed.result = kParseNumberEmpty;
        return parsed;
    }
    parsed.result = kParseNumberInvalid;
    if (base < 2 || base > 36)
        return parsed;
    const wchar_t* p = text;
    while (GeosymIsSpace(*p))
        ++p;
    bool negative = false;
    if (*p == L'+' || *p == L'-')
        negative = *p++ == L'-';
    // A lone "0x" is not a number: no digit follows, and the check after the loop refuses it.
    if (base == 16 && p[0] == L'0' && (p[1] == L'x' || p[1] == L'X'))
        p += 2;
    // Magnitudes up to 2^31 fit a negative number, 2^31 - 1 a positive one.
    const int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0);
    int64_t value = 0;
    const wchar_t* digits = p;
    for (; *p != L'\0'; ++p) {
        const int digit = GeosymDigit(*p);
        if (digit >= base)
            return parsed;
        value = value * base + digit;
        // Tested after each digit, so value never exceeds 2^31 before it is multiplied by at most
        // 36, and 64 bits cannot overflow. "2147483648" is refused, while "-2147483648" is read.
        if (value > limit)
            return parsed;
    }
    if (p == digits)
        return parsed;
    parsed.number = static_cast<int32_t>(negative ? -value : value);
    parsed.result = kParseNumberRead;
    return parsed;
}

int32_t ParseCellInt(const std::wstring& cell)
{
    // Blanks may lead but not follow: " 12" gives 12, "12 " throws, and so does an empty cell.
    const SParsedNumber parsed = ParseNumber(cell, 10);
    if (parsed.result != kParseNumberRead)
        throw env::CExceptionUser(L"Invalid number " + cell, L"Number expected", kGeosymUnit, kGeosymLineNumber);
    return parsed.number;
}

} // namespace vpf
