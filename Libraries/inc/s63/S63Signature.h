// Authentication of S-63 cell files. Every cell file of a protected exchange
// set comes with a signature file: the data server's DSA signature (R, S) of
// the cell file as stored (still encrypted), then the scheme administrator's
// signature of the data server's public key, then that key (p, q, g, y) as
// text. A cell is accepted only when the administrator's key (compiled in,
// never read from a SENC or an exchange set) signed the data server's key
// and that key signed the cell. S-63 fixes SHA-1 and DSA with 512- to
// 1024-bit keys; that is a known weakness of the scheme, kept because the
// data is signed that way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace s63 {

using CBytes = std::vector<uint8_t>;

// A DSA public key as big-endian byte strings.
struct SDsaPublicKey {
    CBytes p, q, g, y;
    friend bool operator==(const SDsaPublicKey&, const SDsaPublicKey&) = default;
};

class CSignatureFile {
public:
    CBytes r1, s1;           // the data server's signature of the cell file
    CBytes r2, s2;           // the administrator's signature of the key text
    SDsaPublicKey dataServerKey;
    std::string keyText;     // from the line "// BIG p" to the end of the file
};

// The built-in key of the IHO scheme administrator.
const SDsaPublicKey& BuiltInSchemeAdministratorKey();

// Reads the eight blocks ("// Signature part R:", "// Signature part S:"
// twice, then "// BIG p", "q", "g", "y"), each hexadecimal digits in
// blank-separated groups ended by "."; throws env::CExceptionUser "Invalid
// signature file" for anything else.
CSignatureFile ParseSignatureFile(const void* data, size_t size);
inline CSignatureFile ParseSignatureFile(const CBytes& bytes)
{
    return ParseSignatureFile(bytes.data(), bytes.size());
}

// DSA with SHA-1 of the message. False for a wrong signature and for keys or
// signatures outside the scheme's limits (q of 160 bits, p of 512 to 1024
// bits, 0 < r, s < q).
bool VerifyDsaSha1(const void* message, size_t size, const CBytes& r, const CBytes& s, const SDsaPublicKey& key);
// The same verification computed directly (v = (g^u1 * y^u2 mod p) mod q),
// used where the crypto provider refuses the key size.
bool VerifyDsaSha1Direct(const void* message, size_t size, const CBytes& r, const CBytes& s, const SDsaPublicKey& key);

// The administrator's check of the data server's key: SHA-1 of the key text
// with every line end made CR LF (the last one included). One result is kept
// per distinct key text and administrator key. Throws env::CExceptionUser
// "Data server certificate is not signed by the scheme administrator"
// (detail: signatureName).
void VerifyDataServerKey(const CSignatureFile& signature, const SDsaPublicKey& saKey, const std::wstring& signatureName);

// Both checks; throws "Data server certificate is not signed by the scheme
// administrator" or "Cell signature is not valid" (detail: cellName).
void VerifyCellSignature(const void* cell, size_t cellSize, const CBytes& signatureBytes, const SDsaPublicKey& saKey,
                         const std::wstring& cellName = L"", const std::wstring& signatureName = L"");
inline void VerifyCellSignature(const CBytes& cell, const CBytes& signatureBytes, const SDsaPublicKey& saKey)
{
    VerifyCellSignature(cell.data(), cell.size(), signatureBytes, saKey);
}

// The signature file's title for a cell's: the cell name with its third
// character replaced by a letter; true when the title has that form.
bool IsSignatureTitleFor(const std::wstring& signatureTitle, const std::wstring& cellName);

} // namespace s63
