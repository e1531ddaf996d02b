// VPFIteratorGuide, the selection of what of a VENC is drawn and queried: the
// databases, their libraries and the libraries' coverages, each with a Use
// flag, walked by clients through the guide and its three use objects. A
// VPFManager makes its one guide object when it is made; each successful
// OpenVenc gives the guide a new guide state (CImpl) built on the VENC
// opened, and the state that goes is discarded: it leaves the VENC it was
// subscribed to and empties its guide, so that nothing of a replaced store
// is drawn, queried or reported again.
//
// The guide state subscribes to its VENC: a change of the store (change
// kind 1) or another VENC taking over the subscribers (kind 3) rebuilds the
// guide with the use flags carried over by name, a VENC going away (kind 2)
// empties it; then the state publishes itself to the catalogue observers.
//
// Use objects hold the guide state they were made from (a counted
// reference) and the names of their entry, never a pointer into the guide:
// every access looks the entry up again, so every use object of one entry
// reads and writes the same flag, a use object kept across a rebuild keeps
// working, and one whose entry vanished (a rebuild without it, a VENC that
// went away, a replaced state) reads not in use, counts 0 and ignores puts.
#pragma once

#include "com/Atlx.h"

#include <ChartCom64.h>

#include <qvx/Publisher.h>
#include <vpf/IteratorGuide.h>
#include <vpf/Venc.h>

#include <memory>
#include <string>

namespace chartcom {

struct SVPFGuideEntry;

class CVPFIteratorGuide
    : public atlx::CCoClassNoIDL<CVPFIteratorGuide, IVPFIteratorGuide, IID_IVPFIteratorGuide, CLSID_VPFIteratorGuide> {
public:
    // The guide state of one VENC.
    class CImpl : public qvx::CPublisher<CImpl>, public qvx::CSubscriber<vpf::CVenc> {
    public:
        // Builds the guide of the VENC with the default use flags and
        // subscribes to it.
        explicit CImpl(std::shared_ptr<vpf::CVenc> venc);
        ~CImpl() override;
        CImpl(const CImpl&) = delete;
        CImpl& operator=(const CImpl&) = delete;

        // A change of the VENC it is subscribed to (after a takeover, the
        // VENC that took it over).
        void OnPublished(vpf::CVenc& venc) override;

        // Leaves the VENC for good and empties the guide; it never
        // publishes again. The guide object discards the state it replaces.
        void Discard();
        bool IsDiscarded() const { return m_discarded; }

        vpf::CIteratorGuide& Guide() { return m_guide; }
        const vpf::CIteratorGuide& Guide() const { return m_guide; }
        // The VENC it is subscribed to; null once discarded.
        const std::shared_ptr<vpf::CVenc>& Venc() const { return m_venc; }
        // Set by every VENC notification, cleared by a draw's snapshot.
        bool IsChanged() const { return m_changed; }
        void ClearChanged() { m_changed = false; }

    private:
        void Leave();

        std::shared_ptr<vpf::CVenc> m_venc;
        vpf::CIteratorGuide m_guide;
        bool m_changed = false;
        bool m_discarded = false;
    };

    ~CVPFIteratorGuide() override;

    // Before the manager's first successful OpenVenc the guide is empty.
    plat::com::HRESULT get_Item(plat::com::VARIANT index, IVPFIteratorGuide_DatabaseUse** item) override;
    plat::com::HRESULT get_Count(int32_t* count) override;
    plat::com::HRESULT get__NewEnum(plat::com::IUnknown** enumerator) override;

    // The current guide state; null before the first VENC.
    const std::shared_ptr<CImpl>& State() const { return m_state; }
    // Replaces the guide state as a whole; the previous one is discarded.
    void SetState(std::shared_ptr<CImpl> state);

    // What a draw object uses (through CVPFManager): the live guide (an
    // empty one without a state); whether the guide changed since the last
    // snapshot (a VENC notification, or a guide that differs from the
    // snapshot); and taking the snapshot.
    const vpf::CIteratorGuide& Guide() const;
    bool IsChanged() const;
    void TakeSnapshot();

private:
    // The names above the databases: the state alone.
    SVPFGuideEntry RootEntry() const;

    std::shared_ptr<CImpl> m_state;
    vpf::CIteratorGuide m_snapshot;
};

// Where a use object's entry stands: the guide state and the names down to
// it (library and coverage empty above their level).
struct SVPFGuideEntry {
    std::shared_ptr<CVPFIteratorGuide::CImpl> state;
    std::wstring database;
    std::wstring library;
    std::wstring coverage;

    // The entries of those names in the state's guide now, or null.
    vpf::CIteratorGuide::CDatabaseUse* Database() const;
    vpf::CIteratorGuide::CLibraryUse* Library() const;
    vpf::CIteratorGuide::CCoverageUse* Coverage() const;
};

class CVPFIteratorGuide_DatabaseUse
    : public atlx::CCoClassNoIDL<CVPFIteratorGuide_DatabaseUse, IVPFIteratorGuide_DatabaseUse,
                                 IID_IVPFIteratorGuide_DatabaseUse, CLSID_VPFIteratorGuide_DatabaseUse> {
public:
    plat::com::HRESULT get_Item(plat::com::VARIANT index, IVPFIteratorGuide_LibraryUse** item) override;
    plat::com::HRESULT get_Count(int32_t* count) override;
    plat::com::HRESULT get_Name(plat::com::BSTR* name) override;
    plat::com::HRESULT get__NewEnum(plat::com::IUnknown** enumerator) override;
    plat::com::HRESULT get_Use(plat::com::VARIANT_BOOL* use) override;
    plat::com::HRESULT put_Use(plat::com::VARIANT_BOOL use) override;

    void SetEntry(SVPFGuideEntry entry) { m_entry = std::move(entry); }
    const SVPFGuideEntry& Entry() const { return m_entry; }

private:
    SVPFGuideEntry m_entry;
};

class CVPFIteratorGuide_LibraryUse
    : public atlx::CCoClassNoIDL<CVPFIteratorGuide_LibraryUse, IVPFIteratorGuide_LibraryUse,
                                 IID_IVPFIteratorGuide_LibraryUse, CLSID_VPFIteratorGuide_LibraryUse> {
public:
    plat::com::HRESULT get_Item(plat::com::VARIANT index, IVPFIteratorGuide_CoverageUse** item) override;
    plat::com::HRESULT get_Count(int32_t* count) override;
    plat::com::HRESULT get_Name(plat::com::BSTR* name) override;
    plat::com::HRESULT get__NewEnum(plat::com::IUnknown** enumerator) override;
    plat::com::HRESULT get_Use(plat::com::VARIANT_BOOL* use) override;
    plat::com::HRESULT put_Use(plat::com::VARIANT_BOOL use) override;
    // The library's extent; an empty rectangle once the entry vanished.
    plat::com::HRESULT get_Extent(IGeoRect** extent) override;

    void SetEntry(SVPFGuideEntry entry) { m_entry = std::move(entry); }
    const SVPFGuideEntry& Entry() const { return m_entry; }

private:
    SVPFGuideEntry m_entry;
};

class CVPFIteratorGuide_CoverageUse
    : public atlx::CCoClassNoIDL<CVPFIteratorGuide_CoverageUse, IVPFIteratorGuide_CoverageUse,
                                 IID_IVPFIteratorGuide_CoverageUse, CLSID_VPFIteratorGuide_CoverageUse> {
public:
    plat::com::HRESULT get_Name(plat::com::BSTR* name) override;
    plat::com::HRESULT get_Description(plat::com::BSTR* description) override;
    plat::com::HRESULT get_Use(plat::com::VARIANT_BOOL* use) override;
    plat::com::HRESULT put_Use(plat::com::VARIANT_BOOL use) override;
    // -1 once the entry vanished.
    plat::com::HRESULT get_TopologicalLevel(int32_t* level) override;

    void SetEntry(SVPFGuideEntry entry) { m_entry = std::move(entry); }
    const SVPFGuideEntry& Entry() const { return m_entry; }

private:
    SVPFGuideEntry m_entry;
};

} // namespace chartcom
