// The VPF side of an S57Draw over a VPFManager of this server: what the
// draw object's VPF drawing takes from the manager (its open VENC, the VPF
// presentation library of its last OpenVenc and its iterator guide), and
// the manager's waiting list for a draw object given the manager before a
// VENC is open. The source holds the manager, so a draw object's VPF draw
// can leave the waiting list while it goes away.
//
// The selection-changed report is the draw object's own: the manager's
// guide reports a change (a VENC notification, or a Use flag set through
// the guide object) until one draw object takes a snapshot, so a second
// draw object on the same manager also compares the guide with the
// selection it took last.
#pragma once

#include "com/S57Draw.h"

#include <plat/com/ComPtr.h>
#include <vpf/IteratorGuide.h>

#include <memory>

namespace chartcom {

class CVPFManager;

class CS57DrawVpfManagerSource : public IVpfDrawSource {
public:
    // The manager is the implementation behind held.
    CS57DrawVpfManagerSource(plat::com::CComPtr<IVPFManager> held, CVPFManager& manager);
    ~CS57DrawVpfManagerSource() override;

    std::shared_ptr<vpf::CVenc> DrawVenc() const override;
    // Null before the manager's first OpenVenc.
    std::shared_ptr<vpf::CPresentationLibrary> DrawPresentationLibrary() const override;
    vpf::CIteratorGuide DrawSelection() const override;
    bool TakeSelectionChanged() override;
    void WaitForVenc(qvx::CSubscriber<vpf::CVenc>* subscriber) override;
    void StopWaiting(qvx::CSubscriber<vpf::CVenc>* subscriber) override;

    const CVPFManager& Manager() const { return m_manager; }

private:
    plat::com::CComPtr<IVPFManager> m_held;
    CVPFManager& m_manager;
    vpf::CIteratorGuide m_taken;
};

} // namespace chartcom
