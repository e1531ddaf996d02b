#include <ras/ManualDatumShift.h>

#include <qvx/ProfileLocalMachine.h>

namespace ras {

namespace {
constexpr const wchar_t* kManualShiftSection = L"Manual Datum Shifts";
}

std::wstring MakeManualShiftValueName(const std::wstring& chartNumber, int32_t panel, int32_t subPanel)
{
    return chartNumber + L"_" + std::to_wstring(panel) + L"_" + std::to_wstring(subPanel);
}

SManualDatumShift ReadManualDatumShift(const std::wstring& chartNumber, int32_t panel, int32_t subPanel)
{
    qvx::CProfileLocalMachine settings(kManualShiftSection);
    settings.SelectEntry(MakeManualShiftValueName(chartNumber, panel, subPanel));
    SManualDatumShift shift;
    pvc::ReadGeoPointSetting(settings, shift.point);
    shift.isSet = settings.ReadInt(-1) == 1;
    if (shift.point.IsUndefined())
        shift.point.Set(0.0, 0.0);
    return shift;
}

void WriteManualDatumShift(const std::wstring& chartNumber, int32_t panel, int32_t subPanel,
                           const SManualDatumShift& shift)
{
    qvx::CProfileLocalMachine settings(kManualShiftSection);
    settings.SelectEntry(MakeManualShiftValueName(chartNumber, panel, subPanel));
    pvc::WriteGeoPointSetting(settings, shift.point);
    settings.AppendInt(shift.isSet ? 1 : 0);
    settings.Flush();
}

} // namespace ras
