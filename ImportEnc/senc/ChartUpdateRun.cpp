/*
 * Drives a chart update in two halves joined by the message loop: Start calls Work, which goes as
 * far as handing the transmittal to the import, and the import's completion callback later calls
 * Finish. Both halves share m_vars, which Work fills and ReleaseHeld and Release take apart, and
 * m_finished, which lets Finish do its work once. A failure or cancel before the import is turned
 * by Start into a call of Finish, so those ends get the same cleanup as an installed transmittal.
 * The catalogues have to be loaded before StoreCatalogueInSenc or DeleteSuppressedCells is called,
 * as both throw without them.
 */
#include "senc/ChartUpdateRun.h"

#include "senc/CellDeletion.h"
#include "senc/CellMap.h"
#include "senc/CellUpdater.h"
#include "senc/ExchangeSetSource.h"
#include "senc/InstallHelpers.h"

#include <nydrac/Charts.h>
#include <nydrac/Http.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/CellIdentifier.h>
#include <s57/store/SencMetaData.h>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <file/FolderOperations.h>
#include <qvx/ProfilePrivate.h>

#include <plat/MessageLoop.h>
#include <plat/Text.h>

namespace s57 {

namespace {

const wchar_t* const kRunUnit = L"NydraDownloader";

// Null for a number outside the three providers. Work then fetches no catalogue, and as
// IsRunsProvider answers false for such a number too, nothing is stored in the SENC or deleted
// from it.
const wchar_t* ProviderIdOf(int provider)
{
    switch (provider) {
    case kProviderNoaa:
        return nydrac::kNoaaProviderId;
    case kProviderPrimar:
        return nydrac::kPrimarProviderId;
    case kProviderAvcs:
        return nydrac::kAvcsProviderId;
    default:
        return nullptr;
    }
}

// Called after ProviderIdOf has returned an id, so the default case is reached for AVCS alone. A
// provider added to ProviderIdOf needs its own case here, or its failures would name the AVCS
// catalogue.
const wchar_t* CatalogueScopeOf(int provider)
{
    switch (provider) {
    case kProviderNoaa:
        return L"Downloading NOAA catalogue";
    case kProviderPrimar:
        return L"Downloading PRIMAR catalogue";
    default:
        return L"Downloading AVCS catalogue";
    }
}

// The access token of the chart downloads: the user's own setting, kept in
// the owner-only user hive and never written anywhere else.
std::wstring ReadAccessToken()
{
    return qvx::CProfilePrivate(L"Web").GetString(L"Access token", L"", false);
}

} // namespace

env::CExceptionUser UnreachableService(const std::wstring& baseUrl, const env::CExceptionBase& failure)
{
    // With no address set the detail reads "(no address configured) - " and the transport's
    // reason, so the text does not begin with a bare dash.
    const std::wstring address = baseUrl.empty() ? L"(no address configured)" : baseUrl;
    return env::CExceptionUser(L"The chart update service could not be reached",
                               address + L" - " + failure.GetProblem(), kRunUnit, 60);
}

file::CFolderName GetServiceRoot(const file::CFolderName& sencFolder)
{
    return sencFolder.CombineFolder(L"NYDRA");
}

// The answer decides in Work how the transmittal is opened: when true, ForDownloadedTransmittal
// treats a recognised set as an S-63 base set whatever its own files say.
bool IsEncryptedProvider(int provider)
{
    return provider == kProviderPrimar || provider == kProviderAvcs;
}

CChartUpdateRun::CChartUpdateRun(SChartUpdateOptions options, std::function<void()> onEnd)
    : m_options(std::move(options)), m_onEnd(std::move(onEnd))
{
}

CChartUpdateRun::~CChartUpdateRun()
{
    Release();
}

void CChartUpdateRun::Start(qvx::CProgressMonitor& monitor)
{
    // Kept for the import's completion callback, which runs after Start may have returned and is
    // given a result but no monitor.
    m_monitor = &monitor;
    try {
        try {
            // The scope closes before the failure is handled, so the
            // failure's context names the whole run too.
            const env::CContextScope scope(L"Download and install charts from the internet", L"", Unit(), 90);
            Work(monitor);
        }
        QV_CONVERT_EXCEPTIONS(Unit(), 95)
    } catch (const env::CExceptionBase& e) {
        // Finish sets the flag before its own work, so a flag already set means that the run's end
        // has begun, for instance on the path without downloads, which calls Finish inside Work. A
        // second call would return at once and the failure would be lost.
        if (m_finished)
            throw; // a failure while ending the run: the owner reports it
        // Tested before the other failures because a cancel is a CExceptionBase too. It ends the
        // run as cancelled, which makes Finish keep the temporary files, and leaves
        // m_failedBeforeImport false.
        if (dynamic_cast<const env::CExceptionCancel*>(&e)) {
            monitor.HandleException(e, false);
            Finish(monitor, kOutcomeCancelled);
            return;
        }
        if (nydrac::IsUnreachable(e)) {
            // Told as the user can act on it, with the address: where in
            // the requests it happened is of no use to them.
            env::TakeContextTrail(env::ThreadContextTrail());
            monitor.HandleException(UnreachableService(m_options.baseUrl, e), false);
        } else {
            monitor.HandleException(e, false);
        }
        // Set before the call because Finish reads it to choose its closing log line. A failure
        // reported by the import itself leaves it false, and Finish then adds no line of its own.
        m_failedBeforeImport = true;
        Finish(monitor, kOutcomeFailed);
    }
}

// Returns in one of two states: the run is already finished (no downloads, or an import that
// completed at once), or an import is under way and Finish is still to come. What the import needs
// after this return therefore lives in members, not in locals.
void CChartUpdateRun::Work(qvx::CProgressMonitor& monitor)
{
    // Made first and reset last in Release, so the XML library stays up for as long as the
    // catalogues and the import exist.
    m_xerces = std::make_unique<xml::dom2::CXercesScope>();
    m_vars = std::make_shared<SThreadVars>();
    const file::CFolderName& senc = m_options.sencFolder;
    CanBeModified(senc, monitor);
    ShowStep(monitor, L"Preparing to install charts (Step 1 of 2)");
    const file::CFolderName root = GetServiceRoot(senc);
    {
        const env::CContextScope scope(L"Locking the chart folder", senc.AsString(), Unit(), 110);
        // Held in m_vars and not in the block, because the lock has to outlast this method: the
        // import goes on changing the SENC after Work has returned. ReleaseHeld gives it up.
        m_vars->Lock = std::make_shared<CSencLockFile>(CSencFolderName(senc).GetMarkerFile().AsString(), true);
    }
    {
        const env::CContextScope scope(L"Opening log for chart folder", senc.AsString(), Unit(), 114);
        m_vars->Log = std::make_shared<s57ui::CSencLog>(senc);
    }
    // The run changes the SENC before (and without) an import, so it puts
    // right what a killed install left itself, under the lock.
    RecoverInterruptedInstalls(senc, {}, monitor);
    monitor.AddOperations(7);

    if (const wchar_t* id = ProviderIdOf(m_options.provider)) {
        const env::CContextScope scope(CatalogueScopeOf(m_options.provider), L"", Unit(), 123);
        GetCatalogue(monitor, id);
    }
    m_vars->Catalogs = std::make_shared<nydrac::CReadCatalogs>(root, std::move(m_readCatalogs));
    // A moved-from object may still hold anything; clearing it makes sure that the files read by
    // the catalogue step are not kept a second time.
    m_readCatalogs.clear();
    StoreCatalogueInSenc(monitor);
    {
        const env::CContextScope scope(L"Clearing away old transmittals", L"", Unit(), 129);
        const file::CFolderName transmittals = nydrac::GetTransmittalsFolder(root);
        // The folder is missing on a SENC's first run. MakeTransmittalFolder makes it later, with
        // its parents.
        if (transmittals.Exists())
            file::DeleteFolderContents(transmittals, true, true);
    }

    // The 4 stands for the four Step calls that follow, up to the one after the reconciler. A step
    // added or taken away here needs the count changed with it.
    monitor.Start(4, L"Working out which charts to download");
    monitor.Step(true);
    const std::wstring token = ReadAccessToken();
    monitor.Step(true);
    const nydrac::CHolding holding = nydrac::HoldingFromSenc(senc);
    monitor.Step(true);
    nydrac::SUpdateRequest request;
    // At most one of the three flags is true: provider 1 gives false, true, false, and an unknown
    // number gives three times false.
    request.Noaa = m_options.provider == kProviderNoaa;
    request.Primar = m_options.provider == kProviderPrimar;
    request.Avcs = m_options.provider == kProviderAvcs;
    const nydrac::CReconciler reconciler(request, holding, m_vars->Catalogs->GetShared());
    const std::vector<nydrac::SChartDownload> downloads = reconciler.GetDownloads();
    monitor.Step(true);
    // Nothing to fetch is a success, and the run ends here without an import. Finish still deletes
    // the suppressed cells and rebuilds the directory, as a cell can be withdrawn without any new
    // chart to download.
    if (downloads.empty()) {
        monitor.Log(0, L"No downloads required");
        m_vars->TemporaryFiles.clear();
        Finish(monitor, kOutcomeSucceeded);
        return;
    }

    nydrac::CDownloadCharts(m_options.baseUrl, downloads, root, token).Run(monitor);

    monitor.Start(1, L"Organizing files for installation");
    m_vars->TransmittalFolder = MakeTransmittalFolder(nydrac::GetTransmittalsFolder(root)).AsString();
    // The files are remembered so that Finish can delete them after a success or a failure. They
    // are noted before the installation begins, so a failure in any later step still finds them in
    // the list.
    for (const file::CFileName& zip :
         nydrac::MakeTransmittal(nydrac::GetWorkingFolder(root), file::CFolderName(m_vars->TransmittalFolder)))
        m_vars->TemporaryFiles.push_back(zip.AsString());
    monitor.Step(true);

    if (m_options.askOnProblems)
        monitor.SetAskOnProblem(m_options.askOnProblems());
    ShowStep(monitor, L"Installing charts (Step 2 of 2)");
    const bool encrypted = IsEncryptedProvider(m_options.provider);
    const std::filesystem::path folder(plat::text::ToUtf8(file::CFolderName(m_vars->TransmittalFolder).GetWithoutBackslash()));
    std::shared_ptr<CExchangeSetSource> source;
    {
        const env::CContextScope scope(encrypted ? L"Making encrypted source to import transmittal"
                                                 : L"Making unencrypted source to import transmittal",
                                       m_vars->TransmittalFolder, Unit(), 170);
        source = std::make_shared<CExchangeSetSource>(CExchangeSetSource::ForDownloadedTransmittal(folder, encrypted));
    }
    const env::CContextScope scope(L"Importing transmittal", L"Importing transmittal", Unit(), 174);
    const CCellUpdateLogAndCheckSettings settings = CCellUpdateLogAndCheckSettings::FromProfile();
    s63::CAuthenticationSettings authentication(source->IsS63(), source->IsUpdateMedia(), senc);
    if (m_options.adjustAuthentication)
        m_options.adjustAuthentication(authentication);
    auto cellMap = std::make_shared<const CCellMap>(source, authentication, std::set<std::wstring>{}, monitor, settings);
    // Set before the import starts: with nothing to install it completes
    // inside the call.
    std::unique_ptr<CImportExchangeSet> import = InstallCellMap(
        std::move(cellMap), senc, m_options.tolerance, settings, monitor,
        [this](int result) {
            try {
                Finish(*m_monitor, result);
            } catch (const env::CExceptionBase& e) {
                if (!m_options.onEndFailure)
                    throw;
                m_options.onEndFailure(e);
            }
        },
        m_options.maxRunners);
    // When the import completed inside the call, Finish and its ReleaseHeld have already run and
    // found no Importer to move, so the import goes straight to m_endedImporter. Otherwise it
    // waits in m_vars, from where ReleaseHeld moves it once it completes.
    if (m_finished)
        m_endedImporter = std::move(import);
    else
        m_vars->Importer = std::move(import);
}

void CChartUpdateRun::GetCatalogue(qvx::CProgressMonitor& monitor, const std::wstring& providerId)
{
    const env::CContextScope scope(L"Get NYDRA catalogue from server", env::FormatNamedValue(L"providerGuid", providerId),
                                   Unit(), 190);
    nydrac::CGetLatestCatalogs latest(m_options.baseUrl, GetServiceRoot(m_options.sencFolder), {providerId});
    latest.Run(monitor);
    // The two results are copied to members because latest ends with this call: the first lets
    // StoreCatalogueInSenc skip a write, the second is handed to CReadCatalogs in Work.
    m_catalogueUnchanged = latest.WasUnchanged(providerId);
    m_readCatalogs = latest.GetReadCatalogs();
}

void CChartUpdateRun::ShowStep(qvx::CProgressMonitor& monitor, const wchar_t* text)
{
    if (m_options.showStep)
        m_options.showStep(text);
    else
        monitor.Log(0, text);
}

// Other providers' catalogues among those loaded are passed over by this test, both when storing
// and when deleting cells. A run for one provider thus leaves the cells of another alone.
bool CChartUpdateRun::IsRunsProvider(const nydrac::CCatalog& catalog) const
{
    const nydrac::SProvider provider = catalog.GetProvider();
    switch (m_options.provider) {
    case kProviderNoaa:
        return nydrac::IsNoaa(provider);
    case kProviderPrimar:
        return nydrac::IsPrimar(provider);
    case kProviderAvcs:
        return nydrac::IsAvcs(provider);
    default:
        return false;
    }
}

void CChartUpdateRun::StoreCatalogueInSenc(qvx::CProgressMonitor& monitor)
{
    // A public step can be called out of order. GetCatalogue alone is not enough: the catalogues
    // exist only once Work has built CReadCatalogs from the service root.
    if (!m_vars || !m_vars->Catalogs)
        throw env::CExceptionUser(L"Catalogs not initialised", L"Software development error", Unit(), 212);
    for (const nydrac::CCatalog& catalog : m_vars->Catalogs->Get()) {
        if (!IsRunsProvider(catalog))
            continue;
        // A catalogue the service says is unchanged is not written again
        // when the SENC already holds what it was written as: with many
        // cells that is most of an unchanged run's work.
        if (m_catalogueUnchanged && nydrac::IsCatalogSavedInSenc(m_options.sencFolder, catalog))
            continue;
        nydrac::SaveCatalogToSenc(m_options.sencFolder, catalog, monitor);
    }
}

file::CFolderName CChartUpdateRun::MakeTransmittalFolder(const file::CFolderName& parent)
{
    // A static method has no options to read the unit from, so the context names the fixed one.
    const env::CContextScope scope(L"Making folder for transmittal", L"", kRunUnit, 221);
    parent.Create();
    return file::MakeUniqueFolderName(parent, L"quarvane");
}

// The order matters. Cells are deleted and the directory is rebuilt while the lock is still held,
// then the lock and log go, and only then are the temporary files removed. If the deletion throws,
// the end callback still runs, while the lock stays until Release.
void CChartUpdateRun::Finish(qvx::CProgressMonitor& monitor, int outcome)
{
    if (m_finished)
        return;
    // Set before anything that can throw, so that a loop waiting on IsFinished ends even when the
    // cleanup below fails.
    m_finished = true;
    m_outcome = outcome;
    // Whatever happens below, the owner's loop ends once this returns or
    // throws, and the lock goes with the run at the latest.
    struct SEnd {
        std::function<void()>& onEnd;
        // Declared ahead of the other locals, end is destroyed after them, so the callback comes
        // last. A destructor is noexcept by default: a callback that throws would terminate the
        // process.
        ~SEnd()
        {
            if (onEnd)
                onEnd();
        }
    } end{m_onEnd};
    if (m_vars && m_vars->Catalogs)
        DeleteSuppressedCells(monitor);
    // A finished run ends its bars, whatever its outcome.
    monitor.CompleteAll();
    if (outcome == kOutcomeCancelled)
        monitor.Log(qvx::CLogger::CDestinationSet(0, 1), L"Import operation cancelled");
    else if (m_failedBeforeImport)
        monitor.Log(qvx::CLogger::CDestinationSet(0, 1), L"Import operation failed");
    std::vector<std::wstring> temporaryFiles;
    if (m_vars) {
        ReleaseHeld();
        m_vars->Catalogs.reset();
        temporaryFiles.swap(m_vars->TemporaryFiles);
    }
    // The list goes back into m_vars and the files stay where they are. A success or a failure
    // goes on to delete them.
    if (outcome == kOutcomeCancelled) {
        if (m_vars)
            m_vars->TemporaryFiles = std::move(temporaryFiles); // kept on disk for the next run
        return;
    }
    // A file that cannot be removed is logged and the next one tried; the outcome set above does
    // not change.
    for (const std::wstring& path : temporaryFiles) {
        try {
            const file::CFileName file(path);
            if (file.Exists())
                file.Delete();
        } catch (const env::CExceptionBase& e) {
            monitor.Log(qvx::CLogger::CDestinationSet(0, 1), L"Failed to remove temporary working file: " + path);
            monitor.Log(qvx::CLogger::CDestinationSet(0, 1), e.GetProblem());
        }
    }
}

// Runs for a cancelled or failed run as well. Each matching catalogue has the directory rebuilt
// and saved once, even if it suppresses no cells.
void CChartUpdateRun::DeleteSuppressedCells(qvx::CProgressMonitor& monitor)
{
    if (!m_vars || !m_vars->Catalogs)
        throw env::CExceptionUser(L"Catalogs not initialised", L"Software development error", Unit(), 280);
    for (const nydrac::CCatalog& catalog : m_vars->Catalogs->Get())
        if (IsRunsProvider(catalog))
            DeleteCells(monitor, catalog);
}

void CChartUpdateRun::DeleteCells(qvx::CProgressMonitor& monitor, const nydrac::CCatalog& catalog)
{
    const std::vector<std::wstring> names = catalog.GetSuppressedCellNames();
    monitor.Start(static_cast<int>(names.size()), L"Deleting cells");
    for (const std::wstring& name : names) {
        const std::wstring upper = plat::text::ToUpper(name);
        // The identifier pairs the name with a number that has 1 in its high byte and the usage in
        // its low byte: usage 5 gives 0x0105, the same form ProductAndUsageOfCellFile produces.
        try {
            // A name from outside that is no cell name never becomes a path.
            if (!IsValidCellName(upper)) {
                monitor.Log(qvx::CLogger::CDestinationSet(0, 1), L"Invalid cell name " + name);
            } else if (DeleteSencCellFolder(m_options.sencFolder,
                                            SCellIdentifier(upper, static_cast<uint16_t>(
                                                                       (1u << 8) | UsageFromCellName(upper))),
                                            Unit())) {
                monitor.Log(qvx::CLogger::CDestinationSet(0, 1), L"Deleted cell " + name);
            }
        } catch (const env::CExceptionCancel&) {
            // A cancel derives from CExceptionBase, so without this clause the next one would
            // treat it as one cell's failure and carry on.
            throw;
        } catch (const env::CExceptionBase& e) {
            // One cell that cannot go leaves the others and the directory.
            monitor.HandleException(e, true);
        }
        monitor.Step(false);
    }
    // Built after the deletions, so the saved directory does not list the folders just removed.
    std::shared_ptr<CCellDirectory> directory;
    try {
        directory = CCellDirectory::Create(m_options.sencFolder, monitor);
    } catch (const env::CExceptionCancel&) {
        // A stopped run still leaves a directory that lists what is on
        // disk: the scan is made again where nothing asks for a cancel.
        qvx::CProgressMonitor uncancelled;
        directory = CCellDirectory::Create(m_options.sencFolder, uncancelled);
    }
    directory->Save();
}

// Needs m_vars; both callers test it first.
void CChartUpdateRun::ReleaseHeld()
{
    // Released by an explicit call and not by dropping the pointer: GetThreadVars hands out shared
    // state, and a copy held elsewhere would otherwise keep the SENC locked.
    if (m_vars->Lock)
        m_vars->Lock->Release();
    m_vars->Lock.reset();
    m_vars->Log.reset();
    // The import ends the run from its own completion: it is let go with
    // the run, not under its own feet.
    if (m_vars->Importer)
        m_endedImporter = std::move(m_vars->Importer);
}

// Can be called again at no cost, since every pointer is null by then; the destructor relies on
// this after RunChartUpdate has released the run. The import goes before the shared state and the
// XML library last.
void CChartUpdateRun::Release()
{
    if (m_vars)
        ReleaseHeld();
    m_endedImporter.reset();
    m_vars.reset();
    m_xerces.reset();
}

int RunChartUpdate(const SChartUpdateOptions& options, qvx::CProgressMonitor& monitor)
{
    CChartUpdateRun run(options, nullptr);
    try {
        // With no end callback the loop watches IsFinished instead. When Start has already ended
        // the run, the condition is true from the outset.
        run.Start(monitor);
        plat::thread::CMessageLoop::ForThisThread().PumpUntil([&] { return run.IsFinished(); },
                                                              plat::thread::CMessageLoop::kInfinite);
    } catch (...) {
        run.Release();
        throw;
    }
    // The outcome is a plain member that Release does not touch, so it can still be read
    // afterwards.
    run.Release();
    return run.GetOutcome();
}

} // namespace s57
