// What the folder and file rules share about a typed path: trimming, the
// absolute form a user means by it, and whether it lies on a removable
// medium that is not there.
#pragma once

#include <string>

namespace mfcx::pathtext {

// The text without white space at either end.
std::wstring TrimWhite(const std::wstring& text);
// The path made absolute from the current folder, "." and ".." resolved by
// name; links are not followed.
std::wstring AbsolutePath(const std::wstring& text);
// A path below a removable-media mount point ("/media/<user>/<volume>/",
// "/run/media/<user>/<volume>/") whose volume folder is missing: the medium
// is not there.
bool IsOnMissingMedium(const std::wstring& path);

} // namespace mfcx::pathtext
