// ImportEnc's wizards without their windows: the pages by template number,
// each sheet's page order and instruction lines, the page a sheet starts
// on, and what the upgrade page shows for a SENC. The sheets and pages
// (wizard/ImportEncWizSheets.h) ask these and carry the answers out.
#pragma once

#include <file/FileName.h>

#include <functional>
#include <memory>
#include <string>

namespace env {
class CExceptionBase;
}
namespace qvx {
class CProgressMonitor;
}
namespace s57 {
class CChartUpdateRun;
}

namespace s57ui {

// The pages by their dialog template numbers; Next and Back answer them (0
// the neighbour in the order the pages were added).
enum EWizardPage : int {
    kPageUpgrade = 11112,
    kPageBegin = 11101,
    kPageInstallOptions = 11218,
    kPageInstall = 11117,
    kPageNydraOptions = 11123,
    kPageNydraDownload = 11091,
    kPageConfirmDelete = 11078,
    kPageDelete = 11076,
};

// The three wizards of the cell manager.
enum class EWizard { Install, UpdateService, Delete };

// The page Next or Back leads to from a page of the wizard; 0 for a page
// the wizard has no neighbour for.
int WizardNextPage(EWizard wizard, int page);
int WizardPreviousPage(EWizard wizard, int page);
// The page's instruction line; empty for a page the wizard does not know.
std::wstring WizardInstructionText(EWizard wizard, int page);

// Every wizard opens on its upgrade page when the SENC's schema warning
// asks for it (a newer SENC; an older one when "ShowSchemaWarning" is on or
// the SENC is shared), else on its first working page.
bool WizardStartsOnUpgrade(const file::CFolderName& sencFolder);

// What the upgrade page shows: both versions, its four lines (empty for a
// SENC of this program's version), whether only Finish is offered (a newer
// SENC) and its instruction line.
struct SSencUpgradeState {
    int sencVersion = 0;
    int programVersion = 0;
    bool finishOnly = false;
    std::wstring instruction;
    std::wstring lines[4];
};
// sheetInstruction: the sheet's instruction line for the upgrade page.
SSencUpgradeState DescribeSencUpgrade(const file::CFolderName& sencFolder, const std::wstring& sheetInstruction);

// The update-service options page: the provider buttons of its radio group,
// in the group's order, and the pause check box.
constexpr int kNoaaButtonId = 11263;
constexpr int kPrimarButtonId = 11264;
constexpr int kAvcsButtonId = 11266;
constexpr int kProviderButtonIds[] = {kNoaaButtonId, kPrimarButtonId, kAvcsButtonId};
constexpr int kPauseOnErrorId = 11211;

// The provider (the Manager's numbers: 0 NOAA, 1 PRIMAR, 2 AVCS) of the
// checked button: NOAA's and PRIMAR's give theirs, anything else AVCS.
int ProviderOfButton(int buttonId);
// The button of a radio index of the group (0 to 2); 0 for none.
int ButtonOfRadioIndex(int radioIndex);

// "Provider" (default -1: no button checked) and "Pause on error" (default
// off) of the user's "Install settings", where the install wizard keeps
// its pause setting too.
struct SUpdateServiceSettings {
    int provider = -1;
    bool pauseOnError = false;
    static SUpdateServiceSettings Read();
    void Write() const;
};

// What "Update from Internet..." says instead of opening the update wizard
// on a computer with no chart update service configured: that there is
// none, and how an administrator sets one (the machine setting and the
// tool's command).
std::wstring NoUpdateServiceText();

// What the options page shows for its radio index (-1 none): with a button
// checked, Next and the sheet's line for the page; else no wizard button
// and "Click a button to decide what to update.".
struct SUpdateOptionsState {
    bool nextEnabled = false;
    std::wstring instruction;
};
SUpdateOptionsState DescribeUpdateOptions(int radioIndex, const std::wstring& sheetInstruction);

// The download page's run, without its windows: the COM job's update run
// on the page's monitor, with the page's differences. The two step texts
// go to the page's instruction line, the provider is the options page's,
// the import keeps the import's default line tolerance, and just before
// the installation the monitor asks on problems exactly when "Pause on
// error" is checked. The run ends on this thread (the import's completion
// comes through this thread's loop) by calling the page's finished.
class CUpdateServiceDownload {
public:
    // What the run asks of its page.
    struct SPage {
        std::function<void(const std::wstring&)> showInstruction;
        // Asked when the run starts.
        std::function<int()> provider;
        // Asked just before the installation.
        std::function<bool()> pauseOnError;
        // The page's end of the run, given the outcome (0 cancelled, 1
        // succeeded, 2 failed), once the lock and the run log are released.
        std::function<void(int outcome)> finished;
    };

    explicit CUpdateServiceDownload(SPage page);
    ~CUpdateServiceDownload();
    CUpdateServiceDownload(const CUpdateServiceDownload&) = delete;
    CUpdateServiceDownload& operator=(const CUpdateServiceDownload&) = delete;

    // Clears the instruction line and starts a run, which replaces the
    // previous run's import and catalogues. Every failure goes to the
    // monitor, which must outlive the run; finished follows, perhaps
    // inside this call.
    void Start(const file::CFolderName& sencFolder, const std::wstring& baseUrl, qvx::CProgressMonitor& monitor);
    bool IsRunning() const { return m_running; }
    // The last run's outcome; -1 before any run has ended.
    int GetLastOutcome() const { return m_lastOutcome; }
    const s57::CChartUpdateRun* GetRun() const { return m_run.get(); }
    // For tests: at most this many cells at once (0: the import's own).
    void SetMaxRunners(unsigned count) { m_maxRunners = count; }

    // The instruction line once a run has ended: "Cancelled - " and the
    // sheet's line after a cancelled run, the sheet's line alone otherwise.
    static std::wstring FinishedInstruction(int outcome, const std::wstring& sheetInstruction);

private:
    void OnEnd();
    void OnEndFailure(const env::CExceptionBase& e, qvx::CProgressMonitor& monitor);

    SPage m_page;
    std::unique_ptr<s57::CChartUpdateRun> m_run;
    bool m_running = false;
    int m_lastOutcome = -1;
    unsigned m_maxRunners = 0;
};

} // namespace s57ui
