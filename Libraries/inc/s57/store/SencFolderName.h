// A SENC is one folder; every path into it is built here, so no other unit
// spells a SENC file name. Layout (relative to the SENC folder):
//   quarvane.senc                 marker: makes the SENC, is its lock and change signal
//   metadata.senc                 tagged values (VersionNumber, SencType, ReadOnly, ...)
//   directory/                    quarvane.directory, <provider>.directory, compscalefixes.txt
//   cells/<short>/<usage>/<CELL>/ the cell's files and its "auxillary/" folder
//   working/                      scratch area of the writers
//   certificates/                 iho.crt, optional PERMIT.TXT
//   LogENC/                       run logs
// <short> is the product's short name ("P" + the product number when it has
// none), <usage> the usage byte in decimal, <CELL> a valid cell name.
#pragma once

#include <s57/store/CellIdentifier.h>

#include <file/FileName.h>
#include <file/XencLockFile.h>
#include <file/XencMetaDataFile.h>
#include <pvc/DateTime.h>

#include <string>

namespace s57 {

class CSencFolderName {
public:
    CSencFolderName() = default;
    // A relative folder is taken from the current folder.
    explicit CSencFolderName(const file::CFolderName& folder) : m_folder(folder.Absolute()) {}

    const file::CFolderName& GetFolder() const { return m_folder; }

    // The folder exists and its marker opens for reading (also while a
    // writer holds the lock).
    bool IsSenc() const;

    file::CFileName GetMarkerFile() const { return m_folder.Combine(L"quarvane.senc"); }
    file::CFileName GetMetaDataFile() const { return m_folder.Combine(L"metadata.senc"); }
    file::CFolderName GetCertificatesFolder() const { return m_folder.CombineFolder(L"certificates"); }
    file::CFolderName GetCellsFolder() const { return m_folder.CombineFolder(L"cells"); }
    file::CFolderName GetWorkingFolder() const { return m_folder.CombineFolder(L"working"); }
    file::CFolderName GetDirectoryFolder() const { return m_folder.CombineFolder(L"directory"); }
    file::CFolderName GetLogFolder() const { return m_folder.CombineFolder(L"LogENC"); }

    // Makes a new, empty SENC in an empty or missing folder; the marker is
    // written last, so a failed Create leaves no SENC. A folder name left
    // empty, and a folder that cannot be listed, are refused.
    void Create() const;

private:
    file::CFolderName m_folder;
};

// Whether a path given from outside (a client, a command line) may name a
// SENC folder to create: only an absolute one does, since an empty or
// relative one would depend on the current folder of the process.
bool IsAbsoluteSencPath(const std::wstring& path);

// "<senc>/directory/<title>.directory"; the title must match
// [A-Za-z0-9_{}-]{1,64} (the update service's provider Id becomes one),
// else env::CExceptionUser "Invalid directory name".
file::CFileName GetSencDirectoryFileName(const file::CFolderName& sencFolder, const std::wstring& title = L"quarvane");

// The cell's short-name folder component: ProductShortName, or "P<product>".
std::wstring GetSencProductFolderName(uint8_t product);

// "<senc>/cells/<short>/<usage>/<CELL>/"; env::CExceptionUser "Invalid cell
// name" (detail: the name) for a name that fails IsValidCellName.
file::CFolderName GetSencCellFolder(const file::CFolderName& sencFolder, const SCellIdentifier& id);
file::CFolderName GetSencCellAuxFolder(const file::CFolderName& sencFolder, const SCellIdentifier& id);
file::CFolderName GetSencWorkingCellFolder(const file::CFolderName& sencFolder, const SCellIdentifier& id);
file::CFolderName GetSencWorkingAuxFolder(const file::CFolderName& sencFolder, const SCellIdentifier& id);
// The cell folder + the cell name + ".current", ".previous", ".coverage", ".entry".
file::CFileName GetSencCurrentFileName(const file::CFolderName& sencFolder, const SCellIdentifier& id);
file::CFileName GetSencPreviousFileName(const file::CFolderName& sencFolder, const SCellIdentifier& id);
file::CFileName GetSencCoverageFileName(const file::CFolderName& sencFolder, const SCellIdentifier& id);
file::CFileName GetSencEntryFileName(const file::CFolderName& sencFolder, const SCellIdentifier& id);

// The SENC's writer lock: the store lock with the store kind "SENC".
class CSencLockFile : public CXencLockFile {
public:
    CSencLockFile(const std::wstring& markerPath, bool touchOnRelease)
        : CXencLockFile(markerPath, touchOnRelease, L"SENC")
    {
    }
};

// Writes the scheme certificates into the SENC's certificates folder.
void WriteSchemeCertificates(const file::CFolderName& sencFolder);

// "CatalogDate." + name: the date's ISO text in UTC, "" for the null date.
void SetCatalogDate(const CXencMetaData& meta, const std::wstring& name, const pvc::CDateTime& date);
// Whether "CatalogDate." + name is there and holds what SetCatalogDate writes
// for the date.
bool HasCatalogDate(const CXencMetaData& meta, const std::wstring& name, const pvc::CDateTime& date);
// "CatalogDescription." + name: the text without '>' (the metadata file has
// no escaping; line breaks and '<' are handled for every value).
void SetCatalogDescription(const CXencMetaData& meta, const std::wstring& name, const std::wstring& text);

} // namespace s57

// The SDK's names for the same steps.
inline bool IsSencFolder(const file::CFolderName& folder)
{
    return s57::CSencFolderName(folder).IsSenc();
}
inline void CreateSencFolder(const file::CFolderName& folder)
{
    s57::CSencFolderName(folder).Create();
}
