// Colour choice for reduced chart images (the overview, or a source read at
// a coarser step): for each output pixel one palette index from a weighted
// square window of source pixels. Where the window holds light background
// and dark detail (text, soundings, line work) the result is the dominant
// light colour or a blend of it with the dominant dark colour, so thin dark
// lines stay visible without leaving the palette; otherwise the centre
// pixel. Blend colours are added to the caller's palette while it has room.
//
// Choosing is integer arithmetic over precomputed weights and tables; no
// allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ras {

class CReductionFilter {
public:
    static constexpr int kDarkClasses = 4;
    // A palette of this many colours or more takes no further blend colour
    // (the nearest colour serves instead).
    static constexpr size_t kFullPalette = 127;

    // Builds colour classes and blend table (the palette may grow), then the
    // windows and weights. An empty palette throws CInvalidArgException.
    CReductionFilter(std::vector<uint32_t>& palette, int overviewReduction, bool widening, bool seventhLight);

    int GetWindowSize(bool fullResolution) const { return fullResolution ? m_fullWindow : m_overviewWindow; }
    // Window x window palette indices, row by row from the top left; the
    // source pixel at the centre.
    uint8_t* GetSampleBuffer(bool fullResolution) { return (fullResolution ? m_fullSamples : m_overviewSamples).data(); }
    int GetReduction() const { return m_reduction; }
    int ChooseColour(bool fullResolution) const;

    // 100 K(g) / K(corner distance), rounded: corners 100, the centre most.
    static int KernelWeight(int n, int column, int row);
    const std::vector<int>& GetWeights(bool fullResolution) const { return fullResolution ? m_fullWeights : m_overviewWeights; }
    int GetLightIndex(int lightClass) const { return m_lightIndex[static_cast<size_t>(lightClass)]; }
    int GetDarkIndex(int darkClass) const { return m_darkIndex[static_cast<size_t>(darkClass)]; }
    // Light class a, dark class d, strength s (0: one third dark, 1: two thirds).
    int GetBlend(int lightClass, int darkClass, int strength) const
    {
        return m_blend[static_cast<size_t>(lightClass * 8 + darkClass * 2 + strength)];
    }
    int GetLightClassCount() const { return m_lightClasses; }

private:
    int BlendColours(std::vector<uint32_t>& palette, int light, int dark, int strength) const;

    int m_lightClasses;
    int m_reduction;
    bool m_widening;
    int m_fullWindow = 1;
    int m_overviewWindow = 1;
    std::vector<uint8_t> m_fullSamples;
    std::vector<uint8_t> m_overviewSamples;
    std::vector<int> m_fullWeights;
    std::vector<int> m_overviewWeights;
    std::vector<int> m_lightClassOf;
    std::vector<int> m_darkClassOf;
    std::vector<int> m_lightIndex;
    std::vector<int> m_darkIndex;
    std::vector<int> m_blend;
};

// An image together with the reduction filter the chart writer samples it
// through: the filter is made with (palette, overview factor, the scale
// option as the widening flag, seventh light class on). Per level (full
// resolution, overview) it gives the window, the sample buffer and the
// chosen index.
template <class TImage>
class CChartAntiAlias {
public:
    CChartAntiAlias(TImage& image, std::vector<uint32_t>& palette, int overviewFactor, bool scaleOption)
        : m_image(image), m_filter(palette, overviewFactor, scaleOption, true)
    {
    }

    TImage& GetImage() { return m_image; }
    CReductionFilter& GetFilter() { return m_filter; }
    int GetWindowSize(bool fullResolution) const { return m_filter.GetWindowSize(fullResolution); }
    uint8_t* GetSampleBuffer(bool fullResolution) { return m_filter.GetSampleBuffer(fullResolution); }
    int ChooseColour(bool fullResolution) const { return m_filter.ChooseColour(fullResolution); }

    // The index of output pixel (x, y) of a level: the window around source
    // pixel (x, y), or (x r, y r) for the overview, filled from
    // sourceIndex(column, row), then chosen.
    template <class FSource>
    int Sample(FSource&& sourceIndex, int32_t x, int32_t y, bool fullResolution)
    {
        const int n = m_filter.GetWindowSize(fullResolution);
        const int32_t r = fullResolution ? 1 : m_filter.GetReduction();
        const int32_t cx = x * r, cy = y * r;
        uint8_t* samples = m_filter.GetSampleBuffer(fullResolution);
        for (int k = 0; k < n * n; ++k)
            samples[k] = static_cast<uint8_t>(sourceIndex(cx + k % n - n / 2, cy + k / n - n / 2));
        return m_filter.ChooseColour(fullResolution);
    }

private:
    TImage& m_image;
    CReductionFilter m_filter;
};

} // namespace ras
