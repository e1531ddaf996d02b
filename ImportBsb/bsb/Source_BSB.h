// A BSB source: a chart CD, a download folder or any folder tree that holds
// BSB charts. It remembers the folder and the volume it lies on, tells at
// once whether the tree holds anything to import, and, when scanned, lists
// every chart base (documentation file "*.bsb") and update (patch file
// "*.ptc") of the tree for the user to choose from: all bases first, then
// all updates, each in listing order (a folder's own files before its
// sub-folders', names compared without regard to case; hidden files and
// folders whose names begin with "." are left out).
#pragma once

#include <ras/EditionNumber.h>

#include <file/FileName.h>
#include <pvc/DateTime.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace qvx {
class CProgressMonitor;
}

class CSource_BSB {
public:
    // One base or update of the source.
    struct CSourceFile {
        // Bases: NU of the "CHT" record, upper case; updates: empty.
        std::wstring chartNumber;
        // The folder that holds the file, ending in a separator.
        std::wstring folder;
        // Bases: NA of "CHT"; updates: the header's "NA".
        std::wstring name;
        // Bases: ED of "CED"; updates: the header's "ED".
        pvc::CDateTime editionDate;
        // Bases: the store keys of the installable panels; updates: empty.
        std::list<std::wstring> panelKeys;
        // Bases: SE of "CED"; updates: the header's "SE".
        int32_t sourceEdition = 0;
        // Bases: NE of "NTM"; updates: the header's "NE".
        ras::CEditionNumber editionNumber;
        // Updates: the header's "ND"; unset for bases.
        pvc::CDateTime noticeDate;
        // Updates: the full path of the patch file; empty for bases.
        std::wstring path;
        bool isUpdate = false;
    };

    // A file of the tree that looks like a chart's but is not listed, and why.
    struct CSkippedFile {
        std::wstring path;
        std::wstring reason;
    };

    // Describes the folder's volume and looks whether the tree holds any
    // "*.bsb" or "*.ptc" file; the list stays empty until Scan.
    explicit CSource_BSB(const std::wstring& folder);

    // Lists the tree's bases and updates, then reads each, one monitor step
    // per file, appending to the list. A pending cancel request throws
    // env::CExceptionCancel at the next step; an aborted batch ends the scan
    // quietly. A file that cannot be read throws the framework's file
    // exception (plat::mfc::CFileException), a patch header with a short
    // "TL" record plat::mfc::CInvalidArgException; the entries read before
    // stay in the list. Panel image files ("*.kap") that no documentation
    // file of the tree names are not listed but skipped (GetSkippedFiles):
    // charts are often shipped as KAP files alone, and a KAP file without its
    // documentation file is no chart the importer can install.
    void Scan(qvx::CProgressMonitor& monitor);
    // Reads a documentation file and appends one base.
    void AddBase(const std::wstring& path);
    // Reads a patch file's header and appends one update.
    void AddUpdate(const std::wstring& path);

    const file::CFolderName& GetFolder() const { return m_folder; }
    bool HasFiles() const { return m_hasFiles; }
    const std::wstring& GetVolumeDescription() const { return m_volumeDescription; }
    const std::wstring& GetDriveKind() const { return m_driveKind; }
    const std::vector<CSourceFile>& GetSourceFiles() const { return m_sourceFiles; }
    size_t GetCount() const { return m_sourceFiles.size(); }
    const CSourceFile& GetSourceFile(size_t index) const { return m_sourceFiles.at(index); }
    // The files the last Scan skipped, in listing order.
    const std::vector<CSkippedFile>& GetSkippedFiles() const { return m_skippedFiles; }

private:
    // The files of the tree that match the pattern, in listing order.
    std::vector<std::wstring> ListFiles(const wchar_t* pattern) const;

    file::CFolderName m_folder;
    bool m_hasFiles = false;
    std::wstring m_volumeDescription;
    std::wstring m_driveKind;
    std::vector<CSourceFile> m_sourceFiles;
    // The panel files the bases read name (full paths, upper case).
    std::set<std::wstring> m_namedPanelFiles;
    std::vector<CSkippedFile> m_skippedFiles;
};
