/*
 * Routes the global logger's destinations 1 and 2 to log objects kept for one raster chart store.
 * SetUp drops any earlier pair, then installs a run log and, when the "Log Technical" profile
 * value is set, a technical log in the same folder.
 */
#include <rasui/RencLog.h>

#include <env/ContextScope.h>
#include <qvx/ProfilePrivateDebug.h>
#include <ras/NativeFormat.h>
#include <ras/RencFolderName.h>

namespace rasui {

namespace {

constexpr const wchar_t* kRencLogSource = L"RencLog";

const pvcui::CStoreLog::SForm kRencLogForm = {kRencLogSource, 74, 80, "", "\t", false, true};

} // namespace

CRencLog::CRencLog(const file::CFolderName& folder, std::unique_ptr<CChartList> chartList)
    : CStoreLog(folder, std::move(chartList), kRencLogForm)
{
}

// Each destination is removed before its log is released, because the logger was given only a raw
// pointer.
void CRencLogs::Reset()
{
    if (m_run)
        qvx::CLogger::RemoveGlobalDestination(1);
    if (m_technical)
        qvx::CLogger::RemoveGlobalDestination(2);
    m_run.reset();
    m_technical.reset();
}

void CRencLogs::SetUp(const ras::CRencFolderName& store, const ras::CNativeFormat& nativeFormat,
                      std::unique_ptr<CRencLog::CChartList> chartList)
{
    Reset();
    const file::CFolderName folder = store.GetLogFolder(ras::CRencFolderName::GetLogKind(nativeFormat));
    {
        env::CContextScope scope(L"Setting up system log", L"", kRencLogSource, 131);
        // The chart list moves into the run log; the technical log below gets none.
        m_run = std::make_shared<CRencLog>(folder, std::move(chartList));
        qvx::CLogger::SetGlobalDestination(1, m_run.get());
    }
    if (qvx::CProfilePrivateDebug().GetBool(L"Log Technical", false, false)) {
        env::CContextScope scope(L"Setting up technical log", L"", kRencLogSource, 137);
        m_technical = std::make_shared<CRencLog>(folder, nullptr);
        qvx::CLogger::SetGlobalDestination(2, m_technical.get());
    }
}

} // namespace rasui
