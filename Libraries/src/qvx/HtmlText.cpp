/*
 * Fills an HTML page template: colour placeholders are replaced first, then the body and title
 * elements are swapped for the caller's content. CHtmlPageTemplate::Build drives the sequence,
 * passing the page through ReplaceHtmlColours and then twice through ReplaceHtmlElement, which
 * uses WrapInHtmlElement for the new element. These helpers return new strings, so the stored
 * template can be used again. EscapeHtml stands apart from that path: Build takes body and title
 * as markup.
 */
#include <qvx/HtmlText.h>

#include <plat/Text.h>

#include <cwchar>

std::wstring ColourToHtml(COLORREF colour)
{
    // A COLORREF holds red in its lowest byte, while HTML puts red first. 0x0000FF therefore has r
    // = 255 and becomes "#ff0000".
    const unsigned r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"#%06x", r * 65536 + g * 256 + b);
    return buffer;
}

std::wstring ReplaceHtmlColours(const std::wstring& html, COLORREF text, COLORREF link, COLORREF background)
{
    std::wstring out = html;
    // The leading asterisk keeps "*link_colour" from matching inside "*visited_link_colour", so
    // the order of these calls does not matter.
    plat::text::ReplaceAll(out, L"*text_colour", ColourToHtml(text));
    plat::text::ReplaceAll(out, L"*link_colour", ColourToHtml(link));
    plat::text::ReplaceAll(out, L"*visited_link_colour", ColourToHtml(link));
    plat::text::ReplaceAll(out, L"*active_link_colour", ColourToHtml(link));
    plat::text::ReplaceAll(out, L"*hover_link_colour", ColourToHtml(link));
    plat::text::ReplaceAll(out, L"*background_colour", ColourToHtml(background));
    return out;
}

std::wstring WrapInHtmlElement(const std::wstring& tag, const std::wstring& content)
{
    const std::wstring open = L"<" + tag + L">";
    // Content that already starts with the tag, in either case, is returned as it is, so the
    // element is not nested in itself.
    if (content.size() >= open.size() &&
        plat::text::ToLower(content.substr(0, open.size())) == plat::text::ToLower(open))
        return content;
    return open + content + L"</" + tag + L">";
}

std::wstring ReplaceHtmlElement(const std::wstring& html, const std::wstring& tag, const std::wstring& content)
{
    // Empty content keeps the template's own element.
    if (content.empty())
        return html;
    const std::wstring open = L"<" + tag + L">";
    const std::wstring close = L"</" + tag + L">";
    const size_t p = html.find(open);
    const size_t q = html.find(close);
    if (p == std::wstring::npos || q == std::wstring::npos || p >= q)
        return html;
    return html.substr(0, p) + WrapInHtmlElement(tag, content) + html.substr(q + close.size());
}

std::wstring EscapeHtml(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    // One pass over the input, so the ampersand of an entity just written is not escaped again.
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        case L'\'': out += L"&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::wstring CHtmlPageTemplate::Build(const std::wstring& body, const std::wstring& title) const
{
    // Colours go first, so placeholder names occurring in the caller's body or title stay
    // untouched.
    std::wstring page = ReplaceHtmlColours(m_html, m_text, m_link, m_background);
    page = ReplaceHtmlElement(page, L"body", body);
    return ReplaceHtmlElement(page, L"title", title);
}
