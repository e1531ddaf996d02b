/*
 * Small calculations used while loading a cell: decoding a usage byte, parsing a line shape
 * number, choosing the working scale and sizing the sub-cell grid. They share no state, and bad
 * input gives a fallback value instead of an exception.
 */
#include <s57/build/CellLoadSteps.h>

#include <s57/catalogue/ProductAndUsage.h>

#include <pvc/Distance.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace s57 {

uint8_t DecodeIntendedUsage(uint8_t product, uint8_t intu)
{
    const bool ranged = (intu & 0x80) != 0;
    if (product == PD_IENC || product == PD_PENC)
        return ranged ? 10 : intu;
    // For example 0xA3 holds 35 below its top bit and gives 3.
    if (product == PD_BENC && ranged)
        return static_cast<uint8_t>((intu & 0x7F) / 10);
    return intu;
}

int32_t ParseLineShapeValue(const std::wstring& text)
{
    size_t start = 0;
    // Leading zeros are dropped so that strtoll with base 0 doesn't read octal: "010" gives 10,
    // not 8. A zero directly before an x stays, so "0x1F" still gives 31.
    if (!text.empty() && text[0] == L'0') {
        while (start < text.size() && text[start] == L'0') {
            if (start + 1 < text.size() && (text[start + 1] == L'x' || text[start + 1] == L'X'))
                break;
            ++start;
        }
    }
    std::string rest;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] > 0x7F)
            return 0;
        rest.push_back(static_cast<char>(text[i]));
    }
    if (rest.empty())
        return 0;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(rest.c_str(), &end, 0);
    // Trailing characters or a number outside 32 bits make the whole text count as 0.
    if (end == rest.c_str() || *end != '\0' || errno == ERANGE || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(value);
}

uint32_t CellWorkingScale(uint16_t productAndUsage, uint32_t compilationScale)
{
    const SProductAndUsage pu = SProductAndUsage::FromValue(productAndUsage);
    if (IsUnscaledProductAndUsage(pu))
        return pu.product == PD_AIO ? 10000 : 1000;
    return compilationScale;
}

namespace {

// Truncated toward zero; a span at the pole (no width there) stays within
// 32 bits instead of overflowing.
int32_t LoadStepsSpan(double value)
{
    // Written as a negated comparison so that NaN also lands here; casting it to an integer would
    // be undefined.
    if (!(value < 2147483647.0))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

} // namespace

SSubCellSpans ComputeSubCellSpans(uint32_t workingScale, const pvc::CGeoRect& extent)
{
    SSubCellSpans spans;
    if (extent.IsEmpty() || extent.latN == pvc::GeoUndefined || extent.latS == pvc::GeoUndefined)
        return spans; // no vector with a position: the grid stays as it was
    double sizeNm = pvc::CDistance::Metres(workingScale * 0.04).GetMetres() / pvc::MetresPerNauticalMile;
    const int64_t centre = (int64_t{extent.latN} + extent.latS + 1) / 2;
    const double phi = static_cast<double>(centre) * 1e-7 * 3.14159265358979323846 / 180.0;
    const double k = std::sqrt(std::cos(phi));
    const double h = static_cast<double>(int64_t{extent.latN} - extent.latS + 1) * 1e-7 * 60;
    uint32_t width = static_cast<uint32_t>(extent.lonE) - static_cast<uint32_t>(extent.lonW) + 1u;
    // East below west means the extent crosses the 180 degree meridian. From 179 to -179 degrees
    // the unsigned sum wraps to 20000001, about 2 degrees.
    if (extent.lonE < extent.lonW)
        width += 3600000000u;
    const double w = static_cast<double>(width) * 1e-7 * 60;
    // Since k squared is cos(phi), this is a tenth of the geometric mean of the true height and
    // width.
    const double g = pvc::CDistance(std::sqrt(h * w) * k, pvc::DistanceUnits::NauticalMiles).GetMetres() /
                     pvc::MetresPerNauticalMile / 10;
    if (g > sizeNm) {
        sizeNm = g;
        spans.widened = true;
    }
    // Dividing by k twice puts cos(phi) under lonSpan, while k cancels out of latSpan. Both then
    // cover the same ground distance: at 60 degrees latitude lonSpan is twice latSpan.
    const double m = sizeNm * 1e7 / (60 * k);
    spans.lonSpan = LoadStepsSpan(m / k);
    spans.latSpan = LoadStepsSpan(m * k);
    return spans;
}

} // namespace s57
