// Whether two files hold the same bytes: sizes first, then both files
// mapped read-only and compared. Used where the importer must tell a file
// it already has from one of the same name with other data.
#pragma once

#include <file/FileName.h>

namespace vpf {

// False when a size cannot be read; a file that cannot be mapped throws
// env::CExceptionUser "Unable to open file".
bool FilesHaveSameBytes(const file::CFileName& a, const file::CFileName& b);

} // namespace vpf
