/*
 * Runs a wizard page's work from a posted message, so that the page's activation can finish first.
 * PostStartWork posts the message, WindowProc receives it and passes the page's Run to the shared
 * runner, and the remaining methods give that work its sheet, its bottom line and its problem
 * dialog.
 */
#include <rasui/Manage_WizPage_Progress.h>

#include <qvxui/DisableMainWindowClose.h>

#include <wx/app.h>
#include <wx/panel.h>
#include <wx/stattext.h>

namespace rasui {

CManage_WizPage_Progress::CManage_WizPage_Progress(const mfcx::SAnchorRow* anchors, int rowCount,
                                                   mfcx::CXPropSheet* sheet, uint32_t templateId,
                                                   qvxui::CExceptionDlg::CSupportAction* supportAction,
                                                   const wchar_t* caption)
    : CWorkProgressPropPage(anchors, rowCount, templateId, caption), m_sheet(sheet), m_supportAction(supportAction)
{
}

CManage_WizPage_Progress::~CManage_WizPage_Progress() = default;

// The sheet the page is attached to wins; the one given to the constructor serves while there is
// none.
mfcx::CXPropSheet* CManage_WizPage_Progress::WorkSheet() const
{
    mfcx::CXPropSheet* sheet = GetSheet();
    return sheet ? sheet : m_sheet;
}

void CManage_WizPage_Progress::PostStartWork()
{
    // The work starts after the activation, with the page on screen.
    mfcx::PostAppMessage(GetPanel(), kMsgStartWork);
}

bool CManage_WizPage_Progress::WindowProc(wxEvent& event)
{
    if (event.GetEventType() == mfcx::EVT_MFCX_APP_MESSAGE && event.GetId() == int(kMsgStartWork)) {
        // A start message that arrives during a run is consumed without starting a second one.
        if (!m_run.IsRunning())
            m_run.Run([this] { Run(); });
        return true;
    }
    return CWorkProgressPropPage::WindowProc(event);
}

void CManage_WizPage_Progress::SetBottomLine(const std::wstring& text)
{
    // Without a panel, or without a static text under this id, the text is dropped silently.
    if (wxPanel* panel = GetPanel())
        if (auto* line = dynamic_cast<wxStaticText*>(panel->FindWindow(kBottomLineId)))
            line->SetLabel(text);
}

int CManage_WizPage_Progress::ShowProblem(bool ask, const env::CExceptionBase& e, const env::CContextTrail& trail)
{
    return qvxui::ShowExceptionDlg(ask, e, trail, kProblemIconId, m_supportAction, kProblemHelpId, nullptr, false);
}

} // namespace rasui
