/*
 * Gathers the cells to delete into one set and removes their folders one at a time, so that a
 * failure costs only the cell it concerns.
 */
#include "senc/CellDeleter.h"

#include "senc/CellDeletion.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>

#include <set>

namespace s57 {

namespace {

const wchar_t* const kCellDeleterUnit = L"CellDeleter";

} // namespace

CCellDeleter::CCellDeleter(const file::CFolderName& sencFolder, qvx::CProgressMonitor& monitor,
                           std::vector<SCellIdentifier> cells)
    : m_senc(sencFolder), m_directory(CCellDirectory::Open(sencFolder)), m_monitor(monitor), m_cells(std::move(cells))
{
}

void CCellDeleter::Run()
{
    const env::CContextScope scope(L"Deleting old withdrawn cells", L"", kCellDeleterUnit, 30);
    // The set drops duplicates: a cell both handed in and flagged in the directory is deleted and
    // counted once.
    std::set<SCellIdentifier> cells(m_cells.begin(), m_cells.end());
    for (const auto& [id, entry] : *m_directory)
        if (entry->IsWithdrawn())
            cells.insert(id);
    m_monitor.Start(static_cast<int>(cells.size()), L"Deleting cells");
    for (const SCellIdentifier& id : cells) {
        try {
            // False means the folder was already gone, and then nothing is logged.
            if (DeleteSencCellFolder(m_senc, id, kCellDeleterUnit))
                m_monitor.Log(qvx::CLogger::CDestinationSet(0, 1), L"Deleted withdrawn cell " + id.name);
        } catch (const env::CExceptionCancel&) {
            // Caught ahead of the general handler, so a cancel ends the loop instead of being
            // reported as one cell's failure.
            throw;
        } catch (const env::CExceptionBase& e) {
            m_monitor.HandleException(e, true);
        }
        m_monitor.Step(false);
    }
}

} // namespace s57
