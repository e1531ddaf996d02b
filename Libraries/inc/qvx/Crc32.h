// CRC-32 of a file's content, the checksum zip and PNG use (ISO-HDLC:
// reflected polynomial 0xEDB88320, initial value and final XOR 0xFFFFFFFF;
// "123456789" gives 0xCBF43926). The importers compare chart files with the
// checksums of a distribution and stamp the charts they write with it. The
// file is read in blocks, so large charts are never held in memory whole.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::fs {
class CFile;
}

namespace qvx {

// The CRC of the bytes from the file's position (from its start when asked)
// to its end, read in blocks of blockSize bytes (a block size of 0 counts as
// 1). The file's position is left at its end. A read error escapes as the
// platform's file error.
uint32_t CalculateCrc32(plat::fs::CFile& file, uint32_t blockSize, bool fromStart);

// Continues a CRC over a block of memory: start with crc = 0 and feed the
// result of one block into the next; the result is the finished CRC of all
// bytes fed so far.
uint32_t UpdateCrc32(uint32_t crc, const void* data, size_t size);

} // namespace qvx
