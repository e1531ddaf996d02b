// One BSB run on a raster chart store: it holds the store's writer lock for
// its whole life, applies the store's version rules, installs the selected
// charts, applies the selected patches and rebuilds the chart directory.
// Destroying it releases the lock, which touches the store's marker: the
// change signal the SDK's readers watch.
#pragma once

#include "bsb/Install_BSB.h"

#include <ras/RencFileLock.h>
#include <ras/RencFolderName.h>

#include <memory>
#include <set>
#include <string>

namespace qvx {
class CProgressMonitor;
}

namespace ras {

// Patch file paths in ordinal order.
using BsbUpdateList = std::set<std::wstring>;

class CPortfolio_BSB {
public:
    // Takes the lock; throws its exception when another program holds the
    // store or the marker file is read-only. The lists are the caller's and
    // must outlive the portfolio.
    CPortfolio_BSB(const CRencFolderName& store, bool scaleTo200Microns, bool antiAlias,
                   const BsbInstallList& installList, const BsbUpdateList& updateList);
    CPortfolio_BSB(const CPortfolio_BSB&) = delete;
    CPortfolio_BSB& operator=(const CPortfolio_BSB&) = delete;

    // Runs the installation and the updates and rebuilds the directory.
    // Store failures throw env::CExceptionUser; single charts and patches
    // fail through the monitor. A cancel during the installation skips the
    // updates but still rebuilds the directory, so that the charts installed
    // before it are seen.
    void Run(qvx::CProgressMonitor& monitor);

private:
    std::shared_ptr<CRencFileLock> m_lock;
    CRencFolderName m_store;
    bool m_scaleTo200Microns;
    bool m_antiAlias;
    const BsbInstallList& m_installList;
    const BsbUpdateList& m_updateList;
};

} // namespace ras
