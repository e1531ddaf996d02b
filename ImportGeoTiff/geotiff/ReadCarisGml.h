// GML panel files: the panels of one or more charts delivered as separate
// GeoTIFF images, each with its chart and panel number, name, boundary and
// position on the chart sheet.
#pragma once

#include <pvc/GeoPoint.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace geotiff {

// The panel files' own namespace and the OGC one.
inline constexpr const wchar_t* kCarisGmlNamespace = L"http://www.caris.com/gml";
inline constexpr const wchar_t* kOgcGmlNamespace = L"http://www.opengis.net/gml";

struct SCarisGmlPanel {
    std::wstring PanelName;
    std::wstring ChartNumber;
    int32_t PanelNumber = 0;
    std::vector<pvc::CGeoPoint> Boundary;
    // On the sheet, metres (millimetres in the file).
    std::pair<double, double> PanelPos{0.0, 0.0};
};

// The panels of the file sorted by chart number (case ignored), then panel
// number. Throws env::CExceptionUser for a file that does not load, an
// invalid coordinate, panel position or chart number (one that could name
// anything but a file in the panel file's folder).
std::vector<SCarisGmlPanel> ReadCarisGmlPanels(const std::wstring& path);
// The same over a document's text (what the fuzz entry point reads).
std::vector<SCarisGmlPanel> ReadCarisGmlPanelsFromText(const std::wstring& text);

} // namespace geotiff
