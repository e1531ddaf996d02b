// What a loading archive has left to read, for the counts of cell files.
// The archive itself cannot tell, so a cell file is read through a stream
// that knows the length of its data and counts the bytes it hands on; the
// archive's read-ahead (its buffer) is the only uncertainty, so the bound
// is the bytes not yet handed on plus the buffer size. A count that claims
// more elements than that many bytes could hold is refused before anything
// is allocated for it.
#pragma once

#include <plat/Archive.h>
#include <plat/File.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace s57 {

class CCellReadStream : public plat::mfc::CArchiveStream {
public:
    // inner: the data, read from its current position; length: the bytes
    // from there to its end; archiveBuffer: the reading archive's buffer.
    CCellReadStream(plat::mfc::CArchiveStream& inner, uint64_t length, size_t archiveBuffer);

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    bool SeekRelative(int64_t offset) override;
    std::wstring GetFilePath() const override { return m_inner.GetFilePath(); }

    uint64_t Length() const { return m_length; }
    // At least the bytes the archive has still to read.
    uint64_t BytesLeftBound() const;

private:
    plat::mfc::CArchiveStream& m_inner;
    uint64_t m_length;
    size_t m_archiveBuffer;
    uint64_t m_delivered = 0;
};

// A cell file being written: each piece the archive hands on goes to the
// file and is started on its way to the disk at once, without waiting for
// it, so that forcing the file to the disk afterwards (when it is written,
// or before it is moved into place) finds little left to write. Reading is
// refused.
class CCellWriteStream : public plat::mfc::CArchiveStream {
public:
    explicit CCellWriteStream(plat::fs::CFile& file) : m_inner(file), m_file(file) {}

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    std::wstring GetFilePath() const override { return m_inner.GetFilePath(); }

private:
    plat::mfc::CFileArchiveStream m_inner;
    plat::fs::CFile& m_file;
    uint64_t m_written = 0;
};

// The bound of a loading archive over a CCellReadStream, or over a memory
// stream (its whole data); none for other streams.
std::optional<uint64_t> ArchiveBytesLeft(plat::mfc::CArchive& ar);
// The length of the data a loading archive reads, when its stream knows it.
std::optional<uint64_t> ArchiveDataLength(plat::mfc::CArchive& ar);

// Throws CArchiveException endOfFile when count elements of at least
// minimumBytes each cannot be in what is left (no check when the archive
// cannot tell).
void CheckArchiveCount(plat::mfc::CArchive& ar, uint64_t count, uint64_t minimumBytes);

} // namespace s57
