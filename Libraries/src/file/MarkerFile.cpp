#include <file/MarkerFile.h>

#include <env/Exception.h>
#include <file/FolderOperations.h>
#include <plat/File.h>
#include <plat/MfcException.h>
#include <plat/Text.h>
#include <pvc/DateTime.h>
#include <pvc/TimeZone.h>

namespace file {

void WriteMarkerFile(const CFileName& path)
{
    WriteMarkerFile(path, path.AsString());
}

void WriteMarkerFile(const CFileName& path, const std::wstring& secondLine)
{
    const CFolderName folder = path.GetFolderName();
    if (!folder.IsEmpty() && !folder.Exists())
        CreateFolderPath(folder);
    const std::wstring now =
        pvc::CDateTime::ToIsoText(pvc::CDateTime::Now(), pvc::CTimeZone::Utc(), pvc::CDateTime::IsoFieldsDefault());
    // Text mode on the system this layout comes from: CR LF line ends.
    const std::string text = plat::text::ToAnsi(now) + "\r\n" + plat::text::ToAnsi(secondLine) + "\r\n";
    try {
        plat::fs::CFile file(plat::text::ToUtf8(path.AsString()), plat::fs::Access::Write, plat::fs::Share::DenyWrite,
                             plat::fs::Disposition::CreateAlways);
        file.Write(text.data(), text.size());
        file.Flush();
    } catch (const plat::fs::CFileError& e) {
        plat::mfc::CFileException fe(plat::mfc::CFileException::ErrnoToCause(e.Error()), e.Error(), path.AsString());
        if (e.IsSharingViolation())
            fe.m_cause = plat::mfc::CFileException::sharingViolation;
        throw env::CExceptionMFC_File(&fe, L"MarkerFile.cpp", 30);
    }
}

bool MarkerFileOpens(const CFileName& path)
{
    try {
        plat::fs::CFile file(plat::text::ToUtf8(path.AsString()), plat::fs::Access::Read, plat::fs::Share::DenyNone);
        return true;
    } catch (const plat::fs::CFileError&) {
        return false;
    }
}

} // namespace file
