// Files with the sharing rules the system was designed around: every open
// names the access it wants and what it denies to others, and a second open
// that Windows would refuse ("sharing violation") is refused here too, in the
// same process or another one. The store lock protocol and the chart
// containers depend on exactly that. Also: file times as 64-bit values with
// conversion to the 100-ns ticks of stored Windows file times, the read-only
// attribute, and an atomic replacement of a file's content.
//
// Failures throw plat::fs::CFileError carrying errno and the path; the texts
// shown to users are made from those by the callers.
//
// How sharing is modelled: each open file description holds shared
// open-file-description locks (fcntl F_OFD_SETLK) on up to four marker bytes
// far beyond any real file content: "has read access", "has write access",
// "denies read", "denies write". An opener first checks the markers that
// contradict what it asks (reading while someone denies read, denying write
// while someone writes, ...) and then takes its own, all under a short
// whole-file flock() so that the check and the taking are one step. The locks
// go away with the descriptor, also when a process dies. Every descriptor is
// opened close-on-exec so child processes never inherit a share lock.
// Sharing is honoured only between users of this layer on local file systems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace plat::fs {

// Raised by every failing operation of this unit. Error() is an errno value;
// a refusal for sharing reasons is EBUSY with IsSharingViolation() true.
class CFileError : public std::runtime_error {
public:
    CFileError(int error, std::string path, const char* operation, bool sharingViolation = false);

    int Error() const noexcept { return m_error; }
    const std::string& Path() const noexcept { return m_path; }
    bool IsSharingViolation() const noexcept { return m_sharing; }

private:
    int m_error;
    std::string m_path;
    bool m_sharing;
};

enum class Access { Read, Write, ReadWrite };

// What an open denies to every other open of the same file.
enum class Share { DenyNone, DenyRead, DenyWrite, DenyAll };

enum class Disposition {
    OpenExisting,     // fails with ENOENT when absent
    OpenAlways,       // opens, or creates an empty file
    CreateNew,        // fails with EEXIST when present
    CreateAlways,     // creates, or empties an existing file
    TruncateExisting, // empties an existing file, ENOENT when absent
};
// The two emptying dispositions need write access (EINVAL otherwise), and
// empty the file only after the sharing check has let the open through.
// A directory never opens (EISDIR).

enum class SeekOrigin { Begin, Current, End };

// A point in time with nanoseconds, counted from 1970-01-01 UTC.
struct FileTime {
    int64_t seconds = 0;
    int32_t nanoseconds = 0; // 0 .. 999 999 999

    // 100-ns ticks since 1601-01-01 UTC (a Windows FILETIME as one number);
    // nanoseconds below 100 are dropped. Times before 1601 give 0.
    uint64_t ToFileTimeTicks() const noexcept;
    static FileTime FromFileTimeTicks(uint64_t ticks) noexcept;
    static FileTime Now() noexcept;

    friend bool operator==(const FileTime&, const FileTime&) = default;
};

// One open file. Not copyable; moving hands the descriptor (and with it the
// share locks) over. Closing releases the locks.
class CFile {
public:
    CFile() = default;
    // path: UTF-8. Creation uses mode 0666 less the process's umask. A
    // Write open needs read permission as well (the share markers are read
    // locks), which every file the system writes has.
    CFile(const std::string& path, Access access, Share share, Disposition disposition = Disposition::OpenExisting);
    ~CFile();
    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile&& other) noexcept;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    void Open(const std::string& path, Access access, Share share, Disposition disposition = Disposition::OpenExisting);
    void Close() noexcept;
    bool IsOpen() const noexcept { return m_fd >= 0; }

    // Reads up to count bytes at the position; fewer only at the end.
    size_t Read(void* buffer, size_t count);
    // Writes all bytes at the position or throws.
    void Write(const void* buffer, size_t count);
    uint64_t Seek(int64_t offset, SeekOrigin origin);
    uint64_t Position() const;
    uint64_t Size() const;
    void SetSize(uint64_t size); // truncates or extends with zeros
    void Flush();                // to the disk (fsync)

    FileTime GetLastWriteTime() const;
    void SetLastWriteTime(const FileTime& time);

    const std::string& Path() const noexcept { return m_path; }
    Access GetAccess() const noexcept { return m_access; }
    Share GetShare() const noexcept { return m_share; }
    int Descriptor() const noexcept { return m_fd; }

private:
    void CheckOpen(const char* operation) const;

    int m_fd = -1;
    Access m_access = Access::Read;
    Share m_share = Share::DenyNone;
    std::string m_path;
};

// The status of a file by name, as a file-status query reports it. The
// creation time is the birth time where the file system keeps one, else the
// last status change. Attributes use the Windows bits: 0x01 read-only,
// 0x02 hidden (a name starting with a dot), 0x10 folder, 0x80 a plain file.
struct CFileStatus {
    FileTime m_ctime;
    FileTime m_mtime;
    FileTime m_atime;
    uint64_t m_size = 0;
    uint8_t m_attribute = 0;
    std::string m_szFullName; // absolute path, UTF-8
};
// False (status untouched) when the file cannot be queried.
bool GetFileStatus(const std::string& path, CFileStatus& status);

// Last-write time of a file by name (follows symbolic links).
FileTime GetLastWriteTime(const std::string& path);
void SetLastWriteTime(const std::string& path, const FileTime& time);
// Sets the last-write time to now; the access time stays.
void Touch(const std::string& path);

// Read-only attribute: a file is read-only when nobody may write it by its
// mode bits. Setting it clears all write bits; clearing it gives the owner
// write permission. Opening a read-only file for writing fails with EACCES,
// also for the superuser, as it does for everybody on Windows.
bool IsReadOnly(const std::string& path);
void SetReadOnly(const std::string& path, bool readOnly);

// Replaces the file's whole content so that a reader sees either the old or
// the new content, never a mixture, and a crash leaves one of the two:
// temporary file in the same folder, fsync, rename over the old name, fsync
// of the folder. An existing file keeps its permission bits. Refused with a
// sharing violation while any open of the old file denies writing.
void ReplaceFileContent(const std::string& path, const void* data, size_t size);
// The same with a complete file of the caller's: moves source over target
// (same file system), fsynced before and after the move.
void ReplaceFile(const std::string& source, const std::string& target);
// ReplaceFile's move alone (refused as it is), forcing nothing to the disk:
// for a caller that forces the files before and the folders after a batch
// of moves (FlushToDisk, FlushFolder).
void MoveFileOver(const std::string& source, const std::string& target);
// Forces a file's content to the disk, or a folder's entries.
void FlushToDisk(const std::string& path);
void FlushFolder(const std::string& folder);
// Deletes a file. Like a replacement it is refused with a sharing violation
// while an open of the file denies writing, and with EACCES while the file
// is read-only; opens that allow writing keep reading what they opened.
void RemoveFile(const std::string& path);

} // namespace plat::fs
