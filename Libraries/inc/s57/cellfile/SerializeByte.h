// One byte stored or loaded through an archive: the datum bytes of cells and
// directory entries.
#pragma once

#include <plat/Archive.h>

#include <cstdint>

namespace s57 {

inline void SerializeByte(plat::mfc::CArchive& ar, uint8_t& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

} // namespace s57
