// Fuzz entry point of exchange-set reading: the input is the catalogue
// (CATALOG.031) of an exchange set in a folder of its own, beside a file for
// every name the catalogue gives that stays inside the set (each holding the
// input's bytes again, so the readers of cell files see ISO 8211 too). The
// catalogue's records, the set's cells and the cell map over the folder are
// read, and every request's file is loaded through the source reader with
// its CRC checked. Every failure must be one of the system's own exceptions.
#include "senc/CellMap.h"
#include "senc/ExchangeSetSource.h"

#include <FuzzTempFolder.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/Logger.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class CFuzzExchangeSetLogger : public qvx::CLogger {
public:
    CFuzzExchangeSetLogger() : CLogger(SNoDestinations{}) {}
};

const fs::path& FuzzExchangeSetFolder()
{
    static const qvfuzz::CTempFolder folder("qv_fuzz_exchange_set");
    return folder.Path();
}

void FuzzExchangeSetWrite(const fs::path& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int QvFuzzExchangeSet(const uint8_t* data, size_t size)
{
    constexpr size_t kMaxFiles = 16;
    const fs::path& root = FuzzExchangeSetFolder();
    const fs::path encRoot = root / "ENC_ROOT";
    std::error_code ec;
    fs::remove_all(encRoot, ec);
    fs::create_directories(encRoot, ec);
    FuzzExchangeSetWrite(encRoot / "CATALOG.031", data, size);
    try {
        s57::CExchangeSetSource source(root);
        size_t made = 0;
        for (const s57::SCatalogueEntry& e : source.ReadCatalogue()) {
            const fs::path relative = fs::path(plat::text::ToUtf8(e.file)).lexically_normal();
            if (made == kMaxFiles || e.file.size() > 64 || relative.empty() || relative.is_absolute() ||
                *relative.begin() == ".." || *relative.begin() == ".")
                continue;
            const fs::path target = encRoot / relative;
            if (fs::exists(fs::symlink_status(target, ec)))
                continue;
            fs::create_directories(target.parent_path(), ec);
            FuzzExchangeSetWrite(target, data, size);
            ++made;
        }
        CFuzzExchangeSetLogger logger;
        const s57::CCellMap map(root, s63::CAuthenticationSettings(), {}, logger);
        for (const auto& [id, entry] : map.GetCells())
            for (const s57::SUpdateRequest& request : entry->requests) {
                try {
                    map.GetReader().Load(request, *entry, logger);
                } catch (const env::CExceptionBase&) {
                }
            }
    } catch (const env::CExceptionBase&) {
    }
    return 0;
}

#ifdef QV_FUZZ_EXCHANGE_SET
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzExchangeSet(data, size);
}
#endif
