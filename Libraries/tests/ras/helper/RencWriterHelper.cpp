// Second-process helper of the raster store tests: acts as an importer
// holding a store's writer lock. "lock <store folder> <milliseconds>" takes
// the lock on the store's marker file, prints "locked", holds it for the
// given time and releases it, which touches the marker.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <env/Exception.h>
#include <plat/Text.h>
#include <ras/RencFileLock.h>
#include <ras/RencFolderName.h>

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[1]) != "lock")
        return 2;
    try {
        const ras::CRencFolderName store(file::CFolderName(plat::text::FromUtf8(argv[2])));
        {
            ras::CRencFileLock lock(store.LockFile().AsString(), true);
            std::printf("locked\n");
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
        }
        return 0;
    } catch (const env::CExceptionBase& e) {
        std::printf("%s\n", plat::text::ToUtf8(env::FormatException(e)).c_str());
        return 1;
    }
}
