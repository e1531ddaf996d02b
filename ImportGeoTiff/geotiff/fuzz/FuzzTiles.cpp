// Fuzz entry point of the TIFF tile reader: arbitrary bytes written to a
// file, opened as a tile source and its tiles read (the first 1024 in row
// order, so a huge grid of empty tiles cannot hang a run). libtiff's
// complaints are recorded, not printed.
#include "geotiff/Tiles.h"
#include "geotiff/TiffHandle.h"

#include <env/Exception.h>
#include <plat/gdi/Bitmap.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

extern "C" int QvFuzzTiles(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qv_fuzz_tiles_" + std::to_string(::getpid()) + ".tif");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    geotiff::CLibTiffErrorConverter quiet(1);
    try {
        geotiff::CTiles tiles(file.wstring());
        const geotiff::STileCount count = tiles.GetTileCount();
        int read = 0;
        uint64_t pixels = 0;
        for (int32_t row = 0; row < count.down && read < 1024; ++row)
            for (int32_t column = 0; column < count.across && read < 1024; ++column, ++read)
                if (const auto bitmap = tiles.GetTile(column, row); bitmap && bitmap->Width() > 0)
                    pixels += uint64_t(bitmap->Width()) * uint64_t(bitmap->Height()) + bitmap->Scan0()[0];
        (void)pixels;
    } catch (const env::CExceptionBase&) {
        // refused images end the reading
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return 0;
}

#ifdef QV_FUZZ_TILES
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzTiles(data, size);
}
#endif
