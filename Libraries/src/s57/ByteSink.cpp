#include <s57/ByteSink.h>

#include <plat/File.h>

namespace s57 {

void CMemorySink::Write(const void* data, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + count);
}

void CFileSink::Write(const void* data, size_t count) { m_file.Write(data, count); }

} // namespace s57
