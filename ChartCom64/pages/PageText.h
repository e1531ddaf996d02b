// The small text operations the page and paragraph builders share: the
// title of a page, the name element that marks feature names inside page
// texts, conversions between the pages' HTML and plain text, a one-line
// summary of a long text, the numbers written in an attribute text, a
// case-blind prefix test and the text of a file shown on a page. None of
// them keeps state.
#pragma once

#include <string>
#include <vector>

namespace s57 {

// The text between the first "<title>" and the next "</title>", trimmed
// of white space; empty when either tag is missing.
std::wstring PageTitle(const std::wstring& html);

// "<QuarvaneName>" + name + "</QuarvaneName>"; an empty name stays empty.
std::wstring NameElement(const std::wstring& name);
// Removes from every text of the list every name element (tags included)
// that occurs in html.
void RemoveNameElements(std::vector<std::wstring>& texts, const std::wstring& html);

// The page's text without its tags: "<br>", "<br/>" and "</p>" end a line,
// the character references the pages carry ("&nbsp;" as a blank, "&amp;",
// "&lt;", "&gt;", "&quot;", "&#39;" and numeric ones) are decoded once, and
// white space at both ends is removed.
std::wstring HtmlToPlainText(const std::wstring& html);
// Plain text as page text that keeps its indentation and line breaks: at
// the start of a line a TAB is four and a blank two non-breaking spaces,
// later each is one blank; LF gives "<br />", CR is dropped. The text is
// copied as it is otherwise: escape chart text before.
std::wstring PlainTextToHtml(const std::wstring& text);

// The text on one line (TAB, CR, LF as blanks) with at most 40 non-blank
// characters, cut at the first white space after the limit and ended by
// "..." when anything was cut; trimmed.
std::wstring Abbreviate(const std::wstring& text);

// Every run of "0123456789.-" in the text, in order, read as a number: a
// run that is not wholly one number (or lies beyond the double range)
// counts as 0.
std::vector<double> NumbersInText(const std::wstring& text);

// Whether the text begins, ignoring case, with the prefix trimmed of CR,
// TAB, LF and blanks; an empty prefix matches every text.
bool StartsWithTrimmed(const std::wstring& prefix, const std::wstring& text);

// The file:// URL of an absolute path, its UTF-8 bytes percent-encoded but
// for letters, digits, "-", ".", "_", "~" and "/": what a page puts into a
// src or href attribute (a page handed to a view as text has no base that
// a bare path could be resolved against).
std::wstring FileUrl(const std::wstring& path);

// n written with "%d".
std::wstring IntToText(int n);

// The file's text, decoded by its content (StringFromFile); a file that
// cannot be read gives "Failed to read file " and the path, and the steps
// the failure left on the thread's context trail are dropped. Never throws
// for the file.
std::wstring ReadTextFile(const std::wstring& path);

}  // namespace s57
