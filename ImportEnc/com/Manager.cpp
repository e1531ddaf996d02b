/*
 * Turns a client's calls into checks, work on the calling thread, or a job on a thread of its own.
 * An installation, an update and RefreshDirectory are refused until put_SencFolder has accepted a
 * folder. The job starters also require that no job runs; they build the job from the folder,
 * tolerance and sinks held at that moment, keep it in m_job and resume it, and Stop and get_Busy
 * act on that same job. Sinks arrive through the connection point, which shares the Manager's
 * reference count and fills its sink list.
 */
#include "com/Manager.h"

#include "com/CellImporter.h"
#include "com/Cells.h"
#include "com/NydraDownloader.h"

#include "senc/CellUpdater.h"
#include "senc/InstallWork.h"
#include "senc/SencStartup.h"
#include "senc/WizardRules.h"

#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>
#include <s57/store/SencMetaData.h>

#include <qvx/ProfileLocalMachine.h>
#include <qvx/ProgressMonitor.h>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <env/ExceptionText.h>

#include <plat/com/ErrorInfo.h>

#include <new>
#include <set>

namespace importenc {

namespace {

constexpr const wchar_t* kManagerUnit = L"Manager.cpp";
constexpr const wchar_t* kManagerSource = L"ImportEnc.Manager.1";

// A SENC folder from a client is taken only as an absolute path: an empty or
// relative one would name a folder in whatever folder the shared server runs
// in, which is no folder the client knows of.
constexpr const wchar_t* kNotAbsoluteText = L"The SENC folder must be an absolute path";

// Both limits are themselves accepted; the refusal text in put_LineSimplificationTolerance spells
// them out, so the two must change together.
constexpr double kLowestTolerance = 0.00001;
constexpr double kHighestTolerance = 0.0005;

// The folder held before the first put_SencFolder is empty, so the empty test is what refuses a
// job on a fresh Manager.
bool IsSencAt(const file::CFolderName& folder)
{
    return !folder.IsEmpty() && s57::CSencFolderName(folder).IsSenc();
}

} // namespace

int ToProviderNumber(int provider)
{
    if (provider == EP_NOAA || provider == EP_PRIMAR || provider == EP_AVCS)
        return provider;
    throw env::CExceptionUser(L"Unknown ENC provider", env::FormatNamedValue(L"provider", env::IntToText(provider)),
                              kManagerUnit, 60);
}

// The list must never start with zero places: Advise grows it by doubling, and twice zero would
// leave no room.
CManager::CManager() : m_tolerance(s57::kDefaultInstallTolerance), m_sinks(4, nullptr) {}

CManager::~CManager()
{
    // The job runs to its end under its own reference.
    if (m_job)
        m_job->Stop();
    // Stop only sets a request, so a running job may outlive the Manager; dropping this reference
    // does not wait for it.
    m_job.reset();
    // Each filled place owns the reference Advise got from QueryInterface; sinks the client never
    // unadvised are released here. The job took references of its own when it was made.
    for (plat::com::IUnknown* sink : m_sinks)
        if (sink)
            sink->Release();
}

void* CManager::FindInterface(const plat::com::GUID& iid)
{
    // The cast to the interface must come before the conversion to void*, because the second base
    // may lie at another address within the object.
    if (plat::com::SameGuid(iid, plat::com::IID_IConnectionPointContainer))
        return static_cast<plat::com::IConnectionPointContainer*>(this);
    return Base::FindInterface(iid);
}

// Gives each refusal that carries a text the same source and interface in the error information;
// null pointer arguments are answered with a bare E_POINTER instead.
plat::com::HRESULT CManager::Fail(plat::com::HRESULT hr, const std::wstring& text) const
{
    return plat::com::ReportError(kManagerSource, text, IID_IManager, hr);
}

template <class Work>
plat::com::HRESULT CManager::Guarded(int line, Work&& work)
{
    // Two try blocks are needed: what a handler of the inner one throws can be caught only by an
    // enclosing try, not by a handler beside it. The work returns nothing, so callers pass results
    // out through captured variables.
    try {
        try {
            work();
        }
        QV_CONVERT_EXCEPTIONS(kManagerUnit, line)
    } catch (const env::CExceptionBase& e) {
        CExceptionTextHolder text;
        text.Capture(e);
        return Fail(plat::com::E_FAIL, text.GetText());
    }
    return plat::com::S_OK;
}

bool CManager::NoJobRunning()
{
    // A job counts as running until its thread has left Run, which is after OnFinished was fired.
    // A client that starts the next job from within its OnFinished handler is therefore still
    // refused.
    if (m_job && !m_job->IsFinished())
        return false;
    // The thread signals its end just before it drops its own reference, so this one may be the
    // last; the destructor then joins a thread with almost nothing left to do.
    m_job.reset();
    return true;
}

plat::com::HRESULT CManager::StartInstallation(EJob kind, plat::com::BSTR path, bool commercial,
                                               ICellsForUpdate* cells)
{
    // Tested again at every start, since the folder may have been removed or changed since
    // put_SencFolder accepted it.
    if (!IsSencAt(m_senc))
        return Fail(plat::com::E_FAIL, L"A valid SENC folder must be specified first");
    if (!NoJobRunning())
        return Fail(plat::com::E_FAIL, L"Another installation is still running");
    const CCellsForUpdate* selection = nullptr;
    // Resolved only for this kind, so that selection is not null where the switch below reads it.
    if (kind == EJob::SelectedCells && !(selection = CCellsForUpdate::Resolve(cells)))
        return Fail(plat::com::E_INVALIDARG, L"pCells must be a CellsForUpdate object");

    const std::filesystem::path target(plat::com::FromBstr(path));
    std::shared_ptr<CCellImporter> job;
    const plat::com::HRESULT hr = Guarded(120, [&] {
        const env::CContextScope context(L"Creating installer object", L"", kManagerUnit, 121);
        switch (kind) {
        case EJob::Transmittal:
            job = std::make_shared<CCellImporter>(m_sinks, m_senc, m_tolerance, target);
            break;
        case EJob::CellFile:
            job = std::make_shared<CCellImporter>(m_sinks, m_senc, m_tolerance, target, commercial);
            break;
        case EJob::SelectedCells:
            job = std::make_shared<CCellImporter>(m_sinks, m_senc, m_tolerance, target, selection->GetNames());
            break;
        }
    });
    if (plat::com::FAILED(hr))
        return hr;
    // Set only once the job could be built. S_OK says no more than that the thread was started;
    // how the work goes reaches the client through the events.
    m_job = job;
    m_job->Resume();
    return plat::com::S_OK;
}

plat::com::HRESULT CManager::InstallTransmittal(plat::com::BSTR sPath)
{
    // The last two arguments are fillers: for this kind StartInstallation reads neither.
    return StartInstallation(EJob::Transmittal, sPath, false, nullptr);
}

plat::com::HRESULT CManager::InstallCellFile(plat::com::BSTR sCellFilePath, plat::com::VARIANT_BOOL bCommercial)
{
    // Compared with VARIANT_FALSE because VARIANT_TRUE is -1, not 1; any value other than zero
    // counts as commercial.
    return StartInstallation(EJob::CellFile, sCellFilePath, bCommercial != plat::com::VARIANT_FALSE, nullptr);
}

plat::com::HRESULT CManager::InstallCells(plat::com::BSTR sTransmittalPath, ICellsForUpdate* pCells)
{
    return StartInstallation(EJob::SelectedCells, sTransmittalPath, false, pCells);
}

plat::com::HRESULT CManager::EnumCells(plat::com::BSTR sTransmittalPath, ICells** pCells)
{
    if (!pCells)
        return plat::com::E_POINTER;
    *pCells = nullptr;
    CCells* cells = new (std::nothrow) CCells;
    if (!cells)
        return plat::com::E_OUTOFMEMORY;
    // This reference passes to the caller on success; on failure the Release below gives it up and
    // the caller keeps the null set above.
    cells->AddRef();
    const plat::com::HRESULT hr = Guarded(200, [&] {
        const env::CContextScope context(L"Creating enumerator object", L"", kManagerUnit, 201);
        cells->Fill(std::filesystem::path(plat::com::FromBstr(sTransmittalPath)));
    });
    if (plat::com::FAILED(hr)) {
        cells->Release();
        return hr;
    }
    *pCells = cells;
    return plat::com::S_OK;
}

plat::com::HRESULT CManager::Stop()
{
    // Only asks, and returns before the job has ended: get_Busy stays true until the thread is
    // over. Without a running job this is still S_OK.
    if (m_job && !m_job->IsFinished())
        m_job->Stop();
    return plat::com::S_OK;
}

plat::com::HRESULT CManager::get_SencFolder(plat::com::BSTR* pVal)
{
    if (!pVal)
        return plat::com::E_POINTER;
    *pVal = plat::com::ToBstr(m_senc.AsString());
    return plat::com::S_OK;
}

plat::com::HRESULT CManager::put_SencFolder(plat::com::BSTR newVal)
{
    const std::wstring path = plat::com::FromBstr(newVal);
    if (!s57::IsAbsoluteSencPath(path))
        return Fail(plat::com::E_INVALIDARG, kNotAbsoluteText);
    const file::CFolderName folder(path);
    if (!IsSencAt(folder))
        return Fail(plat::com::E_FAIL, L"Not a valid senc");
    // Set inside the work but reported after it, so that the client gets this bare text and not
    // the failure text Guarded makes from an exception. It stays null for an accepted folder, as
    // for type 3 that is not read-only.
    const wchar_t* refusal = nullptr;
    const plat::com::HRESULT hr = Guarded(300, [&] {
        const s57::CSencMetaData meta(folder);
        switch (meta.GetSencType()) {
        case 2:
            refusal = L"Can't install into a World Vector Shoreline senc";
            break;
        case 3:
            if (meta.GetReadOnly())
                refusal = L"Can't install into a read-only senc";
            break;
        case 4:
        case 5:
            refusal = L"Can't install into a Tessmar senc using this application. Use Tessmar instead";
            break;
        default:
            refusal = L"Can't install into an unknown type of senc";
            break;
        }
    });
    if (plat::com::FAILED(hr))
        return hr;
    if (refusal)
        return Fail(plat::com::E_FAIL, refusal);
    // Reached only when all tests have passed; a refused folder leaves the former one selected. A
    // job already running keeps the folder it was started with.
    m_senc = folder;
    return plat::com::S_OK;
}

plat::com::HRESULT CManager::get_LineSimplificationTolerance(double* pVal)
{
    if (!pVal)
        return plat::com::E_POINTER;
    *pVal = m_tolerance;
    return plat::com::S_OK;
}

plat::com::HRESULT CManager::put_LineSimplificationTolerance(double newVal)
{
    // Written so that a value that is no number is refused too.
    if (!(newVal >= kLowestTolerance && newVal <= kHighestTolerance))
        return Fail(plat::com::E_INVALIDARG, L"Tolerance value must be between 0.00001 and 0.0005");
    m_tolerance = newVal;
    return plat::com::S_OK;
}

plat::com::HRESULT CManager::get_Busy(plat::com::VARIANT_BOOL* Busy)
{
    if (!Busy)
        return plat::com::E_POINTER;
    *Busy = m_job && !m_job->IsFinished() ? plat::com::VARIANT_TRUE : plat::com::VARIANT_FALSE;
    return plat::com::S_OK;
}

plat::com::HRESULT CManager::IsValidSencFolder(plat::com::BSTR sPath, plat::com::VARIANT_BOOL* bRes)
{
    if (!bRes)
        return plat::com::E_POINTER;
    *bRes = plat::com::VARIANT_FALSE;
    // A path that is not absolute is an error with a text, not a plain "no"; the result is already
    // false by then.
    const std::wstring path = plat::com::FromBstr(sPath);
    if (!s57::IsAbsoluteSencPath(path))
        return Fail(plat::com::E_INVALIDARG, kNotAbsoluteText);
    *bRes = IsSencAt(file::CFolderName(path)) ? plat::com::VARIANT_TRUE : plat::com::VARIANT_FALSE;
    return plat::com::S_OK;
}

plat::com::HRESULT CManager::CreateSencFolder(plat::com::BSTR sPath)
{
    const std::wstring path = plat::com::FromBstr(sPath);
    if (!s57::IsAbsoluteSencPath(path))
        return Fail(plat::com::E_INVALIDARG, kNotAbsoluteText);
    const file::CFolderName folder(path);
    // The new SENC is not selected by this; the client does that through put_SencFolder.
    return Guarded(400, [&] { s57ui::CreateEmptySenc(folder); });
}

plat::com::HRESULT CManager::MetaDataToStore(plat::com::BSTR, plat::com::BSTR)
{
    return plat::com::E_NOTIMPL;
}

plat::com::HRESULT CManager::ReadMetaData(plat::com::BSTR, plat::com::BSTR*)
{
    return plat::com::E_NOTIMPL;
}

plat::com::HRESULT CManager::Poke()
{
    return Guarded(500, [&] {
        const env::CContextScope context(L"Poke SENC", L"", kManagerUnit, 501);
        // Takes the lock on the marker file and gives it back at once; a failure to get it is
        // answered as E_FAIL with its text.
        s57::CSencLockFile lock(s57::CSencFolderName(m_senc).GetMarkerFile().AsString(), false);
        lock.Release();
    });
}

plat::com::HRESULT CManager::RefreshDirectory()
{
    if (!IsSencAt(m_senc))
        return Fail(plat::com::E_INVALIDARG, L"SencPath must be a valid SENC");
    return Guarded(600, [&] {
        const s57::CSencFolderName senc(m_senc);
        // One lock covers both the recovery and the new directory, and is let go only after Save.
        s57::CSencLockFile lock(senc.GetMarkerFile().AsString(), true);
        qvx::CProgressMonitor monitor;
        // What a killed install left is put right before the cells are read.
        s57::RecoverInterruptedInstalls(senc.GetFolder(), {}, monitor);
        s57::CCellDirectory::Create(senc.GetFolder(), monitor)->Save();
        lock.Release();
    });
}

plat::com::HRESULT CManager::DownloadAndInstall(ENCProvider provider)
{
    if (!IsSencAt(m_senc))
        return Fail(plat::com::E_FAIL, L"A valid senc folder must be specified first");
    if (!NoJobRunning())
        return Fail(plat::com::E_FAIL, L"Another installation is still running");
    std::wstring baseUrl;
    int number = 0;
    // The provider is tested before the setting is read, so an unknown one is reported as such
    // even where no address is set.
    const plat::com::HRESULT checked = Guarded(700, [&] {
        const env::CContextScope context(L"Creating installer object", L"", kManagerUnit, 701);
        number = ToProviderNumber(provider);
        baseUrl = qvx::CProfileLocalMachine(L"Web").GetString(L"Nydra", L"", false);
    });
    if (plat::com::FAILED(checked))
        return checked;
    // No built-in address: without the setting nothing runs, and the caller
    // hears what the update window says of it.
    if (baseUrl.empty())
        return Fail(plat::com::E_FAIL, s57ui::NoUpdateServiceText());
    std::shared_ptr<CNydraDownloader> job;
    // A second guarded step, because the test between the two must return from the method, and a
    // return inside the work would leave only the lambda.
    const plat::com::HRESULT hr = Guarded(700, [&] {
        const env::CContextScope context(L"Creating installer object", L"", kManagerUnit, 701);
        job = std::make_shared<CNydraDownloader>(m_sinks, number, m_senc, baseUrl, m_tolerance);
    });
    if (plat::com::FAILED(hr))
        return hr;
    m_job = job;
    m_job->Resume();
    return plat::com::S_OK;
}

plat::com::HRESULT CManager::FindConnectionPoint(const plat::com::GUID& iid, plat::com::IConnectionPoint** point)
{
    if (!point)
        return plat::com::E_POINTER;
    *point = nullptr;
    if (!plat::com::SameGuid(iid, DIID__IManagerEvents))
        return plat::com::CONNECT_E_NOCONNECTION;
    // Counted on the Manager, within which the point lives: a client that holds only the point
    // keeps the whole Manager alive.
    m_point.AddRef();
    *point = &m_point;
    return plat::com::S_OK;
}

plat::com::HRESULT CManager::CEventsPoint::QueryInterface(const plat::com::GUID& iid, void** object)
{
    if (!object)
        return plat::com::E_POINTER;
    // The point answers for itself alone; the way from it to the Manager is
    // GetConnectionPointContainer.
    if (plat::com::SameGuid(iid, plat::com::IID_IUnknown) || plat::com::SameGuid(iid, plat::com::IID_IConnectionPoint)) {
        *object = static_cast<plat::com::IConnectionPoint*>(this);
        AddRef();
        return plat::com::S_OK;
    }
    *object = nullptr;
    return plat::com::E_NOINTERFACE;
}

plat::com::HRESULT CManager::CEventsPoint::GetConnectionInterface(plat::com::GUID* iid)
{
    if (!iid)
        return plat::com::E_POINTER;
    *iid = DIID__IManagerEvents;
    return plat::com::S_OK;
}

plat::com::HRESULT CManager::CEventsPoint::GetConnectionPointContainer(plat::com::IConnectionPointContainer** container)
{
    if (!container)
        return plat::com::E_POINTER;
    m_owner.AddRef();
    *container = &m_owner;
    return plat::com::S_OK;
}

plat::com::HRESULT CManager::CEventsPoint::Advise(plat::com::IUnknown* sink, uint32_t* cookie)
{
    if (!cookie)
        return plat::com::E_POINTER;
    *cookie = 0;
    if (!sink)
        return plat::com::E_POINTER;
    void* events = nullptr;
    // The sink must offer the events interface itself; the reference gained here is kept in the
    // list until Unadvise or the Manager's end.
    if (plat::com::FAILED(sink->QueryInterface(DIID__IManagerEvents, &events)) || !events)
        return plat::com::CONNECT_E_CANNOTCONNECT;
    std::vector<plat::com::IUnknown*>& places = m_owner.m_sinks;
    size_t place = 0;
    while (place < places.size() && places[place])
        ++place;
    // With four places taken, the scan ends at 4, the list grows to eight, and the fifth sink goes
    // into place 4 with cookie 5.
    if (place == places.size())
        places.resize(places.size() * 2, nullptr);
    places[place] = static_cast<plat::com::IUnknown*>(events);
    *cookie = static_cast<uint32_t>(place + 1);
    return plat::com::S_OK;
}

plat::com::HRESULT CManager::CEventsPoint::Unadvise(uint32_t cookie)
{
    std::vector<plat::com::IUnknown*>& places = m_owner.m_sinks;
    // Zero is refused first, since cookie - 1 would wrap round to the highest number.
    if (cookie == 0 || cookie > places.size() || !places[cookie - 1])
        return plat::com::CONNECT_E_NOCONNECTION;
    places[cookie - 1]->Release();
    // The place is emptied, not erased: erasing would shift later sinks and make their cookies
    // wrong. A later Advise may give out the same cookie again.
    places[cookie - 1] = nullptr;
    return plat::com::S_OK;
}

plat::com::IClassFactory& ManagerClassObject()
{
    // Made on the first call; every caller gets this one object.
    static CServerClassObject<CManager> factory;
    return factory;
}

} // namespace importenc
