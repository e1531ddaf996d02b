// The programs' save-as dialog: the toolkit's file dialog in save mode with
// the caller's title, a starting folder from the named folders, the selected
// filter's extension added to a name typed without one, and an optional
// question before an existing file is replaced. The toolkit's dialog cannot
// stay open after OK, so the question comes after it closes, and No shows
// the dialog again with the name kept. Callers keep their current folder
// with file::CDirectorySaver.
#pragma once

#include <mfcx/FileSaveName.h>

#include <string>

class wxWindow;

namespace mfcx {

class CFileSaveDialog {
public:
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    // filter: the "|"-separated form; namedFolder -1 for none.
    CFileSaveDialog(std::wstring title, const wchar_t* initialName, const wchar_t* filter, int namedFolder,
                    bool confirmOverwrite, wxWindow* parent);
    virtual ~CFileSaveDialog() = default;

    // IDOK or IDCANCEL.
    virtual int DoModal();
    // The chosen path with the selected filter's extension (see FileSaveName.h).
    std::wstring GetPathNameWithExtension() const;
    // The path as the dialog returned it.
    const std::wstring& GetPathName() const { return m_path; }
    // 1-based.
    int GetFilterIndex() const { return m_filterIndex; }
    void SetFilterIndex(int index) { m_filterIndex = index; }
    // The folder the dialog starts in (empty: the toolkit's choice).
    const std::wstring& GetStartingFolder() const { return m_startingFolder; }
    const std::wstring& GetFileNameBuffer() const { return m_name; }

    // False accepts the name; true shows the dialog again (the replace
    // question answered No).
    virtual bool OnFileNameOK();

protected:
    // Shows the toolkit's dialog once with the name, folder and filter index;
    // on OK fills the path and the filter index and returns true.
    virtual bool RunPlatformDialog();

    std::wstring m_title;
    std::wstring m_filter;
    bool m_confirmOverwrite;
    std::wstring m_name; // at most kSaveNameLimit characters
    int m_namedFolder;
    std::wstring m_startingFolder;
    std::wstring m_path;
    int m_filterIndex = 1;
    wxWindow* m_parent;
};

} // namespace mfcx
