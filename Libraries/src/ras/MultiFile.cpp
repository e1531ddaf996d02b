#include <ras/MultiFile.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>

#include <file/FileMapping.h>
#include <plat/Text.h>

#include "FileLayerErrors.h"

namespace ras {

using plat::mfc::CArchive;
using plat::mfc::CArchiveException;
using plat::mfc::CFileException;

namespace {

constexpr size_t kCopyBuffer = 4096;
constexpr int64_t kMaxContainer = std::numeric_limits<int32_t>::max();
// The smallest archived entry: a one-byte empty name and three 32-bit values.
constexpr int64_t kSmallestArchivedEntry = 1 + 12;

constexpr char kSignatureV1[] = "Quarvane Computer Solutions Ltd\0CMultiFile\0B2609E2E_76D0_48C8_A9EC_61E52AD11937";
constexpr char kSignature[] = "Quarvane Ltd\0CMultiFile\0B2609E2E_76D0_48C8_A9EC_61E52AD11937";
constexpr size_t kSignatureBlock = 92;

std::array<uint8_t, kSignatureBlock> MultiFileSignatureBlock(int32_t version)
{
    std::array<uint8_t, kSignatureBlock> block {};
    // sizeof includes the last terminator; the earlier ones are in the text.
    if (version == 1)
        std::memcpy(block.data(), kSignatureV1, sizeof kSignatureV1);
    else
        std::memcpy(block.data(), kSignature, sizeof kSignature);
    return block;
}

int32_t MultiFileGet32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void MultiFilePut32(uint8_t* p, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

} // namespace

// ---- directory ---------------------------------------------------------------

void CMultiFile::CDirEntry::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_offset << m_length << m_allocated;
    else
        ar >> m_offset >> m_length >> m_allocated;
}

CMultiFile::CDirEntry* CMultiFile::CDir::Lookup(const std::wstring& name) const
{
    const auto it = m_map.find(name);
    return it == m_map.end() ? nullptr : it->second.get();
}

CMultiFile::CDirEntry* CMultiFile::CDir::SetAt(const std::wstring& name, const CDirEntry& entry)
{
    auto& slot = m_map[name];
    if (slot)
        *slot = entry;
    else
        slot = std::make_unique<CDirEntry>(entry);
    return slot.get();
}

void CMultiFile::CDir::RemoveKey(const std::wstring& name)
{
    const auto it = m_map.find(name);
    if (it == m_map.end())
        return;
    if (m_current == it->second.get())
        m_current = nullptr;
    m_map.erase(it);
}

void CMultiFile::CDir::RemoveAll()
{
    m_map.clear();
    m_current = nullptr;
    m_currentName.clear();
}

CMultiFile::CDirIterator::CDirIterator(CMultiFile& container) : m_container(container)
{
    for (const auto& [name, entry] : container.m_dir.Entries())
        if (!name.empty())
            m_entries.emplace_back(name, *entry);
}

bool CMultiFile::CDirIterator::Next()
{
    if (m_next >= m_entries.size())
        return false;
    m_name = m_entries[m_next].first;
    m_entry = m_entries[m_next].second;
    ++m_next;
    return true;
}

std::vector<uint8_t> CMultiFile::CDirIterator::GetData() const
{
    std::vector<uint8_t> data;
    if (m_entry.m_length <= 0)
        return data;
    const int64_t keep = m_container.FilePosition();
    data.resize(static_cast<size_t>(m_entry.m_length));
    size_t got = 0;
    try {
        m_container.SetFilePosition(m_entry.m_offset);
        while (got < data.size()) {
            const size_t n = m_container.m_file.Read(data.data() + got, std::min(kCopyBuffer, data.size() - got));
            if (n == 0)
                break;
            got += n;
        }
        m_container.SetFilePosition(keep);
    } catch (const plat::fs::CFileError& e) {
        throw CFileException(FileLayerCause(e), e.Error(), m_container.GetFilePath());
    }
    if (got != data.size())
        m_container.ThrowFile(CFileException::endOfFile);
    return data;
}

// ---- object ------------------------------------------------------------------

CMultiFile::CMultiFile() = default;

CMultiFile::~CMultiFile()
{
    if (m_file.IsOpen())
        Abort();
}

void CMultiFile::ThrowFile(int cause) const
{
    throw CFileException(cause, -1, GetFilePath());
}

int64_t CMultiFile::FilePosition() const
{
    return static_cast<int64_t>(m_file.Position());
}

void CMultiFile::SetFilePosition(int64_t position)
{
    m_file.Seek(position, plat::fs::SeekOrigin::Begin);
}

bool CMultiFile::SplitName(const std::wstring& name, std::wstring& containerPath, std::wstring& entryName) const
{
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) {
        containerPath = name;
        entryName.clear();
        return false;
    }
    containerPath = name.substr(0, dot) + L".SnTest";
    entryName = name.substr(dot + 1);
    return true;
}

bool CMultiFile::Open(const std::wstring& name, uint32_t openFlags, CFileException* error)
{
    const auto fail = [error](int cause, long osError, const std::wstring& fileName) {
        if (error) {
            error->m_cause = cause;
            error->m_lOsError = osError;
            error->m_strFileName = fileName;
        }
        return false;
    };
    if (m_file.IsOpen())
        return fail(CFileException::invalidFile, -1, name);
    m_dir.RemoveAll();
    m_dirClean = true;

    std::wstring containerPath;
    std::wstring entryName;
    if (!SplitName(name, containerPath, entryName))
        return fail(CFileException::genericException, -1, name);

    const uint32_t access = openFlags & 0x3;
    const bool writes = access == modeWrite || access == modeReadWrite;
    if (writes ? (openFlags & 0x10) == 0 : (openFlags & 0x30) == 0)
        return fail(CFileException::accessDenied, -1, name);

    plat::fs::Share share = plat::fs::Share::DenyNone;
    switch (openFlags & 0x70) {
    case shareExclusive: share = plat::fs::Share::DenyAll; break;
    case shareDenyWrite: share = plat::fs::Share::DenyWrite; break;
    case shareDenyRead: share = plat::fs::Share::DenyRead; break;
    default: break;
    }
    const auto disposition =
        (openFlags & modeCreate) ? plat::fs::Disposition::OpenAlways : plat::fs::Disposition::OpenExisting;
    try {
        m_file.Open(plat::text::ToUtf8(containerPath), writes ? plat::fs::Access::ReadWrite : plat::fs::Access::Read,
                    share, disposition);
    } catch (const plat::fs::CFileError& e) {
        return fail(FileLayerCause(e), e.Error(), containerPath);
    }
    m_containerPath = containerPath;

    const auto closeAll = [this] {
        m_file.Close();
        m_dir.RemoveAll();
        m_dirClean = true;
    };
    try {
        OpenContainer(name, containerPath, entryName, openFlags);
    } catch (const CFileException& e) {
        closeAll();
        return fail(e.m_cause, e.m_lOsError, name);
    } catch (const CArchiveException&) {
        closeAll();
        return fail(CFileException::genericException, -1, name);
    } catch (const plat::fs::CFileError& e) {
        closeAll();
        return fail(FileLayerCause(e), e.Error(), name);
    }
    if (writes)
        m_dirClean = false;
    return true;
}

void CMultiFile::OpenContainer(const std::wstring&, const std::wstring&, const std::wstring& entryName,
                               uint32_t openFlags)
{
    int64_t length = static_cast<int64_t>(m_file.Size());
    if (length > kMaxContainer)
        ThrowFile(CFileException::endOfFile);
    if (length == 0) {
        if ((openFlags & modeCreate) == 0)
            ThrowFile(CFileException::accessDenied);
        WriteNewHeader();
        length = kHeaderSize;
    }

    uint8_t boot[kBootstrapSize];
    SetFilePosition(0);
    size_t got = 0;
    while (got < sizeof boot) {
        const size_t n = m_file.Read(boot + got, sizeof boot - got);
        if (n == 0)
            break;
        got += n;
    }
    if (got < sizeof boot)
        ThrowFile(CFileException::invalidFile);
    const int32_t version = MultiFileGet32(boot + 12);
    const auto signature = MultiFileSignatureBlock(version);
    if (std::memcmp(boot + 16, signature.data(), signature.size()) != 0)
        ThrowFile(CFileException::invalidFile);
    m_bootstrap.m_dirOffset = MultiFileGet32(boot + 4);
    m_bootstrap.m_dirAllocated = MultiFileGet32(boot + 8);
    m_bootstrap.m_version = version;

    const int64_t dirOffset = m_bootstrap.m_dirOffset;
    const int64_t dirAllocated = m_bootstrap.m_dirAllocated;
    if (dirOffset < kBootstrapSize || dirAllocated < 0 || dirOffset + dirAllocated > length)
        ThrowFile(CFileException::endOfFile);
    LoadDirectory(length);
    m_dir.SetAt(std::wstring(), CDirEntry(m_bootstrap.m_dirOffset, m_bootstrap.m_dirAllocated,
                                          m_bootstrap.m_dirAllocated));

    // The empty name belongs to the directory's own region: never an entry.
    CDirEntry* entry = entryName.empty() ? nullptr : m_dir.Lookup(entryName);
    if (!entry) {
        if ((openFlags & modeCreate) == 0 || entryName.empty())
            ThrowFile(CFileException::fileNotFound);
        entry = m_dir.SetAt(entryName, CDirEntry(m_bootstrap.m_dirOffset, 0, 0));
    }
    if ((openFlags & modeCreate) && (openFlags & modeNoTruncate) == 0 && entry->m_length > 0)
        entry->m_length = 0;
    m_dir.m_currentName = entryName;
    m_dir.m_current = entry;
    SetFilePosition(entry->m_offset);
}

void CMultiFile::WriteNewHeader()
{
    uint8_t header[kHeaderSize] {};
    MultiFilePut32(header + 4, kHeaderSize);
    MultiFilePut32(header + 8, 0);
    MultiFilePut32(header + 12, m_bootstrap.m_version);
    const auto signature = MultiFileSignatureBlock(m_bootstrap.m_version);
    std::memcpy(header + 16, signature.data(), signature.size());
    ::CFileLink::MakeNew().Write(header + ::CFileLink::kOffset, ::CFileLink::kSize);
    SetFilePosition(0);
    m_file.Write(header, sizeof header);
}

void CMultiFile::LoadDirectory(int64_t containerLength)
{
    const int32_t allocated = m_bootstrap.m_dirAllocated;
    if (allocated <= 0)
        return;
    std::vector<uint8_t> region(static_cast<size_t>(allocated));
    SetFilePosition(m_bootstrap.m_dirOffset);
    size_t got = 0;
    while (got < region.size()) {
        const size_t n = m_file.Read(region.data() + got, std::min(kCopyBuffer, region.size() - got));
        if (n == 0)
            break;
        got += n;
    }
    if (got != region.size())
        ThrowFile(CFileException::endOfFile);

    plat::mfc::CMemoryArchiveStream stream(std::move(region));
    CArchive ar(stream, CArchive::load, kCopyBuffer);
    int32_t schema = 0;
    ar >> schema;
    const uint64_t count = ar.ReadCount();
    if (count > static_cast<uint64_t>(allocated / kSmallestArchivedEntry))
        ThrowFile(CFileException::endOfFile);
    for (uint64_t i = 0; i < count; ++i) {
        const std::wstring name = ar.ReadStringW();
        CDirEntry entry;
        entry.Serialize(ar);
        // Containers come from folders other programs fill: an entry must
        // lie inside the container after the bootstrap, within its room.
        const int64_t offset = entry.m_offset;
        const int64_t room = entry.m_allocated;
        if (offset < kBootstrapSize || entry.m_length < 0 || room < 0 || entry.m_length > room ||
            offset + room > containerLength)
            ThrowFile(CFileException::endOfFile);
        m_dir.SetAt(name, entry);
    }
}

// ---- entry access ------------------------------------------------------------

uint64_t CMultiFile::GetPosition() const
{
    if (!m_dir.m_current)
        ThrowFile(CFileException::invalidFile);
    return static_cast<uint64_t>(FilePosition() - m_dir.m_current->m_offset);
}

std::wstring CMultiFile::GetFilePath() const
{
    if (m_dir.m_currentName.empty())
        return m_containerPath;
    return m_containerPath + L" (" + m_dir.m_currentName + L")";
}

std::wstring CMultiFile::GetFileName() const
{
    const size_t slash = m_containerPath.rfind(L'/');
    std::wstring name = slash == std::wstring::npos ? m_containerPath : m_containerPath.substr(slash + 1);
    if (!m_dir.m_currentName.empty())
        name += L" (" + m_dir.m_currentName + L")";
    return name;
}

uint64_t CMultiFile::GetLength() const
{
    if (!m_dir.m_current)
        ThrowFile(CFileException::invalidFile);
    return static_cast<uint64_t>(m_dir.m_current->m_length);
}

uint64_t CMultiFile::Seek(int64_t offset, int origin)
{
    const CDirEntry* entry = m_dir.m_current;
    if (!entry)
        ThrowFile(CFileException::badSeek);
    int64_t base = 0;
    switch (origin) {
    case begin: base = 0; break;
    case current: base = FilePosition() - entry->m_offset; break;
    case end: base = entry->m_length; break;
    default: ThrowFile(CFileException::badSeek);
    }
    // Offsets beyond any container cannot reach a valid target; this also
    // keeps the sum below from overflowing.
    if (offset < -kMaxContainer || offset > kMaxContainer)
        ThrowFile(CFileException::badSeek);
    const int64_t target = base + offset;
    if (target < 0 || target > entry->m_length)
        ThrowFile(CFileException::badSeek);
    SetFilePosition(entry->m_offset + target);
    return static_cast<uint64_t>(target);
}

bool CMultiFile::SeekRelative(int64_t offset)
{
    if (!m_dir.m_current)
        return false;
    try {
        Seek(offset, current);
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

size_t CMultiFile::Read(void* buffer, size_t count)
{
    const CDirEntry* entry = m_dir.m_current;
    if (!entry)
        ThrowFile(CFileException::endOfFile);
    const int64_t left = static_cast<int64_t>(entry->m_offset) + entry->m_length - FilePosition();
    if (left <= 0 || count == 0)
        return 0;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(count, static_cast<uint64_t>(left)));
    try {
        size_t got = 0;
        while (got < want) {
            const size_t n = m_file.Read(static_cast<uint8_t*>(buffer) + got, want - got);
            if (n == 0)
                break;
            got += n;
        }
        return got;
    } catch (const plat::fs::CFileError& e) {
        throw CFileException(FileLayerCause(e), e.Error(), GetFilePath());
    }
}

void CMultiFile::Write(const void* buffer, size_t count)
{
    CDirEntry* entry = m_dir.m_current;
    if (!entry)
        ThrowFile(CFileException::invalidFile);
    if (m_dirClean)
        ThrowFile(CFileException::accessDenied);
    try {
        const int64_t position = FilePosition() - entry->m_offset;
        const uint64_t end = static_cast<uint64_t>(position) + count;
        if (end > static_cast<uint64_t>(entry->m_allocated)) {
            // The region that ends furthest in the container, the directory's
            // own included; on equal ends the first met keeps the place.
            const CDirEntry* last = nullptr;
            int64_t lastEnd = -1;
            for (const auto& [name, candidate] : m_dir.Entries()) {
                const int64_t candidateEnd = static_cast<int64_t>(candidate->m_offset) + candidate->m_allocated;
                if (candidateEnd > lastEnd) {
                    lastEnd = candidateEnd;
                    last = candidate.get();
                }
            }
            const int64_t newOffset = last == entry ? entry->m_offset : lastEnd;
            if (newOffset + static_cast<int64_t>(end) > kMaxContainer)
                ThrowFile(CFileException::diskFull);
            if (last != entry) {
                CopyWithin(entry->m_offset, newOffset, position);
                entry->m_offset = static_cast<int32_t>(newOffset);
            }
            entry->m_allocated = static_cast<int32_t>(end);
            entry->m_length = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(end), entry->m_length));
            SetFilePosition(entry->m_offset + position);
        }
        m_file.Write(buffer, count);
        if (static_cast<int64_t>(end) > entry->m_length)
            entry->m_length = static_cast<int32_t>(end);
    } catch (const plat::fs::CFileError& e) {
        throw CFileException(FileLayerCause(e), e.Error(), GetFilePath());
    }
}

void CMultiFile::CopyWithin(int64_t from, int64_t to, int64_t count)
{
    uint8_t buffer[kCopyBuffer];
    for (int64_t done = 0; done < count;) {
        const size_t piece = static_cast<size_t>(std::min<int64_t>(count - done, kCopyBuffer));
        SetFilePosition(from + done);
        size_t got = 0;
        while (got < piece) {
            const size_t n = m_file.Read(buffer + got, piece - got);
            if (n == 0)
                break;
            got += n;
        }
        // Bytes an entry holds but the file never received read as zeros.
        std::memset(buffer + got, 0, piece - got);
        SetFilePosition(to + done);
        m_file.Write(buffer, piece);
        done += static_cast<int64_t>(piece);
    }
}

void CMultiFile::WriteZeros(int64_t at, int64_t count)
{
    static const uint8_t zeros[kCopyBuffer] {};
    SetFilePosition(at);
    for (int64_t done = 0; done < count;) {
        const size_t piece = static_cast<size_t>(std::min<int64_t>(count - done, kCopyBuffer));
        m_file.Write(zeros, piece);
        done += static_cast<int64_t>(piece);
    }
}

void CMultiFile::WriteBootstrap()
{
    uint8_t boot[kBootstrapSize] {};
    MultiFilePut32(boot + 4, m_bootstrap.m_dirOffset);
    MultiFilePut32(boot + 8, m_bootstrap.m_dirAllocated);
    MultiFilePut32(boot + 12, m_bootstrap.m_version);
    const auto signature = MultiFileSignatureBlock(m_bootstrap.m_version);
    std::memcpy(boot + 16, signature.data(), signature.size());
    SetFilePosition(0);
    m_file.Write(boot, sizeof boot);
}

// ---- directory write-back ----------------------------------------------------

void CMultiFile::Flush()
{
    if (!m_file.IsOpen() || m_dirClean)
        return;
    const int64_t keep = FilePosition();
    std::optional<CFileException> fileError;
    bool archiveError = false;
    // The directory's own region is described by the bootstrap, not archived.
    m_dir.RemoveKey(std::wstring());
    try {
        plat::mfc::CMemoryArchiveStream stream;
        {
            CArchive ar(stream, CArchive::store, kCopyBuffer);
            ar << int32_t{1};
            ar.WriteCount(m_dir.GetCount());
            for (const auto& [name, entry] : m_dir.Entries()) {
                ar << name;
                entry->Serialize(ar);
            }
            ar.Close();
        }
        const std::vector<uint8_t>& bytes = stream.Bytes();
        const int64_t size = static_cast<int64_t>(bytes.size());
        bool moved = false;
        if (size > m_bootstrap.m_dirAllocated) {
            int64_t allocation = std::max<int64_t>(m_bootstrap.m_dirAllocated, 256);
            while (allocation <= size)
                allocation *= 2;
            const int64_t newOffset = static_cast<int64_t>(m_file.Size());
            if (newOffset + allocation > kMaxContainer)
                ThrowFile(CFileException::diskFull);
            m_bootstrap.m_dirOffset = static_cast<int32_t>(newOffset);
            m_bootstrap.m_dirAllocated = static_cast<int32_t>(allocation);
            moved = true;
        }
        SetFilePosition(m_bootstrap.m_dirOffset);
        for (int64_t done = 0; done < size;) {
            const size_t piece = static_cast<size_t>(std::min<int64_t>(size - done, kCopyBuffer));
            m_file.Write(bytes.data() + done, piece);
            done += static_cast<int64_t>(piece);
        }
        WriteZeros(m_bootstrap.m_dirOffset + size, m_bootstrap.m_dirAllocated - size);
        if (moved)
            WriteBootstrap();
    } catch (const CFileException& e) {
        fileError = e;
    } catch (const CArchiveException&) {
        archiveError = true;
    } catch (const plat::fs::CFileError& e) {
        fileError = CFileException(FileLayerCause(e), e.Error(), GetFilePath());
    }

    m_dir.SetAt(std::wstring(), CDirEntry(m_bootstrap.m_dirOffset, m_bootstrap.m_dirAllocated,
                                          m_bootstrap.m_dirAllocated));
    // The open entry's pointer survives: only the empty-name entry was
    // taken out and put back.
    try {
        SetFilePosition(keep);
        m_file.Flush();
    } catch (const plat::fs::CFileError& e) {
        if (!fileError && !archiveError)
            fileError = CFileException(FileLayerCause(e), e.Error(), GetFilePath());
    }
    if (fileError)
        throw CFileException(fileError->m_cause, fileError->m_lOsError, fileError->m_strFileName);
    if (archiveError)
        throw CFileException(CFileException::genericException, -1, GetFilePath());
}

void CMultiFile::Close()
{
    if (!m_file.IsOpen())
        return;
    try {
        Flush();
    } catch (...) {
        m_file.Close();
        m_dir.RemoveAll();
        m_dirClean = true;
        throw;
    }
    m_file.Close();
    m_dir.RemoveAll();
    m_dirClean = true;
}

void CMultiFile::Abort()
{
    try {
        Close();
    } catch (const CFileException&) {
        // Abort never reports: the directory write-back was best effort.
    }
}

// ---- status ------------------------------------------------------------------

bool CMultiFile::GetStatus(const std::wstring& entryPath, plat::fs::CFileStatus& status)
{
    std::wstring containerPath;
    std::wstring entryName;
    if (!SplitName(entryPath, containerPath, entryName))
        return false;
    if (!plat::fs::GetFileStatus(plat::text::ToUtf8(containerPath), status))
        return false;
    if (!Open(entryPath, modeRead | shareDenyWrite, nullptr))
        return false;
    status.m_size = GetLength();
    Close();
    return true;
}

} // namespace ras
