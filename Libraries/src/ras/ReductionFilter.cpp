/*
 * Reduces a window of palette indices to one palette index for drawing a chart at smaller scale.
 * The constructor ties a few light and dark reference colours to their nearest palette entries,
 * prepares two mixtures of every light and dark pair, and tabulates weights for a full-resolution
 * and an overview window. ChooseColour then adds up the weights per class in the current samples
 * and returns the centre sample, the winning light colour or a prepared mixture. Preparing the
 * mixtures may append entries to the caller's palette, so that palette has to be the one used for
 * drawing afterwards.
 */
#include <ras/ReductionFilter.h>

#include <plat/MfcException.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ras {

namespace {

// The position in this table is the class number. The last entry takes part only with
// seventhLight, and on equal sums ChooseColour prefers the lower class, so the order matters.
constexpr uint32_t kLightReference[7] = {0xFFFFFF, 0xEFDDD1, 0xF7EADD, 0xC1E8F4, 0xC9DBD6, 0xF2B5DB, 0xA3D8EF};
constexpr uint32_t kDarkReference[4] = {0x191919, 0x727272, 0xC1995E, 0x9649DB};

int FilterChannel(uint32_t colour, int channel)
{
    return static_cast<int>((colour >> (8 * channel)) & 0xFF);
}

// First index of the nearest colour (Euclidean over the three channels).
int NearestFilterColour(const std::vector<uint32_t>& palette, uint32_t colour)
{
    int best = 0;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < palette.size(); ++i) {
        int64_t d = 0;
        for (int c = 0; c < 3; ++c) {
            const int64_t diff = FilterChannel(palette[i], c) - FilterChannel(colour, c);
            d += diff * diff;
        }
        // The strict comparison keeps the first of several equally near entries. An empty palette
        // would give 0, which is why the constructor refuses one.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

double FilterKernel(double x, int n)
{
    const double pi = 3.14159265358979323846;
    return std::exp(-3.718 * x * x / (double(n) * n)) * (1.0 + std::cos(pi * x / (2.0 * n)));
}

int FilterOverviewWindow(int reduction, bool widening, int fullWindow)
{
    if (reduction <= 1)
        return fullWindow;
    // The even result is lowered by one so that the window has a middle sample: reduction 4 gives
    // 6 and then 5, or 12 and then 11 with widening.
    int n = static_cast<int>((widening ? 2 : 1) * reduction * 1.5);
    if (n % 2 == 0)
        --n;
    return n;
}

std::vector<int> FilterWeights(int n)
{
    std::vector<int> weights(static_cast<size_t>(n * n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            weights[static_cast<size_t>(i * n + j)] = CReductionFilter::KernelWeight(n, j, i);
    return weights;
}

} // namespace

// Scales the kernel so that a corner of the window weighs 100 and samples nearer the centre weigh
// more. For n = 3 the weights are 100 at the corners, 162 at the edges and 263 in the centre; for
// n = 1 the single weight is 100.
int CReductionFilter::KernelWeight(int n, int column, int row)
{
    const int c = n / 2;
    const double rho = std::sqrt(2.0 * c * c);
    const double g = std::sqrt(double(row - c) * (row - c) + double(column - c) * (column - c));
    const double ratio = 100.0 * FilterKernel(g, n) / FilterKernel(rho, n);
    return static_cast<int>(std::round(ratio));
}

CReductionFilter::CReductionFilter(std::vector<uint32_t>& palette, int overviewReduction, bool widening,
                                   bool seventhLight)
    : m_lightClasses(seventhLight ? 7 : 6), m_reduction(overviewReduction), m_widening(widening)
{
    if (palette.empty())
        throw plat::mfc::CInvalidArgException();
    // These tables are sized before any mixture is appended, so the index of an appended colour
    // lies past their end and ChooseColour passes over it.
    m_lightClassOf.assign(palette.size(), -1);
    m_darkClassOf.assign(palette.size(), -1);
    m_lightIndex.resize(static_cast<size_t>(m_lightClasses));
    m_darkIndex.resize(kDarkClasses);
    for (int a = 0; a < m_lightClasses; ++a) {
        const int index = NearestFilterColour(palette, kLightReference[a]);
        m_lightIndex[static_cast<size_t>(a)] = index;
        // When two references share a nearest entry, the later class owns it here, while
        // m_lightIndex still leads from both classes to that entry.
        m_lightClassOf[static_cast<size_t>(index)] = a;
    }
    for (int d = 0; d < kDarkClasses; ++d) {
        const int index = NearestFilterColour(palette, kDarkReference[d]);
        m_darkIndex[static_cast<size_t>(d)] = index;
        m_darkClassOf[static_cast<size_t>(index)] = d;
    }
    // Eight slots per light class: four dark classes times two strengths, addressed as a * 8 + d *
    // 2 + s.
    m_blend.resize(static_cast<size_t>(m_lightClasses * 8));
    for (int a = 0; a < m_lightClasses; ++a)
        for (int d = 0; d < kDarkClasses; ++d)
            for (int s = 0; s < 2; ++s)
                m_blend[static_cast<size_t>(a * 8 + d * 2 + s)] =
                    BlendColours(palette, m_lightIndex[static_cast<size_t>(a)], m_darkIndex[static_cast<size_t>(d)], s);

    m_fullWindow = widening ? 3 : 1;
    m_overviewWindow = FilterOverviewWindow(overviewReduction, widening, m_fullWindow);
    m_fullSamples.assign(static_cast<size_t>(m_fullWindow * m_fullWindow), 0);
    m_overviewSamples.assign(static_cast<size_t>(m_overviewWindow * m_overviewWindow), 0);
    m_fullWeights = FilterWeights(m_fullWindow);
    m_overviewWeights = FilterWeights(m_overviewWindow);
}

// Returns the index of a mixture with about one third (strength 0) or two thirds (strength 1) of
// the dark colour. White with 0x191919 gives 178 per channel at strength 0 and 101 at strength 1,
// fractions being cut off. An exact match is reused, a full palette gives its nearest entry, and
// otherwise the colour is appended.
int CReductionFilter::BlendColours(std::vector<uint32_t>& palette, int light, int dark, int strength) const
{
    const double q = 0.333 + 0.333 * strength;
    uint32_t blend = 0;
    for (int c = 0; c < 3; ++c) {
        const double v = FilterChannel(palette[static_cast<size_t>(dark)], c) * q +
                         FilterChannel(palette[static_cast<size_t>(light)], c) * (1.0 - q);
        blend |= static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)) << (8 * c);
    }
    const auto found = std::find(palette.begin(), palette.end(), blend);
    if (found != palette.end())
        return static_cast<int>(found - palette.begin());
    if (palette.size() >= kFullPalette)
        return NearestFilterColour(palette, blend);
    palette.push_back(blend);
    return static_cast<int>(palette.size() - 1);
}

int CReductionFilter::ChooseColour(bool fullResolution) const
{
    const int n = GetWindowSize(fullResolution);
    const uint8_t* samples = fullResolution ? m_fullSamples.data() : m_overviewSamples.data();
    const int* weights = fullResolution ? m_fullWeights.data() : m_overviewWeights.data();
    int lightSums[7] = {};
    int darkSums[kDarkClasses] = {};
    for (int k = 0; k < n * n; ++k) {
        const size_t index = samples[k];
        if (index >= m_lightClassOf.size())
            continue;
        // The light table is asked first, so an entry that is nearest to both a light and a dark
        // reference counts as light.
        if (m_lightClassOf[index] >= 0)
            lightSums[m_lightClassOf[index]] += weights[k];
        else if (m_darkClassOf[index] >= 0)
            darkSums[m_darkClassOf[index]] += weights[k];
    }
    // For odd n this is row n / 2, column n / 2: n = 5 gives 2 * 6 = 12, the middle of 25 samples.
    const int centre = samples[(n / 2) * (n + 1)];
    int light = -1, dark = -1;
    for (int a = 0; a < m_lightClasses; ++a)
        if (lightSums[a] > 0 && (light < 0 || lightSums[a] > lightSums[light]))
            light = a;
    if (light < 0)
        return centre;
    for (int d = 0; d < kDarkClasses; ++d)
        if (darkSums[d] > 0 && (dark < 0 || darkSums[d] > darkSums[dark]))
            dark = d;
    if (dark < 0)
        return centre;
    const int L = lightSums[light];
    const int E = (3 * darkSums[dark]) / 2;
    // Dark counts one and a half times. With light 263 and dark 100, E is 150 and k = 450 / 413 =
    // 1, the weaker mixture; with light 400, k = 450 / 550 = 0, the plain light colour. L is above
    // zero here, so the division is defined and k is at most 2.
    const int k = (3 * E) / (L + E);
    if (k == 0)
        return m_lightIndex[static_cast<size_t>(light)];
    return GetBlend(light, dark, k >= 2 ? 1 : 0);
}

} // namespace ras
