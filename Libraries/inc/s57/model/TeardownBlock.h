// The objects a cell's teardown deletes in large numbers (features,
// vectors, areas): a class deriving from this is allocated as plain heap
// blocks, and deleting one hands its block to the teardown's collector when
// the deleting thread runs one (freed at once otherwise), so that a
// teardown may free it later, elsewhere.
#pragma once

#include <cstddef>

namespace s57 {

class CTeardownBlock {
public:
    // Both out of line, so that the compiler takes them as one pair.
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;
};

} // namespace s57
