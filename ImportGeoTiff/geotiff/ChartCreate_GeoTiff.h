// One chart of the raster store made from GeoTIFF panel images: a single
// image, or the panels of one chart of a GML panel file. Constructing the
// object does the whole conversion: each image is opened as reduced tiles,
// placed in the chart raster, georeferenced, its colours reduced into the
// chart palette, and the chart written as "<output folder><chart name>.ras"
// by the chart writer. The object is destroyed right after.
#pragma once

#include "geotiff/ChartCreate_GeotiffBase.h"
#include "geotiff/GeoTiffPanel.h"

#include <gdix/ChartPalette.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvx {
class CProgressMonitor;
}

namespace ras {

class CGeoTiffTiles;
class CCreateBufferGeoTiff;

class CChartCreate_GeoTiff : public CChartCreate_GeoTiffBase {
public:
    // One image of the chart: its placement with its reduced tiles and its
    // pixel buffer.
    struct CInputPanel : SPanelPlacement {
        std::shared_ptr<CGeoTiffTiles> tiles;
        std::shared_ptr<CCreateBufferGeoTiff> buffer;
    };

    // Makes the chart from the panels (in panel-number order) at the
    // maximum resolution (dots per inch). Every failure leaves as an env
    // exception with its context trail, among them the writer's refusal
    // of the chart: env::CExceptionUser "Chart writer refused the chart"
    // with the reason as detail.
    CChartCreate_GeoTiff(qvx::CProgressMonitor& monitor, const std::wstring& chartName,
                         const std::wstring& outputFolder, const std::vector<CGeoTiffPanel>& panels,
                         int32_t maximumDpi);
    ~CChartCreate_GeoTiff() override;

    const std::vector<CInputPanel>& GetInputPanels() const { return m_inputPanels; }
    const gdix::CChartPalette& GetChartPalette() const { return m_chartPalette; }

    // --- the writer's hooks answered here
    void GetImageSize(int32_t& width, int32_t& height) override;
    void GetPanelOutline(int panel, int subPanel, std::vector<plat::gdi::Point>& outline) override;
    std::wstring GetTitle() override;
    CNativeFormat GetNativeFormat() override { return CNativeFormat(CNativeFormat::GeoTIFF); }
    void GetSubPanelCounts(std::vector<int32_t>& counts) override;
    bool GetOutputFolder(std::wstring& folder, const std::wstring& chartName) override;
    void StartProgress(int steps, const std::wstring& chartName) override;
    bool OnTileWritten(int32_t tileCount) override;
    // One step of the monitor with the cancellation check.
    void ProgressStep();

    int GetSourcePixelIndex(int32_t x, int32_t y, int32_t dx, int32_t dy) override;
    void BuildPalette() override;
    void CopyPalette(std::vector<uint32_t>& colours) override;
    int32_t GetPanelReduction(int panel) override;

private:
    // The sum of the panels' reduced tile counts: the palette's steps.
    int32_t PaletteSteps() const;

    std::wstring m_outputFolder;
    std::wstring m_name;
    gdix::CChartPalette m_chartPalette;
    qvx::CProgressMonitor& m_monitor;
    std::vector<CInputPanel> m_inputPanels;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

} // namespace ras
