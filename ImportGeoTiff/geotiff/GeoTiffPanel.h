// Panel descriptors: one per GeoTIFF image the wizard selects, holding what
// the chart creation needs without reopening the image. A single image is
// its own chart; the panels of a GML panel file are the images
// "<chart number>_<panel number>.tif" beside it.
#pragma once

#include "geotiff/AffineTransform.h"
#include "geotiff/ReadCarisGml.h"

#include <pvc/GeoPoint.h>
#include <pvc/GeoRect.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dag {
class CHorDatum;
class CLatLonFmtGrid;
} // namespace dag

namespace ras {

class CGeoTiffPanel {
public:
    CGeoTiffPanel() = default;
    // A single image: chart number its title in upper case, panel 0.
    explicit CGeoTiffPanel(const std::wstring& path);
    // A panel of a GML file; its sheet position through the resolution.
    CGeoTiffPanel(const std::wstring& path, const geotiff::SCarisGmlPanel& panel, uint32_t dpi);

    std::wstring m_panelName;
    std::wstring m_chartNumber;
    int32_t m_panelNumber = 0;
    pvc::CGeoRect m_extent;
    std::vector<pvc::CGeoPoint> m_boundary;
    int32_t m_x = 0, m_y = 0;
    int32_t m_width = 0, m_height = 0;
    std::wstring m_path;
    std::shared_ptr<const dag::CHorDatum> m_datum;
    std::shared_ptr<dag::CLatLonFmtGrid> m_grid;
    geotiff::CAffineTransform m_transform;

private:
    void ReadImage(const std::wstring& path);
};

CGeoTiffPanel GetGeoTiffPanel(const std::wstring& path);
// The panels of the GML file whose chart number equals the filter (case
// ignored; every panel for an empty filter), in the file's sorted order.
// Throws env::CExceptionUser "Can't find geotiff file" when a listed image
// is missing; nothing is returned then.
std::vector<CGeoTiffPanel> GetGmlChartPanels(const std::wstring& gmlPath, const std::wstring& chartNumber);
std::vector<CGeoTiffPanel> GetGmlPanels(const std::wstring& gmlPath);
// The file's title up to its first "_".
std::wstring GetChartNameFromFile(const std::wstring& path);

} // namespace ras
