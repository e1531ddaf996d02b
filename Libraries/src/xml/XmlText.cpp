/*
 * Escapes text for XML output and keeps writer settings inside the output stream itself. The
 * settings live in iword slots, so they belong to one stream and start at 0 until a caller assigns
 * through the returned reference.
 */
#include <xml/XmlText.h>

#include <plat/Text.h>

namespace xml {
namespace {

// Every xalloc call yields a new index, so the static keeps the one index that all streams share
// for this setting.
int IndentSlot()
{
    static const int slot = std::ios_base::xalloc();
    return slot;
}

int NewlineSlot()
{
    static const int slot = std::ios_base::xalloc();
    return slot;
}

int EmptyElementsSlot()
{
    static const int slot = std::ios_base::xalloc();
    return slot;
}

} // namespace

std::wstring Escape(const std::wstring& text, bool escapeQuotes, int newlineMode)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"':
            if (escapeQuotes) out += L"&quot;"; else out.push_back(c);
            break;
        case L'\'':
            if (escapeQuotes) out += L"&apos;"; else out.push_back(c);
            break;
        default:
            out.push_back(c);
        }
    }
    // Line breaks are replaced after the loop, or the ampersand of &#10; would itself be escaped.
    // For a, CR, LF, b: mode 1 leaves a bare LF, modes 0 and 2 give a&#10;b, and mode 4 gives
    // a&#xD;&#10;b. Mode 3 equals mode 4 with escapeQuotes, otherwise it keeps the LF raw.
    switch (newlineMode) {
    case 1:
        plat::text::ReplaceAll(out, L"\r\n", L"\n");
        break;
    case 0:
    case 2:
        plat::text::ReplaceAll(out, L"\r\n", L"&#10;");
        plat::text::ReplaceAll(out, L"\n", L"&#10;");
        break;
    case 3:
        if (escapeQuotes)
            plat::text::ReplaceAll(out, L"\n", L"&#10;");
        plat::text::ReplaceAll(out, L"\r", L"&#xD;");
        break;
    case 4:
        plat::text::ReplaceAll(out, L"\r", L"&#xD;");
        plat::text::ReplaceAll(out, L"\n", L"&#10;");
        break;
    default:
        break;
    }
    plat::text::ReplaceAll(out, L"\t", L"&#09;");
    return out;
}

// Assign through the reference at once: a later iword call for another slot may invalidate it.
long& IndentLevel(std::wostream& stream)
{
    return stream.iword(IndentSlot());
}

long& NewlineMode(std::wostream& stream)
{
    return stream.iword(NewlineSlot());
}

long& WriteEmptyElements(std::wostream& stream)
{
    return stream.iword(EmptyElementsSlot());
}

std::wostream& WriteComment(std::wostream& stream, const std::wstring& comment)
{
    // The indent level must not be negative, since it is cast to an unsigned length.
    stream << std::wstring(static_cast<size_t>(IndentLevel(stream)), L' ') << L"<!-- " << comment << L" -->\n";
    return stream;
}

} // namespace xml
