#include "com/RasManager.h"

#include "com/GeoPoint.h"
#include "com/Library.h"
#include "com/ProgressMonitorErrors.h"
#include "com/RasValues.h"
#include "com/ReportComError.h"

#include <env/ContextScope.h>
#include <file/FileName.h>
#include <plat/com/Variant.h>
#include <ras/ChartDirectory.h>
#include <ras/GeneralNoticesToMariners.h>
#include <winx/ChildApplication.h>

#include <cwctype>

namespace chartcom {

using namespace plat::com;

namespace {

constexpr const wchar_t* kRasManagerUnit = L"RasManager.cpp";
constexpr int kLineOpenScope = 56;
constexpr int kLineOpen = 67;
constexpr int kLineQuery = 120;
constexpr int kLineSetShift = 294;
constexpr int kLineRunInstaller = 390;
constexpr int kLineCreate = 427;

constexpr const wchar_t* kOpenScope = L"Attempting to open or create a Raster Chart Folder";
constexpr const wchar_t* kNotOpen = L"RasManager not open";
constexpr const wchar_t* kNotCreated = L"Manager not created correctly";
constexpr const wchar_t* kUnknownOpen = L"Unknown error in OpenRasFolder";
constexpr const wchar_t* kArcsProgram = L"ImportArcs";
constexpr const wchar_t* kBsbProgram = L"ImportBsb";

ras::CRencFolderName StoreFolder(BSTR path)
{
    return ras::CRencFolderName(file::CFolderName(FromBstr(path)));
}

// Scales compared as unsigned numbers: a maximum of -1 sets no upper limit
// and a negative minimum lets nothing through.
bool InScaleRange(int32_t scale, int32_t scaleMin, int32_t scaleMax)
{
    const uint32_t value = uint32_t(scale);
    return uint32_t(scaleMin) <= value && value <= uint32_t(scaleMax);
}

HRESULT FilteredPanels(const ras::CPanelDirectory& found, int32_t scaleMin, int32_t scaleMax,
                       IRasChartPanelIdentifiers** panels)
{
    IRasChartPanelIdentifiers* made = nullptr;
    const HRESULT hr = CRasChartPanelIdentifiers::CreateNotAggregated(nullptr, IID_IRasChartPanelIdentifiers,
                                                                      reinterpret_cast<void**>(&made));
    if (FAILED(hr))
        return hr;
    auto* collection = static_cast<CRasChartPanelIdentifiers*>(made);
    for (const auto& entry : found)
        if (InScaleRange(entry.panel->m_scale, scaleMin, scaleMax))
            collection->Append(entry.identifier);
    *panels = made;
    return S_OK;
}

// The members without an error conversion of their own report a failure of
// the store with its problem text.
template <class Work>
HRESULT GuardedQuery(Work&& work)
{
    return GuardedComMethod(CLSID_RasManager, IID_IRasManager, kRasManagerUnit, kLineQuery, ComErrorText::Problem,
                            E_FAIL, std::forward<Work>(work));
}

} // namespace

CRasManager::CRasManager() : m_host(std::make_shared<ras::CRencHost>()) {}

CRasManager::~CRasManager()
{
    m_arcs.application.reset();
    m_bsb.application.reset();
}

HRESULT CRasManager::NotOpen() const
{
    return ReportComError(CLSID_RasManager, std::wstring(kNotOpen), IID_NULL, DISP_E_EXCEPTION);
}

HRESULT CRasManager::OpenRasFolder(ILibrary* library, BSTR path)
{
    if (!library)
        return E_INVALIDARG;
    if (!atlx::Resolve<CLibrary>(library))
        return E_INVALIDARG;
    const std::wstring folderText = FromBstr(path);
    CProgressMonitorErrors monitor;
    try {
        env::Guarded(kRasManagerUnit, kLineOpen, [&] {
            env::CContextScope scope(kOpenScope, folderText, kRasManagerUnit, kLineOpenScope);
            m_host->Open(ras::CRencFolderName(file::CFolderName(folderText)));
            m_folder = folderText;
            m_library = CComPtr<ILibrary>(library);
        });
    } catch (const env::CExceptionBase& e) {
        m_library.Reset();
        return ReportOpenFailure(monitor, e, CLSID_RasManager, IID_IRasManager, kUnknownOpen);
    }
    return S_OK;
}

HRESULT CRasManager::get_Charts(IRasCharts** charts)
{
    if (!charts)
        return E_POINTER;
    *charts = nullptr;
    const auto renc = m_host->Renc();
    if (!renc)
        return NotOpen();
    return GuardedQuery([&] {
        const ras::CChartDirectory::ChartMap directory = renc->ChartDirectory().Charts();
        IRasCharts* made = nullptr;
        const HRESULT hr = CRasCharts::CreateNotAggregated(nullptr, IID_IRasCharts, reinterpret_cast<void**>(&made));
        if (FAILED(hr))
            return hr;
        for (const auto& entry : directory)
            static_cast<CRasCharts*>(made)->Append(entry.second ? entry.second->m_chartNumber : entry.first);
        *charts = made;
        return S_OK;
    });
}

HRESULT CRasManager::ChartInfo(BSTR chart, IRasChartInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    const auto renc = m_host->Renc();
    if (!renc)
        return NotOpen();
    return GuardedQuery([&] {
        std::wstring number = FromBstr(chart);
        for (wchar_t& c : number)
            c = wchar_t(std::towupper(c));
        const auto record = renc->FindChart(number);
        if (!record)
            return ReportComError(CLSID_RasManager, L"The store holds no chart " + number + L".", IID_IRasManager,
                                  E_INVALIDARG);
        return CreateHolding<CRasChartInfo>(IID_IRasChartInfo, *record, info);
    });
}

HRESULT CRasManager::PanelInfo(IRasChartPanelIdentifier* panelid, IRasPanelInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    const auto renc = m_host->Renc();
    if (!renc)
        return NotOpen();
    const CRasChartPanelIdentifier* identifier = atlx::Resolve<CRasChartPanelIdentifier>(panelid);
    if (!identifier)
        return E_INVALIDARG;
    return GuardedQuery([&] {
        const auto record = renc->FindPanel(identifier->Value());
        if (!record)
            return E_INVALIDARG;
        return CreateHolding<CRasPanelInfo>(IID_IRasPanelInfo, *record, info);
    });
}

HRESULT CRasManager::get_NoticesToMarinersLatestUpdate(double* date)
{
    if (!date)
        return E_POINTER;
    const auto renc = m_host->Renc();
    if (!renc)
        return NotOpen();
    return GuardedQuery([&] {
        const auto notices = renc->GeneralNoticesToMariners(ras::CNativeFormat::ARCS);
        *date = notices ? OleDateOrMinimum(notices->m_date) : 0.0;
        return S_OK;
    });
}

HRESULT CRasManager::get_GeneralNoticesToMariners(IRasNoticesToMariners** notices)
{
    if (!notices)
        return E_POINTER;
    *notices = nullptr;
    const auto renc = m_host->Renc();
    if (!renc)
        return NotOpen();
    return GuardedQuery([&] {
        IRasNoticesToMariners* made = nullptr;
        const HRESULT hr = CRasNoticesToMariners::CreateNotAggregated(nullptr, IID_IRasNoticesToMariners,
                                                                      reinterpret_cast<void**>(&made));
        if (FAILED(hr))
            return hr;
        *notices = made;
        if (const auto record = renc->GeneralNoticesToMariners(ras::CNativeFormat::ARCS))
            static_cast<CRasNoticesToMariners*>(made)->Assign(record->m_notices);
        return S_OK;
    });
}

HRESULT CRasManager::PanelsInGeoRect(IGeoRect* rect, int32_t scaleMin, int32_t scaleMax,
                                     IRasChartPanelIdentifiers** panels)
{
    if (!rect)
        return E_INVALIDARG;
    if (!panels)
        return E_POINTER;
    *panels = nullptr;
    const auto renc = m_host->Renc();
    if (!renc)
        return NotOpen();
    double north = 0.0, south = 0.0, east = 0.0, west = 0.0;
    HRESULT hr = rect->get_LatN(&north);
    if (SUCCEEDED(hr))
        hr = rect->get_LatS(&south);
    if (SUCCEEDED(hr))
        hr = rect->get_LonE(&east);
    if (SUCCEEDED(hr))
        hr = rect->get_LonW(&west);
    if (FAILED(hr))
        return hr;
    return GuardedQuery([&] {
        const pvc::CGeoRect area = pvc::CGeoRect::FromAngles(north, south, east, west);
        return FilteredPanels(renc->PanelsInGeoRect(area), scaleMin, scaleMax, panels);
    });
}

HRESULT CRasManager::PanelsAtPoint(double lat, double lon, int32_t scaleMin, int32_t scaleMax,
                                   IRasChartPanelIdentifiers** panels)
{
    if (!panels)
        return E_POINTER;
    *panels = nullptr;
    const auto renc = m_host->Renc();
    if (!renc)
        return NotOpen();
    return GuardedQuery([&] {
        return FilteredPanels(renc->PanelsAtPoint(pvc::CGeoPoint(lat, lon)), scaleMin, scaleMax, panels);
    });
}

HRESULT CRasManager::SetManualWGS84Shift(IRasChartPanelIdentifier* panelid, IGeoPoint* shift, VARIANT_BOOL isSet)
{
    const CRasChartPanelIdentifier* identifier = atlx::Resolve<CRasChartPanelIdentifier>(panelid);
    if (!identifier)
        return E_INVALIDARG;
    const CGeoPoint* point = atlx::Resolve<CGeoPoint>(shift);
    if (!point)
        return E_INVALIDARG;
    const auto renc = m_host->Renc();
    if (!renc)
        return NotOpen();
    return GuardedComMethod(CLSID_RasManager, IID_NULL, kRasManagerUnit, kLineSetShift, ComErrorText::OneLine,
                            DISP_E_EXCEPTION, [&] {
                                // A panel that takes no shift, or settings that cannot be
                                // written, change nothing; the store logs the latter.
                                renc->SetManualShift(identifier->Value(), point->GetPosition(),
                                                     isSet != 0 ? 1 : 0);
                                return S_OK;
                            });
}

HRESULT CRasManager::RunInstaller(SInstaller& installer, const std::wstring& programPath)
{
    try {
        env::Guarded(kRasManagerUnit, kLineRunInstaller, [&] {
            // A launcher is kept for the manager's life, but a call naming
            // another folder gets one for the program found there.
            if (!installer.application || installer.programPath != programPath) {
                installer.application =
                    std::make_unique<winx::CChildApplication>(programPath, std::vector<std::wstring>{}, std::wstring());
                installer.programPath = programPath;
            }
        });
        if (installer.application->Activate())
            return E_FAIL;
        env::Guarded(kRasManagerUnit, kLineRunInstaller, [&] {
            // The store folder is its own argument, without its trailing separator.
            std::wstring folder = file::AddTrailingBackslash(m_folder);
            folder.pop_back();
            installer.application->Start({L"-r", folder});
            installer.application->Activate();
        });
    } catch (const env::CExceptionBase&) {
        env::TakeContextTrail(env::ThreadContextTrail());
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CRasManager::RunInstallApplication(SInstaller& installer, BSTR folder, const wchar_t* programName)
{
    if (IsNotOpen())
        return NotOpen();
    if (!m_library)
        return ReportComError(CLSID_RasManager, std::wstring(kNotCreated), IID_NULL, DISP_E_EXCEPTION);
    return RunInstaller(installer, file::AddTrailingBackslash(FromBstr(folder)) + programName);
}

HRESULT CRasManager::RunInstallApplicationARCS(BSTR folder)
{
    return RunInstallApplication(m_arcs, folder, kArcsProgram);
}

HRESULT CRasManager::RunInstallApplicationBSB(BSTR folder)
{
    return RunInstallApplication(m_bsb, folder, kBsbProgram);
}

HRESULT CRasManager::IsValidRasFolder(BSTR path, VARIANT_BOOL* valid)
{
    if (!valid)
        return E_POINTER;
    bool isRenc = false;
    try {
        isRenc = StoreFolder(path).IsRenc();
    } catch (...) {
        isRenc = false;
    }
    *valid = isRenc ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CRasManager::CreateRasFolder(BSTR path)
{
    return GuardedComMethod(CLSID_RasManager, IID_NULL, kRasManagerUnit, kLineCreate, ComErrorText::Problem,
                            DISP_E_EXCEPTION, [&] {
                                StoreFolder(path).Create();
                                return S_OK;
                            });
}

} // namespace chartcom
