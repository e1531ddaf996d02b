// The display scales a client steps through when zooming: 1, 1.25, 1.5, 2,
// 2.5, 4, 5 and 7.5 times a power of ten, limited to a range of scale
// denominators. A step that would leave the range backs off one series step
// at a time towards the smallest change the caller accepts.
#pragma once

#include <cstdint>

class CDisplayScaleRange {
public:
    CDisplayScaleRange(uint32_t minimum, uint32_t maximum) : m_minimum(minimum), m_maximum(maximum) {}

    uint32_t Minimum() const { return m_minimum; }
    uint32_t Maximum() const { return m_maximum; }

    uint32_t Clamp(uint32_t scale) const;

    // The scale |change| series steps up (change > 0) or down from the old
    // one, or the nearest in range trying |change| - 1, ... down to
    // |smallestChange|; allowed tells whether the written scale lies in the
    // range. Change 0 snaps the old scale up to the series. When |change| <
    // |smallestChange| neither output is written. An old scale of 0 counts
    // as 1.
    void NextScale(bool& allowed, uint32_t& newScale, uint32_t oldScale, int32_t change,
                   int32_t smallestChange) const;

    void Next(bool& allowed, uint32_t& newScale, uint32_t oldScale, int32_t change, int32_t smallestChange) const
    {
        NextScale(allowed, newScale, oldScale, change, smallestChange);
    }

private:
    uint32_t m_minimum;
    uint32_t m_maximum;
};

namespace vc {
using CDisplayScaleSteps = ::CDisplayScaleRange;
} // namespace vc
