// What the danger procedures (OBSTRN07, WRECKS05) share with their tests.
#pragma once

#include "preslib/SymbolEnums.h"

#include <cstdint>

namespace s57 {

// The symbol of a wreck of that water level when neither its category nor
// its depth chooses one: WRECKS01 for WATLEV 1, 2, 4 or 5, else WRECKS05.
SymbolPoint WreckWaterLevelSymbol(int32_t watlev);

} // namespace s57
