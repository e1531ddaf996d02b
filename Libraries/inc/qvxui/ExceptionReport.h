// The error dialog's texts, without windows: the plain-text report handed
// to the support action, the frames of the context trail, the lines of the
// problem and detail boxes and the line breaking of every text put into
// them.
#pragma once

#include <env/ContextScope.h>

#include <string>
#include <vector>

namespace qvxui {

struct SExceptionTexts {
    std::wstring problem; // the exception's problem text
    std::wstring title;   // problem, plus " - " and the detail when there is one
    std::wstring report;  // "Problem: " ..., "\nContext:", the entries, "\n\n"
    std::vector<std::wstring> descriptions; // one per frame, in trail order
    std::vector<std::wstring> contextLines; // "  file:line\n    description[ - value]"
};

// formatted: env::FormatException of the exception.
SExceptionTexts BuildExceptionTexts(const std::wstring& problem, const std::wstring& detail,
                                    const std::wstring& formatted, const env::CContextTrail& trail);

// Lines of a text for the boxes: cut at line feeds, carriage returns left
// out, a paragraph wrapped at the first white space after 60 characters with
// the indent of its first line on the continuation lines; a last empty line
// is removed.
std::vector<std::wstring> SplitIntoLines(const std::wstring& text);

// "There was a problem:", the problem indented by four, an empty line,
// "Context:", then frame k's description indented by 4 x (k + 1).
std::vector<std::wstring> ProblemBoxLines(const SExceptionTexts& texts);
// "Problem:", the title indented by four, an empty line, "Context:", the
// context lines.
std::vector<std::wstring> DetailBoxLines(const SExceptionTexts& texts);

} // namespace qvxui
