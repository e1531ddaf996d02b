// A whole file mapped into memory with one view, for reading or for reading
// and writing; the object owns the open file and the view. Also the 64-byte
// link record a new chart container carries in its header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <file/FileName.h>
#include <plat/ComError.h>
#include <plat/File.h>
#include <plat/SharedMemory.h>

namespace file {

class CFileMapping {
public:
    CFileMapping() = default;
    // Maps the file or throws env::CExceptionUser "Unable to open file".
    CFileMapping(const CFileName& name, bool bWritable, uint64_t dwLength, bool bCreateNew);
    CFileMapping(const std::wstring& name, bool bWritable, uint64_t dwLength, bool bCreateNew);
    virtual ~CFileMapping();
    CFileMapping(const CFileMapping&) = delete;
    CFileMapping& operator=(const CFileMapping&) = delete;

    // The open itself; false with the reason in errorText.
    bool OpenInternal(std::wstring& errorText, const std::wstring& name, bool bWritable, uint64_t dwLength,
                      bool bCreateNew);

    const void* GetView() const { return m_view.Data(); }
    void* GetWritableView() const { return m_writable ? m_view.Data() : nullptr; }
    uint64_t GetSize() const { return m_size; }
    const std::wstring& GetFileName() const { return m_fileName; }

private:
    void Release() noexcept;

    plat::fs::CFile m_file;
    plat::shm::CFileView m_view;
    uint64_t m_size = 0;
    std::wstring m_fileName;
    bool m_writable = false;
};

} // namespace file

// The link record: "CFileLink", a constant GUID and the link's own GUID.
class CFileLink {
public:
    static constexpr size_t kOffset = 128;
    static constexpr size_t kSize = 64;

    CFileLink() = default;
    // A link with a new random GUID.
    static CFileLink MakeNew();

    bool IsValid() const { return m_valid; }
    const plat::com::GUID& GetGuid() const { return m_guid; }
    // Writes the 64-byte record; false (and nothing written) for a buffer
    // under 64 bytes.
    bool Write(uint8_t* buffer, size_t size) const;

private:
    bool m_valid = false;
    plat::com::GUID m_guid;
};
