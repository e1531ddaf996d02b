// The one rule for a VPF database's name where the importer uses it as a
// folder name: a zip's top folder and the database header's
// "database_name" name "database/<name>/" and "working/<name>/" in a VENC,
// which an installation deletes and replaces. A name read from outside data
// is usable only as a plain folder name: after trimming blanks, 1 to 8
// letters, digits or '_', so it can never climb out of its folder, name a
// hidden entry or hold a separator.
#pragma once

#include <optional>
#include <string>

namespace vpf {

// The trimmed name when it is plain, else nothing.
std::optional<std::wstring> PlainDatabaseName(const std::wstring& text);

} // namespace vpf
