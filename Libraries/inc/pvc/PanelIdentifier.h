// The identifier of a panel in a raster chart's panel list: the panel at
// position p (from 0) is p + 256, so the identifiers of panels never collide
// with the small numbers used elsewhere for whole charts.
#pragma once

#include <cstdint>

namespace pvc {

class CPanelIdentifier {
public:
    static constexpr int32_t FirstPanel = 256;

    CPanelIdentifier() = default;
    // The identifier of the panel at the position.
    explicit CPanelIdentifier(int position) : m_value(int32_t(int64_t(position) + FirstPanel)) {}

    int32_t Value() const { return m_value; }
    // The position back, when it names one of count panels; -1 otherwise.
    int PositionIn(int count) const
    {
        const int64_t p = int64_t(m_value) - FirstPanel;
        return p >= 0 && p < count ? int(p) : -1;
    }

    friend bool operator==(const CPanelIdentifier&, const CPanelIdentifier&) = default;

private:
    int32_t m_value = 0;
};

} // namespace pvc
