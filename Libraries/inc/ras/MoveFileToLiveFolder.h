// Moves a finished file from a store's working folder over its live copy
// (chart containers, the chart directory). A reader of the store may hold the
// live file open denying writers for a moment, so the move is tried up to 10
// times, 50 ms apart; each try first clears the read-only state of both
// files. The move replaces the live file as a whole (fsync before and after),
// so a reader sees the old or the new file, never a mixture.
#pragma once

#include <string>

namespace ras {

// Throws env::CExceptionUser "Failed to update live folder" (detail naming
// both paths and the last system error) after the tenth failure; the live
// file is then unchanged.
void MoveFileToLiveFolder(const std::wstring& source, const std::wstring& destination);

} // namespace ras
