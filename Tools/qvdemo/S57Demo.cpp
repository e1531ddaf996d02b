// Sample S-57 cells loaded into memory with their update files applied.
#include "S57Demo.h"

#include <s57/BaseFile.h>
#include <s57/BaseFileUpdater.h>

#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/Logger.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace qvdemo {
namespace {

// Counts the technical log's lines instead of printing them.
class CS57DemoCountingLogger : public qvx::CLogger {
public:
    void OnLog(CDestinationSet, const std::wstring&) override { ++lines; }
    int lines = 0;
};

std::vector<uint8_t> S57DemoReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The update files .001, .002, ... beside a base file, in order, up to the
// first missing number.
std::vector<fs::path> S57DemoUpdateFiles(const fs::path& base)
{
    std::vector<fs::path> updates;
    for (int n = 1; n < 1000; ++n) {
        char ext[8];
        std::snprintf(ext, sizeof ext, ".%03d", n);
        fs::path p = base;
        p.replace_extension(ext);
        if (!fs::exists(p))
            break;
        updates.push_back(p);
    }
    return updates;
}

void S57DemoCell(const fs::path& path)
{
    const std::string name = path.stem().string();
    s57::CBaseFile base(path.wstring(), true);
    const uint32_t baseUpdate = base.GetUpdateNumber();
    CS57DemoCountingLogger log;
    int applied = 0, records = 0, invalid = 0;
    std::string refused;
    for (const auto& update : S57DemoUpdateFiles(path)) {
        const auto bytes = S57DemoReadBytes(update);
        s57::CBaseFileUpdater updater(base, log, true, false);
        try {
            updater.Apply(bytes.data(), static_cast<uint32_t>(bytes.size()));
        } catch (const env::CExceptionBase& e) {
            refused = update.extension().string() + " refused: " + plat::text::ToUtf8(env::FormatException(e));
            std::replace(refused.begin(), refused.end(), '\n', ' ');
            break;
        }
        ++applied;
        records += updater.m_nUpdateRecords;
        invalid += updater.m_nInvalidUpdates;
    }
    const auto c = base.CountRecords();
    std::printf("%-8s edition %u update %u->%u (%d file(s), %d record(s), %d invalid): %zu features, %zu vectors "
                "(%u isolated nodes, %u connected nodes, %u edges)\n",
                name.c_str(), base.GetEditionNumber(), baseUpdate, base.GetUpdateNumber(), applied, records,
                invalid, base.GetFeatures().size(), base.GetVectors().size(), c[4], c[5], c[6]);
    if (!refused.empty())
        std::printf("         %s\n", refused.c_str());
}

} // namespace

void S57CellsDemo(const fs::path& data, const fs::path& /*out*/)
{
    std::printf("\n== S-57 cells with their updates applied\n");
    std::vector<fs::path> cells;
    const fs::path root = data / "s57";
    if (fs::exists(root))
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file() && e.path().extension() == ".000")
                cells.push_back(e.path());
    std::sort(cells.begin(), cells.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    for (const auto& cell : cells) {
        try {
            S57DemoCell(cell);
        } catch (const env::CExceptionBase& e) {
            std::printf("%s not loaded: %s\n", cell.filename().string().c_str(),
                        plat::text::ToUtf8(env::FormatException(e)).c_str());
        }
    }
}

} // namespace qvdemo
