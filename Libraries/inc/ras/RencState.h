// The one implementation of an opened raster store (Renc.h): what the SDK
// reads once per opening of a store folder. It is never patched when the
// store changes on disk; the host builds a new state and replaces the old
// one as a whole, and users holding the old one keep it until they let go.
//
// Construction refuses a folder without a readable marker ("Not a valid
// Raster chart folder") and a store written by a later version of the
// importers (store version above 2). Only the manual shifts held in the stub
// data, the chart cache and the subscribers change afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <ras/ChartDataCache.h>
#include <ras/ChartDirectory.h>
#include <ras/PanelDirectory.h>
#include <ras/Renc.h>
#include <ras/RencFolderName.h>

namespace ras {

class CGeneralNoticesToMariners;

class CRencState : public CRenc {
public:
    // The store version this program reads.
    static constexpr int32_t kHighestReadableVersion = 2;

    // Throws env::CExceptionUser for a folder that is no store or a store of
    // a later version; the readers' exceptions for an unreadable directory
    // or notices file.
    explicit CRencState(const CRencFolderName& folder);
    ~CRencState() override;

    const CChartDirectory& ChartDirectory() const override { return m_chartDirectory; }
    const CPanelDirectory& PanelDirectory() const override { return m_panelDirectory; }
    std::shared_ptr<CGeneralNoticesToMariners> GeneralNoticesToMariners(CNativeFormat kind) override;
    // Throws env::CExceptionUser "This chart is not in the Raster chart
    // folder" for a chart the directory does not hold, and what opening the
    // chart throws.
    CChartDataHandle LoadChart(const std::wstring& identifier) override;
    bool SetManualWGS84Shift(const pvc::CChartPanelIdentifier& panel, const pvc::CGeoPoint& shift,
                             int32_t isSet) override;

    const CRencFolderName& Folder() const { return m_folder; }
    const CChartDataCache& Cache() const { return m_cache; }

private:
    CRencFolderName m_folder;
    CChartDirectory m_chartDirectory;
    CPanelDirectory m_panelDirectory;
    CChartDataCache m_cache;
    std::map<int32_t, std::shared_ptr<CGeneralNoticesToMariners>> m_notices;
};

} // namespace ras
