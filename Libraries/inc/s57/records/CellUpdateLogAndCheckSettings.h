// The log flags and data-check actions of one cell update, copied by value
// into every worker: four "Debug" flags, then one action per record check
// (0 off, 1 log the problem to the run log, 2 fail the cell). Reading the
// values from the program's settings belongs to the exchange-set import.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qvx {
class CLogger;
}

namespace s57 {

class CCellUpdateLogAndCheckSettings {
public:
    enum ECheck : int {
        kRecordName,
        kIntendedUsage,
        kApplicationProfile,
        kLexicalLevelAttf,
        kLexicalLevelNatf,
        kDataStructureType,
        kCartographicalRecordCount,
        kFaceRecordCount,
        kHorizontalGeodeticDatum,
        kUnitsDepthMeasurement,
        kUnitsHeightMeasurement,
        kUnitsPositionalAccuracy,
        kCoordinateUnits,
        kSoundingMultiplicationFactor,
        kUpdateInstruction,
        kGeometricPrimitive,
        kObjectCode,
        kGroup,
        kCatalogueCrc,
        kEdgeGeometry,
        kFeatureGeometry,
        kCheckCount
    };

    // Every flag off, every action at its default.
    static CCellUpdateLogAndCheckSettings Defaults();
    // The program's settings: the four flags from "Debug", the actions from
    // "S57 Data Validity Checks"; a value outside 0-2 reads as its default.
    // Every value read is written back, so the settings list them all.
    static CCellUpdateLogAndCheckSettings FromProfile();
    // The setting's name in the "S57 Data Validity Checks" section.
    static const wchar_t* GetCheckName(ECheck check);
    static int32_t GetDefaultAction(ECheck check);

    int32_t GetAction(ECheck check) const { return m_actions[check]; }
    int32_t Action(ECheck check) const { return m_actions[check]; }
    void SetAction(ECheck check, int32_t action) { m_actions[check] = action; }

    uint8_t m_logTechnical = 0;
    uint8_t m_logTimings = 0;
    uint8_t m_logEdgeFiltering = 0;
    uint8_t m_logNonUpdates = 0;

private:
    std::array<int32_t, kCheckCount> m_actions{};
};

// Carries out one check's action: 1 logs problem and detail as one message to
// the run log (destination 0), 2 throws env::CExceptionUser, anything else
// does nothing.
void CheckCellUpdateResult(int32_t action, const std::wstring& problem, const std::wstring& detail,
                           qvx::CLogger& logger);

} // namespace s57
