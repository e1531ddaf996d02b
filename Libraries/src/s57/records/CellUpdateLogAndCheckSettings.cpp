/*
 * Keeps an action for each cell update check together with four logging switches, and carries out
 * the action when a check finds a problem. FromProfile starts from the built-in defaults, overlays
 * the stored values and writes the resulting actions back. Callers pass one of these actions to
 * CheckCellUpdateResult.
 */
#include <s57/records/CellUpdateLogAndCheckSettings.h>

#include <env/Exception.h>
#include <qvx/Logger.h>
#include <qvx/ProfilePrivate.h>
#include <qvx/ProfilePrivateDebug.h>

namespace s57 {

namespace {
// An action of 0 ignores a problem, 1 logs it and 2 throws.
struct SCheckSetting {
    const wchar_t* name;
    int32_t defaultAction;
};

// In the order of the settings record; names as users and settings see them.
const SCheckSetting kCheckSettings[CCellUpdateLogAndCheckSettings::kCheckCount] = {
    {L"Record Name", 1},
    {L"Intended Useage", 1},
    {L"Application Profile", 1},
    {L"Lexical Level ATTF", 1},
    {L"Lexical Level NATF", 1},
    {L"Data Structure Type", 1},
    {L"Cartographical Record Count", 1},
    {L"Face Record Count", 1},
    {L"Horizontal Geodetic Datum", 1},
    {L"Units Depth Measurement", 0},
    {L"Units Height Measurement", 0},
    {L"Units Positional Accuracy", 0},
    {L"Coordinate Units", 1},
    {L"3D (Sounding) Multiplication Factor", 1},
    {L"Update Instruction", 1},
    {L"Geometric Primitive", 1},
    {L"Object Code", 1},
    {L"Group", 0},
    {L"Catalogue CRC", 2},
    {L"Edge Geometry", 1},
    {L"Feature Geometry", 1},
};
} // namespace

CCellUpdateLogAndCheckSettings CCellUpdateLogAndCheckSettings::Defaults()
{
    CCellUpdateLogAndCheckSettings s;
    for (int i = 0; i < kCheckCount; ++i)
        s.m_actions[i] = kCheckSettings[i].defaultAction;
    return s;
}

CCellUpdateLogAndCheckSettings CCellUpdateLogAndCheckSettings::FromProfile()
{
    CCellUpdateLogAndCheckSettings s = Defaults();
    {
        qvx::CProfilePrivateDebug debug;
        s.m_logTechnical = debug.GetBool(L"Log Technical", false, true) ? 1 : 0;
        s.m_logTimings = debug.GetBool(L"Log Timings", false, true) ? 1 : 0;
        s.m_logEdgeFiltering = debug.GetBool(L"Log Edge Filtering", false, true) ? 1 : 0;
        s.m_logNonUpdates = debug.GetBool(L"Log Non-updates", false, true) ? 1 : 0;
    }
    qvx::CProfilePrivate checks(L"S57 Data Validity Checks");
    for (int i = 0; i < kCheckCount; ++i) {
        const int32_t value = checks.GetInt(kCheckSettings[i].name, kCheckSettings[i].defaultAction, false);
        // A value outside 0 to 2 falls back to the default: a stored 7 for "Catalogue CRC" becomes
        // 2.
        s.m_actions[i] = value >= 0 && value <= 2 ? value : kCheckSettings[i].defaultAction;
        // Writing back puts each check in the profile, where a user can find and edit it, and
        // replaces values out of range.
        checks.SetInt(kCheckSettings[i].name, s.m_actions[i]);
    }
    checks.Flush();
    return s;
}

// The index is not checked; check must lie below kCheckCount.
const wchar_t* CCellUpdateLogAndCheckSettings::GetCheckName(ECheck check) { return kCheckSettings[check].name; }

int32_t CCellUpdateLogAndCheckSettings::GetDefaultAction(ECheck check) { return kCheckSettings[check].defaultAction; }

void CheckCellUpdateResult(int32_t action, const std::wstring& problem, const std::wstring& detail,
                           qvx::CLogger& logger)
{
    // Problem and detail are joined without a separator, so the caller supplies any blank between
    // them.
    if (action == 1)
        logger.Log(0, problem + detail);
    else if (action == 2)
        throw env::CExceptionUser(problem, detail, L"CellUpdateLogAndCheckSettings", 104);
}

} // namespace s57
