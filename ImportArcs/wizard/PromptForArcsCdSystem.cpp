// The CD prompt's calls on the system: the CD record of a folder and the
// ejection of a drive.
#include "wizard/PromptForArcsCdRules.h"

#include "arcs/Source_ARCS.h"

#include <file/SpecialFolder.h>
#include <file/VolumeDevice.h>

namespace rasui {

std::optional<ras::CArcCdIdentity> ReadArcsCdIdentity(const std::wstring& folder)
{
    // The CD source never throws over its CD record: a folder without a
    // readable record is simply not a valid source.
    const CSource_ARCS source{file::CFolderName(folder)};
    if (!source.ValidSource())
        return std::nullopt;
    return source.GetIdentity();
}

bool EjectFolderDrive(const std::wstring& folder)
{
    if (folder.empty())
        return false;
    // Only an optical disc is ever opened; any other volume is left alone.
    file::CVolumeDevice drive{file::CFolderName(folder)};
    return drive.Eject();
}

bool EjectRememberedDrive(int namedFolderIndex)
{
    return EjectFolderDrive(file::CNamedFolders::Instance().GetFolder(namedFolderIndex).AsString());
}

} // namespace rasui
