// Fuzz entry point of the zip reader: the input is a zip archive. Every
// entry (up to a bound) is read into memory and extracted under a scratch
// folder of the process, which is emptied after each input. Failures must be
// the reader's own errors; nothing may be written outside the folder, and
// no entry may unpack to more than it declares.
#include <qvx/Unzipper.h>

#include <env/Exception.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The scratch folder, made once per process and removed at its end.
struct SFuzzUnzipperScratch {
    std::filesystem::path folder;
    SFuzzUnzipperScratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv_fuzz_unzip_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
    }
    ~SFuzzUnzipperScratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const std::filesystem::path& FuzzUnzipperScratch()
{
    static const SFuzzUnzipperScratch scratch;
    return scratch.folder;
}

} // namespace

extern "C" int QvFuzzUnzipper(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX)
        return 0;
    const std::filesystem::path& scratch = FuzzUnzipperScratch();
    try {
        CUnzipper zip(data, static_cast<uint32_t>(size));
        const uint64_t entries = std::min<uint64_t>(zip.GetEntryCount(), 16);
        for (uint64_t i = 0; i < entries; ++i) {
            zip.GetFileName(i);
            zip.IsSymbolicLink(i);
            std::vector<uint8_t> bytes;
            try {
                zip.ExtractToMemory(static_cast<uint16_t>(i), bytes, 65535, 64u << 20);
            } catch (const env::CExceptionBase&) {
            }
            try {
                zip.ExtractFile(i, scratch.wstring());
            } catch (const env::CExceptionBase&) {
            }
        }
    } catch (const env::CExceptionBase&) {
    }
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(scratch, ec))
        std::filesystem::remove_all(e.path(), ec);
    return 0;
}

#ifdef QV_FUZZ_UNZIPPER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzUnzipper(data, size);
}
#endif
