// The file-name control of the importers' pages: it subclasses a page's
// edit item, adds a "..." button opening the Open or Save dialog, checks the
// typed path as the user types (a usable one is underlined), warns when the
// user leaves the field with an unusable path, offers to create a missing
// folder, asks before an existing file is overwritten (mode 2), remembers
// the text in a named entry, notices mounted volumes coming and going, and
// runs the owner's check of the file in the background. Its state reaches
// the owner as EVT_MFCX_APP_MESSAGE events (id = the message, extra long =
// the kind, string = the text itself). The rules live without windows in
// mfcx/FileCheck.h and mfcx/FileCheckController.h; the window side is the
// one it shares with the folder control (mfcx/PathEditCtrl.h).
#pragma once

#include <mfcx/FileCheckController.h>
#include <mfcx/FolderNameCtrl.h>
#include <mfcx/PathEditCtrl.h>

#include <cstdint>
#include <string>

#include <wx/textctrl.h>

namespace mfcx {

class CFileNameCtrl : public CPathEditCtrl<CFileNameCtrl, CFileCheckController, SFileCheckSettings> {
public:
    // The "..." button's command: the folder control's, since the toolkit's
    // window ids stay below 32767 (the system's 32769 is out of reach).
    static constexpr int kBrowseCommandId = CFolderNameCtrl::kBrowseButtonId;

    // mode: EFileNameMode; remember: 1 stores every changed, non-empty text
    // in the named entry; check: the owner's background verdict or none;
    // title: the dialog's, empty for "Open File" or "Save File"; filter: the
    // "|"-separated form ending in "||"; namedEntry: -1 for none.
    CFileNameCtrl(int mode, int remember, CFileCheckCallback check, std::wstring title, std::wstring filter,
                  int namedEntry, uint32_t stateMessage, uint32_t changeMessage, bool emptyAllowed);
    ~CFileNameCtrl() override;

    // The text, trimmed.
    file::CFileName GetFileName() const;
    // The named entry's remembered text, else the user's documents folder.
    void SetDefaultText();
    void DisableKillFocusCheck() { m_warnOnLeaving = false; }
    bool IsKillFocusCheckOn() const { return m_warnOnLeaving; }

    int GetMode() const { return GetController().GetMode(); }
    int GetRememberFlag() const { return m_remember; }
    uint32_t GetDialogFlags() const { return GetController().GetDialogFlags(); }
    const std::wstring& GetDialogTitle() const { return m_title; }
    const std::wstring& GetFilter() const { return m_filter; }
    // The filter's first pattern without "*" (".zip"); none without a named
    // entry.
    std::wstring GetDefaultExtension() const;

    // What the browse dialog is asked to show.
    struct SFileDialogRequest {
        bool open = true;
        std::wstring title;
        std::wstring filter;
        std::wstring folder;
        std::wstring file;
        std::wstring defaultExtension;
        bool confirmOverwrite = false;
    };
    // The browse button's command: the dialog, its choice as the text.
    void Browse();
    // The underlined font marks a usable path.
    const CXFont& GetUnderlinedFont() const { return CPathEditCtrl::GetUnderlinedFont(); }

protected:
    // The Open dialog (the toolkit's) or the Save dialog (CFileSaveDialog);
    // true with the chosen path.
    virtual bool RunFileDialog(const SFileDialogRequest& request, std::wstring& chosen);
    void SetDefaultPath() override { SetDefaultText(); }

private:
    // IPathCheckHost: a file's checked form is its trimmed text; the named
    // entry keeps the text itself.
    std::wstring GetCheckedText() const override;
    void StoreNamedEntry(int index, const std::wstring& text) override;

    int m_remember;
    std::wstring m_title;
    std::wstring m_filter;
};

// The file control bound to an item, or null.
CFileNameCtrl* FileCtrlOf(wxWindow* item);
// Binds the control to the item on first use and exchanges its text through
// the item's validator: loading takes the named entry's text when the
// remember flag is 1, else the value; saving validates an enabled, writable
// control with the flag (false fails the exchange) and gives the value the
// control's text.
void DDX_FileNameCtrl(wxTextCtrl* item, CFileNameCtrl& control, std::wstring& value, bool showMessage);

} // namespace mfcx
