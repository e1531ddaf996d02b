#include "bsb/Install_BSB.h"

#include "bsb/ChartCreate_BSB.h"
#include "bsb/DocumentationFile.h"

#include <ras/MoveFileToLiveFolder.h>
#include <ras/RencMetaData.h>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>

#include <exception>
#include <list>
#include <utility>
#include <vector>

namespace {

const wchar_t* const kInstallBsbUnit = L"Install_BSB";
constexpr int kInstallLineScope = 40;
constexpr int kInstallLineUnsafeNumber = 55;
constexpr int kInstallLineConvert = 90;

const qvx::CLogger::CDestinationSet kInstallLogs(0, 1);

// The panel keys of one selected chart; throws when its documentation file
// cannot be opened or names itself with a number that cannot be a path.
std::list<std::wstring> ReadBsbPanelKeys(const std::wstring& number, const std::wstring& folder)
{
    if (!ras::IsSafeBsbFileName(number))
        throw env::CExceptionUser(L"The BSB chart number is not valid", number, kInstallBsbUnit, kInstallLineUnsafeNumber);
    ras::CDocumentationFile documentation(
        ras::FindFileIgnoringCase(file::CFolderName(folder).AsString(), number + L".bsb"));
    std::wstring name, ownNumber;
    documentation.GetChartNameAndNumber(name, ownNumber);
    if (!ras::IsSafeBsbFileName(ownNumber))
        throw env::CExceptionUser(L"The BSB chart number is not valid", ownNumber, kInstallBsbUnit,
                                  kInstallLineUnsafeNumber);
    std::list<std::wstring> keys;
    documentation.GetPanelKeys(keys);
    return keys;
}

// Runs `work`, turning the platform's and the library's exceptions into the
// env family.
template <class FWork>
void RunConverted(FWork&& work)
{
    env::Guarded(kInstallBsbUnit, kInstallLineConvert, std::forward<FWork>(work));
}

} // namespace

CInstall_BSB::CInstall_BSB(qvx::CProgressMonitor& monitor, const BsbInstallList& charts,
                           const ras::CRencFolderName& store, bool scaleTo200Microns, bool antiAlias)
{
    env::CContextScope scope(L"Installing BSB charts", L"CInstall_BSB", kInstallBsbUnit, kInstallLineScope);

    // 1. The store's version rules.
    ras::CRencMetaData(store.GetMetaDataFile().AsString()).ApplyWriterVersionRules(monitor);

    // 2. The work list. A chart whose documentation file cannot be read
    // contributes nothing; its failure is reported once the operations are
    // counted, so that the monitor knows more work follows.
    std::vector<std::pair<std::wstring, std::wstring>> work;
    std::vector<std::pair<std::wstring, std::exception_ptr>> unreadable;
    for (const auto& [number, folder] : charts) {
        try {
            RunConverted([&] {
                for (const std::wstring& key : ReadBsbPanelKeys(number, folder))
                    work.emplace_back(key, folder);
            });
        } catch (const env::CExceptionBase&) {
            unreadable.emplace_back(number, std::current_exception());
        }
    }

    // 3.
    monitor.AddOperations(static_cast<int>(work.size()) + 1);
    for (const auto& [number, failure] : unreadable) {
        try {
            std::rethrow_exception(failure);
        } catch (const env::CExceptionBase& e) {
            monitor.HandleException(e, true);
            monitor.Log(kInstallLogs, L"BSB chart installation failed: " + number);
        }
    }

    // 4. Each panel. A working folder this step created is gone at its end,
    // also when a panel failed after creating it.
    bool createdWorking = false;
    for (const auto& [key, folder] : work) {
        if (monitor.IsAborted())
            continue;
        try {
            RunConverted([&] {
                const file::CFolderName working = store.GetWorkingFolder();
                bool created = false;
                if (!working.Exists()) {
                    working.Create();
                    created = true;
                    createdWorking = true;
                }
                ras::CChartCreate_BSB(monitor, key, working.AsString(), folder, scaleTo200Microns, antiAlias)
                    .RequireCreated();
                ras::MoveFileToLiveFolder(working.Combine(key + L".ras"),
                                          store.GetChartsFolder().Combine(key + L".ras"));
                monitor.Log(kInstallLogs, L"BSB chart installed: " + key);
                if (created) {
                    working.Delete();
                    createdWorking = false;
                }
            });
        } catch (const env::CExceptionBase& e) {
            monitor.HandleException(e, true);
            monitor.Log(kInstallLogs, L"BSB chart installation failed: " + key);
        }
    }
    if (createdWorking) {
        try {
            RunConverted([&] { store.GetWorkingFolder().Delete(); });
        } catch (const env::CExceptionBase& e) {
            monitor.Log(2, L"The working folder could not be removed: " + e.GetDetail());
        }
    }
}
