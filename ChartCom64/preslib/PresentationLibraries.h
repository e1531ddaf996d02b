// The presentation libraries an open SENC draws with: a base library and,
// for the AML library types, a second one for the AML cells.
//
// Type 10 pairs a base of type 7 with a second of type 10, type 11 a base of
// type 8 with a second of type 11; every other type makes the base alone.
// The SDK does not carry the AML library text, so types 10 and 11 without
// a library file make the base alone as well (its cells then draw with the
// base library), with one message to destination 2 of the monitor. A named
// library file is imported by both libraries.
#pragma once

#include "preslib/PresentationLibrary.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qvx {
class CProgressMonitor;
} // namespace qvx

namespace s57 {

class CFeature;
class CSymbology;

class CPresentationLibraries {
public:
    // Builds the base, then the second library, both with the monitor,
    // cache slot and library file; failures of either propagate.
    CPresentationLibraries(int32_t type, qvx::CProgressMonitor& monitor, int32_t cacheSlot,
                           const std::wstring& libraryFile);
    CPresentationLibraries(const CPresentationLibraries&) = delete;
    CPresentationLibraries& operator=(const CPresentationLibraries&) = delete;

    // The monitor operations a construction of the type may run: 5 per
    // library, so 10 for types 10 and 11 and 5 for every other type. The
    // creator adds them to its monitor first.
    static int GetProgressSteps(int32_t type);

    // Shared copies; the second is empty when the pair has none.
    std::shared_ptr<CPresentationLibrary> GetBase() const { return m_base; }
    std::shared_ptr<CPresentationLibrary> GetSecond() const { return m_second; }

private:
    std::shared_ptr<CPresentationLibrary> m_base;
    std::shared_ptr<CPresentationLibrary> m_second;
};

// The symbology of a feature in the library the caller chose, with the
// table variant (FindSymbology); null when there is none.
const CSymbology* LookUpPortrayal(const CPresentationLibrary& library, const CFeature& feature, bool variant);

} // namespace s57
