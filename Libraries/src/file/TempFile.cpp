/*
 * Reserves a uniquely named file on construction, opens it at once or on demand, and closes and
 * removes it on destruction.
 */
#include <file/TempFile.h>

#include <file/FolderOperations.h>
#include <plat/Text.h>

namespace file {

CTempFile::CTempFile(bool create, const std::wstring& extension, const CFolderName& folder, const std::wstring& base)
    : m_name(MakeUniqueFileName(extension, folder, base))
{
    if (create)
        Open();
}

CTempFile::~CTempFile()
{
    m_file.Close();
    try {
        plat::fs::RemoveFile(plat::text::ToUtf8(m_name.AsString()));
    } catch (const plat::fs::CFileError&) {
        // Already moved away (the normal end) or removed: nothing is left.
    }
}

plat::fs::CFile& CTempFile::Open()
{
    // The file already exists from the reservation, so it is opened rather than required to be
    // new. Further calls return the same open file.
    if (!m_file.IsOpen())
        m_file.Open(plat::text::ToUtf8(m_name.AsString()), plat::fs::Access::Write, plat::fs::Share::DenyWrite,
                    plat::fs::Disposition::OpenAlways);
    return m_file;
}

} // namespace file
