/*
 * Passes a cell file's bytes between an archive and an inner stream and counts them on the way.
 * The count delivered, set against the file's length, bounds what a loading archive can still
 * yield. CheckArchiveCount holds an element count against that bound; a stream of another kind has
 * no bound, and its counts pass.
 */
#include <s57/cellfile/CellFileStream.h>

#include <plat/MfcException.h>

#include <fcntl.h>

namespace s57 {

size_t CCellWriteStream::Read(void*, size_t)
{
    throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::readOnly, GetFilePath());
}

void CCellWriteStream::Write(const void* buffer, size_t count)
{
    m_inner.Write(buffer, count);
    // Only a hint: a file system that cannot start the write early leaves
    // it all to the flush.
    ::sync_file_range(m_file.Descriptor(), static_cast<off64_t>(m_written), static_cast<off64_t>(count),
                      SYNC_FILE_RANGE_WRITE);
    // Advanced last, because the hint above needs the offset where this block began.
    m_written += count;
}

CCellReadStream::CCellReadStream(plat::mfc::CArchiveStream& inner, uint64_t length, size_t archiveBuffer)
    : m_inner(inner), m_length(length), m_archiveBuffer(archiveBuffer)
{
}

size_t CCellReadStream::Read(void* buffer, size_t count)
{
    const size_t n = m_inner.Read(buffer, count);
    m_delivered += n;
    return n;
}

void CCellReadStream::Write(const void* buffer, size_t count)
{
    m_inner.Write(buffer, count);
}

bool CCellReadStream::SeekRelative(int64_t offset)
{
    if (!m_inner.SeekRelative(offset))
        return false;
    // The count is unsigned, so a seek back beyond it stops at zero: 100 delivered and an offset
    // of -150 give 0.
    if (offset < 0 && static_cast<uint64_t>(-offset) > m_delivered)
        m_delivered = 0;
    else
        m_delivered = static_cast<uint64_t>(static_cast<int64_t>(m_delivered) + offset);
    return true;
}

uint64_t CCellReadStream::BytesLeftBound() const
{
    // The archive may still hold a buffer of delivered but unconsumed bytes: length 10000, 4096
    // delivered and a 4096 buffer give 10000.
    return (m_delivered < m_length ? m_length - m_delivered : 0) + m_archiveBuffer;
}

std::optional<uint64_t> ArchiveBytesLeft(plat::mfc::CArchive& ar)
{
    if (const auto* cell = dynamic_cast<const CCellReadStream*>(&ar.GetFile()))
        return cell->BytesLeftBound();
    // A memory stream's position includes the archive's read-ahead of a
    // buffer whose size is not known here: its whole data is the bound.
    if (const auto* memory = dynamic_cast<const plat::mfc::CMemoryArchiveStream*>(&ar.GetFile()))
        return memory->Bytes().size();
    return std::nullopt;
}

std::optional<uint64_t> ArchiveDataLength(plat::mfc::CArchive& ar)
{
    if (const auto* cell = dynamic_cast<const CCellReadStream*>(&ar.GetFile()))
        return cell->Length();
    if (const auto* memory = dynamic_cast<const plat::mfc::CMemoryArchiveStream*>(&ar.GetFile()))
        return memory->Bytes().size();
    return std::nullopt;
}

void CheckArchiveCount(plat::mfc::CArchive& ar, uint64_t count, uint64_t minimumBytes)
{
    const std::optional<uint64_t> left = ArchiveBytesLeft(ar);
    // Dividing avoids an overflowing product: with 100 bytes left and 8 per element, 12 passes and
    // 13 throws.
    if (left && minimumBytes > 0 && count > *left / minimumBytes)
        throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::endOfFile);
}

} // namespace s57
