// The symbol set's text-abbreviation table (textabbr.txt): after the usual
// table header, index lines ending in ':' ("1:"), each followed by value
// rows "<attribute value>|<abbreviation>" ("3|Br"). A label style naming an
// index shows a coded attribute value by its abbreviation.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vpf {

// Abbreviation index -> attribute value -> abbreviation, in ascending order.
using TextAbbreviationTable = std::map<int32_t, std::map<int32_t, std::wstring>>;

// Reads the table at path (errors from unit "TextAbbrFileReader", inside a
// context "Reading <file name>" valued "fn(<path>)"). A row is split at runs
// of '|' with empty pieces dropped, so "12||R" is a value row; a line without
// exactly two pieces must be an index line ending in ':', else "Invalid file,
// expected \":\"" (an empty line too); so must come before the first value
// row. Numbers are read as ParseCellInt reads them ("Invalid number "). An
// index met again goes on collecting rows; a value met again under an index
// keeps its first abbreviation; an index without rows adds nothing.
TextAbbreviationTable ReadTextAbbreviations(const std::wstring& path);

} // namespace vpf
