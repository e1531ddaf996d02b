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
    : CProgressMonitorPropPage(anchors, rowCount, templateId, caption, true, 0),
      m_sheet(sheet),
      m_supportAction(supportAction),
      m_run(*this, *this)
{
}

CManage_WizPage_Progress::~CManage_WizPage_Progress() = default;

mfcx::CXPropSheet* CManage_WizPage_Progress::Sheet() const
{
    mfcx::CXPropSheet* sheet = GetSheet();
    return sheet ? sheet : m_sheet;
}

bool CManage_WizPage_Progress::OnSetActive()
{
    return m_run.Activated(CProgressMonitorPropPage::OnSetActive());
}

void CManage_WizPage_Progress::PostStartWork()
{
    // The work starts after the activation, with the page on screen.
    mfcx::PostAppMessage(GetPanel(), kMsgStartWork);
}

bool CManage_WizPage_Progress::WindowProc(wxEvent& event)
{
    if (event.GetEventType() == mfcx::EVT_MFCX_APP_MESSAGE && event.GetId() == int(kMsgStartWork)) {
        if (!m_run.IsRunning())
            m_run.Run([this] { Run(); });
        return true;
    }
    return CProgressMonitorPropPage::WindowProc(event);
}

bool CManage_WizPage_Progress::OnQueryCancel()
{
    return m_run.QueryCancel();
}

bool CManage_WizPage_Progress::OnWizardFinish()
{
    return m_run.WizardFinish();
}

bool CManage_WizPage_Progress::AskCancelRemaining(bool more, const env::CExceptionBase& e,
                                                  const env::CContextTrail& trail)
{
    return m_run.AskAttemptRemaining(more, e, trail);
}

void CManage_WizPage_Progress::EnableCancelControls(bool enable)
{
    if (!m_run.IsRunning()) {
        CProgressMonitorPropPage::EnableCancelControls(enable);
        return;
    }
    if (mfcx::CXPropSheet* sheet = Sheet())
        if (wxWindow* cancel = sheet->FindWindow(mfcx::sheetid::kCancel))
            cancel->Enable(enable);
}

void CManage_WizPage_Progress::SetLogViewTabStops(const std::vector<int>& twips)
{
    SetLogTabStops(twips);
}

void CManage_WizPage_Progress::PostWizardButtons(uint32_t flags)
{
    if (mfcx::CXPropSheet* sheet = Sheet())
        sheet->SetWizardButtons(flags, false);
}

void CManage_WizPage_Progress::EnableCloseCommands(bool enable)
{
    CProgressMonitorPropPage::EnableCloseCommands(Sheet(), enable);
}

void CManage_WizPage_Progress::SetCancelText(const std::wstring& text)
{
    CProgressMonitorPropPage::SetSheetCancelText(Sheet(), text);
}

void CManage_WizPage_Progress::SetBottomLine(const std::wstring& text)
{
    if (wxPanel* panel = GetPanel())
        if (auto* line = dynamic_cast<wxStaticText*>(panel->FindWindow(kBottomLineId)))
            line->SetLabel(text);
}

void CManage_WizPage_Progress::EnableCancelButton(bool enable)
{
    if (mfcx::CXPropSheet* sheet = Sheet())
        if (wxWindow* cancel = sheet->FindWindow(mfcx::sheetid::kCancel))
            cancel->Enable(enable);
}

void CManage_WizPage_Progress::PostSheetClose()
{
    if (mfcx::CXPropSheet* sheet = Sheet())
        sheet->CallAfter([sheet] { sheet->Close(false); });
}

int CManage_WizPage_Progress::ShowProblem(bool ask, const env::CExceptionBase& e, const env::CContextTrail& trail)
{
    return qvxui::ShowExceptionDlg(ask, e, trail, kProblemIconId, m_supportAction, kProblemHelpId, nullptr, false);
}

} // namespace rasui
