// The base of the raster importers' working pages (the BSB wizard's
// selection and install pages, ImportGeoTiff's installation): a progress
// page that starts its work once it has been shown, runs it on the
// user-interface thread as CWorkPageRun describes (rasui/WorkPageRun.h) and
// puts problems to the user in the program's error dialog; what it answers
// its sheet and the run's window steps are qvxui/WorkProgressPropPage.h's.
// The work is the page's Run; each activation runs it again. The work logs through the
// page (its view is destination 0); the store's run logs (rasui/RencLog.h)
// are the sheet's to set up.
#pragma once

#include <qvxui/ExceptionDlg.h>
#include <qvxui/WorkProgressPropPage.h>
#include <rasui/WorkPageRun.h>

#include <cstdint>

namespace rasui {

class CManage_WizPage_Progress : public qvxui::CWorkProgressPropPage<CWorkPageRun> {
public:
    // The page's bottom line, which tells how to leave a stopped wizard.
    static constexpr int kBottomLineId = 26045;
    // The error dialog's icon and help topic.
    static constexpr uint32_t kProblemIconId = 26009;
    static constexpr uint32_t kProblemHelpId = 26124;
    // The message that starts the work (WM_APP).
    static constexpr uint32_t kMsgStartWork = 0x8000;

    // caption: the page's title in the wizard (none: the sheet's).
    CManage_WizPage_Progress(const mfcx::SAnchorRow* anchors, int rowCount, mfcx::CXPropSheet* sheet,
                             uint32_t templateId, qvxui::CExceptionDlg::CSupportAction* supportAction,
                             const wchar_t* caption = nullptr);
    ~CManage_WizPage_Progress() override;

protected:
    // The page's work, once per activation.
    virtual void Run() {}
    bool WindowProc(wxEvent& event) override;

private:
    // The sheet the page is on, else the one it was made for.
    mfcx::CXPropSheet* WorkSheet() const override;
    void PostStartWork() override;
    void SetBottomLine(const std::wstring& text) override;
    int ShowProblem(bool ask, const env::CExceptionBase& e, const env::CContextTrail& trail) override;

    mfcx::CXPropSheet* m_sheet;
    qvxui::CExceptionDlg::CSupportAction* m_supportAction;
};

} // namespace rasui
