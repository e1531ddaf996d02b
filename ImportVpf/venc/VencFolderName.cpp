/*
 * Turns the folder of a VENC into the paths inside it, tells whether the folder is a VENC, and
 * makes a new one. The object holds nothing but the folder, so IsValid asks the disk anew at each
 * call and its answer can change during the object's life, as it does after Create.
 */
#include "venc/VencFolderName.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileFinder.h>
#include <file/FolderOperations.h>
#include <file/MarkerFile.h>
#include <vpf/Venc.h>

#include <cwctype>

namespace vpf {

namespace {

constexpr const wchar_t* kVencFolderNameUnit = L"VencFolderName";

bool FolderListsAnything(const file::CFolderName& folder)
{
    file::CFileFinder listing(folder.Combine(L"*.*"), file::CFileFinder::Flags(0, 0), false);
    return listing.Next();
}

} // namespace

// An empty folder is kept empty rather than resolved against the current folder; IsValid relies on
// this to refuse it.
CVencFolderName::CVencFolderName(const file::CFolderName& folder)
    : m_folder(folder.IsEmpty() ? folder : folder.Absolute())
{
}

std::wstring CVencFolderName::GetMarkerFile() const
{
    return CVenc::MarkerPath(m_folder.AsString());
}

file::CFolderName CVencFolderName::GetDatabaseFolder() const
{
    return file::CFolderName(CVenc::DatabaseFolder(m_folder.AsString()));
}

bool CVencFolderName::IsValid() const
{
    return !m_folder.IsEmpty() && CVenc::IsVencFolder(m_folder.AsString());
}

void CVencFolderName::Create()
{
    env::CContextScope scope(L"Creating a new venc folder", m_folder.AsString(), kVencFolderNameUnit, 60);
    // Tested before the listing, because a VENC holds at least its marker and would otherwise be
    // reported merely as not empty.
    if (IsValid())
        throw env::CExceptionUser(L"This folder is already a valid VENC",
                                  env::FormatNamedValue(L"m_folder", m_folder.AsString()), kVencFolderNameUnit, 63);
    if (FolderListsAnything(m_folder))
        throw env::CExceptionUser(L"Cannot create VENC - Folder is not empty",
                                  env::FormatNamedValue(L"m_folder", m_folder.AsString()), kVencFolderNameUnit, 66);
    // The marker comes last: until it exists the folder is no VENC, so a
    // failure on the way leaves nothing the SDK would open half made.
    file::CreateFolderPath(GetDatabaseFolder());
    file::CreateFolderPath(GetWorkingFolder());
    file::WriteMarkerFile(file::CFileName(GetMarkerFile()), m_folder.AsString());
}

bool CVencFolderName::operator==(const std::wstring& path) const
{
    const std::wstring& ours = m_folder.AsString();
    // Going through CFolderName settles the final separator, so for a VENC in "/data/Venc" the
    // path "/DATA/venc/" compares equal.
    const std::wstring theirs = file::CFolderName(path).AsString();
    if (ours.size() != theirs.size())
        return false;
    for (size_t i = 0; i < ours.size(); ++i) {
        if (std::towlower(ours[i]) != std::towlower(theirs[i]))
            return false;
    }
    return true;
}

} // namespace vpf
