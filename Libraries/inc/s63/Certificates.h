// The S-63 scheme administrator's public key as the program carries it: a
// DER SubjectPublicKeyInfo of the IHO's DSA key, written into every new
// SENC's certificates folder as "iho.crt" for other programs. Signature
// checks never read that file back: anyone who can write a SENC could
// replace it, so they use the key compiled in here.
#pragma once

#include <file/FileName.h>

#include <cstdint>
#include <vector>

namespace s63 {

// The DER bytes of "iho.crt".
const std::vector<uint8_t>& BuiltInIhoCertificate();

// Creates the folder with any missing parents and writes "iho.crt" into it
// through a file mapping; throws env::CExceptionBase on failure.
void InstallBuiltInCertificates(const file::CFolderName& folder);

} // namespace s63

// The SDK's name for the same step.
inline void WriteCertificateFiles(const file::CFolderName& folder)
{
    s63::InstallBuiltInCertificates(folder);
}
