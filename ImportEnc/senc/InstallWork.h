// The work of the importer's two installation jobs on a given monitor,
// without their events: finding which kind of transmittal a path names and
// installing its cells with the exchange-set import, or applying one cell
// file to its cell. ImportEnc's COM jobs run it on their worker threads and
// turn the monitor's messages and progress into events; senctool runs it on
// a console monitor. The caller holds the SENC's lock (and, in the program,
// its run log) for the whole work.
#pragma once

#include "senc/CellMap.h"
#include "senc/ImportExchangeSet.h"

#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <s57/store/CellIdentifier.h>
#include <s63/S63Permit.h>

#include <file/FileName.h>
#include <qvx/ProgressMonitor.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace s57 {

// The kinds of transmittal a path can name, in the order they are tried.
enum class ETransmittalKind { kNone, kSingleSet, kSeveralSets, kZippedSet };

struct STransmittal {
    ETransmittalKind kind = ETransmittalKind::kNone;
    // Whether the set found is of an S-63 kind and on update media, for
    // the SENC being written.
    s63::CAuthenticationSettings authentication;
};

// Tries the path as a single exchange set, then as a folder holding
// exchange-set volumes, then as a zip holding an exchange set; the first
// that fits wins. Never throws: a path that is none of them is kNone.
STransmittal FindTransmittal(const std::filesystem::path& path, const file::CFolderName& sencFolder);

// The cell map of the transmittal the path names (an empty selection takes
// every cell). Throws env::CExceptionUser "No transmittal found" with the
// path as detail when it names none, else what the map throws.
std::shared_ptr<const CCellMap> MapTransmittal(const std::filesystem::path& path, const file::CFolderName& sencFolder,
                                               const std::set<std::wstring>& selection, qvx::CProgressMonitor& monitor,
                                               const CCellUpdateLogAndCheckSettings& settings);

// The edge tolerance the importer's jobs hand to the import and the cell
// updater unless told otherwise.
inline constexpr double kDefaultInstallTolerance = 0.0001;

// Starts the exchange-set import of the map into the SENC, with the catalyst
// built, the tolerance and settings given; returns the running import. The
// completion runs on this thread, which pumps its message loop meanwhile
// (or inside this call when there is nothing to install). maxRunners: at
// most this many cells at once (0: the import's own).
std::unique_ptr<CImportExchangeSet> InstallCellMap(std::shared_ptr<const CCellMap> cellMap,
                                                   const file::CFolderName& sencFolder, double tolerance,
                                                   const CCellUpdateLogAndCheckSettings& settings,
                                                   qvx::CProgressMonitor& monitor,
                                                   CImportExchangeSet::Completion completion,
                                                   unsigned maxRunners = 0);

// What a cell file's name says: the cell (its title upper-cased) and the
// update it carries (the three decimal digits of a four-character extension,
// ".000" the base; -1 for an extension of any other length).
struct SCellFileName {
    std::wstring cellName;
    int32_t fileUpdate = -1;
};
// Throws "Invalid cell name" (the name as detail) for a title that is no
// cell name, and "Invalid string to number conversion" for an extension of
// four characters whose last three are not decimal digits.
SCellFileName ReadCellFileName(const std::filesystem::path& path);

// Applies one base or update file to its cell and writes the cell into the
// SENC, after putting right what a killed install left. Returns the
// updater's outcome ([0] written, [1] already applied, [2] withdrawn,
// [3] new). The SENC's directory is left as it is.
std::array<uint8_t, 4> InstallCellFile(const file::CFolderName& sencFolder, const std::filesystem::path& path,
                                       double tolerance, const CCellUpdateLogAndCheckSettings& settings,
                                       qvx::CProgressMonitor& monitor);

} // namespace s57
