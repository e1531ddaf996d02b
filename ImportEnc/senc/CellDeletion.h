// Removing cells from a SENC for good. One step removes one cell's folder,
// and every deleter of the importer (the delete wizard, the withdrawn cells
// after an import, the update service's suppressed cells) takes it: the
// name must be a valid cell name, the folder must lie below
// "<SENC>/cells/" once resolved, and a symbolically linked cell folder goes
// as a link, its target untouched.
//
// The delete wizard's run holds the SENC's writer lock, first completes
// what a killed install left (so that no committed install of a deleted
// cell is rolled forward later), removes the cells one by one (a folder
// already gone counts as removed; a failure goes to the monitor and the
// other cells go on) and then rebuilds and saves the cell directory, so
// that it lists what is really on disk. It opens no run log.
#pragma once

#include <s57/store/CellIdentifier.h>

#include <file/FileName.h>

#include <vector>

namespace qvx {
class CProgressMonitor;
}

namespace s57 {

// Removes the cell's folder with everything in it; false when it was
// already gone. Throws env::CExceptionUser "Invalid cell name" and "Cell
// folder outside the SENC" (detail the name or folder), or the folder's
// deletion failure. unit: the caller's unit for its error texts.
bool DeleteSencCellFolder(const file::CFolderName& sencFolder, const SCellIdentifier& id, const wchar_t* unit);

// The delete wizard's work on the SENC, every failure handed to the
// monitor (none leaves): two operations, the deletion and the directory's
// rebuilding; "Deleted cell <name>" is logged to destination 0 once the
// cell's folder is gone. No step checks for a cancel.
void DeleteSencCells(const file::CFolderName& sencFolder, const std::vector<SCellIdentifier>& cells,
                     qvx::CProgressMonitor& monitor);

} // namespace s57
