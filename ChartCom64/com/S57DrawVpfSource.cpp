/*
 * Hands a draw object the VENC, presentation library and guide of the manager it holds, asking the
 * manager afresh on each call. Its only state of its own is the guide it last reported as changed.
 */
#include "com/S57DrawVpfSource.h"

#include "com/VPFManager.h"

#include "SymbolSet/ScopedSymbologyFolder.h"

#include <utility>

namespace chartcom {

CS57DrawVpfManagerSource::CS57DrawVpfManagerSource(plat::com::CComPtr<IVPFManager> held, CVPFManager& manager)
    : m_held(std::move(held)), m_manager(manager)
{
}

CS57DrawVpfManagerSource::~CS57DrawVpfManagerSource() = default;

std::shared_ptr<vpf::CVenc> CS57DrawVpfManagerSource::DrawVenc() const { return m_manager.GetVenc(); }

std::shared_ptr<vpf::CPresentationLibrary> CS57DrawVpfManagerSource::DrawPresentationLibrary() const
{
    // A null folder gives a null library; the local pointer keeps the folder alive while its
    // library is fetched.
    const std::shared_ptr<vpf::CScopedSymbologyFolder> symbols = m_manager.GetPresentationLibrary();
    return symbols ? symbols->PresentationLibrary() : nullptr;
}

vpf::CIteratorGuide CS57DrawVpfManagerSource::DrawSelection() const { return m_manager.GetGuide(); }

bool CS57DrawVpfManagerSource::TakeSelectionChanged()
{
    const vpf::CIteratorGuide& guide = m_manager.GetGuide();
    // Differing database counts settle the matter before the guides themselves are compared.
    const bool changed = m_manager.IsGuideChanged() || guide.Databases().size() != m_taken.Databases().size() ||
                         !(guide == m_taken);
    if (changed) {
        m_manager.TakeGuideSnapshot();
        // Copied only on a change, so the next call compares against the selection just reported.
        m_taken = guide;
    }
    return changed;
}

void CS57DrawVpfManagerSource::WaitForVenc(qvx::CSubscriber<vpf::CVenc>* subscriber)
{
    m_manager.AddPendingSubscriber(subscriber);
}

void CS57DrawVpfManagerSource::StopWaiting(qvx::CSubscriber<vpf::CVenc>* subscriber)
{
    m_manager.RemovePendingSubscriber(subscriber);
}

} // namespace chartcom
