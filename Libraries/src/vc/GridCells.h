// The cells of the grids that find segments near others: square or tall
// cells whose sides are powers of two, so that finding a cell only shifts.
#pragma once

#include <cstdint>

namespace vc {

// The shift of the power of two nearest to size (the first whose one and a
// half times reaches it), at most limit.
inline int GridShiftNear(double size, int limit)
{
    int shift = 0;
    while (shift < limit && double(int64_t{3} << shift) < 2 * size)
        ++shift;
    return shift;
}

} // namespace vc
