// The Manager object of ImportEnc's component server: a client points it at
// a SENC and starts installation and update-service jobs that run on worker
// threads and report through the events of its one connection point; the
// other methods (listing a transmittal's cells, making, touching and
// re-indexing a SENC) do their work on the caller's call. A precondition
// the method tests itself answers its HRESULT with the bare text; a failure
// in the work answers E_FAIL with the full failure text. The error
// information names IManager and the source "ImportEnc.Manager.1".
#pragma once

#include "com/ServerObject.h"

#include <plat/com/Unknown.h>

#include <file/FileName.h>

#include <memory>
#include <string>
#include <vector>

namespace importenc {

class CDownloader;

// The provider's number for the update service: 0, 1 and 2 as they are;
// anything else throws "Unknown ENC provider" (detail "provider(<value>)").
int ToProviderNumber(int provider);

class CManager final : public CServerObject<IManager, IID_IManager, true>,
                       public plat::com::IConnectionPointContainer {
    using Base = CServerObject<IManager, IID_IManager, true>;

public:
    CManager();

    plat::com::HRESULT QueryInterface(const plat::com::GUID& iid, void** object) override
    {
        return Base::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return Base::AddRef(); }
    uint32_t Release() override { return Base::Release(); }

    plat::com::HRESULT InstallTransmittal(plat::com::BSTR sPath) override;
    // A commercial file runs the same job; an encrypted one fails in the reader.
    plat::com::HRESULT InstallCellFile(plat::com::BSTR sCellFilePath, plat::com::VARIANT_BOOL bCommercial) override;
    plat::com::HRESULT EnumCells(plat::com::BSTR sTransmittalPath, ICells** pCells) override;
    // pCells must be a CellsForUpdate object of this server (E_INVALIDARG).
    plat::com::HRESULT InstallCells(plat::com::BSTR sTransmittalPath, ICellsForUpdate* pCells) override;
    plat::com::HRESULT Stop() override;
    plat::com::HRESULT get_SencFolder(plat::com::BSTR* pVal) override;
    plat::com::HRESULT put_SencFolder(plat::com::BSTR newVal) override;
    plat::com::HRESULT get_LineSimplificationTolerance(double* pVal) override;
    plat::com::HRESULT put_LineSimplificationTolerance(double newVal) override;
    plat::com::HRESULT get_Busy(plat::com::VARIANT_BOOL* Busy) override;
    plat::com::HRESULT IsValidSencFolder(plat::com::BSTR sPath, plat::com::VARIANT_BOOL* bRes) override;
    plat::com::HRESULT CreateSencFolder(plat::com::BSTR sPath) override;
    plat::com::HRESULT MetaDataToStore(plat::com::BSTR tag, plat::com::BSTR metadata) override;
    plat::com::HRESULT ReadMetaData(plat::com::BSTR tag, plat::com::BSTR* pmetadata) override;
    plat::com::HRESULT Poke() override;
    plat::com::HRESULT RefreshDirectory() override;
    // Starts the update-service job for the provider; the service's base
    // address is the machine setting "Nydra" of the section "Web".
    plat::com::HRESULT DownloadAndInstall(ENCProvider provider) override;

    plat::com::HRESULT FindConnectionPoint(const plat::com::GUID& iid, plat::com::IConnectionPoint** point) override;

    // The job started last (null before the first start).
    std::shared_ptr<CDownloader> GetCurrentJob() const { return m_job; }

protected:
    ~CManager() override;
    void* FindInterface(const plat::com::GUID& iid) override;

private:
    // The one connection point, for _IManagerEvents; it lives in the Manager
    // and counts its references there.
    class CEventsPoint final : public plat::com::IConnectionPoint {
    public:
        explicit CEventsPoint(CManager& owner) : m_owner(owner) {}
        plat::com::HRESULT QueryInterface(const plat::com::GUID& iid, void** object) override;
        uint32_t AddRef() override { return m_owner.AddRef(); }
        uint32_t Release() override { return m_owner.Release(); }
        plat::com::HRESULT GetConnectionInterface(plat::com::GUID* iid) override;
        plat::com::HRESULT GetConnectionPointContainer(plat::com::IConnectionPointContainer** container) override;
        // The first free place of a list of four that doubles when full;
        // the cookie is the place counted from 1.
        plat::com::HRESULT Advise(plat::com::IUnknown* sink, uint32_t* cookie) override;
        plat::com::HRESULT Unadvise(uint32_t cookie) override;

    private:
        CManager& m_owner;
    };

    enum class EJob { Transmittal, CellFile, SelectedCells };
    plat::com::HRESULT StartInstallation(EJob kind, plat::com::BSTR path, bool commercial, ICellsForUpdate* cells);
    // True, after releasing an ended one, when no job runs.
    bool NoJobRunning();
    plat::com::HRESULT Fail(plat::com::HRESULT hr, const std::wstring& text) const;
    // Runs work, answering E_FAIL with the failure text when it throws.
    template <class Work>
    plat::com::HRESULT Guarded(int line, Work&& work);

    file::CFolderName m_senc;
    std::wstring m_sencText;
    double m_tolerance;
    std::shared_ptr<CDownloader> m_job;
    std::vector<plat::com::IUnknown*> m_sinks;
    CEventsPoint m_point{*this};
};

// The server's Manager class object (creatable, no aggregation).
plat::com::IClassFactory& ManagerClassObject();

} // namespace importenc
