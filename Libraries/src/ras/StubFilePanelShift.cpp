/*
 * Changes a panel's manual shift, both in memory and in the settings, and tests whether a point
 * lies within the panel.
 */
#include <ras/StubFilePanelData.h>

#include <pvc/GeoPoint.h>
#include <qvx/ProfileLocalMachine.h>
#include <ras/ManualDatumShift.h>

#include <cmath>

namespace ras {

namespace {

// Whether the settings hold exactly what was written: the two point items
// and the flag item (a missing value reads as flag -1).
bool StubPanelShiftWasKept(const std::wstring& valueName, const pvc::CGeoPoint& shift, bool isSet)
{
    qvx::CProfileLocalMachine settings(L"Manual Datum Shifts");
    settings.SelectEntry(valueName);
    pvc::CGeoPoint stored;
    pvc::ReadGeoPointSetting(settings, stored);
    const int flag = settings.ReadInt(-1);
    // A missing flag reads as -1, which matches neither 1 nor 0, so the shift counts as not kept.
    if (flag != (isSet ? 1 : 0))
        return false;
    if (shift.IsUndefined() || stored.IsUndefined())
        return shift.IsUndefined() == stored.IsUndefined();
    return std::fabs(stored.Lat() - shift.Lat()) <= 1e-9 && std::fabs(stored.Lon() - shift.Lon()) <= 1e-9;
}

} // namespace

// False means either that the shift is fixed and nothing was changed, or that reading back gave
// another value; in the second case the members already hold the new shift.
bool CStubFilePanelData::SetManualShift(const std::wstring& chartNumber, const pvc::CGeoPoint& shift, bool isSet)
{
    if (!m_shiftCanBeModified)
        return false;
    m_manualShift = shift;
    m_shiftIsSet = isSet;
    SManualDatumShift stored;
    stored.point = shift;
    stored.isSet = isSet;
    WriteManualDatumShift(chartNumber, m_panelNumber, m_subPanelNumber, stored);
    return StubPanelShiftWasKept(ManualShiftValueName(chartNumber), shift, isSet);
}

bool CStubFilePanelData::ContainsPoint(const pvc::CGeoPoint& point) const
{
    // An undefined point is outside, and the area is not asked about it.
    return point.IsDefined() && m_outlineArea.Contains(point);
}

} // namespace ras
