// The CD prompt's calls on the system: the CD record of a folder and the
// ejection of a drive.
#include "wizard/PromptForArcsCdRules.h"

#include "arcs/CdFiles.h"

#include <file/SpecialFolder.h>
#include <plat/Text.h>
#include <ras/HcrfFields.h>

#include <fstream>

namespace rasui {

std::optional<ras::CArcCdIdentity> ReadArcsCdIdentity(const std::wstring& folder)
{
    // Stand-in until the CD source lands: the CD record's name, date, kind
    // marker and version.
    try {
        std::wstring root = folder;
        if (!root.empty() && root.back() != L'/')
            root += L'/';
        std::ifstream in(plat::text::ToUtf8(arcs::FindCdFile(root, L"README.CDV")), std::ios::binary);
        char record[35];
        if (!in.read(record, sizeof record))
            return std::nullopt;
        const std::wstring marker = hcrf::ReadTextField(record + 20, 10).substr(0, 6);
        if (marker != L"HCRF_A" && marker != L"HCRF_B" && marker != L"HCRF_Z")
            return std::nullopt;
        if (int(hcrf::ReadRealField(record + 30, 5) * 100.0) > 200)
            return std::nullopt;
        return ras::CArcCdIdentity{hcrf::ReadTextField(record + 2, 10), hcrf::ReadDateField(record + 12)};
    } catch (...) {
        return std::nullopt;
    }
}

bool EjectFolderDrive(const std::wstring& folder)
{
    (void)folder;
    return false;
}

bool EjectRememberedDrive(int namedFolderIndex)
{
    return EjectFolderDrive(file::CNamedFolders::Instance().GetFolder(namedFolderIndex).AsString());
}

} // namespace rasui
