// A scratch folder of one's own: made at once, under a name no one else
// holds ("<prefix>_<thread><counter>", readable by its owner only), and
// removed with everything in it when the object goes. Symbolic links inside
// are removed as links; nothing they point at is touched.
#pragma once

#include <file/FileName.h>

namespace file {

class CTemporaryFolder {
public:
    // Throws env::CExceptionUser when no folder can be made under the parent.
    CTemporaryFolder(const CFolderName& parent, const std::wstring& prefix);
    // Under a special folder (GetSpecialFolder kind).
    CTemporaryFolder(int specialFolderKind, const std::wstring& prefix);
    ~CTemporaryFolder();
    CTemporaryFolder(const CTemporaryFolder&) = delete;
    CTemporaryFolder& operator=(const CTemporaryFolder&) = delete;

    const CFolderName& GetPath() const { return m_path; }

private:
    CFolderName m_path;
};

} // namespace file
