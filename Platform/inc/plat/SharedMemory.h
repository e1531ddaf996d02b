// Memory shared by name between processes (the named page-file mappings the
// single-instance guard and the per-process dialog block are built on), and
// whole files mapped into memory.
//
// Named mappings live in POSIX shared memory (shm_open). A name may hold any
// character; it is turned into an object name of its own that keeps every
// distinct name distinct: "/qv-<uid>-" followed by the name's UTF-8 bytes,
// letters, digits, '.', '_' and '-' kept and every other byte written as
// '%' and two hex digits (names over 200 such characters are cut and end in
// a 64-bit hash of the whole name). The user id in the name keeps users
// apart; objects are made with mode 0600.
//
// Lifetime as on Windows: a mapping exists while some handle to it is open,
// in any process. Every handle holds a shared lock on the object; the handle
// that closes last (or the first opener after all holders died) finds no
// other lock and removes the object, so a creator that is killed leaves no
// name behind that would make a later creator believe another copy runs.
// The memory of a view stays valid until its own handle closes.
//
// Failures are returned as errno values (0 is success); the callers turn
// them into boolean answers or texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::fs {
class CFile;
}

namespace plat::shm {

enum class Access { ReadOnly, ReadWrite };

// The object name used for a mapping name (see above).
std::string PosixName(std::wstring_view name);

class CSharedMemory {
public:
    CSharedMemory() = default;
    ~CSharedMemory();
    CSharedMemory(CSharedMemory&& other) noexcept;
    CSharedMemory& operator=(CSharedMemory&& other) noexcept;
    CSharedMemory(const CSharedMemory&) = delete;
    CSharedMemory& operator=(const CSharedMemory&) = delete;

    // CreateFileMapping with a name: opens the mapping when it exists
    // (AlreadyExisted() true, its size kept), else creates it with size
    // zero bytes. A size of 0 gives EINVAL.
    int Create(std::wstring_view name, size_t size, Access access);
    // OpenFileMapping: ENOENT when no handle to the name is open anywhere.
    int OpenExisting(std::wstring_view name, Access access);
    void Close() noexcept;

    bool IsOpen() const noexcept { return m_fd >= 0; }
    bool AlreadyExisted() const noexcept { return m_existed; }
    void* Data() const noexcept { return m_data; }
    size_t Size() const noexcept { return m_size; }

private:
    int Attach(std::wstring_view name, size_t size, Access access, bool create);

    int m_fd = -1;
    void* m_data = nullptr;
    size_t m_size = 0;
    bool m_existed = false;
    std::string m_name;
};

// A whole file (or its first length bytes) mapped into memory. The file
// stays the caller's; it must outlive the view.
class CFileView {
public:
    CFileView() = default;
    ~CFileView();
    CFileView(CFileView&& other) noexcept;
    CFileView& operator=(CFileView&& other) noexcept;
    CFileView(const CFileView&) = delete;
    CFileView& operator=(const CFileView&) = delete;

    // Maps length bytes, 0 meaning the whole file. ReadWrite needs a file
    // opened for writing and grows the file to length when it is shorter;
    // ReadOnly with length beyond the file's end gives EINVAL. A mapping
    // of zero bytes succeeds with Data() null and Size() 0: the caller
    // decides whether an empty file is an error.
    int Map(plat::fs::CFile& file, Access access, uint64_t length = 0);
    // Writes a read-write view's changes to the file (msync).
    int Flush() noexcept;
    void Unmap() noexcept;

    bool IsMapped() const noexcept { return m_mapped; }
    void* Data() const noexcept { return m_data; }
    size_t Size() const noexcept { return m_size; }

private:
    void* m_data = nullptr;
    size_t m_size = 0;
    bool m_mapped = false;
};

} // namespace plat::shm
