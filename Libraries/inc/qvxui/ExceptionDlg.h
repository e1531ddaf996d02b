// The error dialog: the problem in short with the nested context frames,
// the full report with every frame's source position on "More >>", the
// report handed to the program's support action ("Copy / Send to Support"),
// the failed operation's help topic, the question whether the rest of a
// batch is to be attempted, and the banner that the program must close.
// Built in memory; every rectangle comes from the sizes its boxes ask for
// (qvxui/ExceptionDlgLayout.h). No ticker runs while the dialog exists.
#pragma once

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <env/ExceptionWin32.h>
#include <mfcx/DynamicDialog.h>
#include <mfcx/SupportAction.h>
#include <qvxui/ExceptionDlgLayout.h>
#include <qvxui/ExceptionReport.h>

#include <cstdint>
#include <string>

class wxButton;

namespace mfcx {
class CBigBoldFontWnd;
class CIconWnd;
class CXRichEditCtrl;
} // namespace mfcx

namespace qvxui {

class CExceptionDlg : public mfcx::CDynamicDialog {
public:
    using CSupportAction = mfcx::CSupportAction;

    // Control ids and end codes (the system's numbers).
    static constexpr int kYesId = 1001;
    static constexpr int kCloseId = 2;
    static constexpr int kHelpId = 1002;
    static constexpr int kCopySendId = 1003;
    static constexpr int kMoreId = 1004;
    static constexpr int kProblemBoxId = 1005;
    static constexpr int kDetailBoxId = 1006;
    static constexpr int kQuestionBoxId = 1007;
    static constexpr int kIconId = 1008;
    static constexpr int kBannerId = 1009;
    static constexpr int kIdYes = 6;
    static constexpr int kIdNo = 7;
    // The command the Help button sends the main window.
    static constexpr int kIdHelpCommand = 0xE146;

    CExceptionDlg(bool ask, const SExceptionTexts& texts, uint32_t iconId, CSupportAction* supportAction,
                  uint32_t helpPromptId, wxWindow* parent, bool mustClose);
    ~CExceptionDlg() override;

    int DoModal() override;
    bool OnInitDialog() override;

    const SExceptionTexts& GetTexts() const { return m_texts; }
    bool IsExpanded() const { return m_expanded; }
    // The layout last applied.
    const SExceptionLayout& GetLayout() const { return m_layout; }
    // More / Less.
    void ToggleExpanded();
    // What the layout is computed from, as the controls are now.
    SExceptionLayoutInput MeasureLayout() const;
    // Runs the support action with the report; its failure is shown in a
    // message box and the dialog stays open.
    void SendToSupport();

protected:
    wxWindow* CreateItem(const CItem& item, const wxRect& rect) override;
    virtual void OnCancel();

private:
    void OnCommand(wxCommandEvent& event);
    void ApplyLayout();
    void FillBoxes();

    SExceptionTexts m_texts;
    bool m_ask;
    bool m_mustClose;
    bool m_expanded = false;
    uint32_t m_iconId;
    uint32_t m_helpPromptId;
    CSupportAction* m_supportAction;
    SExceptionLayout m_layout;
};

// Shows the error dialog for a caught exception of either root with the
// trail taken for it: IDYES (6) for Yes, IDNO (7) for Close / No and the
// close box.
int ShowExceptionDlg(bool ask, const env::CExceptionBase& exception, const env::CContextTrail& trail,
                     uint32_t iconId, CExceptionDlg::CSupportAction* supportAction, uint32_t helpPromptId,
                     wxWindow* parent, bool mustClose);
int ShowExceptionDlg(bool ask, const env::CExceptionWin32& exception, const env::CContextTrail& trail,
                     uint32_t iconId, CExceptionDlg::CSupportAction* supportAction, uint32_t helpPromptId,
                     wxWindow* parent, bool mustClose);

// The texts of the dialog for an exception of either root.
SExceptionTexts ExceptionTextsOf(const env::CExceptionBase& exception, const env::CContextTrail& trail);
SExceptionTexts ExceptionTextsOf(const env::CExceptionWin32& exception, const env::CContextTrail& trail);

} // namespace qvxui
