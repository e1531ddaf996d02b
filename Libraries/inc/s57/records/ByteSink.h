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

class CMemorySink : public CByteSink {
public:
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
