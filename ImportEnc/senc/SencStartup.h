// ImportEnc's start-up decisions, without windows: the server switches of
// its command line, the status line of the SENC folder dialog, making an
// empty SENC there, the check of the SENC it is started on, and building a
// missing cell directory (upgrading an older SENC after asking).
#pragma once

#include <s57/store/SencFolderName.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qvx {
class CProgressMonitor;
}

namespace s57ui {

// The component-server switches: "Register"/"Regserver",
// "Unregister"/"Unregserver" (each also with "PerUser"), "Embedding" and
// "Automation", after '/' or '-', in any letter case.
struct SServerSwitches {
    bool registerServer = false;
    bool unregisterServer = false;
    bool perUser = false;
    bool embedding = false;  // "Embedding" or "Automation": started by a client
};
SServerSwitches ReadServerSwitches(const std::vector<std::wstring>& arguments);

// The first argument ImportEnc does not take, empty when it takes them all:
// it takes "-s SENC", "-m MONITOR" and "-h HELPFILE" (read as the start
// reads them, so also "-sSENC" and "/s:SENC"), the server switches,
// "--version" and "--help". A "-s", "-m" or "-h" without its value is
// such an argument too.
std::wstring FindUnknownStartArgument(const std::vector<std::wstring>& arguments);

// What the SENC folder dialog shows for the typed folder.
struct SSencFolderScene {
    bool folderExists = false;   // the folder control's check found it on disk
    std::wstring folder;         // the folder as the control gives it
    std::wstring typedText;      // the edit's text
    std::wstring controlMessage; // the control's own words about the text
    bool mayCreate = true;
    bool acceptReadOnly = false;
};
struct SSencFolderStatus {
    std::wstring text;
    bool okEnabled = false;
};
// A SENC: its type description (OK off for a read-only one unless
// accepted); another existing folder or a typed path that does not exist:
// "Press 'OK' to create an empty chart folder here" when creating is
// allowed, else "Not a valid folder" (existing) or the control's message.
SSencFolderStatus DecideSencFolderStatus(const SSencFolderScene& scene);

// Makes an empty SENC in the folder with its scheme certificates
// ("certificates/iho.crt"); throws the SENC's own failures ("Cannot create
// SENC - Folder is not empty", ...).
void CreateEmptySenc(const file::CFolderName& folder);

// env::CExceptionUser "Not a valid SENC" (detail: the folder) unless it is one.
void CheckStartupSenc(const s57::CSencFolderName& senc);

// Whether the SENC lacks its cell directory file.
bool IsCellDirectoryMissing(const s57::CSencFolderName& senc);

// The question before an older SENC is upgraded (five lines, each ended by
// a line feed).
std::wstring UpgradeQuestion(int32_t stored, int32_t current);

// Builds the missing cell directory of a SENC under its writer lock, held
// until the directory is saved; its release touches the marker. Under the
// lock: the metadata, showProgress (the caller's progress window, closed by
// the caller after this returns), the SENC's run log, the version rule (a
// newer SENC: "This SENC requires a more recent version of ImportEnc"; an
// older one when the schema warning says so: askUpgrade, Yes writes the
// current version and logs "SENC upgraded to version <current> from version
// <stored>", No fails "Cannot upgrade SENC. Use an earlier version of
// ImportEnc"; both failures with the detail "nNewVersionNumber(<current>)
// nOldVersionNumber(<stored>)"), then what a killed install left is put
// right, and the directory is built from the cell folders and saved.
void BuildMissingCellDirectory(const s57::CSencFolderName& senc,
                               const std::function<qvx::CProgressMonitor&()>& showProgress,
                               const std::function<bool(int32_t stored, int32_t current)>& askUpgrade);

} // namespace s57ui
