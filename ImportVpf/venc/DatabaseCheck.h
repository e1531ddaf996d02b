// What a VPF database must be before a VENC takes it: what the SDK's
// reader needs to draw it. The database header "dht" and the library
// attribute table "lat" readable and holding rows, the libraries present
// (the source's sub-folders) each listed in "lat" and holding its library
// header "lht" and coverage attribute table "cat", at least one library of
// "lat" present (a database spread over several media lists libraries that
// another one holds), each library whole: every coverage its "cat" lists
// there, with its feature class schema table "fcs" and every table that
// names (primitive tables in the coverage only where it is not tiled), and,
// in a tiled coverage, the tile folder of every tile that the tile_id of a
// feature lies in (the tile reference area table "tileref/tileref.aft"
// names them), holding the primitive tables the schema joins those
// features to; no symbolic link anywhere in the source (its files would be
// left out of the copy); and every table file of the database whole: its
// header, index and records as the VPF reader's own walk finds them
// (vpf/Table.h), and each coded value one that the coverage's value
// description table ("int.vdt", "char.vdt") gives. A source that fails is
// refused before anything of it reaches "database/", so a damaged copy
// never replaces a sound one.
//
// Table files are known by name: the tables without extension a VPF
// database, library or coverage holds, and the feature, join, index,
// value description, narrative and related attribute tables by
// extension. Spatial and thematic index files and a table's own index
// file (checked with its table) are not tables; nor is any other file.
#pragma once

#include <file/FileName.h>

#include <optional>
#include <string>

namespace vpf {

struct SDatabaseFault {
    // The file at fault (or the library, coverage or tile folder missing),
    // its full path; a file or folder missing is named as the standard
    // spells it (upper case) where the media hold no name of another case.
    std::wstring file;
    std::wstring reason;
};

// installed: the copy the VENC holds already (a merge), whose libraries
// count as present when the source does not hold them; empty when none.
std::optional<SDatabaseFault> FindDatabaseFault(const file::CFolderName& root,
                                                const file::CFolderName& installed = file::CFolderName());

// The problem text of a refusal for a fault.
inline constexpr const wchar_t* kDamagedDatabaseProblem = L"The DNC database is damaged or incomplete";

// The first symbolic link inside root (in path order), as a fault.
std::optional<SDatabaseFault> FindSymbolicLink(const file::CFolderName& root);

// Whether a file, by its name, is a VPF table.
bool IsVpfTableName(const std::wstring& fileName);

} // namespace vpf
