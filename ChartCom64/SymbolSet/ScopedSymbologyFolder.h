// The VPF symbol set carried inside the SDK, unpacked for one use: the
// folder is made under the user's runtime folder (else the temporary
// folder) with a name nobody else holds, readable by the user alone; the
// presentation library is read from it, and the folder is deleted with
// everything in it when the object goes. The library outlives the folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <vpf/PresentationLibrary.h>

namespace vpf {

// A zip archive held in read-only memory.
struct SSymbolSetArchive {
    const void* data = nullptr;
    size_t size = 0;
};

// The symbol set built into the SDK.
SSymbolSetArchive GetBuiltInSymbolSet();

// Extracts every entry of the archive into the folder (ending in a
// separator), in index order, under the context "Unzipping".
void UnzipSymbolSet(const void* data, size_t size, const std::wstring& folder);

// Creates "<parent><prefix>_<thread><counter>/" (each number as six or more
// lower-case hexadecimal digits) with mode 0700, the counter moving on by 13
// (modulo 2^24) while the name is taken. Returns the folder with its
// trailing separator; any other failure throws env::CExceptionUser.
std::wstring CreateScopedFolder(const std::wstring& parent, const std::wstring& prefix, unsigned long thread,
                                uint32_t counter);

// The folder new scoped folders are made in: $XDG_RUNTIME_DIR when set and
// present, else the temporary folder; with a trailing separator.
std::wstring ScopedFolderParent();

class CScopedSymbologyFolder {
public:
    // The built-in symbol set.
    CScopedSymbologyFolder();
    // Another archive (tools and tests).
    explicit CScopedSymbologyFolder(SSymbolSetArchive archive);
    ~CScopedSymbologyFolder();
    CScopedSymbologyFolder(const CScopedSymbologyFolder&) = delete;
    CScopedSymbologyFolder& operator=(const CScopedSymbologyFolder&) = delete;

    const std::shared_ptr<CPresentationLibrary>& PresentationLibrary() const { return m_library; }
    const std::wstring& Folder() const { return m_folder; }

private:
    std::shared_ptr<CPresentationLibrary> m_library;
    std::wstring m_folder;
};

} // namespace vpf
