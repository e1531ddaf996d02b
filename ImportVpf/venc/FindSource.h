// What the source pages of the importer's wizard judge, apart from their
// windows: whether a folder is the root of a DNC database (and how the page
// describes it), whether a folder holds DNC update files, and the zips of
// either kind, which are unpacked into scratch folders that the work pages
// then read.
//
// A zip to install holds zips at its top level; those hold the database,
// every entry inside one top folder named as the database, the same path
// in several inner zips with the same bytes. A zip of updates holds ".rtp"
// files anywhere. Every name an archive gives stays inside the folder it is
// unpacked into (the zip reader refuses the others), and a database's top
// folder must be a plain name (venc/DatabaseName.h).
//
// The zip checks run on the file control's check thread. Each check builds
// its result apart and hands it to the page through its CZipCheck under a
// lock; the page reads only results handed over, when the control reports
// the check's end.
#pragma once

#include "venc/DatabaseCheck.h"

#include <file/FileName.h>
#include <file/TemporaryFolder.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <string>

namespace vpf {

// The Find Database page's view of a folder.
struct SDatabaseFolderView {
    bool valid = false;
    std::wstring databaseName;
    // The database name, then one line per header column from the second:
    // its description, three blanks, its value in the first row ("\r\n"
    // after each line); else why the folder is refused.
    std::wstring description;
    // The damaged or missing file that refused the folder, when one did.
    std::optional<SDatabaseFault> fault;
};
struct SZipResult;
// zipMode: the folder is an unpacked zip (only the refusal's wording). A
// database that fails the check of venc/DatabaseCheck.h is refused with
// the file at fault and the reason, the file named as DescribeSourceFile
// names it when unpacked (the zip's result) is given.
SDatabaseFolderView CheckDatabaseFolder(const file::CFolderName& folder, bool zipMode,
                                        const SZipResult* unpacked = nullptr);

// What the Find Database page shows for a view: its description, and, for
// a refusal whose description does not name the file at fault, a second
// line naming it (as DescribeSourceFile does when unpacked is given) with
// the reason.
std::wstring DatabaseFolderText(const SDatabaseFolderView& view, const SZipResult* unpacked = nullptr);

// The Find Updates page's view: two description lines.
struct SUpdatesFolderView {
    bool valid = false;
    std::wstring updatesFolder;
    std::wstring firstLine;
    std::wstring secondLine;
};
// exists: the folder control reports the folder as existing.
SUpdatesFolderView CheckUpdatesFolder(bool exists, const file::CFolderName& folder);

// What a zip check found, handed over whole.
struct SZipResult {
    // The zip the result is about.
    std::wstring zip;
    bool ok = false;
    std::wstring message;
    // The database's top folder (zips to install only).
    std::wstring databaseFolder;
    // The unpacked zip; null when the check failed.
    std::shared_ptr<file::CTemporaryFolder> unpacked;
    // The inner zip each unpacked file came from, by its path in the
    // unpacked folder (zips to install only).
    std::map<std::wstring, std::wstring> innerZips;
};

// A file of a source named as the user knows it: its path, or, for a file
// of an unpacked zip, the zip, the member's path and the inner zip it came
// from.
std::wstring DescribeSourceFile(const SZipResult& unpacked, const std::wstring& path);

// The Find Updates page's view of an evaluated zip (of the result handed
// over).
SUpdatesFolderView DescribeUpdatesZip(const SZipResult& result);

// A zip source's check: the last zip seen and its result, kept between
// checks so that a zip is evaluated once (its name compared without regard
// to case), behind a lock shared by the check thread and the page.
class CZipCheck {
public:
    using Evaluation = SZipResult (*)(const file::CFileName& zip, const std::atomic<bool>& stop);
    explicit CZipCheck(Evaluation evaluate) : m_evaluate(evaluate) {}

    // The check function of the file control: "OK" when the zip is accepted,
    // else the reason; empty when stopped (the earlier result stays). A
    // failure of the program's family (also of the zip reader) becomes the
    // result, its problem and detail the reason (the detail names the file
    // and the member that failed, and why).
    std::wstring CheckZip(const file::CFileName& zip, const std::atomic<bool>& stop);
    // A copy of the last result made.
    SZipResult TakeResult() const;

private:
    Evaluation m_evaluate;
    mutable std::mutex m_lock;
    std::wstring m_lastZip;
    SZipResult m_result;
};

// The zip to install, unpacked into a new scratch folder.
class CFindDatabaseZip {
public:
    static SZipResult EvaluateZip(const file::CFileName& zip, const std::atomic<bool>& stop);
};

// The zip of updates: its ".rtp" entries unpacked into a new scratch folder.
class CFindUpdatesZip {
public:
    static SZipResult EvaluateZip(const file::CFileName& zip, const std::atomic<bool>& stop);
};

} // namespace vpf
