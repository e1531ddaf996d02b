// Builds a zip archive in memory from named blocks of memory and hands it
// back as one block of bytes. The BSB importer stores a decoded chart image
// as a sequence of one-entry archives, one per 1 MiB slice. Entries are
// deflated at the highest level. The library objects stay inside the unit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct zip;
struct zip_source;

class CZipper {
public:
    // useSignature: the local headers of the archive carry the signature
    // 00 00 03 04 instead of 50 4B 03 04 (the system never asks for it).
    // password: null for none; with one, every entry added is encrypted
    // (AES-256; the password is taken as UTF-8).
    // A failure throws env::CExceptionUser.
    explicit CZipper(bool useSignature = false, const wchar_t* password = nullptr);
    ~CZipper();
    CZipper(const CZipper&) = delete;
    CZipper& operator=(const CZipper&) = delete;

    // Adds a copy of the block as an entry of that name; an empty name
    // becomes the number of entries already held ("0", "1", ...). A block
    // the library refuses (a name already present among them) throws
    // env::CExceptionUser.
    void AddNamedBlock(const void* data, uint32_t length, std::wstring name);

    // Replaces out with the complete archive, central directory included.
    // The archive stays open: blocks may still be added and written again.
    void WriteToMemory(std::vector<uint8_t>& out);

private:
    void Open(int flags);

    zip_source* m_memoryFile = nullptr; // the archive's bytes; one reference is ours
    zip* m_archive = nullptr;
    int m_level = 9;
    bool m_useSignature;
    bool m_hasPassword = false;
    std::string m_password; // UTF-8, given to the archive each time it is opened
};
