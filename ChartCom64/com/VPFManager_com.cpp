#include "com/VPFManager.h"

#include "com/Library.h"
#include "com/ProgressMonitorErrors.h"
#include "com/ReportComError.h"

#include "SymbolSet/ScopedSymbologyFolder.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <plat/com/Variant.h>

#include <utility>
#include <vector>

namespace chartcom {

using namespace plat::com;

namespace {

constexpr const wchar_t* kVpfManagerUnit = L"VPFManager_com.cpp";
constexpr int kVpfLineRunInstaller = 99;
constexpr int kVpfLineFolderScope = 114;
constexpr int kVpfLineNotAVenc = 120;
constexpr int kVpfLineSwapScope = 127;
constexpr int kVpfLineAddScope = 133;
constexpr int kVpfLineOpenScope = 161;
constexpr int kVpfLinePresentationScope = 167;
constexpr int kVpfLineOpen = 173;

constexpr const wchar_t* kVpfOpenScope = L"Attempting to open or create a VENC";
constexpr const wchar_t* kVpfFolderScope = L"Opening VPF chart folder";
constexpr const wchar_t* kVpfOpeningAction = L"Opening VPF Chart Folder";
constexpr const wchar_t* kVpfNotAVenc = L"Not a valid VPF chart folder";
constexpr const wchar_t* kVpfSwapScope = L"Swapping subscribers from previous VPF chart folder";
constexpr const wchar_t* kVpfAddScope = L"Adding subscribers to VPF chart folder";
constexpr const wchar_t* kVpfPresentationScope = L"Creating presentation library";
constexpr const wchar_t* kVpfUnknownOpen = L"Unknown error in OpenVenc";
constexpr const wchar_t* kVpfImporterProgram = L"ImportVpf";
constexpr const wchar_t* kVpfImporterOption = L"/v";

// Subscribers waiting for a VENC, handed over as another VENC's would be.
class CWaitingSubscribers : public qvx::CPublisher<vpf::CVenc> {
public:
    ~CWaitingSubscribers() = default;
};

std::wstring ChartsDetail(const std::wstring& folder) { return L"charts(" + folder + L")"; }

} // namespace

CVPFManager::CVPFManager() = default;

CVPFManager::~CVPFManager()
{
    // The guide goes first, then the VENC, the symbol set, the launcher and
    // the library.
    m_guideObject = nullptr;
    m_guide.Reset();
    m_venc.reset();
    m_presentationLibrary.reset();
    m_installer.Reset();
    m_library.Reset();
}

HRESULT CVPFManager::FinalConstruct()
{
    const HRESULT hr =
        CVPFIteratorGuide::CreateNotAggregated(nullptr, IID_IVPFIteratorGuide, reinterpret_cast<void**>(m_guide.Out()));
    if (FAILED(hr))
        return hr;
    m_guideObject = static_cast<CVPFIteratorGuide*>(m_guide.Get());
    return S_OK;
}

void CVPFManager::OpenVencFolder(CProgressMonitorErrors& monitor, const std::wstring& folder)
{
    env::CContextScope scope(kVpfFolderScope, ChartsDetail(folder), kVpfManagerUnit, kVpfLineFolderScope);
    monitor.Start(2, kVpfOpeningAction);
    monitor.Step(false);
    if (!vpf::CVenc::IsVencFolder(folder))
        throw env::CExceptionUser(kVpfNotAVenc, ChartsDetail(folder), kVpfManagerUnit, kVpfLineNotAVenc);

    std::shared_ptr<vpf::CVenc> previous = std::exchange(m_venc, std::make_shared<vpf::CVenc>(folder));
    if (previous) {
        env::CContextScope swap(kVpfSwapScope, std::wstring(), kVpfManagerUnit, kVpfLineSwapScope);
        m_venc->TakeSubscribers(*previous);
    } else {
        env::CContextScope add(kVpfAddScope, std::wstring(), kVpfManagerUnit, kVpfLineAddScope);
        CWaitingSubscribers waiting;
        for (qvx::CSubscriber<vpf::CVenc>* subscriber : std::exchange(m_pending, {}))
            waiting.Subscribe(subscriber);
        m_venc->TakeSubscribers(waiting);
    }
    monitor.Step(false);
    // The state that goes leaves whichever VENC the takeover left it on.
    m_guideObject->SetState(std::make_shared<CVPFIteratorGuide::CImpl>(m_venc));
    previous.reset();
}

HRESULT CVPFManager::OpenVenc(ILibrary* library, BSTR chartFolder)
{
    if (!library || !atlx::Resolve<CLibrary>(library))
        return E_INVALIDARG;
    const std::wstring folderText = FromBstr(chartFolder);
    CProgressMonitorErrors monitor;
    monitor.AddOperations(1);
    try {
        env::Guarded(kVpfManagerUnit, kVpfLineOpen, [&] {
            env::CContextScope scope(kVpfOpenScope, folderText, kVpfManagerUnit, kVpfLineOpenScope);
            OpenVencFolder(monitor, file::AddTrailingBackslash(folderText));
            env::CContextScope presentation(kVpfPresentationScope, std::wstring(), kVpfManagerUnit,
                                            kVpfLinePresentationScope);
            m_presentationLibrary = std::make_shared<vpf::CScopedSymbologyFolder>();
            m_library = CComPtr<ILibrary>(library);
        });
    } catch (const env::CExceptionBase& e) {
        m_library.Reset();
        return ReportOpenFailure(monitor, e, CLSID_VPFManager, IID_IVPFManager, kVpfUnknownOpen);
    }
    return S_OK;
}

HRESULT CVPFManager::CloseVenc()
{
    m_venc.reset();
    return S_OK;
}

HRESULT CVPFManager::RunInstallApplication(BSTR pathToApplication)
{
    if (!m_venc || !m_library)
        return E_FAIL;
    return m_installer.Run(CLSID_VPFManager, FromBstr(pathToApplication), kVpfImporterProgram, kVpfImporterOption,
                           [&] { return m_venc->Folder(); }, kVpfManagerUnit, kVpfLineRunInstaller);
}

HRESULT CVPFManager::get_IteratorGuide(IVPFIteratorGuide** guide)
{
    if (!guide)
        return E_POINTER;
    *guide = nullptr;
    return m_guide->QueryInterface(IID_IVPFIteratorGuide, reinterpret_cast<void**>(guide));
}

} // namespace chartcom
