/*
 * Two byte sinks for record writers: one collects bytes in a growing vector, the other hands them
 * straight to a file.
 */
#include <s57/records/ByteSink.h>

#include <plat/File.h>

#include <cstdint>

namespace s57 {

void CMemorySink::Write(const void* data, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + count);
}

void CMemorySink::Expect(size_t count)
{
    if (count > m_bytes.max_size() - m_bytes.size())
        return;
    m_bytes.reserve(m_bytes.size() + count);
}

// The returned pointer holds only until the next call that grows m_bytes.
uint8_t* CMemorySink::Append(size_t count)
{
    Expect(count);
    const size_t at = m_bytes.size();
    m_bytes.resize(at + count);
    return m_bytes.data() + at;
}

void CFileSink::Write(const void* data, size_t count) { m_file.Write(data, count); }

} // namespace s57
