/*
 * Parses a text file of numbered groups into a table keyed by group index and then by number. A
 * line ending in ':' opens a group, and the 'number|text' lines after it belong to that group
 * until the next such line. A line that fits neither form throws a user exception, so the caller
 * gets a whole table or none.
 */
#include <vpf/TextAbbreviations.h>

#include <optional>
#include <vector>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/ItemsFromString.h>
#include <vpf/GeosymFile.h>

namespace vpf {

namespace {

const wchar_t* const kAbbrUnit = L"TextAbbrFileReader";
constexpr int kAbbrLineScope = 20;
constexpr int kAbbrLineHeader = 26;
constexpr int kAbbrLineNoIndex = 41;
constexpr int kAbbrLineNoColon = 54;
constexpr int kAbbrLineNumber = 68;

int32_t AbbrNumber(const std::wstring& text)
{
    const SParsedNumber parsed = ParseNumber(text, 10);
    if (parsed.result != kParseNumberRead)
        throw env::CExceptionUser(L"Invalid number " + text, L"Number expected", kAbbrUnit, kAbbrLineNumber);
    return parsed.number;
}

std::wstring AbbrFileName(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

} // namespace

TextAbbreviationTable ReadTextAbbreviations(const std::wstring& path)
{
    env::CContextScope scope(L"Reading " + AbbrFileName(path), env::FormatNamedValue(L"fn", path), kAbbrUnit,
                             kAbbrLineScope);
    CGeosymTextFile file(path);
    file.SkipHeader(kAbbrUnit, kAbbrLineHeader);

    TextAbbreviationTable table;
    std::optional<int32_t> index;
    std::wstring line;
    while (file.ReadLine(line)) {
        const std::vector<std::wstring> tokens = qvx::SplitString(line, L"|", 1);
        if (tokens.size() == 2) {
            // A row needs a group to go into, so one that comes before the first header is an
            // error.
            if (!index)
                throw env::CExceptionUser(L"Invalid file, expected \":\"", line, kAbbrUnit, kAbbrLineNoIndex);
            const int32_t value = AbbrNumber(tokens[0]);
            table[*index].emplace(value, tokens[1]);
            continue;
        }
        if (line.empty() || line.back() != L':')
            throw env::CExceptionUser(L"Invalid file, expected \":\"", line, kAbbrUnit, kAbbrLineNoColon);
        // "12:" makes 12 the current group. The table entry appears only with the group's first
        // row, so a header with no rows leaves nothing to find.
        index = AbbrNumber(line.substr(0, line.size() - 1));
    }
    return table;
}

} // namespace vpf
