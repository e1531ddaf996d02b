// An opened raster chart store (RENC) as the SDK's users see it: its chart
// directory, its panel directory, the general notices to mariners of each
// chart service, the opening of its charts and the setting of a panel's
// manual WGS84 shift. The store is also a publisher: draw objects subscribe
// to it to learn when a shift changed or when the store was replaced by a
// newer opening (the host hands the subscribers over).
//
// The lookups below forward to the two directories; they take no scale range
// (callers filter by scale themselves).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <pvc/ChartPanelIdentifier.h>
#include <pvc/GeoPoint.h>
#include <pvc/GeoRect.h>
#include <qvx/Publisher.h>
#include <ras/ChartDataCache.h>
#include <ras/NativeFormat.h>
#include <ras/PanelDirectory.h>

namespace ras {

class CChartDirectory;
class CGeneralNoticesToMariners;
class CStubFileChartData;
class CStubFilePanelData;

class CRenc : public qvx::CPublisher<CRenc> {
public:
    CRenc() = default;
    virtual ~CRenc();

    virtual const CChartDirectory& ChartDirectory() const = 0;
    virtual const CPanelDirectory& PanelDirectory() const = 0;
    // Empty when the store has no notices of that kind.
    virtual std::shared_ptr<CGeneralNoticesToMariners> GeneralNoticesToMariners(CNativeFormat kind) = 0;
    // The chart's data, shared through the store's cache.
    virtual CChartDataHandle LoadChart(const std::wstring& identifier) = 0;
    // False, with nothing changed, when the chart or panel is unknown or the
    // panel takes no manual shift.
    virtual bool SetManualWGS84Shift(const pvc::CChartPanelIdentifier& panel, const pvc::CGeoPoint& shift,
                                     int32_t isSet) = 0;

    CChartDataHandle Chart(const std::wstring& identifier) { return LoadChart(identifier); }
    bool SetManualShift(const pvc::CChartPanelIdentifier& panel, const pvc::CGeoPoint& shift, int32_t isSet)
    {
        return SetManualWGS84Shift(panel, shift, isSet);
    }

    // The chart's stub data; empty when the directory has no such chart.
    std::shared_ptr<CStubFileChartData> ChartStubData(const std::wstring& chart) const;
    std::shared_ptr<CStubFileChartData> FindChart(const std::wstring& chart) const { return ChartStubData(chart); }
    // The panel's stub data (panel numbers from 256); empty when the chart
    // or the panel is unknown.
    std::shared_ptr<CStubFilePanelData> PanelStubData(const pvc::CChartPanelIdentifier& panel) const;
    std::shared_ptr<CStubFilePanelData> FindPanel(const pvc::CChartPanelIdentifier& panel) const
    {
        return PanelStubData(panel);
    }
    CPanelDirectory PanelsInGeoRect(const pvc::CGeoRect& rect) const { return PanelDirectory().PanelsInGeoRect(rect); }
    CPanelDirectory PanelsInRect(const pvc::CGeoRect& rect) const { return PanelsInGeoRect(rect); }
    CPanelDirectory PanelsAtPoint(const pvc::CGeoPoint& point) const { return PanelDirectory().PanelsAtPoint(point); }
};

} // namespace ras
