/*
 * Keeps the built-in certificate bytes in the program and writes them as iho.crt into a folder,
 * which it creates if needed.
 */
#include <s63/Certificates.h>

#include <env/ContextScope.h>
#include <file/FileMapping.h>
#include <file/FolderOperations.h>

#include <cstring>

namespace s63 {

const std::vector<uint8_t>& BuiltInIhoCertificate()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const std::vector<uint8_t> bytes{
#include "IhoCertificate.inc"
    };
    return bytes;
}

void InstallBuiltInCertificates(const file::CFolderName& folder)
{
    env::CContextScope scope(L"Creating certificates", folder.AsString(), L"Certificates.cpp", 25);
    if (!folder.Exists())
        file::CreateFolderPath(folder);
    const std::vector<uint8_t>& blob = BuiltInIhoCertificate();
    file::CFileMapping mapping(file::CFileName(folder.Combine(L"iho.crt")), true, blob.size(), true);
    std::memcpy(mapping.GetWritableView(), blob.data(), blob.size());
}

} // namespace s63
