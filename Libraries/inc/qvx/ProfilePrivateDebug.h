// The private section "Debug": the programs' diagnostic switches ("Check
// Display Mode", "Check Windows Version", "Check Module Versions", "Log
// Technical"), read with GetBool.
#pragma once

#include <qvx/ProfilePrivate.h>

namespace qvx {

class CProfilePrivateDebug : public CProfilePrivate {
public:
    CProfilePrivateDebug();
};

} // namespace qvx
