/*
 * Text helpers for saving a file: they take an extension from a dialog filter, add it to a path,
 * and word the replace question. They work on strings only and do not test whether a file exists.
 */
#include <mfcx/FileSaveName.h>

#include <env/ContextScope.h>
#include <winx/ErrorText.h>

#include <vector>

namespace mfcx {

namespace {

constexpr const wchar_t* kSaveDialogUnit = L"FileSaveDialog.cpp";
constexpr int kReplaceQuestionLine = 120;

// "Text|*.txt|All|*.*||" gives four parts, descriptions and patterns in turn.
std::vector<std::wstring> SplitFilter(const std::wstring& filter)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start < filter.size()) {
        const size_t bar = filter.find(L'|', start);
        if (bar == std::wstring::npos) {
            parts.push_back(filter.substr(start));
            break;
        }
        if (bar == start && bar + 1 < filter.size() && filter[bar + 1] == L'|')
            break; // the closing "||"
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    return parts;
}

} // namespace

std::wstring FilterExtension(const std::wstring& filter, int filterIndex)
{
    const auto parts = SplitFilter(filter);
    // The index counts pairs from 1, so index 2 reads part 3. An index below 1 wraps to a
    // meaningless position here and is refused by the next test before use.
    const size_t patternAt = size_t(filterIndex - 1) * 2 + 1;
    if (filterIndex < 1 || patternAt >= parts.size())
        return {};
    std::wstring pattern = parts[patternAt];
    // "*.txt;*.text" ends as "txt". For "*.*" a star remains after both removals, which means no
    // particular extension.
    if (!pattern.empty() && pattern[0] == L'*')
        pattern.erase(0, 1);
    if (!pattern.empty() && pattern[0] == L'.')
        pattern.erase(0, 1);
    if (!pattern.empty() && pattern[0] == L'*')
        return {};
    return pattern.substr(0, pattern.find(L';'));
}

std::wstring PathWithExtension(const std::wstring& path, const std::wstring& typedName,
                               const std::wstring& extension)
{
    const size_t dot = typedName.rfind(L'.');
    // A closing dot is no extension: "report." with "txt" becomes "report.txt", without a second
    // dot.
    const bool hasExtension = dot != std::wstring::npos && dot + 1 < typedName.size();
    if (hasExtension || typedName.empty() || extension.empty() || path.empty())
        return path;
    return path + (path.back() == L'.' ? L"" : L".") + extension;
}

std::wstring ReplaceQuestion(const std::wstring& path)
{
    std::wstring text;
    FormatString1(text,
                  env::TranslateText(L"%1 \nThis document already exists. \nReplace existing document ?",
                                     kSaveDialogUnit, kReplaceQuestionLine),
                  path);
    return text;
}

std::wstring ToolkitWildcard(const std::wstring& filter)
{
    std::wstring wildcard = filter;
    // Strips all closing bars, so "Text|*.txt||" becomes "Text|*.txt".
    while (!wildcard.empty() && wildcard.back() == L'|')
        wildcard.pop_back();
    return wildcard;
}

} // namespace mfcx
