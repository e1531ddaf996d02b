// Deletes the withdrawn cells of a SENC at the end of an import: the cells
// the import saw withdrawn and those its directory flags withdrawn. Only a
// folder that a valid cell name names and whose real path lies below
// "<senc>/cells/" is deleted; a symbolic link is removed as a link. A
// failure is reported through the monitor and the deletion goes on.
#pragma once

#include <s57/store/CellDirectory.h>
#include <s57/store/CellIdentifier.h>

#include <file/FileName.h>

#include <memory>
#include <vector>

namespace qvx {
class CProgressMonitor;
}

namespace s57 {

class CCellDeleter {
public:
    // Opens the SENC's directory; its errors pass to the caller.
    CCellDeleter(const file::CFolderName& sencFolder, qvx::CProgressMonitor& monitor,
                 std::vector<SCellIdentifier> cells);
    void Run();

private:
    file::CFolderName m_senc;
    std::shared_ptr<CCellDirectory> m_directory;
    qvx::CProgressMonitor& m_monitor;
    std::vector<SCellIdentifier> m_cells;
};

} // namespace s57
