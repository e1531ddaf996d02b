// Fuzz entry point of the update service's transmittal reading: the input is
// a chart zip as the service sends one. It is put in a private folder under a
// chart file name, and the transmittal is made from that folder: the zip
// unpacked into ENC_ROOT/<producer>/<cell>/<edition>/<update>/ and the
// exchange set's catalogue written from what it unpacked. Every failure must
// be one of the system's own errors.
#include <nydrac/Charts.h>

#include <FuzzTempFolder.h>

#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/Unzipper.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path& FuzzTransmittalFolder()
{
    static const qvfuzz::CTempFolder folder("qv_fuzz_transmittal");
    return folder.Path();
}

// Whether the zip unpacks to little enough to put on the disk at every run
// (a small input may hold a great deal). One that does not open is read by
// the transmittal all the same; one whose entries do not all unpack in
// memory within the bound is left out.
bool FuzzTransmittalIsSmall(const uint8_t* data, size_t size)
{
    constexpr uint64_t kMaxEntries = 16;
    constexpr uint64_t kMaxBytes = 4u << 20;
    std::unique_ptr<CUnzipper> zip;
    try {
        zip = std::make_unique<CUnzipper>(data, static_cast<uint32_t>(size));
    } catch (const env::CExceptionBase&) {
        return true;
    }
    if (zip->GetEntryCount() > kMaxEntries)
        return false;
    try {
        std::vector<uint8_t> bytes;
        for (uint64_t i = 0; i < zip->GetEntryCount(); ++i)
            zip->ExtractToMemory(static_cast<uint16_t>(i), bytes, 65535, kMaxBytes);
    } catch (const env::CExceptionBase&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int QvFuzzTransmittal(const uint8_t* data, size_t size)
{
    if (size > 1u << 20 || !FuzzTransmittalIsSmall(data, size))
        return 0;
    const fs::path& root = FuzzTransmittalFolder();
    const fs::path zips = root / "Working";
    std::error_code ec;
    fs::remove_all(zips, ec);
    fs::create_directories(zips, ec);
    std::ofstream(zips / "US5HA24M_8_0B.zip", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        nydrac::MakeTransmittal(file::CFolderName(plat::text::FromUtf8(zips.string())),
                                file::CFolderName(plat::text::FromUtf8((root / "Transmittal").string())));
    } catch (const env::CExceptionBase&) {
        // a chart zip the transmittal refuses
    }
    return 0;
}

#ifdef QV_FUZZ_TRANSMITTAL
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzTransmittal(data, size);
}
#endif
