// The identifier of one panel of one raster chart, as the raster store and
// the panel enumerations pass it around: the chart's identifier text and the
// panel number (-1 while no panel is set).
#pragma once

#include <cstdint>
#include <string>

namespace pvc {

class CChartPanelIdentifier {
public:
    CChartPanelIdentifier() = default;
    CChartPanelIdentifier(const std::wstring& chart, int32_t panel) : m_chart(chart), m_panel(panel) {}

    void Set(const std::wstring& chart, int32_t panel)
    {
        m_chart = chart;
        m_panel = panel;
    }
    const std::wstring& Chart() const { return m_chart; }
    int32_t Panel() const { return m_panel; }

    friend bool operator==(const CChartPanelIdentifier&, const CChartPanelIdentifier&) = default;

private:
    std::wstring m_chart;
    int32_t m_panel = -1;
};

} // namespace pvc
