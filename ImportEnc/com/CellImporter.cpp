/*
 * Runs one installation job on a SENC, with the constructor used deciding its kind. For a cell
 * file, DoWork calls Quit itself once the installation call returns. A transmittal is mapped first
 * and handed to an import, whose completion callback calls Quit instead. The lock, the log and the
 * import are members, so they stay alive after DoWork returns, until OnWorkDone releases them.
 */
#include "com/CellImporter.h"

#include "com/ProgressMonitor_Com.h"

#include "senc/InstallHelpers.h"
#include "senc/InstallWork.h"

#include <s57/records/CellUpdateLogAndCheckSettings.h>

#include <env/ContextScope.h>
#include <env/Exception.h>

namespace importenc {

namespace {

const wchar_t* const kCellImporterUnit = L"CellImporter.cpp";

} // namespace

CCellImporter::CCellImporter(const std::vector<plat::com::IUnknown*>& sinks, const file::CFolderName& sencFolder,
                             double tolerance, const std::filesystem::path& path)
    : CDownloader(sinks), m_senc(sencFolder), m_tolerance(tolerance), m_kind(kTransmittal), m_path(path)
{
}

CCellImporter::CCellImporter(const std::vector<plat::com::IUnknown*>& sinks, const file::CFolderName& sencFolder,
                             double tolerance, const std::filesystem::path& path, bool commercial)
    : CDownloader(sinks), m_senc(sencFolder), m_tolerance(tolerance), m_kind(kCellFile), m_path(path),
      m_commercial(commercial)
{
}

CCellImporter::CCellImporter(const std::vector<plat::com::IUnknown*>& sinks, const file::CFolderName& sencFolder,
                             double tolerance, const std::filesystem::path& path, std::set<std::wstring> selectedCells)
    : CDownloader(sinks), m_senc(sencFolder), m_tolerance(tolerance), m_kind(kSelectedCells), m_path(path),
      m_selectedCells(std::move(selectedCells))
{
}

CCellImporter::~CCellImporter() = default;

void CCellImporter::DoWork(CProgressMonitor_Com& monitor)
{
    monitor.AddOperations(1);
    // The lock is taken before the log is opened and anything is installed, and it is given back
    // last in OnWorkDone.
    m_lock = std::make_unique<s57::CSencLockFile>(s57::CSencFolderName(m_senc).GetMarkerFile().AsString(), true);
    m_log = std::make_unique<s57ui::CSencLog>(m_senc);
    if (m_kind == kCellFile) {
        InstallCellFile(m_path, monitor);
        Quit();
        return;
    }
    // An empty selection takes every cell, as a whole transmittal does.
    const std::set<std::wstring> selection = m_kind == kSelectedCells ? m_selectedCells : std::set<std::wstring>{};
    InstallCellMap(s57::MapTransmittal(m_path, m_senc, selection, monitor,
                                       s57::CCellUpdateLogAndCheckSettings::Defaults()),
                   monitor);
}

// DoWork may have ended early by an exception, so each of the three members can still be null
// here: reset accepts that, and the lock is tested before Release.
void CCellImporter::OnWorkDone()
{
    m_log.reset();
    m_import.reset();
    if (m_lock)
        m_lock->Release();
    m_lock.reset();
}

void CCellImporter::InstallCellFile(const std::filesystem::path& path, CProgressMonitor_Com& monitor)
{
    {
        // The inner braces end this context before the installation below starts, so it covers
        // just the preparing step.
        const env::CContextScope context(L"Preparing to install cell", s57::install::TextOf(path), kCellImporterUnit,
                                         77);
        monitor.FireOnProgress(0, 0, L"Preparing...");
    }
    s57::InstallCellFile(m_senc, path, m_tolerance, s57::CCellUpdateLogAndCheckSettings::Defaults(), monitor);
}

void CCellImporter::InstallCellMap(std::shared_ptr<const s57::CCellMap> cellMap, CProgressMonitor_Com& monitor)
{
    {
        const env::CContextScope context(L"Preparing to install transmittal", L"", kCellImporterUnit, 87);
        monitor.FireOnProgress(0, 0, L"Preparing...");
    }
    // The import is kept in m_import beyond this call. Its callback captures this, so the job
    // object must outlive the import.
    m_import = s57::InstallCellMap(std::move(cellMap), m_senc, m_tolerance,
                                   s57::CCellUpdateLogAndCheckSettings::Defaults(), monitor, [this](int result) {
                                       // Quit has to come before the throw, which leaves the
                                       // callback at once. A result of 1 quits and returns
                                       // normally, while 0 or 2 quits and then throws
                                       // CExceptionCancel.
                                       Quit();
                                       // An import that did not succeed (stopped, cancelled or with
                                       // cells that failed) ends the job as a stopped job does: the
                                       // failed exit code and no problem of its own, the import
                                       // having reported its problems already.
                                       if (result != 1)
                                           throw env::CExceptionCancel();
                                   });
}

} // namespace importenc
