// The folder-name control of the wizard pages: it subclasses the page's
// edit item, adds a "..." browse button opening the folder dialog, checks
// the typed folder as the user types (an unusable one is underlined),
// warns when the user leaves the field or goes on with an unusable folder,
// offers to create a missing one, remembers it in a named folder, notices
// mounted volumes coming and going, and describes the folder in the
// background. Its state reaches the owner as EVT_MFCX_APP_MESSAGE events
// (id = the message, extra long = the kind, string = the text itself).
// The rules live without windows in mfcx/FolderCheck.h and
// mfcx/PathCheckController.h; the window side it shares with the file
// control is mfcx/PathEditCtrl.h.
#pragma once

#include <mfcx/PathCheckController.h>
#include <mfcx/PathEditCtrl.h>

#include <any>
#include <cstdint>
#include <string>

#include <wx/textctrl.h>

namespace mfcx {

class CFolderNameCtrl;

// The state message of a finished check that found something: the event
// owns the check's findings (CDescribeFindingsCallback).
class CPathFindingsEvent : public wxCommandEvent {
public:
    CPathFindingsEvent(wxEventType type, int id, std::any findings)
        : wxCommandEvent(type, id), m_findings(std::move(findings))
    {
    }
    wxEvent* Clone() const override { return new CPathFindingsEvent(*this); }
    const std::any& GetFindings() const { return m_findings; }

private:
    std::any m_findings;
};

// How a page finds the folder control behind a dialog item.
class CFolderCtrlInterface {
public:
    virtual ~CFolderCtrlInterface() = default;
    virtual CFolderNameCtrl& GetFolderCtrl() = 0;
};

class CFolderNameCtrl : public CPathEditCtrl<CFolderNameCtrl, CPathCheckController, SPathCheckSettings>,
                        public CFolderCtrlInterface {
public:
    static constexpr int kBrowseButtonId = 102;
    // The device-change message the hook hears (WM_DEVICECHANGE) and its
    // arrival and removal kinds.
    static constexpr uint32_t kMsgDeviceChange = kDeviceChangeMessage;
    static constexpr uintptr_t kDeviceArrival = kDeviceArrivalKind;
    static constexpr uintptr_t kDeviceRemoveComplete = kDeviceRemovalKind;

    CFolderNameCtrl(int offerCreate, int bindToNamedFolder, CDescribeCallback describe, std::wstring browseTitle,
                    int namedFolderIndex, uint32_t stateMessage, uint32_t changeMessage);
    ~CFolderNameCtrl() override;

    CFolderNameCtrl& GetFolderCtrl() override { return *this; }

    file::CFolderName GetFolderName() const;
    // Valid and the folder there on disk; an allowed empty text is none.
    bool FolderExists() const;
    // The named folder's folder, else the user's documents folder.
    void SetDefaultFolder();
    void DisableLeaveWarning() { m_warnOnLeaving = false; }
    bool IsLeaveWarningOn() const { return m_warnOnLeaving; }
    void SetEmptyAllowed(bool allowed) { GetController().Settings().emptyAllowed = allowed; }
    void SetReportInvalid(bool report) { GetController().Settings().reportInvalid = report; }
    void SetFlipMessage(uint32_t message) { GetController().Settings().flipMessage = message; }
    // The description made with its findings, which reach the owner in a
    // CPathFindingsEvent.
    void SetDescribeFindings(CDescribeFindingsCallback describe)
    {
        GetController().Settings().describeFindings = std::move(describe);
    }

    // The browse button's click: the folder dialog, its choice as the text.
    void Browse();
    // The underlined font marks an unusable folder.
    const CXFont& GetInvalidFont() const { return GetUnderlinedFont(); }

protected:
    // The folder dialog (the toolkit's); true with the chosen folder.
    virtual bool RunFolderDialog(const std::wstring& title, const std::wstring& start, std::wstring& chosen);
    void SetDefaultPath() override { SetDefaultFolder(); }

private:
    // IPathCheckHost: a folder's checked form ends in "/"; the named folder
    // keeps the folder.
    std::wstring GetCheckedText() const override;
    void PostFindingsToOwner(uint32_t message, int wParam, const std::wstring& text, std::any findings) override;
    void StoreNamedEntry(int index, const std::wstring& text) override;

    std::wstring m_browseTitle;
};

// Binds the control to the edit item on the first exchange and starts the
// check ticker.
void DDX_FolderNameCtrl(wxTextCtrl* item, CFolderNameCtrl& control);
// Exchanges the folder text: loading fills the item (from the named folder
// when bound), saving validates it (false fails the exchange) and takes the
// folder form. The item must be bound by DDX_FolderNameCtrl first.
void DDX_FolderName(wxTextCtrl* item, std::wstring& value, bool showMessage);
// The folder control bound to an item, or null.
CFolderNameCtrl* FolderCtrlOf(wxWindow* item);
// Both exchanges for a page's folder item found by id under the parent;
// false when there is no such text item.
bool DDX_FolderItem(wxWindow* parent, int editId, CFolderNameCtrl& control, std::wstring& value, bool showMessage);

} // namespace mfcx
