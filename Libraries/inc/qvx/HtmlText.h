// The text layer of the feature pages: a page template whose colour
// placeholders and body and title elements are filled in, the helpers
// behind it, and the escaping every page builder applies to chart texts
// before they go into a page (the template helpers themselves insert their
// texts unchanged: callers pass finished HTML).
#pragma once

#include <cstdint>
#include <string>

using COLORREF = uint32_t; // 0x00BBGGRR

// "#rrggbb" in lower-case hexadecimal.
std::wstring ColourToHtml(COLORREF colour);
std::wstring ReplaceHtmlColours(const std::wstring& html, COLORREF text, COLORREF link, COLORREF background);
// html with the first <tag>...</tag> replaced by the content (wrapped in the
// element unless it already starts with it); unchanged when the content is
// empty or the element is not found in that order.
std::wstring ReplaceHtmlElement(const std::wstring& html, const std::wstring& tag, const std::wstring& content);
std::wstring WrapInHtmlElement(const std::wstring& tag, const std::wstring& content);
// A text from a chart or a user made safe for HTML: & < > " ' escaped.
std::wstring EscapeHtml(const std::wstring& text);

class CHtmlPageTemplate {
public:
    CHtmlPageTemplate(std::wstring html, COLORREF text, COLORREF link, COLORREF background)
        : m_html(std::move(html)), m_text(text), m_link(link), m_background(background) {}

    std::wstring Build(const std::wstring& body, const std::wstring& title) const;

private:
    std::wstring m_html;
    COLORREF m_text, m_link, m_background;
};
