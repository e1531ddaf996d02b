// The check an ARCS run makes before it writes into a raster chart store: the
// folder must be a store, not marked read-only, and not written by a newer
// version of the software; an older store's recorded version is raised to
// the current one, with the upgrade logged. Each call reads the store afresh,
// so a store changed between planning and writing is judged again.
#pragma once

#include <ras/RencFolderName.h>

namespace qvx {
class CProgressMonitor;
}

// Throws env::CExceptionUser "No Raster chart folder found", "Cannot update a
// read-only raster chart folder" (detail: the folder) or "Cannot downgrade
// renc. Use a more recent version of this application" (new_version,
// old_version); the metadata file's own failures pass unchanged. The upgrade
// message goes to the monitor's destinations 0, 1 and 2.
void CanBeModified(ras::CRencFolderName folder, qvx::CProgressMonitor& monitor);
