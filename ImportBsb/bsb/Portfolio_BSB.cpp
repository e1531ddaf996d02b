/*
 * Carries out one run on a chart store in a fixed order: version rules, installation, updates,
 * then the chart directory. The installer and the updater do their work in their constructors, so
 * the objects are temporaries and nothing is kept from them.
 */
#include "bsb/Portfolio_BSB.h"

#include "bsb/Update_BSB.h"

#include <ras/ChartDirectory.h>
#include <ras/RencMetaData.h>

#include <env/ContextScope.h>
#include <qvx/ProgressMonitor.h>

#include <vector>

namespace ras {

namespace {

const qvx::CLogger::CDestinationSet kPortfolioLogs(0, 1, 2);

} // namespace

CPortfolio_BSB::CPortfolio_BSB(const CRencFolderName& store, bool scaleTo200Microns, bool antiAlias,
                               const BsbInstallList& installList, const BsbUpdateList& updateList)
    : m_lock(std::make_shared<CRencFileLock>(store.GetMarkerFile().AsString(), true)), m_store(store),
      m_scaleTo200Microns(scaleTo200Microns), m_antiAlias(antiAlias), m_installList(installList),
      m_updateList(updateList)
{
}

void CPortfolio_BSB::Run(qvx::CProgressMonitor& monitor)
{
    // 1 to 3. Read-only, newer and older stores.
    CRencMetaData(m_store.GetMetaDataFile().AsString()).ApplyWriterVersionRules(monitor);

    // 4, 5.
    monitor.AddOperations(1);
    CInstall_BSB(monitor, m_installList, m_store, m_scaleTo200Microns, m_antiAlias);

    // 6, 7. After a cancel the updates are skipped; the directory is still
    // rebuilt below.
    if (!monitor.IsAborted()) {
        // Copying from the set keeps its sorted order, so the patches are handed over in that
        // order.
        const std::vector<std::wstring> updates(m_updateList.begin(), m_updateList.end());
        CUpdate_BSB(monitor, updates, m_store);
    }

    // 8, 9.
    CChartDirectory directory(m_store, monitor);
    // Saving comes last so that the directory is built after the charts were installed and
    // patched; an exception from an earlier step skips it.
    directory.Save();
    monitor.Log(kPortfolioLogs, L"Updated chart directory");
}

} // namespace ras
