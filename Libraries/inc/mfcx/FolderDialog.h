// The folder-choice dialog of the browse buttons: the toolkit's folder
// chooser, resizable, without a parent, starting at a folder and answering
// with the chosen folder in folder form. The chooser lists only file-system
// folders and has no read-only check box.
#pragma once

#include <file/FileName.h>

#include <string>

namespace mfcx {

class CFolderDialog {
public:
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    CFolderDialog(const std::wstring& startFolder, const std::wstring& title);
    virtual ~CFolderDialog() = default;

    // kIdOk with a folder chosen, else kIdCancel.
    virtual int DoModal();
    file::CFolderName GetFolderName() const { return file::CFolderName(m_chosen); }

private:
    std::wstring m_start;
    std::wstring m_title;
    std::wstring m_chosen;
};

} // namespace mfcx
