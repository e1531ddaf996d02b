// Scratch files that are moved to their final places only once a whole step
// has succeeded, so a failed step never leaves a half-written file where a
// complete one is expected; and the move itself, which retries for a short
// while because a reader may hold the destination open denying writers.
#pragma once

#include <file/FileName.h>

#include <vector>

namespace file {

// Moves source over destination (replacing it), creating the destination's
// folder first; returns only once the move is on the disk. Up to 10 tries,
// 100 ms apart; then env::CExceptionUser "Failed to move file".
void MoveFileWithRetry(const CFileName& source, const CFileName& destination);
// The same move, tried as often, forcing nothing to the disk: the caller
// forces the file before and both folders after (plat::fs::FlushToDisk,
// FlushFolder), which lets a batch of moves share the folders' flushes.
void MoveFileUnflushedWithRetry(const CFileName& source, const CFileName& destination);

class CWorkingFolder {
public:
    // Creates the scratch folder when it is missing.
    explicit CWorkingFolder(const CFolderName& folder);
    CWorkingFolder(const CWorkingFolder&) = delete;
    CWorkingFolder& operator=(const CWorkingFolder&) = delete;
    // Moves nothing and deletes nothing: an uncommitted step's scratch files stay.
    ~CWorkingFolder() = default;

    // The scratch file of a final path: the scratch folder + its file name.
    CFileName GetWorkingPath(const CFileName& finalPath) const;
    void Register(const CFileName& finalPath) { m_finalPaths.push_back(finalPath); }
    bool IsEmpty() const { return m_finalPaths.empty(); }
    // Moves every registered scratch file onto its final path in order; the
    // first failure stops the commit with the list kept.
    void Commit();

    const CFolderName& GetFolder() const { return m_folder; }

private:
    CFolderName m_folder;
    std::vector<CFileName> m_finalPaths;
};

} // namespace file
