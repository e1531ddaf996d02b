// The file layer's errors as the framework's file exceptions, for the raster
// library's readers and writers: the cause from the errno (a sharing refusal
// is sharingViolation), the errno itself and the file name given.
#pragma once

#include <string>

#include <file/CaseBlindName.h>
#include <plat/File.h>
#include <plat/MfcException.h>
#include <plat/Text.h>

namespace ras {

inline int FileLayerCause(const plat::fs::CFileError& e)
{
    return e.IsSharingViolation() ? plat::mfc::CFileException::sharingViolation
                                  : plat::mfc::CFileException::ErrnoToCause(e.Error());
}

inline plat::mfc::CFileException FileLayerException(const plat::fs::CFileError& e, const std::wstring& fileName)
{
    return plat::mfc::CFileException(FileLayerCause(e), e.Error(), fileName);
}

// Opens a file for reading, writers denied; the file exception on failure.
inline void OpenForReading(plat::fs::CFile& file, const std::wstring& path)
{
    try {
        file.Open(plat::text::ToUtf8(path), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
    } catch (const plat::fs::CFileError& e) {
        throw FileLayerException(e, path);
    }
}

// OpenForReading of a chart source's file whatever its letter case; a
// failure names the path given.
inline void OpenSourceForReading(plat::fs::CFile& file, const std::wstring& path)
{
    try {
        file.Open(plat::text::ToUtf8(file::FindFileCaseBlind(path)), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
    } catch (const plat::fs::CFileError& e) {
        throw FileLayerException(e, path);
    }
}

} // namespace ras
