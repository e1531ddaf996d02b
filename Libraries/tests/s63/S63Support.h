// Test keys, signature files and encrypted cells made with OpenSSL, for the
// tests of the S-63 checks (and of the readers that apply them).
#pragma once

#include <s63/S63Signature.h>

#include <filesystem>
#include <string>
#include <vector>

namespace s63test {

// A new empty folder under the temporary folder whose name starts with
// `name`. Every test runs as a process of its own and many run at once, so
// each gets a folder no other can be using; the caller removes it.
std::filesystem::path MakeUniqueTempFolder(const std::string& name);

// A DSA key pair (1024-bit p, 160-bit q) made for the test run.
struct STestDsaKey {
    s63::SDsaPublicKey publicKey;
    void* pkey = nullptr; // EVP_PKEY*, owned
    STestDsaKey();
    ~STestDsaKey();
    STestDsaKey(const STestDsaKey&) = delete;
    STestDsaKey& operator=(const STestDsaKey&) = delete;
    // (r, s) of DSA-SHA1 over the bytes.
    void Sign(const void* data, size_t size, s63::CBytes& r, s63::CBytes& s) const;
};

// The hexadecimal block form: upper-case groups of 4 digits, blank
// separated, ended by "." and CR LF.
std::string HexBlock(const s63::CBytes& value);

// A complete signature file: the data server's key signed by the
// administrator's key and the cell signed by the data server's key.
std::string MakeSignatureFile(const STestDsaKey& administrator, const STestDsaKey& dataServer,
                              const s63::CBytes& cell);

// The cell file zipped (one entry) and Blowfish-encrypted with the 5-byte key.
s63::CBytes EncryptCell(const s63::CBytes& plain, const std::wstring& entryName, const uint8_t key[5]);

// A 64-character cell permit for the HW_ID with the two keys.
std::string MakeCellPermit(const std::string& cellName, const std::string& expiry, const uint8_t key1[5],
                           const uint8_t key2[5], const std::string& hwId);

std::vector<uint8_t> ReadBytes(const std::string& path);

} // namespace s63test
