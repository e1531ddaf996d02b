// Where the manual WGS84 shift of a chart panel lives between runs: one
// value per panel and sub-panel in the machine settings section "Manual
// Datum Shifts", named "<chart>_<panel>_<sub-panel>" and holding latitude,
// longitude (decimal degrees) and 1 when the shift is set.
//
// The two numbers of the name are plain decimal with a leading "-" (not the
// user's locale format), so a change of locale never loses a stored shift.
#pragma once

#include <pvc/GeoPoint.h>

#include <cstdint>
#include <string>

namespace ras {

struct SManualDatumShift {
    pvc::CGeoPoint point;   // latitude 0, longitude 0 when none is stored
    bool isSet = false;
};

std::wstring MakeManualShiftValueName(const std::wstring& chartNumber, int32_t panel, int32_t subPanel);

// Missing items read as latitude 100, longitude 0 and "not set"; a point
// beyond ±90 or ±180 becomes (0, 0), whatever the set item says.
SManualDatumShift ReadManualDatumShift(const std::wstring& chartNumber, int32_t panel, int32_t subPanel);
void WriteManualDatumShift(const std::wstring& chartNumber, int32_t panel, int32_t subPanel,
                           const SManualDatumShift& shift);

} // namespace ras
