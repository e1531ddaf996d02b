/*
 * Maps a raster chart folder to its log subfolders, tells whether a folder is such a store, and
 * creates new ones. A store is recognised by its marker file: IsRenc and Create share the same
 * test, so Create refuses exactly the folders that IsRenc accepts, and other folders with content
 * as well.
 */
#include <ras/RencFolderName.h>

#include <filesystem>
#include <iterator>
#include <string>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FolderOperations.h>
#include <file/MarkerFile.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <pvc/DateTime.h>
#include <pvc/TimeZone.h>

#include "FileLayerErrors.h"

namespace ras {

namespace {

constexpr const wchar_t* kRencFolderNameSource = L"RencFolderName.cpp";

bool RencMarkerOpens(const file::CFolderName& folder)
{
    return file::MarkerFileOpens(folder.Combine(L"quarvane.renc"));
}

} // namespace

// The kind is the position in the table, so the table order has to agree with the Log constants
// that GetLogKind returns. A kind outside it, such as -1 or 6, gives a default-constructed folder
// name instead of an error.
file::CFolderName CRencFolderName::GetLogFolder(int logKind) const
{
    static const wchar_t* const folders[] = {L"LogARCS", L"LogAUS", L"LogNZ", L"LogBSB", L"LogTIFF", L"LogJP"};
    if (logKind < 0 || logKind >= static_cast<int>(std::size(folders)))
        return {};
    return m_folder.CombineFolder(folders[logKind]);
}

int CRencFolderName::GetLogKind(CNativeFormat nativeFormat)
{
    switch (nativeFormat.Value()) {
    case CNativeFormat::ARCS: return LogARCS;
    case CNativeFormat::Seafarer: return LogAUS;
    case CNativeFormat::NZMariner: return LogNZ;
    case CNativeFormat::BSB: return LogBSB;
    case CNativeFormat::TIFF: return LogTIFF;
    case CNativeFormat::Japanese: return LogJP;
    // Formats without a log folder of their own end in an exception, so callers never receive an
    // invalid kind.
    default:
        throw env::CExceptionUser(L"Unexpected log type: " + env::FormatNamedValue(L"nf", nativeFormat.GetName()),
                                  std::wstring(), kRencFolderNameSource, 61);
    }
}

bool CRencFolderName::IsRenc() const
{
    return m_folder.Exists() && RencMarkerOpens(m_folder);
}

void CRencFolderName::Create() const
{
    env::CContextScope scope(L"Creating a new renc folder", m_folder.AsString(), kRencFolderNameSource, 78);
    const std::wstring detail = env::FormatNamedValue(L"m_folder", m_folder.AsString());
    // Tested before the check for content, because a valid store is not empty either and would
    // otherwise get the less exact message.
    if (m_folder.Exists() && RencMarkerOpens(m_folder))
        throw env::CExceptionUser(L"This folder is already a valid Raster chart folder", detail,
                                  kRencFolderNameSource, 82);
    std::error_code ec;
    const std::filesystem::path path(plat::text::ToUtf8(m_folder.AsString()));
    // The error-code overloads do not throw: a missing folder, or one that cannot be listed,
    // passes this check like an empty one.
    if (std::filesystem::is_directory(path, ec) && std::filesystem::directory_iterator(path, ec) !=
                                                       std::filesystem::directory_iterator())
        throw env::CExceptionUser(L"Cannot create Raster chart folder - Folder is not empty", detail,
                                  kRencFolderNameSource, 88);

    // The folders come before the marker, so a failure here leaves no newly written marker behind.
    file::CreateFolderPath(GetChartsFolder());
    file::CreateFolderPath(GetWorkingFolder());

    // Two lines: the creation time (compact ISO 8601, UTC) and the folder.
    const std::wstring created = pvc::CDateTime::Now().ToIsoText(pvc::CTimeZone::Utc(), 959);
    const std::string content = plat::text::ToUtf8(created) + "\r\n" + plat::text::ToUtf8(m_folder.AsString()) + "\r\n";
    const std::string marker = plat::text::ToUtf8(LockFile().AsString());
    try {
        plat::fs::CFile file(marker, plat::fs::Access::ReadWrite, plat::fs::Share::DenyWrite,
                             plat::fs::Disposition::CreateAlways);
        file.Write(content.data(), content.size());
    } catch (const plat::fs::CFileError& e) {
        // Turns the platform's file error into the exception type that carries the file path and
        // source position to the user.
        const plat::mfc::CFileException fe = FileLayerException(e, LockFile().AsString());
        throw env::CExceptionMFC_File(&fe, kRencFolderNameSource, 103);
    }
}

} // namespace ras
