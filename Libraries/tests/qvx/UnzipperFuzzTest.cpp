/*
 * Runs the unzipper over a folder of crafted archives. One test checks the outcome for chosen
 * entries, the other hands the seeds to the fuzz entry point QvFuzzUnzipper through Replay. Both
 * load the archives through UnzipperFuzzSeeds, keyed by file name, so the table rows depend on the
 * names on disk. A seed added to the folder also changes the count the second test expects.
 */
#include <FuzzReplay.h>

#include <gtest/gtest.h>

#include <env/Exception.h>
#include <qvx/Unzipper.h>

#include <map>
#include <string>

extern "C" int QvFuzzUnzipper(const uint8_t* data, size_t size);

namespace {

std::map<std::string, std::vector<uint8_t>> UnzipperFuzzSeeds()
{
    const std::filesystem::path folder = std::filesystem::path(QV_FUZZ_SEEDS) / "FuzzUnzipper";
    std::map<std::string, std::vector<uint8_t>> seeds;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        seeds[e.path().filename().string()] = qvfuzz::ReadSeed(e.path());
    return seeds;
}

// The crafted seeds are what their names say: each bad entry is refused with
// the reader's own failure, and the good entries beside them read whole.
TEST(UnzipperFuzz, CraftedSeedsAreRefusedByTheReader)
{
    const auto seeds = UnzipperFuzzSeeds();
    struct Row { const char* file; uint64_t entry; bool extracts; };
    const Row rows[] = {
        {"two-entries.zip", 0, true},
        {"two-entries.zip", 1, true},
        {"declares-100-holds-64k.zip", 0, false},   // longer than declared
        {"declares-6-holds-5.zip", 0, false},       // shorter than declared
        {"crc-differs.zip", 0, false},
        {"climbs-out.zip", 1, true},                // beside a refused name
    };
    for (const auto& r : rows) {
        // Stops the test here if a seed is absent, since at() below would throw for an unknown
        // name.
        ASSERT_TRUE(seeds.count(r.file)) << r.file;
        const auto& bytes = seeds.at(r.file);
        CUnzipper zip(bytes.data(), static_cast<uint32_t>(bytes.size()));
        std::vector<uint8_t> out;
        if (r.extracts) {
            EXPECT_TRUE(zip.ExtractToMemory(static_cast<uint16_t>(r.entry), out)) << r.file;
        } else {
            try {
                zip.ExtractToMemory(static_cast<uint16_t>(r.entry), out);
                ADD_FAILURE() << r.file << " extracted";
            } catch (const env::CExceptionUser& e) {
                EXPECT_EQ(e.GetProblem(), L"Failed to extract file") << r.file;
            }
            EXPECT_TRUE(out.empty()) << r.file;
        }
    }
    const auto& climbs = seeds.at("climbs-out.zip");
    CUnzipper zip(climbs.data(), static_cast<uint32_t>(climbs.size()));
    // The bad name can still be read as stored; the refusal comes only when the entry is to be
    // written to a folder.
    EXPECT_EQ(zip.GetFileName(0), L"../outside.txt");
    EXPECT_THROW(zip.ExtractFile(0, std::filesystem::temp_directory_path().wstring()), env::CExceptionUser);
}

TEST(UnzipperFuzz, SeedsAndMutantsReadWithoutFault)
{
    std::vector<std::vector<uint8_t>> seeds;
    for (auto& [name, bytes] : UnzipperFuzzSeeds())
        seeds.push_back(bytes);
    // With five seeds and 600 as the last argument, Replay must return 5 * 601 = 3005, so a
    // skipped seed or a shortened replay shows up as a wrong count.
    ASSERT_EQ(seeds.size(), 5u);
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzUnzipper, seeds, 600), seeds.size() * 601u);
}

} // namespace
