// A stand-in for a raster importer in the tests of the SDK's importer start:
// copied into a folder under an importer's name, it takes the application
// mutex of that name (the program's file name in lower case) as the real
// importer does, writes its arguments one a line to "args.txt" beside
// itself, and keeps running until a file "release" appears there (at most
// 60 seconds), so a second start can be tried while it runs.
#include <winx/ApplicationMutex.h>

#include <plat/Text.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    const std::filesystem::path self = std::filesystem::absolute(argv[0]);
    const std::filesystem::path folder = self.parent_path();
    std::string name = self.filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });

    std::optional<winx::CApplicationMutex> mutex(std::in_place, plat::text::FromUtf8(name));
    const bool locked = mutex->Lock(0, false);
    {
        std::ofstream out(folder / "args.tmp");
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\n';
        if (!locked)
            out << "(the mutex was held already)\n";
    }
    // Written whole, then named: a reader never sees half of it.
    std::filesystem::rename(folder / "args.tmp", folder / "args.txt");

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(folder / "release") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The mutex goes first, so that whoever waits for the file to go finds
    // the importer ended.
    mutex.reset();
    std::filesystem::remove(folder / "release");
    return locked ? 0 : 1;
}
