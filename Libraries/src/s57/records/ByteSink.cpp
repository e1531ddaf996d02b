#include <s57/records/ByteSink.h>
#include <plat/KeptObjects.h>

#include <plat/File.h>

#include <cstdint>
#include <mutex>

namespace s57 {

void CMemorySink::Write(const void* data, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + count);
}

namespace {
// Room of at least this size is kept for the next sink when it goes.
constexpr size_t kMemorySinkPopulateBytes = size_t(256) << 10;
// A larger room is given back at once.
constexpr size_t kMemorySinkSpareLimit = size_t(64) << 20;

// The room the last large sink left, for the next one that needs as much.
// Never destroyed, so that a sink going at exit still finds it.
struct SMemorySinkSpare {
    std::mutex mutex;
    std::vector<uint8_t> bytes;
};

SMemorySinkSpare& MemorySinkSpare()
{
    static SMemorySinkSpare* const spare = plat::module::KeepForRun(new SMemorySinkSpare);
    return *spare;
}
} // namespace

CMemorySink::~CMemorySink()
{
    const size_t capacity = m_bytes.capacity();
    if (capacity < kMemorySinkPopulateBytes || capacity > kMemorySinkSpareLimit)
        return;
    SMemorySinkSpare& spare = MemorySinkSpare();
    const std::lock_guard<std::mutex> lock(spare.mutex);
    // The larger room stays; the other goes with this sink.
    if (spare.bytes.capacity() < capacity) {
        m_bytes.clear();
        spare.bytes.swap(m_bytes);
    }
}

void CMemorySink::Expect(size_t count)
{
    if (count > m_bytes.max_size() - m_bytes.size())
        return;
    if (m_bytes.empty() && count >= kMemorySinkPopulateBytes && m_bytes.capacity() < count) {
        SMemorySinkSpare& spare = MemorySinkSpare();
        const std::lock_guard<std::mutex> lock(spare.mutex);
        if (spare.bytes.capacity() >= count) {
            m_bytes.swap(spare.bytes);
            return; // its pages are present
        }
    }
    m_bytes.reserve(m_bytes.size() + count);
}

uint8_t* CMemorySink::Append(size_t count)
{
    Expect(count);
    const size_t at = m_bytes.size();
    m_bytes.resize(at + count);
    return m_bytes.data() + at;
}

void CFileSink::Write(const void* data, size_t count) { m_file.Write(data, count); }

} // namespace s57
