// Test-only writer of BSB patch files (".ptc"): the text header (the given
// records, then one "TL" record per block), a SUB byte, the depth byte, each
// block's palette indices as one continuous run stream at that depth (row
// after row, no row numbers or terminators), the big-endian table of the
// blocks' offsets and a 12-byte tail whose first 4 bytes give the table's
// position. Never part of a deliverable.
#pragma once

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace bsbtest {

// One block: its place and size in source-image pixels, the record's last
// three numbers, and width x height palette indices, row after row.
struct SPatchBlock {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t rest[3] = {0, 0, 0};
    std::vector<uint8_t> pixels;
};

// The header records; an empty field writes no record. `extra` lines go
// after the named records and before the "TL" records, as written.
struct SPatchHeaderFields {
    std::string name;          // NA/
    std::string editionDate;   // ED/ month/day/year
    std::string noticeDate;    // ND/
    std::string sourceEdition; // SE/
    std::string editionNumber; // NE/ edition.update
    std::string version;       // VER/
    std::vector<std::string> extra;
};

// The run bytes of one run: the first byte holds the more-bytes flag, the
// colour in `depth` bits and the top bits of length - 1; each further byte
// 7 more bits, all but the last with bit 7 set.
inline void AppendPatchRun(std::vector<uint8_t>& out, uint8_t colour, uint32_t pixels, int depth)
{
    const int runBits = 7 - depth;
    const uint32_t length = pixels - 1;
    int more = 0;
    while (more < 5 && (uint64_t{length} >> (runBits + 7 * more)) != 0)
        ++more;
    const uint32_t top = static_cast<uint32_t>(uint64_t{length} >> (7 * more)) & ((1u << runBits) - 1);
    out.push_back(static_cast<uint8_t>((more > 0 ? 0x80 : 0) | colour << runBits | top));
    for (int i = more - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>((i > 0 ? 0x80 : 0) | ((length >> (7 * i)) & 0x7F)));
}

// A block's pixels as runs of equal indices; runs may go on across rows.
inline std::vector<uint8_t> EncodePatchRuns(const std::vector<uint8_t>& pixels, int depth)
{
    if (depth < 1 || depth > 7)
        throw std::invalid_argument("patch depth must be 1 to 7");
    std::vector<uint8_t> out;
    for (size_t i = 0; i < pixels.size();) {
        if (pixels[i] >> depth)
            throw std::invalid_argument("palette index too large for the depth");
        size_t j = i + 1;
        while (j < pixels.size() && pixels[j] == pixels[i])
            ++j;
        AppendPatchRun(out, pixels[i], static_cast<uint32_t>(j - i), depth);
        i = j;
    }
    return out;
}

inline void AppendPatchBig32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

inline std::vector<uint8_t> MakePatch(const SPatchHeaderFields& fields, int depth,
                                      const std::vector<SPatchBlock>& blocks)
{
    std::string text;
    auto record = [&text](const char* keyword, const std::string& value) {
        if (!value.empty())
            text += std::string(keyword) + "/" + value + "\r\n";
    };
    record("NA", fields.name);
    record("ED", fields.editionDate);
    record("ND", fields.noticeDate);
    record("SE", fields.sourceEdition);
    record("NE", fields.editionNumber);
    record("VER", fields.version);
    for (const std::string& line : fields.extra)
        text += line + "\r\n";
    for (size_t i = 0; i < blocks.size(); ++i) {
        const SPatchBlock& b = blocks[i];
        if (b.pixels.size() != static_cast<size_t>(b.width) * static_cast<size_t>(b.height))
            throw std::invalid_argument("block pixels do not match its size");
        std::string number = std::to_string(i + 1);
        number.insert(0, number.size() < 4 ? 4 - number.size() : 0, '0');
        text += "TL" + number + "/" + std::to_string(b.x) + "," + std::to_string(b.y) + "," +
                std::to_string(b.width) + "," + std::to_string(b.height) + "," + std::to_string(b.rest[0]) + "," +
                std::to_string(b.rest[1]) + "," + std::to_string(b.rest[2]) + "\r\n";
    }

    std::vector<uint8_t> patch(text.begin(), text.end());
    patch.push_back(0x1A);
    patch.push_back(static_cast<uint8_t>(depth));
    std::vector<uint32_t> offsets;
    for (const SPatchBlock& b : blocks) {
        offsets.push_back(static_cast<uint32_t>(patch.size()));
        const std::vector<uint8_t> runs = EncodePatchRuns(b.pixels, depth);
        patch.insert(patch.end(), runs.begin(), runs.end());
    }
    const uint32_t table = static_cast<uint32_t>(patch.size());
    for (uint32_t offset : offsets)
        AppendPatchBig32(patch, offset);
    AppendPatchBig32(patch, table);
    patch.insert(patch.end(), 8, 0);
    return patch;
}

inline void WritePatch(const std::string& path, const SPatchHeaderFields& fields, int depth,
                       const std::vector<SPatchBlock>& blocks)
{
    const std::vector<uint8_t> bytes = MakePatch(fields, depth, blocks);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace bsbtest
