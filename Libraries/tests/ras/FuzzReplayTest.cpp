/*
 * Replays the fuzz entry point over seeds and mutants of them, as ordinary tests. The seeds are
 * mostly built with the library's own writers, so they are well formed and the mutants start close
 * to valid input. The first byte of each seed selects the reader, and Selected puts it in front.
 * The tests pass when Replay reports the expected number of runs, a fault in a reader ending the
 * test program or failing the run before that.
 */
#include "../iso8211/FuzzReplay.h"

#include <gtest/gtest.h>

#include <ras/ArcCreate.h>
#include <ras/ArcMultiFile.h>
#include <ras/ImageBSB.h>

#include "KapFixtures.h"
#include "LegacyRecordFixtures.h"
#include "RasTestSupport.h"
#include "StubFixtures.h"

// Declared here so that its address can be passed to Replay. The C linkage has to match that of
// the definition.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Seeds are containers written by the container itself: one with a single
// entry, one whose entries moved (dead space) and whose directory grew.
std::vector<uint8_t> ContainerSeed(int entries, bool rewrite)
{
    rastest::CTempFolder folder;
    constexpr uint32_t writer = ras::CMultiFile::modeCreate | ras::CMultiFile::shareExclusive |
                                ras::CMultiFile::modeReadWrite;
    // Entry i holds 20 + 7 * i bytes, so no two have the same length: 14 entries run from 20 to
    // 111 bytes. Each one is closed before the next is opened, as the writer mode is exclusive.
    for (int i = 0; i < entries; ++i) {
        const std::wstring name = folder.Wide(i == 0 ? "S.ras" : "S.e" + std::to_string(i));
        ras::CArcMultiFile f(name, writer, false);
        const auto bytes = rastest::PatternBytes(static_cast<size_t>(20 + 7 * i), static_cast<uint8_t>(i));
        f.Write(bytes.data(), bytes.size());
        f.Close();
    }
    // Writes the first entry again with 300 bytes instead of 20, too many for its old place.
    if (rewrite) {
        ras::CArcMultiFile f(folder.Wide("S.ras"), writer, false);
        const auto bytes = rastest::PatternBytes(300);
        f.Write(bytes.data(), bytes.size());
        f.Close();
    }
    // The leading 0 is the selector for the container reader.
    std::vector<uint8_t> seed = {0};
    const auto image = rastest::ReadAllBytes(folder.Utf8("S.ras"));
    seed.insert(seed.end(), image.begin(), image.end());
    return seed;
}

TEST(RasFuzz, ContainerSeedsAndMutantsReadWithoutFault)
{
    // One entry without rewriting is the simplest container; fourteen with rewriting give the
    // moved entries and the larger directory.
    const std::vector<std::vector<uint8_t>> seeds = {ContainerSeed(1, false), ContainerSeed(14, true)};
    // Each seed counts once as it is and once for each of its 400 mutants, so two seeds make 802
    // runs.
    EXPECT_EQ(qvfuzz::Replay(&LLVMFuzzerTestOneInput, seeds, 400), 2u * 401u);
}

// Calls can be nested, and the outermost selector comes first: Selected(1, Selected(8, r)) begins
// 1, 8. The vector is taken by value, so the caller's bytes stay unchanged.
std::vector<uint8_t> Selected(uint8_t selector, std::vector<uint8_t> bytes)
{
    bytes.insert(bytes.begin(), selector);
    return bytes;
}

// A sample KAP's text header before its 0x1A byte.
std::vector<uint8_t> KapHeaderSeed(const std::string& relative)
{
    std::vector<uint8_t> kap = rastest::ReadSampleKap(relative);
    // Without a 0x1A byte find returns end() and the whole content is kept.
    kap.resize(static_cast<size_t>(std::find(kap.begin(), kap.end(), uint8_t(0x1A)) - kap.begin()));
    return kap;
}

// The typed reads' records at their edges.
constexpr char kTypedHeader[] = "BSB/RA=2147483647,-2147483648\r\nKNP/SC=4294967295,SK=1e308\r\n    PP=-0.5\r\n"
                                "OST/18446744073709551616\r\nRGB/127,255,255,255\r\nRGB/128,0,0,0\r\n"
                                "PLY/1,2,,3,\r\nCED/SE=1,ED=02/29/00\r\nCED/ED=12/31/99\r\n";

TEST(RasFuzz, RecordSeedsAndMutantsReadWithoutFault)
{
    const std::filesystem::path bsb = std::filesystem::path(QV_SHARED_DATA) / "bsb";
    std::vector<uint8_t> kap = qvfuzz::ReadSeed(bsb / "noaa_19347_Auau-Channel/19347_2.KAP");
    // Makes sure that the resize shortens the file; on a smaller one it would append zero bytes.
    ASSERT_GT(kap.size(), 3443u);
    kap.resize(3443);   // the text header before its 0x1A byte
    // The selector is followed by whatever that reader expects, in some cases further selector
    // bytes. The typed header is taken with sizeof - 1, which leaves out the literal's closing
    // zero.
    const std::vector<std::vector<uint8_t>> seeds = {
        Selected(1, Selected(8, rastest::ChartRecord(8))),
        Selected(1, Selected(5, rastest::ChartRecord(5))),
        Selected(1, Selected(1, rastest::ChartRecord(1))),
        Selected(3, rastest::Archived([](plat::mfc::CArchive& ar) {
            // The count of 2 covers one notice from WriteNotice and one written by hand as two
            // strings.
            ar.WriteCount(2);
            ras::WriteNotice(ar, pvc::CNoticesToMarinersNumber(2009, 17), L"Depth");
            ar.WriteString(L"2008/01234");
            ar.WriteString(L"Buoy");
        })),
        Selected(4, kap),
        Selected(4, KapHeaderSeed("linz_NZ61401/NZ61401.KAP")),
        Selected(4, std::vector<uint8_t>(kTypedHeader, kTypedHeader + sizeof kTypedHeader - 1)),
        Selected(4, qvfuzz::ReadSeed(bsb / "noaa_19351_Molokai-Lanai-Channel/19351.BSB")),
        Selected(5, rastest::Archived([](plat::mfc::CArchive& ar) { rastest::MakeChart().Serialize(ar); })),
        Selected(5, Selected(8, Selected(0, Selected(0, Selected(0, rastest::ChartRecord(8)))))),
        Selected(6, rastest::Archived([](plat::mfc::CArchive& ar) {
            // A number, the count 2 and then exactly two notices, so the reader meets the end of
            // the data just where the count says.
            ar << 44000.5 << uint32_t(2);
            ras::WriteNotice(ar, pvc::CNoticesToMarinersNumber(2020, 7), L"Annual summary");
            ras::WriteNotice(ar, pvc::CNoticesToMarinersNumber(2020, 8), L"Piracy");
        })),
    };
    // A seed of one byte would be a selector with nothing to read.
    for (const auto& s : seeds)
        ASSERT_GT(s.size(), 1u);
    EXPECT_EQ(qvfuzz::Replay(&LLVMFuzzerTestOneInput, seeds, 500), seeds.size() * 501u);
}

// Seeds for the KAP decoder: a whole sample KAP, its hand-cut copies, small
// KAPs made by hand (every depth, groups of rows, rows cut at the width) and
// "IMG" entries.
TEST(RasFuzz, KapSeedsAndMutantsDecodeWithoutFault)
{
    // Large and small seeds are kept apart because a mutant of a whole chart costs far more to
    // decode; the large one gets 100 mutants and each small one 300.
    std::vector<std::vector<uint8_t>> seeds;
    seeds.push_back(Selected(10, rastest::ReadSampleKap("noaa_19347_Auau-Channel/19347_2.KAP")));
    // Shows that the whole sample was read and not a short or empty file.
    ASSERT_GT(seeds.back().size(), 100000u);
    std::vector<std::vector<uint8_t>> small;
    for (const rastest::SKapCut& cut : rastest::KapCuts())
        small.push_back(Selected(10, cut.kap));
    // The same six rows are packed at each of the depths 1 to 7, so the row bytes split
    // differently each time. One of the rows is empty.
    for (uint8_t depth = 1; depth <= 7; ++depth) {
        const std::string header =
            rastest::KapHeader(40, 6, 4) + "RGB/1,255,255,255\r\nRGB/2,0,0,0\r\nRGB/3,200,10,10\r\n";
        small.push_back(Selected(10, rastest::MakeKap(header, depth,
                                                      {{0x8F, 0x05, 0x21}, {0x7F, 0x13, 0x40}, {0x10}, {},
                                                       {0xC1, 0x81, 0x7F, 0x11}, {0x21, 0x22}},
                                                      4)));
    }
    std::vector<uint8_t> entry;
    {
        const std::vector<uint8_t> kap = rastest::MakeKap(rastest::KapHeader(130, 2), 3, {{0x8F, 0x00}, {0x3F}});
        const ras::KapPaletteMap map = {{1, 0}, {2, 1}};
        // Goes through the decoder and its Serialize, so the entry bytes have the form that the
        // library itself writes.
        ras::CImageBSB image(kap.data(), kap.size(), 3, map);
        plat::mfc::CMemoryArchiveStream out;
        plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
        image.Serialize(ar);
        // Closing comes before Bytes(), so the entry is complete when it is copied.
        ar.Close();
        entry = out.Bytes();
    }
    small.push_back(Selected(11, entry));
    small.push_back(Selected(11, rastest::Archived([](plat::mfc::CArchive& ar) {
        // Made by hand as a second form of entry: five 32-bit numbers, the last of them 6, and
        // then six bytes.
        ar << int32_t(1) << int32_t(3) << int32_t(2) << int32_t(3) << int32_t(6);
        ar.Write("\x01\x02\x03\x04\x05\x06", 6);
    })));
    // The inputs of faults found by fuzzing, kept in the tree.
    const auto kept = qvfuzz::ReadSeedFolder(std::filesystem::path(QV_FUZZ_SEEDS) / "FuzzRas");
    // An empty folder or a wrong path would otherwise drop these inputs without notice.
    ASSERT_FALSE(kept.empty());
    // They go at the end, which the writing loop below relies on to leave them out.
    small.insert(small.end(), kept.begin(), kept.end());
    for (const auto& s : small)
        ASSERT_GT(s.size(), 1u);
    EXPECT_EQ(qvfuzz::Replay(&LLVMFuzzerTestOneInput, seeds, 100), seeds.size() * 101u);
    EXPECT_EQ(qvfuzz::Replay(&LLVMFuzzerTestOneInput, small, 300), small.size() * 301u);

    // The small seeds made here for scripts/fuzz as well.
    const std::filesystem::path out = std::filesystem::path(QV_BINARY_DIR) / "fuzz-seeds" / "FuzzRas";
    std::filesystem::create_directories(out);
    // Stops before the kept inputs: with 20 small seeds of which 5 were kept, 0 to 14 are written.
    // The sum stands on the left so that no unsigned subtraction is needed.
    for (size_t i = 0; i + kept.size() < small.size(); ++i)
        rastest::WriteAllBytes((out / ("kap-" + std::to_string(i))).string(), small[i]);
}

// Seeds from the chart writer's header and panel entries.
TEST(RasFuzz, HcrfSeedsAndMutantsReadWithoutFault)
{
    // Comes first so that the writers below run against a temporary registry.
    rastest::CTempRegistry registry;
    rastest::CTempFolder folder;
    const pvc::CDateTime edition = pvc::CDateTime::FromUtcFields(2018, 11, 2);
    ras::CArcCreate::CFileHDR hdr(L"S", L"United Kingdom", 0, edition, edition);
    hdr.Write(folder.Wide(""), L"Seed chart", 200, 1200, 2, 2, 1, 1);
    ras::CArcCreate::CFilePxx panel(L"S", 0, 2, L"United Kingdom", 0, edition, edition);
    // Gives both sub-panels a full set of fields, matching the count of 2 passed to the panel's
    // constructor.
    for (int i = 0; i < 2; ++i) {
        ras::CArcCreate::CSubPanel& s = panel.subPanels[static_cast<size_t>(i)];
        s.name = L"Seed";
        s.projectionCode = L"MC";
        s.datumCode = L"WGD";
        s.nativeGeoToPixel.SetShift(true, 0.0, 180000.0);
        s.nativeGeoToPixel.SetCoefficient(0, 1, 0.1);
        s.nativeGeoToPixel.SetCoefficient(1, 2, -0.1);
        s.nativeGeoToPixel.SetValid();
        // The corners go round the panel from the north-west by way of the east. The second
        // sub-panel covers longitudes 0.1 to 0.2 and so touches the first, which covers 0 to 0.1.
        for (const auto& [lat, lon] : {std::pair {50.0, 0.1 * i}, {50.0, 0.1 * i + 0.1}, {49.9, 0.1 * i + 0.1},
                                       {49.9, 0.1 * i}}) {
            pvc::CGeoPoint q;
            q.Set(lat, lon);
            s.outline.push_back(q);
        }
    }
    panel.Write(folder.Wide(""));
    // Reads an entry back whole, sized by its own length. The file must have been written before
    // the call, so S.pal is asked for after its Write.
    const auto entry = [&](const char* name) {
        ras::CArcMultiFile f(folder.Wide(name), ras::CMultiFile::modeRead | ras::CMultiFile::shareDenyWrite, false);
        std::vector<uint8_t> bytes(static_cast<size_t>(f.GetLength()));
        f.Read(bytes.data(), bytes.size());
        return bytes;
    };
    const std::vector<uint32_t> colours = {0x0000FF, 0x00FF00, 0xFF0000, 0x808080, 0xFFFFFF};
    ras::CArcCreate::CFilePAL(L"S", L"United Kingdom", 0, edition, edition).Write(folder.Wide(""), colours, colours, colours);
    std::vector<uint8_t> palette = entry("S.pal");
    // The code of one tile after the palette: a row of colour 1, repeated.
    palette.insert(palette.end(), {1, 0xFF, 0x83, 7, 127});
    // The panel entry is used twice with different second bytes, 2 and 9, so the same data reaches
    // the reader with two settings.
    const std::vector<std::vector<uint8_t>> seeds = {Selected(7, entry("S.hdr")), Selected(9, palette),
                                                     Selected(8, Selected(2, entry("S.p00"))),
                                                     Selected(8, Selected(9, entry("S.p00")))};
    EXPECT_EQ(qvfuzz::Replay(&LLVMFuzzerTestOneInput, seeds, 400), seeds.size() * 401u);
}

} // namespace
