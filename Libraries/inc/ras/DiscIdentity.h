// The identity of a chart disc (an installation or update CD): its
// description and issue date. Archived as the date (8 bytes) and then the
// description.
#pragma once

#include <string>

#include <pvc/DateTime.h>

namespace plat::mfc {
class CArchive;
}

namespace ras {

struct CDiscIdentity {
    std::wstring description;
    pvc::CDateTime issueDate{0.0};

    void Serialize(plat::mfc::CArchive& ar);
    friend bool operator==(const CDiscIdentity&, const CDiscIdentity&) = default;
};

} // namespace ras
