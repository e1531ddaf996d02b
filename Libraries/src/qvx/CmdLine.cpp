/*
 * Splits a command line into tokens and hands out options of one letter. Every constructor fills
 * the token list and then moves its first token into the program path. GetOption finds an option
 * and removes it together with its value, so asking again for the same letter finds the next one,
 * and the tokens left at the end are those nobody asked for. The typed getters all go through
 * GetOption and then convert the text.
 */
#include <qvx/CmdLine.h>

#include <plat/Text.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <locale.h>
#include <utility>

namespace qvx {

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

wchar_t Upper(wchar_t c)
{
    return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}

} // namespace

CCmdLine::CCmdLine()
{
    // The kernel keeps the arguments as the program received them, each
    // ending in a zero byte; the shell has already done the splitting.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    // Read to the end through iterators, because files under /proc do not report a usable size. If
    // the file cannot be opened, there are no tokens and no program path.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    while (start < bytes.size()) {
        // An empty argument is kept as an empty token: "app", zero, zero, "/n5", zero gives the
        // three tokens "app", "" and "/n5".
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        m_tokens.push_back(plat::text::FromUtf8(std::string_view(bytes).substr(start, end - start)));
        start = end + 1;
    }
    TakeProgramPath();
}

CCmdLine::CCmdLine(const std::wstring& text)
{
    const size_t n = text.size();
    size_t i = 0;
    while (true) {
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i >= n)
            break;
        std::wstring token;
        // The text "a b"c gives two tokens, a b and c, while x"a b"c starts without a quote and
        // stays one token, xa bc. A quote that is never closed runs to the end of the text.
        if (text[i] == L'"') {
            // A token opened by a quote ends at the closing quote, even when
            // no blank follows.
            const size_t close = text.find(L'"', i + 1);
            const size_t end = close == std::wstring::npos ? n : close;
            token = text.substr(i + 1, end - i - 1);
            i = close == std::wstring::npos ? n : close + 1;
        } else {
            while (i < n && !IsBlank(text[i])) {
                if (text[i] == L'"') {
                    const size_t close = text.find(L'"', i + 1);
                    const size_t end = close == std::wstring::npos ? n : close;
                    token += text.substr(i + 1, end - i - 1);
                    i = close == std::wstring::npos ? n : close + 1;
                } else {
                    token += text[i++];
                }
            }
        }
        m_tokens.push_back(std::move(token));
    }
    TakeProgramPath();
}

CCmdLine::CCmdLine(std::vector<std::wstring> tokens) : m_tokens(std::move(tokens))
{
    TakeProgramPath();
}

CCmdLine::~CCmdLine() = default;

// The first token is taken without a test, so a text or list given to a constructor must start
// with the program.
void CCmdLine::TakeProgramPath()
{
    if (m_tokens.empty())
        return;
    m_programPath = m_tokens.front();
    m_tokens.erase(m_tokens.begin());
}

// For the letter n, the forms "/n5", "/n:5", "/n 5" and "/n: 5" all give "5"; a dash and either
// case work too. Only the first letter is compared, so "/name" gives "ame". When nothing is found,
// the value and the tokens stay as they were.
bool CCmdLine::GetOption(std::wstring& value, wchar_t letter)
{
    const wchar_t wanted = Upper(letter);
    for (size_t i = 0; i < m_tokens.size(); ++i) {
        const std::wstring& token = m_tokens[i];
        if (token.size() < 2 || (token[0] != L'/' && token[0] != L'-') || Upper(token[1]) != wanted)
            continue;
        if (token.size() > 2 && token[2] != L':') {
            value = token.substr(2);
            m_tokens.erase(m_tokens.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
        if (token.size() > 3) {
            value = token.substr(3);
            m_tokens.erase(m_tokens.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
        // The value is the next token, whatever it looks like; without one
        // this token is no option.
        if (i + 1 < m_tokens.size()) {
            value = m_tokens[i + 1];
            // Erases two tokens, the option and its value, so that the value is not later taken
            // for an argument of its own.
            m_tokens.erase(m_tokens.begin() + static_cast<std::ptrdiff_t>(i),
                           m_tokens.begin() + static_cast<std::ptrdiff_t>(i + 2));
            return true;
        }
    }
    return false;
}

bool CCmdLine::GetString(std::wstring& value, wchar_t letter)
{
    std::wstring found;
    if (!GetOption(found, letter))
        return false;
    value = found;
    return true;
}

namespace {

// ZerosOnly is kept apart from Empty because stripping the zeros leaves no digits in both cases,
// yet "000" is a valid 0 and "" or "-" is no number.
enum class Digits { Empty, ZerosOnly, Number };

// Commas are thousands separators and go. Leading zeros go too, so that no
// number is read as octal; a zero that starts a hexadecimal prefix stays,
// and so does a sign in front.
Digits PrepareDigits(const std::wstring& text, std::wstring& digits)
{
    digits.clear();
    for (wchar_t c : text) {
        if (c != L',')
            digits += c;
    }
    if (digits.empty())
        return Digits::Empty;
    const size_t start = digits[0] == L'-' || digits[0] == L'+' ? 1 : 0;
    size_t skip = start;
    // "-0012" becomes "-12", "00x1F" becomes "0x1F" and "0.5" becomes ".5", which the conversion
    // to double still accepts.
    while (skip < digits.size() && digits[skip] == L'0' &&
           !(skip + 1 < digits.size() && (digits[skip + 1] == L'x' || digits[skip + 1] == L'X')))
        ++skip;
    digits.erase(start, skip - start);
    if (digits.size() == start)
        return skip > start ? Digits::ZerosOnly : Digits::Empty;
    return Digits::Number;
}

} // namespace

bool CCmdLine::ParseNumber(const std::wstring& text, long long minimum, long long maximum, long long& number)
{
    number = 0;
    std::wstring digits;
    switch (PrepareDigits(text, digits)) {
    case Digits::Empty:
        return false;
    case Digits::ZerosOnly:
        return true;
    case Digits::Number:
        break;
    }
    const wchar_t* begin = digits.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    // Base 0 lets the prefix choose, so "0x1F" gives 31 and "12" gives 12.
    const long long parsed = std::wcstoll(begin, &end, 0);
    // Refuses text without digits, text with anything after the number such as "12a", and numbers
    // that overflow or lie outside the range. The result is then still the 0 set at the top.
    if (end == begin || *end != L'\0' || errno == ERANGE || parsed < minimum || parsed > maximum)
        return false;
    number = parsed;
    return true;
}

bool CCmdLine::GetNumber(int& value, wchar_t letter)
{
    std::wstring text;
    if (!GetOption(text, letter))
        return false;
    long long number = 0;
    const bool ok = ParseNumber(text, INT32_MIN, INT32_MAX, number);
    // Stored even when parsing failed, so a bad number leaves 0, while a missing option leaves the
    // caller's value alone. Both return false, and the bad option has been removed from the
    // tokens.
    value = static_cast<int>(number);
    return ok;
}

bool CCmdLine::GetDouble(double& value, wchar_t letter)
{
    std::wstring text;
    if (!GetOption(text, letter))
        return false;
    // From here on the option has been found, so a text that is no number leaves 0 in the caller's
    // value.
    value = 0;
    std::wstring digits;
    switch (PrepareDigits(text, digits)) {
    case Digits::Empty:
        return false;
    case Digits::ZerosOnly:
        return true;
    case Digits::Number:
        break;
    }
    // Command lines are written the same in every language: the C locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const wchar_t* begin = digits.c_str();
    wchar_t* end = nullptr;
    const double parsed = wcstod_l(begin, &end, cLocale);
    // The test for a finite value refuses "inf" and "nan" as well as numbers too large for a
    // double, such as "1e999".
    if (end == begin || *end != L'\0' || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

} // namespace qvx
