// Fuzz entry point of the raster library's readers of outside bytes. The
// first input byte chooses the reader, the rest is what it reads:
//   0  a chart container file image: opened through its main entry and a
//      second entry, and every entry's data read.
//   1  a legacy chart record (second byte: the chart schema, modulo 9)
//   2  a legacy panel record
//   3  a notice array
//   4  a BSB text header: every record and a few sub-fields, edition texts,
//      the typed reads (numbers, number lists, colours, dates) and the
//      palette built from its "RGB" records
//   5  chart stub data (any schema, legacy records included)
//   6  a general notices file
//   7  a chart header file (plain file), with its raster files' check
//   8  a panel-header file (plain file; second byte: the source kind), with
//      the merge of its sub-panels
//   9  a palette file: every display palette selected, then each tile code
//      that follows a 0xFFFF-length marker decoded with its decode tables
//   10 a KAP image: its palette, the whole raster decoded (at most 16 MiB),
//      pixels read, a block pasted, and a small raster stored and loaded
//   11 a decoded raster's "IMG" entry loaded
// The container reader works on files, so the image is written to a private
// temporary folder first.
#include <ras/ArcMultiFile.h>
#include <ras/ArcPal.h>
#include <ras/ArcPanelHdr.h>
#include <ras/ArcTile.h>
#include <ras/ChartHeader.h>
#include <ras/BsbPaletteBuilder.h>
#include <ras/BsbRecordReader.h>
#include <ras/ImageBSB.h>
#include <ras/EditionNumber.h>
#include <ras/GeneralNoticesToMariners.h>
#include <ras/NoticeToMariners.h>
#include <ras/ScnsChart.h>
#include <ras/StubFileChartData.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <env/Exception.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/Archive.h>
#include <plat/MfcException.h>
#include <plat/Text.h>

namespace {

// The private folder of this process's file images, removed at exit.
struct SFuzzRasFolder {
    SFuzzRasFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-fuzz-ras-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path = pattern + "/";
    }
    ~SFuzzRasFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& FuzzRasFolder()
{
    static const SFuzzRasFolder folder;
    return folder.path;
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

void FuzzRasArchive(int selector, const uint8_t* data, size_t size)
{
    int schema = 0;
    if (selector == 1) {
        if (size == 0)
            return;
        schema = data[0] % 9;
        ++data;
        --size;
    }
    plat::mfc::CMemoryArchiveStream in(std::vector<uint8_t>(data, data + size));
    plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
    try {
        if (selector == 1) {
            ras::CScnsChart chart;
            chart.Serialize(ar, schema);
        } else if (selector == 5) {
            ras::CStubFileChartData stub;
            stub.Serialize(ar);
        } else if (selector == 6) {
            ras::CGeneralNoticesToMariners notices;
            notices.Serialize(ar);
        } else if (selector == 2) {
            ras::CScnsPanel panel;
            panel.Serialize(ar);
        } else {
            std::vector<ras::CNoticeToMariners> notices;
            ras::SerializeNotices(ar, notices);
        }
    } catch (const plat::mfc::CException&) {
        // Damaged records are refused this way,
    } catch (const env::CExceptionBase&) {
        // or, for a datum identity of an unknown schema, this way.
    }
}

void FuzzHcrfFile(int selector, const uint8_t* data, size_t size)
{
    int32_t kind = 2;
    if (selector == 8) {
        if (size == 0)
            return;
        kind = data[0] % 13;
        ++data;
        --size;
    }
    const std::string path = FuzzRasFolder() + (selector == 7 ? "H.HDR" : "H.P00");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        if (selector == 7) {
            const ras::CChartHeader header(plat::text::FromUtf8(FuzzRasFolder()), L"H", false);
            uint32_t indexCrc = 0;
            uint32_t dataCrc = 0;
            header.VerifyInternalFiles(indexCrc, dataCrc, true, true);
        } else {
            ras::CArcPanelHdr panel(plat::text::FromUtf8(path), false, kind);
            panel.MergeSubPanels();
            for (int v = 0; v < panel.VertexCount(0); ++v)
                (void)panel.Vertex(v, 0);
        }
    } catch (const plat::mfc::CException&) {
    } catch (const env::CExceptionBase&) {
    }
}

class CFuzzTileSource : public ras::CArcTileInfo {
public:
    const uint8_t* TileData(int32_t, ras::CArcTile&, size_t& length) override
    {
        length = m_length;
        return m_code;
    }
    const uint8_t* m_code = nullptr;
    size_t m_length = 0;
};

void FuzzPalette(const uint8_t* data, size_t size)
{
    try {
        ras::CArcIDRec::CSwitchFile file(std::vector<uint8_t>(data, data + size));
        ras::CArcPal pal(file);
        for (int32_t type = 0; type <= 6; ++type) {
            ras::SDisplayParams params;
            params.ePal = type;
            params.luminance = type == 4 ? 0.5 : 1.0;
            try {
                pal.SelectPalette(file, params);
            } catch (const env::CExceptionBase&) {
            }
        }
        CFuzzTileSource source;
        source.m_code = data;
        source.m_length = size;
        for (const auto& table : pal.m_decode) {
            source.m_decodeTable = &table;
            ras::CArcTile tile;
            tile.Init(0, 0, 0, 128, 128, 100, 90, &source);
            tile.Decode(false);
            (void)tile.ContentExtent(true, pal.m_palette);
        }
    } catch (const plat::mfc::CException&) {
    } catch (const env::CExceptionBase&) {
    }
}

void FuzzBsbHeader(const uint8_t* data, size_t size)
{
    for (const wchar_t* keyword : {L"KNP", L"NTM", L"K"}) {
        ras::CBsbRecordReader reader(data, size, keyword, 3);
        for (int records = 0; records < 256 && reader.FindNext(); ++records) {
            std::wstring value;
            for (const wchar_t* field : {L"GD", L"NE", L"SC", L""})
                if (reader.FindField(value, field)) {
                    ras::CEditionNumber edition;
                    edition.Parse(value);
                    (void)edition.ToText();
                }
        }
    }
    // The typed reads over the records that carry numbers, colours and dates.
    for (const wchar_t* keyword : {L"BSB", L"KNP", L"OST", L"RGB", L"PLY", L"REF", L"CED"}) {
        ras::CBsbRecordReader reader(data, size, keyword, 3);
        reader.SetClock([] { return pvc::CDateTime::FromUtcFields(2004, 6, 1); });
        for (int records = 0; records < 256 && reader.FindNext(); ++records) {
            int32_t i = 0;
            int32_t j = 0;
            uint32_t u = 0;
            double d = 0;
            std::vector<double> list;
            uint8_t index = 0;
            pvc::CDateTime date;
            for (const wchar_t* field : {L"RA", L"SC", L"SK", L"ED", L""}) {
                (void)reader.ReadInt(i, field);
                (void)reader.ReadUnsigned(u, field);
                (void)reader.ReadDouble(d, field);
                (void)reader.ReadIntPair(i, j, field);
                (void)reader.ReadNumberList(list, field);
                (void)reader.ReadDate(date, field);
            }
            (void)reader.ReadColour(index, u);
        }
    }
    std::vector<uint32_t> palette;
    ras::KapPaletteMap map;
    ras::CBsbPaletteBuilder builder(palette, map);
    try {
        builder.Build(data, size);
    } catch (const env::CExceptionBase&) {
    }
}

// A decoded image's raster through the archive and back.
void FuzzImageRoundTrip(ras::CImageBSB& image, const ras::KapPaletteMap& map)
{
    plat::mfc::CMemoryArchiveStream out;
    {
        plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
        image.Serialize(ar);
        ar.Close();
    }
    plat::mfc::CMemoryArchiveStream in(out.Bytes());
    const ras::CImageBSB loaded(in, 2, map);
    if (!std::ranges::equal(loaded.GetBuffer(), image.GetBuffer()))
        std::abort();
}

void FuzzKapImage(const uint8_t* data, size_t size)
{
    constexpr int64_t kFuzzMaxBuffer = 16 << 20;
    constexpr size_t kFuzzRoundTripBuffer = 64 << 10;
    const size_t header = ras::CImageBSB::HeaderLength(data, size);
    std::vector<uint32_t> palette;
    ras::KapPaletteMap map;
    ras::CBsbPaletteBuilder builder(palette, map);
    try {
        builder.Build(data, header);
    } catch (const env::CExceptionBase&) {
    }
    try {
        ras::CImageBSB image(data, size, builder.GetLargestKapIndex(), map, kFuzzMaxBuffer);
        const plat::gdi::Size extent = image.GetSize();
        int sum = 0;
        for (int32_t y = -1; y <= extent.Height; y += std::max(1, extent.Height / 7))
            for (int32_t x = -1; x <= extent.Width; x += std::max(1, extent.Width / 7))
                sum += image.GetPixel(x, y, 0, 1);
        if (sum < 0)
            std::abort();
        const uint8_t block[12] = {0, 3, 4, 5, 0, 6, 7, 8, 9, 1, 2, 3};
        image.PasteBlock(extent.Width - 2, extent.Height - 1, 4, 3, block);
        image.PasteBlock(-1, -1, 3, 4, block);
        if (image.GetBuffer().size() <= kFuzzRoundTripBuffer)
            FuzzImageRoundTrip(image, map);
    } catch (const env::CExceptionBase&) {
    }
}

void FuzzImageEntry(const uint8_t* data, size_t size)
{
    plat::mfc::CMemoryArchiveStream in(std::vector<uint8_t>(data, data + size));
    const ras::KapPaletteMap map = {{1, 0}, {2, 1}};
    try {
        const ras::CImageBSB image(in, 2, map);
        (void)image.GetPixel(0, 0, 0, 0);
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
    case 1:
    case 2:
    case 3:
    case 5:
    case 6: FuzzRasArchive(data[0], data + 1, size - 1); break;
    case 4: FuzzBsbHeader(data + 1, size - 1); break;
    case 7:
    case 8: FuzzHcrfFile(data[0], data + 1, size - 1); break;
    case 9: FuzzPalette(data + 1, size - 1); break;
    case 10: FuzzKapImage(data + 1, size - 1); break;
    case 11: FuzzImageEntry(data + 1, size - 1); break;
    default: break;
    }
    return 0;
}
