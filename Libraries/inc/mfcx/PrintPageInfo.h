// A named print page setup: orientation and margins, kept in the settings
// value "Page" of the section named after it (in the shared in-memory
// settings when given, else the program's private profile).
#pragma once

#include <qvx/ProfileMapOrPrivate.h>

#include <cstdint>
#include <memory>
#include <string>

namespace mfcx {

class CPrintPageInfo {
public:
    struct CEntry {
        std::wstring name;
        bool metric = true;
        bool landscape = false;
        // Hundredths of a millimetre when metric, else thousandths of an inch.
        int32_t left = 2000, top = 1000, right = 2000, bottom = 1000;

        // Loads (storing false) or saves the entry. The value holds left,
        // right, top, bottom, landscape, metric; a negative margin or a
        // missing landscape item gives the defaults.
        void Serialize(const std::shared_ptr<qvx::CProfileMapOrPrivate::CMapOfSections>& sections, bool storing);
    };
};

} // namespace mfcx
