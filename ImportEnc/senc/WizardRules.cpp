/*
 * Answers what the wizard windows need to know from fixed tables, the SENC's version and the
 * user's settings, and drives one chart update run for the download page. The page questions go
 * through one table set per wizard, chosen by TablesOf and searched by page number, and they keep
 * no state between calls. CUpdateServiceDownload does have state: Start builds the run's options
 * from the page's callbacks and creates the run, and OnEnd records the outcome before it tells the
 * page. A failure while the run ends takes a path of its own, which releases the lock before it
 * reports.
 */
#include "senc/WizardRules.h"

#include "senc/ChartUpdateRun.h"

#include <env/ContextScope.h>
#include <qvx/ProfilePrivate.h>
#include <s57/store/SencMetaData.h>
#include <winx/ErrorText.h>

#include <vector>

namespace s57ui {

namespace {

// One move between pages. A page with no entry in a list has no neighbour in that direction, and
// StepOf answers 0 for it.
struct SPageStep {
    int from;
    int to;
};

// The line number is not shown to the user; it goes to env::TranslateText with the unit of the
// table the text stands in.
struct SPageText {
    int page;
    const wchar_t* text;
    int line;
};

struct SWizardTables {
    const wchar_t* unit;
    std::vector<SPageStep> next;
    std::vector<SPageStep> previous;
    std::vector<SPageText> instructions;
};

// The tables are built once, on the first call, and live as long as the process, so callers may
// keep the reference.
const SWizardTables& TablesOf(EWizard wizard)
{
    // Going forward takes in the options page, but going back from the installation skips it. The
    // first working page has no entry in the back list, so nothing here leads back to the upgrade
    // page.
    static const SWizardTables install{
        L"ImportEnc_WizSheet.cpp",
        {{kPageUpgrade, kPageBegin}, {kPageBegin, kPageInstallOptions}, {kPageInstallOptions, kPageInstall}},
        // Back from the installation goes to the choice of the set.
        {{kPageInstall, kPageBegin}, {kPageInstallOptions, kPageBegin}},
        {{kPageBegin, L"Press 'Next' for chart installation options", 60},
         {kPageUpgrade, L"Press 'Next' to continue with the upgrade", 62},
         {kPageInstall, L"Press 'Finish' to close the wizard", 64},
         {kPageInstallOptions, L"Press 'Next' to install the Exchange Set", 66}}};
    // Next runs from the upgrade page through the options to the download. Back from the download
    // returns to the options, where a different provider can be chosen, and back from the options
    // finds no entry.
    static const SWizardTables updateService{
        L"ImportEnc_Nydra_WizSheet.cpp",
        {{kPageUpgrade, kPageNydraOptions}, {kPageNydraOptions, kPageNydraDownload}},
        {{kPageNydraDownload, kPageNydraOptions}},
        {{kPageNydraDownload, L"Click 'Finish' or 'Back'", 70},
         {kPageUpgrade, L"Press 'Next' to continue with upgrade", 72},
         {kPageNydraOptions, L"Press 'Next' to update your charts", 74}}};
    // The delete wizard never goes back.
    static const SWizardTables deletion{L"ImportEnc_WizSheet_Delete.cpp",
                                      {{kPageUpgrade, kPageConfirmDelete}, {kPageConfirmDelete, kPageDelete}},
                                      {},
                                      {{kPageDelete, L"Press 'Finish' to close the wizard", 50},
                                       {kPageConfirmDelete, L"Press 'Next' to delete these cells", 52},
                                       {kPageUpgrade, L"Press 'Next' to continue with upgrade", 54}}};
    switch (wizard) {
    case EWizard::Install:
        return install;
    case EWizard::UpdateService:
        return updateService;
    // Leaves the switch for the return below it, so that the function also returns a table for a
    // value outside the enumeration.
    case EWizard::Delete:
        break;
    }
    return deletion;
}

// The first entry that matches wins, so a page should stand at most once as the origin in a list.
int StepOf(const std::vector<SPageStep>& steps, int page)
{
    for (const SPageStep& step : steps)
        if (step.from == page)
            return step.to;
    return 0;
}

constexpr const wchar_t* kUpgradeUnit = L"ImportEnc_WizPage_Upgrade.cpp";
constexpr const wchar_t* kUpdateOptionsUnit = L"ImportEnc_Nydra_WizPage_Options.cpp";
constexpr const wchar_t* kUpdateDownloadUnit = L"ImportEnc_Nydra_WizPage_Download";
constexpr const wchar_t* kUpdateSettingsSection = L"Install settings";

std::wstring Filled(const wchar_t* format, int line, int first, int second = 0)
{
    std::wstring out;
    FormatString2(out, env::TranslateText(format, kUpgradeUnit, line), std::to_wstring(first),
                  std::to_wstring(second));
    return out;
}

} // namespace

int WizardNextPage(EWizard wizard, int page)
{
    return StepOf(TablesOf(wizard).next, page);
}

int WizardPreviousPage(EWizard wizard, int page)
{
    return StepOf(TablesOf(wizard).previous, page);
}

std::wstring WizardInstructionText(EWizard wizard, int page)
{
    const SWizardTables& tables = TablesOf(wizard);
    for (const SPageText& text : tables.instructions)
        if (text.page == page)
            return env::TranslateText(text.text, tables.unit, text.line);
    return std::wstring();
}

bool WizardStartsOnUpgrade(const file::CFolderName& sencFolder)
{
    return s57::CSencMetaData(sencFolder).ShouldShowSchemaWarning();
}

// Compares the two versions and fills the lines to match. With a SENC at 5 and a program at 7, all
// four lines are set and the sheet's instruction stays. With the SENC at 9, three lines are set,
// the fourth stays empty and the instruction tells the user to finish. Equal versions leave all
// four lines empty.
SSencUpgradeState DescribeSencUpgrade(const file::CFolderName& sencFolder, const std::wstring& sheetInstruction)
{
    SSencUpgradeState state;
    state.sencVersion = s57::CSencMetaData(sencFolder).GetVersionNumber();
    state.programVersion = s57::GetCurrentSencVersion();
    // This is the same condition as the senc > ours branch below; the two must agree, or the
    // explanation would not match the buttons offered.
    state.finishOnly = state.programVersion < state.sencVersion;
    state.instruction = state.finishOnly
                            ? env::TranslateText(L"Press 'Finish' to close the wizard", kUpgradeUnit, 80)
                            : sheetInstruction;
    const int senc = state.sencVersion;
    const int ours = state.programVersion;
    if (senc < ours) {
        state.lines[0] = Filled(L"You are about to upgrade this SENC from version %1 to version %2.", 90, senc, ours);
        state.lines[1] = Filled(L"If you continue, applications (such as Brisel) will need to support a SENC version "
                                L"of %1 or greater in order to be able to use this SENC.",
                                91, ours);
        state.lines[2] = env::TranslateText(L"You can find out the version of the SENC that each application "
                                            L"supports by looking in the application's About Box.",
                                            kUpgradeUnit, 92);
        state.lines[3] = env::TranslateText(L"If you need to continue supporting older versions of applications "
                                            L"that use this SENC, then you must use an older version of ImportEnc "
                                            L"to update the SENC.",
                                            kUpgradeUnit, 93);
    } else if (senc > ours) {
        state.lines[0] =
            Filled(L"This SENC (version %1) has been updated using a later version of ImportEnc.", 100, senc);
        state.lines[1] = Filled(L"This SENC cannot be updated using this version of ImportEnc (which only supports "
                                L"SENC version %1).",
                                101, ours);
        state.lines[2] =
            env::TranslateText(L"You must use a newer version of ImportEnc to update this SENC.", kUpgradeUnit, 102);
    }
    return state;
}

// ---------------------------------------------------------------------------

int ProviderOfButton(int buttonId)
{
    // The default also takes in 0, the answer of ButtonOfRadioIndex for no choice, so a caller has
    // to rule that case out first if it matters.
    switch (buttonId) {
    case kNoaaButtonId:
        return s57::kProviderNoaa;
    case kPrimarButtonId:
        return s57::kProviderPrimar;
    default:
        return s57::kProviderAvcs;
    }
}

int ButtonOfRadioIndex(int radioIndex)
{
    // The range is checked before the array is read: -1 and 3 give 0, while 1 gives
    // kPrimarButtonId. The size is cast to int so that the comparison is between signed numbers.
    if (radioIndex < 0 || radioIndex >= int(std::size(kProviderButtonIds)))
        return 0;
    return kProviderButtonIds[radioIndex];
}

// A missing "Provider" comes back as -1, which ButtonOfRadioIndex turns into no button if it is
// used as a radio index.
SUpdateServiceSettings SUpdateServiceSettings::Read()
{
    qvx::CProfilePrivate profile(kUpdateSettingsSection);
    SUpdateServiceSettings settings;
    settings.provider = profile.GetInt(L"Provider", -1, false);
    settings.pauseOnError = profile.GetBool(L"Pause on error", false, false);
    return settings;
}

void SUpdateServiceSettings::Write() const
{
    // The names and the section have to match those in Read, or a saved choice would come back as
    // the default. A provider of -1 is written as it stands.
    qvx::CProfilePrivate profile(kUpdateSettingsSection);
    profile.SetInt(L"Provider", provider);
    profile.SetBool(L"Pause on error", pauseOnError);
}

std::wstring NoUpdateServiceText()
{
    return env::TranslateText(L"No chart update service is configured on this computer, so the charts cannot be "
                              L"updated from the Internet.\n\n"
                              L"An administrator configures one in the machine setting \"Nydra\" of the key "
                              L"\"Software\\Quarvane\\ImportEnc\\Web\" (the service's address), for example "
                              L"with:\n\n    senctool service <address of the service> [<CA file>]",
                              kUpdateOptionsUnit, 110);
}

SUpdateOptionsState DescribeUpdateOptions(int radioIndex, const std::wstring& sheetInstruction)
{
    SUpdateOptionsState state;
    // Index 1 gives a button number and enables Next; -1 gives 0 and disables it, which also
    // selects the prompt below.
    state.nextEnabled = ButtonOfRadioIndex(radioIndex) != 0;
    state.instruction = state.nextEnabled
                            ? sheetInstruction
                            : env::TranslateText(L"Click a button to decide what to update.", kUpdateOptionsUnit, 120);
    return state;
}

// ---------------------------------------------------------------------------

CUpdateServiceDownload::CUpdateServiceDownload(SPage page) : m_page(std::move(page)) {}

// Defined here rather than in the header, where CChartUpdateRun is only declared: the unique_ptr
// needs the complete type to delete the run.
CUpdateServiceDownload::~CUpdateServiceDownload() = default;

// Gathers the options, drops the old run, then creates and starts the new one. The callbacks given
// to the run capture this object and the monitor by reference, so both must stay alive while it
// can call them.
void CUpdateServiceDownload::Start(const file::CFolderName& sencFolder, const std::wstring& baseUrl,
                                   qvx::CProgressMonitor& monitor)
{
    // Each callback of the page may be left empty and is tested before it is called; without a
    // provider callback, the run uses NOAA.
    if (m_page.showInstruction)
        m_page.showInstruction(std::wstring());
    s57::SChartUpdateOptions options;
    options.sencFolder = sencFolder;
    options.provider = m_page.provider ? m_page.provider() : s57::kProviderNoaa;
    options.baseUrl = baseUrl;
    // The job's tolerance is the Manager's; the wizard keeps the import's.
    options.tolerance = s57::kDefaultEdgeTolerance;
    options.unit = kUpdateDownloadUnit;
    options.showStep = m_page.showInstruction;
    // The page is asked when the run calls this, not now, so a check box changed in the meantime
    // still counts. With no callback the answer is no.
    options.askOnProblems = [this] { return m_page.pauseOnError && m_page.pauseOnError(); };
    options.maxRunners = m_maxRunners;
    options.onEndFailure = [this, &monitor](const env::CExceptionBase& e) { OnEndFailure(e, monitor); };
    // The previous run has ended: its import and catalogues go now.
    m_run.reset();
    // Set before the run starts, because the run may end inside Start: OnEnd would then have
    // cleared the flag already, and setting it afterwards would leave it true for good.
    m_running = true;
    // The run is stored before it is started, so that OnEnd and OnEndFailure find it in m_run even
    // when they are called from within Start.
    m_run = std::make_unique<s57::CChartUpdateRun>(std::move(options), [this] { OnEnd(); });
    try {
        m_run->Start(monitor);
    } catch (const env::CExceptionBase& e) {
        // Only a failure while ending the run (which has ended) comes here.
        OnEndFailure(e, monitor);
    }
}

// Reached from the run's own callback and from the catch block in Start. The order matters: the
// lock goes first, then the problem is reported, and the log goes last.
void CUpdateServiceDownload::OnEndFailure(const env::CExceptionBase& e, qvx::CProgressMonitor& monitor)
{
    // The run stopped short of releasing what it holds, and the page keeps
    // the run until the next one: the SENC is not left locked meanwhile,
    // and the problem still goes to the run log.
    const std::shared_ptr<s57::CChartUpdateRun::SThreadVars> vars = m_run ? m_run->GetThreadVars() : nullptr;
    // Either pointer may be empty, when there is no run or the lock has already gone, and then
    // only the report remains to be done.
    if (vars && vars->Lock) {
        vars->Lock->Release();
        vars->Lock.reset();
    }
    // The log must still be open here, or the report could not reach it.
    monitor.HandleException(e, false);
    if (vars)
        vars->Log.reset();
}

void CUpdateServiceDownload::OnEnd()
{
    // The flag and the outcome are set before the page is called, so that a page asking IsRunning
    // or GetLastOutcome from inside finished sees the run as over.
    m_running = false;
    m_lastOutcome = m_run ? m_run->GetOutcome() : s57::kOutcomeCancelled;
    if (m_page.finished)
        m_page.finished(m_lastOutcome);
}

std::wstring CUpdateServiceDownload::FinishedInstruction(int outcome, const std::wstring& sheetInstruction)
{
    // Success and failure both keep the sheet's line as it is. A cancelled download, for example,
    // reads "Cancelled - Click 'Finish' or 'Back'" where the texts are not translated.
    if (outcome != s57::kOutcomeCancelled)
        return sheetInstruction;
    return env::TranslateText(L"Cancelled - ", kUpdateDownloadUnit, 140) + sheetInstruction;
}

} // namespace s57ui
