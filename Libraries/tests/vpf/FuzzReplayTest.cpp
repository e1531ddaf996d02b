#include <gtest/gtest.h>

#include <FuzzReplay.h>

#include <algorithm>

#include "VpfTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace vpffuzz_test {

namespace fs = std::filesystem;

// A seed holding a table, its index file and a thematic index.
std::vector<uint8_t> Combined(const fs::path& table, const fs::path& index, const fs::path& thematic)
{
    const std::vector<uint8_t> parts[3] = {qvfuzz::ReadSeed(table), qvfuzz::ReadSeed(index),
                                           qvfuzz::ReadSeed(thematic)};
    std::vector<uint8_t> seed = {'Q', 'V', 'P', 'F'};
    for (const auto& p : parts)
        for (int i = 0; i < 4; ++i)
            seed.push_back(static_cast<uint8_t>(p.size() >> (8 * i)));
    for (const auto& p : parts)
        seed.insert(seed.end(), p.begin(), p.end());
    return seed;
}

TEST(VpfFuzz, LibraryFilesAndMutantsReadWithoutFault)
{
    // Every file of the sample library, read in place.
    const fs::path dnc = fs::path(QV_SHARED_DATA) / "vpf/dnc17/DNC17";
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dnc))
        if (e.is_regular_file())
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 651u);
    std::vector<std::vector<uint8_t>> seeds;
    for (const fs::path& f : files)
        seeds.push_back(qvfuzz::ReadSeed(f));
    EXPECT_EQ(qvfuzz::Replay(&LLVMFuzzerTestOneInput, seeds, 0), files.size());
    // Mutants of the smaller files (headers, index files, small tables):
    // every value of a large table read as text takes too long to repeat.
    std::vector<std::vector<uint8_t>> small;
    for (const auto& seed : seeds)
        if (seed.size() <= 8192)
            small.push_back(seed);
    ASSERT_GT(small.size(), 400u);
    EXPECT_EQ(qvfuzz::Replay(&LLVMFuzzerTestOneInput, small, 4), small.size() * 5);

    const fs::path lib = dnc / "COA17D";
    const std::vector<std::vector<uint8_t>> combined = {
        Combined(lib / "CUL/GJNG/EDG", lib / "CUL/GJNG/EDX", lib / "CUL/BUILDNP3.PTI"),
        Combined(lib / "ECR/GJNG/TXT", lib / "ECR/GJNG/TXX", lib / "CUL/BUILDNP2.PTI"),
        Combined(lib / "CUL/GJNG/FAC", lib / "CUL/GJNG/EDX", lib / "HYD/SOUNDP2.PTI"),
        Combined(dnc / "LAT", lib / "CUL/GJNG/EDX", lib / "CUL/BUILDNP1.PTI"),
    };
    EXPECT_EQ(qvfuzz::Replay(&LLVMFuzzerTestOneInput, combined, 300), combined.size() * 301);

    // The same seeds for scripts/fuzz, beside those in the tree.
    const fs::path out = fs::path(QV_BINARY_DIR) / "fuzz-seeds" / "FuzzVpfTable";
    fs::create_directories(out);
    auto save = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream f(out / name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    for (size_t i = 0; i < combined.size(); ++i)
        save("combined" + std::to_string(i), combined[i]);
    for (size_t i = 0; i < files.size(); ++i)
        save("dnc17-" + std::to_string(i), seeds[i]);
}

} // namespace vpffuzz_test
