// Where S-57 records are written: a file or a growing block of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::fs {
class CFile;
}

namespace s57 {

class CByteSink {
public:
    virtual ~CByteSink() = default;
    // Writes every byte or throws.
    virtual void Write(const void* data, size_t count) = 0;
    // About this many bytes follow (a hint; a memory sink makes room once).
    virtual void Expect(size_t) {}
    // Room for `count` more bytes at the end, for the caller to fill in
    // whole before the next call; none from a sink that passes its bytes on
    // (the caller then writes them). A writer may ask for it on one of its
    // worker threads.
    virtual uint8_t* Append(size_t) { return nullptr; }
};

// A large room (256 KB or more) is taken from the one left by the last
// large memory sink to go when that is big enough: memory already touched
// is much faster to fill than fresh pages. The bytes given are the same.
class CMemorySink : public CByteSink {
public:
    CMemorySink() = default;
    CMemorySink(const CMemorySink&) = delete;
    CMemorySink& operator=(const CMemorySink&) = delete;
    // Leaves a large room (its bytes cleared) for the next sink.
    ~CMemorySink() override;
    void Write(const void* data, size_t count) override;
    void Expect(size_t count) override;
    uint8_t* Append(size_t count) override;
    const std::vector<uint8_t>& GetBytes() const { return m_bytes; }
    std::vector<uint8_t>& GetBytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Writes through an open platform file; its write errors pass through.
class CFileSink : public CByteSink {
public:
    explicit CFileSink(plat::fs::CFile& file) : m_file(file) {}
    void Write(const void* data, size_t count) override;

private:
    plat::fs::CFile& m_file;
};

} // namespace s57
