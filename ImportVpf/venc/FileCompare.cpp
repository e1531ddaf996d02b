/*
 * Compares two files by size and then by mapped content, so files of different length are told
 * apart without being mapped.
 */
#include "venc/FileCompare.h"

#include <file/FileMapping.h>

#include <cstring>

namespace vpf {

bool FilesHaveSameBytes(const file::CFileName& a, const file::CFileName& b)
{
    const int64_t size = a.GetSize();
    if (size < 0 || size != b.GetSize())
        return false;
    // Two empty files are equal with nothing to map.
    if (size == 0)
        return true;
    const file::CFileMapping first(a, false, 0, false);
    const file::CFileMapping second(b, false, 0, false);
    return first.GetSize() == second.GetSize() &&
           std::memcmp(first.GetView(), second.GetView(), static_cast<size_t>(first.GetSize())) == 0;
}

} // namespace vpf
