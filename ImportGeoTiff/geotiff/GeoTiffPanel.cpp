/*
 * Turns image files into panel descriptors by opening each one briefly and copying what later
 * steps need. A single image describes itself, whereas the records of a GML file name their images
 * by chart and panel number and add names, boundary and sheet position. Both constructors go
 * through the same image reading, so an image that cannot be opened makes the whole call throw.
 */
#include "geotiff/GeoTiffPanel.h"

#include "geotiff/GeoTiffFile.h"

#include <dag/HorizontalDatum.h>
#include <dag/LatLonFmtGrid.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <plat/Text.h>

#include <cmath>

namespace ras {

namespace {

const wchar_t* const kGeoTiffPanelSource = L"GeoTiffPanel.cpp";
constexpr int kGeoTiffPanelMissingLine = 27;

} // namespace

void CGeoTiffPanel::ReadImage(const std::wstring& path)
{
    // The opening is lenient and accepts either coordinate model, so datum and grid may come out
    // empty. Layout errors and a missing transform still throw.
    const geotiff::CGeoTiffFile image(path, false, false, geotiff::CGeoTiffFile::ModelAny);
    m_path = path;
    m_datum = image.CreateDatum();
    m_grid = image.CreateGrid();
    m_transform = image.m_transform;
    m_width = image.m_nSizeX;
    m_height = image.m_nSizeY;
}

CGeoTiffPanel::CGeoTiffPanel(const std::wstring& path)
{
    ReadImage(path);
    m_chartNumber = plat::text::ToUpper(file::CFileName(path).GetTitle());
}

CGeoTiffPanel::CGeoTiffPanel(const std::wstring& path, const geotiff::SCarisGmlPanel& panel, uint32_t dpi)
{
    ReadImage(path);
    m_panelName = panel.PanelName;
    m_chartNumber = panel.ChartNumber;
    m_panelNumber = panel.PanelNumber;
    m_boundary = panel.Boundary;
    // The extent is grown point by point from an empty rectangle, so a record without a boundary
    // leaves it empty.
    for (const pvc::CGeoPoint& point : m_boundary)
        m_extent = m_extent.UnionPoint(point);
    // The sheet position is in metres: 0.5 m at 300 DPI is 0.5 / 0.0254 * 300 = 5905.5, cut to
    // 5905 pixels.
    m_x = static_cast<int32_t>(std::trunc(panel.PanelPos.first / 0.0254 * dpi));
    m_y = static_cast<int32_t>(std::trunc(panel.PanelPos.second / 0.0254 * dpi));
}

CGeoTiffPanel GetGeoTiffPanel(const std::wstring& path)
{
    return CGeoTiffPanel(path);
}

std::vector<CGeoTiffPanel> GetGmlChartPanels(const std::wstring& gmlPath, const std::wstring& chartNumber)
{
    const std::vector<geotiff::SCarisGmlPanel> records = geotiff::ReadCarisGmlPanels(gmlPath);
    const std::wstring filter = plat::text::ToUpper(chartNumber);
    const std::wstring folder = file::CFileName(gmlPath).GetFolderName().AsString();
    std::vector<CGeoTiffPanel> panels;
    uint32_t dpi = 0;
    for (const geotiff::SCarisGmlPanel& record : records) {
        if (!filter.empty() && plat::text::ToUpper(record.ChartNumber) != filter)
            continue;
        const std::wstring path = folder + record.ChartNumber + L"_" + std::to_wstring(record.PanelNumber) + L".tif";
        if (!file::CFileName(path).Exists())
            throw env::CExceptionUser(L"Can't find geotiff file", env::FormatNamedValue(L"fn", path),
                                      kGeoTiffPanelSource, kGeoTiffPanelMissingLine);
        // Zero means not read yet. The first matching image sets the resolution for all panels, so
        // their positions share one pixel grid.
        if (dpi == 0)
            dpi = static_cast<uint32_t>(
                std::max(0, geotiff::CGeoTiffFile(path, false, false, geotiff::CGeoTiffFile::ModelAny).m_nDPI));
        panels.emplace_back(path, record, dpi);
    }
    return panels;
}

std::vector<CGeoTiffPanel> GetGmlPanels(const std::wstring& gmlPath)
{
    return GetGmlChartPanels(gmlPath, L"");
}

std::wstring GetChartNameFromFile(const std::wstring& path)
{
    const std::wstring title = file::CFileName(path).GetTitle();
    const size_t underscore = title.find(L'_');
    // "1234_2" gives "1234"; a title without an underscore is returned whole.
    return underscore == std::wstring::npos ? title : title.substr(0, underscore);
}

} // namespace ras
