#include <qvx/Crc32.h>

#include <plat/File.h>

#include <algorithm>
#include <array>
#include <vector>

namespace qvx {

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

// Entry i is i run through eight reflected shift-and-divide steps. The system
// uses one polynomial only, so one table built at compile time serves every
// thread without a lock.
constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? (c >> 1) ^ kPolynomial : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

// The running register (not yet complemented) over one block.
uint32_t Advance(uint32_t reg, const uint8_t* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        reg = kTable[(reg ^ p[i]) & 0xFFu] ^ (reg >> 8);
    return reg;
}

} // namespace

uint32_t UpdateCrc32(uint32_t crc, const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return crc;
    return ~Advance(~crc, static_cast<const uint8_t*>(data), size);
}

uint32_t CalculateCrc32(plat::fs::CFile& file, uint32_t blockSize, bool fromStart)
{
    if (fromStart)
        file.Seek(0, plat::fs::SeekOrigin::Begin);
    std::vector<uint8_t> buffer(std::max<uint32_t>(blockSize, 1u));
    uint32_t reg = 0xFFFFFFFFu;
    for (;;) {
        const size_t got = file.Read(buffer.data(), buffer.size());
        if (got == 0)
            break;
        reg = Advance(reg, buffer.data(), got);
    }
    return ~reg;
}

} // namespace qvx
