// The raster chart store (RENC) folder and every name inside it. Importers and
// the SDK derive each path of a store from this one object:
//   quarvane.renc                 marker: creation time and folder; also the
//                                 writer lock and the change signal
//   metadata.renc                 store properties (RencMetaData.h)
//   charts/                       one "<chart>.ras" container per chart
//   working/                      files being built before they move live
//   directory/quarvane.directory  the chart directory
//   LogARCS/ LogAUS/ LogNZ/ LogBSB/ LogTIFF/ LogJP/   per-run logs by kind
// A folder is a store when its marker file opens for reading; a writer's
// lock denies only writing, so a locked store is still recognised.
#pragma once

#include <string>

#include <file/FileName.h>
#include <ras/NativeFormat.h>

namespace ras {

class CRencFolderName {
public:
    // Log kinds: which importer family's log folder a run writes into.
    enum LogKind : int {
        LogARCS = 0,
        LogAUS = 1,
        LogNZ = 2,
        LogBSB = 3,
        LogTIFF = 4,
        LogJP = 5,
    };

    CRencFolderName() = default;
    // A relative folder is taken from the current folder.
    explicit CRencFolderName(const file::CFolderName& folder) : m_folder(folder.Absolute()) {}

    const file::CFolderName& RootFolder() const { return m_folder; }
    file::CFileName LockFile() const { return m_folder.Combine(L"quarvane.renc"); }
    file::CFileName GetMarkerFile() const { return LockFile(); }
    file::CFileName GetMetaDataFile() const { return m_folder.Combine(L"metadata.renc"); }
    file::CFolderName GetChartsFolder() const { return m_folder.CombineFolder(L"charts"); }
    file::CFolderName GetWorkingFolder() const { return m_folder.CombineFolder(L"working"); }
    file::CFolderName GetDirectoryFolder() const { return m_folder.CombineFolder(L"directory"); }
    file::CFileName FileName_Directory() const { return GetDirectoryFolder().Combine(L"quarvane.directory"); }
    file::CFileName GetDirectoryFile() const { return FileName_Directory(); }
    // The log folder of a log kind; an empty folder name for any other kind.
    file::CFolderName GetLogFolder(int logKind) const;

    // The log kind a writer of this chart-source kind uses; throws
    // env::CExceptionUser "Unexpected log type: nf(<short name>)" for a kind
    // without one.
    static int GetLogKind(CNativeFormat nativeFormat);

    // The folder exists and its marker file opens for reading.
    bool IsRenc() const;
    // Makes a missing or empty folder a store: "charts/", "working/" and the
    // marker file; writes no metadata. Throws env::CExceptionUser on a store
    // or a folder that is not empty.
    void Create() const;

    file::CFolderName m_folder;
};

} // namespace ras
