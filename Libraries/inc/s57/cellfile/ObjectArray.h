// The object arrays of the cell file: an int32 count, then each element as
// an object reference (written in full the first time, referred back to
// afterwards). Reading asks for the array's class, so an object of another
// class fails with CArchiveException::badClass; the elements are read one by
// one, so a forged count ends at the end of the data instead of in a large
// allocation; a count beyond what the data left could hold (two bytes per
// reference at least) is refused at once where the archive's stream can tell
// (CellFileStream.h). Loaded pointers take no reference: the objects'
// records restore their counts.
#pragma once

#include <s57/cellfile/CellFileStream.h>

#include <plat/Archive.h>
#include <plat/MfcException.h>

#include <cstdint>
#include <vector>

namespace s57 {

template <class T>
void SerializeObjectArray(plat::mfc::CArchive& ar, std::vector<T*>& array)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(array.size());
        for (const T* object : array)
            ar.WriteObject(object);
        return;
    }
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex);
    CheckArchiveCount(ar, static_cast<uint64_t>(count), 2);
    array.clear();
    for (int32_t i = 0; i < count; ++i) {
        T* object = nullptr;
        ar >> object;
        array.push_back(object);
    }
}

} // namespace s57
