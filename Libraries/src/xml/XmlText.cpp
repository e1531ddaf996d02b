#include <xml/XmlText.h>

namespace xml {
namespace {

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

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::wstring::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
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
    switch (newlineMode) {
    case 1:
        ReplaceAll(out, L"\r\n", L"\n");
        break;
    case 0:
    case 2:
        ReplaceAll(out, L"\r\n", L"&#10;");
        ReplaceAll(out, L"\n", L"&#10;");
        break;
    case 3:
        if (escapeQuotes)
            ReplaceAll(out, L"\n", L"&#10;");
        ReplaceAll(out, L"\r", L"&#xD;");
        break;
    case 4:
        ReplaceAll(out, L"\r", L"&#xD;");
        ReplaceAll(out, L"\n", L"&#10;");
        break;
    default:
        break;
    }
    ReplaceAll(out, L"\t", L"&#09;");
    return out;
}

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
    stream << std::wstring(static_cast<size_t>(IndentLevel(stream)), L' ') << L"<!-- " << comment << L" -->\n";
    return stream;
}

} // namespace xml
