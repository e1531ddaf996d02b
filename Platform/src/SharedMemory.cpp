/*
 * Maps named shared memory objects and ordinary files into the address space, reporting failures
 * as errno values with 0 for success. For shared objects, two locks on the object itself carry the
 * protocol: a short exclusive gate (flock) serialises attaching and closing, and a shared lock on
 * byte 0 lasts as long as a handle is open. An attach takes the gate, checks that the name still
 * leads to its object, initialises or adopts it, takes the hold, maps, and only then leaves the
 * gate. Close goes through the same gate, and the last holder removes the name. File views use
 * neither lock.
 */
#include <plat/SharedMemory.h>
#include <plat/File.h>
#include <plat/Text.h>

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::shm {

namespace {

// Limits the encoded part only; the prefix with the user id is added on top.
constexpr size_t kMaxEncodedLength = 200;
constexpr int kAttempts = 100;

// '%' and '~' are not kept, so in an encoded name they can only be the escape and the mark of a
// shortened name. '/' is escaped too, which shm_open needs after the leading slash.
bool Kept(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

uint64_t Fnv1a64(const std::string& bytes)
{
    uint64_t h = 0xcbf29ce484222325ULL;
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

// Lock byte 0 of the object: every open handle holds it shared.
bool OthersHold(int fd)
{
    // The zeroed struct matters: the F_OFD commands require l_pid to be 0.
    struct flock fl {};
    // Asks whether an exclusive lock would fit. Locks of this same open file description never
    // conflict with it, so the caller's own hold is not counted, while another handle in the same
    // process is.
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return true; // cannot tell: never remove what might be in use
    return fl.l_type != F_UNLCK;
}

// Does not wait. The lock belongs to the open file description, so the kernel drops it when a
// process dies, and a dead holder does not keep the object in use.
int SetHold(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 0 : errno;
}

void Gate(int fd)
{
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

void Ungate(int fd) { flock(fd, LOCK_UN); }

// Whether the name still leads to the object behind fd (a closer may have
// removed it between our shm_open and our gate).
bool NameLeadsTo(const std::string& name, int fd)
{
    // This second descriptor can be closed without harm to the hold on fd; with classic fcntl
    // locks, closing it would drop all the process's locks on the object.
    const int other = shm_open(name.c_str(), O_RDONLY, 0);
    if (other < 0)
        return false;
    struct stat a {}, b {};
    const bool same = fstat(fd, &a) == 0 && fstat(other, &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
    ::close(other);
    return same;
}

// Allocates the file's blocks over [0, length): 0, or the error (ENOSPC for
// a full disk). A file system that cannot say (EOPNOTSUPP) is mapped as
// before.
int ReserveSpace(int fd, uint64_t length)
{
    int rc;
    do {
        // posix_fallocate returns its error instead of setting errno, so rc is what must be
        // tested.
        rc = posix_fallocate(fd, 0, static_cast<off_t>(length));
    } while (rc == EINTR);
    return rc == EOPNOTSUPP ? 0 : rc;
}

} // namespace

std::string PosixName(std::wstring_view name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : plat::text::ToUtf8(name)) {
        if (Kept(c)) {
            encoded += static_cast<char>(c);
        } else {
            // Each byte becomes three characters: a space (0x20) turns into %20.
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    if (encoded.size() > kMaxEncodedLength) {
        // The hash covers the whole encoded name, so long names that share their beginning still
        // differ at the end.
        const uint64_t h = Fnv1a64(encoded);
        // Leaves room for '~' and 16 hex digits: 183 + 17 = 200.
        size_t cut = kMaxEncodedLength - 17;
        // Never end inside an escape.
        const size_t percent = encoded.rfind('%', cut - 1);
        // With cut at 183, an escape starting at 181 would need 184 characters, so the cut moves
        // back to 181; one starting at 180 ends exactly at 183 and stays.
        if (percent != std::string::npos && percent + 3 > cut)
            cut = percent;
        encoded.resize(cut);
        encoded += '~';
        for (int shift = 60; shift >= 0; shift -= 4)
            encoded += hex[(h >> shift) & 15];
    }
    return "/qv-" + std::to_string(getuid()) + "-" + encoded;
}

CSharedMemory::~CSharedMemory() { Close(); }

CSharedMemory::CSharedMemory(CSharedMemory&& other) noexcept
    : m_fd(other.m_fd), m_data(other.m_data), m_size(other.m_size), m_existed(other.m_existed), m_name(std::move(other.m_name))
{
    // With no descriptor and no mapping, Close on the moved-from object releases nothing, so the
    // hold has one owner.
    other.m_fd = -1;
    other.m_data = nullptr;
    other.m_size = 0;
}

CSharedMemory& CSharedMemory::operator=(CSharedMemory&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        m_data = other.m_data;
        m_size = other.m_size;
        m_existed = other.m_existed;
        m_name = std::move(other.m_name);
        other.m_fd = -1;
        other.m_data = nullptr;
        other.m_size = 0;
    }
    return *this;
}

// The size counts only when the object is created or reinitialised; if another handle holds it,
// its present size is used instead.
int CSharedMemory::Create(std::wstring_view name, size_t size, Access access)
{
    if (size == 0)
        return EINVAL;
    return Attach(name, size, access, true);
}

int CSharedMemory::OpenExisting(std::wstring_view name, Access access) { return Attach(name, 0, access, false); }

int CSharedMemory::Attach(std::wstring_view name, size_t size, Access access, bool create)
{
    Close();
    const std::string posix = PosixName(name);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Opened for writing even for read-only access, because a new object must be sized here;
        // the access only limits the mapping.
        const int fd = shm_open(posix.c_str(), O_RDWR | (create ? O_CREAT : 0), 0600);
        if (fd < 0)
            return errno;
        Gate(fd);
        if (!NameLeadsTo(posix, fd)) {
            Ungate(fd);
            ::close(fd);
            continue; // removed meanwhile: start again
        }
        // Asked under the gate, so no other handle can attach or close between this answer and our
        // own hold.
        bool existed = OthersHold(fd);
        int error = 0;
        if (!existed) {
            if (!create) {
                // Left behind by holders that died: it does not exist.
                shm_unlink(posix.c_str());
                Ungate(fd);
                ::close(fd);
                return ENOENT;
            }
            // New, or left behind by holders that died: start from zeros.
            if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0)
                error = errno;
            else
                error = ReserveSpace(fd, size); // no SIGBUS on a full /dev/shm
        } else {
            struct stat st {};
            if (fstat(fd, &st) != 0)
                error = errno;
            else
                size = static_cast<size_t>(st.st_size);
            if (error == 0 && size == 0)
                error = EINVAL;
        }
        // The hold must be in place before the gate opens, or a closing handle could find no
        // holder and remove the name.
        if (error == 0)
            error = SetHold(fd, F_RDLCK);
        void* data = MAP_FAILED;
        if (error == 0) {
            const int prot = access == Access::ReadWrite ? PROT_READ | PROT_WRITE : PROT_READ;
            data = mmap(nullptr, size, prot, MAP_SHARED, fd, 0);
            if (data == MAP_FAILED) {
                error = errno;
                SetHold(fd, F_UNLCK);
            }
        }
        if (error != 0) {
            // Only an object this call initialised is removed on failure; one that others were
            // using keeps its name.
            if (!existed && !OthersHold(fd))
                shm_unlink(posix.c_str());
            Ungate(fd);
            ::close(fd);
            return error;
        }
        Ungate(fd);
        // Members are set only on success, so a failed attach leaves the handle closed.
        m_fd = fd;
        m_data = data;
        m_size = size;
        m_existed = existed;
        m_name = posix;
        return 0;
    }
    return EAGAIN;
}

void CSharedMemory::Close() noexcept
{
    if (m_data)
        munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
    if (m_fd >= 0) {
        Gate(m_fd);
        SetHold(m_fd, F_UNLCK);
        // Checking and unlinking under the gate keeps a new opener from slipping in between. The
        // name check protects a newer object that has taken the same name.
        if (!OthersHold(m_fd) && NameLeadsTo(m_name, m_fd))
            shm_unlink(m_name.c_str());
        Ungate(m_fd);
        ::close(m_fd);
        m_fd = -1;
    }
    m_existed = false;
    m_name.clear();
}

CFileView::~CFileView() { Unmap(); }

CFileView::CFileView(CFileView&& other) noexcept : m_data(other.m_data), m_size(other.m_size), m_mapped(other.m_mapped)
{
    other.m_data = nullptr;
    other.m_size = 0;
    other.m_mapped = false;
}

CFileView& CFileView::operator=(CFileView&& other) noexcept
{
    if (this != &other) {
        Unmap();
        m_data = other.m_data;
        m_size = other.m_size;
        m_mapped = other.m_mapped;
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_mapped = false;
    }
    return *this;
}

// A length of 0 means the whole file, and a longer one grows the file, which needs write access.
// The descriptor is only borrowed: the mapping stays valid after the file is closed.
int CFileView::Map(plat::fs::CFile& file, Access access, uint64_t length)
{
    Unmap();
    const int fd = file.Descriptor();
    if (fd < 0)
        return EBADF;
    if (access == Access::ReadWrite && file.GetAccess() == plat::fs::Access::Read)
        return EACCES;
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return errno;
    const auto fileSize = static_cast<uint64_t>(st.st_size);
    if (length == 0)
        length = fileSize;
    if (length > fileSize) {
        if (access == Access::ReadOnly)
            return EINVAL;
        try {
            file.SetSize(length);
        } catch (const plat::fs::CFileError& e) {
            return e.Error();
        }
    }
    // Matters where size_t is narrower than 64 bits; the casts below would cut the length short.
    if (length > SIZE_MAX)
        return EFBIG;
    // mmap refuses a length of 0, so an empty file counts as mapped with null data; m_mapped tells
    // it from a view that was never mapped.
    if (length == 0) {
        m_mapped = true;
        return 0;
    }
    if (access == Access::ReadWrite) {
        // The disk space behind every page is taken now: a page the file
        // system cannot back when it is first written through the mapping
        // would raise SIGBUS in whatever copies into it, where a full disk
        // could no longer be an ordinary failure. A file grown for the
        // mapping gets its old size back when there is no room.
        const int reserved = ReserveSpace(fd, length);
        if (reserved != 0) {
            // Growing from 4096 to 8192 bytes without room goes back to 4096; a file that was not
            // grown is left alone.
            if (length > fileSize) {
                int rc;
                do {
                    rc = ftruncate(fd, static_cast<off_t>(fileSize));
                } while (rc != 0 && errno == EINTR);
            }
            return reserved;
        }
    }
    const int prot = access == Access::ReadWrite ? PROT_READ | PROT_WRITE : PROT_READ;
    void* data = mmap(nullptr, static_cast<size_t>(length), prot, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED)
        return errno;
    // Only a hint about the access pattern, so its result does not matter.
    madvise(data, static_cast<size_t>(length), MADV_RANDOM);
    m_data = data;
    m_size = static_cast<size_t>(length);
    m_mapped = true;
    return 0;
}

// MS_SYNC waits until the changed pages are written. An unmapped or empty view has nothing to
// write and succeeds.
int CFileView::Flush() noexcept
{
    if (!m_data)
        return 0;
    return msync(m_data, m_size, MS_SYNC) == 0 ? 0 : errno;
}

void CFileView::Unmap() noexcept
{
    if (m_data)
        munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
}

} // namespace plat::shm
