// The save dialog's name rules, without windows: the extension a filter
// entry names and the chosen path with that extension added to a name typed
// without one.
#pragma once

#include <string>

namespace mfcx {

// The file-name limit of the save dialog, in characters.
constexpr size_t kSaveNameLimit = 520;

// The extension of the filter's entry (1-based index; the "|"-separated
// form "Text files (*.txt)|*.txt|All files (*.*)|*.*||"): its pattern
// without a leading "*" and ".", cut at the first ";"; empty when the
// pattern then starts with "*" or the entry does not exist.
std::wstring FilterExtension(const std::wstring& filter, int filterIndex);

// The path with "." and the extension appended when the typed name has no
// extension (nothing after its last "."), is not empty and the extension is
// not; only the extension when the path already ends with ".".
std::wstring PathWithExtension(const std::wstring& path, const std::wstring& typedName,
                               const std::wstring& extension);

// The toolkit's wildcard for a filter: the "|"-separated form without its
// closing "||".
std::wstring ToolkitWildcard(const std::wstring& filter);

// The question asked before an existing file is replaced.
std::wstring ReplaceQuestion(const std::wstring& path);

} // namespace mfcx
