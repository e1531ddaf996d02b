// The base of every dialog of the programs: a dialog that keeps its controls
// in place by their anchors when it is resized (all of them moved in one
// frozen pass of the size event), shows a sizing grip and a resizable frame
// only when some control can grow, never becomes smaller than its first
// size (and keeps it in a direction nothing grows), shows its big and small
// icons again whenever the display palette changes, installs an accelerator
// table, gives icon-only buttons their label as tooltip, and while minimised
// stands on its own (no longer kept over its owner) until it is restored.
//
// Derived dialogs fill the anchors, icons and accelerators in their
// constructors and make their controls in CreateControls (the dialog's
// template); OnInitDialog then records the first layout.
#pragma once

#include <mfcx/DlgResizer.h>
#include <mfcx/Icon.h>
#include <mfcx/SizingGrip.h>
#include <qvx/InterestSubject.h>

#include <wx/accel.h>
#include <wx/dialog.h>

#include <cstdint>
#include <vector>

namespace mfcx {

// The grip's hit-test answers (the system's values); kHitNowhere when the
// point is not on the grip.
constexpr int kHitNowhere = 0;
constexpr int kHitBottomLeft = 16;
constexpr int kHitBottomRight = 17;

class CXDialog : public wxDialog, public qvx::CInterestObserver<qvx::CInterestSubject_DisplayPaletteInterface> {
public:
    static constexpr int kGripId = 100;
    // The system's ids of the OK and Cancel buttons, which end the dialog
    // with their id (OK once the data is valid and taken from the controls).
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    // A modeless dialog created later.
    CXDialog();
    CXDialog(uint32_t templateId, wxWindow* parent);
    CXDialog(const SAnchorRow* anchors, size_t count, uint32_t templateId, wxWindow* parent);
    ~CXDialog() override;

    // Makes the window with that client size (pixels) and its controls; the
    // frame is resizable when an anchor can grow.
    bool Create(wxWindow* parent, const wxString& title, const wxSize& clientSize,
                const wxPoint& position = wxDefaultPosition);

    // Records icons, grip, anchors, accelerators and owner once the controls
    // exist; runs once, before the dialog is first shown (the toolkit's
    // dialog initialisation calls it). Derived dialogs call the base first.
    virtual bool OnInitDialog();
    // Runs the dialog modally (made from its template when it has no window
    // yet) inside the modal-owner scope; its end code, -1 when it could not
    // be made.
    virtual int DoModal();

    // Loads the program's icon resource at 32 x 32 and 16 x 16 as the big
    // and small icons, and shows them when the window exists.
    void SetIcon(uint32_t id);
    // The palette changed: the icons are set again.
    void OnSubjectChanged(int hint) override;

    // Where the point (screen coordinates) lies: on the grip it is the
    // bottom-right corner, or the bottom-left one in a right-to-left layout.
    int HitTestGrip(const wxPoint& screenPoint) const;

    CDlgResizer& GetResizer() { return m_resizer; }
    const CDlgResizer& GetResizer() const { return m_resizer; }
    CSizingGrip* GetGrip() const { return m_grip; }
    bool IsInitialised() const { return m_initialised; }
    // The window size at the first layout; 0 x 0 when nothing grows.
    wxSize GetInitialWindowSize() const { return m_initialSize; }
    uint32_t GetTemplateId() const { return m_templateId; }
    wxWindow* GetRememberedOwner() const { return m_rememberedOwner; }
    // Whether the minimised dialog stands on its own.
    bool IsStandingAlone() const { return m_standingAlone; }
    // The frame's style for the current anchors.
    long FrameStyle() const;

    // Lays the controls out for a client size (the size event does it).
    void Resize(int cx, int cy);

protected:
    // Makes the window when DoModal finds none; false by default (a dialog
    // without a template of its own is made with Create first).
    virtual bool CreateFromTemplate() { return false; }
    // Makes the controls of the dialog's template.
    virtual void CreateControls() {}
    // A button's command (also the Enter key on the default button), seen
    // before OK and Cancel are handled; true when the dialog handled it.
    virtual bool OnDialogButton(int /*id*/) { return false; }

    void SetIcons();
    // The parent given at construction or to Create.
    wxWindow* GetCreateParent() const { return m_createParent; }

    uint16_t m_acceleratorId = 0;
    std::vector<wxAcceleratorEntry> m_accelerators;
    CIconHolder m_bigIcon;
    CIconHolder m_smallIcon;
    CDlgResizer m_resizer;

private:
    void OnInitDialogEvent(wxInitDialogEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    void OnActivateEvent(wxActivateEvent& event);
    void OnIconizeEvent(wxIconizeEvent& event);
    void OnDestroyEvent(wxWindowDestroyEvent& event);
    void OnButtonEvent(wxCommandEvent& event);
    void Unregister();

    uint32_t m_templateId = 0;
    wxWindow* m_createParent = nullptr;
    CSizingGrip* m_grip = nullptr;
    wxSize m_initialSize{0, 0};
    bool m_initialised = false;
    bool m_registered = false;
    bool m_standingAlone = false;
    wxWindow* m_rememberedOwner = nullptr;
};

} // namespace mfcx
