// The property sheets and wizards of the programs and their pages.
//
// A sheet is a property-sheet dialog whose book is a simple book for wizards
// and a notebook for tabbed sheets, with its own row of buttons carrying the
// standard ids (OK 1, Cancel 2, Apply 12321; Back 12323, Next 12324, Finish
// 12325 and the divider 12326 in a wizard). Its rules (OK/Close, applying,
// the close protocol, the wizard buttons, the default button) are those of
// CPropSheetState; the window carries them out, lays its controls out by
// anchors when some page can grow, with a sizing grip, and shows its window
// and tab icons again whenever the display palette changes. It installs its
// accelerator rows, hands a Help command nobody took to the main window
// when it stands on its own, lets go of its owner while minimised, and
// takes the right-to-left layout of the process.
//
// A page object is held by shared pointer and outlives its window: the sheet
// makes a panel for it in its book, and the page handles the panel's events
// as a subclass object (the panel goes with the sheet's window). Derived
// pages make their controls in CreateControls and move their data in
// ExchangeData. A modeless sheet is the program's main window; once its
// window is destroyed the toolkit deletes it.
#pragma once

#include <mfcx/DlgResizer.h>
#include <mfcx/Icon.h>
#include <mfcx/PropSheetState.h>
#include <mfcx/SizingGrip.h>
#include <qvx/InterestSubject.h>
#include <winx/SubclassWnd.h>

#include <wx/accel.h>
#include <wx/bookctrl.h>
#include <wx/propdlg.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

class wxMenu;
class wxPanel;
class wxStaticText;

namespace mfcx {

// The framework's private messages, queued as events to a window: the
// event's id is the message, its extra long the first parameter and its int
// the second.
wxDECLARE_EVENT(EVT_MFCX_APP_MESSAGE, wxCommandEvent);
void PostAppMessage(wxWindow* window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
// The wizard-button message (PSM_SETWIZBUTTONS).
constexpr uint32_t kMsgSetWizardButtons = 0x0470;

class CXPropSheet;

class CXPropPage : public winx::CSubclassWnd, public CPropPageState {
public:
    CXPropPage(uint32_t templateId, const wchar_t* caption, bool sheetDefaultButton);
    CXPropPage(const SAnchorRow* anchors, int rowCount, uint32_t templateId, const wchar_t* caption,
               bool sheetDefaultButton);
    ~CXPropPage() override;

    const std::wstring& GetCaption() const { return m_caption; }
    uint32_t GetTemplateId() const { return m_templateId; }
    // The page's window, none before the sheet made it or after it went.
    wxPanel* GetPanel() const;
    CXPropSheet* GetSheet() const;
    CDlgResizer& GetResizer() { return m_resizer; }
    const CDlgResizer& GetResizer() const { return m_resizer; }
    // The page's size in pixels (its template's).
    wxSize GetTemplateSize() const { return m_templateSize; }

    // The sheet's step: makes the page's window in the book and its controls.
    bool CreatePage(wxWindow* book);
    // The first load, after the window and its controls exist.
    virtual bool OnInitDialog();
    virtual bool OnSetActive();
    virtual bool OnKillActive();
    // The toolkit's Finish: true lets the wizard end.
    virtual bool OnWizardFinish() { return true; }
    // The wizard's Next and Back: the template id of the page to go to, 0
    // for the next or previous page in order, -1 to stay on this page.
    virtual int OnWizardNext() { return 0; }
    virtual int OnWizardBack() { return 0; }
    virtual void OnSheetActivate(bool /*active*/, wxWindow* /*other*/) {}
    virtual CIconHolder GetTabIcon();
    virtual uint32_t GetTabIconId() { return 0; }
    // Locks or unlocks the page's controls (the default walks them by class).
    void ApplyReadOnly() override;

    bool IsLockedByPage(const wxWindow* control) const { return m_locks.IsMarked(control); }

    // Popup menus opened on the page get their items' states from the page's
    // update handlers (off by default).
    void SetUpdateMenus(bool update) { m_updateMenus = update; }
    bool IsUpdatingMenus() const { return m_updateMenus; }
    // Asks the page's update handlers for each item of the menu: an item no
    // handler answers is disabled; a sub-menu follows its first item.
    void UpdateMenuItems(wxMenu* menu);
    // The invisible, disabled, empty static the page makes first, with the
    // toolkit's id for statics (the system's 16-bit 0xFFFF is that id, and a
    // window id here stays below 32767).
    static constexpr int kCaptionStaticId = wxID_STATIC;
    wxStaticText* GetCaptionStatic() const { return m_captionStatic; }

protected:
    // Makes the page's controls on its panel.
    virtual void CreateControls() {}
    bool ExchangeData(bool save) override;
    void SetTemplateSize(const wxSize& size) { m_templateSize = size; }
    // The change message, the page's layout and the end of its window.
    bool WindowProc(wxEvent& event) override;

private:
    void StripDefaultButton();

    uint32_t m_templateId;
    std::wstring m_caption;
    CDlgResizer m_resizer;
    CReadOnlyLocks m_locks;
    wxSize m_templateSize{400, 260};
    wxStaticText* m_captionStatic = nullptr;
    bool m_updateMenus = false;
};

class CXPropSheet : public wxPropertySheetDialog,
                    public CPropSheetState,
                    public qvx::CInterestObserver<qvx::CInterestSubject_DisplayPaletteInterface> {
public:
    // The caption is set with the window.
    CXPropSheet(wxWindow* parent, bool deleteOnDestroy);
    ~CXPropSheet() override;

    // A wizard (a simple book and Back, Next, Finish) instead of tabs; before
    // the window is made.
    void SetWizardMode() { SetKind(EKind::Wizard); }

    void AddPage(const std::shared_ptr<CXPropPage>& page);
    void RemovePage(const std::shared_ptr<CXPropPage>& page);
    void SetActivePage(const std::shared_ptr<CXPropPage>& page);
    bool SetActivePage(int index);
    int GetActiveIndex() const;
    CXPropPage* GetActivePage() const;
    std::shared_ptr<CXPropPage> GetPage(int index) const;
    // The index of the page made from that template; -1 when none is.
    int FindPageByTemplate(uint32_t templateId) const;
    int GetPageCount() const { return int(m_pages.size()); }

    // Loads the icon resource at 32 x 32 and 16 x 16 and sets both.
    void SetIcon(uint32_t id);

    // Makes the modeless window (the program's main window) with its pages.
    bool Create(wxWindow* parent, const wxString& caption, long style = wxDEFAULT_DIALOG_STYLE);
    // Runs the sheet modally; its end code.
    int DoModal(const wxString& caption = wxString());

    void OnSubjectChanged(int hint) override;

    virtual uint32_t GetIconId() { return 0; }
    virtual wxWindow* GetHeaderWnd() { return nullptr; }
    virtual wxWindow* GetFooterWnd() { return nullptr; }
    // Called once the window is laid out (the dialog's initialisation).
    virtual bool OnInitDialog();
    // The index of the page the window opens on (0 unless a sheet chooses).
    virtual int GetStartPage() const { return 0; }
    // The window went: the pages are removed.
    virtual void PostNcDestroy();

    bool IsDeleteOnDestroy() const { return m_deleteOnDestroy; }
    bool PagesGrowHorizontally() const { return m_growH; }
    bool PagesGrowVertically() const { return m_growV; }
    CSizingGrip* GetGrip() const { return m_grip; }
    const CDlgResizer& GetResizer() const { return m_resizer; }
    wxSize GetInitialWindowSize() const { return m_initialSize; }
    uint32_t GetWizardFlags() const { return m_wizardFlags; }
    // The default push button the rule made last.
    int GetDefaultButtonId() const { return m_defaultId; }
    // The accelerator rows, installed with the window (its resource id is
    // only recorded).
    void SetAccelerators(uint16_t id, std::vector<wxAcceleratorEntry> rows);
    wxWindow* GetRememberedOwner() const { return m_rememberedOwner; }
    // Whether the minimised sheet stands on its own.
    bool IsStandingAlone() const { return m_standingAlone; }

protected:
    void SetButtonText(int id, const std::wstring& text) override;
    void EnableButton(int id, bool enable) override;
    void ShowButton(int id, bool show) override;
    void PostSheetMessage(uint32_t message, uintptr_t wParam) override;
    void PostWizardButtons(uint32_t flags) override;
    void PostClose() override;
    void EndModal(int code) override;
    void HideSheet() override;
    void WizardNext() override;
    void WizardFinish() override;
    void WizardCancel() override;
    CPropPageState* ActivePageState() const override { return GetActivePage(); }
    int ActiveIndex() const override { return GetActiveIndex(); }

    wxBookCtrlBase* CreateBookCtrl() override;
    // A Help command that went unhandled here goes to the main window.
    bool TryAfter(wxEvent& event) override;

    uint16_t m_acceleratorId = 0;
    std::vector<wxAcceleratorEntry> m_accelerators;

    CIconHolder m_bigIcon;
    CIconHolder m_smallIcon;

private:
    bool MakeWindow(wxWindow* parent, const wxString& caption, long style);
    void MakeButtons();
    void LayOut();
    void ChangePage(int to);
    void ApplyWizardButtons(uint32_t flags);
    void SetDefaultButton(bool always);
    void SetWindowIcons();
    void FillTabIcons();
    void OnAppMessage(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnCloseEvent(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    void OnActivateEvent(wxActivateEvent& event);
    void OnIconizeEvent(wxIconizeEvent& event);
    void OnDestroyEvent(wxWindowDestroyEvent& event);
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);

    wxWindow* m_createParent;
    bool m_deleteOnDestroy;
    bool m_growH = false;
    bool m_growV = false;
    bool m_registered = false;
    bool m_initialised = false;
    bool m_destroyed = false;
    bool m_standingAlone = false;
    bool m_routingHelp = false;
    wxWindow* m_rememberedOwner = nullptr;
    int m_modalCode = 0;
    int m_defaultId = 0;
    uint32_t m_wizardFlags = kWizardNext;
    CDlgResizer m_resizer;
    CSizingGrip* m_grip = nullptr;
    wxSize m_initialSize{0, 0};
    std::vector<std::shared_ptr<CXPropPage>> m_pages;
};

} // namespace mfcx
