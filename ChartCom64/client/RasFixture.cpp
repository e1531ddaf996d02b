// Writes the raster test store of the SDK's tests (client/RasTestStore.h)
// for the small client's raster commands, and changes it as an importer
// does:
//
//   chartcom_rasfixture store FOLDER     makes FOLDER a store holding the
//                                        test charts and their directory
//   chartcom_rasfixture notices FOLDER   writes the store's ARCS general
//                                        notices file
//   chartcom_rasfixture update FOLDER    takes the store's writer lock, adds
//                                        chart U1, saves the directory and
//                                        releases the lock (the change signal)
#include "client/RasTestStore.h"

#include <env/Exception.h>
#include <file/FileName.h>
#include <plat/Text.h>
#include <ras/RencFileLock.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

ras::CRencFolderName StoreIn(const char* folder)
{
    return ras::CRencFolderName(file::CFolderName(file::AddTrailingBackslash(plat::text::FromUtf8(folder))));
}

int Update(const ras::CRencFolderName& store)
{
    auto lock = std::make_shared<ras::CRencFileLock>(store.LockFile().AsString(), true);
    rastest::CPlacedChart chart(L"U1", store.GetChartsFolder().AsString(), 60.0, 10.0, 0.0, false);
    if (!chart.Create())
        return 1;
    qvx::CProgressMonitor monitor;
    ras::CChartDirectory(store, monitor).Save();
    lock.reset();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: chartcom_rasfixture store|notices|update FOLDER\n");
        return 2;
    }
    try {
        const ras::CRencFolderName store = StoreIn(argv[2]);
        if (std::strcmp(argv[1], "store") == 0) {
            store.Create();
            return rastest::WriteRasTestStore(store) ? 0 : 1;
        }
        if (std::strcmp(argv[1], "notices") == 0) {
            rastest::WriteRasTestNotices(store);
            return 0;
        }
        if (std::strcmp(argv[1], "update") == 0)
            return Update(store);
    } catch (const env::CExceptionBase& e) {
        std::fprintf(stderr, "%s\n", plat::text::ToUtf8(e.GetProblem()).c_str());
        return 1;
    }
    std::fprintf(stderr, "unknown command %s\n", argv[1]);
    return 2;
}
