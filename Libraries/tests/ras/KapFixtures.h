// Small KAP images made by hand for the decoder's tests and fuzz seeds, and
// the hand-cut copies of a sample KAP.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace rastest {

// A KAP file: the text header, 0x1A 0x00, the depth byte, each row (its
// number, 1 up, then its run bytes and 0x00), the row
// index (an entry for every rowsPerEntry rows) and its offset.
inline std::vector<uint8_t> MakeKap(const std::string& header, uint8_t depth,
                                    const std::vector<std::vector<uint8_t>>& rows, uint32_t rowsPerEntry = 1)
{
    // The binary part follows the text directly, so the depth byte is the one just before the
    // first row. KapCuts relies on that when it patches first - 1.
    std::vector<uint8_t> kap(header.begin(), header.end());
    kap.push_back(0x1A);
    kap.push_back(0x00);
    kap.push_back(depth);
    std::vector<uint32_t> index;
    for (size_t r = 0; r < rows.size(); ++r) {
        // The offset is noted before the row's number is written, so an index entry points at that
        // number. With rowsPerEntry 2, three rows give entries for the first and the third.
        // rowsPerEntry must be at least 1, as it is the divisor.
        if (r % rowsPerEntry == 0)
            index.push_back(static_cast<uint32_t>(kap.size()));
        const uint32_t number = static_cast<uint32_t>(r + 1);
        // From 128 on the number takes two bytes, the high seven bits first with the top bit set.
        // Row 200 becomes 0x81 0x48: 200 >> 7 is 1 and 200 & 0x7F is 72. Two bytes hold numbers up
        // to 16383.
        if (number >= 128)
            kap.push_back(static_cast<uint8_t>(0x80 | number >> 7));
        kap.push_back(static_cast<uint8_t>(number & 0x7F));
        kap.insert(kap.end(), rows[r].begin(), rows[r].end());
        kap.push_back(0x00);
    }
    // Taken before the index is appended, so the closing four bytes lead to its first entry. Both
    // are stored high byte first.
    const uint32_t indexOffset = static_cast<uint32_t>(kap.size());
    for (uint32_t v : index)
        for (int s = 24; s >= 0; s -= 8)
            kap.push_back(static_cast<uint8_t>(v >> s));
    for (int s = 24; s >= 0; s -= 8)
        kap.push_back(static_cast<uint8_t>(indexOffset >> s));
    return kap;
}

// Give MakeKap the same rowsPerEntry, or the OST line will not match the index.
inline std::string KapHeader(int width, int height, uint32_t rowsPerEntry = 1)
{
    return "VER/3.0\r\nBSB/NA=TEST,NU=1,RA=" + std::to_string(width) + "," + std::to_string(height) +
           ",DU=254\r\nOST/" + std::to_string(rowsPerEntry) + "\r\n";
}

// A sample that cannot be opened gives an empty vector, not an error.
inline std::vector<uint8_t> ReadSampleKap(const std::string& relative)
{
    std::ifstream in(std::string(QV_SHARED_DATA) + "/bsb/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads high byte first; at() throws std::out_of_range when any of the four bytes lies outside.
inline uint32_t KapGet32(const std::vector<uint8_t>& kap, size_t at)
{
    return static_cast<uint32_t>(kap.at(at)) << 24 | static_cast<uint32_t>(kap.at(at + 1)) << 16 |
           static_cast<uint32_t>(kap.at(at + 2)) << 8 | static_cast<uint32_t>(kap.at(at + 3));
}

inline void KapPut32(std::vector<uint8_t>& kap, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        kap.at(at + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Replaces the first match only, and returns the bytes unchanged when there is none. A replacement
// of another length shifts everything behind it, while the stored row offsets stay as they were.
inline std::vector<uint8_t> KapWithText(std::vector<uint8_t> kap, const std::string& from, const std::string& to)
{
    std::string text(kap.begin(), kap.end());
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return {text.begin(), text.end()};
}

// Hand-cut copies of 19347_2.KAP, each with one fault, and the failure's
// problem and detail.
struct SKapCut {
    const char* what;
    std::vector<uint8_t> kap;
    const wchar_t* problem;
    // nullptr for the halved file, the one cut listed without a detail text.
    const wchar_t* detail;
};

inline std::vector<SKapCut> KapCuts()
{
    const std::vector<uint8_t> kap = ReadSampleKap("noaa_19347_Auau-Channel/19347_2.KAP");
    const size_t length = kap.size();
    // The last four bytes give the index's offset, and its first entry gives the first row's.
    const uint32_t index = length >= 4 ? KapGet32(kap, length - 4) : 0;
    const uint32_t first = length >= 8 ? KapGet32(kap, index) : 0;
    std::vector<SKapCut> cuts;
    const wchar_t* badly = L"Badly formed KAP file";
    const wchar_t* unreadable = L"Unable to read the file correctly";
    std::vector<uint8_t> k = kap;
    k.resize(length / 2);
    cuts.push_back({"cut in half", k, badly, nullptr});
    k = std::vector<uint8_t>(kap.begin(), kap.begin() + 3);
    cuts.push_back({"three bytes", k, unreadable, L"'OST' (offset values)"});
    k = kap;
    // A four-byte entry at length - 3 would end one byte past the file.
    KapPut32(k, length - 4, static_cast<uint32_t>(length - 3));
    cuts.push_back({"index offset near the end", k, badly, L"First strip offset goes beyond length of file"});
    k = kap;
    // From here only one entry fits before the closing offset, for 1536 rows.
    KapPut32(k, length - 4, static_cast<uint32_t>(length - 8));
    cuts.push_back({"index too short for the rows", k, badly, L"The row index has no entry for every group of rows"});
    k = kap;
    KapPut32(k, index + 4 * 700, static_cast<uint32_t>(length));
    cuts.push_back({"an entry past the end", k, badly, L"A row offset goes beyond length of file"});
    k = kap;
    // The depth byte would then lie at offset -1.
    KapPut32(k, index, 0);
    cuts.push_back({"first entry 0", k, badly, L"The colour depth byte lies outside the file"});
    k = kap;
    k.at(first - 1) = 0;
    cuts.push_back({"depth 0", k, badly, L"The colour depth is not between 1 and 7"});
    k = kap;
    k.at(first - 1) = 8;
    cuts.push_back({"depth 8", k, badly, L"The colour depth is not between 1 and 7"});
    k = kap;
    KapPut32(k, index + 4 * 1535, static_cast<uint32_t>(length - 1));   // the last row in the file's last byte
    cuts.push_back({"last row without its 0x00", k, badly, L"A row runs past the end of the file"});
    cuts.push_back({"RA 0", KapWithText(kap, "RA=2248,1536", "RA=0,1536"), unreadable,
                    L"'BSB' (general parameters)"});
    // Each number fits in 32 bits by itself, but their product, 4 * 10^18, does not.
    cuts.push_back({"RA too large", KapWithText(kap, "RA=2248,1536", "RA=2000000000,2000000000"), unreadable,
                    L"'BSB' (general parameters)"});
    cuts.push_back({"OST 0", KapWithText(kap, "OST/1", "OST/0"), unreadable, L"'OST' (offset values)"});
    // XST has the length of OST, so the offsets still hold and only the tag is missing.
    cuts.push_back({"OST missing", KapWithText(kap, "OST/1", "XST/1"), unreadable, L"'OST' (offset values)"});
    return cuts;
}

} // namespace rastest
