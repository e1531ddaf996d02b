// The installation job of the Manager: on its worker thread it takes the
// SENC's lock, opens the SENC's run log and either applies one cell file to
// its cell, or finds which kind of transmittal the path names and runs the
// exchange-set import over it (every cell, or the selected ones). The
// import's messages for the on-screen log and its progress reach the
// client as events, its run-log lines the SENC's run log. The log, the
// import and the lock are released, the lock touching the SENC's marker,
// before OnFinished.
#pragma once

#include "com/Downloader.h"

#include "senc/CellMap.h"
#include "senc/ImportExchangeSet.h"
#include "senc/SencLog.h"

#include <s57/store/SencFolderName.h>

#include <file/FileName.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace importenc {

class CCellImporter : public CDownloader {
public:
    enum EKind { kTransmittal = 0, kCellFile = 1, kSelectedCells = 2 };

    // A transmittal: every cell of it.
    CCellImporter(const std::vector<plat::com::IUnknown*>& sinks, const file::CFolderName& sencFolder,
                  double tolerance, const std::filesystem::path& path);
    // One cell file; the commercial flag is the client's, kept for the job.
    CCellImporter(const std::vector<plat::com::IUnknown*>& sinks, const file::CFolderName& sencFolder,
                  double tolerance, const std::filesystem::path& path, bool commercial);
    // The cells of the transmittal with these names; none: every cell.
    CCellImporter(const std::vector<plat::com::IUnknown*>& sinks, const file::CFolderName& sencFolder,
                  double tolerance, const std::filesystem::path& path, std::set<std::wstring> selectedCells);
    ~CCellImporter() override;

    EKind GetKind() const { return m_kind; }

protected:
    void DoWork(CProgressMonitor_Com& monitor) override;
    void OnWorkDone() override;

private:
    void InstallCellFile(const std::filesystem::path& path, CProgressMonitor_Com& monitor);
    void InstallCellMap(std::shared_ptr<const s57::CCellMap> cellMap, CProgressMonitor_Com& monitor);

    file::CFolderName m_senc;
    double m_tolerance;
    EKind m_kind;
    std::filesystem::path m_path;
    std::set<std::wstring> m_selectedCells;
    std::optional<bool> m_commercial;
    std::unique_ptr<s57ui::CSencLog> m_log;
    std::unique_ptr<s57::CImportExchangeSet> m_import;
    std::unique_ptr<s57::CSencLockFile> m_lock;
};

} // namespace importenc
