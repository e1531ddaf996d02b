/*
 * Opens the run logs of a VENC and registers them as process-wide logger destinations, which hold
 * plain pointers to logs that CVencLogs owns.
 */
#include "venc/VencLog.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/ProfilePrivateDebug.h>

namespace vpf {

namespace {

constexpr const wchar_t* kVencLogUnit = L"VencLog";
constexpr const wchar_t* kLogSetUpUnit = L"WizPage_Find_Venc";

const pvcui::CStoreLog::SForm kVencLogForm = {kVencLogUnit, 52, 58, "  ", "  ", true, false};

} // namespace

CVencLog::CVencLog(const file::CFolderName& logFolder, std::unique_ptr<CChartList> chartList)
    : CStoreLog(logFolder, std::move(chartList), kVencLogForm)
{
}

// The body runs before the members are destroyed, so each destination is withdrawn while its log
// still exists.
CVencLogs::~CVencLogs()
{
    if (m_system)
        qvx::CLogger::RemoveGlobalDestination(1);
    if (m_technical)
        qvx::CLogger::RemoveGlobalDestination(2);
}

void CVencLogs::Enable(const CVencFolderName& venc)
{
    if (m_system)
        return;
    try {
        env::CContextScope scope(L"Setting up system log", L"", kLogSetUpUnit, 410);
        m_system = std::make_unique<CVencLog>(venc.GetLogFolder(), std::make_unique<CVencLog::CNoCharts>());
        qvx::CLogger::SetGlobalDestination(1, m_system.get());
    } catch (...) {
        // The run goes on without a log; what went wrong is not kept.
        env::TakeContextTrail(env::ThreadContextTrail());
        // Leaves the pointer null even if the registration was what failed, so the destructor
        // removes nothing and a later Enable tries again.
        m_system.reset();
    }
    if (qvx::CProfilePrivateDebug().GetBool(L"Log Technical", false, false)) {
        env::CContextScope scope(L"Setting up technical log", L"", kLogSetUpUnit, 421);
        // Outside the try block, so a failure here reaches the caller with the system log already
        // registered.
        m_technical = std::make_unique<CVencLog>(venc.GetLogFolder(), nullptr);
        qvx::CLogger::SetGlobalDestination(2, m_technical.get());
    }
}

} // namespace vpf
