// The six built-in code tables of the chart records: countries, horizontal
// datums, sounding (vertical) datums, note categories, projections and depth
// units. Chart records hold short fixed-width codes ("GB", "WGD", "27",
// "MC", "1"); the writer turns a chart's texts into such codes and the
// readers turn codes back into descriptions through these maps.
//
// Each table is compiled in as one block of 8-bit text in the system's code
// page: a 5-byte header ("GB" and the record end 0x0B 0x0D 0x0A), then rows
// of 36 bytes (code 3, description 30, record end 3). The maps are built
// once, on first use (thread-safe), and only read afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace ras {

enum ECodeTable : int {
    kCodeTableCountries = 0,
    kCodeTableHorizontalDatums = 1,
    kCodeTableSoundingDatums = 2,
    kCodeTableNoteCategories = 3,
    kCodeTableProjections = 4,
    kCodeTableDepthUnits = 5,
    kCodeTableCount = 6
};

using CCodeMap = std::map<std::wstring, std::wstring>;

// One further entry kept apart from a table's text: a code ended by a NUL
// within its first 3 bytes and a description ended by a NUL within the
// other 33.
struct SCodeTableRecord {
    char bytes[36];
};

// The built-in text of a table (header and rows) with its length; an empty
// view for a table number outside 0 to 5.
std::string_view GetCodeTableText(int table);
// The further entries of a table (only table 2 has any).
const SCodeTableRecord* GetCodeTableRecords(int table, size_t& count);

// Builds a map from a table text and its further entries: every 36-byte row
// from byte 5 while the row starts before the end (a last row cut short by
// the end of the text gives what it holds), code and description converted
// from the system's code page and trimmed of white space at both ends; a
// later row with the same code replaces the description.
CCodeMap ParseCodeTable(const char* text, size_t length, const SCodeTableRecord* records, size_t recordCount);

// The built map of a table; null for a table number outside 0 to 5.
const CCodeMap* GetCodeTable(int table);

// "ZZ" gives "Unknown" in every table; otherwise the table's description of
// the code, or the code itself when the table does not hold it.
std::wstring GetCodeDescription(int table, const std::wstring& code);

// The first code, in ascending code order, whose description equals the
// text exactly; the default when none does.
std::wstring FindCode(int table, const std::wstring& description, const std::wstring& defaultCode);

} // namespace ras

// The record readers' names for the same tables.
namespace hcrf {

using ras::ParseCodeTable;

// The description of the code given as text.
std::wstring LookupCode(const std::wstring& code, int table);
// The description of the code held in the first `width` bytes of a
// fixed-width field (width 0: the field is a NUL-terminated text); the bytes
// are taken as they are, not trimmed.
std::wstring LookUpCode(int table, const char* field, size_t width);
// The code text of a fixed-width field, untrimmed (width 0: up to the NUL).
std::wstring ReadCodeField(const char* field, size_t width);

} // namespace hcrf
