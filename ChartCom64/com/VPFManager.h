// VPFManager, the client's handle on one VENC (the VPF chart store that
// ImportVpf fills): OpenVenc opens a VENC folder, unpacks the built-in VPF
// symbol set into a scoped folder of its own and gives the manager's one
// iterator guide a new guide state on the store; CloseVenc drops the
// manager's reference to the store (the guide state and draw objects keep
// theirs); RunInstallApplication starts "ImportVpf" of a folder with the
// arguments "/v" and the VENC folder. Creatable by its CLSID only (no
// ProgID), not aggregatable.
//
// What the other SDK objects take from a manager they are given (resolved
// with atlx::Resolve<CVPFManager>): the open VENC, the presentation library
// and the iterator guide, each by shared reference, so that a later OpenVenc
// reaches them only through the VENC's publications:
//   - GetVenc: the open VENC (null before the first OpenVenc and after
//     CloseVenc). A draw object subscribes to it (qvx::CSubscriber<vpf::CVenc>)
//     and holds it; the next OpenVenc hands the subscribers of the VENC open
//     then to the new one, which publishes CS_TakenOver to them with itself.
//   - GetPresentationLibrary: the scoped symbol set folder of the last
//     OpenVenc (its PresentationLibrary() is what vpf::CChartDraw draws with).
//   - GetGuide, IsGuideChanged, TakeGuideSnapshot: the live iterator guide;
//     before each drawing a draw object asks IsGuideChanged and, when true,
//     copies GetGuide into its drawing (vpf::CChartDraw::SetIteratorGuide)
//     and calls TakeGuideSnapshot.
//   - AddPendingSubscriber / RemovePendingSubscriber: a draw object given a
//     manager that has no VENC open may wait for one; the next OpenVenc
//     hands the waiting subscribers to the VENC it opens (CS_TakenOver). A
//     waiting subscriber that goes away must remove itself first.
// Everything runs on the manager's apartment thread.
#pragma once

#include "com/Atlx.h"
#include "com/ImporterLauncher.h"
#include "com/VPFIteratorGuide.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>
#include <qvx/Publisher.h>
#include <vpf/IteratorGuide.h>
#include <vpf/Venc.h>

#include <memory>
#include <set>
#include <string>

namespace vpf {
class CScopedSymbologyFolder;
}

namespace chartcom {

class CProgressMonitorErrors;

class CVPFManager
    : public atlx::CCoClassIDLErrorSupport<CVPFManager, IVPFManager, IID_IVPFManager, CLSID_VPFManager> {
public:
    CVPFManager();
    ~CVPFManager() override;
    // Makes the manager's iterator guide object.
    plat::com::HRESULT FinalConstruct();

    // E_INVALIDARG for a null library (or one not of this server), nothing
    // changed; E_FAIL with "Not a valid VPF chart folder" for a folder that
    // is no VENC, the earlier VENC kept open.
    plat::com::HRESULT OpenVenc(ILibrary* library, plat::com::BSTR chartFolder) override;
    // Always S_OK.
    plat::com::HRESULT CloseVenc() override;
    // E_FAIL before a successful OpenVenc, after CloseVenc, after a failed
    // OpenVenc and while a copy runs; E_INVALIDARG with "File not found, "
    // and the program path when the folder has no "ImportVpf".
    plat::com::HRESULT RunInstallApplication(plat::com::BSTR pathToApplication) override;
    // The same object at every call.
    plat::com::HRESULT get_IteratorGuide(IVPFIteratorGuide** guide) override;

    // --- what draw objects and observers take
    std::shared_ptr<vpf::CVenc> GetVenc() const { return m_venc; }
    std::shared_ptr<vpf::CScopedSymbologyFolder> GetPresentationLibrary() const { return m_presentationLibrary; }
    const vpf::CIteratorGuide& GetGuide() const { return m_guideObject->Guide(); }
    bool IsGuideChanged() const { return m_guideObject->IsChanged(); }
    void TakeGuideSnapshot() { m_guideObject->TakeSnapshot(); }
    // The guide object and its current state (null before the first VENC).
    CVPFIteratorGuide& GuideObject() const { return *m_guideObject; }
    std::shared_ptr<CVPFIteratorGuide::CImpl> GuideState() const { return m_guideObject->State(); }

    void AddPendingSubscriber(qvx::CSubscriber<vpf::CVenc>* subscriber) { m_pending.insert(subscriber); }
    void RemovePendingSubscriber(qvx::CSubscriber<vpf::CVenc>* subscriber) { m_pending.erase(subscriber); }
    size_t PendingSubscriberCount() const { return m_pending.size(); }

private:
    // Tests the folder (ending with its separator), opens the VENC, moves
    // the subscribers to it and gives the guide a new state on it.
    void OpenVencFolder(CProgressMonitorErrors& monitor, const std::wstring& folder);

    std::shared_ptr<vpf::CVenc> m_venc;
    std::set<qvx::CSubscriber<vpf::CVenc>*> m_pending;
    std::shared_ptr<vpf::CScopedSymbologyFolder> m_presentationLibrary;
    CImporterLauncher m_installer;
    plat::com::CComPtr<ILibrary> m_library;
    plat::com::CComPtr<IVPFIteratorGuide> m_guide;
    CVPFIteratorGuide* m_guideObject = nullptr; // the object behind m_guide
};

} // namespace chartcom
