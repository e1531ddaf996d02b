// A progress page whose work runs as a working page's run says
// (mfcx::CWorkPageRun, or a run that builds on it such as the raster
// pages'): the page's answers to its sheet (activation, Cancel or Stop,
// Finish, the monitor's question) are the run's, and the run's window steps
// are carried out on the page's sheet. While the work runs the frame's
// Close stays greyed whatever the monitor's cancel checks do.
//
// The page keeps what is its own: when its work starts, the error dialog
// it shows for a problem (ShowProblem) and any further window step its run
// asks for.
#pragma once

#include <qvxui/ProgressMonitorPropPage.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <mfcx/PropSheetState.h>
#include <mfcx/XPropSheet.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qvxui {

template <class TRun>
class CWorkProgressPropPage : public CProgressMonitorPropPage, protected TRun::CWindows {
public:
    bool OnSetActive() override { return m_run.Activated(CProgressMonitorPropPage::OnSetActive()); }
    bool OnQueryCancel() override { return m_run.QueryCancel(); }
    bool OnWizardFinish() override { return m_run.WizardFinish(); }
    bool AskCancelRemaining(bool more, const env::CExceptionBase& e, const env::CContextTrail& trail) override
    {
        return m_run.AskAttemptRemaining(more, e, trail);
    }

    bool IsRunning() const { return m_run.IsRunning(); }

protected:
    CWorkProgressPropPage(const mfcx::SAnchorRow* anchors, int rowCount, uint32_t templateId, const wchar_t* caption)
        : CProgressMonitorPropPage(anchors, rowCount, templateId, caption, true, 0), m_run(*this, *this)
    {
    }

    // The sheet the window steps go to; none leaves them undone.
    virtual mfcx::CXPropSheet* WorkSheet() const = 0;

    void EnableCancelControls(bool enable) override
    {
        if (!m_run.IsRunning()) {
            CProgressMonitorPropPage::EnableCancelControls(enable);
            return;
        }
        EnableCancelButton(enable);
    }

    void SetLogViewTabStops(const std::vector<int>& twips) override { SetLogTabStops(twips); }
    void PostWizardButtons(uint32_t flags) override
    {
        if (mfcx::CXPropSheet* sheet = WorkSheet())
            sheet->SetWizardButtons(flags, false);
    }
    void EnableCloseCommands(bool enable) override
    {
        CProgressMonitorPropPage::EnableCloseCommands(WorkSheet(), enable);
    }
    void SetCancelText(const std::wstring& text) override { SetSheetCancelText(WorkSheet(), text); }
    void EnableCancelButton(bool enable) override
    {
        if (mfcx::CXPropSheet* sheet = WorkSheet())
            if (wxWindow* cancel = sheet->FindWindow(mfcx::sheetid::kCancel))
                cancel->Enable(enable);
    }
    void PostSheetClose() override
    {
        if (mfcx::CXPropSheet* sheet = WorkSheet())
            sheet->CallAfter([sheet] { sheet->Close(false); });
    }

    TRun m_run;
};

} // namespace qvxui
