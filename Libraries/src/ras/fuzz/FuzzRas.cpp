// Fuzz entry point of the raster library's readers of outside bytes. The
// first input byte chooses the reader, the rest is what it reads:
//   0  a chart container file image: opened through its main entry and a
//      second entry, and every entry's data read.
// The container reader works on files, so the image is written to a private
// temporary folder first.
#include <ras/ArcMultiFile.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <env/Exception.h>
#include <plat/MfcException.h>
#include <plat/Text.h>

namespace {

const std::string& FuzzRasFolder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-fuzz-ras-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern + "/";
    }();
    return folder;
}

void FuzzRasReadAll(ras::CArcMultiFile& container)
{
    ras::CMultiFile::CDirIterator it(container);
    for (int n = 0; it.Next() && n < 64; ++n)
        (void)it.GetData();
    uint8_t buffer[256];
    while (container.Read(buffer, sizeof buffer) == sizeof buffer) {
    }
}

void FuzzRasContainer(const uint8_t* data, size_t size)
{
    const std::string path = FuzzRasFolder() + "F.ras";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        for (const wchar_t* entry : {L"F.ras", L"F.hdr"}) {
            const std::wstring name = plat::text::FromUtf8(FuzzRasFolder()) + entry;
            ras::CArcMultiFile container;
            if (!container.Open(name, ras::CMultiFile::modeRead | ras::CMultiFile::shareDenyWrite))
                continue;
            FuzzRasReadAll(container);
            container.Close();
        }
    } catch (const plat::mfc::CException&) {
    } catch (const env::CExceptionBase&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0]) {
    case 0: FuzzRasContainer(data + 1, size - 1); break;
    default: break;
    }
    return 0;
}
