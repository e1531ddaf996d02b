/*
 * Opens a SENC's log files and routes the process-wide logger destinations to them while a
 * CSencLog lives. The constructor opens the system file and, when the debug setting asks for it,
 * the technical one, and only then registers them as destinations 1 and 2. The system file is also
 * given a CCellSummary, which opens the cell directory itself to list the cells.
 */
#include "senc/SencLog.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <pvc/TimeZone.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/LocaleNumberFormat.h>
#include <qvx/ProfilePrivateDebug.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>

#include <cwchar>
#include <iterator>

namespace s57ui {

namespace {

constexpr const wchar_t* kSencLogUnit = L"SencLog";
constexpr uint32_t kUserDefaultLocale = 1024;

const pvcui::CStoreLog::SForm kSencLogForm = {kSencLogUnit, 96, 101, "", "\t", false, false};

} // namespace

void CSencLogFile::CCellSummary::GetLines(std::vector<std::wstring>& lines)
{
    // Without a directory file not even the heading is added.
    if (!s57::GetSencDirectoryFileName(m_senc).Exists())
        return;
    lines.push_back(L"S57 cells available:");
    try {
        const pvcui::CDateTimeFormatter dates(pvcui::CDateTimeFormatter::DateLong, pvcui::CDateTimeFormatter::TimeNone,
                                              pvc::CTimeZone::Utc(), kUserDefaultLocale,
                                              pvc::DaylightModes::Automatic);
        const auto directory = s57::CCellDirectory::Open(m_senc);
        for (const auto& [id, entry] : *directory) {
            std::wstring issued;
            dates.Format(issued, entry->issueDate);
            // Two numbers of at most 11 characters with the label and the dot make 33, so 40 leave
            // room. Edition 3 with update 7 gives ", edition 3.7".
            wchar_t numbers[40];
            std::swprintf(numbers, std::size(numbers), L", edition %d.%d", entry->edition, entry->updateNumber);
            lines.push_back(L"  " + id.name + L": " + qvx::FormatIntegerForLocale(entry->compilationScale) +
                            L", issued " + issued + numbers);
        }
    } catch (...) {
        // The list is a courtesy: the run's message matters more.
        env::TakeContextTrail(env::ThreadContextTrail());
    }
}

// The null summary is what keeps the cell list out of the technical file.
CSencLogFile::CSencLogFile(const file::CFolderName& sencFolder, bool technical)
    : CStoreLog(s57::CSencFolderName(sencFolder).GetLogFolder(),
                technical ? nullptr : std::make_unique<CCellSummary>(sencFolder), kSencLogForm)
{
}

CSencLog::CSencLog(const file::CFolderName& sencFolder)
{
    const bool technical = qvx::CProfilePrivateDebug().GetBool(L"Log Technical", false, true);
    {
        env::CContextScope scope(L"Setting up system log", L"", kSencLogUnit, 160);
        m_system = std::make_unique<CSencLogFile>(sencFolder, false);
    }
    if (technical) {
        env::CContextScope scope(L"Setting up technical log", L"", kSencLogUnit, 166);
        m_technical = std::make_unique<CSencLogFile>(sencFolder, true);
    }
    // Both files are open by now, so a failure to open either one leaves no destination pointing
    // at a destroyed log.
    qvx::CLogger::SetGlobalDestination(1, m_system.get());
    if (m_technical)
        qvx::CLogger::SetGlobalDestination(2, m_technical.get());
}

CSencLog::CSencLog(const s57::CSencFolderName& senc) : CSencLog(senc.GetFolder())
{
}

CSencLog::~CSencLog()
{
    // The destinations were given raw pointers to the members, so they are removed here, before
    // the members are destroyed.
    if (m_system)
        qvx::CLogger::RemoveGlobalDestination(1);
    if (m_technical)
        qvx::CLogger::RemoveGlobalDestination(2);
}

} // namespace s57ui
