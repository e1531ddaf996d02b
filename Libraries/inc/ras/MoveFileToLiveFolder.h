// Moves a finished file from a store's working folder over its live copy
// (chart containers, the chart directory), copies a live file out into the
// working folder, and deletes a live file. A reader of the store may hold the
// live file open denying writers for a moment, so each operation is tried up
// to 10 times, 50 ms apart (the pause follows every failed attempt, the last
// too); each try first clears the read-only state of the files involved. The
// move replaces the live file as a whole (fsync before and after), so a
// reader sees the old or the new file, never a mixture.
#pragma once

#include <string>

namespace ras {

// Throws env::CExceptionUser "Failed to update live folder" (detail naming
// both paths and the last system error) after the tenth failure; the live
// file is then unchanged.
void MoveFileToLiveFolder(const std::wstring& source, const std::wstring& destination);

// Copies a live file (a chart container in "charts/") to the destination (in
// "working/"), replacing it: each attempt deletes the destination and copies
// the source with its last-write time. Throws env::CExceptionUser "Failed to
// copy file" (csSrc, csDst, sError) after the tenth failure; no partial
// destination is left.
void CopyFileFromLiveFolder(const std::wstring& source, const std::wstring& destination);

// Deletes a live file when it exists (a missing file is no failure). Throws
// env::CExceptionUser "Failed to delete file in live folder" (liveFile,
// sError) when the file is still there after the tenth attempt.
void DeleteFileInLiveFolder(const std::wstring& path);

// Deletes a working copy (in "working/") that will not go live, when it
// exists: a failed step's copy would only hold the store's room. A failing
// delete is no failure (the next copy replaces it).
void DiscardWorkingFile(const std::wstring& path) noexcept;

} // namespace ras
