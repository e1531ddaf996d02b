// Large tables of area building (rings, polygons and their operations,
// the area builder's tag table). A table that needs new memory gets it as fresh pages of the heap, whose first touch
// costs a page fault each; its pages are made present in one call
// instead (a hint: a kernel without it refuses and the pages fault as
// usual). Memory the heap reuses is present already and costs the call
// little.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace vc {

// Makes the pages wholly inside the range present.
void MakePagesPresent(const void* begin, size_t bytes);

// Room for n elements in v. When v has to move and its elements and the
// next `used` (those about to be written) are many, the new room's pages
// for them are made present before its elements move in.
template <class T>
void ReservePresent(std::vector<T>& v, size_t n, size_t used)
{
    constexpr size_t presentBytes = size_t{64} << 10;
    if (v.capacity() >= n)
        return;
    const size_t written = v.size() + std::min(used, n - v.size());
    if (written * sizeof(T) < presentBytes) {
        v.reserve(n);
        return;
    }
    std::vector<T> larger;
    larger.reserve(n);
    MakePagesPresent(larger.data(), written * sizeof(T));
    larger.insert(larger.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
    v.swap(larger);
}

template <class T>
void ReservePresent(std::vector<T>& v, size_t n)
{
    ReservePresent(v, n, n - std::min(n, v.size()));
}

} // namespace vc
