#include <plat/File.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace plat::fs {

namespace {

// Marker bytes of the share locks, far beyond any content a file can have
// here, so they never collide with data or with range locks of callers.
constexpr off_t kMarkerBase = 0x7fffffff00000000LL;
constexpr off_t kHasRead = kMarkerBase + 0;
constexpr off_t kHasWrite = kMarkerBase + 1;
constexpr off_t kDeniesRead = kMarkerBase + 2;
constexpr off_t kDeniesWrite = kMarkerBase + 3;

constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
constexpr uint64_t kTicksPerSecond = 10000000ULL;

bool Reads(Access a) { return a != Access::Write; }
bool Writes(Access a) { return a != Access::Read; }
bool DeniesRead(Share s) { return s == Share::DenyRead || s == Share::DenyAll; }
bool DeniesWrite(Share s) { return s == Share::DenyWrite || s == Share::DenyAll; }

std::string MakeMessage(int error, const std::string& path, const char* operation, bool sharing)
{
    std::string text = operation;
    text += " '";
    text += path;
    text += "': ";
    text += sharing ? "the file is in use with a sharing mode that denies this access" : std::strerror(error);
    return text;
}

// Another open file description holds a lock on the marker byte.
bool MarkerHeld(int fd, off_t marker)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = marker;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}

int TakeMarker(int fd, off_t marker)
{
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = marker;
    fl.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 0 : errno;
}

// Serialises check-and-take among openers of one file. Held for
// microseconds only; flock() needs no particular access mode.
class CGate {
public:
    explicit CGate(int fd) : m_fd(fd)
    {
        while (flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                return;
            }
        }
    }
    ~CGate()
    {
        if (m_error == 0)
            flock(m_fd, LOCK_UN);
    }
    int Error() const { return m_error; }
    CGate(const CGate&) = delete;
    CGate& operator=(const CGate&) = delete;

private:
    int m_fd;
    int m_error = 0;
};

// 0 when the open may go on, EBUSY on a sharing conflict, else errno.
int AcquireShare(int fd, Access access, Share share)
{
    CGate gate(fd);
    if (gate.Error() != 0)
        return gate.Error();
    if ((Reads(access) && MarkerHeld(fd, kDeniesRead)) || (Writes(access) && MarkerHeld(fd, kDeniesWrite)) ||
        (DeniesRead(share) && MarkerHeld(fd, kHasRead)) || (DeniesWrite(share) && MarkerHeld(fd, kHasWrite)))
        return EBUSY;
    int error = 0;
    if (error == 0 && Reads(access))
        error = TakeMarker(fd, kHasRead);
    if (error == 0 && Writes(access))
        error = TakeMarker(fd, kHasWrite);
    if (error == 0 && DeniesRead(share))
        error = TakeMarker(fd, kDeniesRead);
    if (error == 0 && DeniesWrite(share))
        error = TakeMarker(fd, kDeniesWrite);
    return error;
}

bool ModeIsReadOnly(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

int RetryOpen(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

void SyncFolder(const std::string& folder)
{
    const int dfd = RetryOpen(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd < 0)
        throw CFileError(errno, folder, "Opening folder");
    const int rc = fsync(dfd);
    const int error = errno;
    ::close(dfd);
    if (rc != 0 && error != EINVAL)
        throw CFileError(error, folder, "Flushing folder");
}

// Holds the replace target's gate while it is replaced and tells whether an
// open of it denies writing. A target that does not exist is no conflict.
class CReplaceGuard {
public:
    explicit CReplaceGuard(const std::string& target)
    {
        struct stat st {};
        if (::stat(target.c_str(), &st) != 0)
            return;
        if (ModeIsReadOnly(st.st_mode))
            throw CFileError(EACCES, target, "Changing");
        m_mode = st.st_mode & 07777;
        m_exists = true;
        m_fd = RetryOpen(target.c_str(), O_RDONLY);
        if (m_fd < 0)
            return; // unreadable to us: nobody using this layer can hold it either
        while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (MarkerHeld(m_fd, kDeniesWrite)) {
            Release();
            throw CFileError(EBUSY, target, "Changing", true);
        }
    }
    ~CReplaceGuard() { Release(); }
    bool Exists() const { return m_exists; }
    mode_t Mode() const { return m_mode; }
    CReplaceGuard(const CReplaceGuard&) = delete;
    CReplaceGuard& operator=(const CReplaceGuard&) = delete;

private:
    void Release()
    {
        if (m_fd >= 0) {
            flock(m_fd, LOCK_UN);
            ::close(m_fd);
            m_fd = -1;
        }
    }
    int m_fd = -1;
    bool m_exists = false;
    mode_t m_mode = 0;
};

void WriteAll(int fd, const void* data, size_t count, const std::string& path)
{
    const auto* p = static_cast<const unsigned char*>(data);
    while (count > 0) {
        const ssize_t n = ::write(fd, p, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw CFileError(errno, path, "Writing");
        }
        p += n;
        count -= static_cast<size_t>(n);
    }
}

timespec ToTimespec(const FileTime& t)
{
    timespec ts {};
    ts.tv_sec = static_cast<time_t>(t.seconds);
    ts.tv_nsec = t.nanoseconds;
    return ts;
}

FileTime FromTimespec(const timespec& ts)
{
    return FileTime {static_cast<int64_t>(ts.tv_sec), static_cast<int32_t>(ts.tv_nsec)};
}

} // namespace

CFileError::CFileError(int error, std::string path, const char* operation, bool sharingViolation)
    : std::runtime_error(MakeMessage(error, path, operation, sharingViolation)),
      m_error(error), m_path(std::move(path)), m_sharing(sharingViolation)
{
}

uint64_t FileTime::ToFileTimeTicks() const noexcept
{
    if (seconds < -kSecondsFrom1601To1970)
        return 0;
    const uint64_t s = static_cast<uint64_t>(seconds + kSecondsFrom1601To1970);
    if (s > (UINT64_MAX - kTicksPerSecond) / kTicksPerSecond)
        return UINT64_MAX;
    return s * kTicksPerSecond + static_cast<uint64_t>(nanoseconds) / 100;
}

FileTime FileTime::FromFileTimeTicks(uint64_t ticks) noexcept
{
    FileTime t;
    t.seconds = static_cast<int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970;
    t.nanoseconds = static_cast<int32_t>((ticks % kTicksPerSecond) * 100);
    return t;
}

FileTime FileTime::Now() noexcept
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return FromTimespec(ts);
}

CFile::CFile(const std::string& path, Access access, Share share, Disposition disposition)
{
    Open(path, access, share, disposition);
}

CFile::~CFile() { Close(); }

CFile::CFile(CFile&& other) noexcept
    : m_fd(other.m_fd), m_access(other.m_access), m_share(other.m_share), m_path(std::move(other.m_path))
{
    other.m_fd = -1;
}

CFile& CFile::operator=(CFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        m_access = other.m_access;
        m_share = other.m_share;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

void CFile::Open(const std::string& path, Access access, Share share, Disposition disposition)
{
    Close();
    const bool truncates = disposition == Disposition::CreateAlways || disposition == Disposition::TruncateExisting;
    if (truncates && !Writes(access))
        throw CFileError(EINVAL, path, "Opening");

    // Writers open read-write too: the share markers are read locks, which
    // need a descriptor open for reading.
    const int mode = Writes(access) ? O_RDWR : O_RDONLY;
    int fd = -1;
    bool created = false;
    switch (disposition) {
    case Disposition::OpenExisting:
    case Disposition::TruncateExisting:
        fd = RetryOpen(path.c_str(), mode);
        break;
    case Disposition::CreateNew:
        fd = RetryOpen(path.c_str(), mode | O_CREAT | O_EXCL, 0666);
        created = fd >= 0;
        break;
    case Disposition::OpenAlways:
    case Disposition::CreateAlways:
        // Knowing whether the file was made here decides whether its
        // read-only attribute applies to this open.
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            fd = RetryOpen(path.c_str(), mode | O_CREAT | O_EXCL, 0666);
            if (fd >= 0) {
                created = true;
                break;
            }
            const int createError = errno;
            fd = RetryOpen(path.c_str(), mode);
            if (fd >= 0 || errno != ENOENT)
                break;
            if (createError != EEXIST) {
                errno = createError; // absent and cannot be made: say why
                break;
            }
            // Deleted between the two opens: try again.
        }
        break;
    }
    if (fd < 0)
        throw CFileError(errno, path, "Opening");

    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throw CFileError(error, path, "Opening");
    }
    int error = 0;
    if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (Writes(access) && !created && ModeIsReadOnly(st.st_mode))
        error = EACCES;
    if (error == 0) {
        error = AcquireShare(fd, access, share);
        if (error == EBUSY) {
            ::close(fd);
            throw CFileError(EBUSY, path, "Opening", true);
        }
    }
    if (error == 0 && truncates && !created && ftruncate(fd, 0) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        throw CFileError(error, path, "Opening");
    }
    m_fd = fd;
    m_access = access;
    m_share = share;
    m_path = path;
}

void CFile::Close() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd); // also drops every share marker of this descriptor
        m_fd = -1;
    }
}

void CFile::CheckOpen(const char* operation) const
{
    if (m_fd < 0)
        throw CFileError(EBADF, m_path, operation);
}

size_t CFile::Read(void* buffer, size_t count)
{
    CheckOpen("Reading");
    if (!Reads(m_access))
        throw CFileError(EBADF, m_path, "Reading");
    auto* p = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw CFileError(errno, m_path, "Reading");
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, size_t count)
{
    CheckOpen("Writing");
    if (!Writes(m_access))
        throw CFileError(EBADF, m_path, "Writing");
    WriteAll(m_fd, buffer, count, m_path);
}

uint64_t CFile::Seek(int64_t offset, SeekOrigin origin)
{
    CheckOpen("Seeking");
    const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    const off_t pos = lseek(m_fd, static_cast<off_t>(offset), whence);
    if (pos < 0)
        throw CFileError(errno, m_path, "Seeking");
    return static_cast<uint64_t>(pos);
}

uint64_t CFile::Position() const
{
    CheckOpen("Seeking");
    const off_t pos = lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        throw CFileError(errno, m_path, "Seeking");
    return static_cast<uint64_t>(pos);
}

uint64_t CFile::Size() const
{
    CheckOpen("Reading the size of");
    struct stat st {};
    if (fstat(m_fd, &st) != 0)
        throw CFileError(errno, m_path, "Reading the size of");
    return static_cast<uint64_t>(st.st_size);
}

void CFile::SetSize(uint64_t size)
{
    CheckOpen("Setting the size of");
    if (!Writes(m_access))
        throw CFileError(EBADF, m_path, "Setting the size of");
    if (size > static_cast<uint64_t>(kMarkerBase))
        throw CFileError(EFBIG, m_path, "Setting the size of");
    int rc;
    do {
        rc = ftruncate(m_fd, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        throw CFileError(errno, m_path, "Setting the size of");
}

void CFile::Flush()
{
    CheckOpen("Flushing");
    if (fsync(m_fd) != 0 && errno != EINVAL)
        throw CFileError(errno, m_path, "Flushing");
}

FileTime CFile::GetLastWriteTime() const
{
    CheckOpen("Reading the time of");
    struct stat st {};
    if (fstat(m_fd, &st) != 0)
        throw CFileError(errno, m_path, "Reading the time of");
    return FromTimespec(st.st_mtim);
}

void CFile::SetLastWriteTime(const FileTime& time)
{
    CheckOpen("Setting the time of");
    timespec ts[2] = {{0, UTIME_OMIT}, ToTimespec(time)};
    if (futimens(m_fd, ts) != 0)
        throw CFileError(errno, m_path, "Setting the time of");
}

FileTime GetLastWriteTime(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw CFileError(errno, path, "Reading the time of");
    return FromTimespec(st.st_mtim);
}

bool GetFileStatus(const std::string& path, CFileStatus& status)
{
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    const auto toTime = [](const struct statx_timestamp& t) {
        return FileTime{t.tv_sec, static_cast<int32_t>(t.tv_nsec)};
    };
    CFileStatus result;
    result.m_mtime = toTime(sx.stx_mtime);
    result.m_atime = toTime(sx.stx_atime);
    result.m_ctime = (sx.stx_mask & STATX_BTIME) ? toTime(sx.stx_btime) : toTime(sx.stx_ctime);
    result.m_size = sx.stx_size;
    uint8_t attribute = 0;
    if (ModeIsReadOnly(sx.stx_mode))
        attribute |= 0x01;
    const size_t slash = path.find_last_of('/');
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!leaf.empty() && leaf[0] == '.' && leaf != "." && leaf != "..")
        attribute |= 0x02;
    if (S_ISDIR(sx.stx_mode))
        attribute |= 0x10;
    result.m_attribute = attribute ? attribute : 0x80;
    char* full = ::realpath(path.c_str(), nullptr);
    result.m_szFullName = full ? full : path;
    std::free(full);
    status = std::move(result);
    return true;
}

void SetLastWriteTime(const std::string& path, const FileTime& time)
{
    timespec ts[2] = {{0, UTIME_OMIT}, ToTimespec(time)};
    if (utimensat(AT_FDCWD, path.c_str(), ts, 0) != 0)
        throw CFileError(errno, path, "Setting the time of");
}

void Touch(const std::string& path)
{
    timespec ts[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    if (utimensat(AT_FDCWD, path.c_str(), ts, 0) != 0)
        throw CFileError(errno, path, "Setting the time of");
}

bool IsReadOnly(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw CFileError(errno, path, "Reading the attributes of");
    return ModeIsReadOnly(st.st_mode);
}

void SetReadOnly(const std::string& path, bool readOnly)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw CFileError(errno, path, "Reading the attributes of");
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    if (::chmod(path.c_str(), mode) != 0)
        throw CFileError(errno, path, "Setting the attributes of");
}

void ReplaceFileContent(const std::string& path, const void* data, size_t size)
{
    static std::atomic<unsigned> counter {0};
    CReplaceGuard guard(path);
    const std::string folder = FolderOf(path);
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string prefix = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "." + name + ".";

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
        temp = prefix + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(stamp % 1000000) + ".tmp";
        fd = RetryOpen(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST)
            throw CFileError(errno, temp, "Creating");
    }
    if (fd < 0)
        throw CFileError(EEXIST, temp, "Creating");
    try {
        if (guard.Exists() && fchmod(fd, guard.Mode()) != 0)
            throw CFileError(errno, temp, "Setting the attributes of");
        WriteAll(fd, data, size, temp);
        if (fsync(fd) != 0)
            throw CFileError(errno, temp, "Flushing");
        const int rc = ::close(fd);
        fd = -1;
        if (rc != 0)
            throw CFileError(errno, temp, "Closing");
        if (::rename(temp.c_str(), path.c_str()) != 0)
            throw CFileError(errno, path, "Replacing");
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    SyncFolder(folder);
}

void FlushToDisk(const std::string& path)
{
    const int fd = RetryOpen(path.c_str(), O_RDONLY);
    if (fd < 0)
        throw CFileError(errno, path, "Opening");
    const int rc = fsync(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0 && error != EINVAL)
        throw CFileError(error, path, "Flushing");
}

void FlushFolder(const std::string& folder)
{
    SyncFolder(folder);
}

void ReplaceFile(const std::string& source, const std::string& target)
{
    CReplaceGuard guard(target);
    FlushToDisk(source);
    if (::rename(source.c_str(), target.c_str()) != 0)
        throw CFileError(errno, target, "Replacing");
    SyncFolder(FolderOf(target));
    if (FolderOf(source) != FolderOf(target))
        SyncFolder(FolderOf(source));
}

void MoveFileOver(const std::string& source, const std::string& target)
{
    CReplaceGuard guard(target);
    if (::rename(source.c_str(), target.c_str()) != 0)
        throw CFileError(errno, target, "Replacing");
}

void RemoveFile(const std::string& path)
{
    CReplaceGuard guard(path);
    if (!guard.Exists())
        throw CFileError(ENOENT, path, "Deleting");
    if (::unlink(path.c_str()) != 0)
        throw CFileError(errno, path, "Deleting");
}

} // namespace plat::fs
