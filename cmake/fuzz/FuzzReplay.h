// Replays a fuzz entry point over seed files and a fixed number of seeded
// random mutations of them, so every build (and the sanitizer build) runs
// the entry point without a fuzzing engine. Seed files kept in the tree lie
// in <library>/fuzz/seeds/<entry unit>/ (cmake/Fuzz.cmake); a test program
// with fuzz entry points gets that folder as QV_FUZZ_SEEDS.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace qvfuzz {

using EntryPoint = int (*)(const uint8_t*, size_t);

inline std::vector<uint8_t> ReadSeed(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Every file of a seed folder, in name order; nothing when it is missing.
inline std::vector<std::vector<uint8_t>> ReadSeedFolder(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_regular_file())
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<std::vector<uint8_t>> seeds;
    for (const auto& f : files)
        seeds.push_back(ReadSeed(f));
    return seeds;
}

#ifdef QV_BINARY_DIR
// Keeps a replay's seeds in <build>/fuzz-seeds/<entry unit>/, where
// scripts/fuzz hands them to the libFuzzer program as well: the seeds a test
// makes from the sample data or its fixtures start the fuzzing off there.
inline void WriteSeedFolder(const char* unit, const std::vector<std::vector<uint8_t>>& seeds)
{
    const std::filesystem::path folder = std::filesystem::path(QV_BINARY_DIR) / "fuzz-seeds" / unit;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (size_t i = 0; i < seeds.size(); ++i)
        std::ofstream(folder / ("seed" + std::to_string(i)), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
}
#endif

// One mutation: flip bits, overwrite with a digit or terminator, cut, or
// repeat a slice. Leader and directory digits are favoured: they steer the reader.
inline void Mutate(std::vector<uint8_t>& b, std::mt19937& rng)
{
    if (b.empty())
        return;
    std::uniform_int_distribution<size_t> at(0, b.size() - 1);
    const size_t head = std::min<size_t>(b.size(), 512);
    std::uniform_int_distribution<size_t> inHead(0, head - 1);
    static const uint8_t kInteresting[] = {'0', '9', ' ', 0x1e, 0x1f, 0x00, 0xff, 'L', 'D', 'E', '%', '(', ')', ','};
    switch (rng() % 6) {
    case 0: b[at(rng)] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
    case 1: b[inHead(rng)] = kInteresting[rng() % sizeof kInteresting]; break;
    case 2: b[at(rng)] = kInteresting[rng() % sizeof kInteresting]; break;
    case 3: b.resize(at(rng)); break;
    case 4: {
        const size_t from = at(rng), n = std::min<size_t>(b.size() - from, rng() % 64);
        std::vector<uint8_t> slice(b.begin() + from, b.begin() + from + n);
        b.insert(b.begin() + at(rng), slice.begin(), slice.end());
        break;
    }
    default: b[inHead(rng)] = static_cast<uint8_t>('0' + rng() % 10); break;
    }
}

// Runs the seeds unchanged, then `mutations` mutants of each (1 to 4
// mutations stacked), from a fixed random seed.
inline size_t Replay(EntryPoint entry, const std::vector<std::vector<uint8_t>>& seeds, int mutations)
{
    std::mt19937 rng(20261217);
    size_t runs = 0;
    for (const auto& seed : seeds) {
        entry(seed.data(), seed.size());
        ++runs;
        for (int m = 0; m < mutations; ++m) {
            std::vector<uint8_t> b = seed;
            const int stacked = 1 + static_cast<int>(rng() % 4);
            for (int k = 0; k < stacked; ++k)
                Mutate(b, rng);
            // An exact-size copy, so a sanitizer sees any read past the input.
            std::vector<uint8_t> exact(b.begin(), b.end());
            exact.shrink_to_fit();
            entry(exact.data(), exact.size());
            ++runs;
        }
    }
    return runs;
}

} // namespace qvfuzz
