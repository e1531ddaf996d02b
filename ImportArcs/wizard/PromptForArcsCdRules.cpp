/*
 * Decides whether a folder holds the CD an update run asked for, and remembers where Chart CDs
 * were found. A remembered folder and a newly reported one go through the same test,
 * HoldsRequestedCd, which reads the disc through the supplied reader. Locations are kept in a
 * private profile under the CD's description, for Chart CDs only; Update CDs are looked for anew
 * each time.
 */
#include "wizard/PromptForArcsCdRules.h"

#include <plat/Locale.h>
#include <pvc/TimeZone.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/ProfilePrivate.h>
#include <winx/ErrorText.h>

#include <utility>

namespace rasui {

CPromptForArcsCdRules::CPromptForArcsCdRules(ras::CArcCdIdentity requested, ArcsCdReader reader)
    : m_requested(std::move(requested)), m_reader(std::move(reader))
{
}

std::wstring CPromptForArcsCdRules::GetInsertText() const
{
    std::wstring text;
    if (IsUpdateRequest()) {
        FormatString1(text, L"Please insert the ARCS Update CD %1", m_requested.GetWeekText());
        return text;
    }
    // The date is formatted in UTC so that the day does not shift: midnight UTC on 5 March would
    // read as 4 March in a zone west of Greenwich.
    const pvcui::CDateTimeFormatter formatter(pvcui::CDateTimeFormatter::DateShort, pvcui::CDateTimeFormatter::TimeNone,
                                              pvc::CTimeZone::Utc(), plat::locale::kLocaleUserDefault,
                                              pvc::DaylightModes::Automatic);
    std::wstring date;
    pvcui::FormatDateTime(m_requested.issueDate, date, formatter);
    FormatString2(text, L"Please insert the ARCS Chart CD %1 dated %2 or later", m_requested.description, date);
    return text;
}

bool CPromptForArcsCdRules::HoldsRequestedCd(const std::wstring& folder) const
{
    if (folder.empty() || !m_reader)
        return false;
    const std::optional<ras::CArcCdIdentity> found = m_reader(folder);
    // Either the very same CD or one of the same series that is not older will do; a folder the
    // reader cannot identify gives no value and counts as not holding it.
    return found && (found->IsSame(m_requested) || found->IsSameSeriesNotOlder(m_requested));
}

bool CPromptForArcsCdRules::AcceptRememberedFolder()
{
    if (IsUpdateRequest())
        return false;
    const std::wstring remembered = ReadCdLocation(m_requested.description);
    if (!HoldsRequestedCd(remembered))
        return false;
    // Set only after the disc has been read again, so a stale location is never accepted.
    m_accepted = remembered;
    return true;
}

CPromptForArcsCdRules::SStatusEffect CPromptForArcsCdRules::OnFolderState(long kind, const std::wstring& text)
{
    SStatusEffect effect;
    switch (kind) {
    case 0:
    case 1:
        effect.secondLine = text;
        effect.firstLine = std::wstring();
        if (kind == 1) {
            // Stored before CheckCd runs, because CheckCd takes its folder from GetFolder. Kind 0
            // shows the same lines but neither stores nor checks the text.
            m_typed = text;
            effect.endWithOk = CheckCd();
        }
        break;
    case 2: effect.firstLine = text; break;
    default: break;
    }
    return effect;
}

bool CPromptForArcsCdRules::CheckCd()
{
    const std::wstring folder = GetFolder();
    if (!HoldsRequestedCd(folder))
        return false;
    // Only a folder that passed the test is written, under the requested description even when a
    // later issue was found there.
    if (!IsUpdateRequest())
        WriteCdLocation(m_requested.description, folder);
    return true;
}

std::wstring CPromptForArcsCdRules::ReadCdLocation(const std::wstring& cdName)
{
    qvx::CProfilePrivate locations(kCdLocationsSection);
    locations.SelectEntry(cdName);
    std::wstring folder;
    locations >> folder;
    return folder;
}

void CPromptForArcsCdRules::WriteCdLocation(const std::wstring& cdName, const std::wstring& folder)
{
    qvx::CProfilePrivate locations(kCdLocationsSection);
    locations.SelectEntry(cdName);
    locations << folder;
    locations.Flush();
}

} // namespace rasui
