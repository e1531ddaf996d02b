/*
 * Converts wide text, held as one code point per wchar_t, to and from UTF-8, UTF-16, UTF-16LE
 * bytes and Windows-1252, and writes UTF-7. The byte forms of UTF-16 go through the char16_t pair
 * ToUtf16 and FromUtf16, and ToUtf7 feeds iconv with what ToUtf8 makes. Input that cannot be
 * represented is replaced rather than reported: U+FFFD in the Unicode forms, a question mark in
 * Windows-1252. Only ToUtf7 throws errors of its own. Case mapping shares one locale object, made
 * on first use.
 */
#include <plat/KeptObjects.h>
#include <plat/Text.h>

#include <array>
#include <cwctype>
#include <stdexcept>

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

namespace plat::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes one code point as one to four bytes. Surrogates and values above 0x10FFFF have no UTF-8
// form, so they are replaced first, which keeps the output valid. U+20AC takes the three-byte
// branch: 0x20AC >> 12 is 2, giving E2, then 82 and AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Code points of bytes 0x80..0x9F in Windows-1252; the five undefined bytes
// map to the C1 control of the same value, as Windows does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

std::string ToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = static_cast<char32_t>(text[i]);
        // A wide text that came from UTF-16 may still hold a surrogate pair.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            char32_t lo = static_cast<char32_t>(text[i + 1]);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. A half without its partner falls through and AppendUtf8 turns it into
                // U+FFFD.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// Splits the text at the characters of kDirect, which are copied as they are, and gives the runs
// between them to iconv. Plus, backslash and tilde are not in kDirect, so they reach the
// converter, which must encode them.
std::string ToUtf7(std::wstring_view text)
{
    const iconv_t converter = iconv_open("UTF-7", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("The C library has no UTF-7 converter");
    std::string out;
    // One run of characters that are not written directly, converted on its
    // own so that the converter closes its base64 shift at the run's end.
    const auto convertRun = [&](std::wstring_view run) {
        std::string in = ToUtf8(run);
        // Room for short runs, where the shift characters weigh most: a lone tilde is one byte in
        // and five out (+AH4-), and the buffer then has 11.
        std::string buffer(in.size() * 3 + 8, '\0');
        char* source = in.data();
        size_t sourceLeft = in.size();
        char* target = buffer.data();
        size_t targetLeft = buffer.size();
        const size_t done = iconv(converter, &source, &sourceLeft, &target, &targetLeft);
        // The call without input writes what the converter still holds and puts it back in its
        // initial state, so the next run starts unshifted.
        const size_t flushed = iconv(converter, nullptr, nullptr, &target, &targetLeft);
        if (done == static_cast<size_t>(-1) || flushed == static_cast<size_t>(-1)) {
            // The handle has no owner object, so it is closed by hand before the throw.
            iconv_close(converter);
            throw std::runtime_error("UTF-7 conversion failed");
        }
        out.append(buffer.data(), static_cast<size_t>(target - buffer.data()));
    };
    constexpr std::wstring_view kDirect = L"!\"#$%&*;<=>@[]^_`{|}";
    size_t runStart = 0;
    // Runs one step past the end, so that a run reaching the end of the text is converted too.
    // Empty text converts nothing.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && kDirect.find(text[i]) == std::wstring_view::npos)
            continue;
        if (i > runStart)
            convertRun(text.substr(runStart, i - runStart));
        if (i < text.size())
            out.push_back(static_cast<char>(text[i]));
        runStart = i + 1;
    }
    iconv_close(converter);
    return out;
}

// Decodes strictly but never fails: a malformed sequence becomes one U+FFFD and decoding goes on
// behind it.
std::wstring FromUtf8(std::string_view utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = p[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        // The smallest code point that needs this length. It rejects overlong forms: C0 80 decodes
        // to 0, below 0x80, and becomes U+FFFD.
        char32_t min = 0;
        if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; min = 0x80; }
        else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; min = 0x800; }
        else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; min = 0x10000; }
        else { out.push_back(kReplacement); ++i; continue; }
        int k = 1;
        for (; k < len && i + k < n; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            // Skips only the bytes that were accepted, so the byte that broke the sequence is read
            // afresh: E2 82 41 gives U+FFFD and then the letter A.
            i += static_cast<size_t>(k);
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += static_cast<size_t>(len);
    }
    return out;
}

// Surrogate values already in the text pass through unchanged, unlike in ToUtf8, which lets
// FromUtf16 results be written back unit for unit.
std::u16string ToUtf16(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto cp = static_cast<char32_t>(wc);
        if (cp > 0x10FFFF)
            cp = kReplacement;
        if (cp >= 0x10000) {
            // 0x1F600 leaves 0xF600 here: the upper ten bits, 0x3D, give D83D and the lower ten,
            // 0x200, give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::wstring FromUtf16(std::u16string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        // A lone surrogate is kept as it is, so stored texts round-trip.
        out.push_back(static_cast<wchar_t>(cp));
    }
    return out;
}

// Low byte first whatever the machine's byte order, with no byte order mark or terminator added:
// U+20AC becomes AC 20.
std::string ToUtf16LE(std::wstring_view text)
{
    std::u16string u = ToUtf16(text);
    std::string out;
    out.resize(u.size() * 2);
    for (size_t i = 0; i < u.size(); ++i) {
        out[2 * i] = static_cast<char>(u[i] & 0xFF);
        out[2 * i + 1] = static_cast<char>(u[i] >> 8);
    }
    return out;
}

// Units are put together from single bytes, so the data needs no alignment. An odd last byte is
// ignored.
std::wstring FromUtf16LE(const void* bytes, size_t byteCount)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::u16string u(byteCount / 2, u'\0');
    for (size_t i = 0; i < u.size(); ++i)
        u[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    return FromUtf16(u);
}

std::string ToAnsi(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto cp = static_cast<char32_t>(wc);
        // In these ranges the Windows-1252 byte equals the code point. The rest is searched for in
        // the table, where the index gives the byte: U+20AC is at 0 and becomes 0x80.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        char c = '?';
        for (size_t k = 0; k < kCp1252High.size(); ++k) {
            if (kCp1252High[k] == cp) {
                c = static_cast<char>(0x80 + k);
                break;
            }
        }
        out.push_back(c);
    }
    return out;
}

// Every byte has a distinct character, so ToAnsi restores the same bytes.
std::wstring FromAnsi(std::string_view ansi)
{
    std::wstring out;
    out.reserve(ansi.size());
    for (char c : ansi) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F)
            out.push_back(static_cast<wchar_t>(kCp1252High[b - 0x80]));
        else
            out.push_back(static_cast<wchar_t>(b));
    }
    return out;
}

namespace {
// Case mapping must not depend on the process locale (a program that never
// calls setlocale runs in "C", where only ASCII has case).
locale_t InvariantLocale()
{
    // Kept for the run; a shared library unloaded on request gives it back.
    static locale_t loc = [] {
        // C.UTF-8 knows case beyond ASCII. Where the system lacks it, the plain C locale still
        // maps ASCII letters.
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (!l)
            l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
        if (l)
            module::KeepUntilUnload(l, [](void* p) { freelocale(static_cast<locale_t>(p)); });
        return l;
    }();
    return loc;
}
} // namespace

// Maps character by character, so the length stays the same and no letter expands into two.
std::wstring ToUpper(std::wstring_view text)
{
    std::wstring out(text);
    locale_t loc = InvariantLocale();
    for (auto& c : out)
        c = static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), loc));
    return out;
}

std::wstring ToLower(std::wstring_view text)
{
    std::wstring out(text);
    locale_t loc = InvariantLocale();
    for (auto& c : out)
        c = static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), loc));
    return out;
}

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::wstring::npos) {
        text.replace(pos, from.size(), to);
        // Continues behind the inserted text, so a replacement that contains the search text is
        // not replaced again: a to aa turns aba into aabaa.
        pos += to.size();
    }
}

} // namespace plat::text
