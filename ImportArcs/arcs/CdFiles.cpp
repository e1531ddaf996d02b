/*
 * Turns a CD record's path into the path as mounted, one component at a time, each looked up in
 * the folder found before it.
 */
#include "arcs/CdFiles.h"

#include <filesystem>

#include <file/CaseBlindName.h>
#include <plat/Text.h>

namespace arcs {

std::wstring FindCdFile(const std::wstring& folder, const std::wstring& relative)
{
    namespace fs = std::filesystem;
    fs::path current(plat::text::ToUtf8(folder));
    size_t start = 0;
    while (start < relative.size()) {
        const size_t slash = relative.find(L'/', start);
        const std::wstring component = relative.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
        const fs::path found = component.empty() ? fs::path() : file::FindCaseBlind(current, component);
        // An empty component, as in "A//B", counts as missing too.
        if (found.empty())
            return plat::text::FromUtf8(current.native()) + (current.native().empty() || current.native().back() == '/' ? L"" : L"/") +
                   relative.substr(start);
        current = found;
        if (slash == std::wstring::npos)
            break;
        start = slash + 1;
    }
    std::wstring text = plat::text::FromUtf8(current.native());
    // The walk drops a closing slash, but callers append file names directly to the result, so it
    // is put back.
    if (!relative.empty() && relative.back() == L'/' && (text.empty() || text.back() != L'/'))
        text += L'/';
    return text;
}

} // namespace arcs
