// Reading a chart file whole, shared by the units that keep a file's bytes.
#pragma once

#include <cstdint>
#include <vector>

#include <ras/ArcIDRec.h>

namespace ras {

// The bytes from the file's position to its length; complete is false when
// fewer arrive (the bytes that did arrive are returned).
inline std::vector<uint8_t> ReadWholeSwitchFile(CArcIDRec::CSwitchFile& file, bool& complete)
{
    const uint64_t length = file.GetLength();
    const uint64_t position = file.GetPosition();
    std::vector<uint8_t> bytes(static_cast<size_t>(length > position ? length - position : 0));
    size_t got = 0;
    while (got < bytes.size()) {
        const size_t n = file.Read(bytes.data() + got, bytes.size() - got);
        if (n == 0)
            break;
        got += n;
    }
    complete = got == bytes.size();
    bytes.resize(got);
    return bytes;
}

} // namespace ras
