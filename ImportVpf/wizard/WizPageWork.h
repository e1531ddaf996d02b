// The work pages of the importer's wizard: Install installs the database
// the Find Database page accepted, Update applies the updates the Find
// Updates page accepted. Both are progress pages (the raster working
// page's run: the work on the user-interface thread once the page is
// shown, every button off and Cancel reading "Stop" meanwhile, an escaping
// failure logged with only Back enabled afterwards). The work itself is
// venc/Install.h's and venc/Update.h's; it checks no cancel, and failures
// are logged without asking. Going back and returning runs the work again.
#pragma once

#include <rasui/Manage_WizPage_Progress.h>

#include <cstdint>

namespace vpf {

class CManage_WizSheet;

class CWizPage_Progress : public rasui::CManage_WizPage_Progress {
public:
    CWizPage_Progress(const mfcx::SAnchorRow* anchors, int rowCount, CManage_WizSheet& sheet, uint32_t templateId,
                      qvxui::CExceptionDlg::CSupportAction* supportAction, const wchar_t* caption);
    ~CWizPage_Progress() override;

    std::wstring GetPromptText() const;

protected:
    void CreateControls() override;
    void SetPrompt(const std::wstring& text);
    // The work: the job's steps while it has any (else the nothing text
    // logged), then Back and Finish and the page's prompt.
    template <class Job>
    void RunJob(Job& job, size_t count, const wchar_t* nothing, const wchar_t* action, int templateId)
    {
        if (count == 0) {
            Log(0, nothing);
        } else {
            Start(int(count), action);
            while (job.Step(*this))
                Step(false);
        }
        ShowDone(templateId);
    }
    void ShowDone(int templateId);

    CManage_WizSheet& m_sheet;
};

class CWizPage_Install : public CWizPage_Progress {
public:
    CWizPage_Install(CManage_WizSheet& sheet, qvxui::CExceptionDlg::CSupportAction* supportAction);
    ~CWizPage_Install() override;

    int OnWizardBack() override;
    int OnWizardNext() override;

protected:
    void Run() override;
};

class CWizPage_Update : public CWizPage_Progress {
public:
    CWizPage_Update(CManage_WizSheet& sheet, qvxui::CExceptionDlg::CSupportAction* supportAction);
    ~CWizPage_Update() override;

    int OnWizardBack() override;
    int OnWizardNext() override;

protected:
    void Run() override;
};

} // namespace vpf
