#include <file/TemporaryFolder.h>

#include <file/FolderOperations.h>
#include <file/SpecialFolder.h>

namespace file {

CTemporaryFolder::CTemporaryFolder(const CFolderName& parent, const std::wstring& prefix)
    : m_path(MakeUniqueFolderName(parent, prefix))
{
}

CTemporaryFolder::CTemporaryFolder(int specialFolderKind, const std::wstring& prefix)
    : m_path(MakeUniqueSpecialSubFolder(specialFolderKind, prefix))
{
}

CTemporaryFolder::~CTemporaryFolder()
{
    try {
        AggressiveFolderDelete(m_path, true, false);
    } catch (...) {
        // A folder moved away or already gone leaves nothing to do.
    }
}

} // namespace file
