// The cell updater: brings one cell of the SENC up to date from an exchange
// set. It loads the cell's merged base file from the SENC, applies the
// cell's files in order (a new base or edition replaces the base; updates
// already installed are skipped; a withdrawal marks the cell), builds the
// cell and writes its files into the SENC.
//
// The live cell files change only in the commit step at the very end: every
// file is first written completely into the cell's working folder (with
// ".previous" as a link to, or a copy of, the live ".current"), each forced
// to the disk; then the working ".entry" appears under its own name, which
// commits the install; then the files are moved into place, ".entry" last.
// A failure or a kill before the working ".entry" leaves the installed cell
// as it was; one after it leaves a working folder that the next writer
// rolls forward (RecoverInterruptedInstalls), so the cell ends as an
// uninterrupted install would have left it.
//
// Building a cell from the merged base file is the cell model's job; the
// updater reaches it through CCellBuilder, so it can be replaced (tests) and
// so the updater does not depend on how the cell model is put together.
#pragma once

#include "senc/CellMap.h"
#include "senc/UpdaterSideStep.h"

#include <s57/records/BaseFile.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/CellIdentifier.h>
#include <s57/build/CellUpdateHistory.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>

#include <file/FileName.h>
#include <pvc/DateTime.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qvx {
class CLogger;
class CProgressMonitor;
}

namespace s57 {

// What one build is given.
struct SCellBuildInput {
    const std::vector<uint8_t>& baseImage; // the merged base file
    qvx::CProgressMonitor& monitor;
    const std::atomic<uint8_t>& cancel;
    const CCellUpdateLogAndCheckSettings& settings;
    std::wstring cellName;
    double tolerance = 0; // edge tolerance in metres on the chart; 0: none
    bool buildCatalyst = false;
};

// A built cell, as far as the updater needs it. The updater fills the entry
// first, then writes the cell file and reduces the cell on one thread while
// it writes the catalyst on another: WriteCatalyst must not share data with
// WriteFile or ReduceToCoverage that either changes. The built cell is
// destroyed on a thread of its own while the files are moved into place.
class CBuiltCell {
public:
    virtual ~CBuiltCell() = default;
    // Need not force the file to the disk: the commit does so before it
    // moves the file into place.
    virtual void WriteFile(const file::CFileName& path) = 0;
    // Writes the cell's catalyst when it holds one, else nothing.
    virtual void WriteCatalyst(const file::CFileName& path) = 0;
    // The directory-entry fields the cell gives (identifier, scale, extents,
    // outlines, edition, update, issue date, agency, datums, band value).
    virtual void FillEntry(CCellDirectoryEntry& entry) const = 0;
    // Keeps only the coverage part; the last step before writing again.
    virtual void ReduceToCoverage() = 0;
};

class CCellBuilder {
public:
    virtual ~CCellBuilder() = default;
    // Builds a fresh cell. With a catalyst image and the update history the
    // build takes the catalyst's areas where it still may. Throws
    // CExceptionToleranceTooLarge when the tolerance spoilt an area ring.
    virtual std::unique_ptr<CBuiltCell> Build(const SCellBuildInput& input, const std::vector<uint8_t>* catalyst,
                                              const std::vector<SUpdateHistoryEntry>& history) = 0;
};

// Whether the records of an update file may give a base file an auxiliary
// file name it did not have. The names come only from the file-name
// attributes (ATTF 120 and 158, NATF 304) of feature records, so an update
// whose records carry none of them leaves the names as they were, or fewer.
// A file that cannot be read through counts as may.
bool UpdateMayAddAuxiliaryNames(const uint8_t* bytes, size_t size);

// The builder the updaters use; none until the cell model provides one (a
// PersistCell without it fails with "Cell building is not available").
void SetCellBuilder(std::shared_ptr<CCellBuilder> builder);
std::shared_ptr<CCellBuilder> GetCellBuilder();

// What a killed writer left in the SENC's working folder, put right before
// a writer changes the SENC (the caller holds the SENC's lock): a cell whose
// working ".entry" was written is moved into place as its install would
// have done, any other working cell folder and any old zip extraction are
// removed. `keep` is the caller's own extraction (empty: none). Throws
// env::CExceptionUser "Failed to move file" when a committed cell cannot be
// moved into place.
void RecoverInterruptedInstalls(const file::CFolderName& sencFolder, const std::filesystem::path& keep,
                                qvx::CLogger& logger);

// Removes what an update of the cell that failed or was cancelled before its
// commit left in the working folder, so that a full disk is not kept full
// until the next import. A committed install (its working ".entry") is
// left for the next import to complete. Never throws; what cannot be
// removed is left to RecoverInterruptedInstalls.
void RemoveUncommittedWorkingCell(const file::CFolderName& sencFolder, const SCellIdentifier& id) noexcept;

// For tests: the steps of an install that change files on the disk (each
// link, copy or move of the commit) are counted for the process; the hook,
// when set, is called with the step's number (from 1) just before the step,
// on the thread that takes it.
uint64_t GetInstallStepCount();
void SetInstallStepHook(std::function<void(uint64_t)> hook);

class CCellUpdater {
public:
    // Loads the cell's merged base (when installed) and its live entry. With
    // a reader, request bytes come through it (checks, S-63); without one,
    // from the request's file.
    CCellUpdater(const file::CFolderName& sencFolder, const CSourceReader* reader, const SCellEntry* entry,
                 const SCellIdentifier& id, qvx::CProgressMonitor& monitor, int nUpdates,
                 const CCellUpdateLogAndCheckSettings& settings, bool buildCatalyst, double tolerance);
    // The single-file job: no reader.
    static std::unique_ptr<CCellUpdater> LoadCell(const file::CFolderName& sencFolder, const SCellIdentifier& id,
                                                  qvx::CProgressMonitor& monitor,
                                                  const CCellUpdateLogAndCheckSettings& settings, double tolerance);

    void ApplyUpdates(const SUpdateRequest& request);

    // Outcome bytes: [0] cell written, [1] updates skipped as already
    // applied, [2] cell withdrawn, [3] new cell. A set cancel flag after a
    // build returns with the outcome unchanged. Once a cell is built the
    // merged base is let go of (GetBase() is null from then on): it is the
    // last step of the updater.
    void PersistCell(uint8_t outcome[4], const std::atomic<uint8_t>& cancel);

    bool IsWithdrawn() const { return m_withdrawn; }
    const std::vector<SUpdateHistoryEntry>& GetHistory() const { return m_history; }
    const CBaseFile* GetBase() const { return m_base.get(); }
    int32_t GetUpdateRecordCount() const { return m_nUpdateRecords; }
    int32_t GetInvalidRecordCount() const { return m_nInvalidRecords; }

private:
    std::unique_ptr<CBuiltCell> BuildCell(CCellBuilder& builder, const std::vector<uint8_t>& image,
                                          const std::atomic<uint8_t>& cancel);
    void WriteWorkingFiles(CBuiltCell& cell);
    // Copies the auxiliary files into the working folder, each forced to the
    // disk; the names not found are listed in missing, for the caller to log,
    // and what the catalogue CRC check of each logs goes to `held`.
    void CopyAuxiliaryFiles(std::vector<std::wstring>& missing, qvx::CLogger& held) const;
    // Forces the working files to the disk and commits the install by the
    // working entry's name; throws while nothing is committed. What fails
    // after the commit, moving the files into place, is handed back.
    std::exception_ptr Commit();
    void WriteWithdrawnEntry();
    // The cell's working and live folders and the SENC's working folder.
    struct SInstallPaths {
        std::filesystem::path staged;
        std::filesystem::path live;
        std::filesystem::path workingRoot;
    };
    SInstallPaths InstallPaths() const;
    // Ends a committed install whose files may not all be in place yet:
    // tries again, else reports what is left in the working folder for the
    // next import's recovery. Never throws: the cell is installed.
    void CompleteCommittedInstall(const SInstallPaths& paths, std::exception_ptr failure) noexcept;

    file::CFolderName m_senc;
    const CSourceReader* m_reader;
    const SCellEntry* m_entry;
    SCellIdentifier m_id;
    qvx::CProgressMonitor& m_monitor;
    int m_nUpdates;
    CCellUpdateLogAndCheckSettings m_settings;
    bool m_buildCatalyst;
    double m_tolerance;

    std::unique_ptr<CBaseFile> m_base;
    std::optional<CCellDirectoryEntry> m_previousEntry;
    int32_t m_nUpdateRecords = 0;
    int32_t m_nInvalidRecords = 0;
    bool m_skipped = false;
    bool m_withdrawn = false;
    bool m_newCell = false;
    bool m_applied = false;
    int m_nRequests = 0;
    std::vector<SUpdateHistoryEntry> m_history;
    std::map<std::wstring, std::filesystem::path> m_auxiliaryFiles; // name -> its source folder
    // The folder every name the base has is mapped to, once the base was read for one.
    std::optional<std::filesystem::path> m_auxiliaryNamesFolder;
    pvc::CDateTime m_baseIssueDate;
    std::wstring m_longName;
    pvc::CDateTime m_permitExpiry;
    // The request files' bytes, being let go of beside the install.
    std::vector<std::unique_ptr<CUpdaterSideStep>> m_releases;
};

} // namespace s57
