// RasManager, the client's handle on one raster chart store (RENC): it opens
// a store folder through its store host, lists the charts, hands out chart,
// panel and notice records (RasValues.h), finds panels by rectangle or
// position within a scale range, sets a panel's manual WGS84 shift, creates
// and tests store folders and starts the two raster importers. The host
// lives as long as the manager; a failed open keeps the host's earlier
// state but drops the library reference, after which the importers are not
// started ("Manager not created correctly").
#pragma once

#include "com/Atlx.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>
#include <ras/RencHost.h>

#include <memory>
#include <string>

namespace winx {
class CChildApplication;
}

namespace chartcom {

class CRasManager
    : public atlx::CCoClassIDLErrorSupport<CRasManager, IRasManager, IID_IRasManager, CLSID_RasManager> {
public:
    CRasManager();
    ~CRasManager() override;

    plat::com::HRESULT OpenRasFolder(ILibrary* library, plat::com::BSTR path) override;
    plat::com::HRESULT get_Charts(IRasCharts** charts) override;
    plat::com::HRESULT ChartInfo(plat::com::BSTR chart, IRasChartInfo** info) override;
    plat::com::HRESULT PanelInfo(IRasChartPanelIdentifier* panelid, IRasPanelInfo** info) override;
    plat::com::HRESULT get_NoticesToMarinersLatestUpdate(double* date) override;
    plat::com::HRESULT get_GeneralNoticesToMariners(IRasNoticesToMariners** notices) override;
    plat::com::HRESULT PanelsInGeoRect(IGeoRect* rect, int32_t scaleMin, int32_t scaleMax,
                                       IRasChartPanelIdentifiers** panels) override;
    plat::com::HRESULT PanelsAtPoint(double lat, double lon, int32_t scaleMin, int32_t scaleMax,
                                     IRasChartPanelIdentifiers** panels) override;
    plat::com::HRESULT SetManualWGS84Shift(IRasChartPanelIdentifier* panelid, IGeoPoint* shift,
                                           plat::com::VARIANT_BOOL isSet) override;
    plat::com::HRESULT RunInstallApplicationARCS(plat::com::BSTR folder) override;
    plat::com::HRESULT RunInstallApplicationBSB(plat::com::BSTR folder) override;
    plat::com::HRESULT IsValidRasFolder(plat::com::BSTR path, plat::com::VARIANT_BOOL* valid) override;
    plat::com::HRESULT CreateRasFolder(plat::com::BSTR path) override;

    bool IsNotOpen() const { return !m_host->Renc(); }
    // The host, shared with the draw objects and catalogue observers.
    const std::shared_ptr<ras::CRencHost>& Host() const { return m_host; }

private:
    plat::com::HRESULT NotOpen() const;
    // An importer's launcher and the program path it was made for.
    struct SInstaller {
        std::unique_ptr<winx::CChildApplication> application;
        std::wstring programPath;
    };
    plat::com::HRESULT RunInstaller(SInstaller& installer, const std::wstring& programPath);
    plat::com::HRESULT RunInstallApplication(SInstaller& installer, plat::com::BSTR folder,
                                             const wchar_t* programName);

    std::wstring m_folder;
    SInstaller m_bsb;
    SInstaller m_arcs;
    std::shared_ptr<ras::CRencHost> m_host;
    plat::com::CComPtr<ILibrary> m_library;
};

} // namespace chartcom
