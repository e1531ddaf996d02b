/*
 * Two byte sinks, one appending to memory, one forwarding to a file.
 */
#include <s57/ByteSink.h>

#include <plat/File.h>

namespace s57 {

void CMemorySink::Write(const void* data, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + count);
}

void CMemorySink::Expect(size_t count)
{
    // Subtracting avoids the wrap that adding two sizes could cause.
    if (count <= m_bytes.max_size() - m_bytes.size())
        m_bytes.reserve(m_bytes.size() + count);
}

void CFileSink::Write(const void* data, size_t count) { m_file.Write(data, count); }

} // namespace s57
