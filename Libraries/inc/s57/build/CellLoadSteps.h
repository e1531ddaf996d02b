// The small rules of building a cell from its base file that stand on
// their own: how the intended usage byte is decoded, how an AML line-shape
// value reads, the working scale of a cell and the size of the cutting grid
// that area building splits large polygons on.
#pragma once

#include <pvc/GeoRect.h>

#include <cstdint>
#include <string>

namespace s57 {

// The usage byte kept with the product: Inland and Port ENCs (products 10
// and 20) give a range-coded INTU (bit 7) as 10; a range-coded Bathymetric
// ENC (product 200) gives the tens digit of its range; others keep INTU.
uint8_t DecodeIntendedUsage(uint8_t product, uint8_t intu);

// A "linech" value: leading zeros dropped (a zero before "x" or "X" stays,
// so a hexadecimal prefix is kept), then a signed 32-bit number in decimal
// or, after "0x", hexadecimal. Anything else, or nothing, reads as 0.
int32_t ParseLineShapeValue(const std::wstring& text);

// The scale that edge tolerances and the cutting grid are measured at: the
// compilation scale, or for products without one 10000 (product 80) or
// 1000 (any other).
uint32_t CellWorkingScale(uint16_t productAndUsage, uint32_t compilationScale);

// The cutting grid of area building in 1e-7 degree: the larger of 4 cm on
// the chart and a tenth of the vector extent's mean side; the latitude span
// is that length in latitude, the longitude span the same ground length at
// the extent's centre latitude. Widened when the extent's size decided.
struct SSubCellSpans {
    int32_t lonSpan = 1000000;
    int32_t latSpan = 1000000;
    bool widened = false;
};
SSubCellSpans ComputeSubCellSpans(uint32_t workingScale, const pvc::CGeoRect& vectorExtent);

} // namespace s57
