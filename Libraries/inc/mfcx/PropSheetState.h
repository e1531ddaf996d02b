// The rules of the property sheets and wizards and of their pages, without
// windows: the modified state of a page and its deferred refresh, applying
// page by page, the OK/Close text and the enabling of OK, Cancel and Apply,
// the close protocol of modeless sheets that asks every page, Back, Next and
// Finish that apply the page data, the wizard buttons that hide Cancel at
// Finish, Escape as OK and the default-button rule. The sheet and page
// windows derive from these classes and carry out what they ask through the
// protected hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mfcx {

// The standard ids of a sheet's buttons and windows (the system's numbers).
namespace sheetid {
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kHelp = 9;
constexpr int kHeader = 100;
constexpr int kGrip = 101;
constexpr int kFooter = 102;
constexpr int kTabs = 12320;
constexpr int kApply = 12321;
constexpr int kBack = 12323;
constexpr int kNext = 12324;
constexpr int kFinish = 12325;
constexpr int kDivider = 12326;
constexpr int kHelpCommand = 0xE146;
} // namespace sheetid

// The wizard-button flags.
constexpr uint32_t kWizardBack = 1;
constexpr uint32_t kWizardNext = 2;
constexpr uint32_t kWizardFinish = 4;

// The private messages, queued to the window they are for.
constexpr uint32_t kMsgFitActivePage = 0x8004;    // WM_APP + 4
constexpr uint32_t kMsgSetDefaultButton = 0x8005; // WM_APP + 5; 1 = always, 0 = when needed
constexpr uint32_t kMsgPageChanged = 0x8064;      // WM_APP + 100, posted by a page's controls

class CPropSheetState;

// How a read-only page treats a control, by its class.
enum class EControlClass {
    Edit,         // made read-only (not an image control)
    RichEdit,     // made read-only, with the button-face background
    List,         // the framework's list: its own read-only look
    CheckOrRadio, // check boxes and radio buttons: disabled
    Untouched,    // statics, list boxes, push buttons, group boxes
    Other,        // disabled
};
// The controls a read-only page locked itself, so that unlocking touches
// only those.
class CReadOnlyLocks {
public:
    enum class EChange { None, EditReadOnly, ListReadOnly, Enable };
    struct SDecision {
        EChange change = EChange::None;
        bool value = false; // the read-only state, or whether to enable
    };
    // What to do with a control (identified by key) for the mode.
    SDecision Decide(const void* key, EControlClass kind, bool readOnly, bool enabled, bool editReadOnly);
    bool IsMarked(const void* key) const;
    void Forget(const void* key);

private:
    std::vector<const void*> m_marked;
};

class CPropPageState {
public:
    explicit CPropPageState(bool sheetDefaultButton = true) : m_sheetDefaultButton(sheetDefaultButton) {}
    virtual ~CPropPageState() = default;
    CPropPageState(const CPropPageState&) = delete;
    CPropPageState& operator=(const CPropPageState&) = delete;

    bool IsModified() const { return m_modified; }
    void ClearModified() { m_modified = false; }
    bool IsActive() const { return m_active; }
    bool IsLoading() const { return m_loading; }
    bool IsRefreshPending() const { return m_refreshPending; }
    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnlyFlag(bool readOnly) { m_readOnly = readOnly; }
    bool GivesUpDefaultButton() const { return m_sheetDefaultButton; }
    CPropSheetState* GetSheetState() const { return m_sheet; }

    // Takes the data from the controls and stores it; false (the page stays
    // modified) when the controls' data is invalid or storing refused.
    bool Apply();
    // Loads the page now when it is active and unchanged, else at its next
    // activation.
    void Refresh();

    // The window's steps. The first load (OnInitDialog): OnInitPage, the
    // load, the lock when read-only.
    void InitPage();
    // The page became the sheet's page; baseResult is the toolkit's answer.
    bool SetActive(bool baseResult);
    // The page is being left; a wizard never validates it.
    bool KillActive();
    // A change message of the page's own controls (kMsgPageChanged).
    void OnChangeMessage();

    // Fills the members from the data before the controls are loaded.
    virtual void OnLoadPage() {}
    // Stores the members into the data; false keeps the page modified.
    virtual bool OnApplyPage() { return true; }
    virtual void OnInitPage() {}
    // Asked by a modeless sheet that is being closed; false refuses.
    virtual bool OnQueryCancel() { return true; }
    // Locks or unlocks the controls for the read-only mode.
    virtual void ApplyReadOnly() {}

protected:
    // Moves the data between the members and the controls (save: from the
    // controls, validating); false when the controls' data is invalid.
    virtual bool ExchangeData(bool save) = 0;

private:
    friend class CPropSheetState;
    void Load();

    CPropSheetState* m_sheet = nullptr;
    bool m_refreshPending = false;
    bool m_active = false;
    bool m_modified = false;
    bool m_loading = true;
    bool m_sheetDefaultButton;
    bool m_readOnly = false;
};

// What the default-button rule found: the sheet's target (OK, or Cancel when
// OK is hidden) and the current default push button.
struct SDefaultButtonScene {
    bool always = false;                // the message's wParam was 1
    bool targetExists = true;
    std::optional<int> currentId;       // the first default push button (active page first)
    bool currentEnabled = true;
};
// The button to make the default (the target), or none when nothing changes.
std::optional<int> DecideDefaultButton(const SDefaultButtonScene& scene, bool okShown);

class CPropSheetState {
public:
    enum class EKind { Tabbed, Wizard };
    CPropSheetState(EKind kind, bool modeless) : m_kind(kind), m_modeless(modeless) {}
    virtual ~CPropSheetState() = default;
    CPropSheetState(const CPropSheetState&) = delete;
    CPropSheetState& operator=(const CPropSheetState&) = delete;

    bool IsWizard() const { return m_kind == EKind::Wizard; }
    void SetKind(EKind kind) { m_kind = kind; }
    bool IsModeless() const { return m_modeless; }
    void SetModeless(bool modeless) { m_modeless = modeless; }
    bool IsOkShown() const { return m_okShown; }
    void SetOkShown(bool shown) { m_okShown = shown; }
    bool IsReadOnly() const { return m_readOnly; }
    bool IsClosing() const { return m_closing; }

    void AddPageState(const std::shared_ptr<CPropPageState>& page);
    void RemovePageState(const std::shared_ptr<CPropPageState>& page);
    const std::vector<std::shared_ptr<CPropPageState>>& GetPageStates() const { return m_pages; }

    bool AnyPageModified() const;
    // Applies the modified pages in order until one fails.
    virtual bool ApplyChanges();
    virtual void SetReadOnly(bool readOnly);
    // Reloads after the data changed: OnLoadSheet, then every unchanged page.
    virtual void RefreshPages();
    virtual void OnLoadSheet() {}
    virtual void OnPageKillActive(int /*index*/) {}
    virtual void OnPageSetActive(int /*index*/) {}

    // The OK/Close text and the enabling of OK, Cancel and Apply.
    void UpdateOkButtonText();
    // The wizard buttons; with manageCancel, Cancel is hidden at Finish.
    void SetWizardButtons(uint32_t flags, bool manageCancel);
    // A command of the sheet's buttons; true when it was handled here.
    bool OnCommand(int id);
    // The close request (the close box, the system menu, a posted close).
    void OnClose();
    // Escape in a sheet without changes is OK; true when consumed.
    bool OnEscapeKey();

    // The OK button's text before translation.
    const wchar_t* OkButtonText() const { return AnyPageModified() ? L"OK" : L"Close"; }

protected:
    // What the sheet window carries out.
    virtual void SetButtonText(int id, const std::wstring& text) = 0;
    virtual void EnableButton(int id, bool enable) = 0;
    virtual void ShowButton(int id, bool show) = 0;
    virtual void PostSheetMessage(uint32_t message, uintptr_t wParam) = 0;
    virtual void PostWizardButtons(uint32_t flags) = 0;
    // Queues a close request to the sheet itself.
    virtual void PostClose() = 0;
    virtual void EndModal(int code) = 0;
    virtual void HideSheet() = 0;
    // The toolkit's own handling of the wizard's Next, Finish and Cancel.
    virtual void WizardNext() = 0;
    virtual void WizardFinish() = 0;
    virtual void WizardCancel() = 0;
    // The active page, or none.
    virtual CPropPageState* ActivePageState() const = 0;
    virtual int ActiveIndex() const = 0;

private:
    friend class CPropPageState;
    EKind m_kind;
    bool m_modeless;
    bool m_okShown = true;
    bool m_readOnly = false;
    bool m_closing = false;
    std::vector<std::shared_ptr<CPropPageState>> m_pages;
};

} // namespace mfcx
