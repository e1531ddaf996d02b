/*
 * Checks the decoding of KAP charts into a buffer of colour indices, and the storing and reloading
 * of that buffer as an .img entry. Most KAPs are built in memory from hand-made run bytes, and the
 * sample files are compared with GDAL. The buffer keeps raw indices, with its width and height
 * rounded up to multiples of 128 when it comes from a KAP; the palette map is applied when
 * GetPixel or GetMappedRow reads. The storing tests go through Serialize, either into a file or
 * through the helper Stored, and load the bytes back with the archive constructors, which accept
 * both the raw schema 1 and the zipped, sliced schema 2.
 */
#include <ras/ArcMultiFile.h>
#include <ras/BsbPaletteBuilder.h>
#include <ras/ImageBSB.h>

#include <env/Exception.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/Archive.h>
#include <plat/MfcException.h>
#include <plat/Thread.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "BsbGdalReference.h"
#include "KapFixtures.h"
#include "RasTestSupport.h"

namespace {

// Maps 1 to 127 onto themselves, so GetPixel returns the stored index. Index 0 has no entry.
const ras::KapPaletteMap kIdentity = [] {
    ras::KapPaletteMap map;
    for (int i = 1; i <= 127; ++i)
        map[static_cast<uint8_t>(i)] = static_cast<uint8_t>(i);
    return map;
}();

// The decoded rows as digits, rows separated by "/".
std::string Rows(const ras::CImageBSB& image)
{
    std::string text;
    const plat::gdi::Size size = image.GetSize();
    // GetRow fills one byte for each pixel of the image's width, without the padding of the
    // stride.
    std::vector<uint8_t> row(static_cast<size_t>(size.Width));
    for (int32_t y = 0; y < size.Height; ++y) {
        image.GetRow(y, row.data());
        // Indices from 10 on become letters, so a pixel stays one character: 11 gives "b".
        for (uint8_t v : row)
            text += static_cast<char>(v < 10 ? '0' + v : 'a' + v - 10);
        if (y + 1 < size.Height)
            text += "/";
    }
    return text;
}

TEST(ImageBSB, RunsAndRows)
{
    // One case: the run bytes of a small KAP and the text that Rows must give for it.
    struct Row {
        const char* why;
        uint8_t depth;
        int width;
        // With more than one row per index entry the decoder has to find the start of the later
        // rows by reading through the earlier ones.
        uint32_t rowsPerEntry;
        // A colour above this index is read as 2, like colour 0.
        uint8_t largest;
        std::vector<std::vector<uint8_t>> rows;
        std::string decoded;
    };
    // In a run byte the top bit says that the length goes on in the next byte, the next depth bits
    // are the colour, and the rest starts the length, which is one less than the pixels drawn. At
    // depth 3, 0x21 is colour 2 and length 1, so two pixels. In the grouped case 0x8F 0x00 is one
    // run whose length ends in a zero byte. That zero must not be taken for the end of the row, or
    // the second row would start too early.
    const Row rows[] = {
        {"depth 1: 0x45 is 6 pixels of 1; colour 0 reads 2", 1, 8, 1, 2, {{0x45, 0x01}}, "11111122"},
        {"depth 7: the length in the next byte", 7, 6, 1, 9, {{0x85, 0x03, 0x03}}, "555531"},
        {"colour 0 and above the largest read 2", 3, 5, 1, 4, {{0x01, 0x70, 0x40, 0x30}}, "22243"},
        // 0x8A: colour 1, length 2, then 0x02: 2 * 128 + 2 = 258, 259 pixels;
        // 0x41: colour 8, 2 pixels; 39 pixels left as 1.
        {"long length bytes", 4, 300, 1, 9, {{0x8A, 0x02, 0x41}}, std::string(259, '1') + "88" + std::string(39, '1')},
        {"a run past the right edge ends the row", 3, 4, 1, 9, {{0x3F, 0x10}, {0x21}}, "3333/2211"},
        {"rows of a group follow each other, past a row cut at the width", 3, 4, 3, 9,
         {{0x3F, 0x8F, 0x00, 0x10}, {0x21, 0x51}, {0x61}}, "3333/2255/6611"},
        {"a row that ends early keeps 1", 3, 6, 1, 9, {{0x20}, {}}, "211111/111111"},
        {"a length running on for many bytes stays bounded", 3, 3, 1, 9,
         {{0xB0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}, "333"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The row count in the header comes from the table, so an empty list of runs still makes a
        // row.
        const std::vector<uint8_t> kap =
            rastest::MakeKap(rastest::KapHeader(row.width, static_cast<int>(row.rows.size()), row.rowsPerEntry),
                             row.depth, row.rows, row.rowsPerEntry);
        const ras::CImageBSB image(kap.data(), kap.size(), row.largest, kIdentity);
        EXPECT_EQ(Rows(image), row.decoded);
    }
}

TEST(ImageBSB, StridePaddingAndPixels)
{
    const std::vector<uint8_t> kap = rastest::MakeKap(rastest::KapHeader(300, 129), 4,
                                                      std::vector<std::vector<uint8_t>>(129, {0xAF, 0x7F, 0x11}));
    // Index 1 is mapped to 7 on purpose: it tells a mapped pixel from the plain 1 that GetPixel
    // gives outside the image.
    ras::KapPaletteMap map = {{5, 40}, {1, 7}};
    const ras::CImageBSB image(kap.data(), kap.size(), 9, map);
    EXPECT_EQ(image.GetSize(), (plat::gdi::Size {300, 129}));
    // 300 rounds up to 3 * 128 = 384, and 129 rows round up to 256.
    EXPECT_EQ(image.GetStride(), 384);
    ASSERT_EQ(image.GetBuffer().size(), 384u * 256u);
    // 0xAF 0x7F: colour 5, length 7 * 128 + 127: the whole row; 0x11 is never read.
    const std::span<const uint8_t> buffer = image.GetBuffer();
    // The run is 1024 pixels long but is cut at 300. The buffer holds the raw 5, not the 40 of the
    // map.
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), uint8_t(5)), 300 * 129);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), uint8_t(1)), 384 * 256 - 300 * 129);   // rounding reads 1
    EXPECT_EQ(image.GetPixel(0, 0, 0, 0), 40);
    // The last two arguments are added to the position: 290 + 9 = 299 and 120 + 8 = 128, the last
    // pixel of the image.
    EXPECT_EQ(image.GetPixel(290, 120, 9, 8), 40);
    for (const auto& [x, y] : {std::pair {300, 0}, {0, 129}, {-1, 5}, {5, -1}, {299, 128 + 1}})
        EXPECT_EQ(image.GetPixel(x, y, 0, 0), 1) << x << "," << y;   // outside
    // The sum of the two doesn't fit in 32 bits, and must still count as outside rather than wrap
    // to some position in the image.
    EXPECT_EQ(image.GetPixel(INT32_MAX, 0, INT32_MAX, 0), 1);
    // The image reads the caller's map at the time of the call, so a change made after
    // construction shows. The map has to outlive the image.
    map.erase(5);
    EXPECT_EQ(image.GetPixel(10, 10, 0, 0), 0);   // unmapped
    // Filled with 0 first, so the 300 ones below must have been written by GetRow. Row 129 is the
    // first one under the image.
    std::vector<uint8_t> row(300, 0);
    image.GetRow(129, row.data());
    EXPECT_EQ(std::count(row.begin(), row.end(), uint8_t(1)), 300);
}

TEST(ImageBSB, MappedRowsArePixelsThroughTheTable)
{
    // NZ61401 through a map lacking some indices: a row read through the
    // table is GetPixel at each of its positions, outside the image too.
    const std::string path = std::string(QV_SHARED_DATA) + "/bsb/linz_NZ61401/NZ61401.KAP";
    const ras::CBsbImageFile file(plat::text::FromUtf8(path));
    ras::KapPaletteMap map;
    for (int i = 1; i <= 15; i += 2)
        map[static_cast<uint8_t>(i)] = static_cast<uint8_t>(20 + i);
    const ras::CImageBSB image(file, 15, map);
    uint8_t table[256];
    // The table gives 0 for an index the map lacks, as GetPixel does: 3 becomes 20 + 3 = 23, and 2
    // becomes 0.
    image.MapTable(table);
    EXPECT_EQ(table[3], 23);
    // The cases below cover full rows, the last row, 6965, coarse steps, and rows that leave the
    // image. With step 6 the last position is 1752 * 6 = 10512, still inside the width of 10517.
    // From 10510, 7 of the 20 positions are inside and 13 are past the right edge. Those must read
    // the plain 1, not the 21 that the table gives for index 1.
    EXPECT_EQ(table[2], 0);
    const struct {
        int32_t x, y, step, count;
    } rows[] = {{0, 0, 1, 10517}, {0, 3000, 1, 10517}, {17, 6965, 1, 400}, {0, 4000, 6, 1753},
                {0, 600, 12, 877}, {-5, 10, 1, 20}, {10510, 20, 1, 20}, {0, 6966, 1, 30}, {0, -1, 2, 30}};
    for (const auto& r : rows) {
        // 0xEE is no value that the map or an outside position can give, so a byte left unwritten
        // counts as differing.
        std::vector<uint8_t> out(static_cast<size_t>(r.count), 0xEE);
        image.GetMappedRow(r.x, r.y, r.step, r.count, table, out.data());
        size_t differing = 0;
        for (int32_t k = 0; k < r.count; ++k)
            differing += out[size_t(k)] != image.GetPixel(r.x + k * r.step, r.y, 0, 0);
        EXPECT_EQ(differing, 0u) << r.x << "," << r.y << " step " << r.step;
    }
}

TEST(ImageBSB, PasteBlockClipsToTheImage)
{
    // 0x23 at depth 3 is colour 2 with length 3, which fills the four pixels of a row.
    const std::vector<uint8_t> kap = rastest::MakeKap(rastest::KapHeader(4, 3), 3, {{0x23}, {0x23}, {0x23}});
    ras::CImageBSB image(kap.data(), kap.size(), 9, kIdentity);
    const std::vector<uint8_t> block = {5, 0, 6, 7, 8, 9};   // 3 x 2, a 0 that leaves its pixel
    image.PasteBlock(1, 0, 3, 2, block.data());
    EXPECT_EQ(Rows(image), "2526/2789/2222");
    image.PasteBlock(2, 2, 3, 2, block.data());   // partly outside: only (2,2) and (3,2)
    EXPECT_EQ(Rows(image), "2526/2789/2252");
    image.PasteBlock(-2, -1, 3, 2, block.data());   // (0,0) from the block's (2,1)
    EXPECT_EQ(Rows(image), "9526/2789/2252");
    const std::string before = Rows(image);
    // Besides blocks that just miss an edge, the extreme corners are tried: INT32_MAX + 3 doesn't
    // fit in 32 bits, so clipping must not depend on such a sum.
    for (const auto& [x, y] : {std::pair {4, 0}, {0, 3}, {-3, 0}, {0, -2}, {INT32_MAX, INT32_MAX}, {INT32_MIN, 0}})
        image.PasteBlock(x, y, 3, 2, block.data());   // wholly outside
    // A block of width 0 changes nothing.
    image.PasteBlock(0, 0, 0, 2, block.data());
    EXPECT_EQ(Rows(image), before);
}

TEST(ImageBSB, MalformedKapsAreRefused)
{
    for (const rastest::SKapCut& cut : rastest::KapCuts()) {
        SCOPED_TRACE(cut.what);
        // FailureOf gives the problem and its detail as a pair. The image is built inside the
        // lambda because it is the constructor that refuses.
        const auto failure =
            rastest::FailureOf([&] { ras::CImageBSB image(cut.kap.data(), cut.kap.size(), 9, kIdentity); });
        EXPECT_EQ(failure.first, cut.problem);
        // A cut without a fixed detail text must still give some detail.
        if (cut.detail != nullptr)
            EXPECT_EQ(failure.second, cut.detail);
        else
            EXPECT_FALSE(failure.second.empty());
    }
    // A second "BSB" record is read when the first gives no size.
    const std::string twice = "BSB/NA=A,RA=0,0\r\nBSB/NA=B,RA=2,1\r\nOST/1\r\n";
    const std::vector<uint8_t> kap = rastest::MakeKap(twice, 3, {{0x31}});
    EXPECT_EQ(Rows(ras::CImageBSB(kap.data(), kap.size(), 9, kIdentity)), "33");
    // More rows than the file has bytes for (each takes its number and its
    // 0x00 at least), one row index entry for all: refused before the
    // buffer is made.
    const std::vector<uint8_t> tall = rastest::MakeKap(rastest::KapHeader(32768, 30000, 30000), 3, {{0x31}});
    EXPECT_EQ(rastest::FailureOf([&] { ras::CImageBSB image(tall.data(), tall.size(), 9, kIdentity); }),
              std::make_pair(std::wstring(L"Badly formed KAP file"),
                             std::wstring(L"The file is too short for the 30000 rows its header gives")));
    // A buffer beyond the caller's bound is refused like a bad size.
    const std::vector<uint8_t> big = rastest::MakeKap(rastest::KapHeader(4096, 4096), 3, {{0x31}});
    EXPECT_EQ(rastest::FailureOf([&] { ras::CImageBSB image(big.data(), big.size(), 9, kIdentity, 1 << 20); }).second,
              L"'BSB' (general parameters)");
}

TEST(ImageBSB, ImageFileOpensOrRefuses)
{
    rastest::CTempFolder folder;
    EXPECT_EQ(rastest::FailureOf([&] { ras::CBsbImageFile file(folder.Wide("missing.kap")); }).first,
              L"Unable to open file");
    const std::vector<uint8_t> kap = rastest::MakeKap(rastest::KapHeader(3, 1), 3, {{0x31}});
    rastest::WriteAllBytes(folder.Utf8("small.kap"), kap);
    const ras::CBsbImageFile file(folder.Wide("small.kap"));
    ASSERT_EQ(file.GetLength(), kap.size());
    // 0x31 draws two pixels of colour 3; the third keeps the 1 that a row starts with.
    EXPECT_EQ(Rows(ras::CImageBSB(file, 9, kIdentity)), "331");
}

// Every pixel of the three sample KAPs equals GDAL's BSB driver's byte plus
// one (the same bytes as gdal_translate -of ENVI <file>.KAP out.img); the
// rows and columns the rounding adds read 1.
TEST(ImageBSB, SampleKapsDecodeLikeGdal)
{
    const char* files[] = {"linz_NZ61401/NZ61401.KAP", "noaa_19347_Auau-Channel/19347_2.KAP",
                           "noaa_19351_Molokai-Lanai-Channel/19351_2.KAP"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string path = std::string(QV_SHARED_DATA) + "/bsb/" + name;
        const ras::CBsbImageFile file(plat::text::FromUtf8(path));
        const uint8_t* data = file.GetData();
        const size_t header = ras::CImageBSB::HeaderLength(data, file.GetLength());
        std::vector<uint32_t> palette;
        ras::KapPaletteMap map;
        ras::CBsbPaletteBuilder builder(palette, map);
        // Build must run before the image is made: it fills the map and finds the largest index,
        // and the decoder needs that index to tell which colours read 2.
        builder.Build(data, header);
        const ras::CImageBSB image(file, builder.GetLargestKapIndex(), map);
        const rastest::SGdalKap gdal = rastest::ReadKapWithGdal(path, true);
        ASSERT_TRUE(gdal.opened);
        ASSERT_EQ(image.GetSize(), (plat::gdi::Size {gdal.width, gdal.height}));
        const std::span<const uint8_t> buffer = image.GetBuffer();
        const size_t stride = static_cast<size_t>(image.GetStride());
        ASSERT_EQ(stride % 128, 0u);
        ASSERT_EQ(buffer.size(), stride * ((static_cast<size_t>(gdal.height) + 127) / 128 * 128));
        size_t differing = 0;
        size_t padding = 0;
        // Runs over the whole buffer, so the rounded rows and columns are checked as well as the
        // image.
        for (size_t y = 0; y < buffer.size() / stride; ++y)
            for (size_t x = 0; x < stride; ++x) {
                const uint8_t ours = buffer[y * stride + x];
                if (x < size_t(gdal.width) && y < size_t(gdal.height)) {
                    // The counter grows on each mismatch, but just the first five are reported, so
                    // a wrong decode doesn't flood the output. The 1u keeps the sum wider than a
                    // byte: 255 + 1 is 256 and matches nothing.
                    if (ours != gdal.pixels[y * size_t(gdal.width) + x] + 1u && differing++ < 5)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(ours) << " against GDAL's "
                                      << int(gdal.pixels[y * size_t(gdal.width) + x]);
                } else
                    padding += ours != 1;
            }
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(padding, 0u);
    }
}

// Returns the .img entry as Serialize writes it, in memory.
std::vector<uint8_t> Stored(ras::CImageBSB& image)
{
    plat::mfc::CMemoryArchiveStream out;
    plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
    image.Serialize(ar);
    // Closed before the bytes are taken, so that what the archive still buffers reaches the
    // stream.
    ar.Close();
    return out.Bytes();
}

TEST(ImageBSB, ImgEntryStoresChunksAndLoadsBack)
{
    rastest::CTempFolder folder;
    const std::string path = std::string(QV_SHARED_DATA) + "/bsb/linz_NZ61401/NZ61401.KAP";
    const ras::CBsbImageFile file(plat::text::FromUtf8(path));
    // The stride is 83 * 128 = 10624 and the height 55 * 128 = 7040.
    ras::CImageBSB image(file, 15, kIdentity);
    ASSERT_EQ(image.GetBuffer().size(), 74792960u);   // 10624 x 7040
    {
        // Opened for exclusive use, so it is closed within this block before the entry is opened
        // again for reading.
        ras::CArcMultiFile entry(folder.Wide("B61401_A.img"),
                                 ras::CMultiFile::modeCreate | ras::CMultiFile::modeReadWrite |
                                     ras::CMultiFile::shareExclusive,
                                 false);
        plat::mfc::CArchive ar(entry, plat::mfc::CArchive::store);
        image.Serialize(ar);
        ar.Close();
        entry.Close();
    }
    ras::CArcMultiFile entry(folder.Wide("B61401_A.img"), ras::CMultiFile::modeRead | ras::CMultiFile::shareDenyWrite,
                             false);
    // Schema, width, height, stride, buffer size and chunk count, four bytes each.
    std::vector<uint8_t> head(24);
    ASSERT_EQ(entry.Read(head.data(), head.size()), head.size());
    EXPECT_EQ(rastest::Get32(head, 0), 2);          // schema
    EXPECT_EQ(rastest::Get32(head, 4), 10517);
    EXPECT_EQ(rastest::Get32(head, 8), 6966);
    EXPECT_EQ(rastest::Get32(head, 12), 10624);
    EXPECT_EQ(rastest::Get32(head, 16), 74792960);
    // 74792960 / 1048576 is 71.3, so 71 full chunks and a shorter one.
    EXPECT_EQ(rastest::Get32(head, 20), 72);        // chunks
    // Back to the start, because the loading constructor reads the header itself.
    entry.Seek(0, ras::CMultiFile::begin);
    const ras::CImageBSB loaded(entry, 15, kIdentity);
    EXPECT_EQ(loaded.GetSize(), image.GetSize());
    EXPECT_EQ(loaded.GetStride(), 10624);
    EXPECT_TRUE(std::ranges::equal(loaded.GetBuffer(), image.GetBuffer()));
    EXPECT_EQ(loaded.GetPixel(5000, 3000, 1, 1), image.GetPixel(5000, 3000, 1, 1));
}

// The stored entry with the modification times of its zipped slices cleared
// (each slice's archive carries the time it was made): the local header's
// and the central directory's time and date.
std::vector<uint8_t> WithoutZipTimes(std::vector<uint8_t> stored)
{
    // The slices follow the 24 byte header, each one a four byte length and then a zip archive of
    // that length.
    const int32_t chunks = rastest::Get32(stored, 20);
    size_t at = 24;
    for (int32_t c = 0; c < chunks; ++c) {
        const auto length = static_cast<size_t>(rastest::Get32(stored, at));
        const size_t zip = at + 4;
        EXPECT_EQ(rastest::Get32(stored, zip), 0x04034B50);
        // Four bytes cover both the time and the date.
        rastest::Put32(stored, zip + 10, 0);
        // The end record takes the last 22 bytes when the archive has no comment. From there the
        // central directory is found by its offset, which counts from the start of this slice's
        // archive and not of the entry.
        const size_t end = zip + length - 22;
        EXPECT_EQ(rastest::Get32(stored, end), 0x06054B50);
        const size_t central = zip + static_cast<size_t>(rastest::Get32(stored, end + 16));
        EXPECT_EQ(rastest::Get32(stored, central), 0x02014B50);
        rastest::Put32(stored, central + 12, 0);
        at = zip + length;
    }
    // The lengths must lead exactly to the end, with nothing stored after the last slice.
    EXPECT_EQ(at, stored.size());
    return stored;
}

TEST(ImageBSB, ImgEntrySlicesZippedOnWorkersAreThoseOfOneThread)
{
    // 33 MiB and 100 bytes: 34 slices, more than are zipped at once, each
    // unlike its neighbours, the last a short one.
    const int32_t stride = 4096;
    const int32_t size = 33 * 1048576 + 100;
    plat::mfc::CMemoryArchiveStream out;
    {
        plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
        // A schema 1 header: schema, width, height, stride and size. The division gives 8448 rows,
        // and the last 100 bytes lie past them, so the buffer is larger than its rows need.
        ar << int32_t {1} << stride << size / stride << stride << size;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        // The slice number is i >> 20, which makes neighbouring slices differ. The values run from
        // 1 to at most 1 + 99 + 8 = 108, within the largest index of 127 given below.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(1 + (i >> 20) * 3 % 127 + (i / 4099) % 5 * (i % 3));
        ar.Write(bytes.data(), bytes.size());
        ar.Close();
    }
    plat::mfc::CMemoryArchiveStream in(out.Bytes());
    ras::CImageBSB image(in, 127, kIdentity);
    plat::thread::SetWorkerThreads(1);
    const std::vector<uint8_t> one = Stored(image);
    plat::thread::SetWorkerThreads(4);
    const std::vector<uint8_t> four = Stored(image);
    plat::thread::SetWorkerThreads(0);
    ASSERT_EQ(rastest::Get32(one, 20), 34);
    // Compared without the zip times, since the two stores may fall on different times.
    EXPECT_TRUE(WithoutZipTimes(one) == WithoutZipTimes(four));
    plat::mfc::CMemoryArchiveStream fourIn(four);
    EXPECT_TRUE(std::ranges::equal(ras::CImageBSB(fourIn, 127, kIdentity).GetBuffer(), image.GetBuffer()));
    // Zipped ahead, beside other work, then stored: the same bytes; a
    // paste after the start drops what was zipped, and the store has the
    // pasted pixels.
    plat::thread::SetWorkerThreads(4);
    image.ZipAhead();
    const std::vector<uint8_t> ahead = Stored(image);
    EXPECT_TRUE(WithoutZipTimes(one) == WithoutZipTimes(ahead));
    image.ZipAhead();
    const std::vector<uint8_t> patch(64 * 64, 9);
    // The 64 rows from 3000 on start at byte 3000 * 4096 = 12288000 and lie wholly in slice 11,
    // counted from 0. A stale zipped copy of that slice would lose the paste.
    image.PasteBlock(100, 3000, 64, 64, patch.data());
    const std::vector<uint8_t> pasted = Stored(image);
    plat::thread::SetWorkerThreads(1);
    EXPECT_TRUE(WithoutZipTimes(Stored(image)) == WithoutZipTimes(pasted));
    plat::thread::SetWorkerThreads(0);
    plat::mfc::CMemoryArchiveStream pastedIn(pasted);
    // Bytes of slice 11 start at 1 + 11 * 3 = 34 before the paste, so a 9 here can come only from
    // the patch.
    EXPECT_EQ(ras::CImageBSB(pastedIn, 127, kIdentity).GetPixel(120, 3010, 0, 0), 9);
}

// A schema-1 entry as an older writer made it: the raw buffer.
std::vector<uint8_t> SchemaOneEntry(int32_t schema, int32_t width, int32_t height, int32_t stride, int32_t size)
{
    plat::mfc::CMemoryArchiveStream out;
    plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
    // Five fields and no chunk count, so the pixels start at byte 20. The schema is a parameter so
    // that an unsupported one can be written as well.
    ar << schema << width << height << stride << size;
    for (int32_t i = 0; i < size; ++i)
        ar << static_cast<uint8_t>(i % 7 + 1);
    ar.Close();
    return out.Bytes();
}

TEST(ImageBSB, ImgEntryChunkBoundariesAndSchemas)
{
    // 1024 x 1024: exactly one chunk.
    const std::vector<uint8_t> kap =
        rastest::MakeKap(rastest::KapHeader(1024, 1024), 7, std::vector<std::vector<uint8_t>>(1024, {0x83, 0x87, 0x7F}));
    // 0x83 0x87 0x7F is colour 3 with length 7 * 128 + 127 = 1023, a full row of 1024 pixels. That
    // is already a multiple of 128, so nothing is padded.
    ras::CImageBSB square(kap.data(), kap.size(), 9, kIdentity);
    ASSERT_EQ(square.GetBuffer().size(), 1048576u);
    const std::vector<uint8_t> one = Stored(square);
    EXPECT_EQ(rastest::Get32(one, 20), 1);
    plat::mfc::CMemoryArchiveStream oneIn(one);
    EXPECT_TRUE(std::ranges::equal(ras::CImageBSB(oneIn, 9, kIdentity).GetBuffer(), square.GetBuffer()));

    // A schema-1 entry of 1,048,577 bytes loads, and is stored again as two
    // chunks, the second of one byte.
    plat::mfc::CMemoryArchiveStream oldIn(SchemaOneEntry(1, 17, 61681, 17, 1048577));
    ras::CImageBSB old(oldIn, 9, kIdentity);
    ASSERT_EQ(old.GetBuffer().size(), 1048577u);
    // 1048576 % 7 is 4, so the last byte is 5. It is also the last pixel: 61680 * 17 + 16 =
    // 1048576.
    EXPECT_EQ(old.GetBuffer().back(), 1048576 % 7 + 1);
    EXPECT_EQ(old.GetPixel(16, 61680, 0, 0), 1048576 % 7 + 1);
    const std::vector<uint8_t> two = Stored(old);
    EXPECT_EQ(rastest::Get32(two, 20), 2);
    plat::mfc::CMemoryArchiveStream twoIn(two);
    EXPECT_TRUE(std::ranges::equal(ras::CImageBSB(twoIn, 9, kIdentity).GetBuffer(), old.GetBuffer()));

    // Schema 3 is refused before any field; a short entry ends in the
    // archive's end of file; a buffer too small for its rows is refused.
    plat::mfc::CMemoryArchiveStream newer(SchemaOneEntry(3, 17, 1, 17, 17));
    EXPECT_THROW(ras::CImageBSB(newer, 9, kIdentity), mfcx::CArchiveSchemaException);
    std::vector<uint8_t> shortEntry = SchemaOneEntry(1, 17, 2, 17, 34);
    // The header promises 34 bytes and 33 are left.
    shortEntry.resize(shortEntry.size() - 1);
    plat::mfc::CMemoryArchiveStream shortIn(shortEntry);
    try {
        ras::CImageBSB image(shortIn, 9, kIdentity);
        ADD_FAILURE() << "a short entry loaded";
    } catch (const plat::mfc::CArchiveException& e) {
        EXPECT_EQ(e.m_cause, plat::mfc::CArchiveException::endOfFile);
    }
    std::vector<uint8_t> cut = two;
    // Cuts into the zipped data of the second chunk.
    cut.resize(cut.size() - 10);
    plat::mfc::CMemoryArchiveStream cutIn(cut);
    EXPECT_THROW(ras::CImageBSB(cutIn, 9, kIdentity), plat::mfc::CArchiveException);
    // In turn: a size one byte short of 2 * 17, a stride less than the width, a width of 0, and a
    // negative size.
    for (const auto& fields : {std::array {17, 2, 17, 33}, {17, 2, 16, 34}, {0, 2, 17, 34}, {17, 2, 17, -1}}) {
        std::vector<uint8_t> bytes = SchemaOneEntry(1, fields[0], fields[1], fields[2], std::max(fields[3], 0));
        // Byte 16 is the size field. The negative size can't be used to build the entry, so it is
        // built with no pixels and the field is overwritten afterwards.
        rastest::Put32(bytes, 16, fields[3]);
        plat::mfc::CMemoryArchiveStream bad(bytes);
        EXPECT_THROW(ras::CImageBSB(bad, 9, kIdentity), plat::mfc::CArchiveException) << fields[3];
    }
}

} // namespace
