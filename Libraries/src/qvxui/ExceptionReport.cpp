/*
 * Turns a caught problem and its context trail into plain text for display. BuildExceptionTexts
 * collects the pieces once: title, one-string report, bare descriptions and two-line context
 * entries. ProblemBoxLines and DetailBoxLines lay these out as lines, the first from the
 * descriptions, the second from the entries with source position and value. Both wrap through
 * SplitIntoLines, while the report string stays unwrapped.
 */
#include <qvxui/ExceptionReport.h>

#include <plat/LocaleNumberFormat.h>

#include <cwctype>

namespace qvxui {

namespace {

constexpr const wchar_t* kReportUnit = L"ExceptionDlg.cpp";
constexpr int kContextLine = 210;
constexpr int kNoContextLine = 212;
constexpr int kThereWasLine = 300;
constexpr int kProblemLine = 320;

std::wstring ContextHeading() { return env::TranslateText(L"Context:", kReportUnit, kContextLine); }
std::wstring NoContext() { return env::TranslateText(L"<< No context available >>", kReportUnit, kNoContextLine); }

bool IsBlankLine(const std::wstring& line)
{
    for (wchar_t c : line)
        if (!std::iswspace(wint_t(c)))
            return false;
    return true;
}

void AddIndented(std::vector<std::wstring>& out, const std::wstring& text, size_t indent)
{
    for (const std::wstring& line : SplitIntoLines(text))
        out.push_back(std::wstring(indent, L' ') + line);
}

} // namespace

SExceptionTexts BuildExceptionTexts(const std::wstring& problem, const std::wstring& detail,
                                    const std::wstring& formatted, const env::CContextTrail& trail)
{
    SExceptionTexts t;
    t.problem = problem;
    t.title = detail.empty() ? problem : problem + L" - " + detail;
    t.report = L"Problem: " + formatted + L"\n" + ContextHeading();
    if (trail.empty())
        t.report += L"\n    " + NoContext();
    for (const env::CContextTrailEntry& e : trail) {
        t.descriptions.push_back(e.description);
        // The newline inside the entry matters: through it, SplitIntoLines puts position and
        // description on separate lines in DetailBoxLines.
        std::wstring line = L"  " + e.sourceFile + L":" + plat::locale::FormatIntegerForLocale(e.line) + L"\n    " +
                            e.description;
        if (!e.value.empty())
            line += L" - " + e.value;
        t.contextLines.push_back(line);
        t.report += L"\n    " + env::FormatContextEntry(e);
    }
    t.report += L"\n\n";
    return t;
}

// Breaks at newlines, and at the first white space once a line holds more than 60 characters; that
// space is dropped. A 61-character word followed by a blank ends its line there, and a longer word
// is not cut. Carriage returns vanish, so CRLF counts as one break.
std::vector<std::wstring> SplitIntoLines(const std::wstring& text)
{
    std::vector<std::wstring> lines(1);
    std::wstring indent;
    bool afterBreak = false;
    for (wchar_t c : text) {
        if (c == L'\n') {
            lines.emplace_back();
            afterBreak = true;
            continue;
        }
        if (c == L'\r')
            continue;
        std::wstring& last = lines.back();
        if (last.size() > 60 && std::iswspace(wint_t(c))) {
            if (afterBreak) {
                // Wrapped parts take over the leading blanks of the line they came from. These are
                // read at the line's first wrap, and just for lines after a newline, so the text's
                // first line goes on without indent.
                const size_t lead = last.find_first_not_of(L" \t");
                indent = last.substr(0, lead == std::wstring::npos ? last.size() : lead);
                afterBreak = false;
            }
            if (!IsBlankLine(last))
                lines.push_back(indent);
            continue;
        }
        last.push_back(c);
    }
    // Drops one empty last line, so empty text gives no lines at all.
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

std::vector<std::wstring> ProblemBoxLines(const SExceptionTexts& texts)
{
    std::vector<std::wstring> out{env::TranslateText(L"There was a problem:", kReportUnit, kThereWasLine)};
    AddIndented(out, texts.problem, 4);
    out.emplace_back();
    out.push_back(ContextHeading());
    if (texts.descriptions.empty())
        out.push_back(L"    " + NoContext());
    // Nesting shows as depth: the first description is indented by 4, the second by 8.
    for (size_t k = 0; k < texts.descriptions.size(); ++k)
        AddIndented(out, texts.descriptions[k], 4 * (k + 1));
    return out;
}

std::vector<std::wstring> DetailBoxLines(const SExceptionTexts& texts)
{
    std::vector<std::wstring> out{env::TranslateText(L"Problem:", kReportUnit, kProblemLine)};
    AddIndented(out, texts.title, 4);
    out.emplace_back();
    out.push_back(ContextHeading());
    for (const std::wstring& line : texts.contextLines)
        for (const std::wstring& piece : SplitIntoLines(line))
            out.push_back(piece);
    return out;
}

} // namespace qvxui
