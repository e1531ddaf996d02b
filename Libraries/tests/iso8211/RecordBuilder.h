// Builds ISO 8211 records byte by byte for the reader's tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace iso8211test {

using Bytes = std::vector<uint8_t>;

inline Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// BuildRecord prints these into the leader. fcl must be two characters and each size a single
// digit, or the leader stops being 24 bytes long.
struct SLeader {
    char level = '3';
    char id = 'L';
    char ice = 'E';
    const char* fcl = "09";
    int sizeLength = 3;
    int sizePosition = 4;
    int sizeTag = 4;
    bool zeroLength = false; // write "00000" for the record length
};

// Each pair gets its own directory entry, so a tag may repeat. Tags are copied as given and must
// be sizeTag characters long.
inline Bytes BuildRecord(const SLeader& l, const std::vector<std::pair<std::string, Bytes>>& fields)
{
    std::string dir;
    Bytes area;
    for (const auto& [tag, bytes] : fields) {
        char buf[64];
        // area.size() is read before the append, so it is this field's offset. With the default
        // widths, 12 bytes at offset 40 print as 0120040. The widths are minimums: a larger number
        // lengthens the entry.
        std::snprintf(buf, sizeof buf, "%0*zu%0*zu", l.sizeLength, bytes.size(), l.sizePosition, area.size());
        dir += tag + buf;
        area.insert(area.end(), bytes.begin(), bytes.end());
    }
    dir += '\x1e';
    // The base counts the directory's terminator: one entry with a 4-character tag gives 24 + 4 +
    // 7 + 1 = 36.
    const size_t base = 24 + dir.size();
    const size_t total = base + area.size();
    char leader[32];
    std::snprintf(leader, sizeof leader, "%05zu%c%c%c  %s%05zu ! %d%d0%d", l.zeroLength ? size_t(0) : total, l.level,
                  l.id, l.ice, l.fcl, base, l.sizeLength, l.sizePosition, l.sizeTag);
    Bytes out(leader, leader + 24);
    out.insert(out.end(), dir.begin(), dir.end());
    out.insert(out.end(), area.begin(), area.end());
    return out;
}

// A field description: controls, name, descriptor and formats, each ended by a unit terminator.
inline Bytes Description(const std::string& controls, const std::string& name, const std::string& descriptor,
                         const std::string& formats)
{
    return B(controls + name + "\x1f" + descriptor + "\x1f" + formats + "\x1f\x1e");
}

inline void Append(Bytes& a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); }

} // namespace iso8211test
