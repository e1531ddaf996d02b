// Executable files read in place: a file mapped read-only and recognised as
// a DOS, NE, LE or PE executable, the data directories and sections of a
// PE32 file, and the list of modules a program needs, found by walking the
// import tables (for PE files) or, for this program itself, the shared
// libraries the process has loaded. Every header, table and name is checked
// against the file's size before it is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <file/FileMapping.h>

namespace file {

class CFileExe : public CFileMapping {
public:
    enum Kind : int32_t { NotExe = 0, Dos = 1, NE = 2, LE = 3, LX = 4, PE = 5 };

    CFileExe() = default;
    ~CFileExe() override = default;

    bool Open(const std::wstring& path, std::wstring& errorText);
    int32_t GetKind() const { return m_kind; }
    int32_t GetHeaderOffset() const { return m_headerOffset; }

protected:
    const uint8_t* Bytes() const { return static_cast<const uint8_t*>(GetView()); }

    int32_t m_headerOffset = -1;
    int32_t m_kind = NotExe;
};

class CFilePE : public CFileExe {
public:
    bool Open(const std::wstring& path, std::wstring& errorText);

    // Size of a data-directory entry (index 0 to 15); -1 above 15, 0 when the
    // headers do not hold the entry.
    int64_t GetDataDirectorySize(uint32_t index) const;
    // Where a data directory's data lies in the file, with the number of
    // bytes that remain in the file from there; null when empty or in no
    // section.
    const uint8_t* GetDataDirectory(uint32_t index, size_t* available = nullptr) const;
    // A relative virtual address as a pointer into the file, with the bytes
    // that remain in its section's raw data; null when no section holds it.
    const uint8_t* RvaToPointer(uint32_t rva, size_t* available = nullptr) const;

    // The names of the modules the import table names, in table order.
    std::vector<std::wstring> GetImportNames() const;

private:
    struct Section {
        uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
    };
    bool ReadHeaders();

    const uint8_t* m_peHeader = nullptr;
    uint32_t m_directoryCount = 0;
    uint32_t m_directoryOffset = 0;
    std::vector<Section> m_sections;
};

// Every module a program module needs, depth first, each name once.
class CModuleDependancyList : public std::vector<std::wstring> {
public:
    // No module: this program and the shared libraries it has loaded.
    CModuleDependancyList();
    explicit CModuleDependancyList(const std::wstring& module);

    void Add(const std::wstring& name);
    bool Contains(const std::wstring& name) const;
};

} // namespace file
