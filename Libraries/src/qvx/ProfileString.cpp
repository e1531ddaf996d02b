/*
 * Keeps an entry's value as a list of separated items that are read or appended one at a time. One
 * buffer, m_value, serves both directions: the first read loads it through ReadValue and each read
 * cuts an item off its front, while appends build it up until Flush hands it to WriteValue.
 * SelectEntry flushes and then names the entry, so it comes before that entry's items and between
 * reading and writing them. Storage is behind ReadValue, WriteValue and SetEntryName, which
 * derived classes replace; the versions here hold a single text in memory.
 */
#include <qvx/ProfileString.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <locale.h>

namespace qvx {

namespace {

const wchar_t QUOTE = L'"';
const wchar_t ESCAPE = L'?';

std::wstring Trimmed(const std::wstring& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::iswspace(static_cast<wint_t>(text[first])))
        ++first;
    while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// Numbers are stored in the C locale's form whatever locale the program
// runs in, so a value written in one language reads back in any other.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The word must be given in lower case, as only the text is lowered. It has to fill the text from
// the given index to the end: from index 1, "-INF" matches "inf" but "-info" does not.
bool EqualsIgnoringCase(const std::wstring& text, size_t from, const wchar_t* word)
{
    size_t i = from;
    for (; *word != L'\0'; ++word, ++i) {
        if (i >= text.size() || std::towlower(static_cast<wint_t>(text[i])) != static_cast<wint_t>(*word))
            return false;
    }
    return i == text.size();
}

bool IsDecimalDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// An optional sign, digits with an optional decimal point and at least one
// digit, an optional exponent of an optional sign and digits: the whole text.
bool IsDecimalForm(const std::wstring& text)
{
    size_t i = 0;
    const size_t n = text.size();
    if (i < n && (text[i] == L'+' || text[i] == L'-'))
        ++i;
    size_t digits = 0;
    while (i < n && IsDecimalDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == L'.') {
        ++i;
        while (i < n && IsDecimalDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    // So "5." and ".5" pass, while "." and a sign alone do not.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == L'e' || text[i] == L'E')) {
        ++i;
        if (i < n && (text[i] == L'+' || text[i] == L'-'))
            ++i;
        size_t exponentDigits = 0;
        while (i < n && IsDecimalDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        // An exponent letter needs digits after it: "1e" and "1e+" are refused.
        if (exponentDigits == 0)
            return false;
    }
    return i == n;
}

// The 32-bit reading of an unsigned item: an optional sign and decimal
// digits. A magnitude beyond 32 bits saturates whatever the sign; a smaller
// negative number wraps round modulo 2^32.
bool ParseUnsignedItem(const std::wstring& item, uint32_t& value)
{
    const std::wstring text = Trimmed(item);
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == L'-';
    if (!text.empty() && (text[0] == L'-' || text[0] == L'+'))
        i = 1;
    // Empty text or a sign alone is not a number.
    if (i == text.size())
        return false;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!IsDecimalDigit(text[i]))
            return false;
        // Growth stops once the number is past 32 bits, so a long run of digits cannot overflow
        // the 64-bit magnitude. The loop still goes on, to refuse any later character that is not
        // a digit.
        if (magnitude <= UINT32_MAX)
            magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - L'0');
    }
    // Tested before the sign: "-1" wraps to 4294967295, and "-5000000000" gives the same value by
    // saturating.
    if (magnitude > UINT32_MAX)
        value = UINT32_MAX;
    else if (negative)
        value = static_cast<uint32_t>(0u - static_cast<uint32_t>(magnitude));
    else
        value = static_cast<uint32_t>(magnitude);
    return true;
}

} // namespace

CProfileString::CProfileString() : m_state(stateIdle), m_itemCount(0) {}

CProfileString::CProfileString(const std::wstring& text)
    : m_state(stateIdle), m_itemCount(0), m_stored(text)
{
}

// Does not flush. By now a virtual call would no longer reach a derived WriteValue, so a derived
// class that stores elsewhere has to flush in its own destructor.
CProfileString::~CProfileString() = default;

wchar_t CProfileString::GetSeparator() const
{
    return L',';
}

void CProfileString::WriteValue(const std::wstring& text)
{
    m_stored = text;
}

std::wstring CProfileString::ReadValue()
{
    return m_stored;
}

// The name is ignored here: every entry name reads and writes the same m_stored.
void CProfileString::SetEntryName(const std::wstring&) {}

void CProfileString::Flush()
{
    // Idle before the write: a value that cannot be written is let go of,
    // not written again by the next flush (a destructor's, perhaps through
    // a base class's WriteValue).
    const bool writing = m_state == stateWriting;
    std::wstring value = std::move(m_value);
    // A moved-from string has no specified content, so it is emptied explicitly.
    m_value.clear();
    m_state = stateIdle;
    m_itemCount = 0;
    // Only a value being written goes out; the unread rest of a value being read has just been
    // dropped.
    if (writing)
        WriteValue(value);
}

void CProfileString::SelectEntry(const std::wstring& name)
{
    // Flushed before the name changes, or the held value would be stored under the new name.
    Flush();
    SetEntryName(name);
}

// Takes the next item off the front of the value: a,"b,c",d yields a, then b,c, then d. False
// means there is no item or an empty one, and callers treat both alike by using their default. The
// state stays at reading once the value is used up, so further reads fail until a flush instead of
// starting again from the first item.
bool CProfileString::ParseItemEscaped(std::wstring& item)
{
    item.clear();
    if (m_state == stateIdle) {
        m_state = stateReading;
        m_value = ReadValue();
    }
    if (m_value.empty())
        return false;

    const wchar_t separator = GetSeparator();
    const size_t n = m_value.size();
    const size_t quote = m_value.find(QUOTE);
    // An item is quoted only if nothing but spaces comes before the quote. A quote further on, as
    // in 5" disc, is taken as ordinary text.
    const bool quoted = quote != std::wstring::npos &&
                        m_value.find_first_not_of(L' ') == quote;
    if (quoted) {
        size_t i = quote + 1;
        while (i < n) {
            const wchar_t c = m_value[i];
            if (c == ESCAPE) {
                if (i + 1 < n) {
                    item += m_value[i + 1];
                    i += 2;
                } else {
                    item += c;
                    ++i;
                }
            } else if (c == QUOTE) {
                // Spaces after the closing quote and one separator go with the item. From "a" ,
                // "b" this leaves a space and "b", which the test above still sees as quoted.
                size_t next = i + 1;
                while (next < n && m_value[next] == L' ')
                    ++next;
                if (next < n && m_value[next] == separator)
                    ++next;
                m_value.erase(0, next);
                // An empty pair of quotes is used up, yet reported like a missing item.
                return !item.empty();
            } else {
                item += c;
                ++i;
            }
        }
        // Never closed: nothing of it is an item.
        m_value.clear();
        item.clear();
        return false;
    }

    // Unquoted text keeps its spaces; the number parsers trim them, ReadString does not.
    const size_t end = m_value.find(separator);
    if (end == std::wstring::npos) {
        item = m_value;
        m_value.clear();
    } else {
        item = m_value.substr(0, end);
        m_value.erase(0, end + 1);
    }
    return !item.empty();
}

// Adds one item in the form that ParseItemEscaped takes apart. The items a,b and 5" become
// "a,b","5?"" in the value.
void CProfileString::AppendItemEscaped(const std::wstring& item)
{
    // Only an idle object turns to writing, and it starts from an empty value, so the entry is
    // replaced and not extended. Items appended during a read would never reach WriteValue, hence
    // the flush needed in between.
    if (m_state == stateIdle) {
        m_state = stateWriting;
        m_itemCount = 0;
        m_value.clear();
    }
    const wchar_t separator = GetSeparator();
    // The count decides, not whether m_value is empty: an empty first item followed by b must give
    // ",b".
    if (m_itemCount > 0)
        m_value += separator;
    ++m_itemCount;

    const bool needsQuotes = item.find(separator) != std::wstring::npos ||
                             item.find(ESCAPE) != std::wstring::npos ||
                             item.find(QUOTE) != std::wstring::npos;
    if (!needsQuotes) {
        m_value += item;
        return;
    }
    m_value += QUOTE;
    for (wchar_t c : item) {
        if (c == QUOTE || c == ESCAPE)
            m_value += ESCAPE;
        m_value += c;
    }
    m_value += QUOTE;
}

// --- single values -----------------------------------------------------------

std::wstring CProfileString::FormatDouble(double value)
{
    // One spelling whatever the sign bit of the NaN; ParseDouble accepts it in any letter case.
    if (std::isnan(value))
        return L"NAN";
    // Same text as printf "%.18g" in the C locale: 18 significant digits are
    // enough for every double to read back exactly.
    char buffer[64];
    // The buffer is ample: a sign, 18 digits, a point and an exponent such as e-308 make 25
    // characters. The value 0.1 comes out as 0.100000000000000006.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, 18);
    return std::wstring(buffer, result.ptr);
}

bool CProfileString::ParseInt(const std::wstring& text, int& value)
{
    const std::wstring trimmed = Trimmed(text);
    if (trimmed.empty())
        return false;
    const wchar_t* begin = trimmed.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    const long number = std::wcstol(begin, &end, 10);
    // The whole text must be used up, so "12a" and "0x10" are refused. Where long is wider than
    // int, ERANGE does not catch 2147483648, hence the separate limits. On failure the caller's
    // value is left alone.
    if (end == begin || *end != L'\0' || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

bool CProfileString::ParseUnsigned64(const std::wstring& text, uint64_t& value)
{
    const std::wstring trimmed = Trimmed(text);
    // wcstoull would take a minus sign and wrap the number round.
    if (trimmed.empty() || trimmed[0] == L'-')
        return false;
    const wchar_t* begin = trimmed.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    const unsigned long long number = std::wcstoull(begin, &end, 10);
    if (end == begin || *end != L'\0' || errno == ERANGE)
        return false;
    value = number;
    return true;
}

bool CProfileString::ParseUnsigned(const std::wstring& text, uint32_t& value)
{
    uint64_t number = 0;
    // Beyond 32 bits this fails, where ParseUnsignedItem saturates: 4294967296 is refused here.
    if (!ParseUnsigned64(text, number) || number > UINT32_MAX)
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

bool CProfileString::ParseDouble(const std::wstring& text, double& value)
{
    const std::wstring trimmed = Trimmed(text);
    const bool negative = !trimmed.empty() && trimmed[0] == L'-';
    // Index of the first character after an optional sign, where a word such as "inf" would start.
    const size_t word = !trimmed.empty() && (trimmed[0] == L'-' || trimmed[0] == L'+') ? 1 : 0;
    if (EqualsIgnoringCase(trimmed, word, L"nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (EqualsIgnoringCase(trimmed, word, L"inf") || EqualsIgnoringCase(trimmed, word, L"infinity")) {
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    return ParseDecimal(trimmed, value);
}

bool CProfileString::ParseDecimal(const std::wstring& text, double& value)
{
    const std::wstring trimmed = Trimmed(text);
    // The C library would also take hexadecimal forms and words.
    if (!IsDecimalForm(trimmed))
        return false;
    const wchar_t* begin = trimmed.c_str();
    wchar_t* end = nullptr;
    // Plain wcstod follows the program's locale and, where that uses a decimal comma, would stop
    // at the point in "1.5".
    const double number = wcstod_l(begin, &end, CLocale());
    if (end == begin || *end != L'\0')
        return false;
    value = number;
    return true;
}

// --- item readers and writers ---------------------------------------------------

std::wstring CProfileString::ReadString(const std::wstring& defaultValue)
{
    std::wstring item;
    return ParseItemEscaped(item) ? item : defaultValue;
}

int CProfileString::ReadInt(int defaultValue)
{
    std::wstring item;
    int value = 0;
    // An item that is not a number is used up all the same, so the next read goes on with the item
    // after it.
    if (ParseItemEscaped(item) && ParseInt(item, value))
        return value;
    return defaultValue;
}

bool CProfileString::ReadBool(bool defaultValue)
{
    // The -1 falls into the default case, so a missing or unreadable item gives the caller's
    // default, as does any number other than 0 and 1.
    switch (ReadInt(-1)) {
    case 0:
        return false;
    case 1:
        return true;
    default:
        return defaultValue;
    }
}

double CProfileString::ReadDouble(double defaultValue)
{
    std::wstring item;
    double value = 0;
    if (ParseItemEscaped(item) && ParseDouble(item, value))
        return value;
    return defaultValue;
}

bool CProfileString::ReadUnsigned(uint64_t& value)
{
    std::wstring item;
    if (ParseItemEscaped(item) && ParseUnsigned64(item, value))
        return true;
    // A failed parse leaves the value untouched, so it is set to zero here.
    value = 0;
    return false;
}

void CProfileString::AppendString(const std::wstring& text)
{
    AppendItemEscaped(text);
}

void CProfileString::AppendInt(int value)
{
    AppendItemEscaped(std::to_wstring(value));
}

void CProfileString::AppendBool(bool value)
{
    AppendInt(value ? 1 : 0);
}

void CProfileString::AppendDouble(double value)
{
    AppendItemEscaped(FormatDouble(value));
}

void CProfileString::AppendUnsigned(uint32_t value)
{
    AppendItemEscaped(std::to_wstring(value));
}

void CProfileString::AppendUnsigned64(uint64_t value)
{
    AppendItemEscaped(std::to_wstring(value));
}

// --- whole values -------------------------------------------------------------

std::wstring CProfileString::GetString(const std::wstring& name, const std::wstring& defaultValue, bool writeBack)
{
    SelectEntry(name);
    const std::wstring result = ReadString(defaultValue);
    if (writeBack) {
        // Selecting again ends the read, which drops the remaining items and makes the object idle
        // for the append. An entry "5,7" read by GetInt with writeBack therefore ends up as "5".
        SelectEntry(name);
        AppendString(result);
    }
    return result;
}

int CProfileString::GetInt(const std::wstring& name, int defaultValue, bool writeBack)
{
    SelectEntry(name);
    const int result = ReadInt(defaultValue);
    if (writeBack) {
        SelectEntry(name);
        AppendInt(result);
    }
    return result;
}

bool CProfileString::GetBool(const std::wstring& name, bool defaultValue, bool writeBack)
{
    SelectEntry(name);
    const bool result = ReadBool(defaultValue);
    if (writeBack) {
        SelectEntry(name);
        AppendBool(result);
    }
    return result;
}

double CProfileString::GetDouble(const std::wstring& name, double defaultValue, bool writeBack)
{
    SelectEntry(name);
    const double result = ReadDouble(defaultValue);
    // SetDouble selects the entry again itself, so the read is ended here too.
    if (writeBack)
        SetDouble(name, result);
    return result;
}

uint32_t CProfileString::GetUnsigned(const std::wstring& name, uint32_t defaultValue, bool writeBack)
{
    SelectEntry(name);
    std::wstring item;
    uint32_t result = defaultValue;
    if (!ParseItemEscaped(item) || !ParseUnsigned(item, result))
        result = defaultValue;
    if (writeBack) {
        SelectEntry(name);
        AppendUnsigned(result);
    }
    return result;
}

void CProfileString::SetString(const std::wstring& name, const std::wstring& text)
{
    // The text is only held at first; it is stored by the next Flush or SelectEntry. Until then
    // further items can be appended to the same entry.
    SelectEntry(name);
    AppendString(text);
}

void CProfileString::SetInt(const std::wstring& name, int value)
{
    SelectEntry(name);
    AppendInt(value);
}

void CProfileString::SetBool(const std::wstring& name, bool value)
{
    SelectEntry(name);
    AppendBool(value);
}

void CProfileString::SetDouble(const std::wstring& name, double value)
{
    SelectEntry(name);
    AppendDouble(value);
}

// --- stream forms ---------------------------------------------------------------

CProfileString& CProfileString::operator>>(int& value)
{
    value = ReadInt(0);
    return *this;
}

CProfileString& CProfileString::operator>>(bool& value)
{
    // No default applies here: only 1 is true, and a missing, unreadable or other value is false.
    value = ReadInt(0) == 1;
    return *this;
}

CProfileString& CProfileString::operator>>(uint32_t& value)
{
    std::wstring item;
    // More lenient than GetUnsigned: "-1" reads as 4294967295 here, while GetUnsigned returns its
    // default.
    if (!ParseItemEscaped(item) || !ParseUnsignedItem(item, value))
        value = 0;
    return *this;
}

CProfileString& CProfileString::operator>>(double& value)
{
    value = ReadDouble(0.0);
    return *this;
}

CProfileString& CProfileString::operator>>(std::wstring& value)
{
    value = ReadString(std::wstring());
    return *this;
}

CProfileString& CProfileString::operator<<(int value)
{
    AppendInt(value);
    return *this;
}

CProfileString& CProfileString::operator<<(bool value)
{
    AppendBool(value);
    return *this;
}

CProfileString& CProfileString::operator<<(unsigned char value)
{
    // Stored as a number, not as a character: 65 is written as "65".
    AppendItemEscaped(std::to_wstring(static_cast<unsigned>(value)));
    return *this;
}

CProfileString& CProfileString::operator<<(unsigned short value)
{
    AppendItemEscaped(std::to_wstring(static_cast<unsigned>(value)));
    return *this;
}

CProfileString& CProfileString::operator<<(uint32_t value)
{
    AppendUnsigned(value);
    return *this;
}

CProfileString& CProfileString::operator<<(uint64_t value)
{
    AppendUnsigned64(value);
    return *this;
}

CProfileString& CProfileString::operator<<(double value)
{
    AppendDouble(value);
    return *this;
}

CProfileString& CProfileString::operator<<(const std::wstring& value)
{
    AppendString(value);
    return *this;
}

CProfileString& CProfileString::operator<<(const wchar_t* value)
{
    // A string cannot be built from a null pointer, so null becomes an empty item, which still
    // takes its place in the list.
    AppendString(value ? std::wstring(value) : std::wstring());
    return *this;
}

} // namespace qvx
