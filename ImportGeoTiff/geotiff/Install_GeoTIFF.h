// The installation of the selected GeoTIFF images into a raster chart store:
// under the store's writer lock, after its version rules, one chart per
// chart key, built in the working folder and moved into the charts folder.
// A chart that fails is reported through the progress monitor and logged,
// and the run goes on with the next; only the store-wide refusals leave Run.
#pragma once

#include "geotiff/GeoTiffPanel.h"

#include <ras/RencFolderName.h>

#include <qvx/CompareNatural.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvx {
class CLogger;
class CProgressMonitor;
} // namespace qvx

class CInstall_GeoTIFF {
public:
    // The panels of one selected image, or of one selected chart of a GML
    // panel file.
    using CImageGroup = std::vector<ras::CGeoTiffPanel>;
    // Chart key -> its panels in panel-number order, keys in natural order.
    using CChartMap = std::map<std::wstring, std::vector<ras::CGeoTiffPanel>, CNaturalOrder>;

    // What every group of a run shares.
    struct SRunContext {
        qvx::CProgressMonitor& monitor;
        ras::CRencFolderName store;
        int32_t maximumDpi = 0;
        // Key -> the image whose chart this run installed under it.
        std::map<std::wstring, std::wstring> installedFrom;
    };

    // Installs the groups in order. Throws env exceptions for a folder that
    // is not a store, a store another writer holds, a read-only store and a
    // store newer than this program; nothing is installed then.
    static void Run(qvx::CProgressMonitor& monitor, const std::vector<CImageGroup>& groups,
                    const ras::CRencFolderName& store, int32_t maximumDpi);
    // The store's version rules: refuses a read-only or newer store,
    // upgrades an older one (logged through the logger).
    static void CheckStore(qvx::CLogger& logger, const ras::CRencFolderName& store);
    // The charts of one group, each failing alone.
    static void InstallGroup(SRunContext& context, const CImageGroup& group);
    static CChartMap GroupByChart(const CImageGroup& group);

    // A key that can name a chart file: not empty, not "." or "..", no "/"
    // and no control character.
    static bool IsSafeChartKey(const std::wstring& key);
};
