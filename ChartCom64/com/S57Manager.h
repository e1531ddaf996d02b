// S57Manager, the client's handle on one SENC: it opens the SENC with the
// presentation libraries it is drawn with and, when asked, a world vector
// shoreline (a second, read-only SENC or a single shoreline file), lists the
// products and cells, describes a cell, finds features and hands out their
// details and geometry (S57Features.h), tests and creates SENC folders and
// starts the ENC importer for its SENC.
//
// The SENCs, the shoreline file and the presentation libraries are held by
// shared pointer: the draw objects, observers and queries given the manager
// take the same objects, so they see its later opens and closes through the
// SENC's own notifications. A failed open drops the library reference, after
// which the importer is not started until an open succeeds.
#pragma once

#include "com/Atlx.h"
#include "com/ImporterLauncher.h"
#include "com/S57ManagerInitialisationData.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>
#include <s57/model/Feature.h>

#include <memory>
#include <string>

namespace cvc {
class CDirectory;
}
namespace s57 {
class CFeature;
class CPresentationLibraries;
class CSenc;
struct SCellIdentifier;
struct SFeatureIdentifier;
} // namespace s57

namespace chartcom {

class CS57Manager
    : public atlx::CCoClassIDLErrorSupport<CS57Manager, IS57Manager, IID_IS57Manager, CLSID_S57Manager> {
public:
    CS57Manager();
    ~CS57Manager() override;

    plat::com::HRESULT OpenSenc(ILibrary* library, plat::com::BSTR sencFolder) override;
    // Closes the SENC and the shoreline; the libraries and the library
    // reference stay. Always S_OK.
    plat::com::HRESULT CloseSenc() override;
    plat::com::HRESULT get_UnusedCells(IS57CellIdentifiers** cells) override;
    // In the order of the product-and-usage key.
    plat::com::HRESULT get_InstalledProducts(IS57ProductAndUsages** products) override;
    // The cells of the usages whose extent meets the rectangle, in cell
    // identifier order; E_INVALIDARG for a null collection or rectangle.
    plat::com::HRESULT Cells(IS57ProductAndUsages* usages, IGeoRect* rect, IS57CellIdentifiers** cells) override;
    // E_INVALIDARG for a cell that is not in the SENC.
    plat::com::HRESULT CellInfo(IS57CellIdentifier* cellId, IS57CellInfo** info) override;
    // E_INVALIDARG for a feature that is not found.
    plat::com::HRESULT ObjectClass(IS57FeatureIdentifier* fid, IS57ObjectClass** objectClass) override;
    // FG_Unknown for a feature that is not found.
    plat::com::HRESULT Geometry(IS57FeatureIdentifier* fid, S57FeatureGeometry* geometry) override;
    // S_OK and null for a feature not found or of another geometry.
    plat::com::HRESULT FeatureInfo(IS57FeatureIdentifier* fid, IS57FeatureInfo** info) override;
    plat::com::HRESULT FeatureInfoPoint(IS57FeatureIdentifier* fid, IS57FeaturePoint** info) override;
    plat::com::HRESULT FeatureInfoLine(IS57FeatureIdentifier* fid, IS57FeatureLine** info) override;
    plat::com::HRESULT FeatureInfoArea(IS57FeatureIdentifier* fid, IS57FeatureArea** info) override;
    plat::com::HRESULT FeatureInfoSounding(IS57FeatureIdentifier* fid, IS57FeatureSounding** info) override;
    // Starts "ImportEnc" of the folder with the arguments "/s" and the SENC
    // folder; E_FAIL before a successful open and while a copy runs,
    // E_INVALIDARG with "File not found, <path>" without the program.
    plat::com::HRESULT RunInstallApplication(plat::com::BSTR pathToApplication) override;
    plat::com::HRESULT OpenSenc2(ILibrary* library, IS57ManagerInitialisationData* data) override;
    plat::com::HRESULT OpenSencAndWVS(ILibrary* library, plat::com::BSTR sencFolder,
                                      plat::com::BSTR wvsFileOrFolder) override;
    plat::com::HRESULT IsValidSencFolder(plat::com::BSTR path, plat::com::VARIANT_BOOL* result) override;
    // A new SENC folder with its certificates; DISP_E_EXCEPTION with the
    // problem text when it cannot be made (a folder that is a SENC already).
    plat::com::HRESULT CreateSencFolder(plat::com::BSTR path) override;

    // What the other S-57 objects take from the manager.
    const std::shared_ptr<s57::CSenc>& Senc() const { return m_senc; }
    const std::shared_ptr<s57::CSenc>& WvsSenc() const { return m_wvsSenc; }
    const std::shared_ptr<const cvc::CDirectory>& WvsDirectory() const { return m_wvsDirectory; }
    // Null before the first open.
    const std::shared_ptr<s57::CPresentationLibraries>& PresentationLibraries() const { return m_libraries; }

private:
    plat::com::HRESULT OpenSencImpl(ILibrary* library, const CS57ManagerInitialisationData::SValues& values);
    void OpenWvs(const std::wstring& path);
    // Runs found(feature, cell) on the feature while its cell is held
    // loaded; false when the SENC has no such feature.
    template <class Found>
    bool WithFeature(IS57FeatureIdentifier* fid, Found&& found);
    // The feature's geometry form T (of feature class F) when its geometry
    // is the wanted one, else null; the common part of FeatureInfoPoint,
    // FeatureInfoLine, FeatureInfoArea and FeatureInfoSounding.
    template <class T, class F, class Itf>
    plat::com::HRESULT FeatureGeometryForm(IS57FeatureIdentifier* fid, s57::S57FeatureGeometry wanted,
                                           const plat::com::GUID& iid, Itf** info);

    std::shared_ptr<s57::CSenc> m_senc;
    std::shared_ptr<s57::CPresentationLibraries> m_libraries;
    CImporterLauncher m_installer;
    std::shared_ptr<s57::CSenc> m_wvsSenc;
    std::shared_ptr<const cvc::CDirectory> m_wvsDirectory;
    plat::com::CComPtr<ILibrary> m_library;
};

} // namespace chartcom
