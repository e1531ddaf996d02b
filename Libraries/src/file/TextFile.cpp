// Text files read as wide streams in the encoding found at their start
// (file/Utf.h): the detection, and a conversion facet per encoding that
// the stream decodes through.
#include <file/Utf.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <winx/ErrorText.h>

#include <array>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <locale>
#include <string_view>

namespace file {
namespace {

constexpr const wchar_t* kTextFileSource = L"Utf";
constexpr char32_t kTextFileReplacement = 0xFFFD;

// Bytes to characters for one encoding. Malformed input never fails the
// stream: each byte that cannot start or continue a character becomes
// U+FFFD. A file that ends inside a character ends as the whole-text
// decoding ends it: a last odd byte of UTF-16 is dropped, a cut UTF-8
// sequence or surrogate pair is U+FFFD. (Left to the stream, a cut
// character at the end is a read failure.) To see the end, the decoder
// counts the bytes it has consumed in the conversion state, which is its
// own to keep, against the file's size when it was opened. Reading only:
// the stream is never written through it.
class CTextFileDecoder final : public std::codecvt<wchar_t, char, std::mbstate_t> {
public:
    CTextFileDecoder(TextFileFormat format, uint64_t fileSize) : m_format(format), m_fileSize(fileSize)
    {
        if (format == TextFileFormat::Ansi) {
            for (int b = 0; b < 256; ++b) {
                const char c = static_cast<char>(b);
                const std::wstring w = plat::text::FromAnsi(std::string_view(&c, 1));
                m_ansi[static_cast<size_t>(b)] = w.size() == 1 ? w[0] : static_cast<wchar_t>(kTextFileReplacement);
            }
        }
    }

protected:
    result do_in(state_type& state, const extern_type* from, const extern_type* fromEnd,
                 const extern_type*& fromNext, intern_type* to, intern_type* toEnd,
                 intern_type*& toNext) const override
    {
        const auto* p = reinterpret_cast<const uint8_t*>(from);
        const auto* end = reinterpret_cast<const uint8_t*>(fromEnd);
        const uint64_t offset = ConsumedBytes(state);
        const bool endOfFile = offset + static_cast<uint64_t>(end - p) >= m_fileSize;
        while (p < end && to < toEnd) {
            char32_t c = 0;
            size_t used = DecodeOne(p, end, c);
            if (used == 0) {
                if (!endOfFile)
                    break; // the character goes on in the next block
                used = static_cast<size_t>(end - p);
                if (m_format == TextFileFormat::Utf16BigEndian || m_format == TextFileFormat::Utf16LittleEndian) {
                    if (used == 1) {
                        p = end; // a last odd byte carries no character
                        break;
                    }
                }
                c = kTextFileReplacement;
            }
            *to++ = static_cast<wchar_t>(c);
            p += used;
        }
        SetConsumedBytes(state, offset + static_cast<uint64_t>(p - reinterpret_cast<const uint8_t*>(from)));
        fromNext = reinterpret_cast<const extern_type*>(p);
        toNext = to;
        return p < end ? partial : ok;
    }

    result do_out(state_type&, const intern_type* from, const intern_type*, const intern_type*& fromNext,
                  extern_type* to, extern_type*, extern_type*& toNext) const override
    {
        fromNext = from;
        toNext = to;
        return error;
    }

    result do_unshift(state_type&, extern_type* to, extern_type*, extern_type*& toNext) const override
    {
        toNext = to;
        return noconv;
    }

    int do_encoding() const noexcept override { return 0; }
    bool do_always_noconv() const noexcept override { return false; }

    int do_length(state_type&, const extern_type* from, const extern_type* fromEnd, size_t max) const override
    {
        const auto* p = reinterpret_cast<const uint8_t*>(from);
        const auto* end = reinterpret_cast<const uint8_t*>(fromEnd);
        for (size_t n = 0; n < max && p < end; ++n) {
            char32_t c = 0;
            const size_t used = DecodeOne(p, end, c);
            if (used == 0)
                break;
            p += used;
        }
        return static_cast<int>(p - reinterpret_cast<const uint8_t*>(from));
    }

    int do_max_length() const noexcept override { return 4; }

private:
    static_assert(sizeof(state_type) >= sizeof(uint64_t), "the conversion state holds the byte count");
    static uint64_t ConsumedBytes(const state_type& state)
    {
        uint64_t n = 0;
        std::memcpy(&n, &state, sizeof n);
        return n;
    }
    static void SetConsumedBytes(state_type& state, uint64_t n) { std::memcpy(&state, &n, sizeof n); }

    // One character from p; the bytes it took, 0 when it is cut off at end.
    size_t DecodeOne(const uint8_t* p, const uint8_t* end, char32_t& c) const
    {
        switch (m_format) {
        case TextFileFormat::Utf16BigEndian:
        case TextFileFormat::Utf16LittleEndian:
            return DecodeUtf16(p, end, m_format == TextFileFormat::Utf16BigEndian, c);
        case TextFileFormat::Utf8Bom:
        case TextFileFormat::Utf8:
            return DecodeUtf8(p, end, c);
        case TextFileFormat::Ansi:
            break;
        }
        c = static_cast<char32_t>(m_ansi[*p]);
        return 1;
    }

    static size_t DecodeUtf8(const uint8_t* p, const uint8_t* end, char32_t& c)
    {
        const uint8_t b = *p;
        size_t length = 0;
        char32_t min = 0;
        if (b < 0x80) {
            c = b;
            return 1;
        }
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            min = 0x80;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            min = 0x800;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            min = 0x10000;
            c = b & 0x07;
        } else {
            c = kTextFileReplacement;
            return 1;
        }
        for (size_t i = 1; i < length; ++i) {
            if (p + i >= end)
                return 0;
            if ((p[i] & 0xC0) != 0x80) {
                c = kTextFileReplacement;
                return i; // the byte that broke the sequence starts the next
            }
            c = (c << 6) | (p[i] & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = kTextFileReplacement;
        return length;
    }

    static size_t DecodeUtf16(const uint8_t* p, const uint8_t* end, bool bigEndian, char32_t& c)
    {
        const auto unit = [bigEndian](const uint8_t* q) {
            return static_cast<char32_t>(bigEndian ? (q[0] << 8) | q[1] : (q[1] << 8) | q[0]);
        };
        if (end - p < 2)
            return 0;
        c = unit(p);
        if (c < 0xD800 || c > 0xDFFF)
            return 2;
        if (c >= 0xDC00) {
            c = kTextFileReplacement;
            return 2;
        }
        if (end - p < 4)
            return 0;
        const char32_t low = unit(p + 2);
        if (low < 0xDC00 || low > 0xDFFF) {
            c = kTextFileReplacement;
            return 2;
        }
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        return 4;
    }

    TextFileFormat m_format;
    uint64_t m_fileSize;
    std::array<wchar_t, 256> m_ansi {};
};

// Reads the byte-order mark through the stream's decoding: one U+FEFF.
void SkipTextFileMark(std::wifstream& stream, int line)
{
    if (stream.get() != static_cast<std::wifstream::int_type>(0xFEFF))
        throw env::CExceptionUser(L"Expected BOM character missing", L"", kTextFileSource, line);
}

} // namespace

TextFileFormat DetectTextFileFormat(const std::wstring& path)
{
    env::CContextScope scope(L"Detecting file format", L"", kTextFileSource, 85);
    std::ifstream in(std::filesystem::path(plat::text::ToUtf8(path)), std::ios::binary);
    if (!in.is_open())
        throw env::CExceptionUser(L"File not opened correctly", winx::GetLastErrorText(), kTextFileSource, 88);
    in.exceptions(std::ios::badbit);

    std::vector<uint8_t> bytes;
    const auto next = [&in, &bytes] {
        const int b = in.get();
        if (b != std::char_traits<char>::eof())
            bytes.push_back(static_cast<uint8_t>(b));
        return b;
    };
    const int first = next();
    if (first == 0xEF && next() == 0xBB && next() == 0xBF)
        return TextFileFormat::Utf8Bom;
    if (first == 0xFE && next() == 0xFF)
        return TextFileFormat::Utf16BigEndian;
    if (first == 0xFF && next() == 0xFE)
        return TextFileFormat::Utf16LittleEndian;
    // The bytes that began no mark are text like the ones after them: a
    // file opening with an accented letter is judged with its first byte.
    char more[2048];
    in.read(more, sizeof more);
    bytes.insert(bytes.end(), more, more + in.gcount());
    return LooksLikeUtf8(bytes.data(), bytes.size()) ? TextFileFormat::Utf8 : TextFileFormat::Ansi;
}

void OpenTextFile(std::wifstream& stream, const std::wstring& path)
{
    env::CContextScope scope(L"Opening text file", env::FormatNamedValue(L"fn", path), kTextFileSource, 271);
    if (stream.is_open())
        stream.close();
    const TextFileFormat format = DetectTextFileFormat(path);
    // The decoding is in place before the first byte is read.
    std::error_code ec;
    const std::filesystem::path native(plat::text::ToUtf8(path));
    const uintmax_t size = std::filesystem::file_size(native, ec);
    stream.imbue(std::locale(stream.getloc(), new CTextFileDecoder(format, ec ? 0 : static_cast<uint64_t>(size))));
    const bool utf16 = format == TextFileFormat::Utf16BigEndian || format == TextFileFormat::Utf16LittleEndian;
    stream.open(native, utf16 ? std::ios::in | std::ios::binary : std::ios::in);
    if (!stream.is_open())
        throw env::CExceptionUser(L"File not opened correctly", winx::GetLastErrorText(), kTextFileSource, 279);
    stream.exceptions(std::ios::badbit);
    switch (format) {
    case TextFileFormat::Utf8Bom:
        SkipTextFileMark(stream, 289);
        break;
    case TextFileFormat::Utf16BigEndian:
        SkipTextFileMark(stream, 301);
        break;
    case TextFileFormat::Utf16LittleEndian:
        SkipTextFileMark(stream, 308);
        break;
    case TextFileFormat::Ansi:
    case TextFileFormat::Utf8:
        break;
    }
}

std::string ToUtf8(const std::wstring& text) { return plat::text::ToUtf8(text); }

std::string ToUtf7(const std::wstring& text) { return plat::text::ToUtf7(text); }

} // namespace file
